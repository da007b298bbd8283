#pragma once
// Painting's own state and what the other parts of the window core ask of
// it: the update state of each window, the surfaces and contexts, and the
// hooks around every change of a window's place, size, order or shape.
#include <memory>
#include <optional>
#include <vector>

#include "platform/gdi/regions/RegionData.h"
#include "platform/win/painting/Paint.h"
#include "platform/win/windows/WinState.h"

namespace platform::win::detail {

using gdi::detail::RegionData;

RegionData rectRegion(const RECT& r);
RegionData operator&(const RegionData& a, const RegionData& b);
RegionData operator|(const RegionData& a, const RegionData& b);
RegionData operator-(const RegionData& a, const RegionData& b);
// In place: only the bands within b's height are walked, so a large region
// taking a small area in or out costs the small area.
RegionData& operator|=(RegionData& a, const RegionData& b);
RegionData& operator-=(RegionData& a, const RegionData& b);
RegionData shifted(RegionData r, int dx, int dy);
RegionData regionFromHandle(HRGN rgn);
// A new region handle with the same area; the caller deletes it.
HRGN handleFromRegion(const RegionData& r);
void copyIntoHandle(const RegionData& r, HRGN rgn);

class TopSurface;

// What painting keeps for a window; it goes with the window.
struct PaintData : WindowData {
    explicit PaintData(HWND h) : hwnd(h) {}
    ~PaintData() override;
    HWND hwnd;
    RegionData update;                 // client coordinates
    bool erase = false;                // WM_ERASEBKGND due
    bool frame = false;                // WM_NCPAINT due
    bool internalPaint = false;        // WM_PAINT due without an update region
    bool redrawOff = false;            // WM_SETREDRAW off
    std::optional<RegionData> region;  // the window region, window coordinates
    HDC ownDc = nullptr;               // CS_OWNDC
    HRGN ownDcClip = nullptr;          // its clip while BeginPaint has it
    std::shared_ptr<TopSurface> surface;  // top-level windows
    gdi::CallLog log;                  // testing::RecordWindowPainting
};
PaintData* paintIf(HWND h);
PaintData& paintOf(HWND h);  // the window must exist

// Rectangles in screen coordinates, and the window's rectangle cut to its
// region.
RECT windowRectOnScreen(HWND h);
RECT clientRectOnScreen(HWND h);
RegionData shapeOf(HWND h);
// Whether drawing on the window can show: it and its ancestors are visible
// and none has redrawing switched off.
bool drawable(HWND h);
bool inWindowRegion(HWND h, POINT windowPoint);

// ---- surfaces and contexts (Surfaces.cpp)
// The surface of a top-level window, made or resized to the window's size.
std::shared_ptr<TopSurface> surfaceOf(HWND root);
HDC windowDc(HWND h, bool whole);
HDC screenDc();
// The window a context was made for, 0 for none (the screen's is the desktop).
HWND windowOfDc(HDC dc);
void deleteWindowDc(HDC dc);
// BeginPaint's restriction of a context (client coordinates), or none.
void setPaintClip(HDC dc, const RegionData* clip);
// A paint on the context begins (after its clip is set) and ends (before the
// context is released): see PaintMark.
void paintBegins(HDC dc);
void paintEnds(HDC dc);
// Every window context hands back what it drew to its top-level surface.
void flushDrawing();
// Windows changed place or style: contexts find their place and clip again.
void placesChanged();
// Copies a visible top-level window onto the screen where it shows; while
// a run of paints goes on, the copy waits for the run's end.
void presentWindow(HWND root);
// A run of paints: a DoEvents step, an update (UpdateWindow, RDW_UPDATENOW).
// Every top-level window that finished painting during it is copied onto the
// screen once at its end, for all that changed in it: a page of hundreds of
// cell views was copied once per view. Holds nest; only the user-interface
// thread's count.
class PresentHold {
public:
    PresentHold();
    ~PresentHold();
    PresentHold(const PresentHold&) = delete;
    PresentHold& operator=(const PresentHold&) = delete;

private:
    bool counted_;
    int uncaught_;
};
// What GetMessage or PeekMessage answered, null for nothing. WM_PAINTs a
// loop takes one after the other are a run too; anything else ends it, and
// nothing at all (the thread is about to wait, or goes on with other work)
// copies what waits even inside a hold.
void loopAnswered(const MSG* found);
// Copies every window whose copy waits onto the screen now.
void presentWaiting();
// Repaints an area of the screen (screen coordinates): the desktop colour,
// then every visible top-level window bottom to top.
void recomposeScreen(const RegionData& area);
// Moves pixels of a top-level surface: src in screen coordinates.
void copyBits(HWND root, const RegionData& src, int dx, int dy);
void screenChanged();
void resetSurfaces();

// ---- the hooks of the other parts (Paint.cpp)
// Taken before a window changes place, size, order, shape, visibility or
// parent; what shows is compared afterwards.
struct PlaceSnapshot {
    HWND window = 0;
    HWND parent = 0;
    bool visible = false;
    RECT rect;         // screen
    SIZE client;
    std::size_t order = 0;
    RegionData shape;  // screen
    // What showed of the siblings (the window too) and of the parent's client
    // area within the window's shape: nothing else can change.
    std::vector<std::pair<HWND, RegionData>> shows;
    RegionData parentShows;
    // Nothing of the parent's children showed (the parent hidden or not
    // redrawing): neither the shape nor what showed was taken.
    bool levelHidden = false;
};
PlaceSnapshot beforePlaceChange(HWND h);
// swpFlags: SWP_NOREDRAW invalidates nothing, SWP_NOCOPYBITS keeps no pixels
// of a moved child. forced: the shape changed though nothing else did.
void afterPlaceChange(const PlaceSnapshot& before, UINT swpFlags, bool forced = false);
// RedrawWindow's invalidation and validation of a window and, by the flags,
// its children; area in screen coordinates, null for the whole window.
void redrawTree(HWND h, const RegionData* area, UINT flags);
// The next window of the calling thread with something to paint, parents
// before children, top windows first.
bool nextPaintMessage(HWND filter, UINT lo, UINT hi, const std::vector<HWND>* skip, MSG* out);
// DefWindowProc's painting messages; false when the message is not one.
bool defPaintMessage(HWND h, UINT m, WPARAM wp, LPARAM lp, LRESULT* result);
void resetPainting();

}  // namespace platform::win::detail
