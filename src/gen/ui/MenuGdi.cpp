// The HLS model of Foley and van Dam, kept with the hue in sixths so that
// the menu's lightening works on the same scale as the classic routine.
#include "src/gen/ui/MenuGdi.h"

#include <algorithm>
#include <cmath>

namespace vlkGen::detail {

namespace gdi = platform::gdi;
namespace img = platform::imaging;

Hls RgbToHls(int red, int green, int blue) {
    const double r = red / 255.0, g = green / 255.0, b = blue / 255.0;
    const double hi = std::max({r, g, b}), lo = std::min({r, g, b});
    Hls out;
    out.lightness = (hi + lo) / 2;
    if (hi == lo)
        return out;  // grey: no hue, no saturation
    const double delta = hi - lo;
    out.saturation = out.lightness <= 0.5 ? delta / (hi + lo) : delta / (2 - hi - lo);
    if (r == hi)
        out.hue = (g - b) / delta;
    else if (g == hi)
        out.hue = 2 + (b - r) / delta;
    else
        out.hue = 4 + (r - g) / delta;
    return out;
}

namespace {

double channel(double m1, double m2, double hue) {
    if (hue < 0)
        hue += 6;
    if (hue >= 6)
        hue -= 6;
    if (hue < 1)
        return m1 + (m2 - m1) * hue;
    if (hue < 3)
        return m2;
    if (hue < 4)
        return m1 + (m2 - m1) * (4 - hue);
    return m1;
}

int toByte(double v) {
    // nearbyint follows the default rounding mode: to nearest, halves to even.
    return std::clamp(static_cast<int>(std::nearbyint(v * 255)), 0, 255);
}

}  // namespace

gdi::COLORREF HlsToRgb(const Hls& hls) {
    const double l = hls.lightness, s = hls.saturation;
    if (s == 0)
        return gdi::RGB(toByte(l), toByte(l), toByte(l));
    const double m2 = l <= 0.5 ? l * (1 + s) : l + s - l * s;
    const double m1 = 2 * l - m2;
    return gdi::RGB(toByte(channel(m1, m2, hls.hue + 2)), toByte(channel(m1, m2, hls.hue)),
                    toByte(channel(m1, m2, hls.hue - 2)));
}

gdi::COLORREF TranslateColor(gdi::OLE_COLOR color, const void* palette) {
    gdi::COLORREF out = 0;
    if (gdi::OleTranslateColor(color, palette, &out) != 0)
        return static_cast<gdi::COLORREF>(-1);
    return out;
}

gdi::COLORREF LightenColor(gdi::OLE_COLOR color) {
    thread_local bool known = false;
    thread_local gdi::COLORREF lastAsked = 0, lastAnswer = 0;
    const gdi::COLORREF rgb = TranslateColor(color);
    if (known && rgb == lastAsked)
        return lastAnswer;
    Hls hls = RgbToHls(gdi::GetRValue(rgb), gdi::GetGValue(rgb), gdi::GetBValue(rgb));
    hls.lightness = hls.lightness > 0.99 ? hls.lightness * 0.8 : std::min(1.0, hls.lightness * 1.25);
    lastAsked = rgb;
    lastAnswer = HlsToRgb(hls);
    known = true;
    return lastAnswer;
}

bool IsHighColorDisplay(bool refresh) {
    thread_local int bits = 0;
    if (bits == 0 || refresh) {
        if (gdi::HDC dc = gdi::GetDC(nullptr)) {
            bits = gdi::GetDeviceCaps(dc, gdi::BITSPIXEL);
            gdi::ReleaseDC(nullptr, dc);
        }
    }
    return bits > 8;
}

bool DrawImage(gdi::HDC dc, img::HIMAGELIST list, int index, int x, int y, bool selected, bool blend) {
    gdi::UINT style = img::ILD_TRANSPARENT;
    if (selected)
        style |= img::ILD_SELECTED;
    if (blend)
        style |= img::ILD_BLEND25;
    return img::ImageList_Draw(list, index, dc, x, y, style) != 0;
}

bool DrawImageDisabled(gdi::HDC dc, img::HIMAGELIST list, int index, int x, int y, int size) {
    gdi::HICON icon = img::ImageList_GetIcon(list, index, img::ILD_NORMAL);
    if (!icon)
        return false;
    const bool done = img::DrawState(dc, nullptr, icon, x, y, size, size, img::DST_ICON | img::DSS_DISABLED) != 0;
    gdi::DestroyIcon(icon);
    return done;
}

}  // namespace vlkGen::detail
