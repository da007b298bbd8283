// Update regions, the painting calls, WM_PAINT and window regions. Update
// regions live in client coordinates; the walks over windows work in screen
// coordinates, so an area passes from a window to its children unchanged.
#include "platform/win/painting/Paint.h"

#include <algorithm>
#include <optional>
#include <unordered_set>

#include "platform/base/errors/Error.h"
#include "platform/win/messages/Message.h"
#include "platform/win/painting/PaintInternal.h"

namespace platform::win {

namespace detail {

// ---------------------------------------------------------------- regions

RegionData rectRegion(const RECT& r) {
    if (r.right <= r.left || r.bottom <= r.top) return {};
    return RegionData::rect(r.left, r.top, r.right, r.bottom);
}
RegionData operator&(const RegionData& a, const RegionData& b) { return RegionData::combine(a, b, gdi::RGN_AND); }
RegionData operator|(const RegionData& a, const RegionData& b) { return RegionData::combine(a, b, gdi::RGN_OR); }
RegionData operator-(const RegionData& a, const RegionData& b) { return RegionData::combine(a, b, gdi::RGN_DIFF); }
RegionData& operator|=(RegionData& a, const RegionData& b) {
    a.combineWith(b, gdi::RGN_OR);
    return a;
}
RegionData& operator-=(RegionData& a, const RegionData& b) {
    a.combineWith(b, gdi::RGN_DIFF);
    return a;
}

RegionData shifted(RegionData r, int dx, int dy) {
    r.offset(dx, dy);
    return r;
}

RegionData regionFromHandle(HRGN rgn) {
    // The rectangles come band by band: one pass.
    return RegionData::fromRects(gdi::GetRegionRects(rgn));
}

void copyIntoHandle(const RegionData& r, HRGN rgn) {
    gdi::SetRectRgn(rgn, 0, 0, 0, 0);
    for (const RECT& x : r.rects()) {
        HRGN part = gdi::CreateRectRgnIndirect(&x);
        gdi::CombineRgn(rgn, rgn, part, gdi::RGN_OR);
        gdi::DeleteObject(part);
    }
}

HRGN handleFromRegion(const RegionData& r) {
    HRGN h = gdi::CreateRectRgn(0, 0, 0, 0);
    copyIntoHandle(r, h);
    return h;
}

namespace {

bool validRegion(HRGN rgn) {
    RECT box;
    return gdi::GetRgnBox(rgn, &box) != gdi::ERROR;
}

// ---------------------------------------------------------------- state

struct Painting {
    std::unordered_set<HWND> waiting;  // windows with something to paint
    std::uint64_t waitingChanges = 0;  // moves on with every change of it
};

Painting& painting() {
    static Painting* p = new Painting;
    return *p;
}

const char paintKey = 0;

// Keeps the set of windows with something to paint in step.
void noteWaiting(const PaintData& p) {
    auto& ps = painting();
    const bool changed = (!p.update.empty() || p.frame || p.internalPaint) ? ps.waiting.insert(p.hwnd).second
                                                                           : ps.waiting.erase(p.hwnd) != 0;
    if (changed) ++ps.waitingChanges;
}

UINT classStyle(const Window* w) {
    auto it = st().classes.find(fold(w->className));
    return it == st().classes.end() ? 0 : it->second.wc.style;
}

HBRUSH classBrush(const Window* w) {
    auto it = st().classes.find(fold(w->className));
    return it == st().classes.end() ? nullptr : it->second.wc.hbrBackground;
}

RECT clientBox(const Window* w) {
    return {0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top};
}

bool needsPaint(HWND h) {
    PaintData* p = paintIf(h);
    return p && (!p->update.empty() || p->frame || p->internalPaint) && h != st().desktop && drawable(h);
}

// Whether an operation on a window goes on to its children.
bool includesChildren(const Window* w, UINT flags) {
    if (flags & RDW_NOCHILDREN) return false;
    return (flags & RDW_ALLCHILDREN) || !(w->style & WS_CLIPCHILDREN);
}

// Runs a drawing call of the painting itself without putting it in the
// window's recording.
template <class F>
void quietly(HDC dc, const gdi::CallLog& log, F&& f) {
    if (log) gdi::SetCallLog(dc, nullptr);
    f();
    if (log) gdi::SetCallLog(dc, log);
}

HDC clientDc(HWND h) {
    Window* w = find(h);
    if (!w) return nullptr;
    PaintData& p = paintOf(h);
    if (classStyle(w) & CS_OWNDC) {
        if (!p.ownDc) {
            p.ownDc = windowDc(h, false);
            if (p.log) gdi::SetCallLog(p.ownDc, p.log);
        }
        return p.ownDc;
    }
    HDC dc = windowDc(h, false);
    if (dc && p.log) gdi::SetCallLog(dc, p.log);
    return dc;
}

// A client context limited to an area, as BeginPaint hands it out: what it
// draws outside the area never reaches the window, and its clip box is the
// area's.
HDC paintDc(HWND h, const RegionData& area) {
    HDC dc = clientDc(h);
    if (!dc) return nullptr;
    PaintData& p = paintOf(h);
    quietly(dc, p.log, [&] {
        if (dc == p.ownDc && !p.ownDcClip) {
            p.ownDcClip = gdi::CreateRectRgn(0, 0, 0, 0);
            if (gdi::GetClipRgn(dc, p.ownDcClip) != 1) {
                gdi::DeleteObject(p.ownDcClip);
                p.ownDcClip = nullptr;
            }
        }
        setPaintClip(dc, &area);
        HRGN clip = handleFromRegion(area);
        gdi::SelectClipRgn(dc, clip);
        gdi::DeleteObject(clip);
    });
    return dc;
}

// Gives a context back, and the window's top-level surface to the screen.
void releaseDc(HWND h, HDC dc, bool painted) {
    PaintData* p = paintIf(h);
    if (p && dc == p->ownDc) {
        if (painted) {
            quietly(dc, p->log, [&] {
                setPaintClip(dc, nullptr);
                gdi::SelectClipRgn(dc, p->ownDcClip);
                if (p->ownDcClip) gdi::DeleteObject(p->ownDcClip);
                p->ownDcClip = nullptr;
            });
        }
    } else if (windowOfDc(dc) == h) {
        deleteWindowDc(dc);
    }
    presentWindow(rootOf(h));
}

// ---------------------------------------------------------------- update regions

void addUpdate(HWND h, const RegionData& clientArea, bool erase, bool frame, bool internal) {
    Window* w = find(h);
    if (!w || h == st().desktop || !drawable(h)) return;
    PaintData& p = paintOf(h);
    RegionData area = clientArea & rectRegion(clientBox(w));
    if (!area.empty()) {
        p.update |= area;
        p.erase = p.erase || erase;
    }
    p.frame = p.frame || frame;
    p.internalPaint = p.internalPaint || internal;
    noteWaiting(p);
}

// clientArea null: the whole window, frame included.
void removeUpdate(HWND h, const RegionData* clientArea, UINT flags) {
    PaintData* p = paintIf(h);
    if (!p) return;
    p->update = clientArea ? p->update - *clientArea : RegionData{};
    if (p->update.empty()) p->erase = false;
    if (!clientArea || (flags & RDW_NOFRAME)) p->frame = false;
    if (flags & RDW_NOINTERNALPAINT) p->internalPaint = false;
    noteWaiting(*p);
}

// Sends the due WM_NCPAINT and WM_ERASEBKGND now; a window that does not
// erase keeps the erase due for BeginPaint.
void eraseNow(HWND h) {
    PaintData* p = paintIf(h);
    if (!p || h == st().desktop || !drawable(h)) return;
    if (p->frame) {
        p->frame = false;
        noteWaiting(*p);
        SendMessage(h, WM_NCPAINT, 1, 0);
        p = paintIf(h);
        if (!p) return;
    }
    if (!p->erase || p->update.empty()) return;
    p->erase = false;
    HDC dc = paintDc(h, p->update);
    const bool erased = SendMessage(h, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) != 0;
    releaseDc(h, dc, true);
    if (!erased) {
        if (PaintData* q = paintIf(h); q && !q->update.empty()) q->erase = true;
    }
}

// The children of h with something to paint or erase, themselves or below
// them: the others' trees have nothing for an update, so a page of hundreds
// of cell views is not walked view by view for every view's repaint. Null
// for all of them, when so many windows wait that finding them costs more.
std::optional<std::unordered_set<HWND>> childrenWaiting(HWND h) {
    const auto& waiting = painting().waiting;
    if (waiting.size() > 32) return std::nullopt;
    std::unordered_set<HWND> out;
    for (HWND x : waiting) {
        for (Window* w = find(x); w && w->handle != h; w = find(w->parent)) {
            if (w->parent == h) {
                out.insert(w->handle);
                break;
            }
        }
    }
    return out;
}

void updateTree(HWND h, UINT flags) {
    if (flags & RDW_UPDATENOW) {
        if (needsPaint(h)) SendMessage(h, WM_PAINT, 0, 0);
    } else {
        eraseNow(h);
    }
    Window* w = find(h);
    if (!w || !includesChildren(w, flags) || w->children.empty()) return;
    // Looked at again whenever a paint changed what waits.
    std::optional<std::unordered_set<HWND>> waiting;
    std::uint64_t seen = 0;
    for (HWND c : std::vector<HWND>(w->children)) {
        if (!waiting.has_value() || seen != painting().waitingChanges) {
            seen = painting().waitingChanges;
            waiting = childrenWaiting(h);
            if (!waiting) waiting.emplace();  // a placeholder; `all` below decides
        }
        const bool all = painting().waiting.size() > 32;
        if (all || waiting->count(c)) updateTree(c, flags);
    }
}

void setRedraw(HWND h, bool on) {
    PaintData& p = paintOf(h);
    if (p.redrawOff != on) return;
    p.redrawOff = !on;
    placesChanged();
    if (on) RedrawWindow(h, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
}

}  // namespace

// ---------------------------------------------------------------- per window

void redrawTree(HWND h, const RegionData* area, UINT flags) {
    // Without anything to invalidate, validate or keep from erasing, no
    // window of the tree changes (an UpdateWindow walked every view of a
    // page for nothing).
    if (!(flags & (RDW_INVALIDATE | RDW_VALIDATE | RDW_NOERASE))) return;
    Window* w = find(h);
    if (!w) return;
    if (h != st().desktop) {
        const RECT c = clientRectOnScreen(h);
        const RegionData client = rectRegion(c);
        const RegionData clientArea =
            area ? shifted(*area & client, -c.left, -c.top) : rectRegion(clientBox(w));
        if (flags & RDW_INVALIDATE) {
            const bool frame =
                (flags & RDW_FRAME) && (!area || !((*area & rectRegion(windowRectOnScreen(h))) - client).empty());
            addUpdate(h, clientArea, flags & RDW_ERASE, frame, flags & RDW_INTERNALPAINT);
        }
        if (flags & RDW_VALIDATE) removeUpdate(h, area ? &clientArea : nullptr, flags);
        if (flags & RDW_NOERASE) {
            if (PaintData* p = paintIf(h)) p->erase = false;
        }
    }
    if (!includesChildren(w, flags)) return;
    for (HWND c : std::vector<HWND>(w->children)) {
        if (!area) {
            redrawTree(c, nullptr, flags);
            continue;
        }
        RegionData part = *area & rectRegion(windowRectOnScreen(c));
        if (!part.empty()) redrawTree(c, &part, flags);
    }
}


PaintData::~PaintData() {
    if (painting().waiting.erase(hwnd)) ++painting().waitingChanges;
    if (ownDc) deleteWindowDc(ownDc);
    if (ownDcClip) gdi::DeleteObject(ownDcClip);
}

PaintData* paintIf(HWND h) { return static_cast<PaintData*>(FindWindowData(h, &paintKey)); }

PaintData& paintOf(HWND h) {
    if (PaintData* p = paintIf(h)) return *p;
    auto p = std::make_shared<PaintData>(h);
    PaintData& ref = *p;
    SetWindowData(h, &paintKey, std::move(p));
    return ref;
}

RECT windowRectOnScreen(HWND h) {
    Window* w = find(h);
    if (!w) return {};
    const POINT o = h == st().desktop ? POINT{0, 0} : windowOrigin(h);
    return {o.x, o.y, o.x + (w->rect.right - w->rect.left), o.y + (w->rect.bottom - w->rect.top)};
}

RECT clientRectOnScreen(HWND h) {
    Window* w = find(h);
    if (!w) return {};
    const POINT o = h == st().desktop ? POINT{0, 0} : clientOrigin(h);
    return {o.x, o.y, o.x + (w->client.right - w->client.left), o.y + (w->client.bottom - w->client.top)};
}

RegionData shapeOf(HWND h) {
    const RECT r = windowRectOnScreen(h);
    RegionData shape = rectRegion(r);
    PaintData* p = paintIf(h);
    if (p && p->region) shape = shape & shifted(*p->region, r.left, r.top);
    return shape;
}

bool drawable(HWND h) {
    auto& s = st();
    for (Window* w = find(h); w; w = find(w->parent)) {
        if (w->handle == s.desktop) return true;
        if (!(w->style & WS_VISIBLE)) return false;
        if (PaintData* p = paintIf(w->handle); p && p->redrawOff) return false;
        if (isTopLevel(w)) return true;
    }
    return false;
}

bool inWindowRegion(HWND h, POINT p) {
    PaintData* d = paintIf(h);
    return !d || !d->region || d->region->contains(p.x, p.y);
}

bool nextPaintMessage(HWND filter, UINT lo, UINT hi, const std::vector<HWND>* skip, MSG* out) {
    if (!onWindowThread()) return false;
    auto& waiting = painting().waiting;
    if (waiting.empty()) return false;
    if ((lo || hi) && (WM_PAINT < lo || WM_PAINT > hi)) return false;
    const DWORD me = currentThread();
    HWND found = 0;
    auto visit = [&](auto& self, HWND h) -> bool {
        Window* w = find(h);
        if (!w) return false;
        if (waiting.count(h) && w->threadId == me && needsPaint(h) &&
            (!skip || std::find(skip->begin(), skip->end(), h) == skip->end()) &&
            matchesFilter(MSG{h, WM_PAINT, 0, 0, 0, {}}, filter, 0, 0)) {
            found = h;
            return true;
        }
        for (HWND c : w->children) {
            if (self(self, c)) return true;
        }
        return false;
    };
    for (HWND top : EnumWindows()) {
        if (visit(visit, top)) break;
    }
    if (!found) return false;
    auto& s = st();
    *out = MSG{found, WM_PAINT, 0, 0, static_cast<DWORD>(now()), {s.cursorX.load(), s.cursorY.load()}};
    return true;
}

bool defPaintMessage(HWND h, UINT m, WPARAM wp, LPARAM, LRESULT* result) {
    *result = 0;
    switch (m) {
        case WM_PAINT: {
            PAINTSTRUCT ps;
            if (BeginPaint(h, &ps)) EndPaint(h, &ps);
            return true;
        }
        case WM_ERASEBKGND: {
            Window* w = find(h);
            HBRUSH brush = w ? classBrush(w) : nullptr;
            auto dc = reinterpret_cast<HDC>(wp);
            RECT box;
            if (!brush || !dc || gdi::GetClipBox(dc, &box) == gdi::ERROR) return true;
            gdi::FillRect(dc, &box, brush);
            *result = 1;
            return true;
        }
        case WM_SETREDRAW:
            if (h != st().desktop) setRedraw(h, wp != 0);
            return true;
        default: return false;
    }
}

void resetPainting() {
    painting().waiting.clear();
    ++painting().waitingChanges;
    resetSurfaces();
}

}  // namespace detail

using namespace detail;

// ---------------------------------------------------------------- contexts

HDC GetDC(HWND h) {
    if (h == 0 || h == GetDesktopWindow()) return screenDc();
    if (!findOrFail(h)) return nullptr;
    return clientDc(h);
}

HDC GetWindowDC(HWND h) {
    if (h == 0 || h == GetDesktopWindow()) return screenDc();
    if (!findOrFail(h)) return nullptr;
    HDC dc = windowDc(h, true);
    if (PaintData* p = paintIf(h); dc && p && p->log) gdi::SetCallLog(dc, p->log);
    return dc;
}

int ReleaseDC(HWND h, HDC dc) {
    const HWND owner = windowOfDc(dc);
    if (h == 0) h = GetDesktopWindow();
    if (!owner || owner != h) return 0;
    if (owner == st().desktop) {
        deleteWindowDc(dc);
        return 1;
    }
    releaseDc(h, dc, false);
    return 1;
}

HDC BeginPaint(HWND h, PAINTSTRUCT* ps) {
    if (!ps || !findOrFail(h) || h == st().desktop) return nullptr;
    PaintData* p = &paintOf(h);
    if (p->frame) {
        p->frame = false;
        noteWaiting(*p);
        SendMessage(h, WM_NCPAINT, 1, 0);
        if (!find(h)) return nullptr;
        p = &paintOf(h);
    }
    const RegionData area = p->update & rectRegion(clientBox(find(h)));
    const bool erase = p->erase;
    p->update = {};
    p->erase = p->internalPaint = false;
    noteWaiting(*p);
    HDC dc = paintDc(h, area);
    paintBegins(dc);
    bool erased = true;
    if (erase && !area.empty()) erased = SendMessage(h, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) != 0;
    ps->hdc = dc;
    ps->fErase = !erased;
    ps->rcPaint = area.box();
    return dc;
}

bool EndPaint(HWND h, const PAINTSTRUCT* ps) {
    if (!ps || !ps->hdc) return false;
    paintEnds(ps->hdc);
    releaseDc(h, ps->hdc, true);
    return true;
}

// ---------------------------------------------------------------- update regions

bool RedrawWindow(HWND h, const RECT* rect, HRGN rgn, UINT flags) {
    if (h == 0) h = GetDesktopWindow();
    if (!findOrFail(h)) return false;
    if (rgn && !rect && !validRegion(rgn)) return false;
    std::optional<RegionData> area;
    if (rect || rgn) {
        const RECT c = clientRectOnScreen(h);
        area = shifted(rect ? rectRegion(*rect) : regionFromHandle(rgn), c.left, c.top);
    }
    redrawTree(h, area ? &*area : nullptr, flags);
    if (flags & (RDW_UPDATENOW | RDW_ERASENOW)) {
        // The tree's paints reach the screen together when it is done.
        const PresentHold hold;
        updateTree(h, flags);
    }
    return true;
}

bool InvalidateRect(HWND h, const RECT* rect, bool erase) {
    const UINT flags = RDW_INVALIDATE | (erase ? RDW_ERASE : 0);
    if (h == 0) return RedrawWindow(0, rect, nullptr, flags | RDW_FRAME | RDW_ALLCHILDREN);
    return RedrawWindow(h, rect, nullptr, flags);
}

bool InvalidateRgn(HWND h, HRGN rgn, bool erase) {
    if (!findOrFail(h)) return false;
    return RedrawWindow(h, nullptr, rgn, RDW_INVALIDATE | (erase ? RDW_ERASE : 0));
}

bool ValidateRect(HWND h, const RECT* rect) {
    if (!findOrFail(h)) return false;
    return RedrawWindow(h, rect, nullptr, RDW_VALIDATE);
}

bool ValidateRgn(HWND h, HRGN rgn) {
    if (!findOrFail(h)) return false;
    return RedrawWindow(h, nullptr, rgn, RDW_VALIDATE);
}

bool GetUpdateRect(HWND h, RECT* rect, bool erase) {
    if (!findOrFail(h)) return false;
    if (erase) eraseNow(h);
    PaintData* p = paintIf(h);
    const bool any = p && !p->update.empty();
    if (rect) *rect = any ? p->update.box() : RECT{};
    return any;
}

int GetUpdateRgn(HWND h, HRGN rgn, bool erase) {
    if (!findOrFail(h) || !validRegion(rgn)) return gdi::ERROR;
    if (erase) eraseNow(h);
    PaintData* p = paintIf(h);
    const RegionData update = p ? p->update : RegionData{};
    copyIntoHandle(update, rgn);
    return update.kind();
}

bool UpdateWindow(HWND h) {
    if (!findOrFail(h)) return false;
    return RedrawWindow(h, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
}

// ---------------------------------------------------------------- window regions

int SetWindowRgn(HWND h, HRGN rgn, bool redraw) {
    if (!findOrFail(h) || h == st().desktop) return 0;
    if (rgn && !validRegion(rgn)) {
        setLastSystemError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::optional<RegionData> region;
    if (rgn) region = regionFromHandle(rgn);
    const PlaceSnapshot before = beforePlaceChange(h);
    paintOf(h).region = std::move(region);
    afterPlaceChange(before, redraw ? 0 : SWP_NOREDRAW, true);
    if (rgn) gdi::DeleteObject(rgn);
    return 1;
}

int GetWindowRgn(HWND h, HRGN rgn) {
    PaintData* p = paintIf(h);
    if (!findOrFail(h) || !p || !p->region || !validRegion(rgn)) return gdi::ERROR;
    copyIntoHandle(*p->region, rgn);
    return p->region->kind();
}

}  // namespace platform::win
