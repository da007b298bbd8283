#pragma once
// A program's windows come and go while a test looks at them from its own X
// connection (a box closes between listing the root's children and asking
// one for its size): a window that is gone is no error of the test's.
// Xlib's default answer to one would end the test program. Errors on other
// connections (the toolkit's own, in tests that run it) go to the handler
// that was there before.
#include <X11/Xlib.h>

#include <algorithm>
#include <vector>

namespace testsupport {

namespace detail {
inline XErrorHandler& handlerBefore() {
    static XErrorHandler before = nullptr;
    return before;
}
inline std::vector<::Display*>& lookingDisplays() {
    static std::vector<::Display*> displays;
    return displays;
}
inline int ignoreVanishedWindows(::Display* x, XErrorEvent* e) {
    const auto& mine = lookingDisplays();
    if ((e->error_code == BadWindow || e->error_code == BadDrawable) &&
        std::find(mine.begin(), mine.end(), x) != mine.end())
        return 0;
    return handlerBefore() ? handlerBefore()(x, e) : 0;
}
}  // namespace detail

// Call once the connection is open; it stays registered to the end.
inline void ignoreVanishedWindowsOn(::Display* x) {
    if (!x) return;
    detail::lookingDisplays().push_back(x);
    if (XErrorHandler before = XSetErrorHandler(&detail::ignoreVanishedWindows); before != &detail::ignoreVanishedWindows)
        detail::handlerBefore() = before;
}

}  // namespace testsupport
