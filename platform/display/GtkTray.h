#pragma once
// The notification area on the screen: one status icon per icon of the
// window core's tray table, following its changes, with the user's mouse on
// an icon posted as the icon's callback message.
#include "platform/win/Types.h"

typedef struct _GdkDisplay GdkDisplay;

namespace platform::display {

// Starts following the table (the icons already in it are shown as they
// next change).
void startTray(GdkDisplay* display);
// A window of the core is gone: its icons leave the screen; the table
// keeps them, as it does without a screen.
void trayWindowGone(win::HWND hwnd);
// The tests' reset emptied the table.
void resetTray();

}  // namespace platform::display
