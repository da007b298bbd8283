// What a change of a window's place, size, order, shape, visibility or parent
// does to painting. What shows of each window beside it (its siblings and its
// parent) is taken before and after; what shows now and did not is
// invalidated. A child that stays visible keeps its pixels (they move with
// it) and is invalidated only where it shows what it did not; a top-level
// window keeps its own surface and the screen is put together again where it
// was and is.
#include <algorithm>

#include "platform/win/PaintInternal.h"

namespace platform::win::detail {

namespace {

struct LevelView {
    std::vector<std::pair<HWND, RegionData>> shows;
    RegionData parentShows;
};

// The part of a window's client area that can show at all: the client
// areas of the windows it lies in cut it too. A child reaching beyond them
// shows (and keeps pixels) only inside.
RegionData clientThatShows(HWND h) {
    Window* w = find(h);
    RegionData area = rectRegion(clientRectOnScreen(h)) & shapeOf(h);
    for (Window* a = isTopLevel(w) ? nullptr : find(w->parent); a && a->handle != st().desktop; a = find(a->parent)) {
        area = area & rectRegion(clientRectOnScreen(a->handle)) & shapeOf(a->handle);
        if (isTopLevel(a)) break;
    }
    return area;
}

// What shows of each child of a window, top first overlapping the ones
// below, and of the window's own client area (screen coordinates).
LevelView viewOf(HWND parent) {
    LevelView view;
    Window* p = find(parent);
    if (!p) return view;
    const bool desktop = parent == st().desktop;
    if (!desktop && !IsWindowVisible(parent)) return view;
    const RegionData area = desktop ? rectRegion(windowRectOnScreen(parent)) : clientThatShows(parent);
    RegionData above;
    for (HWND c : p->children) {
        Window* cw = find(c);
        if (!cw || !(cw->style & WS_VISIBLE)) continue;
        RegionData shape = shapeOf(c) & area;
        view.shows.emplace_back(c, shape - above);
        above = above | shape;
    }
    view.parentShows = area - above;
    return view;
}

const RegionData* showsOf(const std::vector<std::pair<HWND, RegionData>>& shows, HWND h) {
    auto it = std::find_if(shows.begin(), shows.end(), [&](const auto& e) { return e.first == h; });
    return it == shows.end() ? nullptr : &it->second;
}

std::size_t orderOf(const Window* w) {
    Window* p = find(w->parent);
    if (!p) return 0;
    auto it = std::find(p->children.begin(), p->children.end(), w->handle);
    return static_cast<std::size_t>(it - p->children.begin());
}

SIZE clientSize(const Window* w) {
    return {w->client.right - w->client.left, w->client.bottom - w->client.top};
}

// The area goes to the window's frame, client area and every child in it.
void invalidateArea(HWND h, const RegionData& area) {
    RegionData part = area & rectRegion(windowRectOnScreen(h));
    if (!part.empty()) redrawTree(h, &part, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
}

}  // namespace

PlaceSnapshot beforePlaceChange(HWND h) {
    PlaceSnapshot s;
    Window* w = find(h);
    if (!w || h == st().desktop) return s;
    placesChanged();
    s.window = h;
    s.parent = w->parent;
    s.visible = IsWindowVisible(h);
    s.rect = windowRectOnScreen(h);
    s.client = clientSize(w);
    s.order = orderOf(w);
    s.shape = shapeOf(h);
    LevelView view = viewOf(w->parent);
    s.shows = std::move(view.shows);
    s.parentShows = std::move(view.parentShows);
    return s;
}

void afterPlaceChange(const PlaceSnapshot& b, UINT flags, bool forced) {
    if (!b.window) return;
    placesChanged();
    const HWND h = b.window;
    Window* w = find(h);
    const bool visible = w && IsWindowVisible(h);
    const bool sameParent = w && w->parent == b.parent;
    const RECT rect = w ? windowRectOnScreen(h) : RECT{};
    const bool sized = w && !(clientSize(w) == b.client);
    const bool changed = forced || !w || visible != b.visible || !sameParent || !(rect == b.rect) ||
                         orderOf(w) != b.order || sized;
    if (!changed) return;
    const bool redraw = !(flags & SWP_NOREDRAW);
    const bool desktopLevel = b.parent == st().desktop;
    const LevelView after = viewOf(b.parent);

    if (redraw) {
        for (const auto& [x, shows] : after.shows) {
            if (x == h) continue;
            const RegionData* was = showsOf(b.shows, x);
            invalidateArea(x, was ? shows - *was : shows);
        }
        const RegionData uncovered = after.parentShows - b.parentShows;
        if (!desktopLevel && !uncovered.empty())
            redrawTree(b.parent, &uncovered, RDW_INVALIDATE | RDW_ERASE | RDW_NOCHILDREN);
    }

    if (w && !visible) {
        // Hidden windows hold no update region; showing them paints them whole.
        redrawTree(h, nullptr, RDW_VALIDATE | RDW_NOFRAME | RDW_NOINTERNALPAINT | RDW_ALLCHILDREN);
    } else if (w && (!b.visible || !sameParent)) {
        if (redraw) redrawTree(h, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
    } else if (w) {
        if (!isTopLevel(w)) {
            // The pixels that showed and still show move with the window.
            const RegionData* was = showsOf(b.shows, h);
            const RegionData* now = showsOf(after.shows, h);
            const int dx = rect.left - b.rect.left, dy = rect.top - b.rect.top;
            RegionData kept;
            if (was && now && !(flags & SWP_NOCOPYBITS)) {
                kept = shifted(*was, dx, dy) & *now;
                copyBits(rootOf(h), shifted(kept, -dx, -dy), dx, dy);
            }
            if (redraw && now) invalidateArea(h, *now - kept);
        }
        if (sized && redraw) redrawTree(h, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME);
    }

    if (desktopLevel) {
        RegionData area = b.visible ? b.shape : RegionData{};
        if (w && sameParent && visible) area = area | shapeOf(h);
        recomposeScreen(area);
    }
    if (w && !sameParent && visible && isTopLevel(w)) recomposeScreen(shapeOf(h));
}

}  // namespace platform::win::detail
