#pragma once
// Measuring many texts that are not drawn next, as a grid does when it fits
// its columns to the widest text of thousands of cells.
#include "platform/base/Api.h"
#include "platform/base/Text.h"
#include "platform/gdi/Types.h"

PLATFORM_API_BEGIN

namespace platform::gdi {

// The size GetTextExtentPoint32 gives, for a caller that measures texts it
// does not draw next. A plain text of Latin letters, figures and common
// signs in the context's font is shaped on its own, without the one-line
// layout a drawing needs, which takes a third of the time and gives the
// same width; any other text is measured as GetTextExtentPoint32 does.
BOOL GetTextExtentForFitting(HDC dc, const Text& text, SIZE* size);

}  // namespace platform::gdi

PLATFORM_API_END
