// The handle table, the drawing objects and bitmaps.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <iterator>
#include <map>
#include <mutex>

#include "platform/gdi/GdiObjects.h"

namespace platform::gdi {
using namespace detail;

namespace detail {
namespace {

// Handles are (slot + 1) << 16 | generation, so a handle of a deleted object
// (or one that was never handed out) finds no live slot.
struct Slot {
    // Null while the slot waits in the free list; live slots share ownership with whoever looked
    // the object up.
    std::shared_ptr<Object> obj;
    // Never 0: removeObject steps it on each removal and wraps from 65535 back to 1.
    uint16_t generation = 1;
};
struct Table {
    // Guards both vectors. It is not recursive, so no object destructor that deletes handles may
    // run while it is held.
    std::mutex mutex;
    std::vector<Slot> slots;
    // Indices of empty slots. Each slot is either here or holds an object, which is what
    // testLiveObjectCount counts on.
    std::vector<size_t> free;
};
Table& table() {
    static Table* t = new Table;  // outlives every static that holds handles
    return *t;
}

// Splits a handle into slot index and generation without touching the table. 0x00030002 gives
// index 2, generation 2. Values below 0x10000, null included, are refused because live handles
// start at 0x10001; without that check, index would wrap below zero.
bool decode(const void* h, size_t& index, uint16_t& gen) {
    auto v = reinterpret_cast<uintptr_t>(h);
    if (v == 0 || (v >> 16) == 0) return false;
    index = (v >> 16) - 1;
    gen = uint16_t(v & 0xFFFF);
    return true;
}

}  // namespace

// Takes over a reference and returns the handle that names it. The generation is not changed here,
// since removeObject already moved it on: the first object in slot 0 gets 0x10001, and after its
// deletion the next one there gets 0x10002, so the old handle stays dead.
HGDIOBJ insertObject(std::shared_ptr<Object> obj) {
    Table& t = table();
    std::lock_guard lock(t.mutex);
    size_t index;
    if (!t.free.empty()) {
        index = t.free.back();
        t.free.pop_back();
    } else {
        index = t.slots.size();
        t.slots.emplace_back();
    }
    t.slots[index].obj = std::move(obj);
    return reinterpret_cast<HGDIOBJ>(((uintptr_t(index) + 1) << 16) | t.slots[index].generation);
}

// Returns a shared reference, so the object outlives a removal on another thread for as long as
// the caller keeps the result. Null, malformed and outdated handles all give a null pointer.
std::shared_ptr<Object> lookupObject(const void* handle) {
    size_t index;
    uint16_t gen;
    if (!decode(handle, index, gen)) return nullptr;
    Table& t = table();
    std::lock_guard lock(t.mutex);
    if (index >= t.slots.size() || t.slots[index].generation != gen) return nullptr;
    return t.slots[index].obj;
}

// Empties the slot and makes its handle stale. The object itself lives on until the last shared
// reference goes. False means the handle named nothing live, so a second removal does no harm.
bool removeObject(const void* handle) {
    size_t index;
    uint16_t gen;
    if (!decode(handle, index, gen)) return false;
    // Declared before the lock so that it is destroyed after the unlock. A Bitmap's destructor
    // calls removeObject for its mask, which would deadlock on the same mutex otherwise.
    std::shared_ptr<Object> dying;  // released outside the lock
    Table& t = table();
    std::lock_guard lock(t.mutex);
    if (index >= t.slots.size() || t.slots[index].generation != gen || !t.slots[index].obj)
        return false;
    dying = std::move(t.slots[index].obj);
    // Skipping 0 on wrap-around keeps the field within the range that insertObject hands out.
    if (++t.slots[index].generation == 0) t.slots[index].generation = 1;
    t.free.push_back(index);
    return true;
}

#ifdef VLK_TESTING
// Stock objects and cached system colour brushes count too once they have been created.
std::size_t testLiveObjectCount() {
    Table& t = table();
    std::lock_guard lock(t.mutex);
    return t.slots.size() - t.free.size();
}
#endif

namespace {
// One per thread, so drawing on one thread does not disturb the bound of another. It holds a bare
// pointer to a rectangle, which must stay alive until the bound is replaced.
thread_local WriteBound writeBound;
}

const WriteBound& currentWriteBound() { return writeBound; }

// Handing back the old value lets a caller put it back when its drawing ends, so nested calls
// restore the outer bound.
WriteBound setWriteBound(WriteBound bound) { return std::exchange(writeBound, bound); }

// Gives a white image of at least 1 by 1 pixel. Creation can fail for lack of memory; cairo then
// returns a surface in an error state rather than null, so callers that care must check the
// status, as makeBitmap does.
CairoSurface newImage(int w, int h) {
    CairoSurface s(cairo_image_surface_create(CAIRO_FORMAT_RGB24, std::max(w, 1), std::max(h, 1)));
    CairoContext cr = contextOn(s.get());
    cairo_set_source_rgb(cr.get(), 1, 1, 1);
    cairo_paint(cr.get());
    return s;
}

void fmtNumber(std::string& o, long long v, int base) {
    // A 64-bit number in base 2 needs 64 digits and a sign, so 72 characters suffice for any base.
    // to_chars writes no terminator; the end pointer it returns sets the length.
    char buf[72];
    o.append(buf, std::to_chars(buf, buf + sizeof buf, v, base).ptr);
}

void fmtArg(std::string& o, const RECT* r) {
    if (!r) {
        o += "null";
        return;
    }
    o += '{';
    fmtNumber(o, r->left);
    o += ',';
    fmtNumber(o, r->top);
    o += ',';
    fmtNumber(o, r->right);
    o += ',';
    fmtNumber(o, r->bottom);
    o += '}';
}

// Picks black or white by the sum of the channels: (255, 129, 0) adds up to 384 and counts as
// white, (255, 128, 0) with 383 as black.
bool isMonoColor(COLORREF c) {
    return GetRValue(c) + GetGValue(c) + GetBValue(c) >= 3 * 128;
}
// COLORREF keeps red in the lowest byte, a cairo RGB24 pixel keeps blue there, so the channels
// change places: RGB(16, 132, 208) is 0xD08410 as a COLORREF and 0x1084D0 as a pixel. fromPixel is
// the way back and ignores the top byte.
uint32_t toPixel(COLORREF c) {
    return (uint32_t(GetRValue(c)) << 16) | (uint32_t(GetGValue(c)) << 8) | uint32_t(GetBValue(c));
}
COLORREF fromPixel(uint32_t p) { return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF); }
void setSourceColor(cairo_t* cr, COLORREF c) {
    cairo_set_source_rgb(cr, GetRValue(c) / 255.0, GetGValue(c) / 255.0, GetBValue(c) / 255.0);
}

std::shared_ptr<Bitmap> lookupBitmap(HBITMAP h) { return lookup<Bitmap>(h, Kind::Bitmap); }

Bitmap::~Bitmap() {
    // The mask is held by handle, so its table slot would stay occupied if it were not removed
    // here.
    if (mask) removeObject(mask);
}

// Copies the section's own bits into the cairo surface. The program can write those bits through
// the pointer from CreateDIBSection without any call, so readers of the surface pull first. Needs
// dib to be set. One-bit pixels become plain black or white; the colour table is not consulted.
void Bitmap::pull() {
    // cairo requires a flush before its pixel memory is touched directly and a mark_dirty after it
    // was changed.
    cairo_surface_flush(surface.get());
    auto* data = cairo_image_surface_get_data(surface.get());
    int sstride = cairo_image_surface_get_stride(surface.get());
    for (int y = 0; y < height; ++y) {
        // Surface rows run top down. In a bottom-up section of height 3, surface row 0 comes from
        // stored row 2.
        const uint8_t* src = dib->bits.data() + size_t(dib->bottomUp ? height - 1 - y : y) * dib->stride;
        auto* dst = reinterpret_cast<uint32_t*>(data + size_t(y) * sstride);
        for (int x = 0; x < width; ++x) {
            switch (dib->bitCount) {
            // The leftmost pixel is the highest bit: x = 10 reads byte 1, shifted right by 5.
            case 1: dst[x] = (src[x >> 3] >> (7 - (x & 7))) & 1 ? 0xFFFFFF : 0; break;
            case 24: dst[x] = uint32_t(src[3 * x]) | uint32_t(src[3 * x + 1]) << 8 | uint32_t(src[3 * x + 2]) << 16; break;
            default: std::memcpy(&dst[x], src + 4 * x, 4); dst[x] &= 0xFFFFFF; break;
            }
        }
    }
    cairo_surface_mark_dirty(surface.get());
}

// The reverse of pull: writes the surface back into the section's bits, so that a program reading
// through its pointer sees what was drawn.
void Bitmap::push() {
    cairo_surface_flush(surface.get());
    const auto* data = cairo_image_surface_get_data(surface.get());
    int sstride = cairo_image_surface_get_stride(surface.get());
    for (int y = 0; y < height; ++y) {
        uint8_t* dst = dib->bits.data() + size_t(dib->bottomUp ? height - 1 - y : y) * dib->stride;
        const auto* src = reinterpret_cast<const uint32_t*>(data + size_t(y) * sstride);
        for (int x = 0; x < width; ++x) {
            uint32_t p = src[x] & 0xFFFFFF;
            switch (dib->bitCount) {
            case 1:
                // Only exact white sets the bit; any other colour clears it. Neighbouring bits of
                // the byte are kept.
                if (p == 0xFFFFFF) dst[x >> 3] |= uint8_t(0x80 >> (x & 7));
                else dst[x >> 3] &= uint8_t(~(0x80 >> (x & 7)));
                break;
            case 24: dst[3 * x] = p & 0xFF; dst[3 * x + 1] = (p >> 8) & 0xFF; dst[3 * x + 2] = (p >> 16) & 0xFF; break;
            default: {
                // The fourth byte stays the caller's (alpha for AlphaBlend).
                uint32_t old;
                std::memcpy(&old, dst + 4 * x, 4);
                p |= old & 0xFF000000;
                std::memcpy(dst + 4 * x, &p, 4);
            }
            }
        }
    }
}

}  // namespace detail

namespace {

// Large enough for a 600-dpi A3 page, small enough that sizes never overflow.
constexpr int kMaxSide = 32767;
// Applies on top of the side limit: 16384 by 16384 is exactly 2^28 and passes, 20000 by 20000 does
// not. At four bytes a pixel the surface stays within 1 GiB.
constexpr int64_t kMaxPixels = int64_t(1) << 28;

// Builds a bitmap that has no handle yet; the callers add section data if needed and then insert
// it. The surface has 32-bit pixels even when bpp is 1. Null when the size is over the limits or
// cairo cannot allocate.
std::shared_ptr<Bitmap> makeBitmap(int w, int h, int bpp) {
    if (w > kMaxSide || h > kMaxSide || int64_t(w) * h > kMaxPixels) return nullptr;
    auto bm = std::make_shared<Bitmap>();
    bm->width = std::max(w, 1);
    bm->height = std::max(h, 1);
    bm->bpp = bpp;
    bm->surface = newImage(bm->width, bm->height);
    if (cairo_surface_status(bm->surface.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
    // New colour bitmaps are black in the classic layer, monochrome ones too.
    CairoContext cr = contextOn(bm->surface.get());
    cairo_set_source_rgb(cr.get(), 0, 0, 0);
    cairo_paint(cr.get());
    return bm;
}

template <class T>
T* typed(HGDIOBJ h) { return reinterpret_cast<T*>(h); }

}  // namespace

// ---- arithmetic and rectangles ----

int32_t MulDiv(int32_t a, int32_t b, int32_t c) {
    // Computes a * b / c, rounded to nearest with halves away from zero. A zero divisor and a
    // result that does not fit both give -1, which callers cannot tell from a true -1.
    if (c == 0) return -1;
    int64_t p = int64_t(a) * b;
    bool negative = (p < 0) != (c < 0);
    // Working on magnitudes makes rounding symmetric: for -7 * 1 / 2, ap is 7 and ac is 2, q is (7
    // + 1) / 2 = 4, and the answer is -4. The 64-bit product of two 32-bit numbers cannot
    // overflow.
    uint64_t ap = uint64_t(p < 0 ? -p : p), ac = uint64_t(c < 0 ? -int64_t(c) : c);
    uint64_t q = (ap + ac / 2) / ac;
    // The negative side reaches one further, so INT32_MIN is a valid result.
    if (q > uint64_t(INT32_MAX) + (negative ? 1 : 0)) return -1;
    return negative ? int32_t(-int64_t(q)) : int32_t(q);
}

BOOL SetRect(RECT* r, int l, int t, int rr, int b) {
    if (!r) return 0;
    *r = RECT{l, t, rr, b};
    return 1;
}
BOOL SetRectEmpty(RECT* r) { return SetRect(r, 0, 0, 0, 0); }
// A null pointer counts as empty, and so does a rectangle whose edges are swapped.
BOOL IsRectEmpty(const RECT* r) { return !r || r->right <= r->left || r->bottom <= r->top; }
BOOL OffsetRect(RECT* r, int dx, int dy) {
    if (!r) return 0;
    r->left += dx; r->right += dx; r->top += dy; r->bottom += dy;
    return 1;
}
// Moves each edge outward by dx or dy: {0,0,10,10} by 2 becomes {-2,-2,12,12}. Negative amounts
// shrink it and can leave it empty.
BOOL InflateRect(RECT* r, int dx, int dy) {
    if (!r) return 0;
    r->left -= dx; r->right += dx; r->top -= dy; r->bottom += dy;
    return 1;
}
BOOL IntersectRect(RECT* out, const RECT* a, const RECT* b) {
    if (!out || !a || !b) return 0;
    // Built in a local so that out may be the same rectangle as a or b. Rectangles that merely
    // touch, such as 0..10 and 10..20, give left = right = 10 and count as empty.
    RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
           std::min(a->bottom, b->bottom)};
    if (IsRectEmpty(&r)) { SetRectEmpty(out); return 0; }
    *out = r;
    return 1;
}
BOOL UnionRect(RECT* out, const RECT* a, const RECT* b) {
    if (!out || !a || !b) return 0;
    // An empty rectangle adds nothing, wherever it lies. When both are empty, out receives b and
    // the result is 0.
    if (IsRectEmpty(a)) { *out = *b; return !IsRectEmpty(b); }
    if (IsRectEmpty(b)) { *out = *a; return 1; }
    *out = RECT{std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
                std::max(a->bottom, b->bottom)};
    return 1;
}
// Left and top edges are inside, right and bottom edges are outside, so adjoining rectangles never
// share a point.
BOOL PtInRect(const RECT* r, POINT p) {
    return r && p.x >= r->left && p.x < r->right && p.y >= r->top && p.y < r->bottom;
}
BOOL EqualRect(const RECT* a, const RECT* b) { return a && b && *a == *b; }

// ---- objects ----

BOOL DeleteObject(HGDIOBJ h) {
    // This reference keeps the object alive through the checks and past the removal; the
    // destructor can run only when it goes.
    auto o = lookupObject(h);
    if (!o || o->kind == Kind::Dc || o->kind == Kind::Icon || o->kind == Kind::MetaFile ||
        o->kind == Kind::EnhMetaFile)
        return 0;
    // Stock objects report success but stay, since their handles are shared by the whole process.
    if (o->stock) return 1;
    if (o->selections > 0) return 0;  // still selected: it stays
    // Called while the handle still resolves; after removeObject it would name nothing.
    noteObjectDeleted(h);
    return removeObject(h) ? 1 : 0;
}

int GetObjectType(HGDIOBJ h) {
    auto o = lookupObject(h);
    if (!o || o->kind == Kind::Icon) return 0;
    if (o->kind == Kind::Dc) return std::static_pointer_cast<Dc>(o)->memory ? OBJ_MEMDC : OBJ_DC;
    // The Kind values double as the public object type numbers, so renumbering the enumeration
    // changes what callers receive.
    return int(o->kind);
}

// Unknown styles give null. A negative width becomes 0, which draws as a one-pixel line, and the
// top byte of the colour is dropped.
HPEN CreatePen(int style, int width, COLORREF color) {
    int s = style & PS_STYLE_MASK;
    if (s > PS_INSIDEFRAME) return nullptr;
    auto p = std::make_shared<Pen>();
    p->style = s;
    p->width = std::max(width, 0);
    // Styled pens are one pixel wide whatever width they ask for.
    if (s >= PS_DASH && s <= PS_DASHDOTDOT && p->width > 1) p->width = 1;
    p->color = color & 0xFFFFFF;
    return typed<HPEN__>(insertObject(p));
}

HPEN CreatePenIndirect(const LOGPEN* lp) {
    return lp ? CreatePen(int(lp->lopnStyle), lp->lopnWidth.x, lp->lopnColor) : nullptr;
}

HBRUSH CreateSolidBrush(COLORREF color) {
    auto b = std::make_shared<Brush>();
    b->color = color & 0xFFFFFF;
    return typed<HBRUSH__>(insertObject(b));
}

HBRUSH CreateHatchBrush(int hatch, COLORREF color) {
    if (hatch < HS_HORIZONTAL || hatch > HS_DIAGCROSS) return nullptr;
    auto b = std::make_shared<Brush>();
    b->style = BS_HATCHED;
    b->hatch = hatch;
    b->color = color & 0xFFFFFF;
    return typed<HBRUSH__>(insertObject(b));
}

HBRUSH CreatePatternBrush(HBITMAP h) {
    auto bm = lookupBitmap(h);
    if (!bm) return nullptr;
    // Bring in what the program wrote directly into the section before its pixels are copied.
    if (bm->dib) bm->pull();
    auto b = std::make_shared<Brush>();
    b->style = BS_PATTERN;
    b->patternMono = bm->mono();
    // The brush gets its own copy, so the bitmap may be changed or deleted afterwards without
    // affecting it.
    b->pattern = newImage(bm->width, bm->height);
    CairoContext cr = contextOn(b->pattern.get());
    cairo_set_source_surface(cr.get(), bm->surface.get(), 0, 0);
    // SOURCE replaces the white that newImage painted instead of blending with it.
    cairo_set_operator(cr.get(), CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr.get());
    return typed<HBRUSH__>(insertObject(b));
}

// lbHatch means different things by style: a hatch number for BS_HATCHED, a bitmap handle for
// BS_PATTERN. A null style gives the shared stock brush rather than a new object.
HBRUSH CreateBrushIndirect(const LOGBRUSH* lb) {
    if (!lb) return nullptr;
    switch (lb->lbStyle) {
    case BS_SOLID: return CreateSolidBrush(lb->lbColor);
    case BS_HATCHED: return CreateHatchBrush(int(lb->lbHatch), lb->lbColor);
    case BS_PATTERN: return CreatePatternBrush(reinterpret_cast<HBITMAP>(lb->lbHatch));
    case BS_NULL: return static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
    default: return nullptr;
    }
}

HGDIOBJ GetStockObject(int which) {
    // Filled once, on the first call, and the language makes that initialisation thread-safe. The
    // stock flag set in each helper is what makes DeleteObject leave these objects alone.
    static const std::vector<HGDIOBJ> stock = [] {
        // Sized by the highest index used; numbers that get no object below stay null and are
        // returned as null.
        std::vector<HGDIOBJ> v(DEFAULT_GUI_FONT + 1, nullptr);
        auto brush = [](int style, COLORREF c) {
            auto b = std::make_shared<Brush>();
            b->style = style;
            b->color = c;
            b->stock = true;
            return insertObject(b);
        };
        auto pen = [](int style, COLORREF c) {
            auto p = std::make_shared<Pen>();
            p->style = style;
            p->color = c;
            p->stock = true;
            return insertObject(p);
        };
        auto font = [](const char* face, int height, int pitch) {
            auto f = std::make_shared<Font>();
            f->lf.lfHeight = height;
            f->lf.lfFaceName = T(face);
            f->lf.lfPitchAndFamily = uint8_t(pitch);
            f->stock = true;
            return insertObject(f);
        };
        v[WHITE_BRUSH] = brush(BS_SOLID, 0xFFFFFF);
        v[LTGRAY_BRUSH] = brush(BS_SOLID, 0xC0C0C0);
        v[GRAY_BRUSH] = brush(BS_SOLID, 0x808080);
        v[DKGRAY_BRUSH] = brush(BS_SOLID, 0x404040);
        v[BLACK_BRUSH] = brush(BS_SOLID, 0);
        v[NULL_BRUSH] = brush(BS_NULL, 0);
        v[WHITE_PEN] = pen(PS_SOLID, 0xFFFFFF);
        v[BLACK_PEN] = pen(PS_SOLID, 0);
        v[NULL_PEN] = pen(PS_NULL, 0);
        v[OEM_FIXED_FONT] = font("Courier New", 12, 1);
        v[ANSI_FIXED_FONT] = font("Courier New", 13, 1);
        v[ANSI_VAR_FONT] = font("MS Sans Serif", 13, 2);
        v[SYSTEM_FONT] = font("System", 16, 2);
        v[DEVICE_DEFAULT_FONT] = font("System", 16, 2);
        v[DEFAULT_GUI_FONT] = font("MS Shell Dlg", -11, 2);
        return v;
    }();
    if (which < 0 || which >= int(stock.size())) return nullptr;
    return stock[size_t(which)];
}

namespace {

// The classic standard scheme of a 96-dpi desktop, by COLOR_ index; index 25
// has no name and answers the alternate button face of that scheme.
constexpr COLORREF sysColours[] = {
    RGB(192, 192, 192),  // COLOR_SCROLLBAR
    RGB(0, 128, 128),    // COLOR_BACKGROUND
    RGB(0, 0, 128),      // COLOR_ACTIVECAPTION
    RGB(128, 128, 128),  // COLOR_INACTIVECAPTION
    RGB(192, 192, 192),  // COLOR_MENU
    RGB(255, 255, 255),  // COLOR_WINDOW
    RGB(0, 0, 0),        // COLOR_WINDOWFRAME
    RGB(0, 0, 0),        // COLOR_MENUTEXT
    RGB(0, 0, 0),        // COLOR_WINDOWTEXT
    RGB(255, 255, 255),  // COLOR_CAPTIONTEXT
    RGB(192, 192, 192),  // COLOR_ACTIVEBORDER
    RGB(192, 192, 192),  // COLOR_INACTIVEBORDER
    RGB(128, 128, 128),  // COLOR_APPWORKSPACE
    RGB(0, 0, 128),      // COLOR_HIGHLIGHT
    RGB(255, 255, 255),  // COLOR_HIGHLIGHTTEXT
    RGB(192, 192, 192),  // COLOR_BTNFACE
    RGB(128, 128, 128),  // COLOR_BTNSHADOW
    RGB(128, 128, 128),  // COLOR_GRAYTEXT
    RGB(0, 0, 0),        // COLOR_BTNTEXT
    RGB(192, 192, 192),  // COLOR_INACTIVECAPTIONTEXT
    RGB(255, 255, 255),  // COLOR_BTNHIGHLIGHT
    RGB(64, 64, 64),     // COLOR_3DDKSHADOW
    RGB(223, 223, 223),  // COLOR_3DLIGHT
    RGB(0, 0, 0),        // COLOR_INFOTEXT
    RGB(255, 255, 225),  // COLOR_INFOBK
    RGB(181, 181, 181),  // (25)
    RGB(0, 0, 128),      // COLOR_HOTLIGHT
    RGB(16, 132, 208),   // COLOR_GRADIENTACTIVECAPTION
    RGB(181, 181, 181),  // COLOR_GRADIENTINACTIVECAPTION
    RGB(0, 0, 128),      // COLOR_MENUHILIGHT
    RGB(192, 192, 192),  // COLOR_MENUBAR
};
constexpr int sysColourCount = int(std::size(sysColours));
// The table is indexed by position, so a row left out would shift the colours after it; this
// catches a wrong count.
static_assert(sysColourCount == COLOR_MENUBAR + 1);

}  // namespace

// An unknown index answers 0, the same value as black, whereas GetSysColorBrush answers null for
// it.
COLORREF GetSysColor(int index) {
    return index >= 0 && index < sysColourCount ? sysColours[index] : 0;
}

HBRUSH GetSysColorBrush(int index) {
    if (index < 0 || index >= sysColourCount) return nullptr;
    // One brush per index, made on first use and kept. Repeated calls return the same handle and
    // do not fill the table.
    static std::map<int, HGDIOBJ> brushes;
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    auto it = brushes.find(index);
    if (it != brushes.end()) return static_cast<HBRUSH>(it->second);
    auto b = std::make_shared<Brush>();
    b->color = GetSysColor(index);
    b->stock = true;
    // insertObject takes the table's mutex while this one is held. Code holding the table's mutex
    // must therefore not call back into here.
    return static_cast<HBRUSH>(brushes[index] = insertObject(b));
}

// The top byte selects the meaning. 0 is a literal colour; 0x80 is a system colour index, so
// 0x8000000F gives index 15, the button face, and 0x80000020 fails because 32 is past the table.
// out may be null to test a value only.
HRESULT OleTranslateColor(OLE_COLOR color, const void*, COLORREF* out) {
    COLORREF c;
    if ((color >> 24) == 0) {
        c = color;
    } else if ((color >> 24) == 0x80 && (color & 0xFFFFFF) < uint32_t(sysColourCount)) {
        c = GetSysColor(int(color & 0xFFFFFF));
    } else {
        return E_INVALIDARG;
    }
    if (out) *out = c;
    return S_OK;
}

// ---- bitmaps ----

HBITMAP CreateBitmap(int w, int h, UINT planes, UINT bitsPixel, const void* bits) {
    if (w <= 0 || h <= 0 || planes != 1 || (bitsPixel != 1 && bitsPixel != 32 && bitsPixel != 24))
        return nullptr;
    auto bm = makeBitmap(w, h, bitsPixel == 1 ? 1 : 32);
    if (!bm) return nullptr;
    // Without initial bits the bitmap keeps the black that makeBitmap painted.
    if (bits) {
        auto* data = cairo_image_surface_get_data(bm->surface.get());
        int stride = cairo_image_surface_get_stride(bm->surface.get());
        const auto* src = static_cast<const uint8_t*>(bits);
        // One-bit source rows are padded to 16 bits: a width of 17 takes 4 bytes per row.
        int srcStride = bitsPixel == 1 ? (w + 15) / 16 * 2 : w * 4;
        for (int y = 0; y < h; ++y) {
            auto* row = reinterpret_cast<uint32_t*>(data + size_t(y) * stride);
            const uint8_t* s = src + size_t(y) * srcStride;
            for (int x = 0; x < w; ++x) {
                if (bitsPixel == 1) row[x] = (s[x >> 3] >> (7 - (x & 7))) & 1 ? 0xFFFFFF : 0;
                else { uint32_t p; std::memcpy(&p, s + 4 * x, 4); row[x] = p & 0xFFFFFF; }
            }
        }
        cairo_surface_mark_dirty(bm->surface.get());
    }
    return typed<HBITMAP__>(insertObject(bm));
}

HBITMAP CreateCompatibleBitmap(HDC h, int w, int hgt) {
    auto dc = lookupDc(h);
    if (!dc || w <= 0 || hgt <= 0) return nullptr;
    // Compatible with a memory context means compatible with the bitmap it
    // holds: a fresh memory context gives a monochrome bitmap.
    return CreateBitmap(w, hgt, 1, dc->mono() ? 1 : 32, nullptr);
}

// Makes a bitmap with a second pixel store in the caller's format beside the surface. pull and
// push carry pixels between the two. A positive height means the rows are stored bottom-up, a
// negative one top-down.
HBITMAP CreateDIBSection(HDC, const BITMAPINFO* info, UINT, void** bits) {
    if (!info) return nullptr;
    const auto& hd = info->bmiHeader;
    int w = hd.biWidth, h = std::abs(hd.biHeight);
    int bc = hd.biBitCount;
    if (w <= 0 || h <= 0 || (bc != 1 && bc != 24 && bc != 32) || hd.biCompression != BI_RGB)
        return nullptr;
    auto bm = makeBitmap(w, h, bc == 1 ? 1 : 32);
    if (!bm) return nullptr;
    bm->dib = std::make_unique<Bitmap::Dib>();
    bm->dib->bitCount = bc;
    bm->dib->bottomUp = hd.biHeight > 0;
    // Section rows are padded to 32 bits: a width of 10 takes 4 bytes at 1 bit and 32 bytes at 24
    // bits.
    bm->dib->stride = (w * bc + 31) / 32 * 4;
    // Zeroed, which matches the black surface. The vector must not be resized later, because the
    // program keeps the address handed out below.
    bm->dib->bits.assign(size_t(bm->dib->stride) * h, 0);
    if (bc == 1) {
        bm->dib->colors[0] = info->bmiColors[0];
        bm->dib->colors[1] = info->bmiColors[1];
    }
    if (bits) *bits = bm->dib->bits.data();
    return typed<HBITMAP__>(insertObject(bm));
}

namespace {
// Gives the section selected into the context if it has one bit per pixel, else null. The pointer
// is borrowed from the bitmap and must not be kept.
Bitmap::Dib* monoDibOf(HDC h) {
    auto dc = lookupDc(h);
    Bitmap* bm = dc ? dc->bitmap() : nullptr;
    return bm && bm->dib && bm->dib->bitCount == 1 ? bm->dib.get() : nullptr;
}
}  // namespace

UINT SetDIBColorTable(HDC h, UINT start, UINT count, const RGBQUAD* colors) {
    Bitmap::Dib* dib = monoDibOf(h);
    if (!dib || !colors || start >= 2) return 0;
    // The table has two entries, so start 1 with count 5 stores one. The check on start above
    // keeps the unsigned 2 - start from wrapping.
    UINT n = std::min<UINT>(count, 2 - start);
    for (UINT i = 0; i < n; ++i) dib->colors[start + i] = colors[i];
    return n;
}

UINT GetDIBColorTable(HDC h, UINT start, UINT count, RGBQUAD* colors) {
    Bitmap::Dib* dib = monoDibOf(h);
    if (!dib || !colors || start >= 2) return 0;
    UINT n = std::min<UINT>(count, 2 - start);
    for (UINT i = 0; i < n; ++i) colors[i] = dib->colors[start + i];
    return n;
}

// A section reports the caller's bit count, its 32-bit row padding and its pixel address; another
// bitmap reports its bpp with 16-bit row padding for monochrome. bmBits still belongs to the
// bitmap.
int GetObject(HGDIOBJ h, BITMAP* out) {
    auto bm = lookup<Bitmap>(h, Kind::Bitmap);
    if (!bm || !out) return 0;
    BITMAP b;
    b.bmWidth = bm->width;
    b.bmHeight = bm->height;
    if (bm->dib) {
        b.bmBitsPixel = uint16_t(bm->dib->bitCount);
        b.bmWidthBytes = bm->dib->stride;
        b.bmBits = bm->dib->bits.data();
    } else {
        b.bmBitsPixel = uint16_t(bm->bpp);
        b.bmWidthBytes = bm->bpp == 1 ? (bm->width + 15) / 16 * 2 : bm->width * 4;
    }
    *out = b;
    return int(sizeof(BITMAP));
}

int GetObject(HGDIOBJ h, LOGFONT* out) {
    auto f = lookup<Font>(h, Kind::Font);
    if (!f || !out) return 0;
    *out = f->lf;
    return int(sizeof(LOGFONT));
}

int GetObject(HGDIOBJ h, LOGPEN* out) {
    auto p = lookup<Pen>(h, Kind::Pen);
    if (!p || !out) return 0;
    out->lopnStyle = UINT(p->style);
    out->lopnWidth = POINT{p->width, 0};
    out->lopnColor = p->color;
    return int(sizeof(LOGPEN));
}

int GetObject(HGDIOBJ h, LOGBRUSH* out) {
    auto b = lookup<Brush>(h, Kind::Brush);
    if (!b || !out) return 0;
    out->lbStyle = UINT(b->style);
    out->lbColor = b->color;
    out->lbHatch = uintptr_t(b->hatch);
    return int(sizeof(LOGBRUSH));
}

// Reads pixels as 0x00RRGGBB, top row first, whatever the storage format, and returns how many
// there are.
int GetBitmapBits32(HBITMAP h, std::vector<uint32_t>* pixels) {
    auto bm = lookupBitmap(h);
    if (!bm || !pixels) return 0;
    if (bm->dib) bm->pull();
    cairo_surface_flush(bm->surface.get());
    const auto* data = cairo_image_surface_get_data(bm->surface.get());
    int stride = cairo_image_surface_get_stride(bm->surface.get());
    pixels->resize(size_t(bm->width) * bm->height);
    for (int y = 0; y < bm->height; ++y)
        for (int x = 0; x < bm->width; ++x)
            (*pixels)[size_t(y) * bm->width + x] =
                reinterpret_cast<const uint32_t*>(data + size_t(y) * stride)[x] & 0xFFFFFF;
    return int(pixels->size());
}

long GetBitmapBits(HBITMAP h, long size, void* bits) {
    auto bm = lookupBitmap(h);
    std::vector<uint32_t> px;
    if (!bm || !bits || size <= 0 || GetBitmapBits32(h, &px) <= 0) return 0;
    // The layout follows bpp rather than the section's format, so a 24-bit section comes out with
    // four bytes per pixel.
    int stride = bm->bpp == 1 ? (bm->width + 15) / 16 * 2 : bm->width * 4;
    std::vector<uint8_t> raw(size_t(stride) * bm->height, 0);
    for (int y = 0; y < bm->height; ++y)
        for (int x = 0; x < bm->width; ++x) {
            uint32_t p = px[size_t(y) * bm->width + x];
            uint8_t* row = raw.data() + size_t(y) * stride;
            if (bm->bpp == 1) {
                if (p == 0xFFFFFF) row[x >> 3] |= uint8_t(0x80 >> (x & 7));
            } else {
                std::memcpy(row + 4 * x, &p, 4);  // little endian: B, G, R, 0
            }
        }
    // A short buffer gets the first bytes only; the result says how many were copied.
    long n = std::min<long>(size, long(raw.size()));
    std::memcpy(bits, raw.data(), size_t(n));
    return n;
}

// The surface stays owned by the bitmap, so the caller must not destroy it or use it after the
// bitmap is gone. Later direct writes to a section show up only after another pull.
cairo_surface_t* GetBitmapSurface(HBITMAP h) {
    auto bm = lookupBitmap(h);
    if (!bm) return nullptr;
    if (bm->dib) bm->pull();
    return bm->surface.get();
}

// ---- pictures ----

Long HimetricToPixels(Long himetric, int dpi) { return MulDiv(himetric, dpi, 2540); }
Long PixelsToHimetric(Long pixels, int dpi) { return MulDiv(pixels, 2540, dpi); }

namespace detail {

Picture pictureOf(const void* handle, PictureKind kind, int width, int height) {
    Picture p;
    p.handle = reinterpret_cast<uintptr_t>(handle);
    p.kind = kind;
    // Sizes assume 96 dpi: 32 pixels become 32 * 2540 / 96 = 846.67, rounded to 847.
    p.width = PixelsToHimetric(width, 96);
    p.height = PixelsToHimetric(height, 96);
    return p;
}

}  // namespace detail

Picture PictureFromBitmap(HBITMAP h) {
    auto bm = lookupBitmap(h);
    if (!bm) return Picture{};
    return pictureOf(h, PictureKind::Bitmap, bm->width, bm->height);
}

}  // namespace platform::gdi
