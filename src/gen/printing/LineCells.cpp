// Rectangle, line and grid cells: plain graphics from the properties of
// the cell's VALUE, in device units of the drawing rectangle.
#include <cmath>

#include "platform/base/Conversions.h"
#include "platform/base/Error.h"
#include "platform/base/Strings.h"
#include "platform/base/Variant.h"
#include "platform/gdi/Gdi.h"
#include "src/gen/printing/CellDrawers.h"
#include "src/gen/printing/CellRecord.h"
#include "src/gen/printing/Coordinates.h"
#include "src/gen/printing/DrawLine.h"
#include "src/gen/values/ValueConversions.h"

namespace vlkGen {

namespace gdi = platform::gdi;
using detail::AddChecked;
using detail::DcFromLong;
using detail::SubChecked;

namespace {

// A property that must be a whole number: 13 when missing or no number.
Long requiredWhole(const Text& record, TextView name) {
    return platform::CLng(platform::Variant(detail::CellProperty(record, name)));
}

bool isNumber(const Text& value) { return !value.empty() && platform::IsNumeric(platform::Variant(value)); }

// A coordinate of the line: the leading number, rounded.
Long lineStart(const Text& record, TextView name) {
    const Text value = detail::CellProperty(record, name);
    return value.empty() ? 0 : platform::CLng(CorrectDBL(value));
}

// The end defaults to the opposite corner. The label editor writes -1 into
// every line it creates for just that.
Long lineEnd(const Text& record, TextView name, Long corner) {
    const Text value = detail::CellProperty(record, name);
    if (value.empty()) return corner;
    const Long v = platform::CLng(CorrectDBL(value));
    return v == -1 ? corner : v;
}

}  // namespace

void DrawRectangleCell(CellDrawing& d) {
    const gdi::HDC dc = DcFromLong(d.dc);
    const gdi::RECT r = d.rect;
    // Strokes narrower than one unit (0, or the builder's default -1) are
    // drawn one unit wide.
    Long dx = requiredWhole(d.record, u"dx");
    Long dy = requiredWhole(d.record, u"dy");
    if (dx < 1) dx = 1;
    if (dy < 1) dy = 1;
    const Text rounded = platform::LCase(detail::CellProperty(d.record, u"rounded"));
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
    const Text filled = detail::CellProperty(d.record, u"filled");
    const bool isFilled = isNumber(filled);
    const gdi::COLORREF color = isFilled ? gdi::COLORREF(platform::CLng(platform::Variant(filled))) : 0;
    const gdi::HBRUSH brush = gdi::CreateSolidBrush(color);
    if (isFilled) gdi::FillRgn(dc, shape, brush);
    gdi::FrameRgn(dc, shape, brush, dx, dy);
    gdi::DeleteObject(brush);
    gdi::DeleteObject(shape);
}

void DrawLineCell(CellDrawing& d) {
    const gdi::HDC dc = DcFromLong(d.dc);
    const gdi::RECT r = d.rect;
    const Long x1 = lineStart(d.record, u"x1");
    const Long y1 = lineStart(d.record, u"y1");
    const Long x2 = lineEnd(d.record, u"x2", SubChecked(r.right, r.left));
    const Long y2 = lineEnd(d.record, u"y2", SubChecked(r.bottom, r.top));
    const gdi::COLORREF color =
        gdi::COLORREF(platform::CLng(CorrectDBL(detail::CellProperty(d.record, u"color"))));
    const Text thickness = platform::LCase(detail::CellProperty(d.record, u"thickness"));
    Long width = 1;
    if (thickness == u"medium") {
        width = 3;
    } else if (thickness == u"heavy") {
        width = 5;
    } else if (isNumber(thickness)) {
        width = platform::CLng(platform::Variant(thickness));
    }
    const Text style = platform::LCase(detail::CellProperty(d.record, u"style"));
    const int penStyle = style == u"dash" ? gdi::PS_DASH : style == u"dot" ? gdi::PS_DOT : gdi::PS_SOLID;
    const gdi::HPEN pen = gdi::CreatePen(penStyle, width, color);
    const gdi::HBRUSH brush = gdi::CreateSolidBrush(color);
    const gdi::HGDIOBJ oldPen = gdi::SelectObject(dc, pen);
    const gdi::HGDIOBJ oldBrush = gdi::SelectObject(dc, brush);
    detail::DrawLine(dc, AddChecked(r.left, x1), AddChecked(r.top, y1), AddChecked(r.left, x2), AddChecked(r.top, y2));
    gdi::SelectObject(dc, oldPen);
    gdi::SelectObject(dc, oldBrush);
    gdi::DeleteObject(pen);
    gdi::DeleteObject(brush);
}

void DrawGridCell(CellDrawing& d) {
    const gdi::HDC dc = DcFromLong(d.dc);
    const Long x1 = d.rect.left, y1 = d.rect.top, x2 = d.rect.right, y2 = d.rect.bottom;
    const Long cols = requiredWhole(d.record, u"cols");
    const Long rows = requiredWhole(d.record, u"rows");
    if (cols == 0 || rows == 0) platform::raise(platform::err::DivisionByZero);
    const double bandHeight = double(SubChecked(SubChecked(y2, y1), 1)) / cols;
    const double bandWidth = double(SubChecked(SubChecked(x2, x1), 1)) / rows;
    auto at = [](Long origin, double offset) { return AddChecked(origin, platform::CLng(offset)); };

    const Text shade = platform::LCase(detail::CellProperty(d.record, u"shade"));
    if (shade == u"odd" || shade == u"even") {
        const Long first = shade == u"odd" ? 0 : 1;
        const gdi::HBRUSH white = static_cast<gdi::HBRUSH>(gdi::GetStockObject(gdi::WHITE_BRUSH));
        for (Long i = first; i < cols; i += 2) {
            const Long top = at(y1, i * bandHeight);
            const gdi::RECT band{x1, top, x2, AddChecked(top, platform::CLng(bandHeight))};
            gdi::FillRect(dc, &band, white);
        }
    }
    for (Long i = 1; i < cols; ++i) {
        const Long y = at(y1, i * bandHeight);
        detail::DrawLine(dc, x1, y, x2, y);
    }
    for (Long i = 1; i < rows; ++i) {
        const Long x = at(x1, i * bandWidth);
        detail::DrawLine(dc, x, y1, x, y2);
    }
    const bool full = CorrectBool(detail::CellProperty(d.record, u"full"));
    const Long right = SubChecked(x2, 1), bottom = SubChecked(y2, 1);
    if (full || CorrectBool(detail::CellProperty(d.record, u"top"))) detail::DrawLine(dc, x1, y1, right, y1);
    if (full || CorrectBool(detail::CellProperty(d.record, u"bottom"))) detail::DrawLine(dc, x1, bottom, right, bottom);
    if (full || CorrectBool(detail::CellProperty(d.record, u"right"))) detail::DrawLine(dc, right, y1, right, bottom);
    if (full || CorrectBool(detail::CellProperty(d.record, u"left"))) detail::DrawLine(dc, x1, y1, x1, bottom);
}

}  // namespace vlkGen
