// The headless window core. Windows live in one process-wide table owned by
// the user-interface thread; the posted-message queue, timers, the clock and
// the table of windows that may be posted to are shared with other threads
// under one mutex. No lock is ever held while a procedure runs, and every
// window is looked up again after a call out, because the procedure may have
// destroyed it.
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "platform/base/Error.h"
#include "platform/win/Input.h"
#include "platform/win/Message.h"
#include "platform/win/Testing.h"
#include "platform/win/Window.h"

namespace platform::win {

namespace detail {
void resetDialogs();  // Dialogs.cpp
}

namespace {

constexpr HWND FirstHandle = 0x10010;
constexpr UINT_PTR FirstThreadTimerId = 0x7FF0;
constexpr UINT MinimumTimerElapse = 10;
constexpr int MinimizedX = -32000;
constexpr int MinimizedWidth = 160;
constexpr int DefaultHitTest = 1;  // HTCLIENT

Text fold(const Text& s) {
    Text r = s;
    for (auto& c : r) {
        if ((c >= u'A' && c <= u'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) c = static_cast<char16_t>(c + 32);
    }
    return r;
}

struct ClassEntry {
    WNDCLASS wc;
    ATOM atom = 0;
};

struct Window {
    HWND handle = 0;
    Text className;
    WNDPROC proc = nullptr;
    HWND parent = 0;  // the desktop for top-level windows
    HWND owner = 0;
    std::vector<HWND> children;  // top first
    Text text;
    DWORD style = 0;
    DWORD exStyle = 0;
    LONG_PTR id = 0;
    LONG_PTR userData = 0;
    HINSTANCE instance = 0;
    RECT rect;          // in the parent's client coordinates (screen for top-level)
    RECT client;        // the client area within the window, from its top-left corner
    RECT restoreRect;   // the rectangle before minimising or maximising
    std::vector<std::pair<Text, LONG_PTR>> props;  // newest first
    std::vector<unsigned char> extra;
    std::vector<std::pair<const void*, std::shared_ptr<WindowData>>> data;
    DWORD threadId = 0;
    DWORD processId = 0;
    bool destroying = false;
};

struct Posted {
    MSG msg;
    DWORD thread = 0;
    std::uint64_t seq = 0;
};

struct Timer {
    HWND hwnd = 0;
    UINT_PTR id = 0;
    UINT elapse = 0;
    TIMERPROC proc = nullptr;
    std::uint64_t due = 0;
    std::uint64_t seq = 0;
    DWORD thread = 0;
};

struct PostTarget {
    DWORD thread = 0;
    bool broadcast = false;  // a top-level window of this process
};

struct Hook {
    HHOOK handle = 0;
    int type = 0;
    HOOKPROC proc = nullptr;
    DWORD thread = 0;
    bool live = true;
};

struct State {
    // User-interface thread only.
    std::unordered_map<HWND, std::unique_ptr<Window>> windows;
    std::unordered_map<Text, ClassEntry> classes;  // by folded name
    ATOM nextAtom = 0xC000;
    std::unordered_set<LONG_PTR> callables;
    std::unordered_map<Text, UINT> registeredMessages;
    HWND desktop = 0;
    HWND active = 0;
    HWND foreground = 0;
    HWND focus = 0;
    HWND capture = 0;
    std::vector<Hook> hooks;  // newest first
    int hookDepth = 0;        // hook procedures running now
    HHOOK nextHook = 0x20001;
    BYTE keys[256] = {};
    int mousePointer = vbDefault;
    VirtualScreen screen;
    std::function<bool()> idleHandler;

    // Shared with other threads, under queueMutex.
    std::mutex queueMutex;
    std::condition_variable queueChanged;
    std::deque<Posted> queue;
    std::uint64_t nextSeq = 1;
    std::uint64_t postCount = 0;
    std::unordered_map<DWORD, int> quitRequests;  // thread -> exit code
    std::map<HWND, PostTarget> postTargets;  // live windows, in creation order
    std::vector<Timer> timers;
    std::uint64_t nextTimerSeq = 1;
    UINT_PTR nextThreadTimerId = FirstThreadTimerId;

    // Never reused, so it survives resets.
    std::atomic<HWND> nextHandle{FirstHandle};

    std::atomic<bool> manualClock{false};
    std::atomic<std::uint64_t> manualNow{0};
    std::atomic<LONG> cursorX{0};
    std::atomic<LONG> cursorY{0};
};

State& st() {
    static State* state = new State;  // outlives every static window user
    return *state;
}

Window* find(HWND h) {
    auto& s = st();
    auto it = s.windows.find(h);
    return it == s.windows.end() ? nullptr : it->second.get();
}

Window* findOrFail(HWND h) {
    Window* w = find(h);
    if (!w) setLastSystemError(ERROR_INVALID_WINDOW_HANDLE);
    return w;
}

DWORD currentThread() { return static_cast<DWORD>(::gettid()); }

void createDesktop() {
    auto& s = st();
    auto w = std::make_unique<Window>();
    w->handle = s.nextHandle++;
    w->className = u"#32769";
    w->style = WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
    w->rect = {0, 0, s.screen.width, s.screen.height};
    w->client = w->rect;
    w->processId = static_cast<DWORD>(::getpid());
    w->threadId = currentThread();
    s.desktop = w->handle;
    s.windows[w->handle] = std::move(w);
}

void ensureDesktop() {
    if (!st().desktop) createDesktop();
}

std::uint64_t systemNow() {
    using namespace std::chrono;
    return static_cast<std::uint64_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

std::uint64_t now() {
    auto& s = st();
    return s.manualClock ? s.manualNow.load() : systemNow();
}

bool isTopLevel(const Window* w) { return w->parent == st().desktop; }

LRESULT callProc(Window* w, HWND h, UINT m, WPARAM wp, LPARAM lp) {
    WNDPROC proc = w->proc;
    return proc ? proc(h, m, wp, lp) : DefWindowProc(h, m, wp, lp);
}

LRESULT runHook(HOOKPROC proc, int code, WPARAM wp, LPARAM lp) {
    auto& s = st();
    ++s.hookDepth;
    struct Leave {
        State& s;
        ~Leave() {
            if (--s.hookDepth == 0) std::erase_if(s.hooks, [](const Hook& h) { return !h.live; });
        }
    } leave{s};
    return proc(code, wp, lp);
}

LRESULT callHooks(int type, int code, WPARAM wp, LPARAM lp) {
    auto& s = st();
    DWORD me = currentThread();
    for (const auto& hook : s.hooks) {
        if (hook.live && hook.type == type && hook.thread == me) return runHook(hook.proc, code, wp, lp);
    }
    return 0;
}

// Keeps the post table's view of a window in step with the window table.
void updatePostTarget(const Window* w) {
    auto& s = st();
    std::lock_guard lock(s.queueMutex);
    s.postTargets[w->handle] = {w->threadId, isTopLevel(w) && w->processId == GetCurrentProcessId()};
}

// Origin of a window's client area in screen coordinates.
POINT clientOrigin(HWND h) {
    Window* w = find(h);
    if (!w || h == st().desktop) return {0, 0};
    POINT base = isTopLevel(w) ? POINT{0, 0} : clientOrigin(w->parent);
    return {base.x + w->rect.left + w->client.left, base.y + w->rect.top + w->client.top};
}

POINT windowOrigin(HWND h) {
    Window* w = find(h);
    if (!w || h == st().desktop) return {0, 0};
    POINT base = isTopLevel(w) ? POINT{0, 0} : clientOrigin(w->parent);
    return {base.x + w->rect.left, base.y + w->rect.top};
}

HWND rootOf(HWND h) {
    auto& s = st();
    Window* w = find(h);
    while (w && w->parent && w->parent != s.desktop) {
        h = w->parent;
        w = find(h);
    }
    return w ? h : 0;
}

bool isDescendant(HWND ancestor, HWND h) {
    Window* w = find(h);
    while (w && w->parent) {
        if (w->parent == ancestor) return true;
        w = find(w->parent);
    }
    return false;
}

void unlink(Window* w) {
    Window* p = find(w->parent);
    if (!p) return;
    auto& c = p->children;
    c.erase(std::remove(c.begin(), c.end(), w->handle), c.end());
}

// Links a window into its parent's children at the place SetWindowPos's
// insert-after value names; topmost windows stay in front of the others.
void linkAt(Window* w, HWND insertAfter) {
    Window* p = find(w->parent);
    if (!p) return;
    auto& c = p->children;
    auto firstNonTopmost = [&] {
        std::size_t i = 0;
        while (i < c.size()) {
            Window* sib = find(c[i]);
            if (!sib || !(sib->exStyle & WS_EX_TOPMOST)) break;
            ++i;
        }
        return i;
    };
    std::size_t pos;
    if (insertAfter == HWND_TOPMOST) {
        if (isTopLevel(w)) w->exStyle |= WS_EX_TOPMOST;
        pos = 0;
    } else if (insertAfter == HWND_NOTOPMOST) {
        w->exStyle &= ~WS_EX_TOPMOST;
        pos = firstNonTopmost();
    } else if (insertAfter == HWND_BOTTOM) {
        w->exStyle &= ~WS_EX_TOPMOST;
        pos = c.size();
    } else if (insertAfter == HWND_TOP) {
        pos = (w->exStyle & WS_EX_TOPMOST) ? 0 : firstNonTopmost();
    } else {
        auto it = std::find(c.begin(), c.end(), insertAfter);
        pos = it == c.end() ? 0 : static_cast<std::size_t>(it - c.begin()) + 1;
    }
    c.insert(c.begin() + static_cast<std::ptrdiff_t>(std::min(pos, c.size())), w->handle);
}

int metric(int index);

// The non-client frame DefWindowProc gives a style, as insets.
RECT frameInsets(DWORD style, DWORD exStyle) {
    int edge = 0;
    if (style & WS_THICKFRAME) edge = metric(SM_CXFRAME);
    else if ((style & WS_DLGFRAME) || (exStyle & WS_EX_DLGMODALFRAME)) edge = metric(SM_CXDLGFRAME);
    else if (style & WS_BORDER) edge = metric(SM_CXBORDER);
    if (exStyle & WS_EX_CLIENTEDGE) edge += metric(SM_CXEDGE);
    if (exStyle & WS_EX_STATICEDGE) edge += metric(SM_CXBORDER);
    int caption = 0;
    if ((style & WS_CAPTION) == WS_CAPTION)
        caption = (exStyle & WS_EX_TOOLWINDOW) ? metric(SM_CYSMCAPTION) : metric(SM_CYCAPTION);
    return {edge, edge + caption, edge, edge};
}

// Asks the window for its client area (WM_NCCALCSIZE) and records it.
void recalcClient(HWND h) {
    Window* w = find(h);
    if (!w) return;
    RECT r = w->rect;
    SendMessage(h, WM_NCCALCSIZE, 0, reinterpret_cast<LPARAM>(&r));
    w = find(h);
    if (!w) return;
    int width = w->rect.right - w->rect.left;
    int height = w->rect.bottom - w->rect.top;
    RECT c{r.left - w->rect.left, r.top - w->rect.top, r.right - w->rect.left, r.bottom - w->rect.top};
    c.left = std::clamp<LONG>(c.left, 0, width);
    c.top = std::clamp<LONG>(c.top, 0, height);
    c.right = std::clamp<LONG>(c.right, c.left, width);
    c.bottom = std::clamp<LONG>(c.bottom, c.top, height);
    w->client = c;
}

bool isSyncOnly(UINT m) {
    switch (m) {
        case WM_CREATE: case WM_NCCREATE: case WM_SETTEXT: case WM_GETTEXT: case WM_COPYDATA:
        case WM_WINDOWPOSCHANGING: case WM_WINDOWPOSCHANGED: case WM_STYLECHANGING:
        case WM_STYLECHANGED: case WM_NCCALCSIZE:
            return true;
        default:
            return false;
    }
}

void pushPosted(HWND h, DWORD thread, UINT m, WPARAM wp, LPARAM lp, bool front = false) {
    auto& s = st();
    Posted p;
    p.msg = {h, m, wp, lp, static_cast<DWORD>(now()), {s.cursorX.load(), s.cursorY.load()}};
    p.thread = thread;
    {
        std::lock_guard lock(s.queueMutex);
        p.seq = s.nextSeq++;
        ++s.postCount;
        if (front) {
            auto it = std::find_if(s.queue.begin(), s.queue.end(),
                                   [&](const Posted& q) { return q.thread == thread; });
            s.queue.insert(it, p);
        } else {
            s.queue.push_back(p);
        }
    }
    s.queueChanged.notify_all();
}

bool matchesFilter(const MSG& m, HWND filter, UINT lo, UINT hi) {
    if (lo || hi) {
        if (m.message < lo || m.message > hi) return false;
    }
    if (filter == 0) return true;
    if (filter == THREAD_MESSAGES_ONLY) return m.hwnd == 0;
    return m.hwnd == filter || isDescendant(filter, m.hwnd);
}

bool isKeyMessage(UINT m) { return m >= WM_KEYFIRST && m <= WM_KEYLAST; }
bool isMouseMessage(UINT m) { return m >= WM_MOUSEFIRST && m <= WM_MOUSELAST; }

// Input hooks see a message as it leaves the queue; a non-zero answer drops it.
bool swallowedByHooks(const MSG& m) {
    if (isKeyMessage(m.message)) return callHooks(WH_KEYBOARD, HC_ACTION, m.wParam, m.lParam) != 0;
    if (isMouseMessage(m.message)) {
        MOUSEHOOKSTRUCT mh{m.pt, m.hwnd, DefaultHitTest, 0};
        return callHooks(WH_MOUSE, HC_ACTION, m.message, reinterpret_cast<LPARAM>(&mh)) != 0;
    }
    return false;
}

// Looks for the next message of the calling thread: posted messages first,
// then WM_QUIT, then the earliest due timer. maxSeq and timersDueBy bound
// what one DoEvents step takes.
bool peekInternal(MSG* out, HWND filter, UINT lo, UINT hi, UINT flags,
                  std::uint64_t maxSeq = UINT64_MAX, std::uint64_t timersDueBy = UINT64_MAX) {
    auto& s = st();
    const DWORD me = currentThread();
    const bool remove = (flags & PM_REMOVE) != 0;
    for (;;) {
        std::unique_lock lock(s.queueMutex);
        auto it = std::find_if(s.queue.begin(), s.queue.end(), [&](const Posted& p) {
            return p.thread == me && p.seq <= maxSeq && matchesFilter(p.msg, filter, lo, hi);
        });
        if (it != s.queue.end()) {
            *out = it->msg;
            if (!remove) return true;
            s.queue.erase(it);
            lock.unlock();
            if (swallowedByHooks(*out)) continue;
            return true;
        }
        auto quit = s.quitRequests.find(me);
        if (quit != s.quitRequests.end() && (!(lo || hi) || (WM_QUIT >= lo && WM_QUIT <= hi))) {
            *out = MSG{0, WM_QUIT, static_cast<WPARAM>(quit->second), 0, static_cast<DWORD>(now()),
                       {s.cursorX.load(), s.cursorY.load()}};
            if (remove) s.quitRequests.erase(quit);
            return true;
        }
        const std::uint64_t t = std::min(now(), timersDueBy);
        Timer* due = nullptr;
        for (auto& timer : s.timers) {
            if (timer.thread != me || timer.due > t) continue;
            MSG probe{timer.hwnd, WM_TIMER, 0, 0, 0, {}};
            if (!matchesFilter(probe, filter, lo, hi)) continue;
            if (!due || timer.due < due->due || (timer.due == due->due && timer.seq < due->seq))
                due = &timer;
        }
        if (due) {
            *out = MSG{due->hwnd, WM_TIMER, due->id, reinterpret_cast<LPARAM>(due->proc),
                       static_cast<DWORD>(now()), {s.cursorX.load(), s.cursorY.load()}};
            if (remove) due->due = now() + due->elapse;
            return true;
        }
        return false;
    }
}

std::uint64_t nextTimerDue(HWND filter, UINT lo, UINT hi, bool* any) {
    auto& s = st();
    const DWORD me = currentThread();
    std::lock_guard lock(s.queueMutex);
    std::uint64_t best = UINT64_MAX;
    *any = false;
    for (const auto& timer : s.timers) {
        if (timer.thread != me) continue;
        MSG probe{timer.hwnd, WM_TIMER, 0, 0, 0, {}};
        if (!matchesFilter(probe, filter, lo, hi)) continue;
        best = std::min(best, timer.due);
        *any = true;
    }
    return best;
}

void forgetWindow(HWND h) {
    auto& s = st();
    {
        std::lock_guard lock(s.queueMutex);
        s.postTargets.erase(h);
        s.timers.erase(std::remove_if(s.timers.begin(), s.timers.end(),
                                      [&](const Timer& t) { return t.hwnd == h; }),
                       s.timers.end());
        s.queue.erase(std::remove_if(s.queue.begin(), s.queue.end(),
                                     [&](const Posted& p) { return p.msg.hwnd == h; }),
                      s.queue.end());
    }
    if (s.active == h) s.active = 0;
    if (s.foreground == h) s.foreground = 0;
    if (s.focus == h) s.focus = 0;
    if (s.capture == h) s.capture = 0;
    Window* w = find(h);
    if (w) unlink(w);
    for (auto& [handle, other] : s.windows) {
        if (other->owner == h) other->owner = 0;
    }
    s.windows.erase(h);
}

void sendDestroy(HWND h) {
    SendMessage(h, WM_DESTROY, 0, 0);
    Window* w = find(h);
    if (!w) return;
    auto children = w->children;
    for (HWND c : children) sendDestroy(c);
}

void sendNcDestroy(HWND h) {
    Window* w = find(h);
    if (!w) return;
    auto children = w->children;
    for (HWND c : children) sendNcDestroy(c);
    SendMessage(h, WM_NCDESTROY, 0, 0);
    forgetWindow(h);
}

void markDestroying(HWND h) {
    Window* w = find(h);
    if (!w) return;
    w->destroying = true;
    for (HWND c : w->children) markDestroying(c);
}

// The next window to activate when the active one goes away: the first
// visible, enabled top-level window of this thread other than the one going.
HWND nextToActivate(HWND leaving) {
    auto& s = st();
    Window* d = find(s.desktop);
    if (!d) return 0;
    for (HWND c : d->children) {
        Window* w = find(c);
        if (c != leaving && w && !w->destroying && (w->style & WS_VISIBLE) && !(w->style & WS_DISABLED) &&
            !(w->style & WS_MINIMIZE) && w->threadId == currentThread())
            return c;
    }
    return 0;
}

WPARAM sizeType(const Window* w) {
    if (w->style & WS_MINIMIZE) return SIZE_MINIMIZED;
    if (w->style & WS_MAXIMIZE) return SIZE_MAXIMIZED;
    return SIZE_RESTORED;
}

bool setMinMax(HWND h, int command) {
    Window* w = find(h);
    if (!w) return false;
    if (callHooks(WH_CBT, HCBT_MINMAX, h, command) != 0) return false;
    w = find(h);
    if (!w) return false;
    if (!(w->style & (WS_MINIMIZE | WS_MAXIMIZE))) w->restoreRect = w->rect;
    RECT target = w->restoreRect;
    if (command == SW_MINIMIZE) {
        w->style = (w->style & ~WS_MAXIMIZE) | WS_MINIMIZE;
        RECT f = frameInsets(WS_CAPTION | WS_THICKFRAME, 0);
        target = {MinimizedX, MinimizedX, MinimizedX + MinimizedWidth, MinimizedX + f.top + f.bottom};
    } else if (command == SW_MAXIMIZE) {
        w->style = (w->style & ~WS_MINIMIZE) | WS_MAXIMIZE;
        if (isTopLevel(w)) {
            RECT work = GetWorkArea();
            RECT f = frameInsets(w->style, w->exStyle);
            target = {work.left - f.left, work.top - f.left, work.right + f.right, work.bottom + f.bottom};
        } else {
            RECT pc;
            GetClientRect(w->parent, &pc);
            target = pc;
        }
    } else {
        w->style &= ~(WS_MINIMIZE | WS_MAXIMIZE);
    }
    return SetWindowPos(h, 0, target.left, target.top, target.right - target.left,
                        target.bottom - target.top, SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

int metric(int index) {
    const auto& sc = st().screen;
    switch (index) {
        case SM_CXSCREEN: case SM_CXFULLSCREEN: return sc.width;
        case SM_CYSCREEN: return sc.height;
        case SM_CYFULLSCREEN: return sc.height - sc.taskbarHeight - metric(SM_CYCAPTION);
        case SM_CXVSCROLL: case SM_CYHSCROLL: return 17;
        case SM_CYCAPTION: return 19;
        case SM_CXBORDER: case SM_CYBORDER: return 1;
        case SM_CXDLGFRAME: case SM_CYDLGFRAME: return 3;
        case SM_CXFRAME: case SM_CYFRAME: return 4;
        case SM_CXEDGE: case SM_CYEDGE: return 2;
        case SM_CXICON: case SM_CYICON: case SM_CXCURSOR: case SM_CYCURSOR: return 32;
        case SM_CYMENU: return 19;
        case SM_CXMIN: return 112;
        case SM_CYMIN: return 27;
        case SM_CXDOUBLECLK: case SM_CYDOUBLECLK: return 4;
        case SM_CXSMICON: case SM_CYSMICON: return 16;
        case SM_CYSMCAPTION: return 15;
        case SM_CXMAXIMIZED: return sc.width + 2 * metric(SM_CXFRAME);
        case SM_CYMAXIMIZED: return sc.height - sc.taskbarHeight + 2 * metric(SM_CYFRAME);
        default: return 0;
    }
}

LONG_PTR setLong(HWND h, int index, LONG_PTR value, std::size_t bytes) {
    Window* w = findOrFail(h);
    if (!w) return 0;
    setLastSystemError(0);
    switch (index) {
        case GWL_WNDPROC: {
            if (bytes != sizeof(LONG_PTR) || value == 0) {
                setLastSystemError(value == 0 ? ERROR_INVALID_PARAMETER : ERROR_INVALID_INDEX);
                return 0;
            }
            LONG_PTR previous = ProcedureValue(w->proc ? w->proc : &DefWindowProc);
            st().callables.insert(value);
            w->proc = reinterpret_cast<WNDPROC>(value);
            return previous;
        }
        case GWL_STYLE:
        case GWL_EXSTYLE: {
            DWORD old = index == GWL_STYLE ? w->style : w->exStyle;
            STYLESTRUCT ss{old, static_cast<DWORD>(value)};
            SendMessage(h, WM_STYLECHANGING, static_cast<WPARAM>(static_cast<LONG_PTR>(index)),
                        reinterpret_cast<LPARAM>(&ss));
            w = find(h);
            if (!w) return 0;
            (index == GWL_STYLE ? w->style : w->exStyle) = ss.styleNew;
            SendMessage(h, WM_STYLECHANGED, static_cast<WPARAM>(static_cast<LONG_PTR>(index)),
                        reinterpret_cast<LPARAM>(&ss));
            return static_cast<LONG_PTR>(static_cast<LONG>(old));
        }
        case GWL_ID: return std::exchange(w->id, value);
        case GWL_USERDATA: return std::exchange(w->userData, value);
        case GWL_HINSTANCE: return static_cast<LONG_PTR>(std::exchange(w->instance, static_cast<HINSTANCE>(value)));
        case GWL_HWNDPARENT: {
            HWND previous = w->owner;
            if (isTopLevel(w)) w->owner = value ? rootOf(static_cast<HWND>(value)) : 0;
            return previous;
        }
        default: break;
    }
    if (index < 0 || static_cast<std::size_t>(index) + bytes > w->extra.size()) {
        setLastSystemError(ERROR_INVALID_INDEX);
        return 0;
    }
    LONG_PTR previous = 0;
    if (bytes == sizeof(LONG_PTR)) {
        std::memcpy(&previous, w->extra.data() + index, bytes);
    } else {
        LONG v32 = 0;
        std::memcpy(&v32, w->extra.data() + index, sizeof v32);
        previous = v32;
    }
    if (bytes == sizeof(LONG_PTR)) {
        std::memcpy(w->extra.data() + index, &value, bytes);
    } else {
        LONG v32 = static_cast<LONG>(value);
        std::memcpy(w->extra.data() + index, &v32, sizeof v32);
    }
    return previous;
}

LONG_PTR getLong(HWND h, int index, std::size_t bytes) {
    Window* w = findOrFail(h);
    if (!w) return 0;
    switch (index) {
        case GWL_WNDPROC:
            if (bytes != sizeof(LONG_PTR)) {
                setLastSystemError(ERROR_INVALID_INDEX);
                return 0;
            }
            return ProcedureValue(w->proc ? w->proc : &DefWindowProc);
        case GWL_STYLE: return static_cast<LONG>(w->style);
        case GWL_EXSTYLE: return static_cast<LONG>(w->exStyle);
        case GWL_ID: return w->id;
        case GWL_USERDATA: return w->userData;
        case GWL_HINSTANCE: return static_cast<LONG_PTR>(w->instance);
        case GWL_HWNDPARENT: return isTopLevel(w) ? w->owner : w->parent;
        default: break;
    }
    if (index < 0 || static_cast<std::size_t>(index) + bytes > w->extra.size()) {
        setLastSystemError(ERROR_INVALID_INDEX);
        return 0;
    }
    if (bytes == sizeof(LONG_PTR)) {
        LONG_PTR v = 0;
        std::memcpy(&v, w->extra.data() + index, bytes);
        return v;
    }
    LONG v32 = 0;
    std::memcpy(&v32, w->extra.data() + index, sizeof v32);
    return v32;
}

char16_t characterFor(int vk, const BYTE* keys) {
    const bool shift = keys[VK_SHIFT] & 0x80;
    const bool ctrl = keys[VK_CONTROL] & 0x80;
    const bool caps = keys[VK_CAPITAL] & 0x01;
    if (vk >= 'A' && vk <= 'Z') {
        if (ctrl) return static_cast<char16_t>(vk - 'A' + 1);
        return static_cast<char16_t>((shift != caps) ? vk : vk + 32);
    }
    if (vk >= '0' && vk <= '9') {
        static constexpr char16_t shifted[] = u")!@#$%^&*(";  // US layout
        return shift ? shifted[vk - '0'] : static_cast<char16_t>(vk);
    }
    if (vk >= 0x60 && vk <= 0x69 && (keys[VK_NUMLOCK] & 0x01)) return static_cast<char16_t>(u'0' + vk - 0x60);
    switch (vk) {
        case VK_SPACE: return u' ';
        case VK_RETURN: return u'\r';
        case VK_BACK: return 8;
        case VK_TAB: return 9;
        case VK_ESCAPE: return 27;
        default: return 0;
    }
}

}  // namespace

// ---------------------------------------------------------------- classes

ATOM RegisterClass(const WNDCLASS& wc) {
    auto& s = st();
    ensureDesktop();
    Text key = fold(wc.lpszClassName);
    if (key.empty() || wc.cbWndExtra < 0 || wc.cbClsExtra < 0) {
        setLastSystemError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (s.classes.count(key)) {
        setLastSystemError(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    ClassEntry e{wc, s.nextAtom++};
    if (wc.lpfnWndProc) s.callables.insert(reinterpret_cast<LONG_PTR>(wc.lpfnWndProc));
    s.classes[key] = e;
    return e.atom;
}

bool UnregisterClass(const Text& className, HINSTANCE) {
    auto& s = st();
    Text key = fold(className);
    auto it = s.classes.find(key);
    if (it == s.classes.end()) {
        setLastSystemError(ERROR_CANNOT_FIND_WND_CLASS);
        return false;
    }
    for (auto& [h, w] : s.windows) {
        if (fold(w->className) == key) {
            setLastSystemError(ERROR_CLASS_HAS_WINDOWS);
            return false;
        }
    }
    s.classes.erase(it);
    return true;
}

bool GetClassInfo(const Text& className, WNDCLASS* out) {
    auto& s = st();
    auto it = s.classes.find(fold(className));
    if (it == s.classes.end()) {
        setLastSystemError(ERROR_CANNOT_FIND_WND_CLASS);
        return false;
    }
    if (out) *out = it->second.wc;
    return true;
}

// ---------------------------------------------------------------- windows

HWND GetDesktopWindow() {
    ensureDesktop();
    return st().desktop;
}

HWND CreateWindowEx(DWORD exStyle, const Text& className, const Text& windowName, DWORD style, int x,
                    int y, int width, int height, HWND parent, HMENU menuOrId, HINSTANCE instance,
                    void* param) {
    auto& s = st();
    ensureDesktop();
    auto cls = s.classes.find(fold(className));
    if (cls == s.classes.end()) {
        setLastSystemError(ERROR_CANNOT_FIND_WND_CLASS);
        return 0;
    }
    if (parent == s.desktop) parent = 0;
    if (style & WS_CHILD) {
        if (!parent) {
            setLastSystemError(ERROR_TLW_WITH_WSCHILD);
            return 0;
        }
        if (!find(parent)) {
            setLastSystemError(ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
    } else if (parent && !find(parent)) {
        setLastSystemError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    const bool child = (style & WS_CHILD) != 0;
    if (x == CW_USEDEFAULT) x = y = 0;
    if (width == CW_USEDEFAULT) {
        width = child ? 0 : s.screen.width * 3 / 4;
        height = child ? 0 : s.screen.height * 3 / 4;
    }
    width = std::max(width, 0);
    height = std::max(height, 0);

    auto w = std::make_unique<Window>();
    const HWND h = s.nextHandle++;
    w->handle = h;
    w->className = cls->second.wc.lpszClassName;
    w->proc = cls->second.wc.lpfnWndProc;
    w->parent = child ? parent : s.desktop;
    w->owner = child ? 0 : (parent ? rootOf(parent) : 0);
    w->style = style & ~(WS_VISIBLE | WS_MINIMIZE | WS_MAXIMIZE);
    w->exStyle = exStyle;
    w->id = static_cast<LONG_PTR>(menuOrId);
    w->instance = instance;
    w->rect = {x, y, x + width, y + height};
    w->client = {0, 0, width, height};
    w->restoreRect = w->rect;
    w->extra.assign(static_cast<std::size_t>(cls->second.wc.cbWndExtra), 0);
    w->processId = static_cast<DWORD>(::getpid());
    w->threadId = currentThread();
    Window* raw = w.get();
    s.windows[h] = std::move(w);
    linkAt(raw, child ? HWND_BOTTOM : HWND_TOP);
    updatePostTarget(raw);

    CREATESTRUCT cs;
    cs.lpCreateParams = param;
    cs.hInstance = instance;
    cs.hMenu = menuOrId;
    cs.hwndParent = parent;
    cs.x = x;
    cs.y = y;
    cs.cx = width;
    cs.cy = height;
    cs.style = static_cast<LONG>(style);
    cs.lpszName = windowName.c_str();
    cs.lpszClass = className.c_str();
    cs.dwExStyle = exStyle;

    auto abandon = [&] {
        if (find(h)) forgetWindow(h);
        return HWND{0};
    };
    CBT_CREATEWND cbt{&cs, HWND_TOP};
    if (callHooks(WH_CBT, HCBT_CREATEWND, h, reinterpret_cast<LPARAM>(&cbt)) != 0) return abandon();
    if (!find(h)) return 0;
    if (SendMessage(h, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs)) == 0) {
        if (find(h)) {
            markDestroying(h);
            sendNcDestroy(h);
        }
        return 0;
    }
    recalcClient(h);
    if (!find(h)) return 0;
    if (SendMessage(h, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        DestroyWindow(h);
        return 0;
    }
    Window* made = find(h);
    if (!made) return 0;
    SendMessage(h, WM_SIZE, SIZE_RESTORED, MAKELPARAM(made->client.right - made->client.left,
                                                      made->client.bottom - made->client.top));
    made = find(h);
    if (!made) return 0;
    SendMessage(h, WM_MOVE, 0, MAKELPARAM(made->rect.left + made->client.left, made->rect.top + made->client.top));
    // A window created minimised or maximised takes that state even while
    // it stays hidden.
    if (style & WS_MINIMIZE) setMinMax(h, SW_MINIMIZE);
    else if (style & WS_MAXIMIZE) setMinMax(h, SW_MAXIMIZE);
    if ((style & WS_VISIBLE) && find(h)) ShowWindow(h, child ? SW_SHOWNA : SW_SHOW);
    return find(h) ? h : 0;
}

bool DestroyWindow(HWND h) {
    auto& s = st();
    Window* w = findOrFail(h);
    if (!w || h == s.desktop) return false;
    if (w->destroying) return true;
    if (callHooks(WH_CBT, HCBT_DESTROYWND, h, 0) != 0) return false;
    if (!find(h)) return true;

    // Owned windows go first, as they always did.
    std::vector<HWND> owned;
    for (auto& [handle, other] : s.windows) {
        if (other->owner == h) owned.push_back(handle);
    }
    for (HWND o : owned) DestroyWindow(o);

    w = find(h);
    if (!w || w->destroying) return true;
    if (w->style & WS_VISIBLE)
        SetWindowPos(h, 0, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    w = find(h);
    if (!w || w->destroying) return true;
    markDestroying(h);
    if (s.capture == h || isDescendant(h, s.capture)) ReleaseCapture();
    if (s.focus == h || isDescendant(h, s.focus)) SetFocus(0);
    if (s.active == h) {
        HWND next = nextToActivate(h);
        if (next) SetActiveWindow(next);
        else SetActiveWindow(0);
    }
    if (!find(h)) return true;
    sendDestroy(h);
    sendNcDestroy(h);
    return true;
}

bool IsWindow(HWND h) { return h != 0 && find(h) != nullptr; }

// ---------------------------------------------------------------- procedures

LRESULT DefWindowProc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
    Window* w = find(h);
    if (!w) return 0;
    switch (m) {
        case WM_NCCREATE: {
            auto* cs = reinterpret_cast<const CREATESTRUCT*>(lp);
            if (cs && cs->lpszName) w->text = cs->lpszName;
            return 1;
        }
        case WM_NCCALCSIZE: {
            if (wp == 0 && lp) {
                auto* r = reinterpret_cast<RECT*>(lp);
                RECT f = frameInsets(w->style, w->exStyle);
                r->left += f.left;
                r->top += f.top;
                r->right -= f.right;
                r->bottom -= f.bottom;
            }
            return 0;
        }
        case WM_SETTEXT:
            w->text = lp ? Text(reinterpret_cast<const char16_t*>(lp)) : Text();
            return 1;
        case WM_GETTEXT: {
            auto* buffer = reinterpret_cast<char16_t*>(lp);
            if (!buffer || wp == 0) return 0;
            std::size_t n = std::min<std::size_t>(w->text.size(), wp - 1);
            std::copy_n(w->text.data(), n, buffer);
            buffer[n] = 0;
            return static_cast<LRESULT>(n);
        }
        case WM_GETTEXTLENGTH: return static_cast<LRESULT>(w->text.size());
        case WM_CLOSE: DestroyWindow(h); return 0;
        case WM_WINDOWPOSCHANGED: {
            auto* pos = reinterpret_cast<const WINDOWPOS*>(lp);
            if (!pos) return 0;
            if (!(pos->flags & SWP_NOSIZE))
                SendMessage(h, WM_SIZE, sizeType(w),
                            MAKELPARAM(w->client.right - w->client.left, w->client.bottom - w->client.top));
            w = find(h);
            if (w && !(pos->flags & SWP_NOMOVE))
                SendMessage(h, WM_MOVE, 0, MAKELPARAM(w->rect.left + w->client.left, w->rect.top + w->client.top));
            return 0;
        }
        case WM_ACTIVATE:
            if (LOWORD(wp) != WA_INACTIVE && !(w->style & WS_MINIMIZE)) SetFocus(h);
            return 0;
        case WM_POWERBROADCAST: return 1;
        default: return 0;
    }
}

LRESULT CallWindowProc(LONG_PTR procedure, HWND h, UINT m, WPARAM wp, LPARAM lp) {
    if (!IsCallable(procedure)) return 0;
    return reinterpret_cast<WNDPROC>(procedure)(h, m, wp, lp);
}

LRESULT CallWindowProc(WNDPROC procedure, HWND h, UINT m, WPARAM wp, LPARAM lp) {
    return CallWindowProc(reinterpret_cast<LONG_PTR>(procedure), h, m, wp, lp);
}

bool IsCallable(LONG_PTR procedure) {
    return procedure != 0 &&
           (procedure == reinterpret_cast<LONG_PTR>(&DefWindowProc) || st().callables.count(procedure) != 0);
}

LONG_PTR ProcedureValue(WNDPROC procedure) {
    if (!procedure) return 0;
    auto v = reinterpret_cast<LONG_PTR>(procedure);
    st().callables.insert(v);
    return v;
}

LONG_PTR GetWindowLongPtr(HWND h, int index) { return getLong(h, index, sizeof(LONG_PTR)); }
LONG_PTR SetWindowLongPtr(HWND h, int index, LONG_PTR value) { return setLong(h, index, value, sizeof(LONG_PTR)); }
LONG GetWindowLong(HWND h, int index) { return static_cast<LONG>(getLong(h, index, sizeof(LONG))); }
LONG SetWindowLong(HWND h, int index, LONG value) { return static_cast<LONG>(setLong(h, index, value, sizeof(LONG))); }

// ---------------------------------------------------------------- properties

bool SetProp(HWND h, const Text& name, LONG_PTR value) {
    Window* w = findOrFail(h);
    if (!w || name.empty()) return false;
    Text key = fold(name);
    for (auto& p : w->props) {
        if (fold(p.first) == key) {
            p.second = value;
            return true;
        }
    }
    w->props.insert(w->props.begin(), {name, value});
    return true;
}

LONG_PTR GetProp(HWND h, const Text& name) {
    Window* w = find(h);
    if (!w) return 0;
    Text key = fold(name);
    for (const auto& p : w->props) {
        if (fold(p.first) == key) return p.second;
    }
    return 0;
}

LONG_PTR RemoveProp(HWND h, const Text& name) {
    Window* w = find(h);
    if (!w) return 0;
    Text key = fold(name);
    for (auto it = w->props.begin(); it != w->props.end(); ++it) {
        if (fold(it->first) == key) {
            LONG_PTR v = it->second;
            w->props.erase(it);
            return v;
        }
    }
    return 0;
}

int EnumProps(HWND h, const std::function<bool(HWND, const Text&, LONG_PTR)>& callback) {
    Window* w = find(h);
    if (!w) return -1;
    auto props = w->props;  // the callback may change them
    int result = -1;
    for (const auto& [name, value] : props) {
        result = callback(h, name, value) ? 1 : 0;
        if (!result) break;
    }
    return result;
}

// ---------------------------------------------------------------- relations

HWND GetWindow(HWND h, UINT relation) {
    Window* w = findOrFail(h);
    if (!w) return 0;
    if (relation == GW_OWNER) return w->owner;
    if (relation == GW_CHILD) return w->children.empty() ? 0 : w->children.front();
    Window* p = find(w->parent);
    if (!p) return 0;
    const auto& c = p->children;
    auto it = std::find(c.begin(), c.end(), h);
    switch (relation) {
        case GW_HWNDFIRST: return c.front();
        case GW_HWNDLAST: return c.back();
        case GW_HWNDNEXT: return (it == c.end() || it + 1 == c.end()) ? 0 : *(it + 1);
        case GW_HWNDPREV: return (it == c.end() || it == c.begin()) ? 0 : *(it - 1);
        default: setLastSystemError(ERROR_INVALID_PARAMETER); return 0;
    }
}

HWND GetParent(HWND h) {
    Window* w = findOrFail(h);
    if (!w) return 0;
    if (w->style & WS_CHILD) return w->parent == st().desktop ? 0 : w->parent;
    return (w->style & WS_POPUP) ? w->owner : 0;
}

HWND SetParent(HWND child, HWND newParent) {
    auto& s = st();
    Window* w = findOrFail(child);
    if (!w || child == s.desktop) return 0;
    if (!newParent) newParent = s.desktop;
    if (!findOrFail(newParent)) return 0;
    if (newParent == child || isDescendant(child, newParent)) {
        setLastSystemError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    HWND old = w->parent;
    unlink(w);
    w->parent = newParent;
    linkAt(w, HWND_TOP);
    updatePostTarget(w);
    return old;
}

HWND GetAncestor(HWND h, UINT flags) {
    auto& s = st();
    Window* w = findOrFail(h);
    if (!w || h == s.desktop) return 0;
    switch (flags) {
        case GA_PARENT: return w->parent;
        case GA_ROOT: return rootOf(h);
        case GA_ROOTOWNER: {
            HWND r = rootOf(h);
            for (Window* o = find(r); o && o->owner; o = find(r)) r = o->owner;
            return r;
        }
        default: setLastSystemError(ERROR_INVALID_PARAMETER); return 0;
    }
}

bool IsChild(HWND parent, HWND h) { return parent && isDescendant(parent, h); }

HWND GetTopWindow(HWND h) { return GetWindow(h ? h : GetDesktopWindow(), GW_CHILD); }

std::vector<HWND> EnumWindows() {
    Window* d = find(GetDesktopWindow());
    return d ? d->children : std::vector<HWND>{};
}

std::vector<HWND> EnumChildWindows(HWND parent) {
    std::vector<HWND> out;
    Window* w = find(parent);
    if (!w) return out;
    for (HWND c : w->children) {
        out.push_back(c);
        auto below = EnumChildWindows(c);
        out.insert(out.end(), below.begin(), below.end());
    }
    return out;
}

HWND FindWindow(const Text& className, const Text& windowName) {
    Text key = fold(className);
    for (HWND h : EnumWindows()) {
        Window* w = find(h);
        if (!w) continue;
        if (!key.empty() && fold(w->className) != key) continue;
        if (!windowName.empty() && w->text != windowName) continue;
        return h;
    }
    return 0;
}

bool BringWindowToTop(HWND h) { return SetWindowPos(h, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); }

// ---------------------------------------------------------------- process and thread

DWORD GetCurrentProcessId() { return static_cast<DWORD>(::getpid()); }
DWORD GetCurrentThreadId() { return currentThread(); }

DWORD GetWindowThreadProcessId(HWND h, DWORD* processId) {
    Window* w = findOrFail(h);
    if (!w) {
        if (processId) *processId = 0;
        return 0;
    }
    if (processId) *processId = w->processId;
    return w->threadId;
}

// One input state serves every thread, so attaching has nothing to join.
bool AttachThreadInput(DWORD attach, DWORD attachTo, bool) {
    if (!attach || !attachTo || attach == attachTo) {
        setLastSystemError(ERROR_INVALID_PARAMETER);
        return false;
    }
    return true;
}

Text GetClassName(HWND h) {
    Window* w = findOrFail(h);
    return w ? w->className : Text();
}

bool SetWindowText(HWND h, const Text& text) {
    if (!findOrFail(h)) return false;
    return SendMessage(h, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str())) != 0;
}

Text GetWindowText(HWND h) {
    Window* w = findOrFail(h);
    if (!w) return {};
    // Another process's window is never asked; its stored text is read.
    if (w->processId != GetCurrentProcessId()) return w->text;
    auto length = SendMessage(h, WM_GETTEXTLENGTH, 0, 0);
    if (length <= 0) return {};
    Text buffer(static_cast<std::size_t>(length) + 1, u'\0');
    auto n = SendMessage(h, WM_GETTEXT, buffer.size(), reinterpret_cast<LPARAM>(buffer.data()));
    buffer.resize(static_cast<std::size_t>(std::clamp<LRESULT>(n, 0, length)));
    return buffer;
}

int GetWindowTextLength(HWND h) {
    Window* w = findOrFail(h);
    if (!w) return 0;
    if (w->processId != GetCurrentProcessId()) return static_cast<int>(w->text.size());
    return static_cast<int>(SendMessage(h, WM_GETTEXTLENGTH, 0, 0));
}

// ---------------------------------------------------------------- rectangles

bool GetWindowRect(HWND h, RECT* rect) {
    Window* w = findOrFail(h);
    if (!w || !rect) return false;
    POINT o = windowOrigin(h);
    if (h == st().desktop) o = {0, 0};
    *rect = {o.x, o.y, o.x + (w->rect.right - w->rect.left), o.y + (w->rect.bottom - w->rect.top)};
    return true;
}

bool GetClientRect(HWND h, RECT* rect) {
    Window* w = findOrFail(h);
    if (!w || !rect) return false;
    *rect = {0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top};
    return true;
}

bool ClientToScreen(HWND h, POINT* p) {
    if (!findOrFail(h) || !p) return false;
    POINT o = clientOrigin(h);
    p->x += o.x;
    p->y += o.y;
    return true;
}

bool ScreenToClient(HWND h, POINT* p) {
    if (!findOrFail(h) || !p) return false;
    POINT o = clientOrigin(h);
    p->x -= o.x;
    p->y -= o.y;
    return true;
}

int MapWindowPoints(HWND from, HWND to, POINT* points, UINT count) {
    if ((from && !findOrFail(from)) || (to && !findOrFail(to))) return 0;
    POINT a = from ? clientOrigin(from) : POINT{0, 0};
    POINT b = to ? clientOrigin(to) : POINT{0, 0};
    int dx = a.x - b.x;
    int dy = a.y - b.y;
    for (UINT i = 0; i < count && points; ++i) {
        points[i].x += dx;
        points[i].y += dy;
    }
    return static_cast<int>(static_cast<DWORD>((dx & 0xFFFF) | ((dy & 0xFFFF) << 16)));
}

bool SetWindowPos(HWND h, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
    auto& s = st();
    Window* w = findOrFail(h);
    if (!w || h == s.desktop) return false;
    WINDOWPOS wp{h, insertAfter, x, y, std::max(cx, 0), std::max(cy, 0), flags};
    if (flags & SWP_NOMOVE) {
        wp.x = w->rect.left;
        wp.y = w->rect.top;
    }
    if (flags & SWP_NOSIZE) {
        wp.cx = w->rect.right - w->rect.left;
        wp.cy = w->rect.bottom - w->rect.top;
    }
    if (!(flags & SWP_NOSENDCHANGING)) {
        SendMessage(h, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&wp));
        w = find(h);
        if (!w) return false;
    }
    const RECT before = w->rect;
    const bool wasVisible = w->style & WS_VISIBLE;
    if (!(wp.flags & SWP_NOMOVE)) {
        w->rect.right = wp.x + (w->rect.right - w->rect.left);
        w->rect.bottom = wp.y + (w->rect.bottom - w->rect.top);
        w->rect.left = wp.x;
        w->rect.top = wp.y;
    }
    if (!(wp.flags & SWP_NOSIZE)) {
        w->rect.right = w->rect.left + std::max(wp.cx, 0);
        w->rect.bottom = w->rect.top + std::max(wp.cy, 0);
    }
    if (!(wp.flags & SWP_NOZORDER) && wp.hwndInsertAfter != h) {
        unlink(w);
        linkAt(w, wp.hwndInsertAfter);
    }
    if (wp.flags & SWP_SHOWWINDOW) w->style |= WS_VISIBLE;
    if (wp.flags & SWP_HIDEWINDOW) w->style &= ~WS_VISIBLE;
    const bool moved = before.left != w->rect.left || before.top != w->rect.top;
    bool sized = (before.right - before.left) != (w->rect.right - w->rect.left) ||
                       (before.bottom - before.top) != (w->rect.bottom - w->rect.top);
    if (sized || (wp.flags & SWP_FRAMECHANGED)) {
        RECT oldClient = w->client;
        recalcClient(h);
        w = find(h);
        if (!w) return true;
        if (w->client.right - w->client.left != oldClient.right - oldClient.left ||
            w->client.bottom - w->client.top != oldClient.bottom - oldClient.top)
            sized = true;
    }
    WINDOWPOS done{h, wp.hwndInsertAfter, w->rect.left, w->rect.top, w->rect.right - w->rect.left,
                   w->rect.bottom - w->rect.top, wp.flags};
    if (!moved) done.flags |= SWP_NOMOVE;
    if (!sized) done.flags |= SWP_NOSIZE;
    SendMessage(h, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&done));
    w = find(h);
    if (!w) return true;
    const bool visible = w->style & WS_VISIBLE;
    if (isTopLevel(w) && !w->destroying) {
        if (visible && !(flags & SWP_NOACTIVATE) && !(w->style & WS_DISABLED) &&
            w->processId == GetCurrentProcessId())
            SetActiveWindow(h);
        else if (wasVisible && !visible && s.active == h)
            SetActiveWindow(nextToActivate(h));
    }
    return true;
}

bool MoveWindow(HWND h, int x, int y, int width, int height, bool) {
    return SetWindowPos(h, 0, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

HWND ChildWindowFromPoint(HWND parent, POINT p) {
    Window* w = findOrFail(parent);
    if (!w) return 0;
    for (HWND c : w->children) {
        Window* cw = find(c);
        if (cw && p.x >= cw->rect.left && p.x < cw->rect.right && p.y >= cw->rect.top && p.y < cw->rect.bottom)
            return c;
    }
    RECT rc;
    GetClientRect(parent, &rc);
    return (p.x >= 0 && p.y >= 0 && p.x < rc.right && p.y < rc.bottom) ? parent : 0;
}

HWND WindowFromPoint(POINT p) {
    HWND hit = 0;
    auto contains = [](const RECT& r, POINT q) {
        return q.x >= r.left && q.x < r.right && q.y >= r.top && q.y < r.bottom;
    };
    for (HWND top : EnumWindows()) {
        Window* w = find(top);
        if (w && (w->style & WS_VISIBLE) && contains(w->rect, p)) {
            hit = top;
            break;
        }
    }
    // Descend into visible, enabled children under the point.
    for (bool deeper = hit != 0; deeper;) {
        deeper = false;
        Window* w = find(hit);
        POINT origin = clientOrigin(hit);
        POINT local{p.x - origin.x, p.y - origin.y};
        for (HWND c : w->children) {
            Window* cw = find(c);
            if (cw && (cw->style & WS_VISIBLE) && !(cw->style & WS_DISABLED) && contains(cw->rect, local)) {
                hit = c;
                deeper = true;
                break;
            }
        }
    }
    return hit;
}

// ---------------------------------------------------------------- showing and states

bool ShowWindow(HWND h, int command) {
    Window* w = findOrFail(h);
    if (!w || h == st().desktop) return false;
    const bool wasVisible = w->style & WS_VISIBLE;
    auto show = [&](bool activate) {
        Window* cur = find(h);
        if (!cur) return;
        if (!(cur->style & WS_VISIBLE)) {
            SendMessage(h, WM_SHOWWINDOW, 1, 0);
            if (!find(h)) return;
        }
        SetWindowPos(h, 0, 0, 0, 0, 0,
                     SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | (activate ? 0 : SWP_NOACTIVATE));
    };
    switch (command) {
        case SW_HIDE:
            if (!wasVisible) return false;
            SendMessage(h, WM_SHOWWINDOW, 0, 0);
            if (find(h))
                SetWindowPos(h, 0, 0, 0, 0, 0,
                             SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            return wasVisible;
        case SW_MINIMIZE:
        case SW_SHOWMINIMIZED:
        case SW_SHOWMINNOACTIVE:
            if (!(w->style & WS_MINIMIZE)) setMinMax(h, SW_MINIMIZE);
            show(false);
            if (command == SW_MINIMIZE && st().active == h) SetActiveWindow(nextToActivate(h));
            return wasVisible;
        case SW_SHOWMAXIMIZED:
            if (!(w->style & WS_MAXIMIZE)) setMinMax(h, SW_MAXIMIZE);
            show(true);
            return wasVisible;
        case SW_SHOWNORMAL:
        case SW_RESTORE:
        case SW_SHOWDEFAULT:
            if (w->style & (WS_MINIMIZE | WS_MAXIMIZE)) setMinMax(h, SW_RESTORE);
            show(true);
            return wasVisible;
        case SW_SHOWNOACTIVATE:
            if (w->style & (WS_MINIMIZE | WS_MAXIMIZE)) setMinMax(h, SW_RESTORE);
            show(false);
            return wasVisible;
        case SW_SHOW: show(true); return wasVisible;
        case SW_SHOWNA: show(false); return wasVisible;
        default: setLastSystemError(ERROR_INVALID_PARAMETER); return wasVisible;
    }
}

bool IsWindowVisible(HWND h) {
    auto& s = st();
    for (Window* w = find(h); w; w = find(w->parent)) {
        if (!(w->style & WS_VISIBLE)) return false;
        if (w->parent == s.desktop || !w->parent) return true;
    }
    return false;
}

bool IsIconic(HWND h) {
    Window* w = find(h);
    return w && (w->style & WS_MINIMIZE);
}

bool IsZoomed(HWND h) {
    Window* w = find(h);
    return w && (w->style & WS_MAXIMIZE);
}

bool EnableWindow(HWND h, bool enable) {
    auto& s = st();
    Window* w = findOrFail(h);
    if (!w) return false;
    const bool wasDisabled = w->style & WS_DISABLED;
    if (wasDisabled == !enable) return wasDisabled;
    if (enable) {
        w->style &= ~WS_DISABLED;
    } else {
        w->style |= WS_DISABLED;
        if (s.capture == h) ReleaseCapture();
        if (s.focus == h || isDescendant(h, s.focus)) SetFocus(0);
    }
    if (find(h)) SendMessage(h, WM_ENABLE, enable ? 1 : 0, 0);
    return wasDisabled;
}

bool IsWindowEnabled(HWND h) {
    Window* w = find(h);
    return w && !(w->style & WS_DISABLED);
}

// ---------------------------------------------------------------- activation, focus, capture

HWND SetActiveWindow(HWND h) {
    auto& s = st();
    HWND old = IsWindow(s.active) ? s.active : 0;
    HWND top = h ? rootOf(h) : 0;
    if (h && !top) {
        setLastSystemError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    if (top == old) return old;
    CBTACTIVATESTRUCT cbt{false, old};
    if (top && callHooks(WH_CBT, HCBT_ACTIVATE, top, reinterpret_cast<LPARAM>(&cbt)) != 0) return 0;
    s.active = top;
    if (top) s.foreground = top;
    if (old) {
        Window* ow = find(old);
        SendMessage(old, WM_ACTIVATE, MAKELPARAM(WA_INACTIVE, ow && (ow->style & WS_MINIMIZE)), top);
        if (s.focus && (s.focus == old || isDescendant(old, s.focus))) {
            HWND f = s.focus;
            s.focus = 0;
            SendMessage(f, WM_KILLFOCUS, 0, 0);
        }
    }
    if (top && s.active == top) {
        Window* tw = find(top);
        if (tw && !tw->destroying) {
            unlink(tw);
            linkAt(tw, HWND_TOP);
            SendMessage(top, WM_ACTIVATE, MAKELPARAM(WA_ACTIVE, (tw->style & WS_MINIMIZE) != 0), old);
        }
    }
    return old;
}

HWND GetActiveWindow() {
    auto& s = st();
    return IsWindow(s.active) ? s.active : 0;
}

bool SetForegroundWindow(HWND h) {
    auto& s = st();
    HWND top = rootOf(h);
    if (!top) {
        setLastSystemError(ERROR_INVALID_WINDOW_HANDLE);
        return false;
    }
    Window* w = find(top);
    if (w->processId == GetCurrentProcessId()) SetActiveWindow(top);
    s.foreground = top;
    return true;
}

HWND GetForegroundWindow() {
    auto& s = st();
    return IsWindow(s.foreground) ? s.foreground : 0;
}

HWND SetFocus(HWND h) {
    auto& s = st();
    HWND old = IsWindow(s.focus) ? s.focus : 0;
    if (!h) {
        if (old) {
            if (callHooks(WH_CBT, HCBT_SETFOCUS, 0, old) != 0) return 0;
            s.focus = 0;
            SendMessage(old, WM_KILLFOCUS, 0, 0);
        }
        return old;
    }
    Window* w = findOrFail(h);
    if (!w) return 0;
    if (h == old) return old;
    if (callHooks(WH_CBT, HCBT_SETFOCUS, h, old) != 0) return 0;
    HWND top = rootOf(h);
    if (top != GetActiveWindow()) {
        SetActiveWindow(top);
        if (!IsWindow(h)) return old;
    }
    HWND current = IsWindow(s.focus) ? s.focus : 0;
    if (current == h) return old;
    if (current) {
        SendMessage(current, WM_KILLFOCUS, h, 0);
        if (!IsWindow(h) || (s.focus != current && IsWindow(s.focus))) return old;
    }
    s.focus = h;
    SendMessage(h, WM_SETFOCUS, current, 0);
    return old;
}

HWND GetFocus() {
    auto& s = st();
    return IsWindow(s.focus) ? s.focus : 0;
}

HWND SetCapture(HWND h) {
    auto& s = st();
    HWND old = IsWindow(s.capture) ? s.capture : 0;
    if (!findOrFail(h)) return old;
    s.capture = h;
    if (old && old != h) SendMessage(old, WM_CAPTURECHANGED, 0, h);
    return old;
}

bool ReleaseCapture() {
    auto& s = st();
    HWND old = IsWindow(s.capture) ? s.capture : 0;
    s.capture = 0;
    if (old) SendMessage(old, WM_CAPTURECHANGED, 0, 0);
    return true;
}

HWND GetCapture() {
    auto& s = st();
    return IsWindow(s.capture) ? s.capture : 0;
}

void SetWindowData(HWND h, const void* key, std::shared_ptr<WindowData> data) {
    Window* w = findOrFail(h);
    if (!w) return;
    auto& d = w->data;
    auto it = std::find_if(d.begin(), d.end(), [&](const auto& e) { return e.first == key; });
    if (it != d.end()) {
        if (data) it->second = std::move(data);
        else d.erase(it);
    } else if (data) {
        d.emplace_back(key, std::move(data));
    }
}

std::shared_ptr<WindowData> GetWindowData(HWND h, const void* key) {
    Window* w = find(h);
    if (!w) return nullptr;
    for (const auto& [k, v] : w->data) {
        if (k == key) return v;
    }
    return nullptr;
}

// ---------------------------------------------------------------- messages

LRESULT SendMessage(HWND h, UINT m, WPARAM wp, LPARAM lp) {
    if (h == HWND_BROADCAST) {
        RaiseSystemBroadcast(m, wp, lp);
        return 1;
    }
    Window* w = findOrFail(h);
    if (!w) return 0;
    if (m == WM_COPYDATA && lp) {
        // The receiver gets its own copy, as it would across processes.
        const auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(lp);
        const auto* bytes = static_cast<const unsigned char*>(cds->lpData);
        std::vector<unsigned char> copy(bytes ? bytes : nullptr, bytes ? bytes + cds->cbData : nullptr);
        COPYDATASTRUCT local{cds->dwData, static_cast<DWORD>(copy.size()), copy.empty() ? nullptr : copy.data()};
        return callProc(w, h, m, wp, reinterpret_cast<LPARAM>(&local));
    }
    return callProc(w, h, m, wp, lp);
}

bool PostMessage(HWND h, UINT m, WPARAM wp, LPARAM lp) {
    auto& s = st();
    if (isSyncOnly(m)) {
        setLastSystemError(ERROR_MESSAGE_SYNC_ONLY);
        return false;
    }
    if (h == 0) return PostThreadMessage(currentThread(), m, wp, lp);
    // Read from the post table only: other threads may post too. A posted
    // broadcast reaches the top-level windows in the order they were made.
    std::vector<std::pair<HWND, DWORD>> targets;
    {
        std::lock_guard lock(s.queueMutex);
        if (h == HWND_BROADCAST) {
            for (auto& [handle, target] : s.postTargets) {
                if (target.broadcast) targets.emplace_back(handle, target.thread);
            }
        } else {
            auto it = s.postTargets.find(h);
            if (it == s.postTargets.end()) {
                setLastSystemError(ERROR_INVALID_WINDOW_HANDLE);
                return false;
            }
            targets.emplace_back(h, it->second.thread);
        }
    }
    for (auto& [handle, thread] : targets) pushPosted(handle, thread, m, wp, lp);
    return true;
}

bool PostThreadMessage(DWORD threadId, UINT m, WPARAM wp, LPARAM lp) {
    if (!threadId) {
        setLastSystemError(ERROR_INVALID_PARAMETER);
        return false;
    }
    if (m == WM_QUIT) {
        auto& s = st();
        {
            std::lock_guard lock(s.queueMutex);
            s.quitRequests[threadId] = static_cast<int>(wp);
            ++s.postCount;
        }
        s.queueChanged.notify_all();
        return true;
    }
    pushPosted(0, threadId, m, wp, lp);
    return true;
}

void PostQuitMessage(int exitCode) { PostThreadMessage(currentThread(), WM_QUIT, static_cast<WPARAM>(exitCode), 0); }

UINT RegisterWindowMessage(const Text& name) {
    auto& s = st();
    if (name.empty()) {
        setLastSystemError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    Text key = fold(name);
    auto it = s.registeredMessages.find(key);
    if (it != s.registeredMessages.end()) return it->second;
    UINT id = 0xC000 + static_cast<UINT>(s.registeredMessages.size());
    s.registeredMessages.emplace(key, id);
    return id;
}

bool PeekMessage(MSG* msg, HWND hwnd, UINT lo, UINT hi, UINT flags) {
    if (!msg) return false;
    return peekInternal(msg, hwnd, lo, hi, flags);
}

int GetMessage(MSG* msg, HWND hwnd, UINT lo, UINT hi) {
    auto& s = st();
    if (!msg) return -1;
    for (;;) {
        std::uint64_t seen;
        {
            std::lock_guard lock(s.queueMutex);
            seen = s.postCount;
        }
        if (peekInternal(msg, hwnd, lo, hi, PM_REMOVE)) return msg->message == WM_QUIT ? 0 : 1;
        bool anyTimer = false;
        std::uint64_t due = nextTimerDue(hwnd, lo, hi, &anyTimer);
        if (s.manualClock) {
            if (s.idleHandler) {
                auto handler = s.idleHandler;
                if (handler()) continue;
            }
            if (anyTimer) {
                if (due > s.manualNow) s.manualNow = due;
                continue;
            }
            raise(err::InvalidProcedureCall, u"platform.win.GetMessage",
                  u"GetMessage would wait forever: no message is queued and no timer is set");
        }
        std::unique_lock lock(s.queueMutex);
        auto posted = [&] { return s.postCount != seen; };
        if (anyTimer) {
            std::uint64_t t = systemNow();
            if (due > t) s.queueChanged.wait_for(lock, std::chrono::milliseconds(due - t), posted);
        } else {
            s.queueChanged.wait(lock, posted);
        }
    }
}

bool TranslateMessage(const MSG* msg) {
    if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)) return false;
    char16_t c = characterFor(static_cast<int>(msg->wParam & 0xFF), st().keys);
    if (!c) return false;
    DWORD thread = currentThread();
    pushPosted(msg->hwnd, thread, msg->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR, c, msg->lParam, true);
    return true;
}

LRESULT DispatchMessage(const MSG* msg) {
    auto& s = st();
    if (!msg) return 0;
    if (msg->message == WM_TIMER && msg->lParam != 0) {
        // Only a callback of a live timer is ever called through lParam.
        TIMERPROC proc = nullptr;
        {
            std::lock_guard lock(s.queueMutex);
            for (const auto& t : s.timers) {
                if (t.hwnd == msg->hwnd && t.id == msg->wParam && reinterpret_cast<LPARAM>(t.proc) == msg->lParam)
                    proc = t.proc;
            }
        }
        if (proc) proc(msg->hwnd, WM_TIMER, msg->wParam, GetTickCount());
        return 0;
    }
    if (!msg->hwnd) return 0;
    Window* w = findOrFail(msg->hwnd);
    if (!w) return 0;
    return callProc(w, msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

int DoEvents() {
    auto& s = st();
    std::uint64_t limit;
    {
        std::lock_guard lock(s.queueMutex);
        limit = s.nextSeq - 1;
    }
    const std::uint64_t startedAt = now();
    int handled = 0;
    MSG m;
    while (peekInternal(&m, 0, 0, 0, PM_REMOVE, limit, startedAt)) {
        if (m.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(m.wParam));
            break;
        }
        TranslateMessage(&m);
        DispatchMessage(&m);
        ++handled;
    }
    return handled;
}

bool RunModalLoop(const std::function<bool()>& done, int msgFilterCode) {
    MSG m;
    while (!done()) {
        if (GetMessage(&m, 0, 0, 0) == 0) {
            PostQuitMessage(static_cast<int>(m.wParam));
            return false;
        }
        if (msgFilterCode >= 0 && CallMsgFilter(&m, msgFilterCode)) continue;
        TranslateMessage(&m);
        DispatchMessage(&m);
    }
    return true;
}

bool CallMsgFilter(MSG* msg, int code) {
    return callHooks(WH_MSGFILTER, code, 0, reinterpret_cast<LPARAM>(msg)) != 0;
}

void SetIdleHandler(std::function<bool()> handler) { st().idleHandler = std::move(handler); }

// ---------------------------------------------------------------- timers and clock

UINT_PTR SetTimer(HWND h, UINT_PTR id, UINT elapseMs, TIMERPROC proc) {
    auto& s = st();
    DWORD thread = currentThread();
    if (h) {
        Window* w = findOrFail(h);
        if (!w) return 0;
        thread = w->threadId;
    }
    elapseMs = std::clamp<UINT>(elapseMs, MinimumTimerElapse, 0x7FFFFFFF);
    std::lock_guard lock(s.queueMutex);
    auto it = std::find_if(s.timers.begin(), s.timers.end(), [&](const Timer& t) {
        return t.hwnd == h && t.id == id && (h || t.thread == thread);
    });
    if (!h && (id == 0 || it == s.timers.end())) {
        id = s.nextThreadTimerId++;
        it = s.timers.end();
    }
    if (it == s.timers.end()) {
        s.timers.push_back({h, id, elapseMs, proc, now() + elapseMs, s.nextTimerSeq++, thread});
    } else {
        it->elapse = elapseMs;
        it->proc = proc;
        it->due = now() + elapseMs;
    }
    return (h && id == 0) ? 1 : id;
}

bool KillTimer(HWND h, UINT_PTR id) {
    auto& s = st();
    std::lock_guard lock(s.queueMutex);
    auto before = s.timers.size();
    std::erase_if(s.timers, [&](const Timer& t) { return t.hwnd == h && t.id == id; });
    // A WM_TIMER already waiting in the queue goes with its timer.
    std::erase_if(s.queue, [&](const Posted& p) {
        return p.msg.message == WM_TIMER && p.msg.hwnd == h && p.msg.wParam == id;
    });
    return s.timers.size() != before;
}

DWORD GetTickCount() { return static_cast<DWORD>(now()); }
std::uint64_t ClockMilliseconds() { return now(); }

void UseManualClock(std::uint64_t startMs) {
    auto& s = st();
    s.manualNow = startMs;
    s.manualClock = true;
}

void AdvanceClock(std::uint64_t ms) {
    auto& s = st();
    if (s.manualClock) s.manualNow += ms;
}

void UseSystemClock() { st().manualClock = false; }
bool IsManualClock() { return st().manualClock; }

// ---------------------------------------------------------------- hooks

HHOOK SetWindowsHookEx(int idHook, HOOKPROC proc, HINSTANCE, DWORD threadId) {
    auto& s = st();
    if (idHook != WH_KEYBOARD && idHook != WH_MOUSE && idHook != WH_MSGFILTER && idHook != WH_CBT) {
        setLastSystemError(ERROR_INVALID_HOOK_FILTER);
        return 0;
    }
    if (!proc) {
        setLastSystemError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    Hook hook{s.nextHook++, idHook, proc, threadId ? threadId : currentThread(), true};
    s.hooks.insert(s.hooks.begin(), hook);
    return hook.handle;
}

bool UnhookWindowsHookEx(HHOOK hook) {
    auto& s = st();
    // The entry stays, dead, so that a hook running right now can still
    // pass on to the next one.
    for (auto& h : s.hooks) {
        if (h.handle == hook && h.live) {
            h.live = false;
            if (s.hookDepth == 0) std::erase_if(s.hooks, [](const Hook& e) { return !e.live; });
            return true;
        }
    }
    setLastSystemError(ERROR_INVALID_HOOK_HANDLE);
    return false;
}

LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wp, LPARAM lp) {
    auto& s = st();
    auto it = std::find_if(s.hooks.begin(), s.hooks.end(), [&](const Hook& h) { return h.handle == hook; });
    if (it == s.hooks.end()) return 0;
    const int type = it->type;
    const DWORD thread = it->thread;
    for (++it; it != s.hooks.end(); ++it) {
        if (it->live && it->type == type && it->thread == thread) return runHook(it->proc, code, wp, lp);
    }
    return 0;
}

bool RaiseSystemBroadcast(UINT m, WPARAM wp, LPARAM lp) {
    bool denied = false;
    const DWORD me = GetCurrentProcessId();
    for (HWND h : EnumWindows()) {
        Window* w = find(h);
        if (!w || w->processId != me) continue;
        if (SendMessage(h, m, wp, lp) == BROADCAST_QUERY_DENY) denied = true;
    }
    return !denied;
}

// ---------------------------------------------------------------- input

SHORT GetKeyState(int vk) {
    if (vk < 0 || vk > 255) return 0;
    BYTE k = st().keys[vk];
    return static_cast<SHORT>(((k & 0x80) ? 0xFF80 : 0) | (k & 0x01));
}

SHORT GetAsyncKeyState(int vk) {
    if (vk < 0 || vk > 255) return 0;
    return static_cast<SHORT>((st().keys[vk] & 0x80) ? 0x8000 : 0);
}

bool GetKeyboardState(BYTE state[256]) {
    if (!state) return false;
    std::copy_n(st().keys, 256, state);
    return true;
}

bool SetKeyboardState(const BYTE state[256]) {
    if (!state) return false;
    std::copy_n(state, 256, st().keys);
    return true;
}

bool GetCursorPos(POINT* p) {
    if (!p) return false;
    *p = {st().cursorX.load(), st().cursorY.load()};
    return true;
}

bool SetCursorPos(int x, int y) {
    auto& s = st();
    s.cursorX = std::clamp(x, 0, s.screen.width - 1);
    s.cursorY = std::clamp(y, 0, s.screen.height - 1);
    return true;
}

void PostKeyInput(int vk, bool down) {
    auto& s = st();
    if (vk <= 0 || vk > 255) return;
    const bool wasDown = s.keys[vk] & 0x80;
    if (down) {
        if (!wasDown && (vk == VK_CAPITAL || vk == VK_NUMLOCK || vk == VK_SCROLL)) s.keys[vk] ^= 0x01;
        s.keys[vk] |= 0x80;
    } else {
        s.keys[vk] &= static_cast<BYTE>(~0x80);
    }
    const bool alt = s.keys[VK_MENU] & 0x80;
    const bool ctrl = s.keys[VK_CONTROL] & 0x80;
    LPARAM lp = 1;
    if (alt) lp |= LPARAM{1} << 29;
    if (wasDown) lp |= LPARAM{1} << 30;
    if (!down) lp |= (LPARAM{1} << 30) | (LPARAM{1} << 31);
    lp = static_cast<LPARAM>(static_cast<DWORD>(lp));
    HWND target = GetFocus();
    bool sys = alt && !ctrl;
    if (!target) {
        target = GetActiveWindow();
        if (target) sys = true;
    }
    UINT m = sys ? (down ? WM_SYSKEYDOWN : WM_SYSKEYUP) : (down ? WM_KEYDOWN : WM_KEYUP);
    Window* w = find(target);
    pushPosted(target, w ? w->threadId : currentThread(), m, static_cast<WPARAM>(vk), lp);
}

void PostMouseInput(UINT m, POINT p) {
    auto& s = st();
    SetCursorPos(p.x, p.y);
    auto setButton = [&](int vk, bool down) {
        if (down) s.keys[vk] |= 0x80;
        else s.keys[vk] &= static_cast<BYTE>(~0x80);
    };
    switch (m) {
        case WM_LBUTTONDOWN: case WM_LBUTTONDBLCLK: setButton(VK_LBUTTON, true); break;
        case WM_LBUTTONUP: setButton(VK_LBUTTON, false); break;
        case WM_RBUTTONDOWN: case WM_RBUTTONDBLCLK: setButton(VK_RBUTTON, true); break;
        case WM_RBUTTONUP: setButton(VK_RBUTTON, false); break;
        case WM_MBUTTONDOWN: case WM_MBUTTONDBLCLK: setButton(VK_MBUTTON, true); break;
        case WM_MBUTTONUP: setButton(VK_MBUTTON, false); break;
        default: break;
    }
    HWND target = GetCapture();
    if (!target) {
        target = WindowFromPoint(p);
        if (!target || !IsWindowEnabled(target)) return;
    }
    WPARAM keys = 0;
    if (s.keys[VK_LBUTTON] & 0x80) keys |= MK_LBUTTON;
    if (s.keys[VK_RBUTTON] & 0x80) keys |= MK_RBUTTON;
    if (s.keys[VK_MBUTTON] & 0x80) keys |= MK_MBUTTON;
    if (s.keys[VK_SHIFT] & 0x80) keys |= MK_SHIFT;
    if (s.keys[VK_CONTROL] & 0x80) keys |= MK_CONTROL;
    POINT local = p;
    if (m != WM_MOUSEWHEEL) ScreenToClient(target, &local);
    pushPosted(target, find(target)->threadId, m, keys, MAKELPARAM(local.x, local.y));
}

void SetMousePointer(int pointer) { st().mousePointer = pointer; }
int GetMousePointer() { return st().mousePointer; }

void SetVirtualScreen(const VirtualScreen& screen) {
    auto& s = st();
    s.screen = screen;
    if (s.screen.dpi <= 0) s.screen.dpi = 96;
    if (Window* d = find(s.desktop)) {
        d->rect = {0, 0, screen.width, screen.height};
        d->client = d->rect;
    }
}

VirtualScreen GetVirtualScreen() { return st().screen; }
int GetSystemMetrics(int index) { return metric(index); }

RECT GetWorkArea() {
    const auto& sc = st().screen;
    return {0, 0, sc.width, sc.height - sc.taskbarHeight};
}

int TwipsPerPixelX() { return 1440 / st().screen.dpi; }
int TwipsPerPixelY() { return 1440 / st().screen.dpi; }

// ---------------------------------------------------------------- testing

namespace testing {

void ResetWindowSystem() {
    auto& s = st();
    s.windows.clear();
    s.classes.clear();
    s.callables.clear();
    s.registeredMessages.clear();
    s.desktop = s.active = s.foreground = s.focus = s.capture = 0;
    s.hooks.clear();
    std::fill(std::begin(s.keys), std::end(s.keys), BYTE{0});
    s.mousePointer = vbDefault;
    s.screen = VirtualScreen{};
    s.idleHandler = nullptr;
    {
        std::lock_guard lock(s.queueMutex);
        s.queue.clear();
        s.quitRequests.clear();
        s.postTargets.clear();
        s.timers.clear();
    }
    s.cursorX = 0;
    s.cursorY = 0;
    s.manualClock = false;
    s.manualNow = 0;
    detail::resetDialogs();
    createDesktop();
}

void SetWindowProcess(HWND h, DWORD processId, DWORD threadId) {
    Window* w = find(h);
    if (!w) return;
    w->processId = processId;
    w->threadId = threadId;
    updatePostTarget(w);
}

}  // namespace testing

}  // namespace platform::win
