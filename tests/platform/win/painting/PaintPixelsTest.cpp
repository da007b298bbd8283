// What painting leaves in pixels: children in their top-level surface, clip
// styles, the screen and what is drawn on it, and the recording of contexts.
#include "tests/platform/win/PaintFixture.h"

#include <functional>
#include <map>

#include "platform/win/painting/Testing.h"

namespace wintest {
namespace {

using namespace platform::gdi;
using platform::win::GetDC;
using platform::win::ReleaseDC;
using platform::win::testing::CaptureWindow;
using platform::win::testing::LastScreenCopy;
using platform::win::testing::ScreenCopies;

constexpr COLORREF black = RGB(0, 0, 0);
constexpr COLORREF white = RGB(255, 255, 255);

class Pixels : public PaintTest {
protected:
    void SetUp() override {
        PaintTest::SetUp();
        registerPainted(u"White", GetSysColorBrush(COLOR_WINDOW));
        registerPainted(u"Navy", GetSysColorBrush(COLOR_HIGHLIGHT));
        registerPainted(u"Grey", GetSysColorBrush(COLOR_BTNSHADOW));
        registerPainted(u"Yellow", GetSysColorBrush(COLOR_INFOBK));
    }
    static void pixel(HWND h, int x, int y, COLORREF c, bool whole = false) {
        HDC dc = whole ? GetWindowDC(h) : GetDC(h);
        SetPixel(dc, x, y, c);
        ReleaseDC(h, dc);
    }
};

TEST_F(Pixels, ContextsDrawAtTheirWindowsPlaceInTheTopLevelSurface) {
    // A caption and a thick frame: the client area starts at (4, 23).
    const HWND top = CreateWindowEx(0, u"White", u"", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 200, 150, 0, 0);
    const HWND kid = childOf(u"White", top, 5, 6, 40, 30);
    settle();
    pixel(top, 0, 0, RGB(1, 0, 0), true);
    pixel(top, 0, 0, RGB(2, 0, 0));
    pixel(kid, 0, 0, RGB(3, 0, 0));
    pixel(kid, 39, 29, RGB(4, 0, 0));
    pixel(kid, 40, 0, RGB(5, 0, 0));  // outside the child: clipped
    const auto px = CaptureWindow(top);
    EXPECT_EQ(px.width, 200);
    EXPECT_EQ(px.at(0, 0), RGB(1, 0, 0));
    EXPECT_EQ(px.at(4, 23), RGB(2, 0, 0));
    EXPECT_EQ(px.at(9, 29), RGB(3, 0, 0));
    EXPECT_EQ(px.at(48, 58), RGB(4, 0, 0));
    EXPECT_EQ(px.at(49, 29), white);
    EXPECT_EQ(CaptureWindow(kid).at(0, 0), RGB(3, 0, 0));

    // A moved child keeps its pixels without painting again.
    SetWindowPos(kid, 0, 100, 60, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_EQ(updateOf(kid), (RECT{}));
    EXPECT_EQ(CaptureWindow(top).at(104, 83), RGB(3, 0, 0));
}

// The paints of a run (a DoEvents step, an update of a tree, the WM_PAINTs a
// loop takes one after the other) reach the screen in one copy of their
// top-level window, which takes what they changed and no more; the screen
// then shows what a copy after every paint showed. Drawing outside a run is
// copied at once.
TEST_F(Pixels, ARunOfPaintsReachesTheScreenInOneCopyOfWhatChanged) {
    const HWND top = popup(u"White", 10, 10, 200, 150);
    const HWND a = childOf(u"White", top, 5, 5, 40, 30);
    const HWND b = childOf(u"White", top, 120, 90, 50, 40);
    childOf(u"Navy", top, 60, 40, 30, 30);
    settle();
    std::map<HWND, COLORREF> colour;
    handler = [&](HWND h, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m != WM_PAINT || !colour.count(h)) return std::nullopt;
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        HBRUSH brush = CreateSolidBrush(colour[h]);
        FillRect(dc, &ps.rcPaint, brush);
        DeleteObject(brush);
        EndPaint(h, &ps);
        return 0;
    };
    RECT ra, rb, rt;
    GetWindowRect(a, &ra);
    GetWindowRect(b, &rb);
    GetWindowRect(top, &rt);
    auto screenShowsWindow = [&] {
        const auto window = CaptureWindow(top);
        const auto screen = CaptureWindow(0);
        for (int y = 0; y < window.height; ++y)
            for (int x = 0; x < window.width; ++x)
                if (screen.at(rt.left + x, rt.top + y) != window.at(x, y))
                    return "pixel " + std::to_string(x) + "," + std::to_string(y);
        return std::string();
    };

    std::uint64_t copies = ScreenCopies();
    pixel(a, 1, 1, RGB(9, 9, 9));
    EXPECT_EQ(ScreenCopies() - copies, 1u) << "drawn outside a run";

    struct Case {
        const char* name;
        std::function<void()> run;
    };
    const Case cases[] = {
        {"a DoEvents step", [] { DoEvents(); }},
        {"an update of the tree", [&] { UpdateWindow(top); }},
        {"a loop taking WM_PAINTs one after the other",
         [] {
             MSG m;
             while (PeekMessage(&m, 0, 0, 0, PM_REMOVE)) DispatchMessage(&m);
         }},
    };
    int round = 0;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ++round;
        colour[a] = RGB(round, 10, 200);
        colour[b] = RGB(round, 20, 100);
        InvalidateRect(a, nullptr, false);
        InvalidateRect(b, nullptr, false);
        copies = ScreenCopies();
        k.run();
        EXPECT_EQ(paintsOf(a), "P");
        EXPECT_EQ(paintsOf(b), "P");
        calls.clear();
        EXPECT_EQ(ScreenCopies() - copies, 1u);
        EXPECT_EQ(LastScreenCopy(), (std::vector<RECT>{ra, rb}));
        const auto screen = CaptureWindow(0);
        EXPECT_EQ(screen.at(ra.left, ra.top), colour[a]);
        EXPECT_EQ(screen.at(rb.right - 1, rb.bottom - 1), colour[b]);
        EXPECT_EQ(screenShowsWindow(), "");
    }
}

TEST_F(Pixels, ClipChildrenAndClipSiblingsKeepOthersPixels) {
    // The parent or the lower sibling paints again alone; a clip style keeps
    // the other window's pixels.
    struct Case {
        const char* name;
        DWORD parentStyle, lowerStyle;
        bool repaintParent;
        COLORREF childArea, overlap;
    } cases[] = {
        {"parent without WS_CLIPCHILDREN paints over its child", 0, 0, true, white, white},
        {"parent with WS_CLIPCHILDREN leaves it", WS_CLIPCHILDREN, 0, true, GetSysColor(COLOR_HIGHLIGHT),
         GetSysColor(COLOR_HIGHLIGHT)},
        {"lower sibling without WS_CLIPSIBLINGS paints over the upper one", WS_CLIPCHILDREN, 0, false,
         GetSysColor(COLOR_HIGHLIGHT), GetSysColor(COLOR_BTNSHADOW)},
        {"lower sibling with WS_CLIPSIBLINGS leaves it", WS_CLIPCHILDREN, WS_CLIPSIBLINGS, false,
         GetSysColor(COLOR_HIGHLIGHT), GetSysColor(COLOR_HIGHLIGHT)},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        TearDown();
        SetUp();
        const HWND parent = popup(u"White", 0, 0, 100, 100, k.parentStyle);
        const HWND upper = childOf(u"Navy", parent, 10, 10, 40, 40);
        const HWND lower = childOf(u"Grey", parent, 30, 30, 40, 40, k.lowerStyle);
        settle();
        // The upper child last, so it shows where the two overlap.
        RedrawWindow(upper, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
        ASSERT_EQ(CaptureWindow(parent).at(35, 35), GetSysColor(COLOR_HIGHLIGHT));
        RedrawWindow(k.repaintParent ? parent : lower, nullptr, nullptr,
                     RDW_INVALIDATE | RDW_ERASE | RDW_NOCHILDREN | RDW_UPDATENOW);
        const auto px = CaptureWindow(parent);
        EXPECT_EQ(px.at(15, 15), k.childArea);
        EXPECT_EQ(px.at(35, 35), k.overlap);
        EXPECT_EQ(px.at(5, 5), white);
    }
}

// A child shows only inside its parent's client area, so the part of it
// that reaches over the parent's frame keeps none of the frame from being
// drawn.
TEST_F(Pixels, AChildReachingOverItsParentsFrameLeavesTheFrameDrawn) {
    const HWND parent = popup(u"White", 0, 0, 100, 100, WS_DLGFRAME | WS_CLIPCHILDREN);
    childOf(u"Navy", parent, 10, 80, 40, 40);
    settle();
    RedrawWindow(parent, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    const auto px = CaptureWindow(parent);
    for (int y = 97; y < 100; ++y) EXPECT_EQ(px.at(20, y), px.at(80, y)) << "frame row " << y;
    EXPECT_EQ(px.at(20, 90), GetSysColor(COLOR_HIGHLIGHT));
}

// A window in a page larger than the port it scrolls in moves its pixels
// only where they show: nothing of it lands beside the port.
TEST_F(Pixels, AMovedWindowKeepsOnlyThePixelsThatShow) {
    const HWND top = popup(u"White", 0, 0, 200, 200, WS_CLIPCHILDREN);
    const HWND port = childOf(u"Grey", top, 10, 10, 100, 100, WS_CLIPCHILDREN);
    const HWND page = childOf(u"Yellow", port, 0, 0, 300, 300, WS_CLIPCHILDREN);
    const HWND cell = childOf(u"Navy", page, 50, 50, 100, 40);
    settle();
    SetWindowPos(cell, 0, 60, 60, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    settle();
    const auto px = CaptureWindow(top);
    EXPECT_EQ(px.at(100, 80), GetSysColor(COLOR_HIGHLIGHT)) << "the cell inside the port";
    for (int x : {112, 150, 165}) EXPECT_EQ(px.at(x, 80), white) << x;
}

TEST_F(Pixels, TheScreenShowsWindowsBottomToTopAndKeepsWhatIsDrawnOnIt) {
    const HWND lower = popup(u"Yellow", 0, 0, 100, 100);
    const HWND upper = popup(u"Navy", 50, 50, 100, 100);
    settle();
    const COLORREF desk = GetSysColor(COLOR_BACKGROUND), yellow = GetSysColor(COLOR_INFOBK),
                   navy = GetSysColor(COLOR_HIGHLIGHT);
    auto screen = CaptureWindow(0);
    EXPECT_EQ(screen.width, 1024);
    EXPECT_EQ(screen.at(10, 10), yellow);
    EXPECT_EQ(screen.at(75, 75), navy);
    EXPECT_EQ(screen.at(200, 200), desk);

    // A line across the desktop and both windows.
    HDC dc = GetDC(0);
    MoveToEx(dc, 0, 75, nullptr);
    LineTo(dc, 300, 75);
    ReleaseDC(0, dc);
    screen = CaptureWindow(0);
    for (int x : {10, 75, 200}) EXPECT_EQ(screen.at(x, 75), black) << x;

    // The lower window paints again: the line goes where it shows, and only
    // there.
    RedrawWindow(lower, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    screen = CaptureWindow(0);
    EXPECT_EQ(screen.at(10, 75), yellow);
    EXPECT_EQ(screen.at(75, 75), black);
    EXPECT_EQ(screen.at(200, 75), black);

    // Hiding the upper window shows the lower one's own pixels and the
    // desktop.
    ShowWindow(upper, SW_HIDE);
    screen = CaptureWindow(0);
    EXPECT_EQ(screen.at(75, 75), yellow);
    EXPECT_EQ(screen.at(120, 75), desk);
    EXPECT_EQ(screen.at(200, 75), black);

    // The drawing layer's screen context is the same screen.
    HDC gdiScreen = platform::gdi::GetDC(nullptr);
    EXPECT_EQ(GetPixel(gdiScreen, 200, 75), black);
    EXPECT_EQ(GetDeviceCaps(gdiScreen, HORZRES), 1024);
    platform::gdi::ReleaseDC(nullptr, gdiScreen);
    platform::win::SetVirtualScreen({800, 600, 120, 30});
    gdiScreen = platform::gdi::GetDC(nullptr);
    EXPECT_EQ(GetDeviceCaps(gdiScreen, HORZRES), 800);
    EXPECT_EQ(GetDeviceCaps(gdiScreen, LOGPIXELSX), 120);
    EXPECT_EQ(GetPixel(gdiScreen, 200, 75), black);  // the screen keeps what fits
    platform::gdi::ReleaseDC(nullptr, gdiScreen);
}

// A context's surface outlives it for the next context of the same place
// and size; that one still reads what the top-level surface holds: where
// the last one drew without handing it back (a clipped-out child), where
// another context or a move changed the pixels since, and at another place.
TEST_F(Pixels, AContextReadsTheTopLevelPixelsThoughTheLastOnesSurfaceIsKept) {
    const COLORREF navy = GetSysColor(COLOR_HIGHLIGHT), grey = GetSysColor(COLOR_BTNSHADOW);
    constexpr COLORREF red = RGB(255, 0, 0);
    const HWND parent = popup(u"White", 0, 0, 100, 100, WS_CLIPCHILDREN);
    const HWND navyKid = childOf(u"Navy", parent, 10, 10, 40, 40);
    settle();
    const HBRUSH redBrush = CreateSolidBrush(red);
    HDC dc = GetDC(parent);
    const RECT all{0, 0, 100, 100};
    FillRect(dc, &all, redBrush);  // over the child too, which is clipped out
    ReleaseDC(parent, dc);
    DeleteObject(redBrush);
    EXPECT_EQ(CaptureWindow(parent).at(20, 20), navy);
    dc = GetDC(parent);
    EXPECT_EQ(GetPixel(dc, 20, 20), navy) << "drawn over the child, not handed back";
    EXPECT_EQ(GetPixel(dc, 60, 60), red);
    ReleaseDC(parent, dc);

    // The child moves, its pixels with it; no context drew meanwhile.
    SetWindowPos(navyKid, 0, 50, 50, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    dc = GetDC(parent);
    EXPECT_EQ(GetPixel(dc, 60, 60), navy) << "moved pixels";
    ReleaseDC(parent, dc);

    // Another context draws on the top-level surface in between.
    dc = GetDC(parent);
    ReleaseDC(parent, dc);
    pixel(navyKid, 0, 0, black);
    dc = GetDC(parent);
    EXPECT_EQ(GetPixel(dc, 50, 50), black) << "drawn by another context";
    ReleaseDC(parent, dc);

    // A window of the same size elsewhere.
    const HWND greyKid = childOf(u"Grey", parent, 5, 5, 40, 40);
    settle();
    dc = GetDC(navyKid);
    ReleaseDC(navyKid, dc);
    dc = GetDC(greyKid);
    EXPECT_EQ(GetPixel(dc, 10, 10), grey) << "another place";
    ReleaseDC(greyKid, dc);

    // A paint of part of the child hands back that part only; the rest is
    // as it was.
    pixel(navyKid, 30, 30, red);
    const RECT part{0, 0, 10, 10};
    RedrawWindow(navyKid, &part, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    const auto px = CaptureWindow(navyKid);
    EXPECT_EQ(px.at(0, 0), navy);
    EXPECT_EQ(px.at(30, 30), red);
}

// A drawing call that overwrites every pixel of its rectangle needs none of
// the window's pixels first (the class brush's erase, a picture copied in);
// one that leaves some as they were (a clip cut into the fill, a line, a
// raster operation reading the destination) brings them, and what it left
// shows as the window showed it, not as the context's surface held it.
TEST_F(Pixels, OnlyDrawingThatLeavesPixelsAsTheyWereBringsThemIn) {
    const COLORREF navy = GetSysColor(COLOR_HIGHLIGHT);
    constexpr COLORREF red = RGB(255, 0, 0);
    const HBRUSH redBrush = CreateSolidBrush(red);
    HDC screen = GetDC(0);
    HDC memory = CreateCompatibleDC(screen);
    const HBITMAP picture = CreateCompatibleBitmap(screen, 20, 20);  // in colour, as the screen
    ReleaseDC(0, screen);
    const HGDIOBJ before = SelectObject(memory, picture);
    const RECT whole{0, 0, 20, 20};
    FillRect(memory, &whole, redBrush);
    const RECT cut{5, 5, 10, 10};
    struct Case {
        const char* name;
        std::function<void(HDC)> draw;
        bool bringsIn;
        COLORREF atCut, elsewhere;  // what the child shows at (6, 6) and (15, 15) afterwards
    };
    const Case cases[] = {
        {"a solid fill", [&](HDC dc) { FillRect(dc, &whole, redBrush); }, false, red, red},
        {"a picture copied in", [&](HDC dc) { BitBlt(dc, 0, 0, 20, 20, memory, 0, 0, SRCCOPY); }, false, red, red},
        {"a picture stretched in", [&](HDC dc) { StretchBlt(dc, 0, 0, 20, 20, memory, 0, 0, 10, 10, SRCCOPY); }, false,
         red, red},
        {"the brush's pattern",
         [&](HDC dc) {
             SelectObject(dc, redBrush);
             PatBlt(dc, 0, 0, 20, 20, PATCOPY);
         },
         false, red, red},
        {"a fill the clip cuts into",
         [&](HDC dc) {
             ExcludeClipRect(dc, cut.left, cut.top, cut.right, cut.bottom);
             FillRect(dc, &whole, redBrush);
         },
         true, navy, red},
        {"a picture the clip cuts into",
         [&](HDC dc) {
             ExcludeClipRect(dc, cut.left, cut.top, cut.right, cut.bottom);
             BitBlt(dc, 0, 0, 20, 20, memory, 0, 0, SRCCOPY);
         },
         true, navy, red},
        {"a line",
         [&](HDC dc) {
             MoveToEx(dc, 0, 0, nullptr);
             LineTo(dc, 20, 0);
         },
         true, navy, navy},
        {"a copy that reads the destination", [&](HDC dc) { BitBlt(dc, 0, 0, 20, 20, memory, 0, 0, SRCAND); }, true,
         navy & red, navy & red},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const HWND parent = popup(u"White", 0, 0, 60, 40);
        const HWND kid = childOf(u"Navy", parent, 10, 10, 20, 20);
        settle();
        // The parent's context is kept last: the child's starts with a
        // surface of its own that holds none of the window's pixels.
        ReleaseDC(parent, GetDC(parent));
        const auto brought = platform::win::testing::PixelsBroughtIn();
        HDC dc = GetDC(kid);
        c.draw(dc);
        ReleaseDC(kid, dc);
        EXPECT_EQ(platform::win::testing::PixelsBroughtIn() != brought, c.bringsIn);
        const auto shown = CaptureWindow(kid);
        EXPECT_EQ(shown.at(6, 6), c.atCut);
        EXPECT_EQ(shown.at(15, 15), c.elsewhere);
        const auto screen = CaptureWindow(0);
        EXPECT_EQ(screen.at(16, 16), c.atCut) << "on the screen too";
        EXPECT_EQ(screen.at(25, 25), c.elsewhere) << "on the screen too";
        DestroyWindow(parent);
    }
    SelectObject(memory, before);
    DeleteObject(picture);
    DeleteDC(memory);
    DeleteObject(redBrush);
}

// What a context overwrote needs nothing brought, what it did not is read
// from the window, also through the surface the next context takes over.
TEST_F(Pixels, AContextReadsTheWindowBesideWhatItOverwrote) {
    const COLORREF navy = GetSysColor(COLOR_HIGHLIGHT);
    constexpr COLORREF red = RGB(255, 0, 0);
    const HWND parent = popup(u"White", 0, 0, 60, 40);
    const HWND kid = childOf(u"Navy", parent, 10, 10, 20, 20);
    settle();
    ReleaseDC(parent, GetDC(parent));
    const HBRUSH redBrush = CreateSolidBrush(red);
    const RECT left{0, 0, 10, 20};
    HDC dc = GetDC(kid);
    FillRect(dc, &left, redBrush);
    EXPECT_EQ(GetPixel(dc, 5, 5), red);
    EXPECT_EQ(GetPixel(dc, 15, 5), navy);
    ReleaseDC(kid, dc);
    dc = GetDC(kid);
    EXPECT_EQ(GetPixel(dc, 5, 15), red);
    EXPECT_EQ(GetPixel(dc, 15, 15), navy);
    ReleaseDC(kid, dc);
    DeleteObject(redBrush);
}

TEST_F(Pixels, AnEmptyWindowsContextStartsWithNothingOfTheLastOne) {
    constexpr COLORREF red = RGB(255, 0, 0);
    const HWND parent = popup(u"White", 0, 0, 50, 50);
    const HWND empty = childOf(u"Navy", parent, 10, 10, 0, 0);
    settle();
    const HBRUSH redBrush = CreateSolidBrush(red);
    HDC dc = GetDC(empty);
    const RECT one{0, 0, 1, 1};
    FillRect(dc, &one, redBrush);
    ReleaseDC(empty, dc);
    DeleteObject(redBrush);
    dc = GetDC(empty);
    HDC target = GetDC(parent);
    BitBlt(target, 0, 0, 1, 1, dc, 0, 0, SRCCOPY);
    EXPECT_NE(GetPixel(target, 0, 0), red);
    ReleaseDC(parent, target);
    ReleaseDC(empty, dc);
}

// A new surface is not cleared where every pixel is brought before it is
// read; what a child holds past its top-level window is never brought, and
// reads black however the surface came to be.
TEST_F(Pixels, AContextsPixelsPastItsTopLevelWindowAreBlack) {
    const HWND parent = popup(u"White", 0, 0, 40, 40);
    const HWND kid = childOf(u"Navy", parent, 30, 30, 20, 20);
    settle();
    ReleaseDC(parent, GetDC(parent));
    HDC dc = GetDC(kid);
    EXPECT_EQ(GetPixel(dc, 5, 5), GetSysColor(COLOR_HIGHLIGHT));
    EXPECT_EQ(GetPixel(dc, 15, 15), black);
    EXPECT_EQ(GetPixel(dc, 15, 5), black);
    EXPECT_EQ(GetPixel(dc, 5, 15), black);
    ReleaseDC(kid, dc);
}

TEST_F(Pixels, NothingShowsOfAWindowWhoseRedrawingIsOff) {
    const HWND w = popup(u"White", 0, 0, 50, 50);
    settle();
    SendMessage(w, WM_SETREDRAW, 0, 0);
    pixel(w, 5, 5, black);
    EXPECT_EQ(CaptureWindow(w).at(5, 5), white);
    SendMessage(w, WM_SETREDRAW, 1, 0);
    pixel(w, 5, 5, black);
    EXPECT_EQ(CaptureWindow(w).at(5, 5), black);
}

TEST_F(Pixels, RecordedWindowPaintingListsTheCallsOfEveryContext) {
    const HWND w = popup(u"White", 0, 0, 50, 50);
    settle();
    platform::win::testing::RecordWindowPainting(w);
    RECT r{1, 2, 3, 4};
    InvalidateRect(w, &r, true);
    settle();
    HDC dc = GetDC(w);
    MoveToEx(dc, 0, 0, nullptr);
    LineTo(dc, 5, 0);
    ReleaseDC(w, dc);
    const std::vector<std::string> want{"FillRect({1,2,3,4})", "MoveToEx(0, 0)", "LineTo(5, 0)"};
    EXPECT_EQ(platform::win::testing::RecordedWindowPainting(w), want);
    platform::win::testing::RecordWindowPainting(w, false);
    EXPECT_TRUE(platform::win::testing::RecordedWindowPainting(w).empty());
}

}  // namespace
}  // namespace wintest
