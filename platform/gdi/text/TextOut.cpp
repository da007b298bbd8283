// Fonts on Pango: face substitution, realising a logical font at a device
// size, text output with alignment and escapement, measuring and DrawText.
#include <pango/pangocairo.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <mutex>
#include <optional>
#include <utility>

#include "platform/base/text/Strings.h"
#include "platform/gdi/bitmaps/MetafileInternal.h"
#include "platform/gdi/drawing/Draw.h"
#include "platform/gdi/text/ShapedTexts.h"
#include "platform/gdi/text/TextInternal.h"

namespace platform::gdi {
using namespace detail;

namespace {

// Metric-compatible faces from fonts-liberation2 for the faces the system
// names. tests/fixtures/fonts/fonts.conf carries the same table as aliases.
struct Substitute {
    const char* face;
    const char* family;
};
constexpr Substitute kSubstitutes[] = {
    {"MS Sans Serif", "Liberation Sans"},  {"Microsoft Sans Serif", "Liberation Sans"},
    {"MS Shell Dlg", "Liberation Sans"},   {"MS Shell Dlg 2", "Liberation Sans"},
    {"Arial", "Liberation Sans"},          {"Helvetica", "Liberation Sans"},
    {"Tahoma", "Liberation Sans"},         {"Verdana", "Liberation Sans"},
    {"Segoe UI", "Liberation Sans"},       {"System", "Liberation Sans"},
    {"Small Fonts", "Liberation Sans"},    {"sans-serif", "Liberation Sans"},
    {"Times New Roman", "Liberation Serif"}, {"Times", "Liberation Serif"},
    {"MS Serif", "Liberation Serif"},      {"Georgia", "Liberation Serif"},
    {"serif", "Liberation Serif"},
    {"Courier New", "Liberation Mono"},    {"Courier", "Liberation Mono"},
    {"Lucida Console", "Liberation Mono"}, {"Consolas", "Liberation Mono"},
    {"Fixedsys", "Liberation Mono"},       {"Terminal", "Liberation Mono"},
    {"monospace", "Liberation Mono"},
};

bool sameFace(const std::string& a, const char* b) {
    return a.size() == std::strlen(b) && std::equal(a.begin(), a.end(), b, [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

std::string familyFor(const LOGFONT& lf) {
    std::string face = toUtf8(lf.lfFaceName);
    if (face.empty()) {
        if ((lf.lfPitchAndFamily & 3) == 1 || (lf.lfPitchAndFamily & 0xF0) == 0x30) return "Liberation Mono";
        if ((lf.lfPitchAndFamily & 0xF0) == 0x10) return "Liberation Serif";
        return "Liberation Sans";
    }
    for (auto& s : kSubstitutes)
        if (sameFace(face, s.face)) return s.family;
    return face;
}

// Owning handles for the Pango objects made per call.
struct PangoRelease {
    void operator()(PangoFont* p) const noexcept { g_object_unref(p); }
    void operator()(PangoFontDescription* d) const noexcept { pango_font_description_free(d); }
    void operator()(PangoFontMetrics* m) const noexcept { pango_font_metrics_unref(m); }
    void operator()(PangoAttrList* a) const noexcept { pango_attr_list_unref(a); }
};
using FontHandle = std::unique_ptr<PangoFont, PangoRelease>;
using DescriptionHandle = std::unique_ptr<PangoFontDescription, PangoRelease>;
using MetricsHandle = std::unique_ptr<PangoFontMetrics, PangoRelease>;
using AttributesHandle = std::unique_ptr<PangoAttrList, PangoRelease>;

struct PangoState {
    PangoFontMap* map = nullptr;
    PangoContext* contexts[2] = {};  // antialiased, not antialiased
    // A layout on each context handed out again while nobody holds it, so
    // that a text drawn or measured does not make a new one.
    PangoLayout* spare[2] = {};
    // Whether the spare's lines are as shaped for its text, font and no
    // attributes; false once glyphs were moved to given offsets.
    bool spareShaped[2] = {};
    PangoState() {
        map = pango_cairo_font_map_new();
        for (int i = 0; i < 2; ++i) {
            contexts[i] = pango_font_map_create_context(map);
            cairo_font_options_t* o = cairo_font_options_create();
            // Whole-pixel advances like the classic layer, no hinting, so
            // glyph outlines in paths match the drawn glyphs.
            cairo_font_options_set_hint_metrics(o, CAIRO_HINT_METRICS_ON);
            cairo_font_options_set_hint_style(o, CAIRO_HINT_STYLE_NONE);
            cairo_font_options_set_antialias(o, i ? CAIRO_ANTIALIAS_NONE : CAIRO_ANTIALIAS_GRAY);
            pango_cairo_context_set_font_options(contexts[i], o);
            cairo_font_options_destroy(o);
        }
    }
    ~PangoState() {
        for (auto* l : spare)
            if (l) g_object_unref(l);
        for (auto* c : contexts) g_object_unref(c);
        g_object_unref(map);
    }
};

PangoState& pangoState() {
    thread_local PangoState state;
    return state;
}

bool noAntialias(const Dc& dc, const Font& f) {
    return dc.mono() || f.lf.lfQuality == NONANTIALIASED_QUALITY;
}

PangoFontDescription* describe(const LOGFONT& lf, double em) {
    PangoFontDescription* d = pango_font_description_new();
    pango_font_description_set_family(d, familyFor(lf).c_str());
    int w = lf.lfWeight <= 0 ? 400 : std::clamp(int(lf.lfWeight), 100, 1000);
    pango_font_description_set_weight(d, PangoWeight(w));
    pango_font_description_set_style(d, lf.lfItalic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    pango_font_description_set_absolute_size(d, std::max(em, 0.5) * PANGO_SCALE);
    return d;
}

// Cell height (ascent + descent) per em of a face, for positive heights.
double cellRatio(const LOGFONT& lf) {
    static std::mutex mutex;
    static std::map<std::string, double> cache;
    DescriptionHandle d(describe(lf, 1000));
    char* key = pango_font_description_to_string(d.get());
    std::string k(key);
    g_free(key);
    {
        std::lock_guard lock(mutex);
        if (auto it = cache.find(k); it != cache.end()) return it->second;
    }
    MetricsHandle m(pango_context_get_metrics(pangoState().contexts[0], d.get(), nullptr));
    double ratio =
        (pango_font_metrics_get_ascent(m.get()) + pango_font_metrics_get_descent(m.get())) / (1000.0 * PANGO_SCALE);
    if (ratio <= 0) ratio = 1.15;
    std::lock_guard lock(mutex);
    cache[k] = ratio;
    return ratio;
}

// Moves each cluster of a shaped one-line layout to the device distance its
// first character is given (one entry past the end), by widening or
// narrowing the cluster's last glyph, so the run keeps its kerning and
// ligatures and is shaped once. False for right-to-left text.
bool fitToOffsets(PangoLayout* layout, const Text& text, const std::vector<int>& offsets, double scaleX) {
    PangoLayoutLine* line = pango_layout_get_line(layout, 0);
    if (!line) return false;
    // The UTF-16 index of every UTF-8 byte, as toUtf8 converts.
    std::vector<int> unitOfByte;
    for (size_t i = 0; i < text.size(); ++i) {
        char16_t c = text[i];
        int bytes = c < 0x80 ? 1 : c < 0x800 ? 2 : 3;
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) bytes = 4;
        unitOfByte.insert(unitOfByte.end(), size_t(bytes), int(i));
        if (bytes == 4) ++i;
    }
    unitOfByte.push_back(int(text.size()));
    struct Glyph {
        PangoGlyphInfo* info;
        int unit;
    };
    std::vector<Glyph> glyphs;
    for (GSList* r = line->runs; r; r = r->next) {
        auto* run = static_cast<PangoGlyphItem*>(r->data);
        if (run->item->analysis.level & 1) return false;
        for (int g = 0; g < run->glyphs->num_glyphs; ++g) {
            size_t byte = size_t(run->item->offset + run->glyphs->log_clusters[g]);
            glyphs.push_back({&run->glyphs->glyphs[g], unitOfByte[std::min(byte, unitOfByte.size() - 1)]});
        }
    }
    auto target = [&](int unit) { return int(std::lround(offsets[size_t(unit)] / scaleX * PANGO_SCALE)); };
    for (size_t j = 0; j < glyphs.size();) {
        size_t end = j;
        int natural = 0;
        while (end < glyphs.size() && glyphs[end].unit == glyphs[j].unit) natural += glyphs[end++].info->geometry.width;
        int nextUnit = end < glyphs.size() ? glyphs[end].unit : int(text.size());
        if (nextUnit < glyphs[j].unit) return false;
        glyphs[end - 1].info->geometry.width += target(nextUnit) - target(glyphs[j].unit) - natural;
        j = end;
    }
    return true;
}

// The text drawn or measured last on this thread with its layout width, so
// that measuring a text just drawn, as writers do to move on past it,
// shapes it once. An instance's serial stands for its font, size and
// quality; the letter spacing comes from the context.
struct LastMeasure {
    uint64_t serial = 0;
    int spacing = 0;
    Text text;
    int width = 0;
};
thread_local LastMeasure lastMeasure;

int letterSpacing(const Dc& dc) {
    return dc.st.charExtra ? int(std::lround(dc.widthToDevice(dc.st.charExtra) * PANGO_SCALE)) : 0;
}

void remember(const Dc& dc, const FontInstance& fi, const Text& text, int width) {
    LastMeasure& last = lastMeasure;
    last.serial = fi.serial;
    last.spacing = letterSpacing(dc);
    last.text = text;
    last.width = width;
}

#ifdef VLK_TESTING
thread_local bool layoutsOnly = false;
#endif

// Whether plain texts on the context are shaped and drawn as glyph runs:
// screens and bitmaps. Printers keep their layouts, whose drawing hands
// the page the text behind the glyphs.
bool drawsRuns(const Dc& dc) {
#ifdef VLK_TESTING
    if (layoutsOnly) return false;
#endif
    return dc.hasPixels() && !(dc.target && dc.target->isPrinter());
}

// Whether a one-line layout of the text is its items side by side: nothing
// it breaks at or draws apart (tabs, line ends and other controls, the soft
// hyphen).
bool runsAlone(const Text& text) {
    if (text.empty()) return false;
    for (char16_t c : text)
        if (c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0xAD || c == 0x2028 || c == 0x2029) return false;
    return true;
}

// A plain text shaped as its one-line layout shapes it, without the layout:
// itemized with the instance's font, each item shaped with the context's
// rounding of glyph positions. The layout's line breaking, which a line
// that never wraps does not need, is most of what shaping a short text
// costs besides the shaping itself. Nothing when the text is not one line
// of items left to right, which the layout reorders or breaks.
std::optional<ShapedText> shapeRuns(const Dc& dc, const Font& font, const FontInstance& fi, const Text& text) {
    if (!runsAlone(text)) return std::nullopt;
    PangoContext* context = detail::pangoContext(dc, font);
    const std::string utf8 = toUtf8(text);
    const int length = int(utf8.size());
    // Most texts are one item of the font's first face, known without
    // itemizing. Others are itemized in the context's direction: a text the
    // layout would set right to left has a strong right-to-left character,
    // whose item is embedded then.
    GList* items = nullptr;
    if (PangoItem* alone = itemAlone(dc, font, fi, text, length)) {
        items = g_list_prepend(items, alone);
    } else {
        AttributesHandle attrs(pango_attr_list_new());
        pango_attr_list_insert(attrs.get(), pango_attr_font_desc_new(fi.desc));
        items = pango_itemize(context, utf8.data(), 0, length, attrs.get(), nullptr);
    }
    const auto flags =
        pango_context_get_round_glyph_positions(context) ? PANGO_SHAPE_ROUND_POSITIONS : PANGO_SHAPE_NONE;
    ShapedText shaped;
    bool leftToRight = true;
    for (GList* i = items; i; i = i->next) {
        auto* item = static_cast<PangoItem*>(i->data);
        if (!leftToRight || item->analysis.level != 0) {
            leftToRight = false;
            pango_item_free(item);
            continue;
        }
        PangoGlyphString* glyphs = pango_glyph_string_new();
        pango_shape_with_flags(utf8.data() + item->offset, item->length, utf8.data(), length, &item->analysis, glyphs,
                               flags);
        shaped.width += pango_glyph_string_get_width(glyphs);
        shaped.runs.push_back(GlyphRun{item, glyphs});
    }
    g_list_free(items);
    if (leftToRight && !shaped.runs.empty()) return shaped;
    releaseShaped(shaped);
    return std::nullopt;
}

// The text measured last as glyph runs and not drawn yet: a writer
// measures a text for its alignment and then draws it, shaped once.
struct MeasuredRuns {
    uint64_t serial = 0;
    Text text;
    ShapedText shaped;
    ~MeasuredRuns() { releaseShaped(shaped); }
};
thread_local MeasuredRuns measuredRuns;

// The width of a plain text shaped as glyph runs into measuredRuns, or -1
// when the text is not shaped that way.
int measureRuns(const Dc& dc, const Font& font, const FontInstance& fi, const Text& text) {
    std::optional<ShapedText> shaped = shapeRuns(dc, font, fi, text);
    if (!shaped) return -1;
    MeasuredRuns& measured = measuredRuns;
    releaseShaped(measured.shaped);
    measured.serial = fi.serial;
    measured.text = text;
    measured.shaped = std::exchange(*shaped, ShapedText{});
    return measured.shaped.width;
}

// The shaped form of a plain text, shaped now when not kept: glyph runs
// when asRuns and the text allows, else its one-line layout.
const ShapedText& shapedText(Dc& dc, Font& font, FontInstance& fi, const Text& text, bool asRuns) {
    if (const ShapedText* kept = findShaped(fi.serial, text); kept && (kept->layout || asRuns)) return *kept;
    if (asRuns) {
        MeasuredRuns& measured = measuredRuns;
        if (!measured.shaped.runs.empty() && measured.serial == fi.serial && measured.text == text)
            return keepShaped(fi.serial, text, std::move(measured.shaped));
        if (std::optional<ShapedText> shaped = shapeRuns(dc, font, fi, text))
            return keepShaped(fi.serial, text, std::move(*shaped));
    }
    LayoutHandle layout = makeLayout(dc, font, fi, text);
    const int width = layoutWidth(layout.get());
    // The spare (perhaps just measured) goes to the kept texts; the next
    // text makes a new one.
    PangoState& state = pangoState();
    for (int i = 0; i < 2; ++i) {
        if (state.spare[i] != layout.get()) continue;
        g_object_unref(state.spare[i]);
        state.spare[i] = nullptr;
        state.spareShaped[i] = false;
    }
    ShapedText shaped;
    shaped.layout = layout.release();
    shaped.width = width;
    return keepShaped(fi.serial, text, std::move(shaped));
}

// Draws glyph runs from the current point where their layout's line puts
// them. Each run's glyphs are moved by the width of the runs before it for
// the call, rather than the point moved (which Cairo keeps in 1/256 pixel),
// so that every glyph lands where the line's own drawing works it out.
void showRuns(cairo_t* cr, const ShapedText& shaped) {
    int before = 0;
    for (const GlyphRun& run : shaped.runs) {
        PangoGlyphString* glyphs = run.glyphs;
        for (int g = 0; before && g < glyphs->num_glyphs; ++g) glyphs->glyphs[g].geometry.x_offset += before;
        pango_cairo_show_glyph_string(cr, run.item->analysis.font, glyphs);
        for (int g = 0; before && g < glyphs->num_glyphs; ++g) glyphs->glyphs[g].geometry.x_offset -= before;
        before += pango_glyph_string_get_width(glyphs);
    }
}

// The advances of a kept text's glyphs, put back when a call that moved
// them to given offsets ends, so that the text stays as shaped for the next.
class KeptAdvances {
public:
    explicit KeptAdvances(PangoLayout* layout) {
        PangoLayoutLine* line = pango_layout_get_line_readonly(layout, 0);
        for (GSList* r = line ? line->runs : nullptr; r; r = r->next) {
            PangoGlyphString* glyphs = static_cast<PangoGlyphItem*>(r->data)->glyphs;
            for (int g = 0; g < glyphs->num_glyphs; ++g)
                kept_.emplace_back(&glyphs->glyphs[g], glyphs->glyphs[g].geometry.width);
        }
    }
    ~KeptAdvances() {
        for (const auto& [glyph, width] : kept_) glyph->geometry.width = width;
    }
    KeptAdvances(const KeptAdvances&) = delete;
    KeptAdvances& operator=(const KeptAdvances&) = delete;

private:
    std::vector<std::pair<PangoGlyphInfo*, int>> kept_;
};

// Places a text run: device reference point, alignment, escapement. Draws
// into cr (or adds the outlines to it when asPath). With offsets, every
// character sits at its given device distance from the reference point;
// false when the text cannot be placed that way.
bool placeText(Dc& dc, Font& font, FontInstance& fi, cairo_t* cr, POINT ref, const Text& text,
               bool asPath, int* advance, const std::vector<int>* offsets = nullptr) {
    LayoutHandle made;
    PangoLayout* layout;
    const ShapedText* runs = nullptr;
    int width;
    // Texts at given offsets (the rich-text lines, played back from
    // metafiles on every paint) are kept shaped too: only their advances
    // change, and those go back after the call.
    const bool kept = plainText(dc, font);
    if (kept) {
        const ShapedText& shaped = shapedText(dc, font, fi, text, !asPath && !offsets && drawsRuns(dc));
        layout = shaped.layout;
        if (!layout) runs = &shaped;
        width = shaped.width;
    } else {
        made = makeLayout(dc, font, fi, text);
        layout = made.get();
        width = layoutWidth(layout);
    }
    remember(dc, fi, text, width);
    double w = width / double(PANGO_SCALE);
    std::optional<KeptAdvances> advances;
    if (offsets) {
        if (kept) {
            advances.emplace(layout);
        } else {
            // The glyphs are moved in place: the spare must be shaped again.
            PangoState& state = pangoState();
            for (int i = 0; i < 2; ++i)
                if (state.spare[i] == layout) state.spareShaped[i] = false;
        }
        if (!fitToOffsets(layout, text, *offsets, fi.scaleX)) return false;
        w = offsets->back() / fi.scaleX;
    }
    double asc = fi.ascent, h = fi.ascent + fi.descent;
    UINT a = dc.st.textAlign;
    double x0 = (a & TA_CENTER) == TA_CENTER ? -w / 2 : (a & TA_RIGHT) ? -w : 0;
    double y0 = (a & TA_BASELINE) == TA_BASELINE ? -asc : (a & TA_BOTTOM) ? -h : 0;
    x0 = std::round(x0 * fi.scaleX) / fi.scaleX;
    if (offsets) x0 += offsets->front() / fi.scaleX;
    cairo_save(cr);
    cairo_translate(cr, ref.x, ref.y);
    double angle = font.lf.lfEscapement / 10.0 * M_PI / 180.0;
    // Counter-clockwise as seen, whichever way the logical y axis points.
    if (font.lf.lfEscapement) cairo_rotate(cr, -angle);
    cairo_scale(cr, fi.scaleX, 1);
    PangoLayoutLine* line = layout ? pango_layout_get_line_readonly(layout, 0) : nullptr;
    if (asPath) {
        cairo_move_to(cr, x0, y0 + asc);
        if (line) pango_cairo_layout_line_path(cr, line);
    } else {
        if (dc.st.bkMode == OPAQUE) {
            // The background box covers whole pixels, as the classic layer
            // fills it; that is also the fill's fast path.
            cairo_rectangle(cr, x0, y0, w, h);
            setSourceColor(cr, dc.mapColor(dc.st.bkColor));
            cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
            cairo_fill(cr);
            cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
        }
        setSourceColor(cr, dc.mapColor(dc.st.textColor));
        cairo_move_to(cr, x0, y0 + asc);
        if (runs) showRuns(cr, *runs);
        else if (line) pango_cairo_show_layout_line(cr, line);
    }
    cairo_restore(cr);
    if (advance) *advance = int(std::lround(w * fi.scaleX));
    return true;
}

}  // namespace

namespace detail {

void LayoutRelease::operator()(PangoLayout* p) const noexcept { g_object_unref(p); }

bool plainText(const Dc& dc, const Font& font) {
    return !font.lf.lfUnderline && !font.lf.lfStrikeOut && !dc.st.charExtra;
}

PangoContext* pangoContext(const Dc& dc, const Font& font) {
    return pangoState().contexts[noAntialias(dc, font) ? 1 : 0];
}

LayoutHandle makeLayout(Dc& dc, Font& font, FontInstance& fi, const Text& text) {
    PangoState& state = pangoState();
    const int which = noAntialias(dc, font) ? 1 : 0;
    PangoLayout*& spare = state.spare[which];
    if (!spare) spare = pango_layout_new(state.contexts[which]);
    const bool spareFree = G_OBJECT(spare)->ref_count == 1;
    LayoutHandle layout(spareFree ? PANGO_LAYOUT(g_object_ref(spare)) : pango_layout_new(state.contexts[which]));
    std::string utf8 = toUtf8(text);
    const bool plain = plainText(dc, font);
    // A writer measures a line and then draws it: the spare still holding
    // the same plain text in the same font keeps its shaped lines.
    if (spareFree && plain && state.spareShaped[which] && !pango_layout_get_attributes(layout.get())) {
        const char* held = pango_layout_get_text(layout.get());
        const PangoFontDescription* desc = pango_layout_get_font_description(layout.get());
        if (held && utf8 == held && desc && pango_font_description_equal(desc, fi.desc)) return layout;
    }
    state.spareShaped[which] = spareFree && plain;
    pango_layout_set_text(layout.get(), utf8.data(), int(utf8.size()));
    pango_layout_set_font_description(layout.get(), fi.desc);
    pango_layout_set_single_paragraph_mode(layout.get(), TRUE);
    // Most texts carry no attribute: they skip making an empty list.
    if (plain) {
        pango_layout_set_attributes(layout.get(), nullptr);
        return layout;
    }
    AttributesHandle attrs(pango_attr_list_new());
    if (font.lf.lfUnderline) pango_attr_list_insert(attrs.get(), pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
    if (font.lf.lfStrikeOut) pango_attr_list_insert(attrs.get(), pango_attr_strikethrough_new(TRUE));
    if (dc.st.charExtra)
        pango_attr_list_insert(attrs.get(), pango_attr_letter_spacing_new(letterSpacing(dc)));
    pango_layout_set_attributes(layout.get(), attrs.get());
    return layout;
}

int layoutWidth(PangoLayout* layout) {
    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    return logical.width;
}

int deviceWidthOf(const FontInstance& fi, double pangoWidth) {
    return int(std::lround(pangoWidth / double(PANGO_SCALE) * fi.scaleX));
}

int deviceWidth(Dc& dc, Font& font, FontInstance& fi, const Text& text) {
    if (text.empty()) return 0;
    const LastMeasure& last = lastMeasure;
    if (last.serial != fi.serial || last.spacing != letterSpacing(dc) || last.text != text) {
        const bool plain = plainText(dc, font);
        const ShapedText* kept = plain ? findShaped(fi.serial, text) : nullptr;
        int width = kept ? kept->width : plain && drawsRuns(dc) ? measureRuns(dc, font, fi, text) : -1;
        if (width < 0) width = layoutWidth(makeLayout(dc, font, fi, text).get());
        remember(dc, fi, text, width);
    }
    return deviceWidthOf(fi, last.width);
}

int toLogicalX(const Dc& dc, double device) { return int(std::lround(std::abs(device / dc.scaleX()))); }
int toLogicalY(const Dc& dc, double device) { return int(std::lround(std::abs(device / dc.scaleY()))); }

FontInstance::~FontInstance() {
    if (desc) pango_font_description_free(desc);
}

std::shared_ptr<Font> currentFont(Dc& dc) { return dc.st.font.obj; }

FontInstance& realize(Dc& dc, Font& f) {
    const LOGFONT& lf = f.lf;
    double sy = std::abs(dc.scaleY());
    double em;
    if (lf.lfHeight < 0) em = -lf.lfHeight * sy;
    else if (lf.lfHeight > 0) em = lf.lfHeight * sy / cellRatio(lf);
    else em = dc.dpiY * 10.0 / 72.0;  // the default face at 10 points
    long key = std::lround(em * 64);
    bool aa = !noAntialias(dc, f);
    const long scaleKey = key * 4096 + std::lround(std::abs(dc.scaleX()) * 64);
    auto& slot = f.instances[{scaleKey, aa}];
    if (slot) return *slot;
    // Fonts made alike share their instances on a thread, so that a writer
    // making the same font for every text loads it once; forgotten all at
    // once when there are many.
    // The key is the font's fields as they are: a played metafile or a
    // rich-text recording makes its fonts anew for every cell, and turning
    // them into text for the look-up cost more than the look-up.
    using Key = std::pair<Text, std::array<long, 15>>;
    thread_local std::map<Key, std::shared_ptr<FontInstance>> shared;
    Key id{lf.lfFaceName,
           {long(lf.lfHeight), long(lf.lfWidth), long(lf.lfEscapement), long(lf.lfOrientation), long(lf.lfWeight),
            long(lf.lfItalic), long(lf.lfUnderline), long(lf.lfStrikeOut), long(lf.lfCharSet),
            long(lf.lfOutPrecision), long(lf.lfClipPrecision), long(lf.lfQuality), long(lf.lfPitchAndFamily),
            scaleKey, long(aa)}};
    if (auto it = shared.find(id); it != shared.end()) {
        slot = it->second;
        return *slot;
    }
    if (shared.size() > 256) shared.clear();
    auto fi = std::make_shared<FontInstance>();
    static std::atomic<uint64_t> serials{0};
    fi->serial = ++serials;
    fi->em = em;
    fi->desc = describe(lf, em);
    PangoContext* ctx = pangoState().contexts[aa ? 0 : 1];
    FontHandle loaded(pango_context_load_font(ctx, fi->desc));
    PangoFont* font = loaded.get();
    MetricsHandle metrics(pango_font_get_metrics(font, nullptr));
    PangoFontMetrics* m = metrics.get();
    fi->ascent = int(std::lround(pango_font_metrics_get_ascent(m) / double(PANGO_SCALE)));
    fi->descent = int(std::lround(pango_font_metrics_get_descent(m) / double(PANGO_SCALE)));
    int line = int(std::lround(pango_font_metrics_get_height(m) / double(PANGO_SCALE)));
    fi->lineGap = std::max(0, line - fi->ascent - fi->descent);
    fi->internalLeading = std::max(0, fi->ascent + fi->descent - int(std::lround(em)));
    fi->aveWidth = int(std::lround(pango_font_metrics_get_approximate_char_width(m) / double(PANGO_SCALE)));
    cairo_scaled_font_t* sf = pango_cairo_font_get_scaled_font(PANGO_CAIRO_FONT(font));
    cairo_font_extents_t fe;
    cairo_scaled_font_extents(sf, &fe);
    fi->maxWidth = int(std::lround(fe.max_x_advance));
    if (lf.lfWidth > 0 && fi->aveWidth > 0) {
        double want = lf.lfWidth * std::abs(dc.scaleX());
        fi->scaleX = want / fi->aveWidth;
        fi->aveWidth = int(std::lround(want));
        fi->maxWidth = int(std::lround(fi->maxWidth * fi->scaleX));
    }
    shared[std::move(id)] = fi;
    slot = std::move(fi);
    return *slot;
}

}  // namespace detail

#ifdef VLK_TESTING
void DrawTextsFromLayouts(bool on) {
    layoutsOnly = on;
    // Nor is a width measured the other way handed out again.
    lastMeasure = LastMeasure{};
    releaseShaped(measuredRuns.shaped);
}
#endif

Text SubstituteFace(const Text& face) {
    LOGFONT lf;
    lf.lfFaceName = face;
    return fromUtf8(familyFor(lf));
}

bool FaceInstalled(const Text& face) {
    LOGFONT lf;
    lf.lfFaceName = face;
    const std::string family = familyFor(lf);
    PangoFontFamily** families = nullptr;
    int count = 0;
    pango_font_map_list_families(pangoState().map, &families, &count);
    bool found = false;
    for (int i = 0; i < count && !found; ++i) found = sameFace(family, pango_font_family_get_name(families[i]));
    g_free(families);
    return found;
}

HFONT CreateFontIndirect(const LOGFONT* lf) {
    if (!lf) return nullptr;
    auto f = std::make_shared<Font>();
    f->lf = *lf;
    if (f->lf.lfFaceName.size() > LF_FACESIZE - 1) f->lf.lfFaceName.resize(LF_FACESIZE - 1);
    return static_cast<HFONT>(insertObject(f));
}

HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                 DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision,
                 DWORD clipPrecision, DWORD quality, DWORD pitchAndFamily, const Text& face) {
    LOGFONT lf;
    lf.lfHeight = height;
    lf.lfWidth = width;
    lf.lfEscapement = escapement;
    lf.lfOrientation = orientation;
    lf.lfWeight = weight;
    lf.lfItalic = uint8_t(italic != 0);
    lf.lfUnderline = uint8_t(underline != 0);
    lf.lfStrikeOut = uint8_t(strikeOut != 0);
    lf.lfCharSet = uint8_t(charSet);
    lf.lfOutPrecision = uint8_t(outPrecision);
    lf.lfClipPrecision = uint8_t(clipPrecision);
    lf.lfQuality = uint8_t(quality);
    lf.lfPitchAndFamily = uint8_t(pitchAndFamily);
    lf.lfFaceName = face;
    return CreateFontIndirect(&lf);
}

int GetTextFace(HDC h, Text* face) {
    auto dc = lookupDc(h);
    if (!dc || !face) return 0;
    *face = SubstituteFace(dc->st.font->lf.lfFaceName);
    return int(face->size() + 1);
}

namespace {
BOOL textOut(const std::shared_ptr<Dc>& dc, int x, int y, UINT options, const RECT* r, const Text& text,
              const int* dx) {
    auto font = currentFont(*dc);
    FontInstance& fi = realize(*dc, *font);
    bool updateCp = dc->st.textAlign & TA_UPDATECP;
    POINT logicalRef = updateCp ? dc->st.pos : POINT{x, y};
    POINT ref = dc->toDevice(logicalRef.x, logicalRef.y);
    if (dc->path.open) {
        placeText(*dc, *font, fi, dc->path.cr.get(), ref, text, true, nullptr);
        return 1;
    }
    cairo_surface_t* surface = dc->surface();
    if (!surface) return 0;
    Access access(*dc, true);
    std::optional<SharedDrawing> context(std::in_place, *dc, surface);
    cairo_t* cr = context->get();
    applyClip(cr, *dc);
    if (r && (options & (ETO_OPAQUE | ETO_CLIPPED))) {
        RECT d = dc->toDevice(*r);
        if (options & ETO_OPAQUE) {
            cairo_rectangle(cr, d.left, d.top, d.right - d.left, d.bottom - d.top);
            setSourceColor(cr, dc->mapColor(dc->st.bkColor));
            cairo_fill(cr);
        }
        if (options & ETO_CLIPPED) {
            cairo_rectangle(cr, d.left, d.top, d.right - d.left, d.bottom - d.top);
            cairo_clip(cr);
        }
    }
    int advance = 0;
    if (dx && !text.empty()) {
        // Explicit advances: the run is shaped once and each character moved
        // to its place, left aligned after the run's alignment is taken
        // into account; text that cannot be moved that way goes character
        // by character.
        int total = 0;
        for (size_t i = 0; i < text.size(); ++i) total += dx[i];
        UINT saved = dc->st.textAlign;
        int shift = (saved & TA_CENTER) == TA_CENTER ? -total / 2 : (saved & TA_RIGHT) ? -total : 0;
        dc->st.textAlign = saved & ~UINT(TA_CENTER | TA_UPDATECP);
        POINT start = dc->toDevice(logicalRef.x + shift, logicalRef.y);
        std::vector<int> offsets(text.size() + 1);
        int at = 0;
        for (size_t i = 0; i <= text.size(); ++i) {
            offsets[i] = dc->toDevice(logicalRef.x + shift + at, logicalRef.y).x - start.x;
            if (i < text.size()) at += dx[i];
        }
        if (!placeText(*dc, *font, fi, cr, start, text, false, nullptr, &offsets)) {
            for (size_t i = 0; i < text.size(); ++i)
                placeText(*dc, *font, fi, cr, POINT{start.x + offsets[i], start.y}, text.substr(i, 1), false, nullptr);
        }
        dc->st.textAlign = saved;
        advance = dc->widthToDevice(total);
    } else {
        placeText(*dc, *font, fi, cr, ref, text, false, &advance);
    }
    context.reset();
    if (updateCp) {
        double angle = font->lf.lfEscapement / 1800.0 * M_PI;
        dc->st.pos.x += int(std::lround(advance * std::cos(angle) / dc->scaleX()));
        dc->st.pos.y -= int(std::lround(advance * std::sin(angle) / std::abs(dc->scaleY()) * (dc->scaleY() < 0 ? -1 : 1)));
    }
    return 1;
}

}  // namespace

BOOL ExtTextOut(HDC h, int x, int y, UINT options, const RECT* r, const Text& text, const int* dx) {
    // One lookup serves the whole call: texts are the most frequent calls.
    const auto dc = lookupAnyDc(h);
    if (!dc) return 0;
    if (dc->meta) {
        dc->meta->text(h, x, y, options, r, text, dx);
        return 1;
    }
    if (dx) rec(*dc, "ExtTextOut", x, y, options, r, text, std::vector<int>(dx, dx + text.size()));
    else rec(*dc, "ExtTextOut", x, y, options, r, text);
    return textOut(dc, x, y, options, r, text, dx);
}

BOOL TextOut(HDC h, int x, int y, const Text& text) {
    const auto dc = lookupAnyDc(h);
    if (!dc) return 0;
    if (dc->meta) return ExtTextOut(h, x, y, 0, nullptr, text, nullptr);
    rec(*dc, "TextOut", x, y, text);
    return textOut(dc, x, y, 0, nullptr, text, nullptr);
}

BOOL GetTextExtentPoint32(HDC h, const Text& text, SIZE* size) {
    auto dc = lookupAnyDc(h);
    if (!dc || !size) return 0;
    auto font = currentFont(*dc);
    FontInstance& fi = realize(*dc, *font);
    size->cx = toLogicalX(*dc, deviceWidth(*dc, *font, fi, text));
    size->cy = toLogicalY(*dc, fi.ascent + fi.descent);
    return 1;
}

BOOL GetTextMetrics(HDC h, TEXTMETRIC* tm) {
    auto dc = lookupAnyDc(h);
    if (!dc || !tm) return 0;
    auto font = currentFont(*dc);
    FontInstance& fi = realize(*dc, *font);
    TEXTMETRIC t;
    t.tmAscent = toLogicalY(*dc, fi.ascent);
    t.tmDescent = toLogicalY(*dc, fi.descent);
    t.tmHeight = toLogicalY(*dc, fi.ascent + fi.descent);
    t.tmInternalLeading = toLogicalY(*dc, fi.internalLeading);
    t.tmExternalLeading = toLogicalY(*dc, fi.lineGap);
    t.tmAveCharWidth = toLogicalX(*dc, fi.aveWidth);
    t.tmMaxCharWidth = toLogicalX(*dc, fi.maxWidth);
    t.tmWeight = font->lf.lfWeight <= 0 ? FW_NORMAL : font->lf.lfWeight;
    t.tmOverhang = 0;
    t.tmDigitizedAspectX = dc->dpiX;
    t.tmDigitizedAspectY = dc->dpiY;
    t.tmItalic = font->lf.lfItalic;
    t.tmUnderlined = font->lf.lfUnderline;
    t.tmStruckOut = font->lf.lfStrikeOut;
    bool fixed = familyFor(font->lf) == "Liberation Mono";
    // The low bit set means variable pitch; 6 says a scalable TrueType face.
    t.tmPitchAndFamily = uint8_t(6 | (fixed ? 0 : 1));
    t.tmCharSet = font->lf.lfCharSet == DEFAULT_CHARSET ? ANSI_CHARSET : font->lf.lfCharSet;
    *tm = t;
    return 1;
}

BOOL GetCharWidth(HDC h, UINT first, UINT last, int* widths) {
    auto dc = lookupDc(h);
    if (!dc || !widths || last < first || last > 0xFFFF) return 0;
    auto font = currentFont(*dc);
    FontInstance& fi = realize(*dc, *font);
    for (UINT c = first; c <= last; ++c)
        widths[c - first] = toLogicalX(*dc, deviceWidth(*dc, *font, fi, Text(1, char16_t(c))));
    return 1;
}

// ---- DrawText ----

namespace {

struct TextLine {
    Text text;
    int prefix = -1;  // index of the access-key character, -1 for none
};

struct Measure {
    Dc& dc;
    Font& font;
    FontInstance& fi;
    int operator()(const Text& t) const { return toLogicalX(dc, deviceWidth(dc, font, fi, t)); }
};

// Removes the "&" markers; "&&" is a literal ampersand.
TextLine stripPrefix(const Text& s, UINT format) {
    TextLine out;
    if (format & DT_NOPREFIX) {
        out.text = s;
        return out;
    }
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == u'&' && i + 1 < s.size()) {
            ++i;
            if (s[i] != u'&' && out.prefix < 0) out.prefix = int(out.text.size());
        } else if (s[i] == u'&') {
            continue;
        }
        out.text += s[i];
    }
    if (format & DT_HIDEPREFIX) out.prefix = -1;
    return out;
}

Text expandTabs(const Text& s, const Measure& m, int tabWidth) {
    Text out;
    for (char16_t c : s) {
        if (c != u'\t') {
            out += c;
            continue;
        }
        int w = m(out), space = std::max(1, m(u" "));
        int next = (w / tabWidth + 1) * tabWidth;
        do out += u' '; while (m(out) < next && (m(out) - w) / space < 64);
    }
    return out;
}

Text ellipsize(const Text& s, int width, UINT format, const Measure& m) {
    static const Text dots = u"...";
    if (m(s) <= width) return s;
    if (format & DT_PATH_ELLIPSIS) {
        size_t slash = s.find_last_of(u"\\/");
        if (slash != Text::npos && slash > 0) {
            Text tail = s.substr(slash);
            Text head = s.substr(0, slash);
            while (!head.empty() && m(head + dots + tail) > width) head.pop_back();
            if (m(head + dots + tail) <= width) return head + dots + tail;
            Text t = dots + tail;
            while (t.size() > 3 && m(t) > width) t.pop_back();
            return t;
        }
    }
    Text t = s;
    if (format & DT_WORD_ELLIPSIS) {
        while (true) {
            size_t sp = t.find_last_of(u' ');
            if (sp == Text::npos || sp == 0) break;
            t.resize(sp);
            while (!t.empty() && t.back() == u' ') t.pop_back();
            if (m(t + dots) <= width) return t + dots;
        }
        t = s;
    }
    while (!t.empty() && m(t + dots) > width) t.pop_back();
    return t + dots;
}

std::vector<TextLine> breakLines(const TextLine& para, int width, UINT format, const Measure& m) {
    std::vector<TextLine> lines;
    bool wrap = (format & DT_WORDBREAK) && !(format & DT_SINGLELINE);
    if (!wrap || m(para.text) <= width) {
        lines.push_back(para);
        return lines;
    }
    const Text& s = para.text;
    size_t start = 0;
    while (start < s.size()) {
        size_t end = start, lastFit = Text::npos;
        while (end <= s.size()) {
            size_t next = s.find(u' ', end);
            if (next == Text::npos) next = s.size();
            if (m(s.substr(start, next - start)) > width && lastFit != Text::npos) break;
            lastFit = next;
            if (next == s.size()) break;
            end = next + 1;
        }
        size_t stop = lastFit == Text::npos ? s.size() : lastFit;
        TextLine l;
        l.text = s.substr(start, stop - start);
        while (!l.text.empty() && l.text.back() == u' ') l.text.pop_back();
        if (para.prefix >= int(start) && para.prefix < int(stop)) l.prefix = para.prefix - int(start);
        lines.push_back(l);
        start = stop;
        while (start < s.size() && s[start] == u' ') ++start;
    }
    if (lines.empty()) lines.push_back(TextLine{});
    return lines;
}

// Whether a text drawn with the format is one line drawn as it stands: no
// breaks, tabs, shortening or access key to work out, no rectangle to measure.
bool drawnAsOneLine(const Text& input, UINT format) {
    if (!(format & DT_SINGLELINE) || (format & (DT_CALCRECT | DT_EXPANDTABS | DT_END_ELLIPSIS | DT_WORD_ELLIPSIS |
                                                DT_PATH_ELLIPSIS | DT_PREFIXONLY)))
        return false;
    return (format & DT_NOPREFIX) || input.find(u'&') == Text::npos;
}

// DrawText of one line (drawnAsOneLine): what the general way does for it,
// on the context already looked up, measuring the text once, and with the
// context's clip and text alignment set for the call and put back after it
// rather than the whole state saved and restored. Cells of a grid and
// labels of a dialog come this way, many to a paint.
int drawOneLine(const std::shared_ptr<Dc>& dc, const Text& input, const RECT& r, UINT format) {
    Font& font = *currentFont(*dc);
    FontInstance& fi = realize(*dc, font);
    const int lineHeight = toLogicalY(*dc, fi.ascent + fi.descent) +
                           ((format & DT_EXTERNALLEADING) ? toLogicalY(*dc, fi.lineGap) : 0);
    const int down = dc->scaleY() < 0 ? -1 : 1;
    const bool breaks = input.find_first_of(u"\r\n") != Text::npos;
    Text joined;
    if (breaks) {
        joined = input;
        for (char16_t& c : joined)
            if (c == u'\r' || c == u'\n') c = u' ';
    }
    const Text& text = breaks ? joined : input;
    int y = r.top;
    const int height = std::abs(r.bottom - r.top);
    if (format & DT_VCENTER) y = r.top + down * ((height - lineHeight) / 2);
    else if (format & DT_BOTTOM) y = r.bottom - down * lineHeight;
    const int left = std::min(r.left, r.right), right = std::max(r.left, r.right);
    const int w = toLogicalX(*dc, deviceWidth(*dc, font, fi, text));
    const int x = (format & DT_CENTER) ? left + (right - left - w) / 2 : (format & DT_RIGHT) ? right - w : left;
    // The calls DrawText makes are its own business, not recorded; what it
    // sets for them goes back whatever happens.
    struct PutBack {
        explicit PutBack(Dc& d) : dc(d), recorder(std::move(d.recorder)), textAlign(d.st.textAlign) {}
        Dc& dc;
        std::shared_ptr<std::vector<std::string>> recorder;
        UINT textAlign;
        std::optional<RegionData> clip;
        bool clipped = false;
        ~PutBack() {
            if (clipped) dc.st.clip = std::move(clip);
            dc.st.textAlign = textAlign;
            dc.recorder = std::move(recorder);
        }
    } putBack(*dc);
    if (!(format & DT_NOCLIP)) {
        // As IntersectClipRect sets it.
        const RECT d = dc->toDevice(r);
        const RegionData rect = RegionData::rect(d.left, d.top, d.right, d.bottom);
        RegionData clip = RegionData::combine(
            dc->st.clip ? *dc->st.clip : RegionData::rect(0, 0, dc->width(), dc->height()), rect, RGN_AND);
        putBack.clip = std::move(dc->st.clip);
        putBack.clipped = true;
        dc->st.clip = std::move(clip);
    }
    dc->st.textAlign = TA_LEFT | TA_TOP;
    textOut(dc, x, y, 0, nullptr, text, nullptr);
    return lineHeight;
}

}  // namespace

int DrawText(HDC h, const Text& input, RECT* r, UINT format) {
    auto dc = lookupDc(h);
    if (!dc || !r) return 0;
    rec(*dc, "DrawText", input, static_cast<const RECT*>(r), format);
    if (drawnAsOneLine(input, format)) return drawOneLine(dc, input, *r, format);
    auto font = currentFont(*dc);
    FontInstance& fi = realize(*dc, *font);
    Measure m{*dc, *font, fi};
    TEXTMETRIC tm;
    GetTextMetrics(h, &tm);
    int lineHeight = tm.tmHeight + ((format & DT_EXTERNALLEADING) ? tm.tmExternalLeading : 0);
    int width = std::abs(r->right - r->left);
    int down = dc->scaleY() < 0 ? -1 : 1;  // logical y grows downwards on the device

    // Paragraphs split at line ends unless the text is one line.
    std::vector<Text> paras;
    if (format & DT_SINGLELINE) {
        Text t;
        for (char16_t c : input) t += (c == u'\r' || c == u'\n') ? u' ' : c;
        paras.push_back(t);
    } else {
        Text cur;
        for (size_t i = 0; i < input.size(); ++i) {
            if (input[i] == u'\r' || input[i] == u'\n') {
                paras.push_back(cur);
                cur.clear();
                if (input[i] == u'\r' && i + 1 < input.size() && input[i + 1] == u'\n') ++i;
            } else {
                cur += input[i];
            }
        }
        paras.push_back(cur);
    }
    int tabWidth = 8 * std::max(1, tm.tmAveCharWidth);
    if (format & DT_TABSTOP) tabWidth = int((format >> 8) & 0xFF) * std::max(1, tm.tmAveCharWidth);
    std::vector<TextLine> lines;
    for (auto& p : paras) {
        TextLine tl = stripPrefix(p, format);
        if (format & DT_EXPANDTABS) tl.text = expandTabs(tl.text, m, std::max(1, tabWidth));
        for (auto& l : breakLines(tl, width, format, m)) lines.push_back(l);
    }
    if (format & (DT_END_ELLIPSIS | DT_WORD_ELLIPSIS | DT_PATH_ELLIPSIS)) {
        for (auto& l : lines) {
            Text e = ellipsize(l.text, width, format, m);
            if (e != l.text) {
                if (l.prefix >= int(e.size()) - 3) l.prefix = -1;
                l.text = e;
            }
        }
    }
    int maxWidth = 0;
    for (auto& l : lines) maxWidth = std::max(maxWidth, m(l.text));
    int total = lineHeight * int(lines.size());
    if (format & DT_CALCRECT) {
        // Only right and bottom move, whatever the alignment.
        r->right = r->left + maxWidth;
        r->bottom = r->top + down * total;
        return total;
    }
    int y = r->top;
    if (format & DT_SINGLELINE) {
        int height = std::abs(r->bottom - r->top);
        if (format & DT_VCENTER) y = r->top + down * ((height - total) / 2);
        else if (format & DT_BOTTOM) y = r->bottom - down * total;
    }
    // The calls DrawText makes are its own business, not recorded.
    auto recorder = std::move(dc->recorder);
    int saved = SaveDC(h);
    if (!(format & DT_NOCLIP)) IntersectClipRect(h, r->left, r->top, r->right, r->bottom);
    SetTextAlign(h, TA_LEFT | TA_TOP);
    int left = std::min(r->left, r->right), right = std::max(r->left, r->right);
    for (auto& l : lines) {
        int w = m(l.text);
        int x = (format & DT_CENTER) ? left + (right - left - w) / 2 : (format & DT_RIGHT) ? right - w : left;
        if (!(format & DT_PREFIXONLY)) TextOut(h, x, y, l.text);
        if (l.prefix >= 0 && l.prefix < int(l.text.size())) {
            int x0 = x + m(l.text.substr(0, size_t(l.prefix)));
            int x1 = x + m(l.text.substr(0, size_t(l.prefix) + 1));
            int base = y + down * (tm.tmAscent + 1);
            RECT u{x0, base, x1, base + down};
            auto b = std::make_shared<Brush>();
            b->color = dc->st.textColor;
            RECT d = dc->toDevice(u);
            if (d.bottom == d.top) d.bottom = d.top + 1;
            drawShape(*dc, d, false, [&](cairo_t* cr) {
                cairo_rectangle(cr, d.left, d.top, d.right - d.left, d.bottom - d.top);
                fillWithBrush(cr, *dc, *b, CAIRO_FILL_RULE_WINDING);
            });
        }
        y += down * lineHeight;
    }
    RestoreDC(h, saved);
    dc->recorder = std::move(recorder);
    return total;
}

}  // namespace platform::gdi
