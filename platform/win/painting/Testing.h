#pragma once
// What painting tests ask of the window core's surfaces beyond
// platform/win/Testing.h.
#include <cstdint>
#include <vector>

#include "platform/base/Api.h"
#include "platform/win/Types.h"

PLATFORM_API_BEGIN

#ifdef VLK_TESTING
namespace platform::win::testing {

// How many pixels window contexts have brought in from their top-level
// surfaces so far, to draw on or read: a drawing call that overwrites every
// pixel of its rectangle brings none of it.
std::uint64_t PixelsBroughtIn();

// How many times a top-level window has been copied onto the screen so
// far, and what the last copy took (screen coordinates): a run of paints
// copies each window once, when it ends.
std::uint64_t ScreenCopies();
std::vector<RECT> LastScreenCopy();

}  // namespace platform::win::testing
#endif  // VLK_TESTING

PLATFORM_API_END
