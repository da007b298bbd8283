#include "src/gen/ui/frmHTML.h"

#include "platform/win/Window.h"

namespace vlkGen {

using namespace platform::win;

namespace {
constexpr platform::TextView HTMLClass = u"vlkGenHTMLWindow";
}

frmHTML::~frmHTML() {
    if (hwnd_ != 0 && IsWindow(hwnd_)) {
        DestroyWindow(hwnd_);
    }
}

void frmHTML::Load() {
    if (hwnd_ != 0) {
        return;
    }
    WNDCLASS wc;
    wc.lpszClassName = platform::Text(HTMLClass);
    WNDCLASS existing;
    if (!GetClassInfo(wc.lpszClassName, &existing)) {
        RegisterClass(wc);
    }
    hwnd_ = CreateWindowEx(0, wc.lpszClassName, caption_, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                           CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, 0, 0);
}

void frmHTML::Display(const platform::Text& html, const platform::Text& caption) {
    html_ = html;
    caption_ = caption;
    Load();
    SetWindowText(hwnd_, caption_);
    ShowWindow(hwnd_, SW_SHOW);
}

void frmHTML::Close() {
    if (Finish) {
        Unload();
    } else if (hwnd_ != 0) {
        ShowWindow(hwnd_, SW_HIDE);
    }
}

void frmHTML::Unload() {
    if (hwnd_ != 0) {
        DestroyWindow(hwnd_);
        hwnd_ = 0;
    }
}

}  // namespace vlkGen
