// The metafile player's core: where records land on the target, the object
// table, saved states and the shapes, text, clipping and pictures in
// logical units. Every call reaches the target in its device pixels, so the
// metafile's own mapping, world transform and the rectangle it is played
// into compose into one transform here, and the target's own state is put
// back when the playback ends.
#include "platform/imaging/MetafilePlayerInternal.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>

namespace platform::imaging::detail {

namespace {

constexpr int kMaxPenWidth = 4096;
constexpr int kMaxFontHeight = 16384;

}  // namespace

Player::Player(HDC dc, bool resetAttributes) : dc_(dc) {
    // Without a rectangle the records start from the context's own mapping.
    map_.mode = GetMapMode(dc);
    POINT o;
    SIZE e;
    GetWindowOrgEx(dc, &o);
    map_.wox = o.x;
    map_.woy = o.y;
    GetViewportOrgEx(dc, &o);
    map_.vox = o.x;
    map_.voy = o.y;
    GetWindowExtEx(dc, &e);
    map_.wex = e.cx;
    map_.wey = e.cy;
    GetViewportExtEx(dc, &e);
    map_.vex = e.cx;
    map_.vey = e.cy;
    const int dpiX = std::max(GetDeviceCaps(dc, LOGPIXELSX), 1), dpiY = std::max(GetDeviceCaps(dc, LOGPIXELSY), 1);
    pxPerMmX_ = dpiX / 25.4;
    pxPerMmY_ = dpiY / 25.4;

    baseClip_ = CreateRectRgn(0, 0, 0, 0);
    if (GetClipRgn(dc, baseClip_) != 1) {
        DeleteObject(baseClip_);
        baseClip_ = nullptr;
    }
    baseLevel_ = SaveDC(dc);
    SetMapMode(dc, MM_TEXT);
    SetWindowOrgEx(dc, 0, 0, nullptr);
    SetViewportOrgEx(dc, 0, 0, nullptr);
    if (resetAttributes) {
        // A metafile played into a rectangle starts from the default state
        // of a fresh context, whatever the target had selected.
        SelectObject(dc, GetStockObject(BLACK_PEN));
        SelectObject(dc, GetStockObject(WHITE_BRUSH));
        SelectObject(dc, GetStockObject(SYSTEM_FONT));
        SetTextColor(dc, 0);
        SetBkColor(dc, 0xFFFFFF);
        SetBkMode(dc, OPAQUE);
        SetROP2(dc, R2_COPYPEN);
        SetPolyFillMode(dc, ALTERNATE);
        SetTextAlign(dc, TA_LEFT | TA_TOP);
        SetStretchBltMode(dc, COLORONCOLOR);
        MoveToEx(dc, 0, 0, nullptr);
    }
    update();
}

Player::~Player() {
    RestoreDC(dc_, baseLevel_);
    for (HGDIOBJ obj : made_) DeleteObject(obj);
    if (baseClip_) DeleteObject(baseClip_);
}

void Player::setFit(const RECT& device, const RECT& window) {
    fit_ = true;
    fitRect_ = device;
    map_ = Map{};
    map_.wox = window.left;
    map_.woy = window.top;
    map_.wex = window.right - window.left;
    map_.wey = window.bottom - window.top;
    update();
}

void Player::setReferenceResolution(double pxPerMmX, double pxPerMmY) {
    pxPerMmX_ = pxPerMmX;
    pxPerMmY_ = pxPerMmY;
    update();
}

void Player::update() {
    const double wex = map_.wex ? map_.wex : 1, wey = map_.wey ? map_.wey : 1;
    double sx = 1, sy = 1, ox = map_.vox, oy = map_.voy;
    if (fit_) {
        sx = (fitRect_.right - fitRect_.left) / wex;
        sy = (fitRect_.bottom - fitRect_.top) / wey;
        ox = fitRect_.left;
        oy = fitRect_.top;
    } else {
        double unit = 0;  // millimetres per logical unit of a fixed mode
        switch (map_.mode) {
        case MM_LOMETRIC: unit = 0.1; break;
        case MM_HIMETRIC: unit = 0.01; break;
        case MM_LOENGLISH: unit = 0.254; break;
        case MM_HIENGLISH: unit = 0.0254; break;
        case MM_TWIPS: unit = 25.4 / 1440; break;
        case MM_ISOTROPIC:
        case MM_ANISOTROPIC:
            sx = map_.vex / wex;
            sy = map_.vey / wey;
            if (map_.mode == MM_ISOTROPIC) {
                const double m = std::min(std::abs(sx), std::abs(sy));
                sx = std::copysign(m, sx);
                sy = std::copysign(m, sy);
            }
            break;
        default: break;
        }
        if (unit > 0) {
            sx = unit * pxPerMmX_;
            sy = -unit * pxPerMmY_;
        }
    }
    const Xform page{sx, 0, 0, sy, ox - map_.wox * sx, oy - map_.woy * sy};
    full_ = map_.world.then(page).then(base_);
}

POINT Player::pt(double x, double y) const {
    return POINT{clampRound(x * full_.m11 + y * full_.m21 + full_.dx),
                 clampRound(x * full_.m12 + y * full_.m22 + full_.dy)};
}

RECT Player::box(double l, double t, double r, double b) const {
    POINT a = pt(l, t), c = pt(r, b);
    return RECT{std::min(a.x, c.x), std::min(a.y, c.y), std::max(a.x, c.x), std::max(a.y, c.y)};
}

double Player::scaleX() const { return std::hypot(full_.m11, full_.m12); }
double Player::scaleY() const { return std::hypot(full_.m21, full_.m22); }

std::vector<POINT> Player::points(const std::vector<std::pair<double, double>>& pts) const {
    std::vector<POINT> out;
    out.reserve(pts.size());
    for (const auto& [x, y] : pts) out.push_back(pt(x, y));
    return out;
}

HGDIOBJ Player::keep(HGDIOBJ obj) {
    if (obj) made_.push_back(obj);
    return obj;
}

// ---- objects ----

void Player::setObjectTableSize(size_t n) {
    table_.assign(std::min<size_t>(n, 65536), Entry{});
    free_.resize(table_.size());
    for (size_t i = 0; i < free_.size(); ++i) free_[i] = uint32_t(i);  // ascending: a heap already
}

size_t Player::freeSlot() {
    while (!free_.empty()) {
        std::pop_heap(free_.begin(), free_.end(), std::greater<>());
        const uint32_t i = free_.back();
        free_.pop_back();
        if (i < table_.size() && table_[i].type == Entry::None) return i;
    }
    if (table_.size() >= 65536) bad();
    table_.emplace_back();
    return table_.size() - 1;
}

Player::Entry* Player::entry(uint32_t index) {
    if (index >= table_.size() || table_[index].type == Entry::None) return nullptr;
    return &table_[index];
}

void Player::realizePen() {
    if (!pen_) return;
    if (pen_->stock) {
        SelectObject(dc_, pen_->made);
        return;
    }
    const LOGPEN& lp = pen_->pen;
    int width = 0;
    if (lp.lopnWidth.x > 0) width = std::clamp(clampRound(lp.lopnWidth.x * scaleX()), 1, kMaxPenWidth);
    SelectObject(dc_, keep(CreatePen(int(lp.lopnStyle), width, lp.lopnColor & 0xFFFFFF)));
}

void Player::realizeFont() {
    if (!font_) return;
    if (font_->stock) {
        SelectObject(dc_, font_->made);
        return;
    }
    LOGFONT lf = font_->font;
    // Sizes in double: the lowest int has no absolute value of its own.
    if (lf.lfHeight) {
        const int h = clampRound(std::abs(double(lf.lfHeight)) * scaleY());
        lf.lfHeight = std::clamp(h, 1, kMaxFontHeight) * (lf.lfHeight < 0 ? -1 : 1);
    }
    if (lf.lfWidth) lf.lfWidth = std::clamp(clampRound(std::abs(double(lf.lfWidth)) * scaleX()), 1, kMaxFontHeight);
    if (!aligned()) {
        // A rotating transform turns the text with it; whole turns of the
        // record's angles go first, so the sum stays an int.
        const int turn = clampRound(std::atan2(-full_.m12, full_.m11) * 1800 / std::numbers::pi);
        lf.lfEscapement = lf.lfEscapement % 3600 + turn;
        lf.lfOrientation = lf.lfOrientation % 3600 + turn;
    }
    SelectObject(dc_, keep(CreateFontIndirect(&lf)));
}

void Player::select(uint32_t index) {
    if (index & 0x80000000u) {  // a stock object (enhanced metafiles)
        HGDIOBJ stock = GetStockObject(int(index & 0x7FFFFFFF));
        if (!stock) return;
        Entry e;
        e.stock = true;
        e.made = stock;
        switch (GetObjectType(stock)) {
        case OBJ_PEN: pen_ = e; realizePen(); break;
        case OBJ_FONT: font_ = e; realizeFont(); break;
        default: SelectObject(dc_, stock); break;
        }
        return;
    }
    Entry* e = entry(index);
    if (!e) return;
    switch (e->type) {
    case Entry::Pen: pen_ = *e; realizePen(); break;
    case Entry::Font: font_ = *e; realizeFont(); break;
    case Entry::Brush: SelectObject(dc_, e->made); break;
    default: break;
    }
}

void Player::remove(uint32_t index) {
    // The device object stays until the end: it may still be selected.
    if (index >= table_.size() || table_[index].type == Entry::None) return;
    table_[index] = Entry{};
    free_.push_back(index);
    std::push_heap(free_.begin(), free_.end(), std::greater<>());
}

void Player::save() {
    if (depth_ >= 1024) return;
    SaveDC(dc_);
    saved_.push_back(Saved{map_, pen_, font_});
    ++depth_;
}

void Player::restore(int n) {
    // Counted back from the present state, or an absolute level from the
    // first; a state that was never saved leaves everything as it is, as
    // the classic player does. In 64 bits: -n of the lowest int has no int.
    const int64_t pops = n < 0 ? -int64_t(n) : (n > 0 ? int64_t(depth_) - (n - 1) : 0);
    if (pops <= 0 || pops > depth_) return;
    RestoreDC(dc_, -int(pops));
    depth_ -= int(pops);
    const Saved s = saved_[size_t(depth_)];
    saved_.resize(size_t(depth_));
    map_ = s.map;
    pen_ = s.pen;
    font_ = s.font;
    update();
}

// ---- shapes ----

void Player::rectangle(double l, double t, double r, double b) {
    if (aligned()) {
        RECT d = box(l, t, r, b);
        Rectangle(dc_, d.left, d.top, d.right, d.bottom);
    } else {
        polyline({{l, t}, {r, t}, {r, b}, {l, b}}, true);
    }
}

void Player::ellipse(double l, double t, double r, double b) {
    if (aligned()) {
        RECT d = box(l, t, r, b);
        Ellipse(dc_, d.left, d.top, d.right, d.bottom);
        return;
    }
    std::vector<std::pair<double, double>> pts;
    const double cx = (l + r) / 2, cy = (t + b) / 2, rx = (r - l) / 2, ry = (b - t) / 2;
    for (int i = 0; i < 72; ++i) {
        const double a = i * std::numbers::pi / 36;
        pts.emplace_back(cx + rx * std::cos(a), cy + ry * std::sin(a));
    }
    polyline(pts, true);
}

void Player::roundRect(double l, double t, double r, double b, double w, double h) {
    if (!aligned()) return rectangle(l, t, r, b);
    RECT d = box(l, t, r, b);
    RoundRect(dc_, d.left, d.top, d.right, d.bottom, clampRound(std::abs(w) * scaleX()),
              clampRound(std::abs(h) * scaleY()));
}

void Player::arc(int kind, double l, double t, double r, double b, double xs, double ys, double xe, double ye) {
    RECT d = box(l, t, r, b);
    POINT s = pt(xs, ys), e = pt(xe, ye);
    // In the advanced graphics mode arcs run counter-clockwise in logical
    // space, so a transform that mirrors turns them round.
    const double det = full_.m11 * full_.m22 - full_.m12 * full_.m21;
    if (map_.graphicsMode == 2 && det < 0) std::swap(s, e);
    switch (kind) {
    case 0: Arc(dc_, d.left, d.top, d.right, d.bottom, s.x, s.y, e.x, e.y); break;
    case 1: Pie(dc_, d.left, d.top, d.right, d.bottom, s.x, s.y, e.x, e.y); break;
    default: Chord(dc_, d.left, d.top, d.right, d.bottom, s.x, s.y, e.x, e.y); break;
    }
}

void Player::polyline(const std::vector<std::pair<double, double>>& pts, bool polygon) {
    auto d = points(pts);
    if (d.empty()) return;
    if (polygon) Polygon(dc_, d.data(), int(d.size()));
    else Polyline(dc_, d.data(), int(d.size()));
}

void Player::polyPolygon(const std::vector<std::pair<double, double>>& pts, const std::vector<int>& counts,
                         bool polygon) {
    auto d = points(pts);
    if (polygon) {
        PolyPolygon(dc_, d.data(), counts.data(), int(counts.size()));
        return;
    }
    size_t at = 0;
    for (int c : counts) {
        Polyline(dc_, d.data() + at, c);
        at += size_t(c);
    }
}

void Player::text(double x, double y, UINT options, const RECT* logicalRect, const Text& s,
                  const std::vector<int>* dx) {
    POINT p = pt(x, y);
    RECT r;
    if (logicalRect) r = box(logicalRect->left, logicalRect->top, logicalRect->right, logicalRect->bottom);
    std::vector<int> spacing;
    if (dx && dx->size() >= s.size()) {
        // Each character keeps its place: the running sum is scaled and the
        // steps taken from it, so no rounding piles up.
        double sum = 0;
        int placed = 0;
        for (size_t i = 0; i < s.size(); ++i) {
            sum += (*dx)[i];
            const int at = clampRound(sum * scaleX());
            spacing.push_back(at - placed);
            placed = at;
        }
    }
    ExtTextOut(dc_, p.x, p.y, options & (ETO_OPAQUE | ETO_CLIPPED), logicalRect ? &r : nullptr, s,
               spacing.empty() ? nullptr : spacing.data());
}

void Player::clipRect(double l, double t, double r, double b, bool exclude) {
    RECT d = box(l, t, r, b);
    if (exclude) ExcludeClipRect(dc_, d.left, d.top, d.right, d.bottom);
    else IntersectClipRect(dc_, d.left, d.top, d.right, d.bottom);
}

void Player::blit(Bytes dib, Bytes bits, double x, double y, double w, double h, int sx, int sy, int sw, int sh,
                  bool bottomLeftSource, DWORD rop) {
    Raster raster = decodeDib(dib, false, 0, bits);
    raster.finish();
    const int height = raster.height();
    auto bm = reinterpret_cast<HBITMAP>(gdi::detail::insertObject(raster.bitmap()));
    HDC mem = CreateCompatibleDC(dc_);
    HGDIOBJ old = SelectObject(mem, bm);
    // StretchDIBits counts a bottom-up picture's source rows from its foot.
    // A source rectangle far outside the picture shows the picture's edge
    // wherever it lies: kept to the player's reach, its corners add up
    // inside an int.
    const double top = bottomLeftSource ? double(height) - sy - sh : sy;
    POINT a = pt(x, y), b = pt(x + w, y + h);
    StretchBlt(dc_, a.x, a.y, b.x - a.x, b.y - a.y, mem, clampRound(sx), clampRound(top), clampRound(sw),
               clampRound(sh), rop);
    SelectObject(mem, old);
    DeleteDC(mem);
    DeleteObject(bm);
}

void Player::patBlt(double x, double y, double w, double h, DWORD rop) {
    RECT d = box(x, y, x + w, y + h);
    PatBlt(dc_, d.left, d.top, d.right - d.left, d.bottom - d.top, rop);
}

HBRUSH Player::dibBrush(Bytes dib, Bytes bits) {
    Raster raster = decodeDib(dib, false, 0, bits);
    raster.finish();
    auto bm = reinterpret_cast<HBITMAP>(gdi::detail::insertObject(raster.bitmap()));
    HBRUSH brush = CreatePatternBrush(bm);
    DeleteObject(bm);
    return static_cast<HBRUSH>(keep(brush));
}

}  // namespace platform::imaging::detail
