#pragma once
// The library's icon groups, drawn for this system and kept as XPM images.
#include <span>

#include "platform/imaging/Xpm.h"
#include "vlkR0000/kefResource.h"

namespace vlkR0000 {

// One image of an icon, as the shared XPM reader gives it.
using IconImage = platform::imaging::XpmImage;

struct IconGroup {
    Long id;
    std::span<const char* const* const> images;  // XPM data, largest first
};

// Nothing when the library has no icon of that identifier.
const IconGroup* findIconGroup(Long id);

// The image as an icon of the drawing layer: transparent pixels become the
// mask, opaque ones the colours. Null when the image is empty.
platform::gdi::HICON iconOf(const IconImage& image);

}  // namespace vlkR0000
