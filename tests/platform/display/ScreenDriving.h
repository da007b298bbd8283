#pragma once
// Driving the program's own windows on the display tests' private screen,
// in the test's own process: pictures of the screen, the pointer and its
// buttons by XTest (waiting until the window core has seen them), the X
// windows a window manager reparents, openbox for the whole program when
// VLK_SCREEN_WM=openbox, and steps played on a timer while a menu or a
// modal window runs its own loop. Include it after ScreenFixture.h.
#include <cairo.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/win/desktop/Display.h"
#include "platform/win/messages/Input.h"
#include "platform/win/painting/Paint.h"
#include "tests/platform/display/ScreenFixture.h"
#include "tests/support/ScreenPixels.h"

namespace screentest {

// ---------------------------------------------------------------- the screen

// A rectangle of the screen, 0xRRGGBB.
struct Grab {
    RECT r{};
    std::vector<uint32_t> px;
    uint32_t at(int x, int y) const { return px[size_t((y - r.top) * (r.right - r.left) + (x - r.left))]; }
};

inline Grab grab(const RECT& r) {
    Grab g;
    g.r = r;
    g.px = testsupport::rootPixels(xdisplay(), r.left, r.top, r.right - r.left, r.bottom - r.top);
    return g;
}

// Whether the screen still shows what the grab holds, without a copy of
// what it shows now.
inline bool stillShows(const Grab& g) {
    return testsupport::rootShows(xdisplay(), g.r.left, g.r.top, g.r.right - g.r.left, g.r.bottom - g.r.top, g.px);
}

inline RECT rectOf(HWND h) {
    RECT r{};
    GetWindowRect(h, &r);
    return r;
}

// Whether the screen shows in r (screen coordinates) what the core drew into
// the top-level window's surface; skip names the points (screen
// coordinates) the core leaves to others: a native view's, or what a shaped
// window lets through.
inline bool screenShowsCore(HWND top, const RECT& r, const std::function<bool(int x, int y)>& skip = {}) {
    cairo_surface_t* s = DisplaySurface(top);
    if (!s) return false;
    const RECT at = rectOf(top);
    const Grab g = grab(r);
    if (g.px.empty()) return false;
    const testsupport::PlacedPicture picture{cairo_image_surface_get_data(s),
                                             cairo_image_surface_get_stride(s),
                                             cairo_image_surface_get_width(s),
                                             cairo_image_surface_get_height(s),
                                             at.left,
                                             at.top};
    return testsupport::showsPicture(g.px, r.left, r.top, r.right - r.left, picture, skip);
}

// Waits until the window has painted what it had to and the screen shows
// the core's pixels there.
inline void awaitShown(HWND top, const RECT& r) {
    EXPECT_TRUE(spinUntil(
        [&] {
            RedrawWindow(top, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
            return screenShowsCore(top, r);
        },
        8000))
        << "the screen does not show the window in " << r.left << "," << r.top << "-" << r.right << "," << r.bottom;
}

// ---------------------------------------------------------------- input

// Under openbox a move is now and then not seen by the program (after the
// print list's windows came and went); a hand that finds the pointer not
// where it looks moves it a pixel aside and back, once.
inline void moveTo(int x, int y) {
    xMoveTo(x, y);
    POINT c{};
    const auto there = [&] {
        GetCursorPos(&c);
        return c.x == x && c.y == y;
    };
    if (spinUntil(there, 2500)) return;
    xMoveTo(x + 1, y);
    xMoveTo(x, y);
    EXPECT_TRUE(spinUntil(there, 2500))
        << "the pointer did not reach " << x << "," << y << ", the program saw it at " << c.x << "," << c.y;
}

inline void button(unsigned b, bool down) {
    const int vk = b == 1 ? VK_LBUTTON : b == 3 ? VK_RBUTTON : VK_MBUTTON;
    xButton(b, down);
    EXPECT_TRUE(spinUntil([&] { return ((GetAsyncKeyState(vk) & 0x8000) != 0) == down; }));
}

inline void click(POINT p, unsigned b = 1) {
    moveTo(p.x, p.y);
    button(b, true);
    button(b, false);
}

inline POINT middle(const RECT& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

// ---------------------------------------------------------------- X windows

// The X window (at any depth: a window manager reparents) named so.
inline ::Window xNamed(const std::string& title, ::Window from = 0) {
    ::Display* d = xdisplay();
    if (!from) from = DefaultRootWindow(d);
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(d, from, &root, &parent, &children, &count)) return 0;
    ::Window found = 0;
    for (unsigned i = 0; i < count && !found; ++i) {
        if (xTitle(children[i]) == title) found = children[i];
        if (!found) found = xNamed(title, children[i]);
    }
    if (children) XFree(children);
    return found;
}

// The root's child that holds the window (its frame under a window manager).
inline ::Window xTopOf(::Window w) {
    ::Display* d = xdisplay();
    for (;;) {
        ::Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(d, w, &root, &parent, &children, &count)) return 0;
        if (children) XFree(children);
        if (parent == root || !parent) return w;
        w = parent;
    }
}

// Place in the root's stacking order, bottom first; -1 when not a child.
inline int xStackPlace(::Window top) {
    ::Display* d = xdisplay();
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    int place = -1;
    if (!XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count)) return -1;
    for (unsigned i = 0; i < count; ++i)
        if (children[i] == top) place = int(i);
    if (children) XFree(children);
    return place;
}

// A text property of a window ("" when it has none).
inline std::string xTextProperty(::Window w, const char* name) {
    ::Display* d = xdisplay();
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const Atom atom = XInternAtom(d, name, False);
    if (XGetWindowProperty(d, w, atom, 0, 1 << 16, False, AnyPropertyType, &type, &format, &count, &after, &data) !=
            Success ||
        !data)
        return {};
    std::string text(reinterpret_cast<const char*>(data), count);
    XFree(data);
    return text;
}

// A shown window (at any depth) whose text property _VLK_TEXT (the boxes
// of the display backend carry their text there) holds the part.
inline ::Window xBoxSaying(const std::string& part, ::Window from = 0) {
    ::Display* d = xdisplay();
    if (!from) from = DefaultRootWindow(d);
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(d, from, &root, &parent, &children, &count)) return 0;
    ::Window found = 0;
    for (unsigned i = 0; i < count && !found; ++i) {
        XWindowAttributes a;
        if (!XGetWindowAttributes(d, children[i], &a) || a.map_state != IsViewable) continue;
        if (xTextProperty(children[i], "_VLK_TEXT").find(part) != std::string::npos) found = children[i];
        if (!found) found = xBoxSaying(part, children[i]);
    }
    if (children) XFree(children);
    return found;
}

// The input focus lies in the window or a window inside it.
inline bool xFocusIn(::Window top) {
    ::Display* d = xdisplay();
    ::Window focus = 0;
    int revert = 0;
    XGetInputFocus(d, &focus, &revert);
    for (::Window w = focus; w && w != PointerRoot && w != DefaultRootWindow(d);) {
        if (w == top) return true;
        ::Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(d, w, &root, &parent, &children, &count)) return false;
        if (children) XFree(children);
        w = parent;
    }
    return false;
}

// ---------------------------------------------------------------- a window manager

// openbox on the private screen for the whole program, when asked.
struct WindowManager {
    pid_t pid = 0;
    std::string failure;

    static bool wanted() {
        const char* wm = std::getenv("VLK_SCREEN_WM");
        return wm && std::string(wm) == "openbox";
    }
    void start(const std::filesystem::path& home) {
        std::filesystem::create_directories(home);
        // No border around undecorated windows: they keep the places the
        // program gives them.
        const auto rc = home / "rc.xml";
        FILE* f = std::fopen(rc.c_str(), "w");
        if (f) {
            std::fputs("<?xml version=\"1.0\"?>\n<openbox_config xmlns=\"http://openbox.org/3.4/rc\">"
                       "<theme><keepBorder>no</keepBorder></theme></openbox_config>\n",
                       f);
            std::fclose(f);
        }
        std::vector<std::string> args = {"openbox", "--sm-disable", "--config-file", rc.string()};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawnp(&pid, "openbox", nullptr, nullptr, argv.data(), environ) != 0) {
            pid = 0;
            failure = "openbox is not installed";
            return;
        }
        // It runs once it owns the screen's manager selection.
        ::Display* d = xdisplay();
        const Atom selection = XInternAtom(d, "WM_S0", False);
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (XGetSelectionOwner(d, selection) == 0L && std::chrono::steady_clock::now() < until) ::usleep(20000);
        if (XGetSelectionOwner(d, selection) == 0L) failure = "openbox did not start";
    }
    void stop() {
        testsupport::endChild(pid);
        pid = 0;
    }
};

inline WindowManager& windowManager() {
    static WindowManager wm;
    return wm;
}

// ---------------------------------------------------------------- steps inside a modal loop

// Steps the test plays while a menu or a modal window runs its own loop:
// each is tried on a 20 ms tick until it answers true; at the deadline the
// loop is ended, so a missed step fails the test instead of hanging it.
struct Steps {
    std::vector<std::function<bool()>> steps;
    std::function<void()> giveUp;
    size_t next = 0;
    bool gaveUp = false;
};
inline Steps* playing = nullptr;

// A step that waits for the pointer or a button (click) pumps messages, and
// with them this tick: the step must not be begun again inside itself (the
// same button clicked twice, one step counted twice). So a step may not
// open a window that waits for the next step; the call does that.
inline bool stepRunning = false;

inline void onStepTick(HWND, UINT, UINT_PTR, DWORD) {
    if (stepRunning || !playing || playing->next >= playing->steps.size()) return;
    Steps* const s = playing;
    struct Running {
        Running() { stepRunning = true; }
        ~Running() { stepRunning = false; }
    } running;
    if (s->steps[s->next]()) ++s->next;
}

inline void onStepsDeadline(HWND, UINT, UINT_PTR, DWORD) {
    if (!playing || playing->next >= playing->steps.size()) return;
    playing->gaveUp = true;
    if (playing->giveUp) playing->giveUp();
}

inline void withSteps(Steps s, const std::function<void()>& call) {
    playing = &s;
    const UINT_PTR tick = SetTimer(0, 0, 20, &onStepTick);
    const UINT_PTR deadline = SetTimer(0, 0, 20000, &onStepsDeadline);
    call();
    KillTimer(0, tick);
    KillTimer(0, deadline);
    playing = nullptr;
    EXPECT_FALSE(s.gaveUp) << "step " << s.next << " was never taken";
    EXPECT_EQ(s.next, s.steps.size());
}

}  // namespace screentest
