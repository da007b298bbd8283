#pragma once
// Small images compiled in as XPM text (the subset our files use) read into
// straight ARGB pixels, shared by every library that carries such images.
#include "platform/base/Api.h"

#include <cstdint>
#include <vector>

PLATFORM_API_BEGIN

namespace platform::imaging {

// Row by row from the top; alpha 0 where the image is transparent, 0xFF
// elsewhere.
struct XpmImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> argb;
};

// One character per pixel, colours as #RRGGBB or None; anything else (or a
// row shorter than the width) raises 321.
XpmImage ReadXpm(const char* const* xpm);

}  // namespace platform::imaging

PLATFORM_API_END
