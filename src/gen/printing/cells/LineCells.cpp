// Rectangle, line and grid cells: plain graphics from the properties of
// the cell's VALUE, in device units of the drawing rectangle.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <utility>

#include "platform/base/conversion/Conversions.h"
#include "platform/base/errors/Error.h"
#include "platform/base/text/Strings.h"
#include "platform/base/values/Variant.h"
#include "platform/gdi/Gdi.h"
#include "src/gen/printing/cells/CellDrawers.h"
#include "src/gen/printing/modules/CellRecord.h"
#include "src/gen/printing/modules/Coordinates.h"
#include "src/gen/printing/modules/DrawLine.h"
#include "src/gen/values/ValueConversions.h"

namespace vlkGen {

namespace gdi = platform::gdi;
using detail::AddChecked;
using detail::SubChecked;

namespace {

// A property that must be a whole number: 13 when missing or no number.
Long requiredWhole(const detail::RenderCell& record, TextView name) {
    return platform::CLng(platform::Variant(record.property(name)));
}

bool isNumber(const Text& value) { return !value.empty() && platform::IsNumeric(platform::Variant(value)); }

// A coordinate of the line: the leading number, rounded.
Long lineStart(const detail::RenderCell& record, TextView name) {
    const Text value = record.property(name);
    return value.empty() ? 0 : platform::CLng(CorrectDBL(value));
}

// The end defaults to the opposite corner: nothing when it is given. The
// label editor writes -1 into every line it creates for just that.
std::optional<Long> lineEnd(const detail::RenderCell& record, TextView name) {
    const Text value = record.property(name);
    if (value.empty()) return std::nullopt;
    const Long v = platform::CLng(CorrectDBL(value));
    if (v == -1) return std::nullopt;
    return v;
}

// The band numbers from first to last whose edge, origin + i × band, can
// show between low and high (the clip box). A record may ask for far more
// bands than the cell has units; those beyond the visible area, or on
// positions already drawn, would only repeat pixels, so they are left out.
// As many bands as visible units or fewer are all visited, as they come.
struct BandRange {
    Long first = 1, last = 0;
};
BandRange visibleBands(Long first, Long last, Long origin, double band, Long low, Long high) {
    if (last < first || double(last) - first <= double(high) - low + 2) return {first, last};
    if (band == 0) return {first, first};
    const double a = (double(low) - 1 - origin) / band, b = (double(high) + 1 - origin) / band;
    const double lo = std::max(std::floor(std::min(a, b)), double(first));
    const double hi = std::min(std::ceil(std::max(a, b)), double(last));
    if (lo > hi) return {};
    return {Long(lo), Long(hi)};
}

// Draws the inner band edges 1 to count - 1 at origin + i × band, rounded
// (halves to even, the sum as a whole).
template <class Draw>
void drawEdges(Long origin, double band, Long count, Long low, Long high, Draw&& draw) {
    if (count < 2) return;
    const Long last = count - 1;
    if (std::abs(band) < 1 && double(last) > double(high) - low + 2) {
        // Narrower than a unit: the edges cover every position between the
        // first and the last.
        Long from = platform::CLng(origin + band), to = platform::CLng(origin + last * band);
        if (from > to) std::swap(from, to);
        for (Long p = std::max(from, low); p <= std::min(to, high); ++p) draw(p);
        return;
    }
    const BandRange range = visibleBands(1, last, origin, band, low, high);
    for (int64_t i = range.first; i <= range.last; ++i) draw(platform::CLng(double(origin) + double(i) * band));
}

}  // namespace

void DrawRectangleCell(CellDrawing& d) {
    const gdi::HDC dc = gdi::dcFromHandle(d.dc);
    const gdi::RECT r = d.rect;
    // Strokes narrower than one unit (0, or the builder's default -1) are
    // drawn one unit wide.
    Long dx = requiredWhole(d.record, u"dx");
    Long dy = requiredWhole(d.record, u"dy");
    if (dx < 1) dx = 1;
    if (dy < 1) dy = 1;
    const Text rounded = platform::LCase(d.record.property(u"rounded"));
    Long divisor = 0;
    if (rounded == u"light") {
        divisor = 10;
    } else if (rounded == u"medium") {
        divisor = 20;
    } else if (rounded == u"heavy") {
        divisor = 30;
    } else if (isNumber(rounded)) {
        divisor = platform::CLng(platform::Variant(rounded));
        if (divisor == 0) platform::raise(platform::err::DivisionByZero);
    }
    const Long left = AddChecked(r.left, dx), top = AddChecked(r.top, dy);
    const Long right = SubChecked(r.right, dx), bottom = SubChecked(r.bottom, dy);
    const gdi::HRGN shape =
        divisor != 0 ? gdi::CreateRoundRectRgn(left, top, right, bottom, SubChecked(r.right, r.left) / divisor,
                                               SubChecked(r.bottom, r.top) / divisor)
                     : gdi::CreateRectRgn(left, top, right, bottom);
    const Text filled = d.record.property(u"filled");
    const bool isFilled = isNumber(filled);
    const gdi::COLORREF color = isFilled ? gdi::COLORREF(platform::CLng(platform::Variant(filled))) : 0;
    const gdi::HBRUSH brush = gdi::CreateSolidBrush(color);
    if (isFilled) gdi::FillRgn(dc, shape, brush);
    gdi::FrameRgn(dc, shape, brush, dx, dy);
    gdi::DeleteObject(brush);
    gdi::DeleteObject(shape);
}

void DrawLineCell(CellDrawing& d) {
    const gdi::HDC dc = gdi::dcFromHandle(d.dc);
    const gdi::RECT r = d.rect;
    const Long x1 = lineStart(d.record, u"x1");
    const Long y1 = lineStart(d.record, u"y1");
    // The opposite corner is the cell's last unit, not the one beyond it:
    // the cell covers its units up to right and bottom less one, and so does
    // its clip. A line walked to the corner beyond, its end left out, puts
    // its last stretch on the row (or column) past the cell, where the clip
    // takes it; at a print's resolution that is a hair, but a line a few
    // pixels high on the screen lost a sixth to a third of its length. So a
    // line to the corner ends on the corner's unit, which it draws too.
    const std::optional<Long> givenX2 = lineEnd(d.record, u"x2"), givenY2 = lineEnd(d.record, u"y2");
    const Long x2 = givenX2 ? *givenX2 : SubChecked(SubChecked(r.right, r.left), 1);
    const Long y2 = givenY2 ? *givenY2 : SubChecked(SubChecked(r.bottom, r.top), 1);
    const bool toCorner = !givenX2 || !givenY2;
    const gdi::COLORREF color = gdi::COLORREF(platform::CLng(CorrectDBL(d.record.property(u"color"))));
    const Text thickness = platform::LCase(d.record.property(u"thickness"));
    Long width = 1;
    if (thickness == u"medium") {
        width = 3;
    } else if (thickness == u"heavy") {
        width = 5;
    } else if (isNumber(thickness)) {
        width = platform::CLng(platform::Variant(thickness));
    }
    const Text style = platform::LCase(d.record.property(u"style"));
    const int penStyle = style == u"dash" ? gdi::PS_DASH : style == u"dot" ? gdi::PS_DOT : gdi::PS_SOLID;
    const gdi::HPEN pen = gdi::CreatePen(penStyle, width, color);
    const gdi::HBRUSH brush = gdi::CreateSolidBrush(color);
    const gdi::HGDIOBJ oldPen = gdi::SelectObject(dc, pen);
    const gdi::HGDIOBJ oldBrush = gdi::SelectObject(dc, brush);
    const Long endX = AddChecked(r.left, x2), endY = AddChecked(r.top, y2);
    detail::DrawLine(dc, AddChecked(r.left, x1), AddChecked(r.top, y1), endX, endY);
    if (toCorner) detail::DrawLine(dc, endX, endY, AddChecked(endX, 1), endY);
    gdi::SelectObject(dc, oldPen);
    gdi::SelectObject(dc, oldBrush);
    gdi::DeleteObject(pen);
    gdi::DeleteObject(brush);
}

void DrawGridCell(CellDrawing& d) {
    const gdi::HDC dc = gdi::dcFromHandle(d.dc);
    const Long x1 = d.rect.left, y1 = d.rect.top, x2 = d.rect.right, y2 = d.rect.bottom;
    const Long cols = requiredWhole(d.record, u"cols");
    const Long rows = requiredWhole(d.record, u"rows");
    if (cols == 0 || rows == 0) platform::raise(platform::err::DivisionByZero);
    const double bandHeight = double(SubChecked(SubChecked(y2, y1), 1)) / cols;
    const double bandWidth = double(SubChecked(SubChecked(x2, x1), 1)) / rows;
    gdi::RECT box{};
    gdi::GetClipBox(dc, &box);

    const Text shade = platform::LCase(d.record.property(u"shade"));
    const Long bandRows = platform::CLng(bandHeight);
    if ((shade == u"odd" || shade == u"even") && bandRows != 0 && cols > 0) {
        const gdi::HBRUSH white = static_cast<gdi::HBRUSH>(gdi::GetStockObject(gdi::WHITE_BRUSH));
        const BandRange range = visibleBands(0, cols - 1, y1, bandHeight, box.top, box.bottom);
        // Odd-numbered bands counted from 1 are the even indices from 0.
        const Long parity = shade == u"odd" ? 0 : 1;
        for (int64_t i = range.first + (range.first % 2 == parity ? 0 : 1); i <= range.last; i += 2) {
            const Long top = platform::CLng(double(y1) + double(i) * bandHeight);
            const gdi::RECT r{x1, top, x2, AddChecked(top, bandRows)};
            gdi::FillRect(dc, &r, white);
        }
    }
    drawEdges(y1, bandHeight, cols, box.top, box.bottom, [&](Long y) { detail::DrawLine(dc, x1, y, x2, y); });
    drawEdges(x1, bandWidth, rows, box.left, box.right, [&](Long x) { detail::DrawLine(dc, x, y1, x, y2); });
    const bool full = CorrectBool(d.record.property(u"full"));
    const Long right = SubChecked(x2, 1), bottom = SubChecked(y2, 1);
    if (full || CorrectBool(d.record.property(u"top"))) detail::DrawLine(dc, x1, y1, right, y1);
    if (full || CorrectBool(d.record.property(u"bottom"))) detail::DrawLine(dc, x1, bottom, right, bottom);
    if (full || CorrectBool(d.record.property(u"right"))) detail::DrawLine(dc, right, y1, right, bottom);
    if (full || CorrectBool(d.record.property(u"left"))) detail::DrawLine(dc, x1, y1, x1, bottom);
}

}  // namespace vlkGen
