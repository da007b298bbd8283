#pragma once
// Pixel work on the drawing layer's bitmaps: filling, pasting with scaling,
// resampling to an exact size and turning by a quarter. Results are new
// 32-bpp bitmaps the caller owns; sources are never changed.
#include "platform/base/Api.h"

#include "platform/gdi/Gdi.h"

PLATFORM_API_BEGIN

namespace platform::imaging {

// A new bitmap of that size, every pixel black; null when it cannot be made.
gdi::HBITMAP NewBitmap(int width, int height);
// Every pixel the colour. False for no bitmap.
bool FillBitmap(gdi::HBITMAP bitmap, gdi::COLORREF color);
// The source from (sourceLeft, sourceTop) to its right and bottom edges,
// resampled to width x height (ResampleBitmap's rule) and copied into the
// target with its top-left corner at (left, top); what falls outside the
// target is cut. False for a missing bitmap, an empty size or a source
// corner outside the source.
bool PasteBitmap(gdi::HBITMAP target, int left, int top, int width, int height, gdi::HBITMAP source,
                 int sourceLeft = 0, int sourceTop = 0);
// The source at exactly width x height: each output pixel of a shrinking
// axis is the average of the source area it covers (weighted by the parts
// of pixels it covers); an enlarging axis interpolates linearly between the
// two nearest pixel centres; an unchanged axis copies. Null for no source or
// an empty size.
gdi::HBITMAP ResampleBitmap(gdi::HBITMAP source, int width, int height);
// The source turned a quarter clockwise: width and height swap, the top-left
// pixel becomes the top-right one. Null for no source.
gdi::HBITMAP RotateBitmapClockwise(gdi::HBITMAP source);

}  // namespace platform::imaging

PLATFORM_API_END
