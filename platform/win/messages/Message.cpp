// Sending, posting, the pump, modal loops, timers, the clock, hooks and
// broadcasts.
#include "platform/win/messages/Message.h"
#include "platform/win/desktop/DisplayInternal.h"
#include "platform/win/messages/KeyCharacterInternal.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "platform/base/errors/Error.h"
#include "platform/win/painting/PaintInternal.h"
#include "platform/win/windows/WinState.h"

namespace platform::win {

using namespace detail;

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
        wakeDisplay();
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
    pumpDisplay();
    const bool found = peekInternal(msg, hwnd, lo, hi, flags);
    loopAnswered(found ? msg : nullptr);
    return found;
}

int GetMessage(MSG* msg, HWND hwnd, UINT lo, UINT hi) {
    auto& s = st();
    if (!msg) return -1;
    for (;;) {
        // The display's events become input in the queue first.
        pumpDisplay();
        std::uint64_t seen;
        {
            std::lock_guard lock(s.queueMutex);
            seen = s.postCount;
        }
        if (peekInternal(msg, hwnd, lo, hi, PM_REMOVE)) {
            loopAnswered(msg);
            return msg->message == WM_QUIT ? 0 : 1;
        }
        // Nothing to do: what the paints changed reaches the screen before
        // the thread idles or waits.
        loopAnswered(nullptr);
        bool anyTimer = false;
        std::uint64_t due = nextTimerDue(hwnd, lo, hi, &anyTimer);
        if (s.idleHandler) {
            auto handler = s.idleHandler;
            if (handler()) continue;
        }
        if (scriptedUserTurn()) continue;
        if (s.manualClock) {
            if (anyTimer) {
                if (due > s.manualNow) s.manualNow = due;
                continue;
            }
            raise(err::InvalidProcedureCall, u"platform.win.GetMessage",
                  u"GetMessage would wait forever: no message is queued and no timer is set");
        }
        if (displayActive()) {
            {
                std::lock_guard lock(s.queueMutex);
                if (s.postCount != seen) continue;
            }
            // A post from another thread wakes the display's wait.
            if (waitDisplay(anyTimer ? due : UINT64_MAX)) continue;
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
    const int vk = static_cast<int>(msg->wParam & 0xFF);
    const UINT charMessage = msg->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR;
    char32_t given = 0;
    if (detail::takeKeyCharacter(vk, given)) {
        // The input method's character; one beyond the basic plane comes as
        // its two halves.
        if (!given) return false;
        if (given > 0xFFFF) {
            const char32_t v = given - 0x10000;
            // Each goes ahead of the queue: the low half first, so the
            // high half leads.
            pushPosted(msg->hwnd, currentThread(), charMessage, 0xDC00 + (v & 0x3FF), msg->lParam, true);
            pushPosted(msg->hwnd, currentThread(), charMessage, 0xD800 + (v >> 10), msg->lParam, true);
        } else {
            pushPosted(msg->hwnd, currentThread(), charMessage, given, msg->lParam, true);
        }
        return true;
    }
    char16_t c = characterFor(vk, st().keys);
    if (!c) return false;
    DWORD thread = currentThread();
    pushPosted(msg->hwnd, thread, msg->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR, c, msg->lParam, true);
    return true;
}

DWORD GetMessagePos() {
    const POINT p = lastMessagePos();
    return static_cast<DWORD>(MAKELPARAM(p.x, p.y));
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
    pumpDisplay();
    std::uint64_t limit;
    {
        std::lock_guard lock(s.queueMutex);
        limit = s.nextSeq - 1;
    }
    const std::uint64_t startedAt = now();
    int handled = 0;
    // The step's paints reach the screen together, once per top-level
    // window, when it ends.
    const PresentHold hold;
    // A window that does not validate would get WM_PAINT forever; one step
    // paints each window once.
    std::vector<HWND> painted;
    MSG m;
    while (peekInternal(&m, 0, 0, 0, PM_REMOVE, limit, startedAt, &painted)) {
        if (m.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(m.wParam));
            break;
        }
        if (m.message == WM_PAINT) painted.push_back(m.hwnd);
        const bool translated = TranslateMessage(&m);
        DispatchMessage(&m);
        ++handled;
        // The key's character is newer than the round's limit but belongs
        // right after its key (the queue's front), before the keys that
        // followed: Alt and a letter opens a menu that takes those keys.
        MSG c;
        const auto isChar = [](UINT message) { return message != WM_SYSKEYDOWN && message != WM_SYSKEYUP; };
        if (translated && peekInternal(&c, 0, WM_CHAR, WM_SYSDEADCHAR, PM_NOREMOVE) && isChar(c.message) &&
            peekInternal(&c, 0, WM_CHAR, WM_SYSDEADCHAR, PM_REMOVE)) {
            DispatchMessage(&c);
            ++handled;
        }
    }
    return handled;
}

bool RunModalLoop(const std::function<bool()>& done, int msgFilterCode) {
    return RunModalLoop(done, msgFilterCode, nullptr);
}

bool RunModalLoop(const std::function<bool()>& done, int msgFilterCode, const std::function<bool(MSG&)>& take) {
    MSG m;
    while (!done()) {
        if (GetMessage(&m, 0, 0, 0) == 0) {
            PostQuitMessage(static_cast<int>(m.wParam));
            return false;
        }
        if (msgFilterCode >= 0 && CallMsgFilter(&m, msgFilterCode)) continue;
        if (take && take(m)) continue;
        TranslateMessage(&m);
        DispatchMessage(&m);
    }
    return true;
}

bool CallMsgFilter(MSG* msg, int code) {
    return callHooks(WH_MSGFILTER, code, 0, reinterpret_cast<LPARAM>(msg)) != 0;
}

std::function<bool()> SetIdleHandler(std::function<bool()> handler) {
    return std::exchange(st().idleHandler, std::move(handler));
}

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

bool QueryPerformanceFrequency(std::int64_t* frequency) {
    const bool present = st().performanceCounter;
    if (frequency) *frequency = present ? PerformanceFrequency : 0;
    return present && frequency;
}

bool QueryPerformanceCounter(std::int64_t* count) {
    const bool present = st().performanceCounter;
    if (count) *count = present ? static_cast<std::int64_t>(now()) * (PerformanceFrequency / 1000) : 0;
    return present && count;
}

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

}  // namespace platform::win
