// Widths of texts measured for fitting, shaped without a layout.
//
// A one-line layout of a plain text itemizes it (script, font, language),
// breaks it into lines and shapes each item; the width is the sum of the
// shaped glyphs. A text of Latin letters, figures and common signs that the
// font's first face covers makes a single item: its script is Latin as soon
// as it holds a Latin letter (the signs take the script of the letters
// around them), else common, and its face and language are those the same
// font gives a lone letter or figure. So such a text is shaped alone with
// the analysis Pango gave that lone letter or figure, which is the same
// shaping the layout does, without the itemizing and the line breaking that
// take two thirds of a layout's time.
#include <pango/pangocairo.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/text/Strings.h"
#include "platform/gdi/text/FittingTexts.h"
#include "platform/gdi/text/TextInternal.h"

namespace platform::gdi {
using namespace detail;

namespace {

// The analysis of one kind of single item (Latin or common script) in one
// font instance, and which characters its face is the font's choice for.
struct Analysis {
    PangoItem* item = nullptr;  // of a lone letter or figure; its analysis is copied
    PangoFontset* fontset = nullptr;
    // By character: 0 not asked yet, 1 the item's face draws it, 2 another.
    std::vector<unsigned char> ownFace;

    Analysis(PangoContext* ctx, PangoAttrList* attrs, const char* sample) {
        GList* items = pango_itemize(ctx, sample, 0, 1, attrs, nullptr);
        if (items && !items->next) {
            item = static_cast<PangoItem*>(items->data);
            items->data = nullptr;
        }
        for (GList* i = items; i; i = i->next)
            if (i->data) pango_item_free(static_cast<PangoItem*>(i->data));
        g_list_free(items);
    }
    ~Analysis() {
        if (item) pango_item_free(item);
        if (fontset) g_object_unref(fontset);
    }
    Analysis(const Analysis&) = delete;
    Analysis& operator=(const Analysis&) = delete;

    bool usable() const { return item && item->analysis.font && item->analysis.level == 0; }

    // Whether itemizing puts c in this face: the fontset in the item's
    // language picks it for c.
    bool drawsAlone(PangoContext* ctx, const PangoFontDescription* desc, char16_t c) {
        if (ownFace.empty()) ownFace.assign(0x2123, 0);  // past the last character shaped alone
        unsigned char& known = ownFace[c];
        if (known) return known == 1;
        if (!fontset)
            fontset = pango_font_map_load_fontset(pango_context_get_font_map(ctx), ctx, desc, item->analysis.language);
        PangoFont* font = fontset ? pango_fontset_get_font(fontset, c) : nullptr;
        known = font == item->analysis.font ? 1 : 2;
        if (font) g_object_unref(font);
        return known == 1;
    }
};

struct InstanceAnalyses {
    std::unique_ptr<Analysis> latin, common;
};

// The analyses of this thread's font instances (Pango's state is per thread
// too), by instance serial and context; forgotten all at once when there
// are many.
InstanceAnalyses& analysesFor(PangoContext* ctx, const FontInstance& fi) {
    thread_local std::map<std::pair<uint64_t, PangoContext*>, InstanceAnalyses> known;
    const std::pair<uint64_t, PangoContext*> key{fi.serial, ctx};
    if (auto it = known.find(key); it != known.end()) return it->second;
    if (known.size() > 256) known.clear();
    InstanceAnalyses& made = known[key];
    PangoAttrList* attrs = pango_attr_list_new();
    pango_attr_list_insert(attrs, pango_attr_font_desc_new(fi.desc));
    made.latin = std::make_unique<Analysis>(ctx, attrs, "a");
    made.common = std::make_unique<Analysis>(ctx, attrs, "1");
    pango_attr_list_unref(attrs);
    return made;
}

// The analysis a one-line layout gives a plain text that shapes as one
// item of the font's first face, or nullptr for any other text.
const Analysis* aloneAnalysis(const Dc& dc, const Font& font, const FontInstance& fi, const Text& text) {
    bool letter = false;
    for (char16_t c : text) {
        if (!shapesAlone(c)) return nullptr;
        letter = letter || g_unichar_get_script(c) == G_UNICODE_SCRIPT_LATIN;
    }
    PangoContext* ctx = pangoContext(dc, font);
    InstanceAnalyses& analyses = analysesFor(ctx, fi);
    Analysis& analysis = letter ? *analyses.latin : *analyses.common;
    if (!analysis.usable()) return nullptr;
    for (char16_t c : text)
        if (!analysis.drawsAlone(ctx, fi.desc, c)) return nullptr;
    return &analysis;
}

// The width in Pango units of a plain text shaped alone, or -1 when it is
// not a text that shapes as one item of the font's first face.
int shapedAlone(Dc& dc, Font& font, FontInstance& fi, const Text& text) {
    const Analysis* analysis = aloneAnalysis(dc, font, fi, text);
    if (!analysis) return -1;
    PangoContext* ctx = pangoContext(dc, font);
    const std::string utf8 = toUtf8(text);
    struct GlyphsRelease {
        void operator()(PangoGlyphString* g) const noexcept { pango_glyph_string_free(g); }
    };
    thread_local std::unique_ptr<PangoGlyphString, GlyphsRelease> kept(pango_glyph_string_new());
    PangoGlyphString* glyphs = kept.get();
    PangoAnalysis copy = analysis->item->analysis;
    const PangoShapeFlags flags =
        pango_context_get_round_glyph_positions(ctx) ? PANGO_SHAPE_ROUND_POSITIONS : PANGO_SHAPE_NONE;
    pango_shape_with_flags(utf8.data(), int(utf8.size()), utf8.data(), int(utf8.size()), &copy, glyphs, flags);
    return pango_glyph_string_get_width(glyphs);
}

}  // namespace

namespace detail {

PangoItem* itemAlone(const Dc& dc, const Font& font, const FontInstance& fi, const Text& text, int bytes) {
    const Analysis* analysis = aloneAnalysis(dc, font, fi, text);
    if (!analysis) return nullptr;
    PangoItem* item = pango_item_copy(analysis->item);
    item->offset = 0;
    item->length = bytes;
    item->num_chars = int(text.size());  // no surrogates among these characters
    return item;
}

}  // namespace detail

BOOL GetTextExtentForFitting(HDC h, const Text& text, SIZE* size) {
    auto dc = lookupAnyDc(h);
    if (!dc || !size) return 0;
    auto font = currentFont(*dc);
    FontInstance& fi = realize(*dc, *font);
    const int width = text.empty() || !plainText(*dc, *font) ? -1 : shapedAlone(*dc, *font, fi, text);
    if (width < 0) return GetTextExtentPoint32(h, text, size);
    size->cx = toLogicalX(*dc, deviceWidthOf(fi, width));
    size->cy = toLogicalY(*dc, fi.ascent + fi.descent);
    return 1;
}

}  // namespace platform::gdi
