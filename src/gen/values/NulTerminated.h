#pragma once
// Texts as system calls and callers' fixed buffers leave them: the text
// ends at the first NUL character.
#include "platform/base/text/Text.h"

namespace vlkGen {

inline platform::Text TrimAtNul(platform::TextView text) { return platform::Text(text.substr(0, text.find(u'\0'))); }

}  // namespace vlkGen
