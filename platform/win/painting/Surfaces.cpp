// The pixels of windows and of the screen. Every top-level window owns a
// 32-bpp surface of its window size. A context of a window draws on a surface
// of its own, which takes the window's part of the top-level surface before a
// drawing call (none of it under a call that overwrites every pixel of its
// rectangle: a background's fill, a picture copied in) and hands back,
// through the window's clip, what it drew. It hands back as late as it can:
// when another context of the same top-level window, the screen or a change
// of places needs the top-level surface. So a paint of many calls costs two
// copies at most, and the drawing layer needs to know nothing of offsets or
// clips of windows. A context's surface outlives it: the top-level window
// keeps the last one, and the next context of the same place and size takes
// it, bringing only what may have changed since when it reads or draws
// there, as a window painting again and again (a grid filling) paints the
// same place.
// Hand-backs and copies to the screen take only what was drawn since, as far
// as the drawing calls name where they drew; and each window's last paint
// leaves a mark on the pixels it handed back, which stays until something
// else is drawn there, so a window keeping a picture of what it painted can
// copy only what changed in it.
#include <cairo.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "platform/gdi/CairoInternal.h"
#include "platform/gdi/context/WriteBound.h"
#include "platform/win/Testing.h"
#include "platform/win/desktop/DisplayInternal.h"
#include "platform/win/messages/Input.h"
#include "platform/win/painting/PaintInternal.h"
#include "platform/win/painting/PaintMarks.h"
#include "platform/win/painting/Testing.h"
#include "platform/win/windows/LayeredInternal.h"

namespace platform::win::detail {

namespace {

using SurfacePtr = gdi::detail::CairoSurface;

// New images are black; a zero-sized one still gets a pixel, so it has rows.
SurfacePtr newImage(int w, int h) {
    return SurfacePtr(cairo_image_surface_create(CAIRO_FORMAT_RGB24, std::max(w, 1), std::max(h, 1)));
}

// An image whose pixels are left as the allocator hands them out, but for
// those outside `keep` (its own coordinates), which are black: clearing a
// paint's new surface cost as much as the copies, when every pixel inside
// the top-level surface is brought or overwritten before it is read or
// handed back.
SurfacePtr unclearedImage(int w, int h, const RECT& keep) {
    if (w <= 0 || h <= 0) return newImage(w, h);
    const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_RGB24, w);
    auto* data = static_cast<unsigned char*>(std::malloc(std::size_t(stride) * std::size_t(h)));
    if (!data) return newImage(w, h);
    SurfacePtr image(cairo_image_surface_create_for_data(data, CAIRO_FORMAT_RGB24, w, h, stride));
    static const cairo_user_data_key_t owned{};
    if (cairo_surface_status(image.get()) != CAIRO_STATUS_SUCCESS ||
        cairo_surface_set_user_data(image.get(), &owned, data, &std::free) != CAIRO_STATUS_SUCCESS) {
        std::free(data);
        return newImage(w, h);
    }
    const int left = std::clamp(int(keep.left), 0, w), right = std::clamp(int(keep.right), left, w);
    const int top = std::clamp(int(keep.top), 0, h), bottom = std::clamp(int(keep.bottom), top, h);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(data + std::size_t(y) * std::size_t(stride));
        if (y < top || y >= bottom) {
            std::fill(row, row + w, 0u);
            continue;
        }
        std::fill(row, row + left, 0u);
        std::fill(row + right, row + w, 0u);
    }
    return image;
}

std::uint32_t* pixelRow(cairo_surface_t* s, int y) {
    return reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(s) +
                                            std::size_t(y) * std::size_t(cairo_image_surface_get_stride(s)));
}

// Copies the pixels of `from` inside area (in the coordinates of `from`) to
// `to`, moved by dx, dy; what falls outside either surface is left out, and
// with a colour key (0x00RRGGBB) so are the key's pixels, so what is
// already below shows through.
void copyArea(cairo_surface_t* from, cairo_surface_t* to, const RegionData& area, int dx, int dy,
              const std::uint32_t* key = nullptr) {
    if (area.empty()) return;
    cairo_surface_flush(from);
    cairo_surface_flush(to);
    const int fw = cairo_image_surface_get_width(from), fh = cairo_image_surface_get_height(from);
    const int tw = cairo_image_surface_get_width(to), th = cairo_image_surface_get_height(to);
    for (const RECT& r : area.rects()) {
        const int left = std::max({r.left, 0, -dx}), right = std::min({r.right, fw, tw - dx});
        const int top = std::max({r.top, 0, -dy}), bottom = std::min({r.bottom, fh, th - dy});
        if (left >= right) continue;
        for (int y = top; y < bottom; ++y) {
            const std::uint32_t* source = pixelRow(from, y);
            std::uint32_t* target = pixelRow(to, y + dy);
            if (!key) {
                // Rows of two surfaces never overlap, and a copy is the C
                // library's own even under the address sanitizer, whose move
                // goes byte by byte.
                const std::size_t bytes = std::size_t(right - left) * sizeof(std::uint32_t);
                if (from == to) std::memmove(target + left + dx, source + left, bytes);
                else std::memcpy(target + left + dx, source + left, bytes);
                continue;
            }
            for (int x = left; x < right; ++x)
                if ((source[x] & 0xFFFFFF) != *key) target[x + dx] = source[x];
        }
    }
    cairo_surface_mark_dirty(to);
}

// A top-level window's pixels onto the screen, its colour key left out.
void copyWindowOut(HWND h, cairo_surface_t* from, cairo_surface_t* to, const RegionData& area, int dx, int dy) {
    std::uint32_t key = 0;
    copyArea(from, to, area, dx, dy, layeredColourKey(h, key) ? &key : nullptr);
}

void fillArea(cairo_surface_t* s, const RegionData& area, gdi::COLORREF colour) {
    if (area.empty()) return;
    cairo_surface_flush(s);
    const std::uint32_t px = std::uint32_t(gdi::GetRValue(colour)) << 16 |
                             std::uint32_t(gdi::GetGValue(colour)) << 8 | std::uint32_t(gdi::GetBValue(colour));
    const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    for (const RECT& r : area.rects()) {
        const int left = std::max(r.left, 0), right = std::min(r.right, w);
        for (int y = std::max(r.top, 0); y < std::min(r.bottom, h); ++y)
            std::fill(pixelRow(s, y) + left, pixelRow(s, y) + std::max(left, right), px);
    }
    cairo_surface_mark_dirty(s);
}

gdi::COLORREF desktopColour() { return gdi::GetSysColor(gdi::COLOR_BACKGROUND); }

// Counts what reaches the screen other than a window's own copy onto its
// part: a window copied onto the screen since this last changed knows the
// screen still shows its pixels.
std::atomic<std::uint64_t> screenWrites{1};

class ScreenTarget final : public gdi::Target {
public:
    explicit ScreenTarget(const VirtualScreen& screen) { resize(screen); }
    // Whoever draws on or reads the screen sees every window as painted so
    // far: the copies a run of paints holds back are made first.
    void beginAccess(bool) override {
        if (onWindowThread()) presentWaiting();
    }
    void endAccess(bool write) override {
        if (write) ++screenWrites;
    }
    cairo_surface_t* surface() override { return pixels_.get(); }
    int width() const override { return width_; }
    int height() const override { return height_; }
    int dpiX() const override { return dpi_; }
    int dpiY() const override { return dpi_; }

    // What was on the screen stays where it fits; new parts show the desktop.
    void resize(const VirtualScreen& screen) {
        SurfacePtr fresh = newImage(screen.width, screen.height);
        fillArea(fresh.get(), rectRegion({0, 0, screen.width, screen.height}), desktopColour());
        if (pixels_) copyArea(pixels_.get(), fresh.get(), rectRegion({0, 0, width_, height_}), 0, 0);
        pixels_ = std::move(fresh);
        width_ = screen.width;
        height_ = screen.height;
        dpi_ = screen.dpi;
        ++screenWrites;
    }

private:
    SurfacePtr pixels_;
    int width_ = 0, height_ = 0, dpi_ = 96;
};

class WindowTarget;

struct DcEntry {
    HWND hwnd = 0;
    std::weak_ptr<WindowTarget> target;  // none for the screen
};

struct Surfaces {
    std::uint64_t epoch = 1;              // counts changes of places
    std::uint64_t paintMarks = 0;
    std::vector<WindowTarget*> targets;   // of the live window contexts
    // Of them, those a paint is under way on, and those that drew and have
    // not handed back (one per top-level surface at most): a page of
    // hundreds of cell views keeps a context for each view.
    std::vector<WindowTarget*> painting;
    std::vector<WindowTarget*> dirty;
    std::unordered_map<HDC, DcEntry> dcs;
    std::mutex screenMutex;  // the drawing layer may ask for the screen on any thread
    std::shared_ptr<ScreenTarget> screen;
    // The top-level windows whose copy onto the screen waits for the run of
    // paints to end, in the order they finished; the holds open, and
    // whether the loop last handed out a WM_PAINT.
    std::vector<HWND> presentsWaiting;
    int presentHolds = 0;
    bool paintRun = false;
#ifdef VLK_TESTING
    std::uint64_t broughtIn = 0;  // pixels
    std::uint64_t screenCopies = 0;
    RegionData lastScreenCopy;  // screen coordinates
#endif
};

Surfaces& sf() {
    static Surfaces* s = new Surfaces;  // outlives every static holding a context
    return *s;
}

std::shared_ptr<ScreenTarget> theScreen() {
    auto& s = sf();
    std::lock_guard lock(s.screenMutex);
    if (!s.screen) s.screen = std::make_shared<ScreenTarget>(st().screen);
    return s.screen;
}

std::shared_ptr<gdi::Target> provideScreen() { return theScreen(); }

const struct InstallScreen {
    InstallScreen() { gdi::SetScreenProvider(&provideScreen); }
} installScreen;

bool inside(const RECT& a, const RECT& b) {
    return a.left >= b.left && a.top >= b.top && a.right <= b.right && a.bottom <= b.bottom;
}

// What of a window shows in a rectangle of it (screen coordinates), after
// its region, its parents' client areas and regions, and the clip styles.
// Only the children and siblings that reach into the rectangle are cut out,
// all at once: a page of hundreds of cell views cut every view's region out
// of the page one after the other for every context of the page.
RegionData visibleOnScreen(HWND h, const RECT& r) {
    if (!drawable(h)) return {};
    Window* w = find(h);
    // The rectangles and shapes that bound what shows come first, while the
    // area is still simple; the windows over it are cut out after.
    RegionData vis = rectRegion(r) & rectRegion(windowRectOnScreen(rootOf(h))) & shapeOf(h);
    std::vector<const Window*> clippingAncestors;
    for (Window* a = find(w->parent); a && !isTopLevel(w) && a->handle != st().desktop; a = find(a->parent)) {
        vis = vis & rectRegion(clientRectOnScreen(a->handle)) & shapeOf(a->handle);
        if (isTopLevel(a)) break;
        if (a->style & WS_CLIPSIBLINGS) clippingAncestors.push_back(a);
    }
    if (vis.empty()) return vis;
    const RECT box = vis.box();
    // The visible ones of the children of p from the first up to (not
    // including) `until` are cut out where they reach into the box.
    // (Within `only` when given: a window's children hide nothing of its
    // frame, even where they reach over it.)
    const auto cutChildren = [&](const Window* p, HWND until, const RegionData* only = nullptr) {
        const POINT base = p->handle == st().desktop ? POINT{0, 0} : clientOrigin(p->handle);
        std::vector<RegionData> shapes;
        for (Window* cw : p->childWindows) {
            const HWND c = cw->handle;
            if (c == until) break;
            if (!(cw->style & WS_VISIBLE)) continue;
            const RECT on{base.x + cw->rect.left, base.y + cw->rect.top, base.x + cw->rect.right,
                          base.y + cw->rect.bottom};
            if (on.left < box.right && box.left < on.right && on.top < box.bottom && box.top < on.bottom)
                shapes.push_back(shapeOf(c));
        }
        if (shapes.empty()) return;
        RegionData cut = shapes.size() == 1 ? std::move(shapes.front()) : RegionData::unite(std::move(shapes));
        vis = vis - (only ? cut & *only : cut);
    };
    auto cutSiblingsAbove = [&](const Window* x) { cutChildren(find(x->parent), x->handle); };
    if (w->style & WS_CLIPCHILDREN) {
        const RegionData client = rectRegion(clientRectOnScreen(h));
        cutChildren(w, 0, &client);
    }
    if (!isTopLevel(w) && (w->style & WS_CLIPSIBLINGS)) cutSiblingsAbove(w);
    for (const Window* a : clippingAncestors) cutSiblingsAbove(a);
    return vis;
}

// The target of one window context.
class WindowTarget final : public gdi::Target {
public:
    WindowTarget(HWND h, bool whole) : hwnd_(h), whole_(whole), dpi_(st().screen.dpi) {
        sf().targets.push_back(this);
    }
    ~WindowTarget() override {
        flush();
        keepSurface();
        std::erase(sf().targets, this);
        std::erase(sf().painting, this);
        std::erase(sf().dirty, this);
    }
    WindowTarget(const WindowTarget&) = delete;
    WindowTarget& operator=(const WindowTarget&) = delete;

    cairo_surface_t* surface() override {
        refresh();
        return own_.get();
    }
    int width() const override {
        const_cast<WindowTarget*>(this)->refresh();
        return width_;
    }
    int height() const override {
        const_cast<WindowTarget*>(this)->refresh();
        return height_;
    }
    int dpiX() const override { return dpi_; }
    int dpiY() const override { return dpi_; }

    void beginAccess(bool write) override;
    void endAccess(bool write) override;

    // Hands back what was drawn since the last time.
    void flush();

    void setPaintClip(const RegionData* clip) {
        flush();
        paintClip_ = clip ? std::optional<RegionData>(*clip) : std::nullopt;
        // What shows is worked out anew within the paint's area, unless it
        // is known there already, or, once the paint is over, when anything
        // is handed back.
        if (!own_ || epoch_ != sf().epoch || !find(hwnd_)) return;
        if (!paintClip_) {
            visibleStale_ = visibleWithin_.has_value();
        } else if (visibleStale_ || (visibleWithin_ && !inside(paintClip_->box(), *visibleWithin_))) {
            computeVisible();
        }
    }

    // A paint begins on this context, and ends: see PaintMark.
    void paintBegins();
    void paintEnds();
    std::uint64_t mark() const { return mark_; }
    std::uint64_t shownMark();
    // Another context (or a move of pixels) wrote this area of the
    // top-level surface, in its coordinates.
    void drawnByOthers(const TopSurface* top, const RegionData& area) {
        if (mark_ && top == top_.get()) foreign_ |= area;
    }

private:
    void refresh();
    // What of the context shows (visible_), as far as anything of it is
    // handed back: within the paint's area while a paint has one.
    void computeVisible();
    // Brings own_ up to the top-level surface's pixels within the bound
    // (context coordinates; null for all of it).
    void pull(const RECT* bound);
    // The same for a bound the drawing call overwrites whole: nothing is
    // copied, as the call leaves no pixel there as it was.
    void cover(const RECT& bound);
    // Starts over when the top-level surface changed since own_ was brought.
    void catchUp();
    // Gives the surface to the top-level window for the next context.
    void keepSurface();
    RegionData handedBack() {
        if (visibleStale_) computeVisible();
        return paintClip_ ? visible_ & *paintClip_ : visible_;
    }

    HWND hwnd_;
    bool whole_;
    int dpi_;
    std::uint64_t epoch_ = 0;
    std::uint64_t pulled_ = 0;  // the top-level surface's generation own_ holds
    std::shared_ptr<TopSurface> top_;
    SurfacePtr own_;
    int width_ = 0, height_ = 0;
    POINT origin_;       // of the context, on the top-level surface
    RECT rect_{};        // of the context, on the screen
    RegionData visible_;  // context coordinates
    // The area (context coordinates) visible_ was worked out in, when not
    // the whole context, and whether that was a paint's that is over.
    std::optional<RECT> visibleWithin_;
    bool visibleStale_ = false;
    std::optional<RegionData> paintClip_;
    // Where own_ holds what the top-level surface holds, as of generation
    // pulled_ (context coordinates).
    RegionData same_;
    // Where own_ was brought up to the top-level surface as of generation
    // pulled_ (context coordinates): elsewhere it may hold older pixels.
    RegionData synced_;
    // While a paint is under way: its mark, the places' epoch it began in
    // and what others drew in the top-level surface since (its coordinates).
    std::uint64_t mark_ = 0;
    std::uint64_t paintEpoch_ = 0;
    RegionData foreign_;
    // Whether this context has drawn since the paint began (an erase, say),
    // which the window's last paint did not leave there.
    bool drewInPaint_ = false;
};

}  // namespace

// The surface of a context that ended, kept for the next one of the same
// place and size: the pixels of the top-level surface as of a generation,
// except in an area the context drew on and did not hand back.
struct KeptSurface {
    SurfacePtr pixels;
    POINT origin{};
    int width = 0, height = 0;
    std::uint64_t generation = 0;  // 0: nothing of it is known to be the same
    RegionData differs;            // its own coordinates
};

// Pixels of a top-level surface that a window's paint handed back, unchanged
// since: the paint's mark, the window's place and size then, and the area
// (the surface's coordinates).
struct PaintLeft {
    HWND window = 0;
    std::uint64_t mark = 0;
    POINT origin{};
    int width = 0, height = 0;
    RegionData area;
};

class TopSurface {
public:
    SurfacePtr pixels = newImage(0, 0);
    int width = 0, height = 0;
    std::uint64_t generation = 1;  // counts what was handed back
    WindowTarget* dirty = nullptr;
    KeptSurface kept;
    std::vector<PaintLeft> paints;  // one per window at most
    // What changed since the window was last copied onto the screen, and
    // where it showed and what the screen was then.
    RegionData unshown;
    bool presented = false;
    std::uint64_t presentedScreen = 0;
    RECT presentedRect{};
    RegionData presentedArea;

    // Every write into the pixels goes through here (area in the surface's
    // coordinates): marks of paints lose it, the screen copy takes it.
    void wrote(const RegionData& area, const WindowTarget* by);

    bool holds(POINT origin, int w, int h) const {
        return origin.x >= 0 && origin.y >= 0 && origin.x + w <= width && origin.y + h <= height;
    }
    // The kept surface when it is that size, else nothing. When it lies
    // there now and nothing changed since it was kept (`current`), it holds
    // the top-level surface's pixels but for `differs` (its coordinates),
    // which the taker brings when it reads there.
    SurfacePtr takeKept(POINT origin, int w, int h, bool& current, RegionData& differs) {
        current = false;
        if (!kept.pixels || kept.width != w || kept.height != h || !holds(origin, w, h)) return nullptr;
        if (kept.generation == generation && kept.origin.x == origin.x && kept.origin.y == origin.y) {
            differs = std::move(kept.differs);
            current = true;
        }
        return std::move(kept.pixels);
    }

    // The pixels keep their place from the top-left corner.
    void resize(int w, int h) {
        if (dirty) dirty->flush();
        SurfacePtr fresh = newImage(w, h);
        copyArea(pixels.get(), fresh.get(), rectRegion({0, 0, width, height}), 0, 0);
        pixels = std::move(fresh);
        width = w;
        height = h;
        ++generation;
        wrote(rectRegion({0, 0, w, h}), nullptr);
        paints.clear();
        presented = false;
    }
};

void TopSurface::wrote(const RegionData& area, const WindowTarget* by) {
    if (area.empty()) return;
    // Only the marks the area reaches lose anything: each cell view's paint
    // leaves one.
    const RECT box = area.box();
    for (PaintLeft& p : paints) {
        const RECT at = p.area.box();
        if (at.left < box.right && box.left < at.right && at.top < box.bottom && box.top < at.bottom)
            p.area -= area.within(at);
    }
    std::erase_if(paints, [](const PaintLeft& p) { return p.area.empty(); });
    unshown |= area;
    // Only contexts a paint is under way on take note.
    for (WindowTarget* t : sf().painting)
        if (t != by) t->drawnByOthers(this, area);
}

namespace {

void WindowTarget::beginAccess(bool write) {
    refresh();
    if (!top_) return;
    if (top_->dirty && top_->dirty != this) top_->dirty->flush();
    // A drawing call that says where it writes reads no pixel elsewhere, and
    // none at all where it overwrites every pixel (the background's fill,
    // a view's picture copied in).
    const gdi::detail::WriteBound& bound = gdi::detail::currentWriteBound();
    if (write && bound.rect && bound.covers) cover(*bound.rect);
    else pull(write ? bound.rect : nullptr);
}

void WindowTarget::endAccess(bool write) {
    if (!write) return;
    if (mark_) drewInPaint_ = true;
    if (!top_) return;
    pulled_ = ++top_->generation;
    top_->dirty = this;
    if (std::find(sf().dirty.begin(), sf().dirty.end(), this) == sf().dirty.end()) sf().dirty.push_back(this);
    // Without a bound the drawing may have gone anywhere.
    const RECT* bound = gdi::detail::currentWriteBound().rect;
    if (bound) same_ -= rectRegion(*bound);
    else same_ = {};
}

void WindowTarget::flush() {
    if (!top_ || top_->dirty != this) return;
    top_->dirty = nullptr;
    std::erase(sf().dirty, this);
    // Where own_ is known to hold the top-level surface's pixels a copy
    // would change nothing.
    const RegionData back = handedBack();
    const RegionData changed = back - same_;
    copyArea(own_.get(), top_->pixels.get(), changed, origin_.x, origin_.y);
    same_ |= back;
    top_->wrote(shifted(changed, origin_.x, origin_.y), this);
}

void WindowTarget::paintBegins() {
    refresh();
    if (!mark_) sf().painting.push_back(this);
    mark_ = ++sf().paintMarks;
    paintEpoch_ = sf().epoch;
    foreign_ = {};
    drewInPaint_ = false;
}

void WindowTarget::paintEnds() {
    flush();
    if (!mark_) return;
    const std::uint64_t mark = std::exchange(mark_, 0);
    std::erase(sf().painting, this);
    if (!top_) return;
    auto& paints = top_->paints;
    // Marks of windows that are gone go with the next paint.
    std::erase_if(paints, [&](const PaintLeft& p) { return p.window == hwnd_ || !find(p.window); });
    // A change of places during the paint leaves its pixels unknown.
    if (paintEpoch_ != sf().epoch || !find(hwnd_)) return;
    RegionData area = shifted(handedBack(), origin_.x, origin_.y) - foreign_;
    foreign_ = {};
    if (!area.empty()) paints.push_back(PaintLeft{hwnd_, mark, origin_, width_, height_, std::move(area)});
}

std::uint64_t WindowTarget::shownMark() {
    refresh();
    if (!top_ || drewInPaint_) return 0;
    // Drawing another context has not handed back yet may lie on the marked
    // pixels: once handed back, it takes the mark away where it lies.
    if (top_->dirty && top_->dirty != this) top_->dirty->flush();
    for (const PaintLeft& p : top_->paints) {
        if (p.window != hwnd_) continue;
        if (p.origin.x != origin_.x || p.origin.y != origin_.y || p.width != width_ || p.height != height_) return 0;
        return (shifted(handedBack(), origin_.x, origin_.y) - p.area).empty() ? p.mark : 0;
    }
    return 0;
}

void WindowTarget::catchUp() {
    if (pulled_ == top_->generation) return;
    pulled_ = top_->generation;
    synced_ = {};
    same_ = rectRegion({0, 0, width_, height_});
}

void WindowTarget::cover(const RECT& bound) {
    catchUp();
    synced_ |= rectRegion(bound) & rectRegion({0, 0, width_, height_});
}

void WindowTarget::pull(const RECT* bound) {
    catchUp();
    const RegionData all = rectRegion({0, 0, width_, height_});
    // Only what the call may touch is brought up to date: a page's paint
    // copied the whole page out of its window's surface for a cell's few
    // pixels. What it has not brought is never handed back (it was not
    // written) and is brought before anything reads it.
    const RegionData want = bound ? all & rectRegion(*bound) : all;
    const RegionData need = want - synced_;
    if (need.empty()) return;
#ifdef VLK_TESTING
    for (const RECT& r : need.rects())
        sf().broughtIn += std::uint64_t(r.right - r.left) * std::uint64_t(r.bottom - r.top);
#endif
    copyArea(top_->pixels.get(), own_.get(), shifted(need, origin_.x, origin_.y), -origin_.x, -origin_.y);
    synced_ |= need;
}

void WindowTarget::keepSurface() {
    // A surface reaching past the top-level one holds pixels no pull
    // overwrites, which a new surface has black. (No look-up of the window:
    // a context may end after the window state is gone.) An empty window's
    // surface still has its one pixel, which no pull rewrites either.
    if (!top_ || !own_ || width_ <= 0 || height_ <= 0 || !top_->holds(origin_, width_, height_)) return;
    const bool current = pulled_ == top_->generation;
    // Kept as current, it differs from the top-level surface where it was
    // never brought up to it and where it drew what it did not hand back.
    // Nothing is brought now: the next context brings what it reads, and
    // nothing where it overwrites (a paint's surface copied whole from its
    // window when it ended, for a next paint that fills it all again).
    KeptSurface& kept = top_->kept;
    kept.pixels = std::move(own_);
    kept.origin = origin_;
    kept.width = width_;
    kept.height = height_;
    kept.generation = current ? pulled_ : 0;
    kept.differs = current ? rectRegion({0, 0, width_, height_}) - (synced_ & same_) : RegionData{};
}

void WindowTarget::refresh() {
    const auto& s = sf();
    if (own_ && epoch_ == s.epoch) return;
    epoch_ = s.epoch;
    pulled_ = 0;
    if (!find(hwnd_)) {
        // The window is gone: the context draws on, and nothing shows.
        visible_ = {};
        visibleStale_ = false;
        visibleWithin_.reset();
        if (!own_) own_ = newImage(width_, height_);
        return;
    }
    const HWND root = rootOf(hwnd_);
    auto top = root == st().desktop ? nullptr : surfaceOf(root);
    if (top != top_) {
        flush();
        top_ = std::move(top);
    }
    const RECT r = whole_ ? windowRectOnScreen(hwnd_) : clientRectOnScreen(hwnd_);
    const int w = r.right - r.left, h = r.bottom - r.top;
    const RECT rootRect = windowRectOnScreen(root);
    origin_ = {r.left - rootRect.left, r.top - rootRect.top};
    rect_ = r;
    computeVisible();
    if (!own_ || w != width_ || h != height_) {
        width_ = w;
        height_ = h;
        bool current = false;
        RegionData differs;
        own_ = top_ ? top_->takeKept(origin_, w, h, current, differs) : nullptr;
        // Only what lies outside the top-level surface is never brought.
        if (!own_)
            own_ =
                top_ ? unclearedImage(w, h, {-origin_.x, -origin_.y, top_->width - origin_.x, top_->height - origin_.y})
                     : newImage(w, h);
        same_ = {};
        synced_ = {};
        if (current) {
            pulled_ = top_->generation;
            same_ = rectRegion({0, 0, w, h});
            synced_ = same_ - differs;
        }
    }
}

void WindowTarget::computeVisible() {
    // A paint hands back only what lies in its area, and what shows
    // elsewhere need not be worked out: a page's paint for the few pixels a
    // new cell view uncovered cut every view out of the whole page. Places
    // change only with a new epoch, which works this out again.
    visibleStale_ = false;
    visibleWithin_.reset();
    RECT within = rect_;
    if (paintClip_) {
        const RECT box = paintClip_->box();
        visibleWithin_ = box;
        within = {std::max(rect_.left, rect_.left + box.left), std::max(rect_.top, rect_.top + box.top),
                  std::min(rect_.right, rect_.left + box.right), std::min(rect_.bottom, rect_.top + box.bottom)};
    }
    visible_ = within.left < within.right && within.top < within.bottom
                   ? shifted(visibleOnScreen(hwnd_, within), -rect_.left, -rect_.top)
                   : RegionData{};
}

std::shared_ptr<WindowTarget> targetOf(HDC dc) {
    auto& s = sf();
    auto it = s.dcs.find(dc);
    return it == s.dcs.end() ? nullptr : it->second.target.lock();
}

}  // namespace

std::shared_ptr<TopSurface> surfaceOf(HWND root) {
    PaintData& p = paintOf(root);
    if (!p.surface) p.surface = std::make_shared<TopSurface>();
    const RECT r = windowRectOnScreen(root);
    if (p.surface->width != r.right - r.left || p.surface->height != r.bottom - r.top)
        p.surface->resize(r.right - r.left, r.bottom - r.top);
    return p.surface;
}

HDC windowDc(HWND h, bool whole) {
    if (!find(h)) return nullptr;
    auto target = std::make_shared<WindowTarget>(h, whole);
    HDC dc = gdi::CreateTargetDC(target);
    if (dc) sf().dcs[dc] = DcEntry{h, target};
    return dc;
}

HDC screenDc() {
    HDC dc = gdi::CreateTargetDC(theScreen());
    if (dc) sf().dcs[dc] = DcEntry{GetDesktopWindow(), {}};
    return dc;
}

HWND windowOfDc(HDC dc) {
    auto& s = sf();
    auto it = s.dcs.find(dc);
    return it == s.dcs.end() ? 0 : it->second.hwnd;
}

void deleteWindowDc(HDC dc) {
    sf().dcs.erase(dc);
    gdi::DeleteDC(dc);
}

void setPaintClip(HDC dc, const RegionData* clip) {
    if (auto target = targetOf(dc)) target->setPaintClip(clip);
}

void paintBegins(HDC dc) {
    if (auto target = targetOf(dc)) target->paintBegins();
}

void paintEnds(HDC dc) {
    if (auto target = targetOf(dc)) target->paintEnds();
}

void flushDrawing() {
    // Only the contexts that drew have anything to hand back.
    auto dirty = sf().dirty;  // a flush never makes or ends a context
    for (WindowTarget* t : dirty) t->flush();
}

void placesChanged() {
    flushDrawing();
    ++sf().epoch;
}

namespace {

void presentNow(HWND root) {
    Window* w = find(root);
    if (!w || !isTopLevel(w) || !(w->style & WS_VISIBLE)) return;
    flushDrawing();
    auto top = surfaceOf(root);
    RegionData area = shapeOf(root);
    for (HWND above : EnumWindows()) {
        if (above == root) break;
        Window* aw = find(above);
        if (aw && (aw->style & WS_VISIBLE)) area = area - shapeOf(above);
    }
    const RECT r = windowRectOnScreen(root);
    const RECT whole{0, 0, r.right - r.left, r.bottom - r.top};
    std::uint32_t key = 0;
    if (layeredColourKey(root, key)) {
        // Left-out pixels show what is below, which may have changed.
        recomposeScreen(area);
        top->unshown = {};
        top->presented = false;
        notifyDisplay(DisplayChange::Painted, root, &whole);
        return;
    }
    // Where it shows as at its last copy, and nothing else drawn on the
    // screen since (top-level windows that move, change order, show or hide
    // put their areas together again, which counts; other windows' copies
    // stay out of its part), the screen still shows it but for what changed
    // since. A layered window is copied whole.
    const bool known = top->presented && top->presentedScreen == screenWrites.load() && top->presentedRect == r &&
                       !(w->exStyle & WS_EX_LAYERED) && top->presentedArea == area;
    const RegionData part = shifted(area, -r.left, -r.top);
    const RegionData copied = known ? part & top->unshown : part;
    copyArea(top->pixels.get(), theScreen()->surface(), copied, r.left, r.top);
#ifdef VLK_TESTING
    ++sf().screenCopies;
    sf().lastScreenCopy = shifted(copied, r.left, r.top);
#endif
    top->unshown = {};
    top->presented = true;
    top->presentedScreen = screenWrites.load();
    top->presentedRect = r;
    top->presentedArea = std::move(area);
    // The display is told the whole window all the same: a backend showing
    // each window's own pixels does not hide them under windows above as the
    // screen here does (translucent ones, another stacking, a compositor
    // keeping what it showed).
    notifyDisplay(DisplayChange::Painted, root, &whole);
}

}  // namespace

void presentWindow(HWND root) {
    auto& s = sf();
    if ((s.presentHolds > 0 || s.paintRun) && onWindowThread()) {
        // What changed gathers in the window's surface (`unshown`) until the
        // run ends; the copy then takes it all at once.
        if (std::find(s.presentsWaiting.begin(), s.presentsWaiting.end(), root) == s.presentsWaiting.end())
            s.presentsWaiting.push_back(root);
        return;
    }
    presentNow(root);
}

void presentWaiting() {
    auto& s = sf();
    if (s.presentsWaiting.empty() || !onWindowThread()) return;
    // A copy may put an area of the screen together again, which asks for
    // what waits once more.
    const std::vector<HWND> waiting = std::exchange(s.presentsWaiting, {});
    for (HWND root : waiting) presentNow(root);
}

PresentHold::PresentHold() : counted_(onWindowThread()), uncaught_(std::uncaught_exceptions()) {
    if (counted_) ++sf().presentHolds;
}

PresentHold::~PresentHold() {
    if (!counted_) return;
    auto& s = sf();
    if (--s.presentHolds > 0 || s.paintRun) return;
    // Leaving by an exception, the copies wait for the next loop's turn
    // rather than run the display's notices during the unwinding.
    if (std::uncaught_exceptions() == uncaught_) presentWaiting();
}

void loopAnswered(const MSG* found) {
    auto& s = sf();
    if (!onWindowThread()) return;
    if (found && found->message == WM_PAINT) {
        s.paintRun = true;
        return;
    }
    s.paintRun = false;
    if (!found || s.presentHolds == 0) presentWaiting();
}

void recomposeScreen(const RegionData& area) {
    if (area.empty()) return;
    presentWaiting();
    flushDrawing();
    ++screenWrites;
    cairo_surface_t* screen = theScreen()->surface();
    fillArea(screen, area, desktopColour());
    auto tops = EnumWindows();
    for (auto it = tops.rbegin(); it != tops.rend(); ++it) {
        Window* w = find(*it);
        if (!w || !(w->style & WS_VISIBLE)) continue;
        RegionData part = area & shapeOf(*it);
        if (part.empty()) continue;
        const RECT r = windowRectOnScreen(*it);
        copyWindowOut(*it, surfaceOf(*it)->pixels.get(), screen, shifted(part, -r.left, -r.top), r.left, r.top);
    }
}

void copyBits(HWND root, const RegionData& src, int dx, int dy) {
    if (src.empty() || (dx == 0 && dy == 0)) return;
    flushDrawing();
    auto top = surfaceOf(root);
    const RECT r = windowRectOnScreen(root);
    // Through a copy, as source and destination may overlap.
    SurfacePtr before = newImage(top->width, top->height);
    copyArea(top->pixels.get(), before.get(), rectRegion({0, 0, top->width, top->height}), 0, 0);
    copyArea(before.get(), top->pixels.get(), shifted(src, -r.left, -r.top), dx, dy);
    ++top->generation;
    top->wrote(shifted(src, dx - r.left, dy - r.top) & rectRegion({0, 0, top->width, top->height}), nullptr);
}

void screenChanged() {
    theScreen()->resize(st().screen);
    placesChanged();
}

void resetSurfaces() {
    auto& s = sf();
    s.presentsWaiting.clear();
    s.paintRun = false;
    s.dcs.clear();
    {
        std::lock_guard lock(s.screenMutex);
        s.screen.reset();
    }
    ++s.epoch;
    ++screenWrites;
}

}  // namespace platform::win::detail

namespace platform::win {

std::uint64_t PaintMark(HDC paintDc) {
    auto target = detail::targetOf(paintDc);
    return target ? target->mark() : 0;
}

std::uint64_t ShownPaintMark(HDC paintDc) {
    auto target = detail::targetOf(paintDc);
    return target && target->mark() ? target->shownMark() : 0;
}

cairo_surface_t* DisplaySurface(HWND root) {
    using namespace detail;
    Window* w = find(root);
    if (!w || !isTopLevel(w)) return nullptr;
    flushDrawing();
    return surfaceOf(root)->pixels.get();
}

}  // namespace platform::win

#ifdef VLK_TESTING
namespace platform::win::testing {

using namespace detail;

std::uint64_t PixelsBroughtIn() { return sf().broughtIn; }

std::uint64_t ScreenCopies() { return sf().screenCopies; }

std::vector<RECT> LastScreenCopy() { return sf().lastScreenCopy.rects(); }

WindowPixels CaptureWindow(HWND hwnd) {
    WindowPixels out;
    cairo_surface_t* from = nullptr;
    RECT area;
    if (hwnd == 0 || hwnd == GetDesktopWindow()) {
        presentWaiting();
        from = theScreen()->surface();
        area = {0, 0, cairo_image_surface_get_width(from), cairo_image_surface_get_height(from)};
    } else {
        if (!find(hwnd)) return out;
        flushDrawing();
        const HWND root = rootOf(hwnd);
        from = surfaceOf(root)->pixels.get();
        const RECT rootRect = windowRectOnScreen(root);
        area = windowRectOnScreen(hwnd);
        gdi::OffsetRect(&area, -rootRect.left, -rootRect.top);
    }
    cairo_surface_flush(from);
    out.width = area.right - area.left;
    out.height = area.bottom - area.top;
    out.pixels.assign(std::size_t(out.width) * std::size_t(out.height), gdi::CLR_INVALID);
    const int fw = cairo_image_surface_get_width(from), fh = cairo_image_surface_get_height(from);
    for (int y = std::max(area.top, 0); y < std::min(area.bottom, fh); ++y) {
        const std::uint32_t* row = pixelRow(from, y);
        for (int x = std::max(area.left, 0); x < std::min(area.right, fw); ++x) {
            const std::uint32_t px = row[x];
            out.pixels[std::size_t(y - area.top) * std::size_t(out.width) + std::size_t(x - area.left)] =
                gdi::RGB(int(px >> 16), int(px >> 8), int(px));
        }
    }
    return out;
}

}  // namespace platform::win::testing
#endif  // VLK_TESTING
