#pragma once
// What tests need beyond the ordinary interface: a clean window system per
// test and windows that belong to another process.
#include "platform/base/Api.h"

#include "platform/win/Types.h"

PLATFORM_API_BEGIN

#ifdef VLK_TESTING
namespace platform::win::testing {

// Destroys every window (without messages), and clears classes, the queue,
// timers, hooks, focus, capture, keyboard state, cursor, pointer, screen,
// the dialog script and record, the idle handler, and returns to the system
// clock. Handles go on counting, so none is ever reused.
void ResetWindowSystem();

// Marks a window as belonging to another process and thread.
void SetWindowProcess(HWND hwnd, DWORD processId, DWORD threadId);

}  // namespace platform::win::testing
#endif  // VLK_TESTING

PLATFORM_API_END
