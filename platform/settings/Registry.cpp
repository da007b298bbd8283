#include "platform/settings/Registry.h"

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/settings/TestHooks.h"
#include "platform/settings/Store.h"

namespace platform::settings {

using detail::foldName;
using detail::Store;
using detail::StoreFailure;

namespace {

enum StoreKind { kNoStore = -1, kUser = 0, kMachine = 1 };

// What a handle or a root stands for.
struct KeyRef {
    int store = kNoStore;
    int64_t id = 0;        // 0: a key that does not exist yet (classes root before its first write)
    std::string foldPath;  // from the database's top key, "A\B", folded
    REGSAM access = KEY_ALL_ACCESS;
};

constexpr REGSAM kWriteRights = KEY_SET_VALUE | KEY_CREATE_SUB_KEY | KEY_CREATE_LINK;
constexpr REGSAM kReadRights = KEY_QUERY_VALUE | KEY_ENUMERATE_SUB_KEYS | KEY_NOTIFY;
constexpr const char* kClassesPath = "Software\\Classes";

std::string envOr(const char* name, const std::string& fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::string(v) : fallback;
}

std::string settingsRoot() {
    return envOr("VLK_SETTINGS_ROOT", "");
}

std::string userPath() {
    std::string root = settingsRoot();
    if (!root.empty()) return root + "/user/registry.db";
    std::string config = envOr("XDG_CONFIG_HOME", "");
    if (config.empty()) config = envOr("HOME", "/tmp") + "/.config";
    return config + "/veltmark/registry.db";
}

std::string machinePath() {
    std::string root = settingsRoot();
    if (!root.empty()) return root + "/machine/registry.db";
    return "/var/lib/veltmark/registry.db";
}

struct Refusal {
    int store;
    std::string foldPath;
    int what;
};

struct State {
    std::mutex mutex;
    std::unique_ptr<Store> stores[2];
    std::map<HKEY, KeyRef> handles;
    HKEY nextHandle = 0x100;
    int machineRight = -1;
    std::vector<Refusal> refusals;
    void (*hook)() = nullptr;  // set by tests only
    // Counts up for what the stores' own generations cannot show: stores
    // replaced or unreadable.
    uint64_t generationBase = 0;

    Store& store(int kind) {
        // The user's store is the user's alone; every user reads the machine's.
        if (!stores[kind])
            stores[kind] = std::make_unique<Store>(kind == kUser ? userPath() : machinePath(), kind == kUser);
        return *stores[kind];
    }
};

// Process-wide and never destroyed, so that components calling in from their
// own static destructors still find it.
State& state() {
    static State* s = new State;
    return *s;
}

// The nearest existing folder of path must be writable.
bool canWriteFolderOf(const std::string& file) {
    std::string folder = file;
    while (true) {
        size_t cut = folder.rfind('/');
        if (cut == std::string::npos || cut == 0) return ::access("/", W_OK) == 0;
        folder.resize(cut);
        if (::access(folder.c_str(), F_OK) == 0) return ::access(folder.c_str(), W_OK) == 0;
    }
}

bool machineWritable(State& s) {
    if (s.machineRight >= 0) return s.machineRight == 1;
    std::string env = envOr("VLK_MACHINE_WRITE", "");
    if (env == "1") return true;
    if (env == "0") return false;
    return canWriteFolderOf(s.store(kMachine).path());
}

bool isRefused(State& s, const KeyRef& ref, bool write) {
    for (const Refusal& r : s.refusals) {
        if (r.store != ref.store || !(r.what & (write ? 2 : 1))) continue;
        if (r.foldPath.empty() || ref.foldPath == r.foldPath ||
            (ref.foldPath.size() > r.foldPath.size() &&
             ref.foldPath.compare(0, r.foldPath.size(), r.foldPath) == 0 &&
             ref.foldPath[r.foldPath.size()] == '\\'))
            return true;
    }
    return false;
}

// The "\"-separated components of a path as Windows-1252 bytes; empty
// components (doubled or trailing separators) are skipped.
bool splitPath(TextView path, std::vector<std::string>& parts) {
    std::string ansi = toAnsi(path);
    size_t start = 0;
    while (start <= ansi.size()) {
        size_t end = ansi.find('\\', start);
        if (end == std::string::npos) end = ansi.size();
        if (end > start) {
            if (end - start > MAX_KEY_NAME) return false;
            parts.push_back(ansi.substr(start, end - start));
        }
        start = end + 1;
    }
    return true;
}

std::string joinFold(const std::string& base, const std::vector<std::string>& parts) {
    std::string out = base;
    for (const std::string& p : parts) {
        if (!out.empty()) out += '\\';
        out += foldName(p);
    }
    return out;
}

// Resolves a root or handle; false for an unknown handle.
bool refOf(State& s, HKEY key, KeyRef& ref) {
    switch (key) {
        case HKEY_CURRENT_USER:
            ref = KeyRef{kUser, detail::kTopKey, "", KEY_ALL_ACCESS};
            return true;
        case HKEY_LOCAL_MACHINE:
            ref = KeyRef{kMachine, detail::kTopKey, "", KEY_ALL_ACCESS};
            return true;
        case HKEY_CLASSES_ROOT: {
            ref = KeyRef{kMachine, 0, foldName(kClassesPath), KEY_ALL_ACCESS};
            Store& st = s.store(kMachine);
            st.beginRead();
            ref.id = st.pathId(ref.foldPath);
            return true;
        }
        default:
            break;
    }
    if (isValidRoot(key)) {
        ref = KeyRef{};
        return true;
    }
    auto it = s.handles.find(key);
    if (it == s.handles.end()) return false;
    if (it->second.id == 0 && it->second.store != kNoStore) {
        // A handle on the classes root taken before its key existed.
        Store& st = s.store(it->second.store);
        st.beginRead();
        it->second.id = st.pathId(it->second.foldPath);
    }
    ref = it->second;
    return true;
}

// The checks every write goes through before it touches a database.
Long writeAllowed(State& s, const KeyRef& ref, REGSAM needed) {
    if (ref.store == kNoStore) return ERROR_ACCESS_DENIED;
    if ((ref.access & needed) != needed) return ERROR_ACCESS_DENIED;
    if (ref.store == kMachine && !machineWritable(s)) return ERROR_ACCESS_DENIED;
    if (isRefused(s, ref, true)) return ERROR_ACCESS_DENIED;
    return ERROR_SUCCESS;
}

Long readAllowed(State& s, const KeyRef& ref, REGSAM needed) {
    if ((ref.access & needed) != needed) return ERROR_ACCESS_DENIED;
    if (isRefused(s, ref, false)) return ERROR_ACCESS_DENIED;
    return ERROR_SUCCESS;
}

// Inside a write transaction: the key's id, bringing the classes root into
// being on its first write; a key deleted under an open handle is an error.
int64_t liveId(Store& st, const KeyRef& ref) {
    if (ref.id == 0) {
        std::vector<std::string> parts;
        splitPath(fromAnsi(kClassesPath), parts);
        int64_t id = detail::kTopKey;
        for (const std::string& p : parts) id = st.createChild(id, p, nullptr);
        return id;
    }
    if (!st.keyExists(ref.id)) throw StoreFailure{ERROR_KEY_DELETED};
    return ref.id;
}

HKEY newHandle(State& s, KeyRef ref) {
    // Handles count up and wrap, skipping any still open.
    HKEY h = s.nextHandle;
    do {
        h = h == INT32_MAX ? 0x100 : h + 1;
    } while (s.handles.count(h));
    s.nextHandle = h;
    s.handles.emplace(h, std::move(ref));
    return h;
}

// Normalises string data the way the classic ANSI calls store it.
std::string storedData(DWORD type, const Byte* data, DWORD cbData) {
    std::string out(reinterpret_cast<const char*>(data), cbData);
    if (type == REG_SZ || type == REG_EXPAND_SZ) {
        if (out.empty() || out.back() != '\0') out += '\0';
    } else if (type == REG_MULTI_SZ) {
        while (out.size() < 2 || out[out.size() - 1] != '\0' || out[out.size() - 2] != '\0') out += '\0';
    }
    return out;
}

template <class F>
Long guarded(F&& f) {
    try {
        return f();
    } catch (const StoreFailure& e) {
        return e.code;
    } catch (const std::bad_alloc&) {
        return 14;  // out of memory
    }
}

// Every call on an open key: under the lock, with the handle resolved and
// store failures answered as error codes.
template <class F>
Long onKey(HKEY hKey, F&& body) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    return guarded([&]() -> Long {
        KeyRef ref;
        if (!refOf(s, hKey, ref)) return ERROR_INVALID_HANDLE;
        return body(s, ref);
    });
}

}  // namespace

bool isValidRoot(HKEY key) noexcept {
    return key >= HKEY_CLASSES_ROOT && key <= HKEY_DYN_DATA;
}

Text rootName(HKEY root) {
    static constexpr const char* kNames[] = {
        "HKEY_CLASSES_ROOT",     "HKEY_CURRENT_USER",   "HKEY_LOCAL_MACHINE", "HKEY_USERS",
        "HKEY_PERFORMANCE_DATA", "HKEY_CURRENT_CONFIG", "HKEY_DYN_DATA"};
    if (!isValidRoot(root)) return {};
    return fromAnsi(kNames[root - HKEY_CLASSES_ROOT]);
}

std::string userDatabasePath() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    return s.store(kUser).path();
}

namespace {

// The change-look scopes open on this thread, and whether the outermost one
// has looked yet.
struct LookScopes {
    int depth = 0;
    bool looked = false;
};

LookScopes& lookScopes() {
    thread_local LookScopes scopes;
    return scopes;
}

}  // namespace

ChangeLookScope::ChangeLookScope() {
    if (lookScopes().depth++ == 0) lookScopes().looked = false;
}

ChangeLookScope::~ChangeLookScope() { --lookScopes().depth; }

uint64_t changeCount() {
    LookScopes& scopes = lookScopes();
    // Looking for another connection's commit costs a check per database
    // (Store::beginRead; a stat of a missing one); this process's own
    // commits and reopenings move the stores' generations without one.
    const bool look = scopes.depth == 0 || !scopes.looked;
    State& s = state();
    std::lock_guard lock(s.mutex);
    uint64_t count = 0;
    for (int kind : {kUser, kMachine}) {
        Store& st = s.store(kind);
        if (look) {
            try {
                st.beginRead();
            } catch (const StoreFailure&) {
                // What cannot be read now may read differently next time.
                ++s.generationBase;
            }
        }
        count += st.generation();
    }
    if (scopes.depth > 0) scopes.looked = true;
    return s.generationBase + count;
}

std::string machineDatabasePath() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    return s.store(kMachine).path();
}

Long RegOpenKeyEx(HKEY hKey, TextView subKey, DWORD, REGSAM samDesired, HKEY* result) {
    if (!result) return ERROR_INVALID_PARAMETER;
    return onKey(hKey, [&](State& s, const KeyRef& base) -> Long {
        std::vector<std::string> parts;
        if (!splitPath(subKey, parts)) return ERROR_INVALID_PARAMETER;
        KeyRef ref = base;
        ref.access = samDesired;
        if (!parts.empty()) {
            if (base.store == kNoStore) return ERROR_FILE_NOT_FOUND;
            ref.foldPath = joinFold(base.foldPath, parts);
            Store& st = s.store(base.store);
            st.beginRead();
            // Below an open handle the walk starts at its key, which may have
            // been deleted and re-created under the same path meanwhile.
            int64_t id = base.id;
            if (isValidRoot(hKey)) {
                id = st.pathId(ref.foldPath);
            } else {
                for (const std::string& p : parts) {
                    id = st.childId(id, foldName(p));
                    if (!id) break;
                }
            }
            if (!id) return ERROR_FILE_NOT_FOUND;
            ref.id = id;
        }
        if (samDesired & kReadRights) {
            if (Long rc = readAllowed(s, ref, 0)) return rc;
        }
        if (samDesired & kWriteRights) {
            ref.access = KEY_ALL_ACCESS;
            Long rc = writeAllowed(s, ref, 0);
            if (rc) return rc;
            ref.access = samDesired;
        }
        *result = newHandle(s, std::move(ref));
        return ERROR_SUCCESS;
    });
}

Long RegCreateKeyEx(HKEY hKey, TextView subKey, REGSAM samDesired, HKEY* result, DWORD* disposition) {
    if (!result) return ERROR_INVALID_PARAMETER;
    return onKey(hKey, [&](State& s, const KeyRef& base) -> Long {
        std::vector<std::string> parts;
        if (!splitPath(subKey, parts)) return ERROR_INVALID_PARAMETER;
        if (base.store == kNoStore) return ERROR_ACCESS_DENIED;
        KeyRef ref = base;
        ref.access = samDesired;
        ref.foldPath = joinFold(base.foldPath, parts);
        Store& st = s.store(base.store);
        st.beginRead();
        int64_t existing = base.id;
        if (isValidRoot(hKey) && existing) {
            existing = st.pathId(ref.foldPath);
        } else {
            for (const std::string& p : parts) {
                if (!existing) break;
                existing = st.childId(existing, foldName(p));
            }
        }
        bool missing = existing == 0;
        if (samDesired & kReadRights) {
            if (Long rc = readAllowed(s, ref, 0)) return rc;
        }
        if (missing || (samDesired & kWriteRights)) {
            KeyRef check = ref;
            check.access = KEY_ALL_ACCESS;
            if (Long rc = writeAllowed(s, check, 0)) return rc;
            if (missing && !parts.empty() && !(base.access & KEY_CREATE_SUB_KEY)) return ERROR_ACCESS_DENIED;
        }
        bool created = false;
        if (missing) {
            st.write(
                [&] {
                    int64_t id = liveId(st, base);
                    for (const std::string& p : parts) id = st.createChild(id, p, &created);
                    ref.id = id;
                },
                s.hook);
        } else {
            ref.id = existing;
        }
        if (disposition) *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
        *result = newHandle(s, std::move(ref));
        return ERROR_SUCCESS;
    });
}

Long RegCreateKey(HKEY hKey, TextView subKey, HKEY* result) {
    return RegCreateKeyEx(hKey, subKey, KEY_ALL_ACCESS, result, nullptr);
}

Long RegCloseKey(HKEY hKey) {
    if (isValidRoot(hKey)) return ERROR_SUCCESS;
    State& s = state();
    std::lock_guard lock(s.mutex);
    return s.handles.erase(hKey) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

namespace {

// Copies a stored block into the caller's buffer with the classic size rules.
Long deliver(const std::string& block, Byte* data, DWORD* cbData) {
    if (!cbData) return ERROR_SUCCESS;
    DWORD size = static_cast<DWORD>(block.size());
    if (data) {
        if (*cbData < size) {
            *cbData = size;
            return ERROR_MORE_DATA;
        }
        if (size) std::memcpy(data, block.data(), size);
    }
    *cbData = size;
    return ERROR_SUCCESS;
}

}  // namespace

Long RegQueryValueEx(HKEY hKey, TextView valueName, DWORD* type, Byte* data, DWORD* cbData) {
    if (data && !cbData) return ERROR_INVALID_PARAMETER;
    return onKey(hKey, [&](State& s, const KeyRef& ref) -> Long {
        if (Long rc = readAllowed(s, ref, KEY_QUERY_VALUE)) return rc;
        if (ref.store == kNoStore) return ERROR_FILE_NOT_FOUND;
        Store& st = s.store(ref.store);
        st.beginRead();
        auto v = st.value(ref.id, foldName(toAnsi(valueName)));
        if (!v) return ERROR_FILE_NOT_FOUND;
        if (type) *type = v->type;
        return deliver(v->data, data, cbData);
    });
}

Long RegSetValueEx(HKEY hKey, TextView valueName, DWORD type, const Byte* data, DWORD cbData) {
    if (!data && cbData) return ERROR_INVALID_PARAMETER;
    if ((type == REG_DWORD || type == REG_DWORD_BIG_ENDIAN) && cbData != 4) return ERROR_INVALID_PARAMETER;
    return onKey(hKey, [&](State& s, const KeyRef& ref) -> Long {
        if (Long rc = writeAllowed(s, ref, KEY_SET_VALUE)) return rc;
        std::string block = storedData(type, data, cbData);
        std::string name = toAnsi(valueName);
        Store& st = s.store(ref.store);
        // Writing back what is stored changes nothing anyone could see, so it
        // costs a read instead of a transaction (switches are written back on
        // every reading).
        st.beginRead();
        auto current = st.value(ref.id, foldName(name));
        if (current && current->type == type && current->data == block) return ERROR_SUCCESS;
        st.write([&] { st.setValue(liveId(st, ref), name, type, block); }, s.hook);
        return ERROR_SUCCESS;
    });
}

Long RegEnumKeyEx(HKEY hKey, DWORD index, Text* name, DWORD* cchName) {
    if (!name || !cchName) return ERROR_INVALID_PARAMETER;
    return onKey(hKey, [&](State& s, const KeyRef& ref) -> Long {
        if (Long rc = readAllowed(s, ref, KEY_ENUMERATE_SUB_KEYS)) return rc;
        if (ref.store == kNoStore) return ERROR_NO_MORE_ITEMS;
        Store& st = s.store(ref.store);
        st.beginRead();
        auto sub = st.subKeyAt(ref.id, index);
        if (!sub) return ERROR_NO_MORE_ITEMS;
        DWORD needed = static_cast<DWORD>(sub->size()) + 1;
        if (*cchName < needed) {
            *cchName = needed;
            return ERROR_MORE_DATA;
        }
        *name = fromAnsi(*sub);
        *cchName = needed - 1;
        return ERROR_SUCCESS;
    });
}

Long RegEnumValue(HKEY hKey, DWORD index, Text* name, DWORD* cchName, DWORD* type, Byte* data,
                  DWORD* cbData) {
    if (!name || !cchName || (data && !cbData)) return ERROR_INVALID_PARAMETER;
    return onKey(hKey, [&](State& s, const KeyRef& ref) -> Long {
        if (Long rc = readAllowed(s, ref, KEY_QUERY_VALUE)) return rc;
        if (ref.store == kNoStore) return ERROR_NO_MORE_ITEMS;
        Store& st = s.store(ref.store);
        st.beginRead();
        auto v = st.valueAt(ref.id, index);
        if (!v) return ERROR_NO_MORE_ITEMS;
        DWORD nameNeeded = static_cast<DWORD>(v->name.size()) + 1;
        DWORD dataSize = static_cast<DWORD>(v->value.data.size());
        bool nameShort = *cchName < nameNeeded;
        bool dataShort = data && *cbData < dataSize;
        if (nameShort || dataShort) {
            *cchName = nameNeeded;
            if (cbData) *cbData = dataSize;
            return ERROR_MORE_DATA;
        }
        *name = fromAnsi(v->name);
        *cchName = nameNeeded - 1;
        if (type) *type = v->value.type;
        return deliver(v->value.data, data, cbData);
    });
}

Long RegQueryInfoKey(HKEY hKey, DWORD* subKeys, DWORD* maxSubKeyLen, DWORD* maxClassLen, DWORD* values,
                     DWORD* maxValueNameLen, DWORD* maxValueLen) {
    return onKey(hKey, [&](State& s, const KeyRef& ref) -> Long {
        if (Long rc = readAllowed(s, ref, KEY_QUERY_VALUE)) return rc;
        Store::Info info;
        if (ref.store != kNoStore) {
            Store& st = s.store(ref.store);
            st.beginRead();
            info = st.info(ref.id);
        }
        if (subKeys) *subKeys = info.subKeys;
        if (maxSubKeyLen) *maxSubKeyLen = info.maxSubKeyLen;
        if (maxClassLen) *maxClassLen = 0;
        if (values) *values = info.values;
        if (maxValueNameLen) *maxValueNameLen = info.maxValueNameLen;
        if (maxValueLen) *maxValueLen = info.maxValueLen;
        return ERROR_SUCCESS;
    });
}

Long RegDeleteValue(HKEY hKey, TextView valueName) {
    return onKey(hKey, [&](State& s, const KeyRef& ref) -> Long {
        if (Long rc = writeAllowed(s, ref, KEY_SET_VALUE)) return rc;
        if (ref.id == 0) return ERROR_FILE_NOT_FOUND;
        Store& st = s.store(ref.store);
        bool deleted = false;
        std::string fold = foldName(toAnsi(valueName));
        st.write([&] { deleted = st.deleteValue(liveId(st, ref), fold); }, s.hook);
        return deleted ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
    });
}

Long RegDeleteKey(HKEY hKey, TextView subKey) {
    return onKey(hKey, [&](State& s, const KeyRef& base) -> Long {
        std::vector<std::string> parts;
        if (!splitPath(subKey, parts)) return ERROR_INVALID_PARAMETER;
        if (parts.empty()) return ERROR_INVALID_PARAMETER;
        if (base.store == kNoStore) return ERROR_FILE_NOT_FOUND;
        Store& st = s.store(base.store);
        st.beginRead();
        int64_t id = base.id;
        for (const std::string& p : parts) {
            id = st.childId(id, foldName(p));
            if (!id) return ERROR_FILE_NOT_FOUND;
        }
        KeyRef target{base.store, id, joinFold(base.foldPath, parts), KEY_ALL_ACCESS};
        if (Long rc = writeAllowed(s, target, 0)) return rc;
        Long rc = ERROR_SUCCESS;
        st.write(
            [&] {
                if (!st.keyExists(id)) {
                    rc = ERROR_FILE_NOT_FOUND;
                } else if (st.hasSubKeys(id)) {
                    rc = ERROR_ACCESS_DENIED;
                } else {
                    st.deleteKey(id);
                }
            },
            s.hook);
        return rc;
    });
}

namespace detail {

// Open, query and close in one step: one lock and one look at the database's
// version instead of three, which keeps frequently read switches cheap.
Long readWhole(HKEY root, TextView path, TextView name, DWORD& type, Bytes& data) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    return guarded([&]() -> Long {
        KeyRef ref;
        if (!isValidRoot(root) || !refOf(s, root, ref)) return ERROR_INVALID_HANDLE;
        std::vector<std::string> parts;
        if (!splitPath(path, parts)) return ERROR_INVALID_PARAMETER;
        if (ref.store == kNoStore) return ERROR_FILE_NOT_FOUND;
        ref.foldPath = joinFold(ref.foldPath, parts);
        Store& st = s.store(ref.store);
        st.beginRead();
        ref.id = st.pathId(ref.foldPath);
        if (!ref.id) return ERROR_FILE_NOT_FOUND;
        if (Long rc = readAllowed(s, ref, 0)) return rc;
        auto v = st.value(ref.id, foldName(toAnsi(name)));
        if (!v) return ERROR_FILE_NOT_FOUND;
        type = v->type;
        data.assign(v->data.begin(), v->data.end());
        return ERROR_SUCCESS;
    });
}

}  // namespace detail

#ifdef VLK_TESTING
namespace testhooks {

void reopen() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    // The new stores count from 0 again; the count must still move on.
    for (auto& st : s.stores) s.generationBase += (st ? st->generation() : 0) + 1;
    s.stores[0].reset();
    s.stores[1].reset();
    s.handles.clear();
}

void setMachineWriteRight(int granted) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.machineRight = granted < 0 ? -1 : (granted ? 1 : 0);
}

void setRefusal(HKEY root, TextView path, Refuse what) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    std::vector<std::string> parts;
    splitPath(path, parts);
    Refusal r{kNoStore, joinFold("", parts), static_cast<int>(what)};
    if (root == HKEY_CURRENT_USER) r.store = kUser;
    if (root == HKEY_LOCAL_MACHINE) r.store = kMachine;
    if (root == HKEY_CLASSES_ROOT) {
        r.store = kMachine;
        r.foldPath = joinFold(foldName(kClassesPath), parts);
    }
    if (r.store == kNoStore) return;
    std::erase_if(s.refusals,
                  [&](const Refusal& o) { return o.store == r.store && o.foldPath == r.foldPath; });
    if (what != Refuse::None) s.refusals.push_back(std::move(r));
}

void clearRefusals() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.refusals.clear();
}

void setWriteHook(WriteHook hook) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.hook = hook;
}

}  // namespace testhooks
#endif  // VLK_TESTING

}  // namespace platform::settings
