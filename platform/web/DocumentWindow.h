#pragma once
// The browser control's document window, shared by its engines: a white
// child window that covers the host window's client area and stands for the
// page in the window tree.
#include "platform/base/Api.h"

#include "platform/win/Types.h"

PLATFORM_API_BEGIN

namespace platform::web {

// Makes the document window over the host's client area. The class is
// registered on first use with `procedure`; later calls reuse it as it is.
win::HWND createDocumentWindow(win::HWND host, win::WNDPROC procedure);

// Keeps the document window as large as the host's client area: called on
// the host's WM_SIZE. Nothing happens without a document window.
void fitDocumentWindow(win::HWND host, win::HWND document);

}  // namespace platform::web

PLATFORM_API_END
