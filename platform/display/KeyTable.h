#pragma once
// Keys of the toolkit (GDK keyvals) as the classic virtual-key codes.

namespace platform::display {

// The code of a key by its unshifted keyval (a keypad key by the keyval its
// NumLock state gives); 0 for keys without one.
int virtualKeyOf(unsigned keyval);
// VK_LSHIFT ... VK_RMENU for a modifier key, else 0.
int sideKeyOf(unsigned keyval);
bool isKeypadKey(unsigned keyval);

}  // namespace platform::display
