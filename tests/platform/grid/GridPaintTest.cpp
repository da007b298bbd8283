// The grid's drawing into a memory context (cell colours, texts in bold and
// underlined, pictures by alignment, grid lines, the selection, the owner's
// DrawCell), its cell geometry, rows added from tab-separated text, rows
// picked one by one and the MouseDown event.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/conversion/Conversions.h"
#include "platform/base/conversion/Locale.h"
#include "platform/com/Dispatch.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/HandleNumbers.h"
#include "platform/gdi/bitmaps/Metafile.h"
#include "platform/grid/Grid.h"
#include "platform/grid/Testing.h"
#include "platform/imaging/StdPicture.h"
#include "platform/win/Testing.h"
#include "platform/win/messages/Input.h"
#include "platform/win/messages/Message.h"
#include "platform/win/painting/Paint.h"
#include "platform/win/windows/Window.h"
#include "tests/support/ErrorNumber.h"

namespace {

using namespace platform;
using namespace platform::grid;
namespace drive = platform::grid::testing;

constexpr gdi::COLORREF kWhite = 0xFFFFFF, kLines = 0xC0C0C0;
constexpr int kRow = 17, kWidth = 64;  // a new grid's row height and column width

class DrawLog : public GridEvents {
public:
    std::vector<std::string> log;
    // Set: a pixel is drawn at each cell's top left corner in this colour.
    gdi::COLORREF mark = 0xFFFFFFFF;
    void DrawCell(Long hDC, Long row, Long col, Long left, Long top, Long right, Long bottom) override {
        log.push_back(std::to_string(row) + "," + std::to_string(col) + " " + std::to_string(left) + " " +
                      std::to_string(top) + " " + std::to_string(right) + " " + std::to_string(bottom));
        if (mark != 0xFFFFFFFF) gdi::SetPixel(gdi::dcFromHandle(hDC), left, top, mark);
    }
    void MouseDown(Integer& button, Integer& shift, Single&, Single&) override {
        log.push_back("MouseDown " + std::to_string(button) + " " + std::to_string(shift));
    }
    void EnterCell() override { log.push_back("EnterCell"); }
};

// A drawing of the grid's client area, read back pixel by pixel.
class Drawing {
public:
    Drawing(IGrid& grid, int width, int height) : width_(width), height_(height) {
        gdi::HDC screen = gdi::GetDC(nullptr);
        dc_ = gdi::CreateCompatibleDC(screen);
        bitmap_ = gdi::CreateCompatibleBitmap(screen, width, height);
        gdi::ReleaseDC(nullptr, screen);
        old_ = gdi::SelectObject(dc_, bitmap_);
        grid.DrawInto(dc_);
    }
    ~Drawing() {
        gdi::SelectObject(dc_, old_);
        gdi::DeleteObject(bitmap_);
        gdi::DeleteDC(dc_);
    }
    gdi::COLORREF at(int x, int y) const { return gdi::GetPixel(dc_, x, y) & 0xFFFFFF; }
    // Pixels of the colour inside the rectangle (right and bottom excluded).
    int count(gdi::COLORREF colour, int left, int top, int right, int bottom) const {
        int n = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x) n += at(x, y) == colour;
        return n;
    }
    // Pixels that are neither the background nor a grid line: ink.
    int ink(gdi::COLORREF back, int left, int top, int right, int bottom) const {
        int n = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x) n += at(x, y) != back;
        return n;
    }
    // The longest run of ink along one pixel row of a rectangle.
    int longestRun(gdi::COLORREF back, int left, int top, int right, int bottom) const {
        int best = 0;
        for (int y = top; y < bottom; ++y) {
            int run = 0;
            for (int x = left; x < right; ++x) {
                run = at(x, y) != back ? run + 1 : 0;
                best = std::max(best, run);
            }
        }
        return best;
    }

private:
    int width_, height_;
    gdi::HDC dc_;
    gdi::HBITMAP bitmap_;
    gdi::HGDIOBJ old_;
};

// A 4 x 3 picture of one colour.
ObjectRef solidPicture(gdi::COLORREF colour, int w = 4, int h = 3) {
    gdi::HDC screen = gdi::GetDC(nullptr);
    gdi::HBITMAP bm = gdi::CreateCompatibleBitmap(screen, w, h);
    gdi::HDC dc = gdi::CreateCompatibleDC(screen);
    gdi::ReleaseDC(nullptr, screen);
    gdi::HGDIOBJ old = gdi::SelectObject(dc, bm);
    gdi::HBRUSH brush = gdi::CreateSolidBrush(colour);
    const gdi::RECT all{0, 0, w, h};
    gdi::FillRect(dc, &all, brush);
    gdi::DeleteObject(brush);
    gdi::SelectObject(dc, old);
    gdi::DeleteDC(dc);
    return imaging::MakePicture(gdi::PictureFromBitmap(bm));
}

class GridPaintTest : public ::testing::Test {
protected:
    void SetUp() override {
        win::testing::ResetWindowSystem();
        win::UseManualClock(1000);
        win::WNDCLASS wc;
        wc.lpszClassName = u"GridPaintParent";
        ASSERT_NE(win::RegisterClass(wc), 0);
        parent_ = win::CreateWindowEx(0, u"GridPaintParent", u"", win::WS_POPUP | win::WS_VISIBLE, 0, 0, 400, 300,
                                      0, 0);
        grid_ = CreateGrid(parent_, 0, 0, 300, 200);
        grid_->events().connect(log_);
        grid_->Rows(4);
        grid_->Cols(3);
    }
    void TearDown() override {
        grid_.reset();
        win::testing::ResetWindowSystem();
    }
    Variant byName(const Text& name, std::initializer_list<Variant> args = {}) {
        return com::invoke(GridObject(grid_), name, com::VbGet, args);
    }

    win::HWND parent_ = 0;
    std::shared_ptr<IGrid> grid_;
    std::shared_ptr<DrawLog> log_ = std::make_shared<DrawLog>();
};

TEST_F(GridPaintTest, CellsShowTheirColoursAndGridLinesCloseEachCell) {
    grid_->Cell(CellBackColor, 1, 1, 2, 1, Long(0x00FF00));
    grid_->Cell(CellForeColor, 2, 2, -1, -1, Long(0x0000FF));
    grid_->TextMatrix(2, 2, u"WWW");
    struct Case {
        Long lineWidth;
    };
    for (const Case c : {Case{1}, Case{2}, Case{0}}) {
        SCOPED_TRACE(c.lineWidth);
        grid_->GridLineWidth(c.lineWidth);
        Drawing d(*grid_, 300, 200);
        const int line = static_cast<int>(c.lineWidth);
        // Cell 1,1 lies at 64..128 across, 17..34 down.
        EXPECT_EQ(d.count(0x00FF00, kWidth, kRow, 2 * kWidth - line, 2 * kRow - line), (kWidth - line) * (kRow - line));
        EXPECT_EQ(d.count(kLines, 2 * kWidth - line, kRow, 2 * kWidth, 2 * kRow - line), line * (kRow - line));
        EXPECT_EQ(d.count(kLines, kWidth, 2 * kRow - line, 2 * kWidth, 2 * kRow), line * kWidth);
        // The text of 2,2 in its colour, nothing of it outside its cell.
        EXPECT_GT(d.ink(kWhite, 2 * kWidth, 2 * kRow, 3 * kWidth - line, 3 * kRow - line), 10);
        EXPECT_GT(d.count(0x0000FF, 2 * kWidth, 2 * kRow, 3 * kWidth, 3 * kRow), 0);
        EXPECT_EQ(d.count(0x0000FF, 0, 0, 300, 2 * kRow), 0);
        // Past the last column and row: the window's background.
        EXPECT_EQ(d.at(250, 100), kWhite);
        EXPECT_EQ(d.at(3 * kWidth + 1, kRow + 1), kWhite);
        // The header row in the fixed cells' colour.
        EXPECT_EQ(d.at(5, 5), gdi::GetSysColor(gdi::COLOR_BTNFACE));
    }
    EXPECT_THROW(grid_->GridLineWidth(-1), Error);
}

TEST_F(GridPaintTest, BoldAndUnderlinedTextsDrawMoreInk) {
    grid_->ColWidth(1, 150 * win::TwipsPerPixelX());
    for (Long row = 1; row <= 3; ++row) grid_->TextMatrix(row, 1, u"Garantie");
    grid_->Cell(CellFontBold, 2, 1, -1, -1, true);
    grid_->Cell(CellFontUnderline, 3, 1, -1, -1, true);
    EXPECT_TRUE(grid_->Cell(CellFontUnderline, 3, 1).toBool());
    EXPECT_FALSE(grid_->Cell(CellFontUnderline, 2, 1).toBool());
    grid_->GridLineWidth(0);
    Drawing d(*grid_, 300, 200);
    auto ink = [&](int row) { return d.ink(kWhite, kWidth, row * kRow, kWidth + 150, (row + 1) * kRow); };
    auto run = [&](int row) { return d.longestRun(kWhite, kWidth, row * kRow, kWidth + 150, (row + 1) * kRow); };
    EXPECT_GT(ink(2), ink(1) + 10);
    // An underline is one stroke under the whole word.
    EXPECT_GT(run(3), run(1) + 20);
}

// A column AutoSize fitted shows each of its texts whole: widening it
// adds nothing to any text, left-aligned words or right-aligned numbers,
// plain or bold, whatever the grid lines' width.
TEST_F(GridPaintTest, AutoSizedColumnsShowTheirTextsWhole) {
    const Text texts[] = {u"   Kann Spuren von Mandeln enthalten", u"Merkmale", u"1234567890"};
    grid_->Rows(Long(std::size(texts)) + 1);
    for (size_t i = 0; i < std::size(texts); ++i) grid_->TextMatrix(Long(i) + 1, 1, texts[i]);
    grid_->Cell(CellFontBold, 2, 1, -1, -1, true);
    const int rows = int(std::size(texts)) + 1;
    const Long tx = win::TwipsPerPixelX();
    for (const Long lineWidth : {Long(1), Long(2), Long(0)}) {
        SCOPED_TRACE(lineWidth);
        grid_->GridLineWidth(lineWidth);
        const int line = static_cast<int>(lineWidth);
        grid_->AutoSize(1);
        const int fitted = static_cast<int>(grid_->ColWidth(1) / tx);
        std::vector<gdi::COLORREF> before, after;
        const auto texts = [&](std::vector<gdi::COLORREF>& out, int shift) {
            Drawing d(*grid_, 400, 200);
            // Right-aligned texts move with the column's right edge.
            for (int row = 1; row < rows; ++row)
                for (int y = row * kRow; y < (row + 1) * kRow - line; ++y)
                    for (int x = kWidth; x < kWidth + fitted - line; ++x)
                        out.push_back(d.at(x + (row == 3 ? shift : 0), y));
        };
        texts(before, 0);
        grid_->ColWidth(1, (fitted + 40) * tx);
        texts(after, 40);
        EXPECT_TRUE(before == after) << "a text cut in a column " << fitted << " pixels wide";
    }
}

TEST_F(GridPaintTest, PicturesLieAsTheirAlignmentSays) {
    grid_->GridLineWidth(0);
    const ObjectRef red = solidPicture(0x0000FF);
    grid_->Cell(CellPicture, 1, 1, -1, -1, Variant(red));
    EXPECT_EQ(grid_->Cell(CellPictureAlignment, 1, 1).toLong(), AlignLeftCenter);
    struct Case {
        Long alignment;
        int x, y;  // the picture's top left corner in the cell
    };
    for (const Case c : {Case{AlignLeftTop, 0, 0}, Case{AlignLeftCenter, 0, 7}, Case{AlignCenterCenter, 30, 7},
                         Case{AlignRightBottom, 60, 14}}) {
        SCOPED_TRACE(c.alignment);
        grid_->Cell(CellPictureAlignment, 1, 1, -1, -1, c.alignment);
        Drawing d(*grid_, 300, 200);
        EXPECT_EQ(d.count(0x0000FF, kWidth, kRow, 2 * kWidth, 2 * kRow), 12);
        EXPECT_EQ(d.at(kWidth + c.x, kRow + c.y), 0x0000FFu);
        EXPECT_EQ(d.at(kWidth + c.x + 3, kRow + c.y + 2), 0x0000FFu);
    }
    grid_->Cell(CellPictureAlignment, 1, 1, -1, -1, Long(9));
    EXPECT_EQ(Drawing(*grid_, 300, 200).count(0x0000FF, kWidth, kRow, 2 * kWidth, 2 * kRow), kWidth * kRow);
    // Nothing takes it away; only a picture object is taken.
    grid_->Cell(CellPicture, 1, 1, -1, -1, Variant(ObjectRef()));
    EXPECT_EQ(Drawing(*grid_, 300, 200).count(0x0000FF, 0, 0, 300, 200), 0);
    EXPECT_EQ(errorOf([&] { grid_->Cell(CellPicture, 1, 1, -1, -1, Variant(GridObject(grid_))); }), 13);
    EXPECT_EQ(errorOf([&] { grid_->Cell(CellPictureAlignment, 1, 1, -1, -1, Long(10)); }), 380);
}

TEST_F(GridPaintTest, PickedRowsAndARangeShowSelected) {
    const gdi::COLORREF highlight = gdi::GetSysColor(gdi::COLOR_HIGHLIGHT);
    grid_->IsSelected(2, true);
    {
        Drawing d(*grid_, 300, 200);
        // The current cell alone shows no selection; the picked row does.
        EXPECT_EQ(d.at(5, kRow + 5), kWhite);
        EXPECT_EQ(d.at(5, 2 * kRow + 5), highlight);
        EXPECT_EQ(d.at(2 * kWidth + 5, 2 * kRow + 5), highlight);
    }
    grid_->IsSelected(2, false);
    grid_->RowSel(3);
    grid_->ColSel(1);
    Drawing d(*grid_, 300, 200);
    EXPECT_EQ(d.at(5, kRow + 5), highlight);
    EXPECT_EQ(d.at(kWidth + 5, 3 * kRow + 5), highlight);
    EXPECT_EQ(d.at(2 * kWidth + 5, 3 * kRow + 5), kWhite);
}

TEST_F(GridPaintTest, OwnerDrawComesAfterTheGridsOwnCell) {
    grid_->Rows(2);
    grid_->Cols(2);
    grid_->ColWidth(1, 20 * win::TwipsPerPixelX());
    grid_->Cell(CellBackColor, 1, 1, -1, -1, Long(0x00FF00));
    log_->mark = 0x123456;
    Drawing(*grid_, 300, 200);
    EXPECT_TRUE(log_->log.empty()) << "DrawCell only with OwnerDraw on";
    grid_->OwnerDraw(1);
    Drawing d(*grid_, 300, 200);
    EXPECT_EQ(log_->log, (std::vector<std::string>{"0,0 0 0 64 17", "0,1 64 0 84 17", "1,0 0 17 64 34",
                                                    "1,1 64 17 84 34"}));
    // The owner's pixel lies over the cell's own background.
    EXPECT_EQ(d.at(64, 17), 0x123456u);
    EXPECT_EQ(d.at(65, 18), 0x00FF00u);
}

// An owner that paints past every side of each cell it is given.
class SpillingOwner : public GridEvents {
public:
    static constexpr gdi::COLORREF kInk = 0x123456;
    void DrawCell(Long hDC, Long, Long, Long left, Long top, Long right, Long bottom) override {
        const auto dc = gdi::dcFromHandle(hDC);
        const gdi::RECT beyond{int(left) - 2, int(top) - 2, int(right) + 2, int(bottom) + 2};
        gdi::HBRUSH brush = gdi::CreateSolidBrush(kInk);
        gdi::FillRect(dc, &beyond, brush);
        gdi::DeleteObject(brush);
    }
};

// What the owner draws over a cell stays inside the cell's grid lines: the
// lines stay whole and the window's background beyond the last column and
// row stays clear, whatever the lines' width.
TEST_F(GridPaintTest, OwnerDrawingStaysInsideItsCellsLines) {
    auto owner = std::make_shared<SpillingOwner>();
    grid_->events().connect(owner);
    grid_->OwnerDraw(1);
    for (const Long lineWidth : {Long(1), Long(2), Long(0)}) {
        SCOPED_TRACE(lineWidth);
        grid_->GridLineWidth(lineWidth);
        const int line = static_cast<int>(lineWidth);
        Drawing d(*grid_, 300, 200);
        const int right = 3 * kWidth, bottom = 4 * kRow;
        for (int col = 1; col <= 3; ++col) {
            // The column's line from top to bottom, the cells' insides the owner's.
            EXPECT_EQ(d.count(kLines, col * kWidth - line, 0, col * kWidth, bottom), line * bottom) << "column " << col;
            EXPECT_EQ(d.count(SpillingOwner::kInk, (col - 1) * kWidth, 0, col * kWidth - line, bottom),
                      (kWidth - line) * (kRow - line) * 4)
                << "column " << col;
        }
        for (int row = 1; row <= 4; ++row)
            EXPECT_EQ(d.count(kLines, 0, row * kRow - line, right, row * kRow), line * right) << "row " << row;
        EXPECT_EQ(d.count(kWhite, right, 0, 300, 200), (300 - right) * 200) << "beside the last column";
        EXPECT_EQ(d.count(kWhite, 0, bottom, right, 200), right * (200 - bottom)) << "below the last row";
    }
}

TEST_F(GridPaintTest, OwnerDrawGetsAContextWhoseHandleHasTheTopBitSet) {
    // So many objects that the next context's handle no longer fits a
    // positive Long: it must come back whole, not sign-extended.
    std::vector<gdi::HBRUSH> filler;
    while (filler.size() < 70000) {
        filler.push_back(gdi::CreateSolidBrush(0));
        if (reinterpret_cast<uintptr_t>(filler.back()) >= 0x80000000u) break;
    }
    ASSERT_GE(reinterpret_cast<uintptr_t>(filler.back()), 0x80000000u);
    grid_->Rows(2);
    grid_->Cols(2);
    grid_->OwnerDraw(1);
    log_->mark = 0x123456;
    {
        Drawing d(*grid_, 300, 200);
        EXPECT_EQ(d.at(64, 17), 0x123456u);
    }
    for (gdi::HBRUSH brush : filler) gdi::DeleteObject(brush);
}

TEST_F(GridPaintTest, TheCurrentCellsPlaceAndTheRowsHeightInTwips) {
    const Long tx = win::TwipsPerPixelX(), ty = win::TwipsPerPixelY();
    grid_->Row(2);
    grid_->Col(1);
    EXPECT_EQ(grid_->CellLeft(), kWidth * tx);
    EXPECT_EQ(grid_->CellTop(), 2 * kRow * ty);
    EXPECT_EQ(grid_->CellWidth(), kWidth * tx);
    EXPECT_EQ(grid_->CellHeight(), kRow * ty);
    EXPECT_EQ(grid_->RowHeight(3), kRow * ty);
    EXPECT_EQ(grid_->FixedRows(), 1);
    EXPECT_EQ(byName(u"CellLeft").toLong(), kWidth * tx);
    EXPECT_EQ(byName(u"RowHeight", {Variant(Long(1))}).toLong(), kRow * ty);
    EXPECT_EQ(byName(u"FixedRows").toLong(), 1);
    EXPECT_EQ(byName(u"GridLineWidth").toLong(), 1);
    EXPECT_EQ(errorOf([&] { grid_->RowHeight(4); }), 381);
    // A hidden header takes no room: the rows start at the top.
    grid_->RowHidden(0, true);
    EXPECT_EQ(grid_->CellTop(), kRow * ty);
    EXPECT_EQ(grid_->RowHeight(0), 0);
    grid_->Cell(CellBackColor, 1, 0, -1, -1, Long(0x00FF00));
    EXPECT_EQ(Drawing(*grid_, 300, 200).at(5, 5), 0x00FF00u);
}

TEST_F(GridPaintTest, AddItemPlacesTabSeparatedPartsAtItsIndex) {
    grid_->TextMatrix(1, 0, u"one");
    grid_->TextMatrix(2, 0, u"two");
    grid_->IsSelected(2, true);
    grid_->AddItem(u"a\tb", 1);
    grid_->AddItem(u"x\ty\tz\tdropped");
    com::invoke(GridObject(grid_), u"AddItem", com::VbMethod, {Variant(Text(u"\t\tlast")), Variant(Long(2))});
    ASSERT_EQ(grid_->Rows(), 7);
    std::vector<Text> rows;
    for (Long r = 1; r < grid_->Rows(); ++r)
        rows.push_back(grid_->TextMatrix(r, 0) + u"|" + grid_->TextMatrix(r, 1) + u"|" + grid_->TextMatrix(r, 2));
    EXPECT_EQ(rows, (std::vector<Text>{u"a|b|", u"||last", u"one||", u"two||", u"||", u"x|y|z"}));
    // The picked row moved down with its text.
    EXPECT_TRUE(grid_->IsSelected(4));
    EXPECT_FALSE(grid_->IsSelected(2));
    EXPECT_TRUE(byName(u"IsSelected", {Variant(Long(4))}).toBool());
    grid_->RemoveItem(1);
    EXPECT_TRUE(grid_->IsSelected(3));
    EXPECT_EQ(errorOf([&] { grid_->AddItem(u"h", 0); }), 381);
    EXPECT_EQ(errorOf([&] { grid_->AddItem(u"h", 8); }), 381);
}

TEST_F(GridPaintTest, MouseDownFollowsThePressThatMovedTheCurrentCell) {
    drive::Click(*grid_, 2, 1);
    EXPECT_EQ(log_->log, (std::vector<std::string>{"EnterCell", "MouseDown 1 0"}));
    log_->log.clear();
    drive::RightClick(*grid_, 3, 1);
    EXPECT_EQ(log_->log, (std::vector<std::string>{"MouseDown 2 0"}));
}

TEST_F(GridPaintTest, AWindowPaintDrawsTheCells) {
    grid_->Cell(CellBackColor, 1, 0, 3, 2, Long(0x00FF00));
    win::InvalidateRect(grid_->hWnd(), nullptr, true);
    win::UpdateWindow(grid_->hWnd());
    gdi::HDC dc = win::GetDC(grid_->hWnd());
    EXPECT_EQ(gdi::GetPixel(dc, kWidth + 5, 2 * kRow + 5) & 0xFFFFFF, 0x00FF00u);
    win::ReleaseDC(grid_->hWnd(), dc);
}

// The window's paints keep a picture of the grid and redraw only the cells
// whose look changed. Two grids take the same random changes, one painting
// so and one drawing the whole grid into its window at each paint as
// before; after every change both windows must show the same pixels.
struct Twin {
    win::HWND parent;
    std::shared_ptr<IGrid> grid;
};

Twin twinGrid(int x) {
    const win::HWND parent =
        win::CreateWindowEx(0, u"GridPaintParent", u"", win::WS_POPUP | win::WS_VISIBLE, x, 0, 460, 360, 0, 0);
    return {parent, CreateGrid(parent, 0, 0, 300, 200)};
}

std::string firstDifference(const win::testing::WindowPixels& a, const win::testing::WindowPixels& b) {
    if (a.width != b.width || a.height != b.height)
        return "sizes " + std::to_string(a.width) + "x" + std::to_string(a.height) + " and " +
               std::to_string(b.width) + "x" + std::to_string(b.height);
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            if (a.at(x, y) != b.at(x, y))
                return "pixel " + std::to_string(x) + "," + std::to_string(y) + ": " + std::to_string(a.at(x, y)) +
                       " kept, " + std::to_string(b.at(x, y)) + " whole";
    return {};
}

TEST_F(GridPaintTest, KeptPicturesShowWhatAWholeRedrawShowsAfterEveryChange) {
    const std::vector<Text> texts{u"", u"a", u"Artikel 12", u"12.50", u"-3", u"W", u"\u00c4\u00d6 \u00df",
                                  u"a text far too long for any of the cells here", u"1234567"};
    const std::vector<gdi::COLORREF> colours{0x0000FF, 0x00FF00, 0xFFFFFF, 0x808080, 0x123456};
    const std::vector<int> widths{0, 1, 3, 5, 6, 7, 9, 20, 64, 130};
    const ObjectRef small = solidPicture(0xFF0000, 4, 3), big = solidPicture(0x00FFFF, 90, 30), none;
    const Long tx = win::TwipsPerPixelX();
    for (unsigned seed : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        Twin kept = twinGrid(0), whole = twinGrid(470);
        drive::KeepPicture(*whole.grid, false);
        std::mt19937 random(seed);
        auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
        std::vector<std::string> steps;
        long partialPaints = 0;
        for (int step = 0; step < 120; ++step) {
            const int what = pick(18);
            const Long rows = kept.grid->Rows(), cols = kept.grid->Cols();
            const Long r = pick(int(rows)), c = pick(int(cols));
            const int a = pick(1000), b = pick(1000);
            steps.push_back(std::to_string(what) + "(" + std::to_string(r) + "," + std::to_string(c) + "," +
                            std::to_string(a) + "," + std::to_string(b) + ")");
            for (IGrid* g : {kept.grid.get(), whole.grid.get()}) {
                try {
                    switch (what) {
                    case 0:
                    case 1: g->TextMatrix(r, c, texts[size_t(a) % texts.size()]); break;
                    case 2: g->Cell(CellBackColor, r, c, -1, -1, Long(colours[size_t(a) % colours.size()])); break;
                    case 3: g->Cell(CellForeColor, r, c, -1, -1, Long(colours[size_t(a) % colours.size()])); break;
                    case 4: g->Cell(CellProperty(CellFontBold + a % 3), r, c, -1, -1, Variant(b % 2 == 0)); break;
                    case 5:
                        g->Row(r);
                        g->Col(c);
                        g->RowSel(b % rows);
                        g->ColSel(a % cols);
                        break;
                    case 6: g->IsSelected(r, a % 2 == 0); break;
                    case 7: g->ColWidth(c, widths[size_t(a) % widths.size()] * tx); break;
                    case 8: g->TopRow(1 + a % rows); break;
                    case 9: g->RowHidden(r, a % 3 == 0); break;
                    case 10: g->ColHidden(c, a % 3 == 0); break;
                    case 11: g->Rows(1 + a % 40); break;
                    case 12: g->Cols(1 + a % 8); break;
                    case 13: g->GridLineWidth(a % 4); break;
                    case 14:
                        if (b % 2) g->ColAlignment(c, a % 10);
                        else g->Cell(CellAlignment, r, c, -1, -1, Long(a % 10));
                        break;
                    case 15:
                        win::SetWindowPos(g->hWnd(), 0, 0, 0, 40 + a % 400, 10 + b % 340,
                                          win::SWP_NOMOVE | win::SWP_NOZORDER);
                        break;
                    case 16:
                        if (b % 3 == 2) g->FixedCols(a % 3);
                        else if (b % 3 == 1) g->Cell(CellPictureAlignment, r, c, -1, -1, Long(a % 10));
                        else g->Cell(CellPicture, r, c, -1, -1, Variant(a % 3 ? a % 3 == 1 ? small : big : none));
                        break;
                    default: {
                        // Part of the window only: the picture must stay whole behind it.
                        const gdi::RECT part{a % 300, b % 200, a % 300 + 30, b % 200 + 20};
                        win::InvalidateRect(g->hWnd(), &part, true);
                        break;
                    }
                    }
                } catch (...) {
                    // The same change is refused by both grids alike.
                }
                win::UpdateWindow(g->hWnd());
            }
            const Long drawn = drive::CellsRepainted(*kept.grid);
            partialPaints += drawn >= 0 && drawn < (kept.grid->Rows() * kept.grid->Cols()) / 2;
            const std::string difference =
                firstDifference(win::testing::CaptureWindow(kept.grid->hWnd()),
                                win::testing::CaptureWindow(whole.grid->hWnd()));
            if (!difference.empty()) {
                std::string all;
                for (const std::string& s : steps) all += s + " ";
                FAIL() << difference << " after " << all;
            }
        }
        EXPECT_GT(partialPaints, 10) << "the kept picture is used";
        kept.grid.reset();
        whole.grid.reset();
        win::DestroyWindow(kept.parent);
        win::DestroyWindow(whole.parent);
    }
}

TEST_F(GridPaintTest, AWindowPaintRedrawsOnlyTheCellsThatChanged) {
    const win::HWND hwnd = grid_->hWnd();
    grid_->Rows(40);
    grid_->Cols(6);
    for (Long r = 0; r < 40; ++r) grid_->TextMatrix(r, 1, u"row " + Text(1, char16_t(u'a' + r % 26)));
    win::UpdateWindow(hwnd);
    // 200 pixels hold the header and 11 rows, the last in part; 300 hold 5 columns.
    EXPECT_EQ(drive::CellsRepainted(*grid_), 12 * 5);
    grid_->TextMatrix(30, 1, u"far below");
    win::UpdateWindow(hwnd);
    EXPECT_EQ(drive::CellsRepainted(*grid_), 0);
    grid_->TextMatrix(3, 2, u"shown");
    win::UpdateWindow(hwnd);
    EXPECT_EQ(drive::CellsRepainted(*grid_), 1);
    // The current cell's row and column move the selection's corners.
    grid_->Row(2);
    grid_->RowSel(4);
    win::UpdateWindow(hwnd);
    EXPECT_EQ(drive::CellsRepainted(*grid_), 3);
    // Scrolling, a wider column and the owner's drawing repaint it all.
    grid_->TopRow(5);
    win::UpdateWindow(hwnd);
    EXPECT_EQ(drive::CellsRepainted(*grid_), 12 * 5);
    grid_->ColWidth(0, 30 * win::TwipsPerPixelX());
    win::UpdateWindow(hwnd);
    EXPECT_EQ(drive::CellsRepainted(*grid_), 12 * 6);
    log_->log.clear();
    grid_->OwnerDraw(1);
    win::UpdateWindow(hwnd);
    EXPECT_EQ(drive::CellsRepainted(*grid_), -1);
    EXPECT_EQ(log_->log.size(), size_t(12 * 6));
    grid_->OwnerDraw(0);
    win::UpdateWindow(hwnd);
    EXPECT_EQ(drive::CellsRepainted(*grid_), 12 * 6);
}

// A header clicked again turns the order back and a page scrolled back
// shows the rows shown before: the picture painted before the one shown
// holds them, and its cells are not drawn again.
TEST_F(GridPaintTest, ThePictureBeforeTheShownOneIsShownAgainWithoutDrawingItsCells) {
    struct Step {
        const char* name;
        std::function<void(IGrid&)> change;
        Long drawn;  // by the kept grid's paint
    };
    const auto sort = [](Long how) {
        return [how](IGrid& g) {
            g.Col(1);
            g.ColSel(1);
            g.Sort(how);
        };
    };
    // 200 pixels hold the header and 11 rows, the last in part; 4 columns of 64.
    constexpr Long kShown = 12 * 4;
    // Ascending, the row shown third holds the third lowest number, which
    // descending puts third from the end (rows 1 to 39, their numbers in
    // neither order to start with).
    const std::vector<Step> steps{
        {"ascending", sort(SortNumericAscending), kShown},
        {"descending", sort(SortNumericDescending), kShown},
        {"ascending again", sort(SortNumericAscending), 0},
        {"descending again", sort(SortNumericDescending), 0},
        {"a row below the view changed", [](IGrid& g) { g.TextMatrix(37, 2, u"changed"); }, 0},
        {"ascending shows the changed row", sort(SortNumericAscending), 1},
        {"a page down", [](IGrid& g) { g.TopRow(12); }, kShown},
        {"the page back", [](IGrid& g) { g.TopRow(1); }, 0},
        {"the page down again", [](IGrid& g) { g.TopRow(12); }, 0},
        {"descending under the page", sort(SortNumericDescending), kShown},
        {"the page back over the descending rows", [](IGrid& g) { g.TopRow(1); }, kShown},
        {"after a refresh", [](IGrid& g) { g.Refresh(); }, kShown},
        {"the page down after the refresh", [](IGrid& g) { g.TopRow(12); }, kShown},
    };
    Twin kept = twinGrid(0), whole = twinGrid(470);
    drive::KeepPicture(*whole.grid, false);
    for (IGrid* g : {kept.grid.get(), whole.grid.get()}) {
        g->Rows(40);
        g->Cols(4);
        for (Long r = 1; r < 40; ++r) {
            g->TextMatrix(r, 0, CStr(r));
            g->TextMatrix(r, 1, CStr(Long(17 * r % 39)));
            g->TextMatrix(r, 2, u"row " + Text(1, char16_t(u'a' + r % 26)));
            g->TextMatrix(r, 3, CStr(Long(7 * r)));
        }
        win::UpdateWindow(g->hWnd());
    }
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        for (IGrid* g : {kept.grid.get(), whole.grid.get()}) {
            step.change(*g);
            win::UpdateWindow(g->hWnd());
        }
        EXPECT_EQ(drive::CellsRepainted(*kept.grid), step.drawn);
        EXPECT_EQ(firstDifference(win::testing::CaptureWindow(kept.grid->hWnd()),
                                  win::testing::CaptureWindow(whole.grid->hWnd())),
                  "");
    }
    kept.grid.reset();
    whole.grid.reset();
    win::DestroyWindow(kept.parent);
    win::DestroyWindow(whole.parent);
}

TEST_F(GridPaintTest, PaintsKeepTheirFontsAndBrushesUntilTheGridGoes) {
    const std::size_t before = gdi::detail::testLiveObjectCount();
    auto grid = CreateGrid(parent_, 0, 0, 300, 200);
    grid->Rows(10);
    grid->Cols(4);
    auto paint = [&] {
        for (Long r = 1; r < 10; ++r) {
            grid->TextMatrix(r, r % 4, u"text " + Text(1, char16_t(u'0' + r)));
            grid->Cell(CellFontBold, r, (r + 1) % 4, -1, -1, Variant(r % 2 == 0));
            grid->Cell(CellBackColor, r, (r + 2) % 4, -1, -1, Long(0x010101 * r));
        }
        win::UpdateWindow(grid->hWnd());
        gdi::HDC dc = gdi::CreateCompatibleDC(nullptr);
        grid->DrawInto(dc);
        gdi::DeleteDC(dc);
    };
    paint();
    const std::size_t held = gdi::detail::testLiveObjectCount();
    for (int i = 0; i < 5; ++i) paint();
    EXPECT_EQ(gdi::detail::testLiveObjectCount(), held);
    grid.reset();
    EXPECT_EQ(gdi::detail::testLiveObjectCount(), before);
}

// What the window's contexts drew while `step` ran: the calls recorded.
std::vector<std::string> drawnDuring(win::HWND hwnd, const std::function<void()>& step) {
    win::testing::RecordWindowPainting(hwnd);
    step();
    std::vector<std::string> calls = win::testing::RecordedWindowPainting(hwnd);
    win::testing::RecordWindowPainting(hwnd, false);
    return calls;
}

// A block copy's destination rectangle as recorded, "x, y, w, h".
std::string copiedRect(const std::string& call) {
    if (call.rfind("BitBlt(", 0) != 0) return "not a copy: " + call;
    size_t end = 7;
    for (int commas = 0; commas < 4 && end < call.size(); ++end) commas += call[end] == ',';
    return call.substr(7, end - 8);
}

// Where the window still shows what the grid's last paint copied, a paint
// copies only the cells it redrew: none while a filler adds rows below the
// client area, and nothing is erased first.
TEST_F(GridPaintTest, ARepaintCopiesOnlyTheCellsItRedrew) {
    const win::HWND hwnd = grid_->hWnd();
    grid_->Rows(40);
    grid_->Cols(6);
    win::UpdateWindow(hwnd);
    struct Case {
        const char* name;
        std::function<void()> step;
        std::vector<std::string> copied;
    };
    const std::vector<Case> cases{
        {"rows added below the client area with drawing off",
         [&] {
             grid_->Redraw(false);
             grid_->Rows(60);
             grid_->TextMatrix(50, 1, u"far below");
             grid_->Redraw(true);
         },
         {}},
        {"a shown cell changed", [&] { grid_->TextMatrix(2, 1, u"shown"); }, {"64, 34, 64, 17"}},
        {"two cells apart: the box of both",
         [&] {
             grid_->TextMatrix(1, 0, u"a");
             grid_->TextMatrix(3, 2, u"b");
         },
         {"0, 17, 192, 51"}},
        {"another window over the grid, shown and gone",
         [&] {
             const win::HWND over = win::CreateWindowEx(0, u"GridPaintParent", u"", win::WS_POPUP | win::WS_VISIBLE,
                                                        20, 20, 100, 80, 0, 0);
             win::UpdateWindow(over);
             win::DestroyWindow(over);
             while (win::DoEvents() > 0) {
             }
         },
         {}},
        {"the grid sized", [&] { win::SetWindowPos(hwnd, 0, 0, 0, 280, 190, win::SWP_NOMOVE | win::SWP_NOZORDER); },
         {"0, 0, 280, 190"}},
        {"a refresh", [&] { grid_->Refresh(); }, {"0, 0, 280, 190"}},
        {"a pixel drawn on the window by someone else, then a cell changed",
         [&] {
             gdi::HDC dc = win::GetDC(hwnd);
             gdi::SetPixel(dc, 200, 150, 0x0000FF);
             win::ReleaseDC(hwnd, dc);
             grid_->TextMatrix(2, 1, u"again");
         },
         {"0, 0, 280, 190"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::string> calls = drawnDuring(hwnd, [&] {
            c.step();
            win::UpdateWindow(hwnd);
        });
        std::vector<std::string> copied;
        for (const std::string& call : calls)
            if (call.rfind("SetPixel(", 0) != 0) copied.push_back(copiedRect(call));
        EXPECT_EQ(copied, c.copied);
    }
}

// Two grids take the same random changes, and windows around them the
// same comings and goings: one paints from its kept picture and copies what
// it redrew, the other draws itself whole into its window at every paint.
// Both windows, and the screen where they show, must hold the same pixels
// after every step.
TEST_F(GridPaintTest, PaintsCopyingOnlyWhatChangedShowWhatWholePaintsShowAmongOtherWindows) {
    win::WNDCLASS wc;
    wc.lpszClassName = u"GridPaintOver";
    wc.hbrBackground = gdi::CreateSolidBrush(0x3060C0);
    ASSERT_NE(win::RegisterClass(wc), 0);
    const std::vector<Text> texts{u"", u"a", u"Artikel 12", u"12.50", u"W", u"a text far too long for the cells"};
    auto settle = [] {
        while (win::DoEvents() > 0) {
        }
    };
    for (unsigned seed : {11u, 12u, 13u, 14u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        Twin kept = twinGrid(0), whole = twinGrid(470);
        drive::KeepPicture(*whole.grid, false);
        struct Around {
            std::vector<win::HWND> over, siblings;  // windows over the grid
        } around[2];
        for (IGrid* g : {kept.grid.get(), whole.grid.get()}) {
            g->Rows(30);
            g->Cols(6);
            for (Long r = 0; r < 30; ++r) g->TextMatrix(r, r % 6, texts[size_t(r) % texts.size()]);
        }
        settle();
        std::mt19937 random(seed);
        auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
        std::vector<std::string> steps;
        long copiedInPart = 0;
        for (int step = 0; step < 70; ++step) {
            const int what = pick(12);
            const Long rows = kept.grid->Rows(), cols = kept.grid->Cols();
            const Long r = 1 + pick(int(rows - 1)), c = pick(int(cols));
            const int a = pick(1000), b = pick(1000);
            steps.push_back(std::to_string(what) + "(" + std::to_string(r) + "," + std::to_string(c) + "," +
                            std::to_string(a) + "," + std::to_string(b) + ")");
            std::vector<std::string> keptCalls;
            const Long repaintsBefore = drive::Repaints(*kept.grid);
            for (int i = 0; i < 2; ++i) {
                const Twin& t = i == 0 ? kept : whole;
                IGrid& g = *t.grid;
                Around& w = around[i];
                gdi::RECT place{};
                win::GetWindowRect(t.parent, &place);
                auto run = [&] {
                    switch (what) {
                    case 0: g.TextMatrix(r, c, texts[size_t(a) % texts.size()]); break;
                    case 1: g.Cell(CellBackColor, r, c, -1, -1, Long(a % 2 ? 0x00FF00 : 0xFFFFFF)); break;
                    case 2:
                        // A filler's block: rows added with drawing off.
                        g.Redraw(false);
                        g.Rows(rows + 1 + a % 5);
                        g.TextMatrix(rows, c, texts[size_t(b) % texts.size()]);
                        g.Redraw(true);
                        break;
                    case 3:
                        // Another top-level window over the grid comes, or one goes.
                        if (!w.over.empty() && a % 2) {
                            win::DestroyWindow(w.over.back());
                            w.over.pop_back();
                        } else {
                            w.over.push_back(win::CreateWindowEx(0, u"GridPaintOver", u"",
                                                                 win::WS_POPUP | win::WS_VISIBLE, place.left + a % 250,
                                                                 place.top + b % 150, 60 + a % 100, 40 + b % 90, 0, 0));
                        }
                        break;
                    case 4:
                        // A child window of the parent over the grid: an edit shown, then destroyed.
                        if (!w.siblings.empty()) {
                            win::DestroyWindow(w.siblings.back());
                            w.siblings.pop_back();
                        } else {
                            w.siblings.push_back(win::CreateWindowEx(0, u"GridPaintOver", u"",
                                                                     win::WS_CHILD | win::WS_VISIBLE, a % 250, b % 150,
                                                                     70, 20, t.parent, 0));
                            win::SetWindowPos(w.siblings.back(), win::HWND_TOP, 0, 0, 0, 0,
                                              win::SWP_NOMOVE | win::SWP_NOSIZE);
                        }
                        break;
                    case 5:
                        // The grid's own editor over a cell, closed again.
                        g.Editable(1);
                        g.Row(r);
                        g.Col(c);
                        g.EditCell();
                        settle();
                        drive::PressKey(win::VK_ESCAPE);
                        break;
                    case 6:
                        win::SetWindowPos(g.hWnd(), 0, a % 40, b % 30, 0, 0,
                                          win::SWP_NOSIZE | win::SWP_NOZORDER | (b % 3 ? 0 : win::SWP_NOCOPYBITS));
                        break;
                    case 7:
                        win::SetWindowPos(g.hWnd(), 0, 0, 0, 100 + a % 300, 60 + b % 200,
                                          win::SWP_NOMOVE | win::SWP_NOZORDER);
                        break;
                    case 8:
                        win::SetWindowPos(t.parent, 0, place.left, a % 40, 0, 0,
                                          win::SWP_NOSIZE | win::SWP_NOZORDER | win::SWP_NOACTIVATE);
                        break;
                    case 9: g.TopRow(1 + a % rows); break;
                    case 10: {
                        const gdi::RECT part{a % 300, b % 200, a % 300 + 30, b % 200 + 20};
                        win::InvalidateRect(g.hWnd(), &part, true);
                        break;
                    }
                    default:
                        g.Row(r);
                        g.Col(c);
                        g.RowSel(1 + b % (rows - 1));
                        g.ColSel(a % cols);
                        break;
                    }
                    settle();
                };
                try {
                    if (i == 0) keptCalls = drawnDuring(g.hWnd(), run);
                    else run();
                } catch (...) {
                    // The same change is refused by both grids alike.
                }
            }
            gdi::RECT client{};
            win::GetClientRect(kept.grid->hWnd(), &client);
            const std::string wholeCopy =
                "0, 0, " + std::to_string(client.right) + ", " + std::to_string(client.bottom);
            bool copiedWhole = false;
            for (const std::string& call : keptCalls)
                copiedWhole = copiedWhole || copiedRect(call) == wholeCopy;
            copiedInPart += drive::Repaints(*kept.grid) > repaintsBefore && !copiedWhole;
            auto failed = [&](const std::string& difference) {
                std::string all;
                for (const std::string& s : steps) all += s + " ";
                return difference + " after " + all;
            };
            const std::string inWindows = firstDifference(win::testing::CaptureWindow(kept.grid->hWnd()),
                                                          win::testing::CaptureWindow(whole.grid->hWnd()));
            if (!inWindows.empty()) FAIL() << failed(inWindows);
            // The screen where each parent shows, its windows over it included.
            const auto screen = win::testing::CaptureWindow(0);
            gdi::RECT keptPlace{}, wholePlace{};
            win::GetWindowRect(kept.parent, &keptPlace);
            win::GetWindowRect(whole.parent, &wholePlace);
            for (int y = 0; y < 360; ++y)
                for (int x = 0; x < 460; ++x)
                    if (screen.at(keptPlace.left + x, keptPlace.top + y) !=
                        screen.at(wholePlace.left + x, wholePlace.top + y))
                        FAIL() << failed("screen pixel " + std::to_string(x) + "," + std::to_string(y));
        }
        EXPECT_GT(copiedInPart, 5) << "repaints copy only the cells they redrew";
        for (Around& w : around)
            for (win::HWND h : w.over) win::DestroyWindow(h);
        kept.grid.reset();
        whole.grid.reset();
        win::DestroyWindow(kept.parent);
        win::DestroyWindow(whole.parent);
        settle();
    }
}

// A 16 x 8 picture of one bit a pixel, drawn in whatever text and back
// colours the context holds.
ObjectRef monochromePicture() {
    const uint8_t bits[16] = {0xF0, 0x0F, 0xF0, 0x0F, 0xF0, 0x0F, 0xF0, 0x0F,
                              0x0F, 0xF0, 0x0F, 0xF0, 0x0F, 0xF0, 0x0F, 0xF0};
    return imaging::MakePicture(gdi::PictureFromBitmap(gdi::CreateBitmap(16, 8, 1, 1, bits)));
}

// A metafile with a 10 x 10 pixel frame whose text runs far past it to
// the right.
ObjectRef overflowingMetafile() {
    const Long himetric = gdi::PixelsToHimetric(10, 96);
    const gdi::RECT frame{0, 0, int(himetric), int(himetric)};
    gdi::HDC dc = gdi::CreateEnhMetaFile(nullptr, Text(), &frame, Text());
    gdi::TextOut(dc, 0, 0, u"WWWWWWWWWWWW");
    const gdi::HENHMETAFILE emf = gdi::CloseEnhMetaFile(dc);
    gdi::Picture picture;
    picture.handle = reinterpret_cast<uintptr_t>(emf);
    picture.kind = gdi::PictureKind::EnhMetafile;
    picture.width = picture.height = himetric;
    return imaging::MakePicture(picture);
}

// Changes after a clean paint whose drawing reaches past a cell or takes
// what the context holds: the kept picture must still match a whole redraw.
TEST_F(GridPaintTest, KeptPicturesMatchAWholeRedrawWhereACellReachesPastItself) {
    const Long tx = win::TwipsPerPixelX();
    const ObjectRef big = solidPicture(0x00FFFF, 90, 30), mono = monochromePicture(),
                    metafile = overflowingMetafile();
    struct Case {
        const char* name;
        void (*setup)(IGrid&, Long);
        std::function<void(IGrid&)> change;
        bool english = false;  // the change is made and painted under another locale
    };
    auto texts = [](IGrid& g, Long) {
        g.Rows(8);
        g.Cols(5);
        for (Long r = 1; r < 8; ++r)
            for (Long c = 0; c < 5; ++c) g.TextMatrix(r, c, u"t" + Text(1, char16_t(u'0' + r)));
    };
    const std::vector<Case> cases{
        {"a picture larger than its cell", texts,
         [&](IGrid& g) {
             g.Cell(CellPictureAlignment, 2, 1, -1, -1, Long(AlignLeftTop));
             g.Cell(CellPicture, 2, 1, -1, -1, Variant(big));
         }},
        {"a text in a column narrower than its padding",
         [](IGrid& g, Long twips) {
             g.Rows(8);
             g.Cols(5);
             g.ColWidth(1, 2 * twips);
             for (Long r = 1; r < 8; ++r) g.Cell(CellBackColor, r, 2, -1, -1, Long(0x00FF00));
         },
         [](IGrid& g) { g.TextMatrix(3, 1, u"WWW"); }},
        {"a metafile drawing past its frame", texts,
         [&](IGrid& g) { g.Cell(CellPicture, 2, 1, -1, -1, Variant(metafile)); }},
        {"a metafile stretched over its cell, then a neighbour changed", texts,
         [&](IGrid& g) {
             g.Cell(CellPictureAlignment, 2, 1, -1, -1, Long(9)  /* stretched */);
             g.Cell(CellPicture, 2, 1, -1, -1, Variant(metafile));
             win::UpdateWindow(g.hWnd());
             g.TextMatrix(3, 2, u"changed");
         }},
        {"a monochrome picture between texts of other colours",
         [](IGrid& g, Long) {
             g.Rows(8);
             g.Cols(5);
             g.TextMatrix(1, 1, u"blue");
             g.Cell(CellForeColor, 1, 1, -1, -1, Long(0xFF0000));
             g.TextMatrix(5, 1, u"red");
             g.Cell(CellForeColor, 5, 1, -1, -1, Long(0x0000FF));
         },
         [&](IGrid& g) { g.Cell(CellPicture, 3, 1, -1, -1, Variant(mono)); }},
        {"a monochrome picture before any text",
         [](IGrid& g, Long) {
             g.Rows(8);
             g.Cols(5);
             g.TextMatrix(5, 1, u"red");
             g.Cell(CellForeColor, 5, 1, -1, -1, Long(0x0000FF));
         },
         [&](IGrid& g) { g.Cell(CellPicture, 1, 0, -1, -1, Variant(mono)); }},
        {"a number under general alignment read in another locale",
         [](IGrid& g, Long) {
             g.Rows(8);
             g.Cols(5);
             g.ColAlignment(1, AlignGeneral);
             g.TextMatrix(2, 1, u"1,2,3");
         },
         [](IGrid& g) { g.TextMatrix(4, 2, u"x"); }, true},
    };
    // The locale case needs a text one locale reads as a number and the other not.
    const bool numberHere = IsNumeric(Variant(Text(u"1,2,3")));
    {
        ScopedLocale english(Locale::english());
        ASSERT_NE(IsNumeric(Variant(Text(u"1,2,3"))), numberHere);
    }
    {
        gdi::HDC screen = gdi::GetDC(nullptr);
        gdi::HDC dc = gdi::CreateCompatibleDC(screen);
        gdi::HBITMAP bitmap = gdi::CreateCompatibleBitmap(screen, 60, 60);
        gdi::ReleaseDC(nullptr, screen);
        const gdi::HGDIOBJ old = gdi::SelectObject(dc, bitmap);
        const gdi::RECT all{0, 0, 60, 60};
        gdi::FillRect(dc, &all, static_cast<gdi::HBRUSH>(gdi::GetStockObject(gdi::WHITE_BRUSH)));
        imaging::PictureOf(metafile)->Render(dc, 0, 0, 10, 10);
        int ink = 0;
        for (int x = 20; x < 60; ++x)
            for (int y = 0; y < 20; ++y) ink += (gdi::GetPixel(dc, x, y) & 0xFFFFFF) != 0xFFFFFF;
        EXPECT_GT(ink, 0) << "the metafile reaches past its frame";
        gdi::SelectObject(dc, old);
        gdi::DeleteObject(bitmap);
        gdi::DeleteDC(dc);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Twin kept = twinGrid(0), whole = twinGrid(470);
        drive::KeepPicture(*whole.grid, false);
        for (IGrid* g : {kept.grid.get(), whole.grid.get()}) {
            c.setup(*g, tx);
            win::UpdateWindow(g->hWnd());
        }
        {
            std::optional<ScopedLocale> other;
            if (c.english) other.emplace(Locale::english());
            for (IGrid* g : {kept.grid.get(), whole.grid.get()}) {
                c.change(*g);
                win::UpdateWindow(g->hWnd());
            }
            EXPECT_EQ(firstDifference(win::testing::CaptureWindow(kept.grid->hWnd()),
                                      win::testing::CaptureWindow(whole.grid->hWnd())),
                      "");
        }
        kept.grid.reset();
        whole.grid.reset();
        win::DestroyWindow(kept.parent);
        win::DestroyWindow(whole.parent);
    }
}

// Refresh paints everything again; switching drawing back on paints what
// changed while it was off.
TEST_F(GridPaintTest, RefreshPaintsTheWholeGridRedrawWhatChanged) {
    const win::HWND hwnd = grid_->hWnd();
    grid_->Rows(40);
    grid_->Cols(6);
    win::UpdateWindow(hwnd);
    ASSERT_EQ(drive::CellsRepainted(*grid_), 12 * 5);
    grid_->TextMatrix(3, 2, u"shown");
    win::UpdateWindow(hwnd);
    ASSERT_EQ(drive::CellsRepainted(*grid_), 1);
    grid_->Refresh();
    EXPECT_EQ(drive::CellsRepainted(*grid_), 12 * 5);
    grid_->Redraw(false);
    grid_->TextMatrix(4, 2, u"held back");
    grid_->TextMatrix(5, 3, u"held back too");
    grid_->Redraw(true);
    win::UpdateWindow(hwnd);
    EXPECT_EQ(drive::CellsRepainted(*grid_), 2);
}

// The owner's DrawCell closing the window frees the kept fonts and
// brushes; the cells drawn after it must not leave new ones behind.
class ClosingLog : public GridEvents {
public:
    win::HWND window = 0;
    void DrawCell(Long, Long, Long, Long, Long, Long, Long) override {
        if (window) win::DestroyWindow(std::exchange(window, 0));
    }
};

TEST_F(GridPaintTest, ADrawCellHandlerClosingTheWindowLeavesNoKeptObjects) {
    auto grid = CreateGrid(parent_, 0, 0, 300, 200);
    grid->Rows(6);
    grid->Cols(3);
    for (Long r = 1; r < 6; ++r) {
        grid->TextMatrix(r, 1, u"text");
        grid->Cell(CellFontBold, r, 2, -1, -1, Variant(true));
        grid->TextMatrix(r, 2, u"bold");
        grid->Cell(CellBackColor, r, 0, -1, -1, Long(0x010101 * r));
    }
    auto closing = std::make_shared<ClosingLog>();
    closing->window = grid->hWnd();
    grid->events().connect(closing);
    grid->OwnerDraw(1);
    gdi::HDC dc = gdi::CreateCompatibleDC(nullptr);
    grid->DrawInto(dc);
    EXPECT_EQ(closing->window, win::HWND(0));
    const std::size_t afterDraw = gdi::detail::testLiveObjectCount();
    grid.reset();
    EXPECT_EQ(gdi::detail::testLiveObjectCount(), afterDraw);
    gdi::DeleteDC(dc);
}

// An owner's DrawCell shrinking the grid: the cells after it are gone too.
class ShrinkingLog : public GridEvents {
public:
    IGrid* grid = nullptr;
    Long drawn = 0;
    void DrawCell(Long, Long row, Long col, Long, Long, Long, Long) override {
        ++drawn;
        if (grid && row == 1 && col == 0) {
            grid->Rows(2);
            grid->Cols(1);
        }
    }
};

TEST_F(GridPaintTest, ADrawCellHandlerShrinkingTheGridEndsTheDrawing) {
    auto grid = CreateGrid(parent_, 0, 0, 300, 200);
    grid->Rows(6);
    grid->Cols(3);
    for (Long r = 1; r < 6; ++r)
        for (Long c = 0; c < 3; ++c) grid->TextMatrix(r, c, u"text");
    auto shrinking = std::make_shared<ShrinkingLog>();
    shrinking->grid = grid.get();
    grid->events().connect(shrinking);
    grid->OwnerDraw(1);
    gdi::HDC dc = gdi::CreateCompatibleDC(nullptr);
    grid->DrawInto(dc);
    // The header row's three cells, then row 1's first, which shrinks it.
    EXPECT_EQ(shrinking->drawn, 4);
    EXPECT_EQ(grid->Rows(), 2);
    gdi::DeleteDC(dc);
}

}  // namespace
