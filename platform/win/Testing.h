#pragma once
// What tests need beyond the ordinary interface: a clean window system per
// test, windows that belong to another process, and what windows painted.
#include "platform/base/Api.h"

#include <string>
#include <vector>

#include "platform/gdi/Types.h"
#include "platform/win/Types.h"

PLATFORM_API_BEGIN

#ifdef VLK_TESTING
namespace platform::win::testing {

// Destroys every window (without messages), and clears classes, the queue,
// timers, hooks, focus, capture, keyboard state, cursor, pointer, screen,
// the dialog script and record, the idle handler, the notification area's
// icons, the clipboard, and returns to the system
// clock. Handles go on counting, so none is ever reused.
void ResetWindowSystem();

// Marks a window as belonging to another process and thread.
void SetWindowProcess(HWND hwnd, DWORD processId, DWORD threadId);

// The pixels of a window's rectangle as they stand on its top-level surface
// (everything drawn so far, shown or not), or of the screen for window 0.
struct WindowPixels {
    int width = 0;
    int height = 0;
    std::vector<gdi::COLORREF> pixels;  // rows top first; CLR_INVALID off the surface
    gdi::COLORREF at(int x, int y) const {
        if (x < 0 || y < 0 || x >= width || y >= height) return 0xFFFFFFFF;
        return pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)];
    }
};
WindowPixels CaptureWindow(HWND hwnd);

// From now on every context of the window (GetDC, GetWindowDC, BeginPaint)
// records its drawing calls into one log of the window, as the drawing
// layer's recording contexts do; false stops it and drops the log.
void RecordWindowPainting(HWND hwnd, bool record = true);
std::vector<std::string> RecordedWindowPainting(HWND hwnd);

// A machine without a performance counter: QueryPerformanceFrequency and
// QueryPerformanceCounter fail until it is given back.
void RemovePerformanceCounter(bool removed = true);

}  // namespace platform::win::testing
#endif  // VLK_TESTING

PLATFORM_API_END
