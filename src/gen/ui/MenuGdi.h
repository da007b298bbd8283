#pragma once
// Colour and image helpers of the owner-drawn popup menu: the HLS colour
// model, the lightened fill of checked items and icons drawn from image lists.
#include "platform/gdi/Gdi.h"
#include "platform/imaging/ImageList.h"
#include "src/gen/core/TestVisible.h"

namespace vlkGen::detail {

// Hue in sixths of the circle (-1 to 5: red 0, green 2, blue 4); lightness
// and saturation from 0 to 1.
struct Hls {
    double hue = 0;
    double lightness = 0;
    double saturation = 0;
};

VLKGEN_TEST_VISIBLE Hls RgbToHls(int red, int green, int blue);
// Channels rounded to the nearest whole number, halves to even.
VLKGEN_TEST_VISIBLE platform::gdi::COLORREF HlsToRgb(const Hls& hls);

// -1 when the colour cannot be translated.
VLKGEN_TEST_VISIBLE platform::gdi::COLORREF TranslateColor(platform::gdi::OLE_COLOR color,
                                                           const void* palette = nullptr);
// A lighter shade of the colour (an almost white one a darker shade), kept
// for the last colour asked on this thread.
VLKGEN_TEST_VISIBLE platform::gdi::COLORREF LightenColor(platform::gdi::OLE_COLOR color);
// More than 8 bits per pixel on the screen; read again only on refresh once
// a bit count was read.
VLKGEN_TEST_VISIBLE bool IsHighColorDisplay(bool refresh = false);

VLKGEN_TEST_VISIBLE bool DrawImage(platform::gdi::HDC dc, platform::imaging::HIMAGELIST list, int index,
                                   int x, int y, bool selected = false, bool blend = false);
VLKGEN_TEST_VISIBLE bool DrawImageDisabled(platform::gdi::HDC dc, platform::imaging::HIMAGELIST list,
                                           int index, int x, int y, int size);

}  // namespace vlkGen::detail
