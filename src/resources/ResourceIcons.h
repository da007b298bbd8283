#pragma once
// The library's icon groups, drawn for this system and kept as XPM images.
#include <span>

#include "vlkR0000/kefResource.h"

namespace vlkR0000 {

struct IconGroup {
    Long id;
    std::span<const char* const* const> images;  // XPM data, largest first
};

// Nothing when the library has no icon of that identifier.
const IconGroup* findIconGroup(Long id);

// Reads one XPM image (the subset our files use: one character per pixel,
// colours as #RRGGBB or None).
IconImage readXpm(const char* const* xpm);

}  // namespace vlkR0000
