#pragma once
// The display tests' screen: one private Xvfb for the whole program (no
// window manager), the display backend started on it, real input through
// XTest and the X windows read back. Include it after the platform headers:
// Xlib's macros (None, Status, True...) must not reach them.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "platform/display/Display.h"
#include "platform/win/Testing.h"
#include "platform/win/messages/Message.h"
#include "platform/win/windows/Window.h"
#include "tests/support/HangWatch.h"
#include "tests/support/PrivateXvfb.h"
#include "tests/support/ScreenPixels.h"
#include "tests/support/XVanishedWindows.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

extern char** environ;

namespace screentest {

using namespace platform::win;

// ---------------------------------------------------------------- the X server

// One private Xvfb for the whole program: the toolkit, once started, keeps
// its connection to the end.
struct ScreenServer {
    testsupport::PrivateXvfb xvfb;
    bool tried = false;
    const std::string& display() const { return xvfb.display(); }
    const std::string& failure() const { return xvfb.failure(); }
    void stop() { xvfb.stop(); }
};

inline ScreenServer& server() {
    static ScreenServer s;
    return s;
}

inline Display*& xdisplay() {
    static Display* d = nullptr;
    return d;
}

class ScreenEnvironment : public ::testing::Environment {
public:
    void TearDown() override {
        // The toolkit's connection stays open to the end; the server goes
        // with the program.
        server().stop();
    }
};
inline const ::testing::Environment* const screenEnvironment = ::testing::AddGlobalTestEnvironment(new ScreenEnvironment);

inline std::atomic<bool> waitTimedOut{false};
inline void onWaitDeadline(HWND, UINT, UINT_PTR, DWORD) { waitTimedOut = true; }
inline void onPoll(HWND, UINT, UINT_PTR, DWORD) {}

// Runs the core's loop until done() holds or the time is up; a poll timer
// asks again while nothing arrives (pixels on the server change unseen).
inline bool spinUntil(const std::function<bool()>& done, UINT ms = 5000) {
    waitTimedOut = false;
    const UINT_PTR deadline = SetTimer(0, 0, ms, &onWaitDeadline);
    const UINT_PTR poll = SetTimer(0, 0, 20, &onPoll);
    RunModalLoop([&] { return done() || waitTimedOut; });
    KillTimer(0, deadline);
    KillTimer(0, poll);
    return done();
}

// A window's title in UTF-8: the toolkit's _NET_WM_NAME, else WM_NAME. The
// toolkit writes WM_NAME in Latin-1 or compound text, so a title with an
// umlaut read from it alone never equals the caption.
inline std::string xTitle(Window w) {
    Display* d = xdisplay();
    std::string title;
    XTextProperty text{};
    if (XGetTextProperty(d, w, &text, XInternAtom(d, "_NET_WM_NAME", False)) && text.value) {
        title.assign(reinterpret_cast<const char*>(text.value), text.nitems);
        XFree(text.value);
        return title;
    }
    char* name = nullptr;
    if (XFetchName(d, w, &name) && name) {
        title = name;
        XFree(name);
    }
    return title;
}

// A top-level X window by its title (our windows are the root's children:
// no window manager reparents them).
inline Window xWindowTitled(const std::string& title) {
    Display* d = xdisplay();
    Window root = DefaultRootWindow(d), parent = 0, *children = nullptr;
    unsigned count = 0;
    Window found = 0;
    if (!XQueryTree(d, root, &root, &parent, &children, &count)) return 0;
    for (unsigned i = 0; i < count && !found; ++i)
        if (xTitle(children[i]) == title) found = children[i];
    if (children) XFree(children);
    return found;
}

struct XGeometry {
    int x = 0, y = 0, width = 0, height = 0;
    bool viewable = false;
};

inline XGeometry xGeometry(Window w) {
    Display* d = xdisplay();
    XGeometry g;
    XWindowAttributes a;
    if (!w || !XGetWindowAttributes(d, w, &a)) return g;
    Window child = 0;
    XTranslateCoordinates(d, w, DefaultRootWindow(d), 0, 0, &g.x, &g.y, &child);
    g.width = a.width;
    g.height = a.height;
    g.viewable = a.map_state == IsViewable;
    return g;
}

inline unsigned long rootPixel(int x, int y) {
    const std::vector<uint32_t> px = testsupport::rootPixels(xdisplay(), x, y, 1, 1);
    return px.empty() ? 0xFFFFFFFF : px[0];
}

// For the WebKit browser's tests: software drawing, as Xvfb has no GPU
// (WebKit's own sandbox stays off, its default).
inline void drawWebKitInSoftware() {
    ::setenv("WEBKIT_DISABLE_COMPOSITING_MODE", "1", 1);
    ::setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", 1);
    ::setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
}

// Counts the pixels of a screen rectangle that are close to a colour.
inline int pixelsLike(const RECT& r, unsigned long colour) {
    const auto channel = [](unsigned long p, int shift) { return int((p >> shift) & 0xFF); };
    int count = 0;
    for (const uint32_t p : testsupport::rootPixels(xdisplay(), r.left, r.top, r.right - r.left, r.bottom - r.top))
        if (std::abs(channel(p, 16) - channel(colour, 16)) < 40 && std::abs(channel(p, 8) - channel(colour, 8)) < 40 &&
            std::abs(channel(p, 0) - channel(colour, 0)) < 40)
            ++count;
    return count;
}

inline void xMoveTo(int x, int y) {
    XTestFakeMotionEvent(xdisplay(), -1, x, y, CurrentTime);
    XFlush(xdisplay());
}

inline void xButton(unsigned button, bool down) {
    XTestFakeButtonEvent(xdisplay(), button, down, CurrentTime);
    XFlush(xdisplay());
}

inline void xKey(KeySym key, bool down) {
    XTestFakeKeyEvent(xdisplay(), XKeysymToKeycode(xdisplay(), key), down, CurrentTime);
    XFlush(xdisplay());
}

inline void xTap(KeySym key) {
    xKey(key, true);
    xKey(key, false);
}


// Starts the private screen once for the program and names it as the
// display; false (see server().failure()) when there is none. The size
// counts only at the first call.
inline bool openScreen(int width = 1024, int height = 768) {
    auto& s = server();
    if (!s.tried) {
        s.tried = true;
        s.xvfb.start(width, height);
        if (!s.display().empty()) {
            ::setenv("DISPLAY", s.display().c_str(), 1);
            ::setenv("NO_AT_BRIDGE", "1", 1);
            // The toolkit keeps its settings (the file chooser's) in memory.
            ::setenv("GSETTINGS_BACKEND", "memory", 1);
            ::unsetenv("GDK_BACKEND");
            ::unsetenv("WAYLAND_DISPLAY");
            xdisplay() = XOpenDisplay(s.display().c_str());
            testsupport::ignoreVanishedWindowsOn(xdisplay());
        }
    }
    return xdisplay() != nullptr;
}

// For a fixture built on another one whose set-up makes windows: the
// private screen opened and the display started on it first. False when
// there is no screen; a display that does not start is a failure.
inline bool openScreenWithDisplay() {
    if (!openScreen()) return false;
    platform::Text reason;
    EXPECT_TRUE(platform::display::Start(&reason)) << platform::toUtf8(reason);
    return true;
}

// Ends the test for want of a screen: skipped, and failed under CI, where
// the screen must be there. The caller returns after it.
inline void endWithoutScreen() {
    if (const char* ci = std::getenv("CI"); ci && std::string(ci) == "true")
        FAIL() << "the desktop tests need an X server under CI: " << server().failure();
    GTEST_SKIP() << "no X server: " << server().failure();
}

// Starts the screen once and the display on it; every test begins with a
// fresh window core. Without an X server the test skips, and fails under CI.
class ScreenTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { openScreen(); }

    void SetUp() override {
        auto& s = server();
        if (!xdisplay()) {
            const std::string why = s.xvfb.failure().empty() ? "no X server" : s.xvfb.failure();
            if (const char* ci = std::getenv("CI"); ci && std::string(ci) == "true")
                FAIL() << "the display tests need an X server under CI: " << why;
            GTEST_SKIP() << why;
        }
        int event = 0, error = 0, major = 0, minor = 0;
        ASSERT_TRUE(XTestQueryExtension(xdisplay(), &event, &error, &major, &minor));
        platform::win::testing::ResetWindowSystem();
        platform::Text reason;
        ASSERT_TRUE(platform::display::Start(&reason)) << platform::toUtf8(reason);
    }

    // True when SetUp ended the test (skipped or failed).
    bool screenMissing() const { return IsSkipped() || HasFatalFailure(); }

    void TearDown() override {
        if (!xdisplay()) return;
        for (HWND h : EnumWindows()) DestroyWindow(h);
        spinUntil([] { return false; }, 30);
        platform::win::testing::ResetWindowSystem();
        // The pointer leaves no button or key held for the next test.
        xMoveTo(1000, 750);
    }
};

}  // namespace screentest
