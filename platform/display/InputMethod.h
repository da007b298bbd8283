#pragma once
// The characters of the real keyboard layout (InputMethod.cpp).
typedef struct _GdkEventKey GdkEventKey;

namespace platform::display {

// For a key press: true when the input method decides its character
// (*character 0: none yet, a dead key waiting for the next), false when
// the core's own table decides (keys without a printable character, and
// Ctrl or Alt held: the control characters and accelerators stay the
// classic ones).
bool inputMethodCharacter(GdkEventKey* event, char32_t* character);

}  // namespace platform::display
