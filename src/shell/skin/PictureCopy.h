#pragma once
// How the kit's surfaces take a picture: its size in pixels, and the picture
// put into a context's top-left corner (a bitmap copied pixel for pixel, an
// icon or a metafile drawn at its size).
#include "platform/gdi/Types.h"

namespace platform::gdi {
struct Picture;
}

namespace JUX::detail {

// The bitmap's own size for a bitmap picture, else the picture's size at
// 96 dpi; 0 by 0 for an empty picture.
platform::gdi::SIZE PicturePixelSize(const platform::gdi::Picture& picture);
void PutPicture(platform::gdi::HDC dc, const platform::gdi::Picture& picture, platform::gdi::SIZE size);

}  // namespace JUX::detail
