#pragma once
// The objects behind the drawing layer's handles, shared by its source files.
// Not a public header: components use platform/gdi/Gdi.h.
#include <cairo.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/gdi/CairoInternal.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/context/WriteBound.h"
#include "platform/gdi/regions/RegionData.h"

typedef struct _PangoFontDescription PangoFontDescription;

namespace platform::gdi::detail {

// The drawing objects carry their OBJ_* numbers; an icon is no drawing object.
enum class Kind {
    Pen = 1, Brush = 2, Dc = 3, Font = 6, Bitmap = 7, Region = 8, MetaFile = 9, EnhMetaFile = 13,
    Icon = 100
};

struct Object {
    explicit Object(Kind k) : kind(k) {}
    virtual ~Object() = default;
    Kind kind;
    bool stock = false;
    int selections = 0;  // how many device-context states hold it
};

struct Pen : Object {
    Pen() : Object(Kind::Pen) {}
    int style = PS_SOLID;
    int width = 0;
    COLORREF color = 0;
};

struct Bitmap;

struct Brush : Object {
    Brush() : Object(Kind::Brush) {}
    int style = BS_SOLID;
    COLORREF color = 0;
    int hatch = 0;
    CairoSurface pattern;  // own copy of the pattern bitmap
    bool patternMono = false;
};

// A font realised at one device size: what text drawing and measuring need.
struct FontInstance {
    uint64_t serial = 0;  // never the same for two instances
    PangoFontDescription* desc = nullptr;
    double em = 0;       // device pixels
    double scaleX = 1;   // from a requested average width
    int ascent = 0, descent = 0, lineGap = 0, internalLeading = 0;
    int aveWidth = 0, maxWidth = 0;
    ~FontInstance();
};

struct Font : Object {
    Font() : Object(Kind::Font) {}
    LOGFONT lf;
    std::map<std::pair<long, bool>, std::shared_ptr<FontInstance>> instances;  // shared by fonts made alike
};

struct Bitmap : Object {
    Bitmap() : Object(Kind::Bitmap) {}
    ~Bitmap() override;
    CairoSurface surface;  // RGB24; monochrome keeps pure black and white
    int width = 0, height = 0;
    int bpp = 32;                        // 1 or 32 (the device-dependent depth)
    const void* owner = nullptr;         // the context it is selected into
    // A DIB section: the caller's pixels are the truth; the surface mirrors
    // them around every drawing call.
    struct Dib {
        int bitCount = 32;
        bool bottomUp = true;
        int stride = 0;
        RGBQUAD colors[2]{};
        std::vector<uint8_t> bits;
    };
    std::unique_ptr<Dib> dib;
    // The transparency of a picture loaded from a file (white where the
    // background shows), a handle that goes with the bitmap.
    HBITMAP mask = nullptr;
    // The JPEG file the pixels are the decoding of, while nothing has been
    // drawn into them: a printer page takes these bytes in place of the
    // pixels. Every writing access lets them go.
    std::shared_ptr<const std::vector<uint8_t>> jpeg;
    void pull();  // DIB bits -> surface
    void push();  // surface -> DIB bits
    bool mono() const { return bpp == 1; }
};

// Holds its own copies of the bitmaps, as handles deleted with the icon.
struct Icon : Object {
    Icon() : Object(Kind::Icon) {}
    ICONINFO info;
    int width = 0, height = 0;
};

struct Region : Object {
    Region() : Object(Kind::Region) {}
    RegionData data;
};

// A drawing object as held by a context state, counted so that a selected
// object refuses to be deleted.
template <class T>
struct Held {
    std::shared_ptr<T> obj;
    HGDIOBJ handle = nullptr;
    Held() = default;
    Held(std::shared_ptr<T> o, HGDIOBJ h) : obj(std::move(o)), handle(h) {
        if (obj) ++obj->selections;
    }
    Held(const Held& o) : Held(o.obj, o.handle) {}
    Held& operator=(const Held& o) {
        Held tmp(o);
        std::swap(obj, tmp.obj);
        std::swap(handle, tmp.handle);
        return *this;
    }
    ~Held() {
        if (obj) --obj->selections;
    }
    T* operator->() const { return obj.get(); }
};

struct DcState {
    Held<Pen> pen;
    Held<Brush> brush;
    Held<Font> font;
    Held<Bitmap> bitmap;
    COLORREF textColor = 0;
    COLORREF bkColor = 0xFFFFFF;
    int bkMode = OPAQUE;
    int rop2 = R2_COPYPEN;
    int fillMode = ALTERNATE;
    int stretchMode = BLACKONWHITE;
    UINT textAlign = 0;
    int charExtra = 0;
    POINT pos;
    POINT brushOrg;
    int mapMode = MM_TEXT;
    POINT wOrg, vOrg;
    SIZE wExt{1, 1}, vExt{1, 1};
    std::optional<RegionData> clip;  // device coordinates
};

struct PathData {
    bool open = false;    // between BeginPath and EndPath
    bool closed = false;  // after EndPath, until used
    CairoPath path;
    CairoSurface scratch;
    CairoContext cr;  // records the figures in device coordinates
    void reset();
};

struct MetaRecorder;

struct Dc : Object {
    Dc() : Object(Kind::Dc) {}
    ~Dc() override;
    bool memory = false;
    std::shared_ptr<Target> target;  // for non-memory contexts
    int dpiX = 96, dpiY = 96;
    DcState st;
    std::vector<DcState> saved;
    PathData path;
    std::shared_ptr<std::vector<std::string>> recorder;
    // A metafile context: no surface; the calls with a record write it.
    std::shared_ptr<MetaRecorder> meta;
    // The context the drawing calls share while the surface stays the same
    // (see SharedDrawing); it keeps that surface alive until replaced.
    CairoContext drawing;

    cairo_surface_t* surface() const;
    int width() const;
    int height() const;
    bool mono() const { return memory && st.bitmap.obj && st.bitmap->mono(); }
    bool hasPixels() const;  // an image surface bitwise operations can work on
    Bitmap* bitmap() const { return memory ? st.bitmap.obj.get() : nullptr; }

    // Logical to device, exact and rounded.
    double scaleX() const { return double(st.vExt.cx) / st.wExt.cx; }
    double scaleY() const { return double(st.vExt.cy) / st.wExt.cy; }
    double fx(double x) const { return (x - st.wOrg.x) * scaleX() + st.vOrg.x; }
    double fy(double y) const { return (y - st.wOrg.y) * scaleY() + st.vOrg.y; }
    POINT toDevice(int x, int y) const;
    POINT toLogical(int x, int y) const;
    RECT toDevice(const RECT& r) const;  // normalised
    int widthToDevice(int w) const;
    COLORREF mapColor(COLORREF c) const;  // black or white on monochrome bitmaps

    void record(const std::string& call) {
        if (recorder) recorder->push_back(call);
    }
};

// ---- handle table ----
HGDIOBJ insertObject(std::shared_ptr<Object> obj);
std::shared_ptr<Object> lookupObject(const void* handle);
bool removeObject(const void* handle);
#ifdef VLK_TESTING
// How many handles of the table are live: what a drawing made and has not
// deleted yet shows here.
PLATFORM_API std::size_t testLiveObjectCount();
#endif
template <class T>
std::shared_ptr<T> lookup(const void* handle, Kind kind) {
    auto o = lookupObject(handle);
    if (!o || o->kind != kind) return nullptr;
    // Moved, not copied: every drawing call comes here, and a copy is one
    // more atomic count up and down.
    return std::static_pointer_cast<T>(std::move(o));
}
// Refuses metafile contexts, so that a call without a record fails on them;
// the calls that record or only ask use lookupAnyDc.
inline std::shared_ptr<Dc> lookupAnyDc(HDC h) { return lookup<Dc>(h, Kind::Dc); }
inline std::shared_ptr<Dc> lookupDc(HDC h) {
    auto dc = lookupAnyDc(h);
    return dc && dc->meta ? nullptr : dc;
}
// Tells open metafile writers that an object goes.
void noteObjectDeleted(HGDIOBJ h);
// GetDeviceCaps of a context already looked up.
int deviceCaps(Dc& dc, int index);

// ---- helpers shared by the drawing files ----
CairoSurface newImage(int w, int h);  // RGB24, white
bool isMonoColor(COLORREF c);             // white under the monochrome rule
uint32_t toPixel(COLORREF c);             // 0x00RRGGBB
COLORREF fromPixel(uint32_t p);
void setSourceColor(cairo_t* cr, COLORREF c);
// A picture of a handle whose pixels have the given size, measured at 96 dpi.
Picture pictureOf(const void* handle, PictureKind kind, int width, int height);
void applyClip(cairo_t* cr, const Dc& dc);
// Runs a drawing on the context's surface honouring clip and the ROP2 mode:
// with R2_COPYPEN it draws directly; otherwise it draws into a scratch image
// and combines the covered pixels bitwise. box is the device area it may touch;
// boxBounds: the drawing surely stays inside it (a filled rectangle);
// boxCovered: besides, it paints every pixel of the box opaquely (a solid
// fill) where the clip lets it.
void drawShape(Dc& dc, RECT box, bool useRop2, const std::function<void(cairo_t*)>& draw, bool boxBounds = false,
               bool boxCovered = false);
// Sets a brush as the source of cr (pattern origin at the brush origin).
// Returns false for the null brush. Hatches draw their background themselves
// when the context is opaque.
bool setBrushSource(cairo_t* cr, Dc& dc, const Brush& b);
void fillWithBrush(cairo_t* cr, Dc& dc, const Brush& b, cairo_fill_rule_t rule);
uint32_t rop2Apply(int rop2, uint32_t pen, uint32_t dst);
uint32_t rop3Apply(DWORD rop, uint32_t p, uint32_t s, uint32_t d);
// Combines a rectangle of the surface with a raster operation; source is an
// RGB24 image of the rectangle's size (or null), the pattern the context's
// brush.
void ropRect(Dc& dc, RECT dst, cairo_surface_t* source, DWORD rop);
FontInstance& realize(Dc& dc, Font& f);
std::shared_ptr<Font> currentFont(Dc& dc);
std::shared_ptr<Bitmap> lookupBitmap(HBITMAP h);

// Whether the context's clip leaves every pixel of a device rectangle on
// its surface to be drawn.
bool clipKeepsWhole(Dc& dc, const RECT& r);

// Keeps a DIB section's pixels, or a target's, and the surface in step
// around a call. bound: a device rectangle the call's writing surely stays
// inside, which a target may use to hand back only that; null for anywhere.
// covers: the call writes every pixel of the bound its clip lets through,
// whatever the pixel held.
struct Access {
    Bitmap* bm;
    Target* target;
    bool write;
    bool bounded;
    RECT bound;
    Access(Dc& dc, bool w, const RECT* writeBound = nullptr, bool covers = false)
        : bm(dc.bitmap()),
          target(dc.memory ? nullptr : dc.target.get()),
          write(w),
          bounded(writeBound),
          bound(writeBound ? *writeBound : RECT{}) {
        if (target) {
            // The target may bring up to date only where the call writes,
            // and nothing where the call overwrites every pixel: a clip
            // leaving holes in the bound keeps the pixels there as they were.
            const bool whole = covers && write && bounded && clipKeepsWhole(dc, bound);
            const WriteBound before = setWriteBound({bounded ? &bound : nullptr, whole});
            target->beginAccess(write);
            setWriteBound(before);
        }
        if (bm && bm->dib) bm->pull();
        if (bm && write) bm->jpeg.reset();
        if (cairo_surface_t* s = dc.surface()) cairo_surface_flush(s);
    }
    ~Access() {
        if (bm && write) {
            cairo_surface_mark_dirty(bm->surface.get());
            if (bm->dib) bm->push();
        }
        if (target) {
            const WriteBound before = setWriteBound({bounded ? &bound : nullptr, false});
            target->endAccess(write);
            setWriteBound(before);
        }
    }
    Access(const Access&) = delete;
    Access& operator=(const Access&) = delete;
};

// The context's shared Cairo context on its surface, its state saved for
// the call and restored afterwards, so a call finds it as a fresh one would
// be: no clip, no transformation, no path. Making a Cairo context per call
// cost more than many of the calls themselves.
class SharedDrawing {
public:
    SharedDrawing(Dc& dc, cairo_surface_t* surface);
    ~SharedDrawing();
    cairo_t* get() const { return cr_; }
    SharedDrawing(const SharedDrawing&) = delete;
    SharedDrawing& operator=(const SharedDrawing&) = delete;

private:
    Dc& dc_;
    cairo_t* cr_;
};

// Formats recorded calls: name(arg, arg, ...). Numbers go through
// to_chars, so a recording reads the same under any process locale.
void fmtNumber(std::string& o, long long v, int base = 10);
inline void fmtArg(std::string& o, int v) { fmtNumber(o, v); }
inline void fmtArg(std::string& o, long v) { fmtNumber(o, v); }
inline void fmtArg(std::string& o, unsigned v) {
    o += "0x";
    fmtNumber(o, v, 16);
}
inline void fmtArg(std::string& o, const char* v) { o += v; }
inline void fmtArg(std::string& o, const Text& v) { o += '"' + toUtf8(v) + '"'; }
void fmtArg(std::string& o, const RECT* r);
inline void fmtArg(std::string& o, const void* p) {
    o += '#';
    fmtNumber(o, static_cast<long long>(reinterpret_cast<uintptr_t>(p)));
}
inline void fmtArg(std::string& o, const std::vector<RECT>& v) {
    o += '[';
    for (size_t i = 0; i < v.size(); ++i) {
        if (i) o += ',';
        fmtArg(o, &v[i]);
    }
    o += ']';
}
inline void fmtArg(std::string& o, const std::vector<int>& v) {
    o += '[';
    for (size_t i = 0; i < v.size(); ++i) {
        if (i) o += ',';
        fmtNumber(o, v[i]);
    }
    o += ']';
}
template <class... A>
void rec(Dc& dc, const char* name, const A&... args) {
    if (!dc.recorder) return;
    std::string o = name;
    o += '(';
    int i = 0;
    ((o += (i++ ? ", " : ""), fmtArg(o, args)), ...);
    o += ')';
    dc.record(o);
}

}  // namespace platform::gdi::detail
