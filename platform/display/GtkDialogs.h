#pragma once
// The display's dialogs (GtkDialogs.cpp): installed once the screen opened.
namespace platform::display {

void installDialogs();
// Keeps the dialogs on the screen above the windows the backend restacks
// (no window manager stacks them for us).
void raiseDialogs();
// The screen changed its size (a browser's display follows the browser):
// the dialogs of nobody's are put in its middle again.
void centreDialogs();

}  // namespace platform::display
