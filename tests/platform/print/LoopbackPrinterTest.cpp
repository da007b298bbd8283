// Printing to a real IPP printer on 127.0.0.1, reached by its address: the
// page laid out on the printer's media, and what arrives at the printer as
// the printer itself, pdfinfo and pdftoppm report it.
#include <cups/cups.h>
#include <gtest/gtest.h>

#include <memory>

#include "platform/base/Error.h"
#include "platform/gdi/Gdi.h"
#include "platform/print/Print.h"
#include "tests/platform/print/LoopbackPrinter.h"
#include "tests/platform/print/PrintTestSupport.h"

using namespace platform;
using namespace platform::print;
using namespace platform::gdi;

namespace {

class Loopback : public printtest::PrintTest {
protected:
    static void SetUpTestSuite() { printer_ = new printtest::LoopbackPrinter; }
    static void TearDownTestSuite() {
        delete printer_;
        printer_ = nullptr;
    }

    void SetUp() override {
        PrintTest::SetUp();
        if (!printer_->running()) SKIP_OR_FAIL("the loopback printer cannot run: " + printer_->failure());
        ASSERT_EQ(setPrinterAddress(u"Loopback", fromUtf8(printer_->uri())), 0);
    }

    // The job's state as the printer reports it (IPP job-state).
    int jobState(int jobId) {
        http_t* http = httpConnect2("127.0.0.1", printer_->port(), nullptr, AF_INET, HTTP_ENCRYPTION_IF_REQUESTED, 1,
                                    10000, nullptr);
        if (!http) return 0;
        ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
        ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, printer_->uri().c_str());
        ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", jobId);
        ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
        ipp_t* response = cupsDoRequest(http, request, "/ipp/print");
        ipp_attribute_t* state = ippFindAttribute(response, "job-state", IPP_TAG_ENUM);
        int result = state ? ippGetInteger(state, 0) : 0;
        ippDelete(response);
        httpClose(http);
        return result;
    }

    static printtest::LoopbackPrinter* printer_;
};

printtest::LoopbackPrinter* Loopback::printer_ = nullptr;

Bytes a4(short copies = 0) {
    DEVMODE dm;
    dm.dmFields = DM_PAPERSIZE | (copies ? DM_COPIES : 0);
    dm.dmPaperSize = DMPAPER_A4;
    dm.dmCopies = copies;
    return encodeDevMode({dm, {}});
}

}  // namespace

TEST_F(Loopback, DeviceCapsComeFromThePrintersMedia) {
    // The printer reports 600 dpi, A4 with 3.4 mm at the sides and 6.35 mm
    // at top and bottom, and US letter with 6.35 mm all round as its default.
    struct Case {
        const char* name;
        Bytes devMode;
        int physW, physH, offX, offY, horzRes, vertRes;
    } cases[] = {
        {"A4 asked for", a4(), 4961, 7016, 80, 150, 4801, 6716},
        {"the printer's default media", {}, 5100, 6600, 150, 150, 4800, 6300},
    };
    for (const auto& c : cases) {
        HDC dc = CreateDC(u"WINSPOOL", u"Loopback", u"", c.devMode);
        ASSERT_NE(dc, nullptr) << c.name << ": " << toUtf8(lastPrintErrorText());
        EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 600) << c.name;
        EXPECT_EQ(GetDeviceCaps(dc, PHYSICALWIDTH), c.physW) << c.name;
        EXPECT_EQ(GetDeviceCaps(dc, PHYSICALHEIGHT), c.physH) << c.name;
        EXPECT_EQ(GetDeviceCaps(dc, PHYSICALOFFSETX), c.offX) << c.name;
        EXPECT_EQ(GetDeviceCaps(dc, PHYSICALOFFSETY), c.offY) << c.name;
        EXPECT_EQ(GetDeviceCaps(dc, HORZRES), c.horzRes) << c.name;
        EXPECT_EQ(GetDeviceCaps(dc, VERTRES), c.vertRes) << c.name;
        DeleteDC(dc);
    }

    HANDLE h = nullptr;
    ASSERT_TRUE(OpenPrinter(u"Loopback", &h));
    Bytes out(DEVMODE_PUBLIC_SIZE);
    ASSERT_EQ(DocumentProperties(0, h, u"Loopback", out, {}, DM_OUT_BUFFER), IDOK);
    ClosePrinter(h);
    auto block = decodeDevMode(out);
    EXPECT_EQ(block->dm.dmPaperSize, DMPAPER_LETTER);
    EXPECT_EQ(block->dm.dmPrintQuality, 600);
    EXPECT_EQ(block->dm.dmColor, DMCOLOR_MONOCHROME);
}

TEST_F(Loopback, ATwoPageJobArrivesOnItsMediaWithItsMarksInPlace) {
    for (const char* tool : {"pdfinfo", "pdftoppm"})
        if (printtest::findProgram(tool).empty()) SKIP_OR_FAIL(std::string(tool) + " is not installed");
    HDC dc = CreateDC(u"WINSPOOL", u"Loopback", u"", a4(2));
    ASSERT_NE(dc, nullptr) << toUtf8(lastPrintErrorText());
    DOCINFO info;
    info.lpszDocName = u"Shelf labels";
    const int job = StartDoc(dc, &info);
    ASSERT_GT(job, 0) << toUtf8(lastPrintErrorText());
    for (int page = 0; page < 2; ++page) {
        ASSERT_GT(StartPage(dc), 0);
        printtest::drawMark(dc, 100, 70);
        ASSERT_GT(EndPage(dc), 0);
    }
    ASSERT_EQ(EndDoc(dc), 1) << toUtf8(lastPrintErrorText());
    DeleteDC(dc);

    auto attributes = printer_->jobAttributes(job);
    ASSERT_FALSE(attributes.empty()) << "the printer did not finish job " << job;
    EXPECT_EQ(attributes["IPP_MEDIA"], "iso_a4_210x297mm");
    EXPECT_EQ(attributes["IPP_COPIES"], "2");
    EXPECT_EQ(attributes["IPP_JOB_NAME"], "Shelf labels");
    EXPECT_EQ(attributes["IPP_DOCUMENT_FORMAT_SUPPLIED"], "application/pdf");

    auto document = printer_->document(job);
    auto facts = printtest::pdfFacts(document);
    ASSERT_TRUE(facts) << document;
    EXPECT_EQ(facts->pages, 2);
    EXPECT_NEAR(facts->widthPt, 595.28, 0.01);
    EXPECT_NEAR(facts->heightPt, 841.89, 0.01);
    for (int page : {1, 2}) {
        // At 254 dpi a pixel is a tenth of a millimetre; 0.5 mm is 5 pixels.
        auto mark = printtest::darkMark(document, page, 254);
        ASSERT_TRUE(mark) << "page " << page;
        EXPECT_NEAR(mark->left, 100, 5) << "page " << page;
        EXPECT_NEAR(mark->top, 100, 5) << "page " << page;
    }
}

TEST_F(Loopback, AbortDocCancelsTheJobOnThePrinter) {
    HDC dc = CreateDC(u"WINSPOOL", u"Loopback", u"", a4());
    ASSERT_NE(dc, nullptr) << toUtf8(lastPrintErrorText());
    DOCINFO info;
    info.lpszDocName = u"Cancelled";
    const int job = StartDoc(dc, &info);
    ASSERT_GT(job, 0) << toUtf8(lastPrintErrorText());
    ASSERT_GT(StartPage(dc), 0);
    EXPECT_EQ(AbortDoc(dc), 1) << toUtf8(lastPrintErrorText());
    EXPECT_EQ(jobState(job), IPP_JSTATE_CANCELED);
    DeleteDC(dc);
}
