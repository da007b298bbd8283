#pragma once
// The window core's own state and the helpers its parts share. Not a public
// header: the later parts of the window system (non-client area, menus,
// painting, caret, controls) build on it; components use the public headers.
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/win/messages/Input.h"
#include "platform/win/windows/Window.h"

namespace platform::win::detail {

constexpr HWND FirstHandle = 0x10010;
constexpr UINT_PTR FirstThreadTimerId = 0x7FF0;
constexpr UINT MinimumTimerElapse = 10;
constexpr int MinimizedX = -32000;
constexpr int MinimizedWidth = 160;
constexpr int DefaultHitTest = 1;  // HTCLIENT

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
    // The same windows, in the same order, for walks that call nothing
    // that could change them: a page of hundreds of views looked each one
    // up by its handle on every placement of any of them.
    std::vector<Window*> childWindows;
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
    // Whether any window was ever given this one as its owner: only then
    // does its end look through every window for those it owns (a page's
    // hundreds of views, each ended, looked through thousands of windows).
    bool owns = false;
};

// Mouse input waits in the queue unrouted: its window and message (client
// or non-client, by the window's WM_NCHITTEST) are decided when retrieval
// reaches it, as the windows stand then.
enum class InputRouting : std::uint8_t { Routed, Pending, Routing };

struct Posted {
    MSG msg;
    DWORD thread = 0;
    std::uint64_t seq = 0;
    InputRouting routing = InputRouting::Routed;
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
    UINT taskbarEdge = 3;  // ABE_BOTTOM
    std::function<bool()> idleHandler;
    bool performanceCounter = true;  // tests take it away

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

    // Windows found lately, by the low bits of their handles: a message
    // sent to a window looks it up once, and the table's hashing (a 64-bit
    // division) was a good part of a message's cost. An entry is checked
    // against the window's own handle and cleared before its window goes.
    std::array<std::atomic<Window*>, 64> recent{};

    // Never reused, so it survives resets.
    std::atomic<HWND> nextHandle{FirstHandle};

    // The thread the window table belongs to (the one that made the desktop);
    // other threads may retrieve their posts but never look at windows.
    std::atomic<DWORD> tableThread{0};
    std::atomic<bool> manualClock{false};
    std::atomic<std::uint64_t> manualNow{0};
    std::atomic<LONG> cursorX{0};
    std::atomic<LONG> cursorY{0};
};

// Helpers shared by the parts of the core. Those that take a handle look the
// window up themselves and do nothing for a handle that is gone.
Text fold(const Text& s);  // class, property and message names compare folded
bool sameFolded(const Text& a, const Text& b);  // fold(a) == fold(b), without copies
State& st();
Window* find(HWND h);
Window* findOrFail(HWND h);
DWORD currentThread();
// Whether the caller runs on the thread the window table belongs to.
inline bool onWindowThread() { return st().tableThread.load() == currentThread(); }
bool isTopLevel(const Window* w);
bool isKeyMessage(UINT m);
bool isMouseMessage(UINT m);
bool isNcMouseMessage(UINT m);
void createDesktop();
void ensureDesktop();
std::uint64_t systemNow();
std::uint64_t now();
LRESULT callProc(Window* w, HWND h, UINT m, WPARAM wp, LPARAM lp);
LRESULT runHook(HOOKPROC proc, int code, WPARAM wp, LPARAM lp);
LRESULT callHooks(int type, int code, WPARAM wp, LPARAM lp);
void updatePostTarget(const Window* w);
POINT clientOrigin(HWND h);
POINT windowOrigin(HWND h);
HWND rootOf(HWND h);
bool isDescendant(HWND ancestor, HWND h);
void unlink(Window* w);
void linkAt(Window* w, HWND insertAfter);
void keepOwnedAbove(Window* owner);
RECT frameInsets(DWORD style, DWORD exStyle);
void recalcClient(HWND h);
bool isSyncOnly(UINT m);
void pushPosted(HWND h, DWORD thread, UINT m, WPARAM wp, LPARAM lp, bool front = false,
                InputRouting routing = InputRouting::Routed);
// Routes the pending mouse input of that queue entry (Input.cpp): hit test,
// click activation, client or non-client message; drops what no window takes.
void routeMouseInput(std::uint64_t seq);
// Where the last message this thread retrieved was posted (GetMessagePos).
POINT& lastMessagePos();
// DefWindowProc's non-client and mouse messages (NonClient.cpp); false when
// the message is not one.
bool defNonClientMessage(HWND h, UINT m, WPARAM wp, LPARAM lp, LRESULT* result);
bool matchesFilter(const MSG& m, HWND filter, UINT lo, UINT hi);
bool swallowedByHooks(const MSG& m);
// paintedAlready: windows whose WM_PAINT this pump step has handled.
bool peekInternal(MSG* out, HWND filter, UINT lo, UINT hi, UINT flags,
                  std::uint64_t maxSeq = UINT64_MAX,
                  std::uint64_t timersDueBy = UINT64_MAX,
                  const std::vector<HWND>* paintedAlready = nullptr);
std::uint64_t nextTimerDue(HWND filter, UINT lo, UINT hi, bool* any);
void forgetWindow(HWND h);
void sendDestroy(HWND h);
void sendNcDestroy(HWND h);
void markDestroying(HWND h);
HWND nextToActivate(HWND leaving);
WPARAM sizeType(const Window* w);
// WM_GETMINMAXINFO: whether a window of the style is asked (a sizing
// border, a caption, or an overlapped window), and its answer over the
// defaults (the maximised place, SM_CX/CYMINTRACK, SM_CX/CYMAXTRACK).
bool takesMinMaxInfo(DWORD style);
MINMAXINFO minMaxInfo(HWND h);
// A size kept within the tracking sizes the window answers, when its style
// is asked (a minimised window keeps only the largest).
void clampToTracking(HWND h, DWORD style, int* cx, int* cy);
bool setMinMax(HWND h, int command);
// The maximised top-level windows fill the work area again (after the
// screen or its task bar changed), as the classic desktop keeps them.
void followWorkArea();
int metric(int index);
int classicMetric(int index);  // the classic desktop's, whatever the user changed
// A metric the user changed (NonClient.cpp); 0 while it is the classic one.
int changedMetric(int index);
void resetSystemParameters();
// Height of a window's menu bar of that width (MenuTrack.cpp): its rows.
int menuBarHeight(HMENU menu, int width);
LONG_PTR setLong(HWND h, int index, LONG_PTR value, std::size_t bytes);
LONG_PTR getLong(HWND h, int index, std::size_t bytes);
char16_t characterFor(int vk, const BYTE* keys);
void resetDialogs();  // Dialogs.cpp
void resetTray();     // Tray.cpp
void resetClipboard();  // Clipboard.cpp
// An interactive user answers dialogs, so nothing may be scripted.
bool dialogUserInstalled();
// The scripted user's turn when a loop finds the queue empty (Dialogs.cpp):
// whether it did anything; raises 5 when a modal window is left unanswered.
bool scriptedUserTurn();

}  // namespace platform::win::detail
