#include "tests/platform/win/PaintFixture.h"

namespace wintest {

void PaintTest::registerPainted(const platform::Text& name, HBRUSH brush, UINT style) {
    WNDCLASS wc;
    wc.style = style;
    wc.lpfnWndProc = &recordingProc;
    wc.hbrBackground = brush;
    wc.lpszClassName = name;
    ASSERT_NE(RegisterClass(wc), 0);
}

HWND PaintTest::popup(const platform::Text& cls, int x, int y, int cx, int cy, DWORD style) {
    HWND h = CreateWindowEx(0, cls, u"", WS_POPUP | WS_VISIBLE | style, x, y, cx, cy, 0, 0);
    EXPECT_NE(h, 0u);
    return h;
}

HWND PaintTest::childOf(const platform::Text& cls, HWND parent, int x, int y, int cx, int cy, DWORD style) {
    HWND h = CreateWindowEx(0, cls, u"", WS_CHILD | WS_VISIBLE | style, x, y, cx, cy, parent, 0);
    EXPECT_NE(h, 0u);
    return h;
}

void PaintTest::settle() {
    while (DoEvents() > 0) {
    }
    calls.clear();
}

std::string PaintTest::paintsOf(HWND h) const {
    std::string out;
    for (UINT m : messagesOf(h, {WM_PAINT, WM_NCPAINT, WM_ERASEBKGND}))
        out += m == WM_PAINT ? 'P' : m == WM_NCPAINT ? 'N' : 'E';
    return out;
}

RECT PaintTest::updateOf(HWND h) {
    RECT r{-1, -1, -1, -1};
    GetUpdateRect(h, &r, false);
    return r;
}

}  // namespace wintest
