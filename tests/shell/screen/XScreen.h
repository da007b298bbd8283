#pragma once
// The screen tests' private X server and what they do on it as a user: the
// top-level windows a user sees, pictures of the screen, clicks and keys
// by XTest, and waits with a deadline that keep reading the program's
// output. Include it last: Xlib's macros must not reach the platform
// headers.
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>

#include "tests/shell/screen/JuxScreen.h"
#include "tests/support/PrivateXvfb.h"
#include "tests/support/ScreenPixels.h"
#include "tests/support/XVanishedWindows.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace juxscreen {

// ---------------------------------------------------------------- X

class XServer {
public:
    XServer(int width, int height) : xvfb_(width, height) {
        if (xvfb_.display().empty()) return;
        x_ = XOpenDisplay(xvfb_.display().c_str());
        testsupport::ignoreVanishedWindowsOn(x_);
    }
    ~XServer() {
        if (x_) XCloseDisplay(x_);
    }
    const std::string& name() const { return xvfb_.display(); }
    ::Display* x() const { return x_; }

private:
    testsupport::PrivateXvfb xvfb_;
    ::Display* x_ = nullptr;
};

inline Atom atom(::Display* x, const char* name) { return XInternAtom(x, name, False); }

inline std::vector<long> cardinals(::Display* x, Window w, const char* property) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<long> out;
    if (XGetWindowProperty(x, w, atom(x, property), 0, 1024, False, AnyPropertyType, &type, &format, &count, &after,
                           &data) == Success &&
        data) {
        if (format == 32)
            for (unsigned long i = 0; i < count; ++i) out.push_back(reinterpret_cast<long*>(data)[i]);
        XFree(data);
    }
    return out;
}

inline std::string textProperty(::Display* x, Window w, const char* property) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string out;
    if (XGetWindowProperty(x, w, atom(x, property), 0, 65536, False, AnyPropertyType, &type, &format, &count, &after,
                           &data) == Success &&
        data) {
        if (format == 8) out.assign(reinterpret_cast<const char*>(data), count);
        XFree(data);
    }
    return out;
}

struct Top {
    Window id = 0;
    std::string title;
    int x = 0, y = 0, width = 0, height = 0;
};

// The top-level windows a user sees: without a window manager the mapped
// children of the root that are not override-redirect; under one the
// clients it lists.
inline std::vector<Top> topLevels(::Display* x, bool managed) {
    XSync(x, False);
    std::vector<Window> candidates;
    const Window root = DefaultRootWindow(x);
    if (managed) {
        for (long id : cardinals(x, root, "_NET_CLIENT_LIST")) candidates.push_back(Window(id));
    } else {
        Window r = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        if (XQueryTree(x, root, &r, &parent, &children, &count)) {
            candidates.assign(children, children + count);
            if (children) XFree(children);
        }
    }
    std::vector<Top> out;
    for (Window w : candidates) {
        XWindowAttributes a;
        if (!XGetWindowAttributes(x, w, &a) || a.map_state != IsViewable || (!managed && a.override_redirect)) continue;
        Top t;
        t.id = w;
        t.title = textProperty(x, w, "_NET_WM_NAME");
        if (t.title.empty()) t.title = textProperty(x, w, "WM_NAME");
        Window child = 0;
        if (!XTranslateCoordinates(x, w, root, 0, 0, &t.x, &t.y, &child)) continue;
        t.width = a.width;
        t.height = a.height;
        out.push_back(t);
    }
    return out;
}

inline std::string describe(const std::vector<Top>& tops) {
    std::string out;
    for (const auto& t : tops)
        out += "\"" + t.title + "\" " + std::to_string(t.width) + "x" + std::to_string(t.height) + " at " +
               std::to_string(t.x) + "," + std::to_string(t.y) + "\n";
    return out;
}

inline Image grab(::Display* x, int left, int top, int width, int height) {
    Image image;
    image.pixels = testsupport::rootPixels(x, left, top, width, height);
    if (image.pixels.empty()) return image;
    image.width = width;
    image.height = height;
    return image;
}

// The error reporter's boxes among the top-level windows.
inline std::vector<Top> errorBoxesOf(::Display* x, bool managed) {
    std::vector<Top> out;
    for (const auto& t : topLevels(x, managed))
        if (isErrorBoxTitle(t.title)) out.push_back(t);
    return out;
}

// The boxes with their texts (the display writes a box's text to its
// window as _VLK_TEXT).
inline std::string errorBoxReportOf(::Display* x, const std::vector<Top>& boxes) {
    std::string out;
    for (const auto& b : boxes) out += "error box \"" + b.title + "\":\n" + textProperty(x, b.id, "_VLK_TEXT") + "\n";
    return out;
}

inline void click(::Display* x, int atX, int atY) {
    XTestFakeMotionEvent(x, -1, atX, atY, CurrentTime);
    XTestFakeButtonEvent(x, 1, True, CurrentTime);
    XTestFakeButtonEvent(x, 1, False, CurrentTime);
    XFlush(x);
}

inline void tap(::Display* x, KeySym key) {
    XTestFakeKeyEvent(x, XKeysymToKeycode(x, key), True, CurrentTime);
    XTestFakeKeyEvent(x, XKeysymToKeycode(x, key), False, CurrentTime);
    XFlush(x);
}

// Types the text's letters, digits and dashes at a person's pace: a burst of
// keys can overtake one another on their way into a busy page.
inline void typeText(::Display* x, const std::string& text) {
    for (const char c : text) {
        const char name[2] = {c, 0};
        tap(x, c == '-' ? XK_minus : XStringToKeysym(name));
        ::usleep(40000);
    }
}

// A window manager (openbox) on the server, waited for until it names
// itself on the root (20 s at most): the caller checks that it did.
inline std::unique_ptr<Child> startOpenbox(::Display* x, const std::string& display) {
    auto wm = std::make_unique<Child>(std::vector<std::string>{"/usr/bin/openbox", "--sm-disable"},
                                      vlk::testsupport::environmentWith({{"DISPLAY", display}}));
    const auto end = Clock::now() + std::chrono::seconds(20);
    while (Clock::now() < end && cardinals(x, DefaultRootWindow(x), "_NET_SUPPORTING_WM_CHECK").empty())
        ::usleep(100000);
    return wm;
}

// ---------------------------------------------------------------- the notification area

// A notification area as a desktop's panel offers it (the system tray
// protocol over XEmbed), on a connection of its own: it owns the screen's
// tray selection, says so on the root, and takes in each icon that asks to
// dock, 24 pixels a side, left to right in its strip. It acts on the
// requests whenever pump runs.
class SystemTray {
public:
    static constexpr int kIcon = 24;

    SystemTray(const std::string& display, int left, int top) : left_(left), top_(top) {
        x_ = XOpenDisplay(display.c_str());
        if (!x_) return;
        const Window root = DefaultRootWindow(x_);
        XSetWindowAttributes a{};
        a.override_redirect = True;
        a.background_pixel = 0x505050;
        strip_ = XCreateWindow(x_, root, left, top, 5 * kIcon, kIcon, 0, CopyFromParent, InputOutput, CopyFromParent,
                               CWOverrideRedirect | CWBackPixel, &a);
        const long horizontal = 0;
        XChangeProperty(x_, strip_, atom(x_, "_NET_SYSTEM_TRAY_ORIENTATION"), XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&horizontal), 1);
        XMapWindow(x_, strip_);
        const Atom selection = atom(x_, ("_NET_SYSTEM_TRAY_S" + std::to_string(DefaultScreen(x_))).c_str());
        XSetSelectionOwner(x_, selection, strip_, CurrentTime);
        XEvent m{};
        m.xclient.type = ClientMessage;
        m.xclient.window = root;
        m.xclient.message_type = atom(x_, "MANAGER");
        m.xclient.format = 32;
        m.xclient.data.l[0] = CurrentTime;
        m.xclient.data.l[1] = long(selection);
        m.xclient.data.l[2] = long(strip_);
        XSendEvent(x_, root, False, StructureNotifyMask, &m);
        XFlush(x_);
    }
    ~SystemTray() {
        if (!x_) return;
        XDestroyWindow(x_, strip_);
        XCloseDisplay(x_);
    }
    SystemTray(const SystemTray&) = delete;
    SystemTray& operator=(const SystemTray&) = delete;

    bool running() const { return x_ != nullptr; }
    // Docks the icons that asked since; answers how many are docked.
    size_t pump() {
        if (!x_) return 0;
        const Atom opcode = atom(x_, "_NET_SYSTEM_TRAY_OPCODE");
        while (XPending(x_) > 0) {
            XEvent e;
            XNextEvent(x_, &e);
            constexpr long kRequestDock = 0;
            if (e.type == ClientMessage && e.xclient.message_type == opcode && e.xclient.data.l[1] == kRequestDock)
                dock(Window(e.xclient.data.l[2]));
        }
        return icons_.size();
    }
    // The middle of the docked icon on the screen.
    std::pair<int, int> iconCentre(size_t index) const {
        return {left_ + int(index) * kIcon + kIcon / 2, top_ + kIcon / 2};
    }

private:
    void dock(Window icon) {
        XReparentWindow(x_, icon, strip_, int(icons_.size()) * kIcon, 0);
        XResizeWindow(x_, icon, kIcon, kIcon);
        XMapWindow(x_, icon);
        XEvent m{};
        m.xclient.type = ClientMessage;
        m.xclient.window = icon;
        m.xclient.message_type = atom(x_, "_XEMBED");
        m.xclient.format = 32;
        m.xclient.data.l[0] = CurrentTime;
        m.xclient.data.l[1] = 0;  // embedded
        m.xclient.data.l[3] = long(strip_);
        XSendEvent(x_, icon, False, NoEventMask, &m);
        XFlush(x_);
        icons_.push_back(icon);
    }

    ::Display* x_ = nullptr;
    Window strip_ = 0;
    int left_, top_;
    std::vector<Window> icons_;
};

// ---------------------------------------------------------------- waiting

// Polls until done() holds or the time is up, reading the program's output
// meanwhile (a full pipe would stop it).
inline bool waitFor(JuxRun& run, const std::function<bool()>& done, int ms, int pollMs = 100) {
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        if (done()) return true;
        if (Clock::now() >= end) return false;
        if (run.running()) run.child().drain();
        ::usleep(useconds_t(pollMs) * 1000);
    }
}

}  // namespace juxscreen
