// The cell-tree renderer: page units onto device contexts, the walk of
// sub-cells with repetitions, page steps, row numbers and counters, the
// events and what their handlers change, binding by name, border styles,
// and the caps that keep a record from repeating without end. Most trees are
// drawn at 254 dpi, where a tenth of a millimetre is one device unit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/errors/Error.h"
#include "src/gen/printing/TestHooks.h"
#include "src/gen/printing/modules/CellRecord.h"
#include "src/gen/struc/StrucText.h"
#include "tests/gen/printing/PrinterFixture.h"

namespace {

using namespace vlkGen;
using namespace printtest;
namespace gdi = platform::gdi;

// What a drawer was handed.
struct Drawn {
    std::string type, text;
    gdi::RECT rect, cell, clip;
    bool clipped;
};
thread_local std::vector<Drawn> drawnCells;

std::string show(const gdi::RECT& r) {
    return "(" + decimalAscii(r.left) + ", " + decimalAscii(r.top) + ", " + decimalAscii(r.right) + ", " +
           decimalAscii(r.bottom) + ")";
}

void recordCell(CellDrawing& d) {
    gdi::RECT clip{};
    const int kind = gdi::GetClipBox(gdi::dcFromHandle(d.dc), &clip);
    gdi::HRGN probe = gdi::CreateRectRgn(0, 0, 0, 0);
    const bool clipped = gdi::GetClipRgn(gdi::dcFromHandle(d.dc), probe) == 1;
    gdi::DeleteObject(probe);
    (void)kind;
    drawnCells.push_back({utf8(d.record.property(u"Type")), utf8(d.text), d.rect, d.cell, clip, clipped});
}

// A cell of that type whose VALUE holds the text as it stands.
Text cell(const Text& text, const Text& type = u"Text", const Text& more = {}) {
    return u"<VALUE Type=\"" + type + u"\"" + more + u">" + text + u"</VALUE>";
}

std::vector<std::string> texts() {
    std::vector<std::string> out;
    for (const Drawn& d : drawnCells) out.push_back(d.text);
    return out;
}

class RendererTest : public PrinterTest {
protected:
    void SetUp() override {
        PrinterTest::SetUp();
        drawnCells.clear();
        for (const char16_t* type : {u"text", u"rectangle"}) testhooks::setCellDrawer(type, &recordCell);
        printer_ = std::make_unique<kefPrinter>();
        sink_ = std::make_shared<EventLog>();
        printer_->events().connect(sink_);
    }
    void TearDown() override {
        printer_.reset();
        for (const char16_t* type : {u"text", u"rectangle"}) testhooks::setCellDrawer(type, nullptr);
        PrinterTest::TearDown();
    }

    // Draws a top-level record onto the recorder.
    void print(const Text& record, Long x2, Long y2, Long mode = ToDevice, Text* repeater = nullptr,
               Long* lx2 = nullptr, Long* ly2 = nullptr) {
        Long dc = rec_.handle();
        printer_->PrintCell(record, 0, 0, x2, y2, &dc, false, true, repeater, nullptr, lx2, ly2, mode);
    }

    std::unique_ptr<kefPrinter> printer_;
    std::shared_ptr<EventLog> sink_;
    Recorder rec_{1200, 1200, 254};
};

TEST_F(RendererTest, WithoutAContextNothingHappens) {
    Long dc = 0;
    EXPECT_FALSE(printer_->PrintCell(cell(u"x"), 0, 0, 100, 100, &dc));
    EXPECT_FALSE(printer_->PrintCell(cell(u"x"), 0, 0, 100, 100));
    EXPECT_TRUE(sink_->events.empty());
    EXPECT_TRUE(drawnCells.empty());
}

TEST_F(RendererTest, AFourPageOnAThreeHundredDpiPrinter) {
    Recorder printer(std::make_shared<MarginTarget>(2480, 3508, 300, 50, 60));
    printer_->myHDC = printer.handle();
    Long dc = 0;
    printer_->PrintCell(cell(u"A4"), 0, 0, 2100, 2970, &dc, true);
    EXPECT_EQ(dc, printer.handle()) << "myHDC comes back";
    // Drawing is relative to the printable area.
    EXPECT_EQ(printer.drawn().front(), "Rectangle(-50, -60, 2430, 3448)");
    ASSERT_EQ(drawnCells.size(), 1u);
    EXPECT_EQ(show(drawnCells[0].rect), "(-49, -59, 2429, 3447)") << "inside the frame";
    EXPECT_EQ(show(drawnCells[0].cell), "(0, 0, 2480, 3508)") << "the renderer's own corners";
    EXPECT_TRUE(drawnCells[0].clipped);
    EXPECT_EQ(show(drawnCells[0].clip), "(0, 0, 2380, 3388)") << "bounded by the printable area";
    gdi::HRGN probe = gdi::CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(gdi::GetClipRgn(printer.dc, probe), 0) << "the clip is removed afterwards";
    gdi::DeleteObject(probe);
    printer_->OtherDCClose();
}

TEST_F(RendererTest, ZoomAndBitmapFactorsScaleEveryConversion) {
    Recorder screen(1000, 1414, 96);
    printer_->OtherDCOpen(screen.handle());
    printer_->ScaleFactor(platform::Currency::fromLong(2));
    kefPrinter other;
    EXPECT_EQ(other.ScaleFactor(), platform::Currency::fromLong(1)) << "a new object sets it back for all";
    printer_->ScaleFactor(platform::Currency::fromLong(2));
    EXPECT_EQ(other.ScaleFactor(), platform::Currency::fromLong(2)) << "one zoom for all objects";
    const Text page = [&] {
        Text p = cell(u"page", u"none");
        printer_->CellAdd(p, cell(u"sub"), 100, 100, 200, 200, u"n=2 dy=100");
        return p;
    }();
    printer_->PrintCell(page, 0, 0, 1000, 1000);
    ASSERT_EQ(drawnCells.size(), 2u);
    // 100 tenths at 96 dpi are 38 units, zoomed 76; the step is zoomed too.
    EXPECT_EQ(show(drawnCells[0].rect), "(76, 76, 152, 152)");
    EXPECT_EQ(show(drawnCells[1].rect), "(76, 152, 152, 228)");

    drawnCells.clear();
    printer_->isBitMap(true);
    printer_->SetScaleFactors(1000, 1414, 2100, 2970);
    EXPECT_EQ(other.ScaleFactor(), platform::Currency::fromLong(1));
    printer_->PrintCell(cell(u"A4"), 0, 0, 2100, 2970);
    ASSERT_EQ(drawnCells.size(), 1u);
    EXPECT_EQ(show(drawnCells[0].rect), "(0, 0, 1000, 1414)") << "the page fills the bitmap";
    drawnCells.clear();
    printer_->isBitMap(false);
    printer_->PrintCell(cell(u"A4"), 0, 0, 2100, 2970);
    EXPECT_EQ(show(drawnCells[0].rect), "(0, 0, 794, 1123)") << "the factors only count for bitmaps";
    printer_->OtherDCClose();
}

TEST_F(RendererTest, ModesDrawCollectOrOnlyWalk) {
    Text page = cell(u"A");
    printer_->CellAdd(page, cell(u"B"), 0, 0, 10, 10);
    Long dc = rec_.handle();
    Text collected = u"x";
    printer_->PrintCell(page, 0, 0, 100, 100, &dc, true, true, nullptr, nullptr, nullptr, nullptr, toString,
                       &collected);
    EXPECT_EQ(collected, u"xA") << "only the top-level cell's text";
    EXPECT_TRUE(drawnCells.empty());
    EXPECT_TRUE(rec_.drawn().empty()) << "not even the frame";
    EXPECT_EQ(sink_->only("PrePrintCell").size(), 2u) << "the sub-cell is walked";

    sink_->events.clear();
    print(page, 100, 100, ToNirwana);
    EXPECT_TRUE(drawnCells.empty());
    EXPECT_EQ(sink_->only("PrePrintCell").size(), 2u);
}

TEST_F(RendererTest, RepeatedSubCellsWithRowNumbersAndLevels) {
    Text row = cell(u"row \u00A7rownumber\u00A7 id \u00A7idrownumber 1\u00A7 abs \u00A7absrownumber\u00A7");
    printer_->CellAdd(row, cell(u"sub \u00A7idrownumber 1\u00A7 row \u00A7rownumber\u00A7"), 10, 10, 60, 40);
    Text page = cell(u"page", u"none");
    printer_->CellAdd(page, row, 0, 0, 1000, 100, u"n=3 dy=100 r ID=1");
    Long lx2 = 0, ly2 = 0;
    print(page, 1000, 250, ToDevice, nullptr, &lx2, &ly2);
    const std::vector<std::string> want{
        "PrePrintCell page (0, 0, 1000, 250)",
        "TestRepeater [n=3 dy=100 r ID=1]",
        "GetRepeaterData row 1 id 0 abs 1 [n=3 dy=100 r ID=1]",
        "PrePrintCell row 1 id 0 abs 1 (0, 0, 1000, 100)",
        "TestRepeater []",
        "PrePrintCell sub 1 row -1 (10, 10, 60, 40)",
        // The row number is one value of the object: the inner sub-cell's
        // step set it to -1, and the next repetition counts on from there.
        "TestRepeater [n=3 dy=100 r ID=1]",
        "GetRepeaterData row 0 id 1 abs 2 [n=3 dy=100 r ID=1]",
        "PrePrintCell row 0 id 1 abs 2 (0, 100, 1000, 200)",
        "TestRepeater []",
        "PrePrintCell sub 2 row -1 (10, 110, 60, 140)",
    };
    EXPECT_EQ(sink_->events, want);
    EXPECT_EQ(lx2, 1000) << "the third repetition would pass the bottom and is reported";
    EXPECT_EQ(ly2, 300);
}

TEST_F(RendererTest, MaximizeStretchesAndTheStepFollowsTheContent) {
    Text column = cell(u"column", u"none");
    printer_->CellAdd(column, cell(u"item"), 0, 0, 100, 100, u"n=3 dy=100");
    Text page = cell(u"page", u"none");
    printer_->CellAdd(page, column, 0, 0, 100, 10, u"n=2", false, false, MaxY);
    printer_->CellAdd(page, cell(u"wide"), 500, 0, 600, 10, {}, false, false, MaxBoth);
    print(page, 1000, 1000);
    std::vector<std::string> rects;
    for (const Drawn& d : drawnCells) rects.push_back(d.text + " " + show(d.rect));
    const std::vector<std::string> want{
        "item (0, 0, 100, 100)",   "item (0, 100, 100, 200)", "item (0, 200, 100, 300)",
        "item (0, 300, 100, 400)", "item (0, 400, 100, 500)", "item (0, 500, 100, 600)",
        "wide (500, 0, 1000, 1000)",
    };
    EXPECT_EQ(rects, want);
    EXPECT_EQ(sink_->only("PrePrintCell column"),
              (std::vector<std::string>{"PrePrintCell column (0, 0, 100, 1000)", "PrePrintCell column (0, 300, 100, 1000)"}));
}

TEST_F(RendererTest, HandlersStopRepetitions) {
    Text page = cell(u"page", u"none");
    printer_->CellAdd(page, cell(u"row"), 0, 0, 100, 100, u"dy=100");
    printer_->CellAdd(page, cell(u"next"), 0, 0, 100, 100);

    int calls = 0;
    sink_->onGetRepeaterData = [&](Text&, bool& stop, const std::vector<Long>&) { stop = ++calls == 4; };
    Long lx2 = 0, ly2 = 0;
    print(page, 1000, 1000, ToDevice, nullptr, &lx2, &ly2);
    EXPECT_EQ(texts(), (std::vector<std::string>{"row", "row", "row", "next"}));
    EXPECT_EQ(ly2, 300) << "the last drawn repetition";

    // A cell handed a repetition that its handler stops is not drawn, and the
    // caller's repetition text is emptied.
    drawnCells.clear();
    sink_->onGetRepeaterData = [](Text&, bool& stop, const std::vector<Long>&) { stop = true; };
    Text repeater = u"n=5";
    print(cell(u"alone"), 100, 100, ToDevice, &repeater);
    EXPECT_TRUE(repeater.empty());
    EXPECT_TRUE(drawnCells.empty());
    sink_->onGetRepeaterData = nullptr;

    // TestRepeater's flag is one per call: left set, it skips the next
    // sub-cell too.
    drawnCells.clear();
    calls = 0;
    sink_->onTestRepeater = [&](const Text&, bool& stop) {
        if (++calls == 2) stop = true;
    };
    print(page, 1000, 1000);
    EXPECT_EQ(texts(), (std::vector<std::string>{"row"}));
    drawnCells.clear();
    calls = 0;
    sink_->onTestRepeater = [&](const Text&, bool& stop) { stop = ++calls == 2; };
    print(page, 1000, 1000);
    EXPECT_EQ(texts(), (std::vector<std::string>{"row", "next"}));
}

TEST_F(RendererTest, PageStepsCountPagesUntilAHandlerEndsThem) {
    Text page = cell(u"root", u"none");
    printer_->CellAdd(page, cell(u"p\u00A7pagenumber\u00A7 r\u00A7rownumber\u00A7"), 0, 0, 100, 100, u"dp=1 r");
    printer_->DocPageNumber = 1;
    sink_->onProgressPage = [](bool& cancel, const Text& number) { cancel = number == u"4"; };
    print(page, 1000, 1000, ToNirwana);
    EXPECT_EQ(printer_->DocPageNumber, 4);
    EXPECT_EQ(sink_->only("ProgressPage"),
              (std::vector<std::string>{"ProgressPage 2", "ProgressPage 3", "ProgressPage 4"}));
    EXPECT_EQ(sink_->only("PrePrintCell p"),
              (std::vector<std::string>{"PrePrintCell p1 r1 (0, 0, 100, 100)", "PrePrintCell p2 r1 (0, 0, 100, 100)",
                                        "PrePrintCell p3 r1 (0, 0, 100, 100)"}))
        << "each page at the same place, rows counted anew";

    // Stopped at the page step: no page break, the page number stays.
    sink_->events.clear();
    printer_->DocPageNumber = 1;
    int calls = 0;
    sink_->onTestRepeater = [&](const Text&, bool& stop) { stop = ++calls == 2; };
    print(page, 1000, 1000, ToDevice);
    EXPECT_EQ(printer_->DocPageNumber, 1);
    EXPECT_TRUE(sink_->only("ProgressPage").empty());
}

TEST_F(RendererTest, TheWalkStopsAtTheFirstMissingSubCell) {
    const Text page = cell(u"page", u"none") + u"<cell0 x1=\"0\" y1=\"0\" x2=\"5\" y2=\"5\">" + cell(u"zero") +
                      u"</cell0><cell2 x2=\"5\" y2=\"5\">" + cell(u"two") + u"</cell2><cell1></cell1>";
    print(page, 100, 100);
    EXPECT_EQ(texts(), (std::vector<std::string>{"zero"}));
}

TEST_F(RendererTest, CellTextsBindByNameUnlessNoReplace) {
    printer_->CellSource = u"<Price CODE=\"L\" >1,99 &#038; more</Price><Page>p. \u00A7PageNumber\u00A7</Page>";
    printer_->DocPageNumber = 7;
    Text page = cell(u"page", u"none");
    printer_->CellAdd(page, cell(u"Price"), 0, 0, 10, 10);
    printer_->CellAdd(page, cell(u"Price"), 0, 0, 10, 10, {}, false, true);
    printer_->CellAdd(page, cell(u"Page"), 0, 0, 10, 10);
    printer_->CellAdd(page, cell(u"Missing \u00A7PAGENUMBER\u00A7"), 0, 0, 10, 10);
    print(page, 100, 100);
    EXPECT_EQ(texts(), (std::vector<std::string>{"1,99 & more", "Price", "p. 7", "Missing 7"}));
}

TEST_F(RendererTest, TypesInAnyCaseAndCellsWithoutADrawer) {
    Text untyped = u"<VALUE>no type</VALUE>";
    printer_->CellAdd(untyped, cell(u"inner", u"TEXT"), 10, 10, 20, 20, {}, true);
    Text page = cell(u"page", u"Picture");
    printer_->CellAdd(page, untyped, 100, 100, 200, 200, {}, true);
    print(page, 1000, 1000);
    ASSERT_EQ(drawnCells.size(), 1u);
    EXPECT_EQ(drawnCells[0].type, "TEXT");
    const std::vector<std::string> frames{"Rectangle(100, 100, 200, 200)", "Rectangle(110, 110, 120, 120)"};
    EXPECT_EQ(rec_.drawn(), frames) << "the cell without a type is framed, its sub-cell handled";
    EXPECT_EQ(show(drawnCells[0].rect), "(111, 111, 119, 119)");
    EXPECT_EQ(show(drawnCells[0].clip), "(0, 0, 119, 119)") << "from the origin to the drawing rectangle";
}

TEST_F(RendererTest, FramesAndClipping) {
    Text page = cell(u"page", u"Rectangle");
    printer_->CellAdd(page, cell(u"sub"), 100, 100, 200, 200);
    printer_->DevCellBorders = true;
    Long dc = rec_.handle();
    printer_->PrintCell(page, 0, 0, 500, 400, &dc, false, true, nullptr, nullptr, nullptr, nullptr, ToDevice, nullptr,
                       true);
    const std::vector<std::string> want{"Rectangle(0, 0, 500, 400)", "Rectangle(100, 100, 200, 200)"};
    EXPECT_EQ(rec_.drawn(), want) << "every cell framed, nothing clipped";
    ASSERT_EQ(drawnCells.size(), 2u);
    EXPECT_FALSE(drawnCells[0].clipped);
    EXPECT_EQ(show(drawnCells[0].rect), "(1, 1, 499, 399)");
}

TEST_F(RendererTest, BorderStylesMoveTheDrawingAndTheSubCells) {
    Text page = cell(u"page", u"text", u" BorderStyle=\"offset l100 setreal shadow 20\"");
    printer_->CellAdd(page, cell(u"sub"), 100, 100, 200, 200);
    print(page, 1000, 500);
    ASSERT_EQ(drawnCells.size(), 2u);
    EXPECT_EQ(show(drawnCells[0].rect), "(100, 0, 1000, 500)");
    EXPECT_EQ(show(drawnCells[1].rect), "(80, 80, 180, 180)") << "moved up and left by the 2-mm shadow";
}

TEST_F(RendererTest, ARepeaterWithoutCountOrStepDrawsOnce) {
    Text page = cell(u"page", u"none");
    printer_->CellAdd(page, cell(u"still"), 0, 0, 100, 100, u"r");
    printer_->CellAdd(page, cell(u"tiny"), 0, 0, 100, 100, u"dx=0.4");
    printer_->CellAdd(page, cell(u"edge"), 0, 0, 100, 100, u"dx=300");
    print(page, 1000, 1000);
    EXPECT_EQ(texts(), (std::vector<std::string>{"still", "tiny", "edge", "edge", "edge", "edge"}))
        << "a step does repeat until the parent's edge";
}

TEST_F(RendererTest, ErrorsOfTheRecordReachTheCaller) {
    struct Case {
        const char16_t* repeater;
        Long error;
    };
    const Case cases[] = {
        {u"n=many dy=10", platform::err::TypeMismatch},       // 0
        {u"n=2 ID=-1", platform::err::SubscriptOutOfRange},   // 1: no negative level
        {u"n=2 ID=70000", platform::err::OutOfMemory},        // 2: a table no record needs
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        Text page = cell(u"page", u"none");
        printer_->CellAdd(page, cell(u"x"), 0, 0, 10, 10, cases[i].repeater);
        try {
            print(page, 100, 100);
            ADD_FAILURE() << "row " << i;
        } catch (const platform::Error& e) {
            EXPECT_EQ(e.number(), cases[i].error) << "row " << i;
        }
    }
}

TEST_F(RendererTest, NestingDeeperThan256CellsEnds) {
    const auto nested = [](int depth) {
        Text record = cell(u"leaf");
        for (int i = 1; i < depth; ++i)
            record = cell(u"level", u"none") + u"<cell0 x2=\"10\" y2=\"10\">" + record + u"</cell0>";
        return record;
    };
    print(nested(256), 100, 100, ToNirwana);
    EXPECT_EQ(sink_->only("PrePrintCell leaf").size(), 1u);
    try {
        print(nested(257), 100, 100, ToNirwana);
        FAIL() << "no error";
    } catch (const platform::Error& e) {
        EXPECT_EQ(e.number(), 28) << "out of stack space";
    }
    sink_->events.clear();
    print(nested(3), 100, 100, ToNirwana);
    EXPECT_EQ(sink_->only("PrePrintCell").size(), 3u) << "the depth is counted back after the error";
}

TEST_F(RendererTest, RepetitionsAndPageStepsAreCapped) {
    onFreshThread([&] {
        setLibrarySetting(u"MaxCellRepetitions", "5");
        setLibrarySetting(u"MaxPageSteps", "3");
        kefPrinter p;
        Recorder rec(200, 200, 254);
        Long dc = rec.handle();
        struct Case {
            const char16_t* repeater;
            bool fails;
            const char16_t* message;
        };
        const Case cases[] = {
            {u"n=5 dy=1", false, u""},  // 0
            {u"n=6 dy=1", true, u"More than 5 repetitions in one PrintCell (setting MaxCellRepetitions)"},  // 1
            {u"n=4 dp=1", false, u""},  // 2: three page steps
            {u"n=5 dp=1", true, u"More than 3 page steps in one PrintCell (setting MaxPageSteps)"},  // 3
        };
        for (size_t i = 0; i < std::size(cases); ++i) {
            Text page = cell(u"page", u"none");
            p.CellAdd(page, cell(u"x"), 0, 0, 10, 10, cases[i].repeater);
            try {
                p.PrintCell(page, 0, 0, 100, 100, &dc, false, true, nullptr, nullptr, nullptr, nullptr, ToNirwana);
                EXPECT_FALSE(cases[i].fails) << "row " << i;
            } catch (const platform::Error& e) {
                EXPECT_TRUE(cases[i].fails) << "row " << i;
                EXPECT_EQ(e.number(), platform::err::InvalidProcedureCall) << "row " << i;
                EXPECT_EQ(e.description(), cases[i].message) << "row " << i;
            }
        }
        // The caps count per top-level call.
        Text page = cell(u"page", u"none");
        p.CellAdd(page, cell(u"x"), 0, 0, 10, 10, u"n=5 dy=1");
        p.PrintCell(page, 0, 0, 100, 100, &dc, false, true, nullptr, nullptr, nullptr, nullptr, ToNirwana);
        p.PrintCell(page, 0, 0, 100, 100, &dc, false, true, nullptr, nullptr, nullptr, nullptr, ToNirwana);
    });
}

}  // namespace
