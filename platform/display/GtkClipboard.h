#pragma once
// The desktop's clipboard (the CLIPBOARD selection) behind the window
// core's: the program's texts, rich text, pictures and its own formats go
// to other programs, theirs come back.
typedef struct _GdkDisplay GdkDisplay;

namespace platform::display {

// Joins the core's clipboard to the display's (on the user-interface thread).
void startClipboard(GdkDisplay* display);

}  // namespace platform::display
