#pragma once
// The library's own small pictures, compiled in as XPM text, made into
// bitmap pictures of the object model.
#include "platform/com/Object.h"

namespace vlkGen::detail {

// The shared XPM reader's rules; what it cannot read raises 321.
platform::ObjectRef pictureFromXpm(const char* const* xpm);

}  // namespace vlkGen::detail
