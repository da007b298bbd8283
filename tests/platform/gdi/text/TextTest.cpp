#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <functional>
#include <numeric>
#include <vector>

#include "platform/gdi/text/ShapedTexts.h"
#include "tests/platform/gdi/Canvas.h"

namespace platform::gdi::test {
namespace {

HFONT font(int height, int escapement = 0, const char* face = "Arial", int weight = FW_NORMAL) {
    return CreateFont(height, 0, escapement, escapement, weight, 0, 0, 0, ANSI_CHARSET, 0, 0,
                      NONANTIALIASED_QUALITY, 0, T(face));
}

struct WithFont {
    HDC dc;
    HFONT f;
    HGDIOBJ old;
    WithFont(HDC d, HFONT h) : dc(d), f(h), old(SelectObject(d, h)) {}
    ~WithFont() {
        SelectObject(dc, old);
        DeleteObject(f);
    }
};

}  // namespace

TEST(Fonts, FacesSubstituteToLiberation) {
    struct Case { const char* face; const char* family; } cases[] = {
        {"MS Sans Serif", "Liberation Sans"}, {"arial", "Liberation Sans"},
        {"Times New Roman", "Liberation Serif"}, {"Courier New", "Liberation Mono"},
        {"Liberation Serif", "Liberation Serif"}};
    for (auto& c : cases) EXPECT_EQ(toUtf8(SubstituteFace(T(c.face))), c.family) << c.face;
    LOGFONT lf;
    lf.lfFaceName = T("A face name far longer than thirty-one characters");
    HFONT f = CreateFontIndirect(&lf);
    LOGFONT back;
    GetObject(f, &back);
    EXPECT_EQ(back.lfFaceName.size(), 31u);
    DeleteObject(f);
}

TEST(Fonts, MetricsFromCharacterAndCellHeight) {
    Canvas cv(4, 4);
    {
        WithFont wf(cv.dc, font(-20));
        TEXTMETRIC tm;
        ASSERT_TRUE(GetTextMetrics(cv.dc, &tm));
        EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
        EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, 20) << "negative height is the em height";
        EXPECT_NEAR(tm.tmAscent, 18, 1);  // 0.905 em
        EXPECT_NEAR(tm.tmDescent, 4, 1);  // 0.212 em
        EXPECT_GT(tm.tmAveCharWidth, 5);
        EXPECT_GT(tm.tmMaxCharWidth, tm.tmAveCharWidth);
        EXPECT_EQ(tm.tmPitchAndFamily & 1, 1) << "proportional";
    }
    {
        WithFont wf(cv.dc, font(30));
        TEXTMETRIC tm;
        GetTextMetrics(cv.dc, &tm);
        EXPECT_NEAR(tm.tmHeight, 30, 1) << "positive height is the cell height";
    }
    {
        WithFont wf(cv.dc, font(-20, 0, "Courier New"));
        TEXTMETRIC tm;
        GetTextMetrics(cv.dc, &tm);
        EXPECT_EQ(tm.tmPitchAndFamily & 1, 0) << "fixed pitch";
        int w[3];
        GetCharWidth(cv.dc, 'i', 'k', w);
        EXPECT_EQ(w[0], w[2]);
    }
}

TEST(Fonts, ExtentIsTheSumOfCharacterWidths) {
    Canvas cv(4, 4);
    WithFont wf(cv.dc, font(-13));
    Text s = T("Shelf label 42");
    SIZE sz;
    GetTextExtentPoint32(cv.dc, s, &sz);
    int sum = 0;
    for (char16_t c : s) {
        int w;
        GetCharWidth(cv.dc, c, c, &w);
        sum += w;
    }
    EXPECT_NEAR(sz.cx, sum, 1);
    TEXTMETRIC tm;
    GetTextMetrics(cv.dc, &tm);
    EXPECT_EQ(sz.cy, tm.tmHeight);
    SIZE wide;
    SetTextCharacterExtra(cv.dc, 2);
    GetTextExtentPoint32(cv.dc, s, &wide);
    EXPECT_GE(wide.cx, sz.cx + 2 * int(s.size()) - 2);
}

TEST(Fonts, MetricLogicalUnitsScaleWithResolution) {
    for (int dpi : {96, 300, 600}) {
        Canvas cv(4, 4, 32, dpi);
        SetMapMode(cv.dc, MM_LOMETRIC);
        WithFont wf(cv.dc, font(-50));  // 5 mm
        TEXTMETRIC tm;
        GetTextMetrics(cv.dc, &tm);
        EXPECT_NEAR(tm.tmHeight - tm.tmInternalLeading, 50, dpi == 96 ? 3 : 1) << dpi << " dpi";
        SIZE sz;
        GetTextExtentPoint32(cv.dc, T("MMMM"), &sz);
        EXPECT_NEAR(sz.cx, 4 * 0.833 * 50, dpi == 96 ? 8 : 3) << dpi << " dpi";
    }
}

TEST(TextOut, AlignmentPlacesTheCell) {
    struct Case { UINT align; } cases[] = {
        {TA_LEFT | TA_TOP}, {TA_RIGHT | TA_TOP}, {TA_CENTER | TA_BASELINE}, {TA_LEFT | TA_BOTTOM}};
    for (auto& c : cases) {
        Canvas cv(80, 60);
        WithFont wf(cv.dc, font(-16));
        SetBkMode(cv.dc, TRANSPARENT);
        SetTextAlign(cv.dc, c.align);
        SIZE sz;
        GetTextExtentPoint32(cv.dc, T("Hxg"), &sz);
        TEXTMETRIC tm;
        GetTextMetrics(cv.dc, &tm);
        TextOut(cv.dc, 40, 30, T("Hxg"));
        RECT ink = cv.inkBox();
        int left = (c.align & TA_CENTER) == TA_CENTER ? 40 - sz.cx / 2 : (c.align & TA_RIGHT) ? 40 - sz.cx : 40;
        int top = (c.align & TA_BASELINE) == TA_BASELINE ? 30 - tm.tmAscent : (c.align & TA_BOTTOM) ? 30 - tm.tmHeight : 30;
        EXPECT_GE(ink.left, left - 1) << "align " << c.align;
        EXPECT_LE(ink.right, left + sz.cx + 1) << "align " << c.align;
        EXPECT_GE(ink.top, top) << "align " << c.align;
        EXPECT_LE(ink.bottom, top + tm.tmHeight) << "align " << c.align;
        EXPECT_GT(ink.right - ink.left, sz.cx - 4);
    }
}

TEST(TextOut, OpaqueBackgroundFillsTheCellAndUpdateCpAdvances) {
    Canvas cv(60, 30);
    WithFont wf(cv.dc, font(-12));
    SetBkColor(cv.dc, RGB(255, 0, 0));
    SetTextAlign(cv.dc, TA_UPDATECP);
    MoveToEx(cv.dc, 5, 5, nullptr);
    TextOut(cv.dc, 0, 0, T("ab"));
    SIZE sz;
    GetTextExtentPoint32(cv.dc, T("ab"), &sz);
    POINT p;
    GetCurrentPositionEx(cv.dc, &p);
    EXPECT_EQ(p, (POINT{5 + sz.cx, 5}));
    EXPECT_EQ(cv.at(5, 5), RGB(255, 0, 0));
    EXPECT_EQ(cv.at(5 + sz.cx - 1, 5 + sz.cy - 1), RGB(255, 0, 0));
    EXPECT_EQ(cv.at(5 + sz.cx, 5), RGB(255, 255, 255));
}

TEST(TextOut, RotatedTextBoundingBox) {
    for (int esc : {0, 450, 900, -300}) {
        Canvas cv(140, 140);
        WithFont wf(cv.dc, font(-20, esc));
        SetBkMode(cv.dc, TRANSPARENT);
        SIZE sz;
        GetTextExtentPoint32(cv.dc, T("Rotate"), &sz);
        TextOut(cv.dc, 70, 70, T("Rotate"));
        // The cell (0,0)-(cx,cy) below and right of the reference point,
        // turned counter-clockwise as seen.
        double a = esc / 10.0 * M_PI / 180;
        double xs[4], ys[4];
        int i = 0;
        for (auto [x, y] : {std::pair{0.0, 0.0}, {double(sz.cx), 0.0}, {double(sz.cx), double(sz.cy)}, {0.0, double(sz.cy)}}) {
            xs[i] = 70 + x * std::cos(a) + y * std::sin(a);
            ys[i++] = 70 - x * std::sin(a) + y * std::cos(a);
        }
        RECT want{int(std::floor(*std::min_element(xs, xs + 4))), int(std::floor(*std::min_element(ys, ys + 4))),
                  int(std::ceil(*std::max_element(xs, xs + 4))), int(std::ceil(*std::max_element(ys, ys + 4)))};
        RECT ink = cv.inkBox();
        EXPECT_GE(ink.left, want.left - 2) << esc;
        EXPECT_GE(ink.top, want.top - 2) << esc;
        EXPECT_LE(ink.right, want.right + 2) << esc;
        EXPECT_LE(ink.bottom, want.bottom + 2) << esc;
        // The ink spans most of the turned cell along the baseline.
        double span = std::hypot(ink.right - ink.left, ink.bottom - ink.top);
        EXPECT_GT(span, 0.8 * sz.cx) << esc;
    }
}

TEST(TextOut, PathFromTextCoversTheDrawnGlyphs) {
    Canvas drawn(120, 40), filled(120, 40);
    for (Canvas* cv : {&drawn, &filled}) {
        // Strokes at least a pixel wide: a hairline serif thinner than a
        // pixel misses every pixel centre of a fill, here as on any device.
        HFONT f = font(-24, 0, "Arial", FW_BOLD);
        SelectObject(cv->dc, f);
        SetBkMode(cv->dc, TRANSPARENT);
    }
    TextOut(drawn.dc, 4, 4, T("Label Ag"));
    BeginPath(filled.dc);
    TextOut(filled.dc, 4, 4, T("Label Ag"));
    EndPath(filled.dc);
    SelectObject(filled.dc, GetStockObject(BLACK_BRUSH));
    SetPolyFillMode(filled.dc, WINDING);
    FillPath(filled.dc);
    auto nearInk = [](const Canvas& cv, int x, int y) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (cv.at(x + dx, y + dy) == 0) return true;
        return false;
    };
    int inkDrawn = 0, missing = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 120; ++x) {
            if (drawn.at(x, y) == 0) {
                ++inkDrawn;
                missing += !nearInk(filled, x, y);
            }
            if (filled.at(x, y) == 0) missing += !nearInk(drawn, x, y);
        }
    EXPECT_GT(inkDrawn, 200);
    EXPECT_EQ(missing, 0);
    for (Canvas* cv : {&drawn, &filled}) DeleteObject(SelectObject(cv->dc, GetStockObject(SYSTEM_FONT)));
}

namespace {

int width(HDC dc, const Text& t) {
    SIZE s;
    GetTextExtentPoint32(dc, t, &s);
    return s.cx;
}

// Draws with DrawText and with TextOut of the expected line, and compares.
void expectDrawnAs(const Text& text, UINT format, int boxWidth, const Text& expected) {
    Canvas a(200, 30), b(200, 30);
    for (Canvas* cv : {&a, &b}) {
        SelectObject(cv->dc, font(-14));
        SetBkMode(cv->dc, TRANSPARENT);
    }
    RECT r{2, 2, 2 + boxWidth, 28};
    DrawText(a.dc, text, &r, format | DT_SINGLELINE | DT_NOPREFIX);
    TextOut(b.dc, 2, 2, expected);
    EXPECT_EQ(a.ascii(), b.ascii()) << toUtf8(text) << " -> " << toUtf8(expected);
    for (Canvas* cv : {&a, &b}) DeleteObject(SelectObject(cv->dc, GetStockObject(SYSTEM_FONT)));
}

}  // namespace

TEST(DrawText, CalcRectSingleAndWrapped) {
    Canvas cv(4, 4);
    WithFont wf(cv.dc, font(-14));
    TEXTMETRIC tm;
    GetTextMetrics(cv.dc, &tm);
    RECT r{10, 20, 10, 20};
    int h = DrawText(cv.dc, T("Price tag"), &r, DT_CALCRECT | DT_SINGLELINE);
    EXPECT_EQ(h, tm.tmHeight);
    EXPECT_EQ(r, (RECT{10, 20, 10 + width(cv.dc, T("Price tag")), 20 + tm.tmHeight}));
    // "&" marks the access key and is not measured; "&&" is one ampersand.
    RECT p{0, 0, 0, 0};
    DrawText(cv.dc, T("&Save && close"), &p, DT_CALCRECT | DT_SINGLELINE);
    EXPECT_EQ(p.right, width(cv.dc, T("Save & close")));
    RECT n{0, 0, 0, 0};
    DrawText(cv.dc, T("&Save"), &n, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    EXPECT_EQ(n.right, width(cv.dc, T("&Save")));
    // Word wrap: each line as wide as fits, the width the widest line.
    int w = width(cv.dc, T("one two"));
    RECT wr{0, 0, w, 0};
    h = DrawText(cv.dc, T("one two three four"), &wr, DT_CALCRECT | DT_WORDBREAK);
    EXPECT_EQ(h, 3 * tm.tmHeight);  // "one two" / "three" / "four"
    EXPECT_EQ(wr.right, std::max(width(cv.dc, T("one two")), width(cv.dc, T("three"))));
    // Tabs stop every eight average character widths.
    RECT tr{0, 0, 0, 0};
    DrawText(cv.dc, T("a\tb"), &tr, DT_CALCRECT | DT_SINGLELINE | DT_EXPANDTABS);
    EXPECT_GE(tr.right, 8 * tm.tmAveCharWidth + width(cv.dc, T("b")));
    EXPECT_LE(tr.right, 8 * tm.tmAveCharWidth + width(cv.dc, T("b")) + width(cv.dc, T(" ")));
    // Line ends break lines unless single line.
    RECT lr{0, 0, 0, 0};
    EXPECT_EQ(DrawText(cv.dc, T("a\r\nb\nc"), &lr, DT_CALCRECT), 3 * tm.tmHeight);
}

TEST(DrawText, Ellipses) {
    Canvas cv(4, 4);
    WithFont wf(cv.dc, font(-14));
    auto fits = [&](const Text& t) { return width(cv.dc, t); };
    expectDrawnAs(T("Hello World Again"), DT_END_ELLIPSIS, fits(T("Hello Wo...")), T("Hello Wo..."));
    expectDrawnAs(T("Hello World Again"), DT_WORD_ELLIPSIS, fits(T("Hello World...")) + 2, T("Hello World..."));
    expectDrawnAs(T("C:\\labels\\spring\\tag.vlk"), DT_PATH_ELLIPSIS, fits(T("C:\\lab...\\tag.vlk")), T("C:\\lab...\\tag.vlk"));
    expectDrawnAs(T("Short"), DT_END_ELLIPSIS, 150, T("Short"));
}

TEST(DrawText, AlignmentInTheRectangle) {
    Canvas cv(100, 40);
    WithFont wf(cv.dc, font(-14));
    SetBkMode(cv.dc, TRANSPARENT);
    RECT r{0, 0, 100, 40};
    DrawText(cv.dc, T("Ok"), &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    RECT ink = cv.inkBox();
    EXPECT_NEAR((ink.left + ink.right) / 2.0, 50, 2);
    EXPECT_NEAR((ink.top + ink.bottom) / 2.0, 20, 3);
    cv.clear(RGB(255, 255, 255));
    DrawText(cv.dc, T("Ok"), &r, DT_RIGHT | DT_BOTTOM | DT_SINGLELINE);
    ink = cv.inkBox();
    EXPECT_GE(ink.right, 97);
    EXPECT_GE(ink.bottom, 34);
}

TEST(DrawText, AccessKeyIsUnderlined) {
    Canvas with(60, 24), without(60, 24);
    for (Canvas* cv : {&with, &without}) {
        SelectObject(cv->dc, font(-14));
        SetBkMode(cv->dc, TRANSPARENT);
    }
    RECT r{0, 0, 60, 24};
    DrawText(with.dc, T("&File"), &r, DT_SINGLELINE);
    DrawText(without.dc, T("&File"), &r, DT_SINGLELINE | DT_HIDEPREFIX);
    EXPECT_GT(with.count(0), without.count(0));
    for (Canvas* cv : {&with, &without}) DeleteObject(SelectObject(cv->dc, GetStockObject(SYSTEM_FONT)));
}

}  // namespace platform::gdi::test

namespace platform::gdi::test {

TEST(ExtTextOut, OpaqueClippedAndExplicitAdvances) {
    Canvas cv(60, 20);
    HFONT f = font(-14);
    SelectObject(cv.dc, f);
    SetBkColor(cv.dc, RGB(0, 255, 0));
    RECT r{2, 2, 20, 12};
    ExtTextOut(cv.dc, 2, 2, ETO_OPAQUE | ETO_CLIPPED, &r, T("Wide text"));
    EXPECT_EQ(cv.inkBox(), r) << "the box is filled and nothing leaves it";
    cv.clear(RGB(255, 255, 255));
    SetBkMode(cv.dc, TRANSPARENT);
    const int dx[] = {20, 20, 20};
    ExtTextOut(cv.dc, 0, 0, 0, nullptr, T("iii"), dx);
    // Each "i" starts at its own advance.
    for (int x0 : {0, 20, 40}) {
        bool ink = false;
        for (int x = x0; x < x0 + 8; ++x)
            for (int y = 0; y < 20; ++y) ink |= cv.at(x, y) != RGB(255, 255, 255);
        EXPECT_TRUE(ink) << x0;
    }
    EXPECT_EQ(cv.at(12, 8), RGB(255, 255, 255));
    DeleteObject(SelectObject(cv.dc, GetStockObject(SYSTEM_FONT)));
}

namespace {

std::string drawnAlone(const Text& text, int weight, bool measureFirst = false) {
    Canvas cv(90, 24);
    WithFont wf(cv.dc, font(-16, 0, "Arial", weight));
    SIZE before{}, after{};
    if (measureFirst) GetTextExtentPoint32(cv.dc, text, &before);
    TextOut(cv.dc, 2, 2, text);
    GetTextExtentPoint32(cv.dc, text, &after);
    if (measureFirst) {
        EXPECT_EQ(after.cx, before.cx);
    }
    return cv.ascii();
}

}  // namespace

// The layer keeps the texts it drew shaped: a text drawn again, after the
// same text in another font, after more other texts than it keeps, or
// measured first, looks as it looked when shaped afresh.
TEST(TextOut, TextDrawnAgainLooksAsShapedAfresh) {
    ForgetShapedTexts();
    const std::string first = drawnAlone(T("Price 12"), FW_NORMAL);
    ASSERT_NE(first.find('#'), std::string::npos);
    EXPECT_EQ(drawnAlone(T("Price 12"), FW_NORMAL), first) << "drawn again";
    const std::string bold = drawnAlone(T("Price 12"), FW_BOLD);
    EXPECT_NE(bold, first) << "the same text in another font";
    EXPECT_EQ(drawnAlone(T("Price 12"), FW_NORMAL, true), first) << "measured, then drawn";
    {
        Canvas cv(40, 24);
        WithFont wf(cv.dc, font(-16));
        for (int i = 0; i < 2100; ++i) {
            char digits[8];
            const auto r = std::to_chars(digits, digits + sizeof digits, i);
            TextOut(cv.dc, 0, 0, T(std::string_view(digits, size_t(r.ptr - digits))));
        }
    }
    EXPECT_EQ(drawnAlone(T("Price 12"), FW_NORMAL), first) << "after many other texts";
    ForgetShapedTexts();
    EXPECT_EQ(drawnAlone(T("Price 12"), FW_BOLD), bold) << "shaped afresh";
    EXPECT_EQ(drawnAlone(T("Price 12"), FW_NORMAL, true), first) << "measured first, shaped afresh";
}

namespace {

struct Drawn {
    std::vector<uint32_t> pixels;
    int width = 0;
};

// A text measured and drawn on a fresh bitmap, then drawn again from its
// kept shaping through DrawText, right aligned on an opaque background.
Drawn drawnOneWay(const Text& text, const LOGFONT& lf, int bpp, bool layouts) {
    DrawTextsFromLayouts(layouts);
    ForgetShapedTexts();
    Drawn d;
    {
        Canvas cv(260, 120, bpp);
        WithFont wf(cv.dc, CreateFontIndirect(&lf));
        SIZE size{};
        GetTextExtentPoint32(cv.dc, text, &size);
        d.width = int(size.cx);
        SetBkMode(cv.dc, TRANSPARENT);
        TextOut(cv.dc, 3, 50, text);
        SetBkMode(cv.dc, OPAQUE);
        SetBkColor(cv.dc, RGB(255, 255, 160));
        SetTextColor(cv.dc, RGB(120, 0, 40));
        RECT box{0, 60, 256, 118};
        DrawText(cv.dc, text, &box, DT_SINGLELINE | DT_RIGHT | DT_BOTTOM | DT_NOPREFIX);
        GetBitmapBits32(cv.bm, &d.pixels);
    }
    DrawTextsFromLayouts(false);
    return d;
}

}  // namespace

// Plain one-line texts on screens and bitmaps are shaped and drawn as the
// glyph runs of their items, without a layout; through one-line layouts,
// as printers draw them, the same texts give the same pixels and widths in
// every face, size, weight, slant, width, angle and script mix.
TEST(TextOut, GlyphRunsDrawAsLayoutLines) {
    const char* texts[] = {
        "Price 12,99",
        "M\u00fcller Stra\u00dfe \u00d6l \u00e4\u00fc",
        "12,99 \u20ac",
        "1.234.567,89",
        "AVoffice Tea Ty fi ffl",
        "\u0426\u0435\u043d\u0430 12 \u20ac Price",
        "\u03a9\u03bc\u03ad\u03b3\u03b1 \u2713 \u4fa1\u683c",
        "x",
        "  spaces  around  ",
    };
    struct Style {
        const char* name;
        const char* face;
        int height;
        int weight = FW_NORMAL;
        bool italic = false;
        int width = 0;
        int escapement = 0;
        uint8_t quality = DEFAULT_QUALITY;
        int bpp = 32;
    } styles[] = {
        {"sans 13", "Arial", -13},
        {"sans 16 bold", "Arial", -16, FW_BOLD},
        {"serif 15 italic", "Times New Roman", -15, FW_NORMAL, true},
        {"mono 12", "Courier New", -12},
        {"face not installed", "Frutiger Next", -14},
        {"sans 28 bold italic", "Arial", -28, FW_BOLD, true},
        {"cell height 18", "Arial", 18},
        {"narrowed", "Arial", -14, FW_NORMAL, false, 5},
        {"turned 30 degrees", "Arial", -14, FW_NORMAL, false, 0, 300},
        {"not antialiased", "Arial", -11, FW_NORMAL, false, 0, 0, NONANTIALIASED_QUALITY},
        {"monochrome bitmap", "Arial", -12, FW_NORMAL, false, 0, 0, DEFAULT_QUALITY, 1},
    };
    for (const Style& style : styles) {
        LOGFONT lf;
        lf.lfHeight = style.height;
        lf.lfWidth = style.width;
        lf.lfEscapement = lf.lfOrientation = style.escapement;
        lf.lfWeight = style.weight;
        lf.lfItalic = uint8_t(style.italic);
        lf.lfQuality = style.quality;
        lf.lfFaceName = T(style.face);
        for (const char* text : texts) {
            const Text t = fromUtf8(text);
            const Drawn runs = drawnOneWay(t, lf, style.bpp, false);
            const Drawn layout = drawnOneWay(t, lf, style.bpp, true);
            EXPECT_EQ(runs.width, layout.width) << style.name << ": " << text;
            ASSERT_EQ(runs.pixels.size(), layout.pixels.size());
            const auto differing = std::inner_product(runs.pixels.begin(), runs.pixels.end(), layout.pixels.begin(), 0,
                                                      std::plus<>(), std::not_equal_to<>());
            EXPECT_EQ(differing, 0) << style.name << ": " << text;
            EXPECT_LT(std::count(layout.pixels.begin(), layout.pixels.end(), 0xFFFFFFu), long(layout.pixels.size()))
                << style.name << ": " << text << " drew nothing";
        }
    }
}

namespace {

// A text at given advances (wider and narrower than its own, across a
// kerning pair), then the same text drawn plainly; fresh, each shaped anew.
std::string drawnAtAdvances(const Text& text, const std::vector<int>& dx, bool fresh) {
    Canvas cv(160, 44);
    WithFont wf(cv.dc, font(-16));
    SetBkMode(cv.dc, TRANSPARENT);
    if (fresh) ForgetShapedTexts();
    ExtTextOut(cv.dc, 2, 2, 0, nullptr, text, dx.data());
    if (fresh) ForgetShapedTexts();
    TextOut(cv.dc, 2, 22, text);
    return cv.ascii();
}

}  // namespace

// A text drawn at given advances is kept shaped like a plain one: drawn
// again, after other advances of the same text, it looks as it did shaped
// afresh, and the plain draw after it sees the text as shaped.
TEST(ExtTextOut, TextAtAdvancesDrawnAgainLooksAsShapedAfresh) {
    const Text text = T("AVoffice Tea");
    const std::vector<std::vector<int>> advances = {
        {14, 6, 9, 4, 4, 4, 9, 3, 11, 8, 9, 9},
        {9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9},
        {5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5},
    };
    std::vector<std::string> fresh;
    for (const auto& dx : advances) {
        ASSERT_EQ(dx.size(), text.size());
        fresh.push_back(drawnAtAdvances(text, dx, true));
        ASSERT_NE(fresh.back().find('#'), std::string::npos);
    }
    EXPECT_NE(fresh[0], fresh[1]);
    ForgetShapedTexts();
    for (int round = 0; round < 2; ++round)
        for (size_t i = 0; i < advances.size(); ++i)
            EXPECT_EQ(drawnAtAdvances(text, advances[i], false), fresh[i]) << "round " << round << ", advances " << i;
}

// One line drawn as it stands takes a way of its own through DrawText; tabs
// to expand (none in these texts) send the same call the general way. Both
// draw the same pixels, answer the same height and leave the context's clip,
// text alignment and position as they found them.
TEST(DrawText, OneLineDrawsAsTheGeneralWay) {
    struct Case {
        const char* name;
        const char* text;
        UINT format;
        RECT box;
        bool clipFirst = false;
        bool yUp = false;
        bool updateCp = false;
    } cases[] = {
        {"left top", "Price 12.50", DT_SINGLELINE | DT_NOPREFIX, {2, 2, 120, 30}},
        {"centred", "EUR", DT_SINGLELINE | DT_NOPREFIX | DT_CENTER | DT_VCENTER, {10, 4, 110, 36}},
        {"right bottom", "1,234.00", DT_SINGLELINE | DT_RIGHT | DT_BOTTOM, {0, 0, 118, 38}},
        {"line ends as spaces", "two\r\nlines", DT_SINGLELINE | DT_NOPREFIX | DT_CENTER, {0, 2, 120, 30}},
        {"clipped to the box", "A text wider than its box", DT_SINGLELINE | DT_NOPREFIX, {4, 4, 60, 20}},
        {"not clipped", "A text wider than its box", DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP, {4, 4, 60, 20}},
        {"box inside out", "Tag", DT_SINGLELINE | DT_NOPREFIX, {60, 4, 50, 30}},
        {"within a clip", "Clipped twice", DT_SINGLELINE | DT_NOPREFIX | DT_VCENTER, {0, 0, 120, 40}, true},
        {"external leading", "Leading", DT_SINGLELINE | DT_EXTERNALLEADING | DT_VCENTER, {0, 0, 120, 40}},
        {"y upwards", "Up", DT_SINGLELINE | DT_NOPREFIX | DT_BOTTOM | DT_RIGHT, {0, 0, 800, -300}, false, true},
        {"position kept", "Cp", DT_SINGLELINE | DT_NOPREFIX | DT_CENTER, {0, 0, 120, 40}, false, false, true},
    };
    for (const Case& c : cases) {
        Canvas one(120, 40), general(120, 40);
        int heights[2] = {};
        for (int i = 0; i < 2; ++i) {
            HDC dc = i == 0 ? one.dc : general.dc;
            SelectObject(dc, CreateFont(-14, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, T("Arial")));
            SetBkMode(dc, TRANSPARENT);
            if (c.yUp) SetMapMode(dc, MM_LOMETRIC);
            if (c.clipFirst) IntersectClipRect(dc, 10, 6, 90, 34);
            if (c.updateCp) {
                SetTextAlign(dc, TA_UPDATECP);
                MoveToEx(dc, 7, 9, nullptr);
            }
            RECT box = c.box;
            heights[i] = DrawText(dc, T(c.text), &box, c.format | (i == 0 ? 0 : DT_EXPANDTABS));
        }
        EXPECT_EQ(heights[0], heights[1]) << c.name;
        EXPECT_EQ(one.ascii(), general.ascii()) << c.name;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 120; ++x)
                if (one.at(x, y) != general.at(x, y)) {
                    ADD_FAILURE() << c.name << ": pixel " << x << "," << y;
                    y = 40;
                    break;
                }
        RECT clips[2];
        POINT at[2];
        for (int i = 0; i < 2; ++i) {
            HDC dc = i == 0 ? one.dc : general.dc;
            GetClipBox(dc, &clips[i]);
            GetCurrentPositionEx(dc, &at[i]);
            EXPECT_EQ(GetTextAlign(dc), c.updateCp ? UINT(TA_UPDATECP) : UINT(TA_LEFT | TA_TOP)) << c.name;
            DeleteObject(SelectObject(dc, GetStockObject(SYSTEM_FONT)));
        }
        EXPECT_EQ(clips[0], clips[1]) << c.name;
        EXPECT_EQ(at[0].x, at[1].x) << c.name;
        EXPECT_EQ(at[0].y, at[1].y) << c.name;
    }
}

TEST(DrawText, CalcRectWithYUpwards) {
    Canvas cv(4, 4, 32, 300);
    SetMapMode(cv.dc, MM_LOMETRIC);
    HFONT f = font(-40);
    SelectObject(cv.dc, f);
    TEXTMETRIC tm;
    GetTextMetrics(cv.dc, &tm);
    RECT r{100, -100, 1000, -100};
    int h = DrawText(cv.dc, T("two\nlines"), &r, DT_CALCRECT);
    EXPECT_EQ(h, 2 * tm.tmHeight);
    EXPECT_EQ(r.bottom, -100 - 2 * tm.tmHeight) << "lines go down the page";
    DeleteObject(SelectObject(cv.dc, GetStockObject(SYSTEM_FONT)));
}

}  // namespace platform::gdi::test
