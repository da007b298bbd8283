// Rich-text cells: which road a cell takes, what the label editor's
// rich-text printer is handed (a recording stand-in registered under its
// identifier), the rich-text box's drawing, both roads on a page with an
// unprintable margin (the real printer, loaded from the library folder),
// and the temporary metafile: drawn, then gone, and nothing else touched.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/errors/Error.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Factory.h"
#include "platform/gdi/Gdi.h"
#include "platform/richtext/RichTextBox.h"
#include "src/gen/printing/TestHooks.h"
#include "tests/gen/printing/PrinterFixture.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestGraphFilter.h"
#include "vlkGen/kefFiles.h"

namespace {

using namespace vlkGen;
using namespace printtest;
namespace gdi = platform::gdi;
namespace com = platform::com;
namespace fs = std::filesystem;
using platform::Currency;
using platform::ObjectRef;
using platform::Variant;

constexpr char16_t Hallo[] = u"{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs24 Hallo Welt\\par}";
constexpr char16_t ThreeLines[] = u"{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs24 Eins\\par Zwei\\par Drei}";

// One call of the stand-in.
struct PrintCall {
    Text rtf;
    Long dc, x1, y1, x2, y2;
};

// What the stand-in saw, and how it answers: the RTF argument as the
// answer leaves it.
struct StandIn {
    std::vector<PrintCall> calls;
    std::function<void(Text& rtf)> answer;
};
StandIn& standIn() {
    static StandIn state;
    return state;
}

class RecordingRtfPrinter : public com::Object {
public:
    const com::DispatchTable* dispatchTable() const noexcept override {
        using C = RecordingRtfPrinter;
        static const com::DispatchTable table = com::dispatchTableOf<C>(
            u"vlkRTFPrinter", {{u"PrintRTF", com::VbMethod, [](C&, com::Args a) {
                                    Text rtf = a[0].toText();
                                    standIn().calls.push_back({rtf, a[1].toLong(), a[2].toLong(), a[3].toLong(),
                                                               a[4].toLong(), a[5].toLong()});
                                    if (standIn().answer) standIn().answer(rtf);
                                    a[0] = Variant(rtf);
                                }, 6}});
        return &table;
    }
    Text typeName() const override { return u"vlkRTFPrinter"; }
};

// The label editor library's own registration, run again over the stand-in.
void registerLibraryClasses() {
    const fs::path file = com::findComponentLibrary(u"vlkCellEd");
    void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(handle, nullptr) << "the label editor library is loaded";
    auto entry = reinterpret_cast<com::RegistrationEntry>(dlsym(handle, com::RegistrationEntryName));
    ASSERT_NE(entry, nullptr);
    com::Registrar registrar(u"vlkCellEd");
    entry(registrar);
    dlclose(handle);
}

// A filter whose drawing fails.
class FailingFilter : public testfilter::TestGraphFilter {
public:
    Long PrintToDC(Long, Long, Long, Long, Long, ObjectRef) override {
        ++testfilter::log().prints;
        platform::raise(481, u"FailingFilter");
    }
};

struct Ink {
    int left = -1, top = -1;
};

// A page of 120 by 120 mm at 254 dpi (a pixel a tenth of a millimetre)
// whose printable area starts 5 mm right and 9 mm down of the sheet's edge.
class RtfCellTest : public PrinterTest {
protected:
    static constexpr int OffsetX = 50, OffsetY = 90;

    void SetUp() override {
        PrinterTest::SetUp();
        if (const char* home = std::getenv("XDG_DATA_HOME")) savedDataHome_ = home;
        folder_ = makeTempFolder("rtfcells");
        ASSERT_FALSE(folder_.empty());
        // The product's temporary folder is then the test's own.
        ::setenv("XDG_DATA_HOME", (folder_ / "data").c_str(), 1);
        printer_ = std::make_unique<kefPrinter>();
        page_ = std::make_unique<Recorder>(std::make_shared<MarginTarget>(1200, 1200, 254, OffsetX, OffsetY));
        whiten();
    }
    void TearDown() override {
        printer_.reset();
        page_.reset();
        if (savedDataHome_.empty()) ::unsetenv("XDG_DATA_HOME");
        else ::setenv("XDG_DATA_HOME", savedDataHome_.c_str(), 1);
        removeTempFolder(folder_);
        PrinterTest::TearDown();
    }

    void whiten() {
        gdi::HBRUSH white = gdi::CreateSolidBrush(0xFFFFFF);
        const gdi::RECT all{0, 0, 1200, 1200};
        gdi::FillRect(page_->dc, &all, white);
        gdi::DeleteObject(white);
        page_->clear();
    }
    // A rich-text cell at page units (tenths of a millimetre from the sheet's edge).
    void printCell(const Text& rtf, Long x1 = 200, Long y1 = 300, Long x2 = 1000, Long y2 = 600) {
        Long dc = page_->handle();
        printer_->PrintCell(printer_->CellTextRTF(rtf), x1, y1, x2, y2, &dc);
    }
    // The first dark column and row of the printable area, in pixels of the sheet.
    Ink ink() const {
        Ink found;
        for (int y = 0; y < 1200 - 2 * OffsetY; ++y)
            for (int x = 0; x < 1200 - 2 * OffsetX; ++x)
                if ((gdi::GetPixel(page_->dc, x, y) & 0xFF) < 128) {
                    if (found.top < 0) found.top = y + OffsetY;
                    if (found.left < 0 || x + OffsetX < found.left) found.left = x + OffsetX;
                }
        return found;
    }
    std::vector<std::string> texts() const {
        std::vector<std::string> out;
        for (const std::string& call : gdi::GetRecordedCalls(page_->dc))
            if (call.rfind("ExtTextOut(", 0) == 0) out.push_back(call);
        return out;
    }
    fs::path tempFolder() const { return fs::path(utf8(kefFiles().SystemTempDirectory())); }
    std::vector<fs::path> tempFiles() const {
        std::vector<fs::path> out;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(tempFolder(), ec)) out.push_back(e.path());
        return out;
    }
    // A file of some bytes in the product's temporary folder.
    Text tempFile(const std::string& name, const std::string& content = "x") const {
        fs::create_directories(tempFolder());
        const fs::path path = tempFolder() / name;
        std::ofstream(path) << content;
        return platform::fromUtf8(path.string());
    }
    void useRtfPrinting(bool on) { setLibrarySetting(u"UseRTFPrinting", on ? "-1" : "0"); }

    fs::path folder_;
    std::string savedDataHome_;
    std::unique_ptr<kefPrinter> printer_;
    std::unique_ptr<Recorder> page_;
};

// The stand-in takes the rich-text printer's place for each test.
class RtfStandInTest : public RtfCellTest {
protected:
    void SetUp() override {
        RtfCellTest::SetUp();
        // Loads the label editor library, so its registration can come back.
        ASSERT_NO_THROW(com::CreateObject(u"vlkCellEd.vlkRTFPrinter"));
        standIn() = {};
        com::registerClass(u"vlkCellEd", u"vlkRTFPrinter",
                           [] { return ObjectRef(std::make_shared<RecordingRtfPrinter>()); },
                           com::Instancing::Creatable);
    }
    void TearDown() override {
        standIn() = {};
        com::setLibraryRegistered(u"vlkCellEd", true);
        registerLibraryClasses();
        RtfCellTest::TearDown();
    }
};

TEST_F(RtfStandInTest, ThePrinterCountsFromThePapersEdgeAndGetsScaledFonts) {
    struct Case {
        const char* name;
        Currency zoom;
        const char16_t* rtf;
        const char16_t* handed;
        Long scale;  // the cell's place on the device, in page units
    } cases[] = {
        {"zoom 1", Currency::fromLong(1), u"{\\rtf1\\fs20 Preis}", u"{\\rtf1\\fs20 Preis}", 1},
        {"zoom 2", Currency::fromLong(2), u"{\\rtf1\\fs20 Preis}", u"{\\rtf1\\fs40 Preis}", 2},
    };
    for (const Case& c : cases) {
        standIn().calls.clear();
        printer_->ScaleFactor(c.zoom);
        printCell(c.rtf);
        ASSERT_EQ(standIn().calls.size(), 1u) << c.name;
        const PrintCall& call = standIn().calls[0];
        EXPECT_EQ(call.rtf, c.handed) << c.name;
        EXPECT_EQ(call.dc, page_->handle()) << c.name;
        // Without the printable area's offset it would be handed 50 and 90 less.
        EXPECT_EQ(call.x1, 200 * c.scale) << c.name;
        EXPECT_EQ(call.y1, 300 * c.scale) << c.name;
        EXPECT_EQ(call.x2, 1000 * c.scale) << c.name;
        EXPECT_EQ(call.y2, 600 * c.scale) << c.name;
        EXPECT_TRUE(texts().empty()) << c.name << ": the stand-in draws nothing, nor does the box";
    }
}

TEST_F(RtfStandInTest, TheSettingAndThePrintersAvailabilityChooseTheRoad) {
    struct Case {
        const char* name;
        bool useRtfPrinting;
        bool printerAvailable;
        bool throughPrinter;
    } cases[] = {
        {"setting off, printer there", false, true, true},
        {"setting on, printer there", true, true, false},
        {"setting off, no printer", false, false, false},
    };
    for (const Case& c : cases) {
        standIn().calls.clear();
        page_->clear();
        useRtfPrinting(c.useRtfPrinting);
        com::setLibraryRegistered(u"vlkCellEd", c.printerAvailable);
        ASSERT_NO_THROW(printCell(Hallo)) << c.name;
        EXPECT_EQ(standIn().calls.size(), c.throughPrinter ? 1u : 0u) << c.name;
        const std::vector<std::string> drawn = texts();
        if (c.throughPrinter) {
            EXPECT_TRUE(drawn.empty()) << c.name;
        } else {
            ASSERT_EQ(drawn.size(), 1u) << c.name;
            EXPECT_NE(drawn[0].find("\"Hallo Welt\""), std::string::npos) << drawn[0];
        }
    }
    EXPECT_TRUE(testhooks::lfControlsLoaded());
    printer_.reset();
    EXPECT_FALSE(testhooks::lfControlsLoaded()) << "the printer object's teardown unloads the form";
}

TEST_F(RtfStandInTest, ACellWithoutHeightOrWidthDrawsNothingAndKeepsItsCorners) {
    struct Case {
        const char* name;
        gdi::RECT rect;
        bool useRtfPrinting;
    } cases[] = {
        {"no height, printer", {10, 20, 300, 20}, false},
        {"no width, printer", {10, 20, 10, 200}, false},
        {"no height, box", {10, 20, 300, 20}, true},
    };
    for (const Case& c : cases) {
        useRtfPrinting(c.useRtfPrinting);
        Text rtf = Hallo;
        gdi::RECT rect = c.rect;
        testhooks::drawRtfCell(*printer_, rtf, rect, page_->handle());
        EXPECT_EQ(rect.left, c.rect.left) << c.name;
        EXPECT_EQ(rect.top, c.rect.top) << c.name;
        EXPECT_EQ(rect.right, c.rect.right) << c.name;
        EXPECT_EQ(rect.bottom, c.rect.bottom) << c.name;
        EXPECT_EQ(rtf, Hallo) << c.name;
    }
    EXPECT_TRUE(standIn().calls.empty());
    EXPECT_TRUE(texts().empty());
}

TEST_F(RtfStandInTest, TheBoxEndsTheLastParagraphInTheCallersText) {
    useRtfPrinting(true);
    struct Case {
        const char16_t* rtf;
        const char16_t* after;
    } cases[] = {
        {u"{\\rtf1 Hallo}", u"{\\rtf1 Hallo \\par }"},
        {u"{\\rtf1 Hallo \\par }", u"{\\rtf1 Hallo \\par }"},
        {u"{\\rtf1 Hallo} ", u"{\\rtf1 Hallo} "},
    };
    std::vector<std::vector<std::string>> drawings;
    for (const Case& c : cases) {
        page_->clear();
        Text rtf = c.rtf;
        gdi::RECT rect{100, 100, 800, 400};
        testhooks::drawRtfCell(*printer_, rtf, rect, page_->handle());
        EXPECT_EQ(rtf, c.after) << utf8(c.rtf);
        drawings.push_back(texts());
    }
    ASSERT_EQ(drawings[0].size(), 1u);
    EXPECT_EQ(drawings[0], drawings[1]) << "drawn as if it ended with a paragraph mark";
}

TEST_F(RtfStandInTest, TheBoxScalesFontsByTheZoomAndCutsAtTheCellsBottom) {
    useRtfPrinting(true);
    auto draw = [&](Currency zoom, const Text& rtf, gdi::RECT rect = {100, 100, 800, 700}) {
        page_->clear();
        printer_->ScaleFactor(zoom);
        Text text = rtf;
        testhooks::drawRtfCell(*printer_, text, rect, page_->handle());
        return texts();
    };
    const auto doubled = draw(Currency::fromLong(2), u"{\\rtf1\\fs20 Preis}");
    ASSERT_EQ(doubled.size(), 1u);
    EXPECT_EQ(doubled, draw(Currency::fromLong(1), u"{\\rtf1\\fs40 Preis}"));
    EXPECT_NE(doubled, draw(Currency::fromLong(1), u"{\\rtf1\\fs20 Preis}"));

    // Lines of 12 points are about 5 mm high: two fit into 11 mm, the third is cut.
    const auto cut = draw(Currency::fromLong(1), ThreeLines, {100, 100, 800, 210});
    ASSERT_EQ(cut.size(), 2u);
    EXPECT_NE(cut[0].find("\"Eins\""), std::string::npos) << cut[0];
    EXPECT_NE(cut[1].find("\"Zwei\""), std::string::npos) << cut[1];
}

TEST_F(RtfStandInTest, SetUpRTFTakesMyHDCAndSizesTheLinesInTwips) {
    auto box = platform::richtext::CreateRichTextBox(0, 0, 0, 155, 93, platform::win::WS_POPUP);
    ObjectRef control = box;
    ObjectRef nothing;
    Long x1 = 100, y1 = 0, x2 = 1100, y2 = 500, dc = 0;
    printer_->SetUpRTF(control, x1, y1, x2, y2, &dc);
    EXPECT_EQ(dc, 0) << "neither a context nor myHDC";
    EXPECT_EQ(box->targetDevice(), nullptr);
    printer_->SetUpRTF(nothing, x1, y1, x2, y2, &dc);

    printer_->OtherDCOpen(page_->handle());
    printer_->SetUpRTF(control, x1, y1, x2, y2, &dc);
    EXPECT_EQ(dc, page_->handle()) << "myHDC comes back";
    EXPECT_EQ(box->targetDevice(), gdi::dcFromHandle(page_->handle()));
    EXPECT_EQ(box->lineWidth(), 5669) << "1000 tenths of a millimetre";

    // By name, the context left out and the corners the other way round.
    auto byName = std::make_shared<kefPrinter>();
    byName->myHDC = page_->handle();
    com::invoke(byName, u"SetUpRTF", com::VbMethod,
                {Variant(control), Variant(Long(600)), Variant(Long(0)), Variant(Long(100)), Variant(Long(500))});
    EXPECT_EQ(box->lineWidth(), 2835);
}

// The real rich-text printer, loaded from the library folder, goes through
// its metafile; the box draws straight. Both must put the text at the cell's
// corner on the sheet, the printable area's offset taken off once.
TEST_F(RtfCellTest, BothRoadsPutTheFirstLineInTheSamePlace) {
    useRtfPrinting(false);
    printCell(Hallo);
    const Ink printed = ink();
    whiten();
    useRtfPrinting(true);
    printCell(Hallo);
    const Ink boxed = ink();
    ASSERT_GE(printed.left, 0) << "the metafile was found and played";
    ASSERT_GE(boxed.left, 0);
    // Half a millimetre.
    EXPECT_NEAR(printed.left, boxed.left, 5);
    EXPECT_NEAR(printed.top, boxed.top, 5);
    // At the cell's corner, not an offset away from it.
    EXPECT_GE(boxed.left, 200);
    EXPECT_LT(boxed.left, 230);
    EXPECT_GE(boxed.top, 300);
    EXPECT_LT(boxed.top, 340);
}

TEST_F(RtfCellTest, TheTemporaryMetafileIsGoneOnceDrawn) {
    useRtfPrinting(false);
    printer_->ScaleFactor(Currency::fromDouble(1.5));
    printCell(Hallo, 100, 100, 600, 400);
    EXPECT_GE(ink().left, 0);
    EXPECT_TRUE(fs::exists(tempFolder())) << "the printer made its file there";
    EXPECT_TRUE(tempFiles().empty());
    EXPECT_EQ(printer_->ScaleFactor(), Currency::fromDouble(1.5));
}

fs::path fixture(const char* name) { return fs::path(std::getenv("VLK_FIXTURES")) / "imaging" / name; }

// Only a file the printer made for the cell is drawn and deleted.
TEST_F(RtfStandInTest, OnlyTheTemporaryFileThePrinterLeftIsDrawnAndDeleted) {
    fs::create_directories(tempFolder());
    const fs::path outside = folder_ / "scene.emf", inTemp = tempFolder() / "scene.emf";
    fs::copy_file(fixture("scene.emf"), outside);
    fs::copy_file(fixture("scene.emf"), inTemp);
    const Text outsideText = platform::fromUtf8(outside.string()), inTempText = platform::fromUtf8(inTemp.string());
    struct Case {
        const char* name;
        Text rtf;
        Text answer;  // empty: the RTF is left as given
        bool drawnAndDeleted;
    } cases[] = {
        {"a cell whose RTF is the temporary file's path", inTempText, {}, false},
        {"a file outside the temporary folder", Hallo, outsideText, false},
        {"a file below it by a way out and back", Hallo,
         platform::fromUtf8((tempFolder() / ".." / "Temp" / "scene.emf").string()), true},
        {"a file the printer made", Hallo, inTempText, true},
    };
    for (const Case& c : cases) {
        whiten();
        if (!fs::exists(inTemp)) fs::copy_file(fixture("scene.emf"), inTemp);
        const Text answer = c.answer;
        standIn().answer = [answer](Text& rtf) {
            if (!answer.empty()) rtf = answer;
        };
        ASSERT_NO_THROW(printCell(c.rtf, 100, 100, 600, 400)) << c.name;
        EXPECT_EQ(ink().left >= 0, c.drawnAndDeleted) << c.name;
        EXPECT_EQ(fs::exists(inTemp), !c.drawnAndDeleted) << c.name;
        EXPECT_TRUE(fs::exists(outside)) << c.name;
    }
}

TEST_F(RtfStandInTest, AFailingPictureStillRemovesTheFileAndPutsTheZoomBack) {
    testfilter::log() = {};
    com::registerClass(u"vlkGFLLead", u"kefGFLead", [] { return ObjectRef(std::make_shared<FailingFilter>()); },
                       com::Instancing::Creatable);
    com::setLibraryRegistered(u"vlkGFLLead", true);
    printer_ = std::make_unique<kefPrinter>();
    fs::create_directories(tempFolder());
    const fs::path picture = tempFolder() / "made.bmp";
    fs::copy_file(fixture("bmp24.bmp"), picture);
    const Text path = platform::fromUtf8(picture.string());
    standIn().answer = [path](Text& rtf) { rtf = path; };
    printer_->ScaleFactor(Currency::fromDouble(1.5));
    try {
        printCell(Hallo);
        ADD_FAILURE() << "the filter's error reaches the caller";
    } catch (const platform::Error& e) {
        EXPECT_EQ(e.number(), 481);
    }
    EXPECT_EQ(testfilter::log().prints, 1);
    EXPECT_FALSE(fs::exists(picture));
    EXPECT_EQ(printer_->ScaleFactor(), Currency::fromDouble(1.5));
    printer_.reset();
    com::setLibraryRegistered(u"vlkGFLLead", false);
}

}  // namespace
