#include "src/gen/ui/Subclassing.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/base/Error.h"
#include "platform/win/Constants.h"
#include "platform/win/Window.h"
#include "src/gen/core/modGeneric.h"
#include "src/gen/ui/SkipOnFailure.h"
#include "src/gen/ui/WindowObjects.h"

namespace vlkGen::detail {

using namespace platform::win;

namespace {

// Detach and the dispatcher read no longer list than this, whatever the
// count property says.
constexpr Long MaxClients = 20000;

void appendDecimal(Text& text, std::int64_t value) {
    char digits[24];
    auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    text.append(digits, end);
}

// The names of one window's and one message's properties.
class PropertyNames {
public:
    PropertyNames(HWND window, Long message) {
        appendDecimal(procedure_, window);
        message_ = procedure_;
        message_ += u'#';
        appendDecimal(message_, message);
    }
    const Text& procedure() const { return procedure_; }
    Text windowCount() const { return u"C" + procedure_; }
    Text clientCount() const { return message_ + u'C'; }
    Text position(Long i) const {
        Text name = message_;
        name += u'#';
        appendDecimal(name, i);
        return name;
    }
    // The same name in a buffer the caller keeps, so the dispatcher does
    // not allocate for every client of every message.
    const Text& position(Long i, Text& buffer) const {
        buffer.assign(message_);
        buffer += u'#';
        appendDecimal(buffer, i);
        return buffer;
    }

private:
    Text procedure_;
    Text message_;
};

Long readLong(HWND window, const Text& name) { return static_cast<Long>(GetProp(window, name)); }

// What the dispatcher recorded last on this thread, for CurrentMessage and
// CallPreviousWindowProc. Nested dispatches overwrite it.
struct DispatchState {
    Long currentMessage = 0;
    LONG_PTR procedure = 0;
    int depth = 0;  // dispatches running on this thread
};

DispatchState& dispatchState() {
    thread_local DispatchState state;
    return state;
}

// Moves on with every detach on this thread that takes a client out of a
// list, so a dispatch knows cheaply whether one of the clients it took may
// have left while the others ran.
std::uint64_t& listChanges() {
    thread_local std::uint64_t changes = 0;
    return changes;
}

// Whether the message's list holds the entry now.
bool isListed(HWND window, const PropertyNames& names, LONG_PTR entry, Text& buffer) {
    const Long count = std::min(readLong(window, names.clientCount()), MaxClients);
    for (Long i = 1; i <= count; ++i) {
        if (GetProp(window, names.position(i, buffer)) == entry) return true;
    }
    return false;
}

LONG_PTR dispatcherAddress() { return reinterpret_cast<LONG_PTR>(&SubclassWindowProc); }

// Gives an enclosing dispatch its record back when a nested one ends; the
// outermost dispatch leaves its own record for CurrentMessage.
class NestedRecord {
public:
    NestedRecord() : state_(dispatchState()), saved_(state_) { ++state_.depth; }
    ~NestedRecord() {
        --state_.depth;
        if (saved_.depth > 0) {
            state_.currentMessage = saved_.currentMessage;
            state_.procedure = saved_.procedure;
        }
    }
    NestedRecord(const NestedRecord&) = delete;
    NestedRecord& operator=(const NestedRecord&) = delete;

private:
    DispatchState& state_;
    const DispatchState saved_;
};

}  // namespace

void RaiseSubclassError(Long number) {
    Text description;
    switch (number) {
        case ErrCantSubclassWindow: description = u"Can't subclass window"; break;
        case ErrInvalidWindow: description = u"Invalid window"; break;
        case ErrExternalWindow: description = u"Can't modify external window"; break;
        default: break;
    }
    platform::raise(static_cast<Long>(0x80040000u | static_cast<std::uint32_t>(number)), u"vlkGen.WindowProc",
                    description);
}

void AttachWindowMessage(const std::shared_ptr<ISubclass>& client, HWND window, Long message,
                         bool evenWithoutHooks) {
    if (!evenWithoutHooks && gen().NoHooks) return;
    if (!IsWindow(window)) RaiseSubclassError(ErrInvalidWindow);
    if (!IsOwnProcessWindow(window)) RaiseSubclassError(ErrExternalWindow);
    const PropertyNames names(window, message);
    Long windowCount = readLong(window, names.windowCount());
    if (windowCount != 0) {
        ++windowCount;
    } else {
        // A dispatcher left passing on under a later procedure (see detach)
        // is still in the window's chain and takes the clients again; it is
        // installed anew only when the window's own procedure is back.
        const LONG_PTR saved = GetProp(window, names.procedure());
        if (saved == 0 || GetWindowLongPtr(window, GWL_WNDPROC) == saved) {
            const LONG_PTR previous = SetWindowLongPtr(window, GWL_WNDPROC, ProcedureValue(&SubclassWindowProc));
            if (previous == 0) RaiseSubclassError(ErrCantSubclassWindow);
            SetProp(window, names.procedure(), previous);
        }
        windowCount = 1;
    }
    SetProp(window, names.windowCount(), windowCount);

    const Long number = RegisterObject(client);
    const Long clients = readLong(window, names.clientCount());
    for (Long i = 1; i <= clients; ++i) {
        if (readLong(window, names.position(i)) == number) return;
    }
    SetProp(window, names.clientCount(), clients + 1);
    SetProp(window, names.position(clients + 1), number);
}

void DetachWindowMessage(const std::shared_ptr<ISubclass>& client, HWND window, Long message) {
    const PropertyNames names(window, message);
    const Long windowCount = readLong(window, names.windowCount());
    if (windowCount == 1) {
        RemoveProp(window, names.windowCount());
        // A procedure installed over the dispatcher since (a direct
        // SetWindowLongPtr) calls it as its previous one: putting the saved
        // procedure back would throw that later procedure out, so the
        // dispatcher stays in its chain and passes every message on.
        if (GetWindowLongPtr(window, GWL_WNDPROC) == dispatcherAddress()) {
            SetWindowLongPtr(window, GWL_WNDPROC, GetProp(window, names.procedure()));
            RemoveProp(window, names.procedure());
        }
    } else if (windowCount > 1) {
        SetProp(window, names.windowCount(), windowCount - 1);
    }

    const Long clients = std::min(readLong(window, names.clientCount()), MaxClients);
    if (clients <= 0) return;
    // A client the table does not know was never attached; Nothing is 0.
    const Long number = FindRegistration(client);
    if (client && number == 0) return;
    Long found = 0;
    for (Long i = 1; i <= clients && found == 0; ++i) {
        if (readLong(window, names.position(i)) == number) found = i;
    }
    if (found == 0) return;
    for (Long i = found; i < clients; ++i) SetProp(window, names.position(i), GetProp(window, names.position(i + 1)));
    RemoveProp(window, names.position(clients));
    SetProp(window, names.clientCount(), clients - 1);
    ++listChanges();
}

bool IsWindowMessageClient(const std::shared_ptr<ISubclass>& client, HWND window, Long message) {
    const Long number = FindRegistration(client);
    if (number == 0 || !IsWindow(window)) return false;
    const PropertyNames names(window, message);
    Text buffer;
    return isListed(window, names, number, buffer);
}

LRESULT SubclassWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const NestedRecord record;
    LRESULT result = 0;
    LONG_PTR previous = 0;
    // The message's clients as they stood when it arrived: a client that
    // attaches meanwhile waits for the next message, one that leaves is
    // skipped, and the others keep their turn.
    std::vector<LONG_PTR> clients;
    bool previousRan = false;
    std::optional<PropertyNames> names;
    Text name;
    attempt([&] {
        names.emplace(window, static_cast<Long>(message));
        previous = GetProp(window, names->procedure());
        const Long count = std::min(readLong(window, names->clientCount()), MaxClients);
        clients.reserve(static_cast<std::size_t>(std::max(count, Long(0))));
        for (Long i = 1; i <= count; ++i) clients.push_back(GetProp(window, names->position(i, name)));
    });
    if (!names) return 0;
    // A window destroyed by what ran before ends the dispatch: nothing is
    // called with its handle any more.
    auto runPrevious = [&] {
        attempt([&] {
            if (IsCallable(previous) && IsWindow(window))
                result = CallWindowProc(previous, window, message, wParam, lParam);
        });
    };
    if (clients.empty()) {
        runPrevious();
        return result;
    }

    const std::uint64_t changesBefore = listChanges();
    const auto hWnd = static_cast<Long>(window);
    const auto iMsg = static_cast<Long>(message);
    for (std::size_t i = 0; i < clients.size(); ++i) {
        if (!IsWindow(window)) return result;
        const LONG_PTR entry = clients[i];
        if (listChanges() != changesBefore && !isListed(window, *names, entry, name)) continue;
        if (entry == 0) {
            runPrevious();
            continue;
        }
        std::shared_ptr<ISubclass> client;
        attempt([&] {
            if (entry > 0 && entry <= 0x7FFFFFFF) client = RegisteredObject<ISubclass>(static_cast<Long>(entry));
        });
        if (!client) continue;  // ended without detaching
        DispatchState& state = dispatchState();
        state.currentMessage = iMsg;
        state.procedure = previous;
        if (i == 0) {
            attempt([&] {
                if (client->MsgResponse() == emrPreprocess && !previousRan) {
                    previousRan = true;
                    runPrevious();
                }
            });
            if (!IsWindow(window)) return result;
        }
        attempt([&] { result = client->WindowProc(hWnd, iMsg, wParam, lParam); });
        if (i + 1 == clients.size()) {
            attempt([&] {
                if (client->MsgResponse() == emrPostProcess && !previousRan) {
                    previousRan = true;
                    runPrevious();
                }
            });
        }
    }
    // The window goes: its WM_DESTROY list is forgotten (the positions stay).
    if (message == WM_DESTROY && clients.back() != 0) attempt([&] { RemoveProp(window, names->clientCount()); });
    return result;
}

LRESULT CallPreviousWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const LONG_PTR procedure = dispatchState().procedure;
    if (procedure == 0) return 0;
    return CallWindowProc(procedure, window, message, wParam, lParam);
}

Long CurrentMessage() { return dispatchState().currentMessage; }

}  // namespace vlkGen::detail
