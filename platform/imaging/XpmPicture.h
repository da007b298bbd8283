#pragma once
// Compiled-in XPM images as bitmap pictures of the object model, for the
// libraries that show their own small pictures.
#include "platform/base/Api.h"

#include "platform/com/Object.h"

PLATFORM_API_BEGIN

namespace platform::imaging {

// A 32-bit bitmap picture of the image (ReadXpm's rules; 321 for what it
// cannot read); transparent pixels come out black.
ObjectRef PictureFromXpm(const char* const* xpm);

}  // namespace platform::imaging

PLATFORM_API_END
