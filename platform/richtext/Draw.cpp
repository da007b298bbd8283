// Drawing a laid-out document through the drawing layer. Each piece of a run
// on a line is one ExtTextOut whose advances come from the twips layout, so
// glyphs sit alike on screen, bitmap and printer whatever the device's own
// font metrics would do.
#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

#include "platform/richtext/LayoutInternal.h"

namespace platform::richtext {

using namespace gdi;

namespace {

constexpr double kScale = PANGO_SCALE;

// The x of every UTF-16 unit of a line, in twips from the line's start, from
// its glyphs; units inside a cluster share the cluster's start.
std::vector<double> unitPositions(const ParagraphLayout& pl, const ParagraphLayout::Line& l, PangoLayoutLine* line) {
    size_t count = size_t(l.end - l.start);
    std::vector<double> xs(count + 1, -1);
    double x = 0;
    for (GSList* r = line->runs; r; r = r->next) {
        auto* run = static_cast<PangoGlyphItem*>(r->data);
        for (int g = 0; g < run->glyphs->num_glyphs; ++g) {
            Long unit = pl.unitOf(run->item->offset + run->glyphs->log_clusters[g]) - l.start;
            if (unit >= 0 && size_t(unit) < count && xs[size_t(unit)] < 0) xs[size_t(unit)] = x;
            x += run->glyphs->glyphs[g].geometry.width / kScale;
        }
    }
    xs[count] = x;
    for (size_t i = 0; i < count; ++i)
        if (xs[i] < 0) xs[i] = i ? xs[i - 1] : 0;
    return xs;
}

class Painter {
public:
    Painter(HDC dc, int zoom) : dc_(dc), zoom_(zoom) {
        dpiX_ = GetDeviceCaps(dc, LOGPIXELSX);
        dpiY_ = GetDeviceCaps(dc, LOGPIXELSY);
    }
    ~Painter() {
        for (auto& [key, font] : fonts_) DeleteObject(font);
    }
    Painter(const Painter&) = delete;
    Painter& operator=(const Painter&) = delete;

    int deviceX(double twips) const { return int(std::lround(twips * dpiX_ * zoom_ / (kTwipsPerInch * 100.0))); }
    int deviceY(double twips) const { return int(std::lround(twips * dpiY_ * zoom_ / (kTwipsPerInch * 100.0))); }

    void select(const CharFormat& f) {
        auto key = std::make_tuple(f.face, f.size, f.bold, f.italic, f.underline, f.strike);
        auto it = fonts_.find(key);
        if (it == fonts_.end()) {
            LOGFONT lf = logFontFor(f, dpiY_, zoom_);
            it = fonts_.emplace(key, CreateFontIndirect(&lf)).first;
        }
        SelectObject(dc_, it->second);
        SetTextColor(dc_, f.color);
    }

    // One line at the device origin (x, y) of its top.
    void line(const ParagraphLayout& pl, size_t index, POINT origin, double top) {
        const auto& l = pl.lines[index];
        if (l.end <= l.start) return;
        PangoLayoutLine* pangoLine = pl.pangoLine(index);
        std::vector<double> xs = unitPositions(pl, l, pangoLine);
        int baseline = origin.y + deviceY(top + l.baseline);
        auto xAt = [&](Long unit) { return origin.x + deviceX(l.left + xs[size_t(unit - l.start)]); };
        for (auto& span : pl.spans) {
            Long a = std::max(span.start, l.start), b = std::min(span.end, l.end);
            if (a >= b) continue;
            Text text = pl.text.substr(size_t(a), size_t(b - a));
            std::vector<int> dx(text.size());
            for (size_t i = 0; i < text.size(); ++i) {
                Long unit = a + Long(i);
                dx[i] = xAt(unit + 1) - xAt(unit);
                if (text[i] == u'\t') text[i] = u' ';
                // A soft hyphen shows only where the line breaks at it.
                if (text[i] == u'\u00AD' && unit + 1 == l.end && xs[size_t(unit + 1 - l.start)] > xs[size_t(unit - l.start)])
                    text[i] = u'-';
            }
            select(span.format);
            ExtTextOut(dc_, xAt(a), baseline, 0, nullptr, text, dx.data());
        }
    }

private:
    HDC dc_;
    int zoom_;
    int dpiX_ = 96, dpiY_ = 96;
    std::map<std::tuple<Text, int, bool, bool, bool, bool>, HFONT> fonts_;
};

}  // namespace

LOGFONT logFontFor(const CharFormat& format, int dpiY, int zoom) {
    LOGFONT lf;
    double em = format.size * 10.0 * dpiY * zoom / (kTwipsPerInch * 100.0);
    lf.lfHeight = -std::max(1, int(std::lround(em)));
    lf.lfWeight = format.bold ? FW_BOLD : FW_NORMAL;
    lf.lfItalic = format.italic;
    lf.lfUnderline = format.underline;
    lf.lfStrikeOut = format.strike;
    lf.lfFaceName = format.face;
    return lf;
}

Long Layout::draw(HDC dc, const DrawRequest& request) const {
    const Impl& m = *impl_;
    if (request.from > m.length) return m.length + 1;
    if (m.lines == 0 || GetDeviceCaps(dc, LOGPIXELSX) == 0) return request.from;
    POINT origin{request.x, request.y};
    LPtoDP(dc, &origin, 1);
    int saved = SaveDC(dc);
    SetMapMode(dc, MM_TEXT);
    SetWindowOrgEx(dc, 0, 0, nullptr);
    SetViewportOrgEx(dc, 0, 0, nullptr);
    SetBkMode(dc, TRANSPARENT);
    SetTextAlign(dc, TA_LEFT | TA_BASELINE);
    SetTextCharacterExtra(dc, 0);
    Long next = m.length + 1;
    {
        Painter painter(dc, std::max(request.zoom, 1));
        int first = lineOf(request.from);
        auto [p0, k0] = m.locateLine(first);
        double startTop = m.tops[p0] + m.paragraphs[p0]->lines[k0].top;
        for (size_t p = p0, k = k0; p < m.paragraphs.size(); ++p, k = 0) {
            const ParagraphLayout& pl = *m.paragraphs[p];
            double paragraphTop = m.tops[p] - startTop;
            for (; k < pl.lines.size(); ++k) {
                const auto& l = pl.lines[k];
                // A twip of slack: callers pass heights summed from rounded line boxes.
                if (paragraphTop + l.top + l.height > request.height + 1.0 ||
                    (request.to >= 0 && m.starts[p] + l.start >= request.to)) {
                    next = m.starts[p] + l.start;
                    break;
                }
                if (request.paint) painter.line(pl, k, origin, paragraphTop);
            }
            if (next <= m.length) break;
        }
        // The painter's fonts go once the saved state has let go of them.
        RestoreDC(dc, saved);
    }
    return next;
}

}  // namespace platform::richtext
