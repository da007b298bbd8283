// The scroll bar the lists draw for themselves: classic raised arrows and
// thumb over a light track.
#include <algorithm>

#include "platform/forms/ScrollBarInternal.h"
#include "platform/win/Input.h"

namespace platform::forms {

using namespace gdi;

int VScroll::width() { return win::GetSystemMetrics(win::SM_CXVSCROLL); }

int VScroll::arrowHeight() const {
    // A bar too short for two square arrows shares its height between them.
    const int h = area.bottom - area.top;
    return std::min(area.right - area.left, h / 2);
}

RECT VScroll::upArrow() const { return {area.left, area.top, area.right, area.top + arrowHeight()}; }
RECT VScroll::downArrow() const { return {area.left, area.bottom - arrowHeight(), area.right, area.bottom}; }

RECT VScroll::thumb() const {
    const int trackTop = area.top + arrowHeight(), trackBottom = area.bottom - arrowHeight();
    const int track = trackBottom - trackTop;
    if (!needed() || track < 8) return {area.left, trackTop, area.right, trackTop};  // no room: none
    const int length = std::max(8, int(long(track) * page / count));
    const int y = trackTop + int(long(track - length) * top / maxTop());
    return {area.left, y, area.right, y + length};
}

VScroll::Part VScroll::hit(POINT p) const {
    if (!needed() || !PtInRect(&area, p)) return Part::None;
    const RECT up = upArrow(), down = downArrow(), t = thumb();
    if (PtInRect(&up, p)) return Part::LineUp;
    if (PtInRect(&down, p)) return Part::LineDown;
    if (t.bottom > t.top && PtInRect(&t, p)) return Part::Thumb;
    return p.y < t.top ? Part::PageUp : Part::PageDown;
}

long VScroll::after(Part part) const {
    // A page moves by the lines in view less one, so one line stays seen.
    const long step = std::max(1L, page - 1);
    long to = top;
    switch (part) {
        case Part::LineUp: to = top - 1; break;
        case Part::LineDown: to = top + 1; break;
        case Part::PageUp: to = top - step; break;
        case Part::PageDown: to = top + step; break;
        default: break;
    }
    return std::clamp(to, 0L, maxTop());
}

long VScroll::dragged(long grabTop, int grabY, int y) const {
    const RECT t = thumb();
    const int free = (area.bottom - arrowHeight()) - (area.top + arrowHeight()) - (t.bottom - t.top);
    if (free <= 0 || maxTop() == 0) return top;
    // To the nearest line, so that a drag back to the grab point lands where it began.
    const long grabbedAt = long(free) * grabTop / maxTop();
    const long pixels = std::clamp(grabbedAt + (y - grabY), 0L, long(free));
    return std::clamp((pixels * maxTop() + free / 2) / free, 0L, maxTop());
}

namespace {

void fill(HDC dc, const RECT& r, COLORREF c) {
    HBRUSH b = CreateSolidBrush(c);
    FillRect(dc, &r, b);
    DeleteObject(b);
}

}  // namespace

void paintArrowButton(HDC dc, RECT r, bool up, bool pressed) {
    fill(dc, r, GetSysColor(COLOR_BTNFACE));
    RECT edge = r;
    DrawEdge(dc, &edge, pressed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
    // A small solid triangle in the middle, a pixel lower and righter while
    // pressed.
    if (pressed) OffsetRect(&r, 1, 1);
    const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    const int half = std::max(1, std::min(r.right - r.left, r.bottom - r.top) / 4);
    const int dy = up ? -1 : 1;
    POINT pts[3] = {{cx - half, cy - dy * half / 2}, {cx + half, cy - dy * half / 2}, {cx, cy + dy * (half + 1) / 2}};
    HBRUSH b = CreateSolidBrush(GetSysColor(COLOR_BTNTEXT));
    HPEN p = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNTEXT));
    HGDIOBJ oldBrush = SelectObject(dc, b), oldPen = SelectObject(dc, p);
    Polygon(dc, pts, 3);
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(b);
    DeleteObject(p);
}

void VScroll::paint(HDC dc) const {
    fill(dc, area, GetSysColor(COLOR_SCROLLBAR));
    paintArrowButton(dc, upArrow(), true);
    paintArrowButton(dc, downArrow(), false);
    RECT t = thumb();
    if (t.bottom <= t.top) return;
    fill(dc, t, GetSysColor(COLOR_BTNFACE));
    DrawEdge(dc, &t, EDGE_RAISED, BF_RECT);
}

long wheelLines(win::WPARAM wp) {
    const int delta = static_cast<short>((wp >> 16) & 0xFFFF);
    return -long(delta) * 3 / 120;
}

}  // namespace platform::forms
