#pragma once
// The texts the drawing layer keeps shaped: each thread keeps the plain
// texts it drew lately by font instance, so that a text drawn again (a
// page's repeated texts, a view painted anew) is drawn from its shaped
// lines without being shaped again.
#include "platform/base/Api.h"

PLATFORM_API_BEGIN

namespace platform::gdi {

#ifdef VLK_TESTING
// Forgets the calling thread's shaped texts, so that a measurement sees
// every text shaped afresh.
void ForgetShapedTexts();
// Shapes and draws the calling thread's plain texts on screens and bitmaps
// through one-line layouts, as printers do, rather than as glyph runs; the
// text measured last is forgotten.
void DrawTextsFromLayouts(bool on);
#endif  // VLK_TESTING

}  // namespace platform::gdi

PLATFORM_API_END
