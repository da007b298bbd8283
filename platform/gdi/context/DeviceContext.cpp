// Device contexts: targets, state, mapping modes, selection, clipping and the
// bitwise combination every raster operation goes through.
#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>

#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/bitmaps/MetafileInternal.h"

namespace platform::gdi {
using namespace detail;

namespace {

// Constant-initialised, so the window core may install it from any static
// initialiser of the library.
std::atomic<ScreenProvider> screenProvider{nullptr};

std::shared_ptr<Target> screenTarget() {
    ScreenProvider provider = screenProvider.load();
    return provider ? provider() : nullptr;
}

HBITMAP stockBitmap() {
    static HBITMAP h = [] {
        HBITMAP b = CreateBitmap(1, 1, 1, 1, nullptr);
        lookupBitmap(b)->stock = true;
        return b;
    }();
    return h;
}

void resetState(DcState& st) {
    st = DcState{};
    st.pen = Held<Pen>(lookup<Pen>(GetStockObject(BLACK_PEN), Kind::Pen), GetStockObject(BLACK_PEN));
    st.brush = Held<Brush>(lookup<Brush>(GetStockObject(WHITE_BRUSH), Kind::Brush), GetStockObject(WHITE_BRUSH));
    st.font = Held<Font>(lookup<Font>(GetStockObject(SYSTEM_FONT), Kind::Font), GetStockObject(SYSTEM_FONT));
}

HDC makeDc(std::shared_ptr<Dc> dc) {
    resetState(dc->st);
    if (dc->memory) dc->st.bitmap = Held<Bitmap>(lookupBitmap(stockBitmap()), stockBitmap());
    return reinterpret_cast<HDC>(insertObject(std::move(dc)));
}

double roundHalfAway(double v) { return v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5); }

// Device coordinates stay far inside 32 bits whatever the mapping does.
int32_t toInt(double v) { return int32_t(std::clamp(roundHalfAway(v), -1073741824.0, 1073741824.0)); }

// Fixed mapping modes: logical units per inch.
int unitsPerInch(int mode) {
    switch (mode) {
    case MM_LOMETRIC: return 254;
    case MM_HIMETRIC: return 2540;
    case MM_LOENGLISH: return 100;
    case MM_HIENGLISH: return 1000;
    case MM_TWIPS: return 1440;
    default: return 0;
    }
}

void fixIsotropic(Dc& dc) {
    auto& s = dc.st;
    if (s.mapMode != MM_ISOTROPIC) return;
    // Both axes take the smaller scale, keeping the signs.
    double sx = std::abs(double(s.vExt.cx) / s.wExt.cx) * 1.0 / dc.dpiX;
    double sy = std::abs(double(s.vExt.cy) / s.wExt.cy) * 1.0 / dc.dpiY;
    if (sx < sy) {
        int cy = int(roundHalfAway(double(s.wExt.cy) * s.vExt.cx / s.wExt.cx * dc.dpiY / dc.dpiX));
        s.vExt.cy = s.vExt.cy < 0 ? -std::abs(cy) : std::abs(cy);
    } else if (sy < sx) {
        int cx = int(roundHalfAway(double(s.wExt.cx) * s.vExt.cy / s.wExt.cy * dc.dpiX / dc.dpiY));
        s.vExt.cx = s.vExt.cx < 0 ? -std::abs(cx) : std::abs(cx);
    }
    if (s.vExt.cx == 0) s.vExt.cx = 1;
    if (s.vExt.cy == 0) s.vExt.cy = 1;
}

// The origins and extents share their setters' and getters' rules; only the
// field and the name the recording shows differ.
BOOL setOrigin(HDC h, const char* name, uint32_t type, POINT DcState::*field, int x, int y, POINT* old) {
    auto dc = lookupAnyDc(h);
    if (!dc) return 0;
    rec(*dc, name, x, y);
    if (dc->meta) dc->meta->record(type, {x, y});
    if (old) *old = dc->st.*field;
    dc->st.*field = POINT{x, y};
    return 1;
}

BOOL setExtent(HDC h, const char* name, uint32_t type, SIZE DcState::*field, int cx, int cy, SIZE* old) {
    auto dc = lookupAnyDc(h);
    if (!dc) return 0;
    rec(*dc, name, cx, cy);
    if (dc->meta) dc->meta->record(type, {cx, cy});
    if (old) *old = dc->st.*field;
    // Only the scalable modes take extents; the others ignore them.
    if (dc->st.mapMode < MM_ISOTROPIC) return 1;
    if (cx == 0 || cy == 0) return 0;
    dc->st.*field = SIZE{cx, cy};
    fixIsotropic(*dc);
    return 1;
}

// The text and background colours: a colour keeps its RGB part only.
COLORREF setColour(HDC h, const char* name, uint32_t type, COLORREF DcState::*field, COLORREF c) {
    auto dc = lookupAnyDc(h);
    if (!dc) return CLR_INVALID;
    rec(*dc, name, unsigned(c));
    if (dc->meta) dc->meta->record(type, {int32_t(c & 0xFFFFFF)});
    COLORREF old = dc->st.*field;
    dc->st.*field = c & 0xFFFFFF;
    return old;
}

COLORREF colourOf(HDC h, COLORREF DcState::*field) {
    auto dc = lookupAnyDc(h);
    return dc ? dc->st.*field : CLR_INVALID;
}

template <class T>
BOOL getState(HDC h, T DcState::*field, T* out) {
    auto dc = lookupAnyDc(h);
    if (!dc || !out) return 0;
    *out = dc->st.*field;
    return 1;
}

}  // namespace

namespace detail {

Dc::~Dc() {
    if (auto* b = bitmap(); b && b->owner == this) b->owner = nullptr;
}

cairo_surface_t* Dc::surface() const {
    if (memory) return st.bitmap.obj ? st.bitmap->surface.get() : nullptr;
    return target ? target->surface() : nullptr;
}
int Dc::width() const { return memory ? (st.bitmap.obj ? st.bitmap->width : 0) : target->width(); }
int Dc::height() const { return memory ? (st.bitmap.obj ? st.bitmap->height : 0) : target->height(); }
bool Dc::hasPixels() const {
    cairo_surface_t* s = surface();
    return s && cairo_surface_get_type(s) == CAIRO_SURFACE_TYPE_IMAGE;
}

POINT Dc::toDevice(int x, int y) const {
    return POINT{toInt(fx(x)), toInt(fy(y))};
}
POINT Dc::toLogical(int x, int y) const {
    double lx = (x - st.vOrg.x) / scaleX() + st.wOrg.x;
    double ly = (y - st.vOrg.y) / scaleY() + st.wOrg.y;
    return POINT{toInt(lx), toInt(ly)};
}
RECT Dc::toDevice(const RECT& r) const {
    POINT a = toDevice(r.left, r.top), b = toDevice(r.right, r.bottom);
    return RECT{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}
int Dc::widthToDevice(int w) const { return toInt(std::abs(w * scaleX())); }
COLORREF Dc::mapColor(COLORREF c) const {
    c &= 0xFFFFFF;
    if (!mono()) return c;
    return isMonoColor(c) ? 0xFFFFFF : 0;
}

SharedDrawing::SharedDrawing(Dc& dc, cairo_surface_t* surface) : dc_(dc) {
    if (!dc.drawing || cairo_get_target(dc.drawing.get()) != surface ||
        cairo_status(dc.drawing.get()) != CAIRO_STATUS_SUCCESS)
        dc.drawing = contextOn(surface);
    cr_ = dc.drawing.get();
    cairo_save(cr_);
}

SharedDrawing::~SharedDrawing() {
    // Restoring leaves the path: a later call must not find this one's.
    cairo_new_path(cr_);
    cairo_restore(cr_);
    // A context left in error stays in it: the next call starts a new one.
    if (cairo_status(cr_) != CAIRO_STATUS_SUCCESS && dc_.drawing.get() == cr_) dc_.drawing.reset();
}

bool clipKeepsWhole(Dc& dc, const RECT& r) {
    if (!dc.st.clip) return true;
    RECT on;
    const RECT surface{0, 0, dc.width(), dc.height()};
    if (!IntersectRect(&on, &r, &surface)) return true;
    return dc.st.clip->within(on) == RegionData::rect(on.left, on.top, on.right, on.bottom);
}

void applyClip(cairo_t* cr, const Dc& dc) {
    if (!dc.st.clip) return;
    cairo_new_path(cr);
    for (auto& b : dc.st.clip->bands)
        for (auto& s : b.spans) cairo_rectangle(cr, s.first, b.top, s.second - s.first, b.bottom - b.top);
    cairo_clip(cr);
}

uint32_t rop2Apply(int rop2, uint32_t p, uint32_t d) {
    // The 16 modes are the 16 boolean functions of pen and destination.
    switch (rop2) {
    case R2_BLACK: return 0;
    case R2_NOTMERGEPEN: return ~(p | d);
    case R2_MASKNOTPEN: return ~p & d;
    case R2_NOTCOPYPEN: return ~p;
    case R2_MASKPENNOT: return p & ~d;
    case R2_NOT: return ~d;
    case R2_XORPEN: return p ^ d;
    case R2_NOTMASKPEN: return ~(p & d);
    case R2_MASKPEN: return p & d;
    case R2_NOTXORPEN: return ~(p ^ d);
    case R2_NOP: return d;
    case R2_MERGENOTPEN: return ~p | d;
    case R2_MERGEPENNOT: return p | ~d;
    case R2_MERGEPEN: return p | d;
    case R2_WHITE: return 0xFFFFFFFF;
    default: return p;  // R2_COPYPEN
    }
}

uint32_t rop3Apply(DWORD rop, uint32_t p, uint32_t s, uint32_t d) {
    // Bit i of the operation code's third byte is the result for
    // pattern/source/destination bits (i >> 2, i >> 1, i) & 1.
    uint32_t code = (rop >> 16) & 0xFF, r = 0;
    for (int i = 0; i < 8; ++i) {
        if (!(code & (1u << i))) continue;
        r |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
    }
    return r;
}

// The six classic 8x8 hatch patterns as masks.
static cairo_surface_t* hatchMask(int hatch) {
    static const std::array<cairo_surface_t*, 6> masks = [] {
        std::array<cairo_surface_t*, 6> m{};
        for (int k = 0; k < 6; ++k) {
            m[size_t(k)] = cairo_image_surface_create(CAIRO_FORMAT_A8, 8, 8);
            cairo_surface_flush(m[size_t(k)]);
            uint8_t* d = cairo_image_surface_get_data(m[size_t(k)]);
            int stride = cairo_image_surface_get_stride(m[size_t(k)]);
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 8; ++x) {
                    bool on = false;
                    switch (k) {
                    case HS_HORIZONTAL: on = y == 7; break;
                    case HS_VERTICAL: on = x == 7; break;
                    case HS_FDIAGONAL: on = x == y; break;
                    case HS_BDIAGONAL: on = x == 7 - y; break;
                    case HS_CROSS: on = x == 7 || y == 7; break;
                    case HS_DIAGCROSS: on = x == y || x == 7 - y; break;
                    }
                    d[y * stride + x] = on ? 255 : 0;
                }
            cairo_surface_mark_dirty(m[size_t(k)]);
        }
        return m;
    }();
    return masks[size_t(hatch)];
}

bool setBrushSource(cairo_t* cr, Dc& dc, const Brush& b) {
    switch (b.style) {
    case BS_NULL: return false;
    case BS_PATTERN: {
        cairo_surface_t* src = b.pattern.get();
        CairoSurface tmp;
        if (b.patternMono != dc.mono()) {
            // Monochrome patterns on colour take the text colour for black,
            // the background colour for white.
            int w = cairo_image_surface_get_width(src), h = cairo_image_surface_get_height(src);
            tmp = newImage(w, h);
            cairo_surface_flush(src);
            cairo_surface_flush(tmp.get());
            for (int y = 0; y < h; ++y) {
                auto* s = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(src) + y * cairo_image_surface_get_stride(src));
                auto* t = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(tmp.get()) + y * cairo_image_surface_get_stride(tmp.get()));
                for (int x = 0; x < w; ++x) {
                    uint32_t px = s[x] & 0xFFFFFF;
                    // A colour pattern on a monochrome bitmap goes black or
                    // white by intensity.
                    if (!b.patternMono) t[x] = isMonoColor(fromPixel(px)) ? 0xFFFFFF : 0;
                    else t[x] = px ? toPixel(dc.st.bkColor) : toPixel(dc.st.textColor);
                }
            }
            cairo_surface_mark_dirty(tmp.get());
            src = tmp.get();
        }
        CairoPattern p(cairo_pattern_create_for_surface(src));
        cairo_pattern_set_extend(p.get(), CAIRO_EXTEND_REPEAT);
        cairo_pattern_set_filter(p.get(), CAIRO_FILTER_NEAREST);
        cairo_matrix_t m;
        cairo_matrix_init_translate(&m, -dc.st.brushOrg.x, -dc.st.brushOrg.y);
        cairo_pattern_set_matrix(p.get(), &m);
        cairo_set_source(cr, p.get());
        return true;
    }
    default:
        setSourceColor(cr, dc.mapColor(b.color));
        return true;
    }
}

void fillWithBrush(cairo_t* cr, Dc& dc, const Brush& b, cairo_fill_rule_t rule) {
    cairo_set_fill_rule(cr, rule);
    if (b.style == BS_HATCHED) {
        cairo_save(cr);
        cairo_clip(cr);
        if (dc.st.bkMode == OPAQUE) {
            setSourceColor(cr, dc.mapColor(dc.st.bkColor));
            cairo_paint(cr);
        }
        setSourceColor(cr, dc.mapColor(b.color));
        CairoPattern m(cairo_pattern_create_for_surface(hatchMask(b.hatch)));
        cairo_pattern_set_extend(m.get(), CAIRO_EXTEND_REPEAT);
        cairo_pattern_set_filter(m.get(), CAIRO_FILTER_NEAREST);
        cairo_matrix_t mx;
        cairo_matrix_init_translate(&mx, -dc.st.brushOrg.x, -dc.st.brushOrg.y);
        cairo_pattern_set_matrix(m.get(), &mx);
        cairo_mask(cr, m.get());
        cairo_restore(cr);
        cairo_new_path(cr);
        return;
    }
    if (!setBrushSource(cr, dc, b)) {
        cairo_new_path(cr);
        return;
    }
    cairo_fill(cr);
}

static bool clampBox(const Dc& dc, RECT& box) {
    box.left = std::max(box.left, 0);
    box.top = std::max(box.top, 0);
    box.right = std::min(box.right, dc.width());
    box.bottom = std::min(box.bottom, dc.height());
    if (dc.st.clip) {
        RECT c = dc.st.clip->box();
        if (!IntersectRect(&box, &box, &c)) return false;
    }
    return box.right > box.left && box.bottom > box.top;
}

void drawShape(Dc& dc, RECT box, bool useRop2, const std::function<void(cairo_t*)>& draw, bool boxBounds,
               bool boxCovered) {
    cairo_surface_t* surface = dc.surface();
    if (!surface) return;
    bool direct = !useRop2 || dc.st.rop2 == R2_COPYPEN || !dc.hasPixels();
    Access access(dc, true, boxBounds ? &box : nullptr, boxCovered && direct);
    if (direct) {
        SharedDrawing cr(dc, surface);
        applyClip(cr.get(), dc);
        cairo_set_antialias(cr.get(), CAIRO_ANTIALIAS_NONE);
        draw(cr.get());
        return;
    }
    if (!clampBox(dc, box)) return;
    int w = box.right - box.left, h = box.bottom - box.top;
    // The shape in its own colours on a transparent scratch image; every
    // covered pixel then combines with the destination.
    CairoSurface scratch(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h));
    {
        CairoContext cr = contextOn(scratch.get());
        cairo_translate(cr.get(), -box.left, -box.top);
        applyClip(cr.get(), dc);
        cairo_set_antialias(cr.get(), CAIRO_ANTIALIAS_NONE);
        draw(cr.get());
    }
    cairo_surface_flush(scratch.get());
    cairo_surface_flush(surface);
    uint8_t* sd = cairo_image_surface_get_data(scratch.get());
    int ss = cairo_image_surface_get_stride(scratch.get());
    uint8_t* dd = cairo_image_surface_get_data(surface);
    int ds = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < h; ++y) {
        auto* s = reinterpret_cast<uint32_t*>(sd + size_t(y) * ss);
        auto* d = reinterpret_cast<uint32_t*>(dd + size_t(y + box.top) * ds) + box.left;
        for (int x = 0; x < w; ++x)
            if ((s[x] >> 24) >= 128) d[x] = rop2Apply(dc.st.rop2, s[x], d[x]) & 0xFFFFFF;
    }
    cairo_surface_mark_dirty(surface);
}

// Whether an operand matters: bit is 1 for the destination, 2 for the
// source, 4 for the pattern (its weight in the operation's truth table).
static bool ropUses(DWORD rop, int bit) {
    uint32_t c = (rop >> 16) & 0xFF;
    uint32_t mask = bit == 4 ? 0x0F : bit == 2 ? 0x33 : 0x55;
    return ((c >> bit) & mask) != (c & mask);
}

void ropRect(Dc& dc, RECT dst, cairo_surface_t* source, DWORD rop) {
    cairo_surface_t* surface = dc.surface();
    if (!surface || dst.right <= dst.left || dst.bottom <= dst.top) return;
    // A plain copy of an opaque source, a solid pattern, black and white
    // write every pixel whatever it held.
    const bool covers = (rop == SRCCOPY && source && cairo_surface_get_content(source) == CAIRO_CONTENT_COLOR) ||
                        rop == BLACKNESS || rop == WHITENESS ||
                        (rop == PATCOPY && !source && dc.st.brush.obj && dc.st.brush->style == BS_SOLID);
    Access access(dc, true, &dst, covers);
    bool usesP = ropUses(rop, 4), usesD = ropUses(rop, 1);
    int fullW = dst.right - dst.left, fullH = dst.bottom - dst.top;
    if (!dc.hasPixels() || (rop == SRCCOPY && source) || (rop == PATCOPY && !source) || rop == BLACKNESS ||
        rop == WHITENESS) {
        // Plain copies paint; that is also all a surface without pixels can do.
        CairoContext cr = contextOn(surface);
        applyClip(cr.get(), dc);
        cairo_rectangle(cr.get(), dst.left, dst.top, fullW, fullH);
        if (source) {
            cairo_set_source_surface(cr.get(), source, dst.left, dst.top);
            cairo_fill(cr.get());
        } else if (rop == BLACKNESS || rop == WHITENESS) {
            setSourceColor(cr.get(), rop == BLACKNESS ? 0 : 0xFFFFFF);
            cairo_fill(cr.get());
        } else if (dc.st.brush.obj) {
            cairo_set_antialias(cr.get(), CAIRO_ANTIALIAS_NONE);
            fillWithBrush(cr.get(), dc, *dc.st.brush.obj, CAIRO_FILL_RULE_WINDING);
        }
        return;
    }
    RECT box = dst;
    if (!clampBox(dc, box)) return;
    int w = box.right - box.left, h = box.bottom - box.top;
    CairoSurface pat;
    if (usesP) {
        pat = newImage(w, h);
        CairoContext cr = contextOn(pat.get());
        cairo_translate(cr.get(), -box.left, -box.top);
        cairo_set_antialias(cr.get(), CAIRO_ANTIALIAS_NONE);
        cairo_rectangle(cr.get(), box.left, box.top, w, h);
        if (dc.st.brush.obj && dc.st.brush->style != BS_NULL)
            fillWithBrush(cr.get(), dc, *dc.st.brush.obj, CAIRO_FILL_RULE_WINDING);
        cr.reset();
        cairo_surface_flush(pat.get());
    }
    // The result goes to a copy of the destination, then back through the
    // clip.
    CairoSurface result(cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h));
    {
        CairoContext cr = contextOn(result.get());
        if (usesD) cairo_set_source_surface(cr.get(), surface, -box.left, -box.top);
        else cairo_set_source_rgb(cr.get(), 0, 0, 0);
        cairo_set_operator(cr.get(), CAIRO_OPERATOR_SOURCE);
        cairo_paint(cr.get());
    }
    cairo_surface_flush(result.get());
    if (source) cairo_surface_flush(source);
    uint8_t* rd = cairo_image_surface_get_data(result.get());
    int rs = cairo_image_surface_get_stride(result.get());
    for (int y = 0; y < h; ++y) {
        auto* r = reinterpret_cast<uint32_t*>(rd + size_t(y) * rs);
        const uint32_t* s = source ? reinterpret_cast<const uint32_t*>(
            cairo_image_surface_get_data(source) + size_t(y + box.top - dst.top) * cairo_image_surface_get_stride(source)) + (box.left - dst.left) : nullptr;
        const uint32_t* p = pat ? reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(pat.get()) + size_t(y) * cairo_image_surface_get_stride(pat.get())) : nullptr;
        for (int x = 0; x < w; ++x)
            r[x] = rop3Apply(rop, p ? p[x] : 0, s ? s[x] : 0, r[x]) & 0xFFFFFF;
    }
    cairo_surface_mark_dirty(result.get());
    CairoContext cr = contextOn(surface);
    applyClip(cr.get(), dc);
    cairo_set_source_surface(cr.get(), result.get(), box.left, box.top);
    cairo_set_operator(cr.get(), CAIRO_OPERATOR_SOURCE);
    cairo_rectangle(cr.get(), box.left, box.top, w, h);
    cairo_fill(cr.get());
}

}  // namespace detail

// ---- creation ----

HDC CreateCompatibleDC(HDC ref) {
    auto dc = std::make_shared<Dc>();
    dc->memory = true;
    if (ref) {
        auto r = lookupDc(ref);
        if (!r) return nullptr;
        dc->dpiX = r->dpiX;
        dc->dpiY = r->dpiY;
    } else if (auto screen = screenTarget()) {
        dc->dpiX = screen->dpiX();
        dc->dpiY = screen->dpiY();
    }
    return makeDc(dc);
}

HDC CreateTargetDC(std::shared_ptr<Target> target) {
    if (!target || !target->surface()) return nullptr;
    auto dc = std::make_shared<Dc>();
    dc->dpiX = target->dpiX();
    dc->dpiY = target->dpiY();
    dc->target = std::move(target);
    return makeDc(dc);
}

HDC detail::makeRecordingDc(std::shared_ptr<MetaRecorder> recorder, int dpiX, int dpiY) {
    auto dc = std::make_shared<Dc>();
    dc->dpiX = std::max(dpiX, 1);
    dc->dpiY = std::max(dpiY, 1);
    dc->meta = std::move(recorder);
    return makeDc(dc);
}

std::shared_ptr<Dc> detail::lookupRecordingDc(HDC h) {
    auto dc = lookupAnyDc(h);
    return dc && dc->meta ? dc : nullptr;
}

HDC GetDC(std::nullptr_t) { return CreateTargetDC(screenTarget()); }
void SetScreenProvider(ScreenProvider provider) { screenProvider.store(provider); }
int ReleaseDC(std::nullptr_t, HDC dc) { return DeleteDC(dc); }

BOOL DeleteDC(HDC h) {
    if (!lookupDc(h)) return 0;
    return removeObject(h) ? 1 : 0;
}

HDC CreateRecordingDC(int w, int h, int dpi) {
    auto dc = std::make_shared<Dc>();
    dc->memory = true;
    dc->dpiX = dc->dpiY = dpi;
    dc->recorder = std::make_shared<std::vector<std::string>>();
    HDC hdc = makeDc(dc);
    HBITMAP bm = CreateBitmap(w, h, 1, 32, nullptr);
    auto b = lookupBitmap(bm);
    {
        CairoContext cr = contextOn(b->surface.get());
        cairo_set_source_rgb(cr.get(), 1, 1, 1);
        cairo_paint(cr.get());
    }
    // The context owns its bitmap: it goes when the handle is deleted.
    dc->st.bitmap = Held<Bitmap>(b, bm);
    b->owner = dc.get();
    removeObject(bm);
    dc->st.bitmap.handle = nullptr;
    return hdc;
}

std::vector<std::string> GetRecordedCalls(HDC h) {
    auto dc = lookupDc(h);
    if (!dc || !dc->recorder) return {};
    return *dc->recorder;
}

void ClearRecordedCalls(HDC h) {
    auto dc = lookupDc(h);
    if (dc && dc->recorder) dc->recorder->clear();
}

BOOL SetCallLog(HDC h, CallLog log) {
    auto dc = lookupDc(h);
    if (!dc) return 0;
    dc->recorder = std::move(log);
    return 1;
}

int GetDeviceCaps(HDC h, int index) {
    auto dc = lookupAnyDc(h);
    return dc ? deviceCaps(*dc, index) : 0;
}

int detail::deviceCaps(Dc& context, int index) {
    Dc* dc = &context;
    if (dc->meta) return dc->meta->deviceCaps(index);
    int w = dc->memory ? dc->width() : dc->target->width();
    int hgt = dc->memory ? dc->height() : dc->target->height();
    if (dc->memory && dc->bitmap() && dc->bitmap()->stock) {
        // A fresh memory context reports the screen it is compatible with.
        if (auto screen = screenTarget()) {
            w = screen->width();
            hgt = screen->height();
        }
    }
    switch (index) {
    case TECHNOLOGY: return dc->target && dc->target->isPrinter() ? DT_RASPRINTER : DT_RASDISPLAY;
    case HORZRES: return w;
    case VERTRES: return hgt;
    case HORZSIZE: return MulDiv(w, 254, dc->dpiX * 10);
    case VERTSIZE: return MulDiv(hgt, 254, dc->dpiY * 10);
    case LOGPIXELSX: return dc->dpiX;
    case LOGPIXELSY: return dc->dpiY;
    case BITSPIXEL: return dc->memory ? (dc->mono() ? 1 : 32) : dc->target->bitsPixel();
    case PLANES: return 1;
    case NUMCOLORS: return -1;
    case PHYSICALWIDTH: return dc->target ? dc->target->physicalWidth() : w;
    case PHYSICALHEIGHT: return dc->target ? dc->target->physicalHeight() : hgt;
    case PHYSICALOFFSETX: return dc->target ? dc->target->physicalOffsetX() : 0;
    case PHYSICALOFFSETY: return dc->target ? dc->target->physicalOffsetY() : 0;
    default: return 0;
    }
}

// ---- state ----

int SaveDC(HDC h) {
    auto dc = lookupAnyDc(h);
    if (!dc) return 0;
    rec(*dc, "SaveDC");
    if (dc->meta) dc->meta->record(emr::EMR_SAVEDC, {});
    dc->saved.push_back(dc->st);
    return int(dc->saved.size());
}

BOOL RestoreDC(HDC h, int saved) {
    auto dc = lookupAnyDc(h);
    if (!dc) return 0;
    rec(*dc, "RestoreDC", saved);
    int n = int(dc->saved.size());
    int level = saved < 0 ? n + 1 + saved : saved;
    if (level < 1 || level > n) return 0;
    // The record counts back from the present level, as the player does.
    if (dc->meta) dc->meta->record(emr::EMR_RESTOREDC, {level - n - 1});
    Bitmap* before = dc->bitmap();
    dc->st = dc->saved[size_t(level - 1)];
    dc->saved.resize(size_t(level - 1));
    if (before && before != dc->bitmap() && before->owner == dc.get()) before->owner = nullptr;
    if (dc->bitmap()) dc->bitmap()->owner = dc.get();
    return 1;
}

HGDIOBJ SelectObject(HDC h, HGDIOBJ obj) {
    auto dc = lookupAnyDc(h);
    auto o = lookupObject(obj);
    if (!dc || !o) return nullptr;
    rec(*dc, "SelectObject", static_cast<const void*>(obj));
    if (dc->meta && !dc->meta->select(obj, *o)) return nullptr;
    auto& st = dc->st;
    HGDIOBJ prev = nullptr;
    switch (o->kind) {
    case Kind::Pen:
        prev = st.pen.handle;
        st.pen = Held<Pen>(std::static_pointer_cast<Pen>(o), obj);
        return prev;
    case Kind::Brush:
        prev = st.brush.handle;
        st.brush = Held<Brush>(std::static_pointer_cast<Brush>(o), obj);
        return prev;
    case Kind::Font:
        prev = st.font.handle;
        st.font = Held<Font>(std::static_pointer_cast<Font>(o), obj);
        return prev;
    case Kind::Bitmap: {
        auto bm = std::static_pointer_cast<Bitmap>(o);
        if (!dc->memory) return nullptr;
        // A bitmap lives in one context at a time.
        if (!bm->stock && bm->owner && bm->owner != dc.get()) return nullptr;
        if (!st.bitmap.handle && st.bitmap.obj && !st.bitmap->stock) return nullptr;  // owned (recording)
        prev = st.bitmap.handle;
        if (st.bitmap.obj && st.bitmap->owner == dc.get()) st.bitmap->owner = nullptr;
        st.bitmap = Held<Bitmap>(bm, obj);
        if (!bm->stock) bm->owner = dc.get();
        return prev;
    }
    case Kind::Region: {
        int kind = SelectClipRgn(h, static_cast<HRGN>(obj));
        return reinterpret_cast<HGDIOBJ>(uintptr_t(kind));
    }
    default: return nullptr;
    }
}

HGDIOBJ GetCurrentObject(HDC h, UINT type) {
    auto dc = lookupAnyDc(h);
    if (!dc) return nullptr;
    switch (type) {
    case OBJ_PEN: return dc->st.pen.handle;
    case OBJ_BRUSH: return dc->st.brush.handle;
    case OBJ_FONT: return dc->st.font.handle;
    case OBJ_BITMAP: return dc->st.bitmap.handle;
    default: return nullptr;
    }
}

// ---- mapping ----

int SetMapMode(HDC h, int mode) {
    auto dc = lookupAnyDc(h);
    if (!dc || mode < MM_TEXT || mode > MM_ANISOTROPIC) return 0;
    rec(*dc, "SetMapMode", mode);
    if (dc->meta) dc->meta->record(emr::EMR_SETMAPMODE, {mode});
    auto& s = dc->st;
    int old = s.mapMode;
    s.mapMode = mode;
    if (mode == MM_TEXT) {
        s.wExt = s.vExt = SIZE{1, 1};
    } else if (int upi = unitsPerInch(mode)) {
        // Exact ratios of the device resolution, y growing upwards.
        s.wExt = SIZE{upi, upi};
        s.vExt = SIZE{dc->dpiX, -dc->dpiY};
    } else if (old < MM_ISOTROPIC) {
        // Switching into a scalable mode keeps the current scale.
        if (old == MM_TEXT) {
            s.wExt = s.vExt = SIZE{1, 1};
        }
        fixIsotropic(*dc);
    }
    return old;
}

int GetMapMode(HDC h) {
    auto dc = lookupAnyDc(h);
    return dc ? dc->st.mapMode : 0;
}

BOOL SetWindowOrgEx(HDC h, int x, int y, POINT* old) {
    return setOrigin(h, "SetWindowOrgEx", emr::EMR_SETWINDOWORGEX, &DcState::wOrg, x, y, old);
}
BOOL SetViewportOrgEx(HDC h, int x, int y, POINT* old) {
    return setOrigin(h, "SetViewportOrgEx", emr::EMR_SETVIEWPORTORGEX, &DcState::vOrg, x, y, old);
}
BOOL OffsetWindowOrgEx(HDC h, int dx, int dy, POINT* old) {
    auto dc = lookupDc(h);
    if (!dc) return 0;
    return SetWindowOrgEx(h, dc->st.wOrg.x + dx, dc->st.wOrg.y + dy, old);
}
BOOL OffsetViewportOrgEx(HDC h, int dx, int dy, POINT* old) {
    auto dc = lookupDc(h);
    if (!dc) return 0;
    return SetViewportOrgEx(h, dc->st.vOrg.x + dx, dc->st.vOrg.y + dy, old);
}
BOOL SetWindowExtEx(HDC h, int cx, int cy, SIZE* old) {
    return setExtent(h, "SetWindowExtEx", emr::EMR_SETWINDOWEXTEX, &DcState::wExt, cx, cy, old);
}
BOOL SetViewportExtEx(HDC h, int cx, int cy, SIZE* old) {
    return setExtent(h, "SetViewportExtEx", emr::EMR_SETVIEWPORTEXTEX, &DcState::vExt, cx, cy, old);
}
BOOL GetWindowOrgEx(HDC h, POINT* p) { return getState(h, &DcState::wOrg, p); }
BOOL GetViewportOrgEx(HDC h, POINT* p) { return getState(h, &DcState::vOrg, p); }
BOOL GetWindowExtEx(HDC h, SIZE* s) { return getState(h, &DcState::wExt, s); }
BOOL GetViewportExtEx(HDC h, SIZE* s) { return getState(h, &DcState::vExt, s); }
BOOL LPtoDP(HDC h, POINT* pts, int count) {
    auto dc = lookupAnyDc(h);
    if (!dc || (!pts && count)) return 0;
    for (int i = 0; i < count; ++i) pts[i] = dc->toDevice(pts[i].x, pts[i].y);
    return 1;
}
BOOL DPtoLP(HDC h, POINT* pts, int count) {
    auto dc = lookupAnyDc(h);
    if (!dc || (!pts && count)) return 0;
    for (int i = 0; i < count; ++i) pts[i] = dc->toLogical(pts[i].x, pts[i].y);
    return 1;
}

// ---- attributes ----

// A record type of 0: the call has none and fails on a metafile context.
#define VLK_ATTRIBUTE(Setter, Getter, Type, field, check, type)      \
    Type Setter(HDC h, Type v) {                                     \
        auto dc = (type) ? lookupAnyDc(h) : lookupDc(h);             \
        if (!dc || !(check)) return 0;                               \
        rec(*dc, #Setter, v);                                        \
        if (dc->meta) dc->meta->record(type, {int32_t(v)});          \
        Type old = dc->st.field;                                     \
        dc->st.field = v;                                            \
        return old;                                                  \
    }                                                                \
    Type Getter(HDC h) {                                             \
        auto dc = lookupAnyDc(h);                                    \
        return dc ? dc->st.field : 0;                                \
    }
VLK_ATTRIBUTE(SetBkMode, GetBkMode, int, bkMode, v == TRANSPARENT || v == OPAQUE, emr::EMR_SETBKMODE)
VLK_ATTRIBUTE(SetROP2, GetROP2, int, rop2, v >= R2_BLACK && v <= R2_WHITE, emr::EMR_SETROP2)
VLK_ATTRIBUTE(SetPolyFillMode, GetPolyFillMode, int, fillMode, v == ALTERNATE || v == WINDING, emr::EMR_SETPOLYFILLMODE)
VLK_ATTRIBUTE(SetStretchBltMode, GetStretchBltMode, int, stretchMode, v >= BLACKONWHITE && v <= HALFTONE,
              emr::EMR_SETSTRETCHBLTMODE)
VLK_ATTRIBUTE(SetTextCharacterExtra, GetTextCharacterExtra, int, charExtra, true, 0u)
#undef VLK_ATTRIBUTE

COLORREF SetTextColor(HDC h, COLORREF c) { return setColour(h, "SetTextColor", emr::EMR_SETTEXTCOLOR, &DcState::textColor, c); }
COLORREF GetTextColor(HDC h) { return colourOf(h, &DcState::textColor); }
COLORREF SetBkColor(HDC h, COLORREF c) { return setColour(h, "SetBkColor", emr::EMR_SETBKCOLOR, &DcState::bkColor, c); }
COLORREF GetBkColor(HDC h) { return colourOf(h, &DcState::bkColor); }
UINT SetTextAlign(HDC h, UINT align) {
    auto dc = lookupAnyDc(h);
    if (!dc) return 0xFFFFFFFF;
    rec(*dc, "SetTextAlign", align);
    if (dc->meta) dc->meta->record(emr::EMR_SETTEXTALIGN, {int32_t(align)});
    UINT old = dc->st.textAlign;
    dc->st.textAlign = align;
    return old;
}
UINT GetTextAlign(HDC h) {
    auto dc = lookupAnyDc(h);
    return dc ? dc->st.textAlign : 0xFFFFFFFF;
}
BOOL SetBrushOrgEx(HDC h, int x, int y, POINT* old) {
    return setOrigin(h, "SetBrushOrgEx", emr::EMR_SETBRUSHORGEX, &DcState::brushOrg, x, y, old);
}
BOOL GetCurrentPositionEx(HDC h, POINT* p) { return getState(h, &DcState::pos, p); }

// ---- clipping ----

int SelectClipRgn(HDC h, HRGN rgn) { return ExtSelectClipRgn(h, rgn, RGN_COPY); }

int ExtSelectClipRgn(HDC h, HRGN rgn, int mode) {
    auto dc = lookupDc(h);
    if (!dc) return ERROR;
    auto r = rgn ? lookup<Region>(rgn, Kind::Region) : nullptr;
    // The region's rectangles go with its handle, so a recording shows
    // where the clip lies after the region is gone.
    if (r) rec(*dc, "ExtSelectClipRgn", static_cast<const void*>(rgn), mode, r->data.rects());
    else rec(*dc, "ExtSelectClipRgn", static_cast<const void*>(rgn), mode);
    auto& clip = dc->st.clip;
    if (!rgn) {
        if (mode != RGN_COPY) return ERROR;
        clip.reset();
        return SIMPLEREGION;
    }
    if (!r || mode < RGN_AND || mode > RGN_COPY) return ERROR;
    RegionData whole = RegionData::rect(0, 0, dc->width(), dc->height());
    const RegionData& cur = clip ? *clip : whole;
    if (mode == RGN_COPY) {
        clip = r->data;
        return clip->kind();
    }
    // Within the layer's bound: the clip stays when the result would not.
    auto combined = RegionData::combineWithin(cur, r->data, mode);
    if (!combined) return ERROR;
    clip = std::move(*combined);
    return clip->kind();
}

int IntersectClipRect(HDC h, int l, int t, int r, int b) {
    auto dc = lookupDc(h);
    if (!dc) return ERROR;
    rec(*dc, "IntersectClipRect", l, t, r, b);
    RECT d = dc->toDevice(RECT{l, t, r, b});
    RegionData rr = RegionData::rect(d.left, d.top, d.right, d.bottom);
    RegionData whole = RegionData::rect(0, 0, dc->width(), dc->height());
    dc->st.clip = RegionData::combine(dc->st.clip ? *dc->st.clip : whole, rr, RGN_AND);
    return dc->st.clip->kind();
}

int ExcludeClipRect(HDC h, int l, int t, int r, int b) {
    auto dc = lookupDc(h);
    if (!dc) return ERROR;
    rec(*dc, "ExcludeClipRect", l, t, r, b);
    RECT d = dc->toDevice(RECT{l, t, r, b});
    RegionData rr = RegionData::rect(d.left, d.top, d.right, d.bottom);
    RegionData whole = RegionData::rect(0, 0, dc->width(), dc->height());
    dc->st.clip = RegionData::combine(dc->st.clip ? *dc->st.clip : whole, rr, RGN_DIFF);
    return dc->st.clip->kind();
}

int OffsetClipRgn(HDC h, int dx, int dy) {
    auto dc = lookupDc(h);
    if (!dc) return ERROR;
    if (!dc->st.clip) return SIMPLEREGION;
    dc->st.clip->offset(dc->widthToDevice(dx) * (dx < 0 ? -1 : 1),
                        int(std::lround(dy * dc->scaleY())));
    return dc->st.clip->kind();
}

int GetClipBox(HDC h, RECT* out) {
    auto dc = lookupDc(h);
    if (!dc || !out) return ERROR;
    RegionData whole = RegionData::rect(0, 0, dc->width(), dc->height());
    RegionData vis = dc->st.clip ? RegionData::combine(*dc->st.clip, whole, RGN_AND) : whole;
    RECT b = vis.box();
    POINT a = dc->toLogical(b.left, b.top), c = dc->toLogical(b.right, b.bottom);
    *out = RECT{std::min(a.x, c.x), std::min(a.y, c.y), std::max(a.x, c.x), std::max(a.y, c.y)};
    return vis.kind();
}

int GetClipRgn(HDC h, HRGN rgn) {
    auto dc = lookupDc(h);
    auto r = lookup<Region>(rgn, Kind::Region);
    if (!dc || !r) return -1;
    if (!dc->st.clip) return 0;
    r->data = *dc->st.clip;
    return 1;
}

BOOL PtVisible(HDC h, int x, int y) {
    auto dc = lookupDc(h);
    if (!dc) return 0;
    POINT p = dc->toDevice(x, y);
    if (p.x < 0 || p.y < 0 || p.x >= dc->width() || p.y >= dc->height()) return 0;
    return !dc->st.clip || dc->st.clip->contains(p.x, p.y);
}

}  // namespace platform::gdi
