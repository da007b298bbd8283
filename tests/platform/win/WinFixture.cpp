#include "tests/platform/win/WinFixture.h"

#include <algorithm>

namespace wintest {

std::vector<Call> calls;
std::function<std::optional<LRESULT>(HWND, UINT, WPARAM, LPARAM)> handler;

LRESULT recordingProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    calls.push_back({h, m, w, l});
    if (handler) {
        auto h2 = handler;  // the handler may replace itself
        if (auto r = h2(h, m, w, l)) return *r;
    }
    return DefWindowProc(h, m, w, l);
}

void WinTest::SetUp() {
    platform::win::testing::ResetWindowSystem();
    UseManualClock(1000);
    calls.clear();
    handler = nullptr;
    WNDCLASS wc;
    wc.lpfnWndProc = &recordingProc;
    wc.cbWndExtra = 16;
    wc.lpszClassName = kClass;
    ASSERT_NE(RegisterClass(wc), 0);
}

void WinTest::TearDown() {
    handler = nullptr;
    platform::win::testing::ResetWindowSystem();
    calls.clear();
}

HWND WinTest::topLevel(DWORD style, const platform::Text& title) {
    HWND h = CreateWindowEx(0, kClass, title, style, 100, 50, 300, 200, 0, 0);
    EXPECT_NE(h, 0u);
    return h;
}

HWND WinTest::child(HWND parent, int id, int x, int y, int cx, int cy) {
    HWND h = CreateWindowEx(0, kClass, u"", WS_CHILD | WS_VISIBLE, x, y, cx, cy, parent,
                            static_cast<HMENU>(id));
    EXPECT_NE(h, 0u);
    return h;
}

std::vector<UINT> WinTest::messagesOf(HWND h, const std::vector<UINT>& interesting) const {
    std::vector<UINT> out;
    for (const auto& c : calls) {
        if (c.hwnd == h && std::find(interesting.begin(), interesting.end(), c.message) != interesting.end())
            out.push_back(c.message);
    }
    return out;
}

std::vector<Call> WinTest::callsOf(UINT message) const {
    std::vector<Call> out;
    for (const auto& c : calls) {
        if (c.message == message) out.push_back(c);
    }
    return out;
}

}  // namespace wintest
