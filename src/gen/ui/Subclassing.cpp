#include "src/gen/ui/Subclassing.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstdint>
#include <memory>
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

class ClientTable;

// Tells the threads' states apart for the lists they made: a thread started
// after another ended may get its state at the dead one's address.
std::atomic<std::uint64_t> lastStateId{0};

// What the dispatcher recorded last on this thread, for CurrentMessage and
// CallPreviousWindowProc (nested dispatches overwrite it), and a count that
// moves on with every detach on this thread that takes a client out of a
// list, so a dispatch knows cheaply whether one of the clients it took may
// have left while the others ran.
struct DispatchState {
    // The lists a thread made name the objects of its own object table.
    const std::uint64_t id = lastStateId.fetch_add(1, std::memory_order_relaxed) + 1;
    Long currentMessage = 0;
    LONG_PTR procedure = 0;
    LRESULT answer = 0;  // what the dispatch held when it called the client
    int depth = 0;       // dispatches running on this thread
    std::uint64_t listChanges = 0;
    // The table of the window dispatched to last, while no table has gone
    // since (tablesGone): messages mostly come in runs to one window.
    HWND lastWindow = 0;
    ClientTable* lastTable = nullptr;
    std::uint64_t tablesGoneThen = 0;
};

// Moves on whenever a window's table goes (with its window), on any thread.
std::atomic<std::uint64_t> tablesGone{0};

// Not inlined: a caller keeps the state's address instead of asking for
// the thread's storage again at every use.
[[gnu::noinline]] DispatchState& dispatchState() {
    thread_local DispatchState state;
    return state;
}

// One message's clients as the window's properties listed them, with the
// objects their numbers named in the object table of the thread that read
// them. A list is never changed once made: a dispatch keeps the one it
// started with while the properties change under it.
struct ClientList {
    struct Client {
        LONG_PTR entry = 0;
        std::weak_ptr<ISubclass> object;
        bool found = false;  // a number not (yet) registered is looked up again
    };
    std::uint64_t thread = 0;  // the id of the state of the thread that read it
    LONG_PTR previous = 0;
    std::vector<Client> clients;
};

// Set once the window of a running dispatch has gone, by the window's
// table, which goes with it: as IsWindow would answer, window handles never
// being given twice.
// The watch also names the list the dispatch runs on: the table keeps that
// list while the dispatch runs, even past a change of the properties, and
// hands it to the watch when it goes itself.
struct WindowWatch {
    bool gone = false;
    const ClientList* list = nullptr;
    std::shared_ptr<const ClientList> kept;  // only once the table has gone
};

// The lists of a subclassed window by message, hung on the window itself so
// that they go with it, and dropped whenever its properties change
// (SetProp, RemoveProp, the count dropped on WM_DESTROY): the properties
// stay what counts, for the dispatcher as for every other reader.
class ClientTable : public WindowData {
public:
    ~ClientTable() override {
        for (WindowWatch* watch : watches_) {
            watch->gone = true;
            for (auto& entry : lists_)
                if (entry.second.get() == watch->list) watch->kept = entry.second;
            for (auto& list : retired_)
                if (list.get() == watch->list) watch->kept = list;
        }
        tablesGone.fetch_add(1, std::memory_order_relaxed);
    }
    // A dispatch holds its list by address only (no count to move on every
    // message): a list dropped while dispatches run waits until they end.
    void propertiesChanged() override {
        if (!watches_.empty()) {
            for (auto& entry : lists_)
                if (entry.second) retired_.push_back(std::move(entry.second));
        }
        lists_.clear();
    }
    void replace(std::shared_ptr<const ClientList>& kept, std::shared_ptr<const ClientList> list) {
        if (kept && !watches_.empty()) retired_.push_back(std::move(kept));
        kept = std::move(list);
    }

    std::shared_ptr<const ClientList>& list(UINT message) {
        auto it = std::lower_bound(lists_.begin(), lists_.end(), message,
                                   [](const auto& entry, UINT m) { return entry.first < m; });
        if (it == lists_.end() || it->first != message) it = lists_.insert(it, {message, nullptr});
        return it->second;
    }
    void watch(WindowWatch* watch) { watches_.push_back(watch); }
    void unwatch(WindowWatch* watch) {
        // Dispatches nest, so the innermost is last.
        auto it = std::find(watches_.rbegin(), watches_.rend(), watch);
        if (it != watches_.rend()) watches_.erase(std::next(it).base());
        if (watches_.empty()) retired_.clear();
    }

private:
    std::vector<std::pair<UINT, std::shared_ptr<const ClientList>>> lists_;  // by message
    std::vector<WindowWatch*> watches_;
    std::vector<std::shared_ptr<const ClientList>> retired_;  // until no dispatch runs
};

const char clientTableKey = 0;

std::shared_ptr<const ClientList> readClients(HWND window, UINT message, const DispatchState& thread) {
    auto list = std::make_shared<ClientList>();
    list->thread = thread.id;
    const PropertyNames names(window, static_cast<Long>(message));
    list->previous = GetProp(window, names.procedure());
    const Long count = std::min(readLong(window, names.clientCount()), MaxClients);
    list->clients.resize(static_cast<std::size_t>(std::max(count, Long(0))));
    Text name;
    for (Long i = 1; i <= count; ++i) {
        ClientList::Client& client = list->clients[static_cast<std::size_t>(i - 1)];
        client.entry = GetProp(window, names.position(i, name));
        if (client.entry > 0 && client.entry <= 0x7FFFFFFF) {
            if (auto object = RegisteredObject<ISubclass>(static_cast<Long>(client.entry))) {
                client.object = object;
                client.found = true;
            }
        }
    }
    return list;
}

// The message's list as the properties give it now, and the window's table
// (none for no window, and then the list is the caller's own).
const ClientList* clientsOf(HWND window, UINT message, DispatchState& thread, ClientTable*& table,
                            std::shared_ptr<const ClientList>& own) {
    const std::uint64_t gone = tablesGone.load(std::memory_order_relaxed);
    if (thread.lastTable && thread.lastWindow == window && thread.tablesGoneThen == gone) {
        table = thread.lastTable;
    } else {
        table = static_cast<ClientTable*>(FindWindowData(window, &clientTableKey));
        if (!table) {
            if (!IsWindow(window)) {
                own = readClients(window, message, thread);
                return own.get();
            }
            auto made = std::make_shared<ClientTable>();
            SetWindowData(window, &clientTableKey, made);
            table = made.get();
        }
        thread.lastWindow = window;
        thread.lastTable = table;
        thread.tablesGoneThen = gone;
    }
    std::shared_ptr<const ClientList>& kept = table->list(message);
    if (!kept || kept->thread != thread.id) table->replace(kept, readClients(window, message, thread));
    return kept.get();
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
    explicit NestedRecord(DispatchState& state)
        : state_(state),
          currentMessage_(state.currentMessage),
          procedure_(state.procedure),
          answer_(state.answer),
          nested_(state.depth > 0) {
        ++state_.depth;
    }
    ~NestedRecord() {
        --state_.depth;
        if (nested_) {
            state_.currentMessage = currentMessage_;
            state_.procedure = procedure_;
            state_.answer = answer_;
        }
    }
    NestedRecord(const NestedRecord&) = delete;
    NestedRecord& operator=(const NestedRecord&) = delete;

private:
    DispatchState& state_;
    const Long currentMessage_;
    const LONG_PTR procedure_;
    const LRESULT answer_;
    const bool nested_;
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
    ++dispatchState().listChanges;
}

bool IsWindowMessageClient(const std::shared_ptr<ISubclass>& client, HWND window, Long message) {
    const Long number = FindRegistration(client);
    if (number == 0 || !IsWindow(window)) return false;
    const PropertyNames names(window, message);
    Text buffer;
    return isListed(window, names, number, buffer);
}

LRESULT SubclassWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    DispatchState& state = dispatchState();
    const NestedRecord record(state);
    LRESULT result = 0;
    // The message's clients as they stood when it arrived: a client that
    // attaches meanwhile waits for the next message, one that leaves is
    // skipped, and the others keep their turn.
    std::shared_ptr<const ClientList> own;
    const ClientList* list = nullptr;
    ClientTable* table = nullptr;
    attempt([&] { list = clientsOf(window, message, state, table, own); });
    if (!list) return 0;
    WindowWatch watch;
    watch.list = list;
    struct Watching {
        ClientTable* table;
        WindowWatch& watch;
        ~Watching() {
            if (table && !watch.gone) table->unwatch(&watch);
        }
    } watching{nullptr, watch};
    if (table) {
        attempt([&] {
            table->watch(&watch);
            watching.table = table;
        });
        // Not watched (out of memory): the list is held by its count instead.
        if (!watching.table) own = table->list(message);
    }
    const auto windowLives = [&] { return watching.table ? !watch.gone : IsWindow(window); };

    const LONG_PTR previous = list->previous;
    const std::vector<ClientList::Client>& clients = list->clients;
    bool previousRan = false;
    // A window destroyed by what ran before ends the dispatch: nothing is
    // called with its handle any more.
    auto runPrevious = [&] {
        attempt([&] {
            if (IsCallable(previous) && windowLives())
                result = CallWindowProc(previous, window, message, wParam, lParam);
        });
    };
    if (clients.empty()) {
        runPrevious();
        return result;
    }

    const std::uint64_t changesBefore = state.listChanges;
    std::optional<PropertyNames> names;  // only once a client has left meanwhile
    Text name;
    const auto hWnd = static_cast<Long>(window);
    const auto iMsg = static_cast<Long>(message);
    for (std::size_t i = 0; i < clients.size(); ++i) {
        if (!windowLives()) return result;
        const LONG_PTR entry = clients[i].entry;
        if (state.listChanges != changesBefore) {
            bool listed = false;
            attempt([&] {
                if (!names) names.emplace(window, iMsg);
                listed = isListed(window, *names, entry, name);
            });
            if (!listed) continue;
        }
        if (entry == 0) {
            runPrevious();
            continue;
        }
        std::shared_ptr<ISubclass> client;
        if (clients[i].found) {
            client = clients[i].object.lock();
        } else {
            attempt([&] {
                if (entry > 0 && entry <= 0x7FFFFFFF) client = RegisteredObject<ISubclass>(static_cast<Long>(entry));
            });
        }
        if (!client) continue;  // ended without detaching
        state.currentMessage = iMsg;
        state.procedure = previous;
        if (i == 0) {
            attempt([&] {
                if (client->MsgResponse() == emrPreprocess && !previousRan) {
                    previousRan = true;
                    runPrevious();
                }
            });
            if (!windowLives()) return result;
        }
        state.answer = result;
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
    if (message == WM_DESTROY && clients.back().entry != 0)
        attempt([&] { RemoveProp(window, PropertyNames(window, iMsg).clientCount()); });
    return result;
}

LRESULT CallPreviousWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const LONG_PTR procedure = dispatchState().procedure;
    if (procedure == 0) return 0;
    return CallWindowProc(procedure, window, message, wParam, lParam);
}

Long CurrentMessage() { return dispatchState().currentMessage; }

LRESULT CurrentAnswer() { return dispatchState().answer; }

}  // namespace vlkGen::detail
