// kefPrinter's printers: which printer and settings a name and a printer
// definition record open (on the PDF printer and a real IPP printer on
// 127.0.0.1), the records it writes, its jobs and pages with the spooler's
// failures, the page size and margins, and where a printed label's marks
// land on the sheet.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/base/conversion/Locale.h"
#include "platform/base/errors/Error.h"
#include "platform/gdi/Gdi.h"
#include "platform/print/Print.h"
#include "src/gen/printing/TestHooks.h"
#include "src/gen/printing/modules/Coordinates.h"
#include "src/gen/printing/modules/PrinterDefinition.h"
#include "src/gen/struc/StrucText.h"
#include "tests/gen/printing/LoopbackLibraryFixture.h"
#include "vlkGen/kefPrinter.h"

namespace {

namespace d = vlkGen::detail;
namespace fs = std::filesystem;
namespace print = platform::print;
using platform::Bytes;
using platform::Long;
using platform::Text;
using printtest::withLibrary;
using vlkGen::kefPrinter;

std::string utf8(const Text& t) { return platform::toUtf8(t); }

// A record as the print dialog writes it: a settings block naming
// deviceName that asks for A4 in landscape, and the printer's name when
// one is given.
Text a4LandscapeRecord(const Text& deviceName, const Text* printerName) {
    print::DEVMODE dm;
    print::setDeviceName(dm, deviceName);
    dm.dmSpecVersion = print::DM_SPECVERSION;
    dm.dmSize = print::DEVMODE_PUBLIC_SIZE;
    dm.dmFields = print::DM_ORIENTATION | print::DM_PAPERSIZE;
    dm.dmOrientation = print::DMORIENT_LANDSCAPE;
    dm.dmPaperSize = print::DMPAPER_A4;
    Bytes block = print::encodeDevMode({dm, {}});
    block.push_back(0);
    Text record;
    d::WriteField(d::CodecSettings{}, record, u"DEVMODE", d::EncodeDevModeField(block));
    if (printerName) d::WriteField(d::CodecSettings{}, record, u"PrinterName", *printerName);
    return record;
}

Text fieldOf(const Text& record, const Text& name) { return d::ReadField(d::CodecSettings{}, record, name); }

// The printer an object has open, as its settings block names it.
std::string openPrinterName(kefPrinter& printer) {
    Bytes block;
    printer.CopyPrinterDefinition(block, u"Somewhere else");
    auto decoded = print::decodeDevMode(block);
    return decoded ? utf8(print::deviceName(decoded->dm)) : std::string("(none)");
}

// The error a call raises: its number and description.
template <class F>
std::pair<Long, std::string> raised(F&& call) {
    try {
        call();
    } catch (const platform::Error& e) {
        return {e.number(), utf8(e.description())};
    }
    return {0, {}};
}

// Fills the cell's rectangle black, standing in for a cell type's drawer
// so that the marks show where the renderer places cells.
void fillCell(vlkGen::CellDrawing& cell) {
    namespace gdi = platform::gdi;
    gdi::HBRUSH black = gdi::CreateSolidBrush(gdi::RGB(0, 0, 0));
    gdi::FillRect(platform::gdi::dcFromHandle(cell.dc), &cell.rect, black);
    gdi::DeleteObject(black);
}

class PrinterObjectTest : public printtest::PrintTest {
protected:
    void SetUp() override {
        PrintTest::SetUp();
        // Margins of 5, 7, 3 and 4 mm tell the PDF printer's pages apart.
        print::PdfPrinterSettings pdf;
        pdf.folder = platform::fromUtf8(pdfFolder_.string());
        pdf.marginLeft = 500;
        pdf.marginTop = 700;
        pdf.marginRight = 300;
        pdf.marginBottom = 400;
        configurePdf(pdf);
    }
};

class LoopbackObjectTest : public printtest::WithLoopbackPrinter<PrinterObjectTest> {};

}  // namespace

TEST_F(LoopbackObjectTest, NameRecordAndBypassPrintFixChooseThePrinterAndItsPage) {
    // The loopback printer (the default) has US letter with 6.35 mm margins
    // by default and A4 with 3.4 mm at the sides; the PDF printer A4 with
    // the margins above. Landscape turns the sheet's margins with the page.
    const Text pdf = u"PDF", none;
    const Text pdfNamed = a4LandscapeRecord(u"Loopback", &pdf);
    const Text unnamed = a4LandscapeRecord(u"PDF", &none);
    const Text nameOnly = u"<PrinterName>PDF</PrinterName>";
    Text shortBlock;
    d::WriteField(d::CodecSettings{}, shortBlock, u"DEVMODE", d::EncodeDevModeField(Bytes(100, 1)));
    struct Page {
        Long dx, dy, left, top, right, bottom;
    };
    const Page loopbackLetter{2159, 2794, 64, 64, 64, 64}, loopbackLetterTurned{2794, 2159, 64, 64, 64, 64},
        loopbackA4Turned{2970, 2100, 64, 34, 64, 34}, pdfA4{2100, 2970, 50, 70, 30, 40},
        pdfA4Turned{2970, 2100, 40, 50, 70, 30};
    struct Case {
        const char* name;
        Text printer;
        const Text* record;
        bool bypass;
        bool landscape;
        const char* opened;
        Page page;
    } cases[] = {
        {"default, no record", u"<default>", nullptr, false, false, "Loopback", loopbackLetter},
        {"default, no record, landscape", u"<default>", nullptr, true, true, "Loopback", loopbackLetterTurned},
        {"an empty name is the default", u"", nullptr, false, false, "Loopback", loopbackLetter},
        {"default, the record's PrinterName", u"<default>", &pdfNamed, false, false, "PDF", pdfA4Turned},
        {"default, bypassed: the block's device", u"<default>", &pdfNamed, true, false, "Loopback", loopbackA4Turned},
        {"default, empty PrinterName", u"<default>", &unnamed, false, false, "Loopback", loopbackA4Turned},
        {"default, empty PrinterName, bypassed", u"<default>", &unnamed, true, false, "PDF", pdfA4Turned},
        {"default, a name without a block", u"<default>", &nameOnly, false, true, "PDF", pdfA4},
        {"default, a short block: defaults", u"<default>", &shortBlock, false, true, "Loopback", loopbackLetter},
        {"named, no record, landscape", u"PDF", nullptr, false, true, "PDF", pdfA4Turned},
        {"named wins over the record", u"Loopback", &pdfNamed, false, false, "Loopback", loopbackA4Turned},
        {"named, another printer's block", u"PDF", &pdfNamed, true, false, "PDF", pdfA4Turned},
    };
    for (const Case& c : cases) {
        withLibrary(c.bypass, [&] {
            kefPrinter printer;
            ASSERT_TRUE(printer.PrinterOpen(c.printer, false, nullptr, c.landscape, c.record ? *c.record : Text()))
                << c.name << ": " << utf8(print::lastPrintErrorText());
            EXPECT_NE(printer.myHDC, 0) << c.name;
            EXPECT_EQ(printer.DocPageNumber, 1) << c.name;
            EXPECT_EQ(openPrinterName(printer), c.opened) << c.name;
            Long dx = 0, dy = 0, left = 0, top = 0, right = 0, bottom = 0;
            printer.GETPageSize(dx, dy);
            printer.GETPageMargins(left, top, right, bottom);
            EXPECT_EQ(dx, c.page.dx) << c.name;
            EXPECT_EQ(dy, c.page.dy) << c.name;
            // Left and top come from the offsets; right and bottom from the
            // printable size in whole millimetres.
            EXPECT_NEAR(left, c.page.left, 1) << c.name;
            EXPECT_NEAR(top, c.page.top, 1) << c.name;
            EXPECT_NEAR(right, c.page.right, 10) << c.name;
            EXPECT_NEAR(bottom, c.page.bottom, 10) << c.name;
            printer.PrinterClose();
            EXPECT_EQ(printer.myHDC, 0) << c.name;
        });
    }
}

TEST_F(LoopbackObjectTest, WithoutARecordOnlyTheOrientationLeavesTheDriversDefaults) {
    kefPrinter printer;
    ASSERT_TRUE(printer.PrinterOpen(u"<default>", false, nullptr, true));
    Bytes defaults;
    printer.CopyPrinterDefinition(defaults);
    auto block = print::decodeDevMode(defaults);
    ASSERT_TRUE(block);
    // What the open context took: the driver's letter at 600 dpi.
    const auto dc = platform::gdi::dcFromHandle(printer.myHDC);
    EXPECT_EQ(platform::gdi::GetDeviceCaps(dc, platform::gdi::LOGPIXELSX), block->dm.dmPrintQuality);
    EXPECT_EQ(block->dm.dmPaperSize, print::DMPAPER_LETTER);
    EXPECT_GT(platform::gdi::GetDeviceCaps(dc, platform::gdi::PHYSICALWIDTH),
              platform::gdi::GetDeviceCaps(dc, platform::gdi::PHYSICALHEIGHT));
}

TEST_F(LoopbackObjectTest, ARecordOfTheOpenPrinterReopensItAndStoresItsWholeBlock) {
    Text job = u"Label-Pro - PrintJob";
    Text record;
    {
        kefPrinter printer;
        ASSERT_TRUE(printer.PrinterOpen(u"Loopback", false, &job));
        EXPECT_EQ(utf8(job), "Brindlet");
        record = printer.PrinterDefinitionStrcture(u"PDF");
    }
    EXPECT_EQ(utf8(fieldOf(record, u"PrinterName")), "Loopback") << "the open printer, not the name passed";
    const Bytes block = d::DecodeDevModeField(fieldOf(record, u"DEVMODE"));
    ASSERT_EQ(block.size(), print::DEVMODE_PUBLIC_SIZE + 1) << "the driver's block and the extra byte";
    EXPECT_EQ(utf8(print::deviceName(print::decodeDevMode(block)->dm)), "Loopback");

    ASSERT_TRUE(print::SetDefaultPrinter(u"PDF"));
    kefPrinter again;
    ASSERT_TRUE(again.PrinterOpen(u"<default>", false, nullptr, false, record));
    EXPECT_EQ(openPrinterName(again), "Loopback");
    Bytes copied(200, 0xEE);
    again.CopyPrinterDefinitionStructure(copied, record);
    EXPECT_TRUE(std::equal(block.begin(), block.begin() + print::DEVMODE_PUBLIC_SIZE, copied.begin()));
    EXPECT_EQ(copied[print::DEVMODE_PUBLIC_SIZE], 0xEE) << "only the public part is copied";
}

TEST_F(LoopbackObjectTest, APrintedLabelsMarksLieWhereItsCellsSay) {
    for (const char* tool : {"pdfinfo", "pdftoppm"})
        if (printtest::findProgram(tool).empty()) SKIP_OR_FAIL(std::string(tool) + " is not installed");
    vlkGen::testhooks::setCellDrawer(u"rectangle", &fillCell);
    struct Mark {
        Long x, y;
    };
    const Mark marks[] = {{150, 250}, {1000, 1500}};
    int job = 0;
    {
        kefPrinter printer;
        ASSERT_TRUE(printer.PrinterOpen(u"<default>"));
        printer.StartDocument();
        for (size_t page = 0; page < std::size(marks); ++page) {
            if (page > 0) printer.PageBreak();
            Text label = printer.CellText(u"label");
            printer.CellAdd(label, printer.CellRectangle(), marks[page].x, marks[page].y, marks[page].x + 80,
                            marks[page].y + 60);
            printer.PrintCell(label, 0, 0, 2159, 2794);
        }
        EXPECT_EQ(printer.DocPageNumber, 2);
        printer.EndDocument();
        job = lastJobId();
        printer.PrinterClose();
    }
    vlkGen::testhooks::setCellDrawer(u"rectangle", nullptr);
    ASSERT_GT(job, 0);
    auto attributes = loopback_->jobAttributes(job);
    EXPECT_EQ(attributes["IPP_JOB_NAME"], "Brindlet");
    const fs::path document = loopback_->document(job);
    auto facts = printtest::pdfFacts(document);
    ASSERT_TRUE(facts) << document;
    EXPECT_EQ(facts->pages, 2);
    for (int page = 1; page <= 2; ++page) {
        // At 254 dpi a pixel is a tenth of a millimetre: 0.5 mm is 5 pixels.
        auto found = printtest::darkMark(document, page, 254);
        ASSERT_TRUE(found) << "page " << page;
        EXPECT_NEAR(found->left, marks[page - 1].x, 5) << "page " << page;
        EXPECT_NEAR(found->top, marks[page - 1].y, 5) << "page " << page;
    }
}

TEST_F(PrinterObjectTest, OpeningFailsCleanlyAndClosingTwiceDoesNothing) {
    kefPrinter printer;
    EXPECT_FALSE(printer.PrinterOpen(u"Nowhere"));
    EXPECT_EQ(printer.myHDC, 0);
    EXPECT_NO_THROW(printer.EndDocument());
    EXPECT_NO_THROW(printer.PrinterClose());

    ASSERT_TRUE(printer.PrinterOpen(u"PDF"));
    const Long first = printer.myHDC;
    ASSERT_TRUE(printer.PrinterOpen(u"PDF")) << "an open printer is closed first";
    EXPECT_EQ(platform::gdi::GetDeviceCaps(platform::gdi::dcFromHandle(first), platform::gdi::HORZRES), 0)
        << "the first context is gone";
    printer.PrinterClose();
    EXPECT_NO_THROW(printer.PrinterClose());
}

TEST_F(PrinterObjectTest, RecordsOfMissingPrintersAndBypassedRecords) {
    withLibrary(false, [] {
        kefPrinter printer;
        const Text record = printer.PrinterDefinitionStrcture(u"Nowhere");
        EXPECT_TRUE(fieldOf(record, u"DEVMODE").empty());
        EXPECT_EQ(utf8(fieldOf(record, u"PrinterName")), "Nowhere");
        Text job = u"Label-Pro - PrintJob";
        const Text pdf = printer.PrinterDefinitionStrcture(u"<default>", false, &job);
        EXPECT_EQ(utf8(job), "Brindlet");
        EXPECT_EQ(utf8(fieldOf(pdf, u"PrinterName")), "PDF") << "the default printer's actual name";
        Bytes untouched(10, 7);
        printer.CopyPrinterDefinition(untouched, u"Nowhere");
        EXPECT_EQ(untouched, Bytes(10, 7));
    });
    withLibrary(true, [] {
        kefPrinter printer;
        const Text record = printer.PrinterDefinitionStrcture(u"PDF");
        Long start = 0, end = 0;
        EXPECT_EQ(utf8(d::FieldName(record, 0, start, end)), "DEVMODE");
        EXPECT_EQ(utf8(d::FieldName(record, 1, start, end)), "") << "the device mode only";
        EXPECT_EQ(d::DecodeDevModeField(fieldOf(record, u"DEVMODE")).size(), print::DEVMODE_PUBLIC_SIZE + 1);
    });
}

TEST_F(PrinterObjectTest, JobsBreakPagesAndReportTheSpoolersFailures) {
    kefPrinter printer;
    ASSERT_TRUE(printer.PrinterOpen(u"PDF"));
    printer.PageBreak();
    EXPECT_EQ(printer.DocPageNumber, 2) << "without a job, pages are only counted";

    printer.StartDocument();
    printer.ppX = 40;
    printtest::drawMark(platform::gdi::dcFromHandle(printer.myHDC), 100, 30);
    printer.PageBreak();
    EXPECT_EQ(printer.ppX, 0);
    EXPECT_EQ(printer.DocPageNumber, 2);
    printtest::drawMark(platform::gdi::dcFromHandle(printer.myHDC), 200, 30);
    printer.EndDocument();
    ASSERT_EQ(pdfFiles().size(), 1u);
    EXPECT_EQ(pdfFiles()[0].filename(), "Brindlet.pdf") << "the standard job name";
    EXPECT_EQ(printtest::pdfFacts(pdfFiles()[0])->pages, 2);
    fs::remove(pdfFiles()[0]);

    // The PDF folder's place is taken by a file: no job can start.
    fs::remove_all(pdfFolder_);
    std::ofstream(pdfFolder_) << "in the way";
    auto [number, description] = raised([&] { printer.StartDocument(u"Shelf labels"); });
    EXPECT_EQ(number, platform::err::PrinterError);
    EXPECT_FALSE(description.empty());
    EXPECT_NE(description, "Printer error") << "the spooler's words";
    EXPECT_NO_THROW(printer.PrinterClose()) << "no job is left running";

    // The folder goes away while the job runs: the document cannot be
    // handed over, and the job does not end as printed.
    fs::remove(pdfFolder_);
    ASSERT_TRUE(printer.PrinterOpen(u"PDF"));
    printer.StartDocument(u"Lost");
    printtest::drawMark(platform::gdi::dcFromHandle(printer.myHDC), 100, 30);
    fs::remove_all(pdfFolder_);
    std::ofstream(pdfFolder_) << "in the way";
    EXPECT_EQ(raised([&] { printer.EndDocument(); }).first, platform::err::PrinterError);
    EXPECT_NO_THROW(printer.PrinterClose());
    fs::remove(pdfFolder_);

    // PrinterClose ends a running job itself, and reports when it fails.
    ASSERT_TRUE(printer.PrinterOpen(u"PDF"));
    printer.StartDocument(u"Closed");
    fs::remove_all(pdfFolder_);
    std::ofstream(pdfFolder_) << "in the way";
    EXPECT_EQ(raised([&] { printer.PrinterClose(); }).first, platform::err::PrinterError);
    EXPECT_EQ(printer.myHDC, 0);
    EXPECT_NO_THROW(printer.PrinterClose());
}

TEST_F(PrinterObjectTest, AbortedJobsLeaveNoDocument) {
    kefPrinter printer;
    ASSERT_TRUE(printer.PrinterOpen(u"PDF"));
    printer.StartDocument(u"Aborted");
    printtest::drawMark(platform::gdi::dcFromHandle(printer.myHDC), 100, 30);
    printer.AbortDocument();
    printer.EndDocument();
    printer.PrinterClose();
    EXPECT_TRUE(pdfFiles().empty());
}

TEST_F(PrinterObjectTest, CenteringOnThePageThePrintableAreaAndATarget) {
    kefPrinter printer;
    struct Case {
        const char* name;
        Long mode;
        Long rect[4];
        Long target[4];
        Long expected[4];
    } cases[] = {
        {"target", vlkGen::ToCoordinates, {0, 0, 500, 300}, {100, 200, 1100, 1200}, {350, 550, 850, 850}},
        {"halves toward zero", vlkGen::ToCoordinates, {0, 0, 501, 301}, {0, 0, 0, 0}, {-250, -150, 251, 151}},
        {"any other mode", 7, {10, 10, 20, 20}, {0, 0, 100, 100}, {45, 45, 55, 55}},
        // A4 on the PDF printer, whose margins are 5, 7, 3 and 4 mm.
        {"page", vlkGen::ToPage, {0, 0, 1000, 500}, {}, {550, 1235, 1550, 1735}},
        {"printable area", vlkGen::ToPrintableArea, {0, 0, 1000, 500}, {}, {560, 1250, 1560, 1750}},
    };
    ASSERT_TRUE(printer.PrinterOpen(u"PDF"));
    for (const Case& c : cases) {
        Long r[4] = {c.rect[0], c.rect[1], c.rect[2], c.rect[3]};
        printer.CenterCoordinates(r[0], r[1], r[2], r[3], c.mode, c.target[0], c.target[1], c.target[2],
                                  c.target[3]);
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(r[i], c.expected[i], c.mode == vlkGen::ToPrintableArea ? 5 : 0)
            << c.name << " corner " << i;
        EXPECT_EQ(r[2] - r[0], c.rect[2] - c.rect[0]) << c.name;
    }
}

TEST_F(PrinterObjectTest, PaperSizeTextsInTheUsersLocale) {
    kefPrinter printer;
    struct Case {
        const char* name;
        Long x, y, selector;
        const char* english;
        const char* german;
        Long selectorAfter;
    } cases[] = {
        {"A4", 2100, 2970, 0, "A4 21 x 29.7 cm", "A4 21 x 29,7 cm", 9},
        {"A4 small stands for A4", 1, 1, 10, "A4 21 x 29.7 cm", "A4 21 x 29,7 cm", 9},
        {"A4 transverse", 0, 0, 55, "A4 21 x 29.7 cm", "A4 21 x 29,7 cm", 9},
        {"the postcard", 0, 0, 43, "Japanese Postcard 10 x 14.8 cm", "Japanese Postcard 10 x 14,8 cm", 43},
        {"letter has no name", 2159, 2794, 0, "21.59 x 27.94 cm", "21,59 x 27,94 cm", 0},
        {"a named size without a code", 2970, 4202, 0, "A3 Quer (2) 29.7 x 42.02 cm", "A3 Quer (2) 29,7 x 42,02 cm",
         0},
        {"no sheet", 0, 0, 24, "0 x 0 cm", "0 x 0 cm", 0},
    };
    for (const Case& c : cases) {
        for (bool english : {true, false}) {
            platform::ScopedLocale locale(english ? platform::Locale::english() : platform::Locale::german());
            Long selector = c.selector;
            EXPECT_EQ(utf8(printer.TranslateToPaperSizeString(c.x, c.y, &selector)), english ? c.english : c.german)
                << c.name;
            EXPECT_EQ(selector, c.selectorAfter) << c.name;
        }
    }
    Long x = 1, y = 1;
    printer.TranslatePaperSize(22, x, y);
    EXPECT_EQ(x, 1206);
    EXPECT_EQ(y, 2794);
}
