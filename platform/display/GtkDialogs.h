#pragma once
// The display's dialogs (GtkDialogs.cpp): installed once the screen opened.
namespace platform::display {

void installDialogs();
// Keeps the dialogs on the screen above the windows the backend restacks
// (no window manager stacks them for us).
void raiseDialogs();

}  // namespace platform::display
