#pragma once
// The library's icon groups, drawn for this system and kept as XPM images.
#include <cstdint>
#include <span>
#include <vector>

#include "vlkR0000/kefResource.h"

namespace vlkR0000 {

// One image of an icon: straight (not premultiplied) ARGB, row by row from
// the top, alpha 0 where the icon is transparent.
struct IconImage {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> argb;
};

struct IconGroup {
    Long id;
    std::span<const char* const* const> images;  // XPM data, largest first
};

// Nothing when the library has no icon of that identifier.
const IconGroup* findIconGroup(Long id);

// Reads one XPM image (the subset our files use: one character per pixel,
// colours as #RRGGBB or None).
IconImage readXpm(const char* const* xpm);

// The image as an icon of the drawing layer: transparent pixels become the
// mask, opaque ones the colours. Null when the image is empty.
platform::gdi::HICON iconOf(const IconImage& image);

}  // namespace vlkR0000
