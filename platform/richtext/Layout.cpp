// Laying out paragraphs with Pango in twips. Pango lays every line out left
// aligned; alignment is applied here, so trailing blanks never push a right
// or centred line away from its edge.
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>
#include <unordered_map>

#include "platform/base/text/Strings.h"
#include "platform/richtext/LayoutInternal.h"

namespace platform::richtext {

namespace {

constexpr double kPangoScale = PANGO_SCALE;

struct DescriptionFree {
    void operator()(PangoFontDescription* d) const { pango_font_description_free(d); }
};
using DescriptionPtr = std::unique_ptr<PangoFontDescription, DescriptionFree>;

// The family is the one the drawing layer draws the face with, so layout
// and drawing measure the same glyphs.
DescriptionPtr describe(const CharFormat& f) {
    DescriptionPtr d(pango_font_description_new());
    pango_font_description_set_family(d.get(), toUtf8(gdi::SubstituteFace(f.face)).c_str());
    pango_font_description_set_weight(d.get(), f.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_style(d.get(), f.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    pango_font_description_set_absolute_size(d.get(), f.size * 10 * kPangoScale);  // half-points to twips
    return d;
}

struct TwipsState {
    PangoFontMap* map = nullptr;
    PangoContext* context = nullptr;
    std::map<Text, bool> resolves;
    // The descriptions of the formats met, each made once: every paragraph
    // laid out asks for its mark's and each run's, and the family's
    // substitution and conversions were most of that.
    std::map<std::tuple<Text, int, bool, bool>, DescriptionPtr> descriptions;
    // The paragraphs laid out lately, by what they show. A label cell's text
    // is read into a new document for every paint and print of the cell, so
    // its paragraphs come back unchanged but with new stamps, and laying
    // them out again was most of drawing such a cell.
    std::unordered_map<Text, std::shared_ptr<const ParagraphLayout>> paragraphs;
    size_t paragraphUnits = 0;  // the text those hold, which bounds their memory
    TwipsState() {
        map = pango_cairo_font_map_new();
        context = pango_font_map_create_context(map);
        cairo_font_options_t* o = cairo_font_options_create();
        cairo_font_options_set_hint_metrics(o, CAIRO_HINT_METRICS_OFF);
        cairo_font_options_set_hint_style(o, CAIRO_HINT_STYLE_NONE);
        pango_cairo_context_set_font_options(context, o);
        cairo_font_options_destroy(o);
        pango_context_set_round_glyph_positions(context, FALSE);
        pango_context_set_base_dir(context, PANGO_DIRECTION_LTR);
    }
    ~TwipsState() {
        g_object_unref(context);
        g_object_unref(map);
    }
};

TwipsState& state() {
    thread_local TwipsState s;
    return s;
}

// A format's description, kept for the thread (a layout or attribute takes
// its own copy).
const PangoFontDescription* described(const CharFormat& f) {
    auto& kept = state().descriptions;
    auto key = std::make_tuple(f.face, f.size, f.bold, f.italic);
    if (auto it = kept.find(key); it != kept.end()) return it->second.get();
    if (kept.size() >= 256) kept.clear();
    return kept.emplace(std::move(key), describe(f)).first->second.get();
}

bool isBlank(char16_t c) { return c == u' '; }

void align(ParagraphLayout::Line& l, Alignment alignment, int width) {
    double room = width > 0 ? std::max(0.0, width - l.width) : 0.0;
    l.left = alignment == Alignment::Right ? room : alignment == Alignment::Center ? room / 2 : 0.0;
}

std::shared_ptr<ParagraphLayout> layParagraph(const Paragraph& p, int width) {
    auto pl = std::make_shared<ParagraphLayout>();
    pl->width = width;
    Long at = 0;
    for (const Run& r : p.runs) {
        if (r.text.empty()) continue;
        bool euro = euroStandIn(r.format.face);
        for (char16_t c : r.text) {
            if (c < 0x20 && c != u'\t') c = u' ';
            else if (euro && c == u'e') c = u'\u20AC';
            pl->text += c;
        }
        pl->spans.push_back({at, at + Long(r.text.size()), r.format});
        at += Long(r.text.size());
    }
    // UTF-8 for Pango, with the byte index of every UTF-16 unit; a lone
    // surrogate becomes U+FFFD as in every other conversion of the layer.
    std::string utf8 = toUtf8(pl->text);
    pl->byteOf.resize(pl->text.size() + 1);
    int byte = 0;
    for (size_t i = 0; i < pl->text.size(); ++i) {
        pl->byteOf[i] = byte;
        char16_t c = pl->text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < pl->text.size() && pl->text[i + 1] >= 0xDC00 && pl->text[i + 1] <= 0xDFFF) {
            pl->byteOf[++i] = byte;  // the low half sits inside the same character
            byte += 4;
        } else {
            byte += c < 0x80 ? 1 : c < 0x800 ? 2 : 3;
        }
    }
    pl->byteOf[pl->text.size()] = byte;

    PangoLayout* layout = pango_layout_new(twipsContext());
    pl->layout.reset(layout);
    pango_layout_set_auto_dir(layout, FALSE);
    pango_layout_set_single_paragraph_mode(layout, TRUE);
    pango_layout_set_text(layout, utf8.data(), int(utf8.size()));
    // An empty paragraph takes its height from the mark's font.
    pango_layout_set_font_description(layout, described(p.mark));
    PangoAttrList* attrs = pango_attr_list_new();
    for (auto& s : pl->spans) {
        PangoAttribute* a = pango_attr_font_desc_new(described(s.format));
        a->start_index = guint(pl->byteOf[size_t(s.start)]);
        a->end_index = guint(pl->byteOf[size_t(s.end)]);
        pango_attr_list_insert(attrs, a);
    }
    // A word longer than the line breaks between characters without a
    // hyphen; only a soft hyphen shows one where the line breaks at it.
    pango_attr_list_insert(attrs, pango_attr_insert_hyphens_new(FALSE));
    for (size_t i = 0; i < pl->text.size(); ++i) {
        if (pl->text[i] != u'\u00AD') continue;
        PangoAttribute* a = pango_attr_insert_hyphens_new(TRUE);
        a->start_index = guint(pl->byteOf[i]);
        a->end_index = guint(pl->byteOf[i + 1]);
        pango_attr_list_insert(attrs, a);
    }
    pango_layout_set_attributes(layout, attrs);
    pango_attr_list_unref(attrs);
    // Stops matter only to tabs; most paragraphs have none.
    if (pl->text.find(u'\t') != Text::npos) {
        PangoTabArray* tabs = pango_tab_array_new_with_positions(1, FALSE, PANGO_TAB_LEFT, int(kTabStep * kPangoScale));
        pango_layout_set_tabs(layout, tabs);
        pango_tab_array_free(tabs);
    }
    if (width > 0) {
        pango_layout_set_width(layout, int(width * kPangoScale));
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    }

    PangoLayoutIter* iter = pango_layout_get_iter(layout);
    do {
        PangoLayoutLine* line = pango_layout_iter_get_line_readonly(iter);
        PangoRectangle logical;
        pango_layout_iter_get_line_extents(iter, nullptr, &logical);
        ParagraphLayout::Line l;
        l.start = pl->unitOf(line->start_index);
        l.end = pl->unitOf(line->start_index + line->length);
        l.top = logical.y / kPangoScale;
        l.height = logical.height / kPangoScale;
        l.baseline = pango_layout_iter_get_baseline(iter) / kPangoScale;
        Long visible = l.end;
        while (visible > l.start && isBlank(pl->text[size_t(visible - 1)])) --visible;
        int x = 0;
        if (visible < l.end) pango_layout_line_index_to_x(line, pl->byteOf[size_t(visible)], FALSE, &x);
        else x = logical.width;
        l.width = x / kPangoScale;
        align(l, p.alignment, width);
        pl->lines.push_back(l);
    } while (pango_layout_iter_next_line(iter));
    pango_layout_iter_free(iter);
    pl->height = pl->lines.back().top + pl->lines.back().height;
    return pl;
}

void putNumber(Text& key, uint32_t n) {
    key += char16_t(n >> 16);
    key += char16_t(n & 0xFFFF);
}

void putFormat(Text& key, const CharFormat& f) {
    putNumber(key, uint32_t(f.size));
    putNumber(key, uint32_t(f.color));
    key += char16_t(f.bold | f.italic << 1 | f.underline << 2 | f.strike << 3);
    putNumber(key, uint32_t(f.face.size()));
    key += f.face;
}

// Everything a paragraph's layout depends on: the width, the alignment, the
// mark's font and each shown run's text and format.
Text contentKey(const Paragraph& p, int width) {
    Text key;
    putNumber(key, uint32_t(width));
    key += char16_t(p.alignment);
    putFormat(key, p.mark);
    for (const Run& r : p.runs) {
        if (r.text.empty()) continue;
        putFormat(key, r.format);
        putNumber(key, uint32_t(r.text.size()));
        key += r.text;
    }
    return key;
}

// Enough for the cells of several label pages; a long document's
// paragraphs soon make room again.
constexpr size_t kLaidOutKept = 1024, kLaidOutUnits = 65536;

std::shared_ptr<const ParagraphLayout> laidOutParagraph(const Paragraph& p, int width) {
    TwipsState& s = state();
    Text key = contentKey(p, width);
    if (auto it = s.paragraphs.find(key); it != s.paragraphs.end()) return it->second;
    std::shared_ptr<const ParagraphLayout> pl = layParagraph(p, width);
    if (s.paragraphs.size() >= kLaidOutKept || s.paragraphUnits + pl->text.size() > kLaidOutUnits) {
        s.paragraphs.clear();
        s.paragraphUnits = 0;
    }
    if (pl->text.size() <= kLaidOutUnits) {
        s.paragraphUnits += pl->text.size();
        s.paragraphs.emplace(std::move(key), pl);
    }
    return pl;
}

int twips(double v) { return int(std::lround(v)); }

}  // namespace

PangoContext* twipsContext() { return state().context; }

bool faceResolves(const Text& face) {
    auto& cache = state().resolves;
    if (auto it = cache.find(face); it != cache.end()) return it->second;
    CharFormat f;
    f.face = face;
    PangoFont* font = pango_context_load_font(twipsContext(), describe(f).get());
    bool same = false;
    if (font) {
        DescriptionPtr d(pango_font_describe(font));
        const char* family = pango_font_description_get_family(d.get());
        same = family && equalsNoCase(fromUtf8(family), gdi::SubstituteFace(face));
        g_object_unref(font);
    }
    cache[face] = same;
    return same;
}

bool euroStandIn(const Text& face) { return equalsNoCase(face, u"Veltmark") && !faceResolves(face); }

Long ParagraphLayout::unitOf(int byte) const {
    auto it = std::lower_bound(byteOf.begin(), byteOf.end(), byte);
    return Long(it - byteOf.begin());
}

PangoLayoutLine* ParagraphLayout::pangoLine(size_t index) const {
    return pango_layout_get_line_readonly(layout.get(), int(index));
}

std::pair<size_t, size_t> Layout::Impl::locateLine(int index) const {
    index = std::clamp(index, 0, lines - 1);
    size_t p = size_t(std::upper_bound(firstLine.begin(), firstLine.end(), index) - firstLine.begin()) - 1;
    return {p, size_t(index - firstLine[p])};
}

Layout::Layout(int width) : impl_(std::make_unique<Impl>()) { impl_->width = std::max(width, 0); }
Layout::~Layout() = default;
Layout::Layout(Layout&&) noexcept = default;
Layout& Layout::operator=(Layout&&) noexcept = default;

void Layout::setWidth(int twips) { impl_->width = std::max(twips, 0); }
int Layout::width() const { return impl_->width; }

int Layout::update(const Document& document) {
    Impl& m = *impl_;
    int laidOut = 0;
    std::unordered_map<uint64_t, std::shared_ptr<const ParagraphLayout>> old;
    for (size_t i = 0; i < m.paragraphs.size(); ++i)
        if (m.stamps[i] && m.paragraphs[i]->width == m.width) old[m.stamps[i]] = std::move(m.paragraphs[i]);
    m.paragraphs.clear();
    m.stamps.clear();
    m.starts.clear();
    m.tops.clear();
    m.firstLine.clear();
    m.lines = 0;
    m.height = 0;
    Long pos = 0;
    for (const Paragraph& p : document.paragraphs()) {
        std::shared_ptr<const ParagraphLayout> pl;
        if (auto it = old.find(p.stamp); p.stamp && it != old.end() && it->second) pl = std::move(it->second);
        else {
            pl = laidOutParagraph(p, m.width);
            ++laidOut;
        }
        m.starts.push_back(pos);
        m.tops.push_back(m.height);
        m.firstLine.push_back(m.lines);
        pos += Long(pl->text.size()) + 1;
        m.height += pl->height;
        m.lines += int(pl->lines.size());
        m.paragraphs.push_back(std::move(pl));
        m.stamps.push_back(p.stamp);
    }
    m.length = pos - 1;
    return laidOut;
}

int Layout::height() const { return twips(impl_->height); }
int Layout::lineCount() const { return impl_->lines; }

int Layout::lineOf(Long pos) const {
    const Impl& m = *impl_;
    if (m.paragraphs.empty()) return 0;
    pos = std::clamp(pos, Long(0), m.length);
    size_t p = size_t(std::upper_bound(m.starts.begin(), m.starts.end(), pos) - m.starts.begin()) - 1;
    const auto& lines = m.paragraphs[p]->lines;
    Long offset = pos - m.starts[p];
    size_t k = lines.size() - 1;
    while (k > 0 && lines[k].start > offset) --k;
    return m.firstLine[p] + int(k);
}

LineInfo Layout::line(int index) const {
    const Impl& m = *impl_;
    if (m.lines == 0) return {};
    auto [p, k] = m.locateLine(index);
    const auto& l = m.paragraphs[p]->lines[k];
    double top = m.tops[p] + l.top;
    LineInfo info;
    info.start = m.starts[p] + l.start;
    info.end = m.starts[p] + l.end;
    info.top = twips(top);
    info.height = twips(top + l.height) - info.top;
    info.baseline = twips(m.tops[p] + l.baseline);
    info.left = twips(l.left);
    info.width = twips(l.width);
    return info;
}

Long Layout::positionAt(int x, int y) const {
    const Impl& m = *impl_;
    if (m.lines == 0) return 0;
    size_t p = size_t(std::upper_bound(m.tops.begin(), m.tops.end(), double(y)) - m.tops.begin());
    p = p == 0 ? 0 : p - 1;
    const ParagraphLayout& pl = *m.paragraphs[p];
    size_t k = 0;
    while (k + 1 < pl.lines.size() && y - m.tops[p] >= pl.lines[k + 1].top) ++k;
    const auto& l = pl.lines[k];
    int index = 0, trailing = 0;
    pango_layout_line_x_to_index(pl.pangoLine(k), int((x - l.left) * kPangoScale), &index, &trailing);
    Long offset = pl.unitOf(index);
    for (; trailing > 0 && offset < l.end; --trailing) {
        ++offset;
        if (offset < l.end && pl.text[size_t(offset)] >= 0xDC00 && pl.text[size_t(offset)] <= 0xDFFF) ++offset;
    }
    // A wrapped line ends before the position that starts the next one.
    Long last = k + 1 < pl.lines.size() ? std::max(l.start, l.end - 1) : l.end;
    return m.starts[p] + std::clamp(offset, l.start, last);
}

CaretBox Layout::caretBox(Long pos) const {
    const Impl& m = *impl_;
    if (m.lines == 0) return {};
    auto [p, k] = m.locateLine(lineOf(pos));
    const ParagraphLayout& pl = *m.paragraphs[p];
    const auto& l = pl.lines[k];
    Long offset = std::clamp(std::clamp(pos, Long(0), m.length) - m.starts[p], l.start, l.end);
    int x = 0;
    pango_layout_line_index_to_x(pl.pangoLine(k), pl.byteOf[size_t(offset)], FALSE, &x);
    double top = m.tops[p] + l.top;
    return CaretBox{twips(l.left + x / kPangoScale), twips(top), twips(top + l.height)};
}

}  // namespace platform::richtext
