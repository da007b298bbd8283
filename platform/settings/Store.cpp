#include "platform/settings/Store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/settings/Registry.h"

namespace platform::settings::detail {

namespace {

Long codeFor(int rc, bool writing) {
    switch (rc & 0xFF) {
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
        case SQLITE_SCHEMA:
            return ERROR_BADDB;
        case SQLITE_READONLY:
        case SQLITE_PERM:
        case SQLITE_AUTH:
            return ERROR_ACCESS_DENIED;
        case SQLITE_CANTOPEN:
            return ERROR_CANTOPEN;
        default:
            return writing ? ERROR_CANTWRITE : ERROR_CANTREAD;
    }
}

bool fileExists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

void makeFolders(const std::string& file, mode_t mode) {
    for (size_t pos = file.find('/', 1); pos != std::string::npos; pos = file.find('/', pos + 1)) {
        std::string folder = file.substr(0, pos);
        if (::mkdir(folder.c_str(), mode) != 0 && errno != EEXIST) return;
    }
}

// The user's database is the user's alone: an older one open to others is
// closed to them, with its journal files.
void closeToOthers(const std::string& path) {
    for (const char* suffix : {"", "-wal", "-shm"}) {
        const std::string file = path + suffix;
        struct stat st;
        if (::lstat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) continue;
        if (st.st_mode & 077) ::chmod(file.c_str(), st.st_mode & 0700);
    }
}

// A new one is made 0600 before SQLite opens it (its journal files take the
// database's mode).
void makePrivateFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd >= 0) ::close(fd);
    closeToOthers(path);
}

Byte foldByte(Byte b) {
    if (b >= 'a' && b <= 'z') return static_cast<Byte>(b - 0x20);
    // Windows-1252 Latin-1 letters: à..þ map to À..Þ except the division sign.
    if (b >= 0xE0 && b <= 0xFE && b != 0xF7) return static_cast<Byte>(b - 0x20);
    switch (b) {
        case 0x9A:
            return 0x8A;  // š
        case 0x9C:
            return 0x8C;  // œ
        case 0x9E:
            return 0x8E;  // ž
        case 0xFF:
            return 0x9F;  // ÿ
        default:
            return b;
    }
}

std::string valueCacheKey(int64_t key, std::string_view fold) {
    std::string k = std::to_string(key);
    k += '\\';
    k += fold;
    return k;
}

}  // namespace

std::string foldName(std::string_view ansi) {
    std::string out(ansi);
    for (char& c : out) c = static_cast<char>(foldByte(static_cast<Byte>(c)));
    return out;
}

// A prepared statement in use: reset when it goes out of scope, so the
// cached statement is ready for the next caller.
class Query {
public:
    Query(Store& store, const char* sql, bool writing = false) : s_(store.stmt(sql)), writing_(writing) {}
    ~Query() {
        sqlite3_reset(s_);
        sqlite3_clear_bindings(s_);
    }
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    Query& bind(int i, int64_t v) {
        sqlite3_bind_int64(s_, i, v);
        return *this;
    }
    Query& bind(int i, std::string_view blob) {
        // A zero-length blob must still bind as a blob, not as NULL.
        sqlite3_bind_blob(s_, i, blob.empty() ? "" : blob.data(), static_cast<int>(blob.size()),
                          SQLITE_STATIC);
        return *this;
    }
    // True for a row, false when done.
    bool step() {
        int rc = sqlite3_step(s_);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        throw StoreFailure{codeFor(rc, writing_)};
    }
    int64_t i64(int col) { return sqlite3_column_int64(s_, col); }
    std::string blob(int col) {
        const void* p = sqlite3_column_blob(s_, col);
        int n = sqlite3_column_bytes(s_, col);
        return p ? std::string(static_cast<const char*>(p), static_cast<size_t>(n)) : std::string();
    }

private:
    sqlite3_stmt* s_;
    bool writing_;
};

void Store::close() {
    for (auto& [sql, s] : stmts_) sqlite3_finalize(s);
    stmts_.clear();
    if (db_) sqlite3_close(db_);
    db_ = nullptr;
    readOnly_ = false;
    dataVersion_ = -1;
    ++generation_;
    pathIds_.clear();
    values_.clear();
}

sqlite3_stmt* Store::stmt(const char* sql) {
    auto it = stmts_.find(sql);
    if (it != stmts_.end()) return it->second;
    sqlite3_stmt* s = nullptr;
    int rc = sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr);
    if (rc != SQLITE_OK) throw StoreFailure{codeFor(rc, false)};
    stmts_.emplace(sql, s);
    return s;
}

void Store::exec(const char* sql) {
    int rc = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) throw StoreFailure{codeFor(rc, true)};
}

void Store::setUp() {
    sqlite3_busy_timeout(db_, 10000);
    sqlite3_extended_result_codes(db_, 1);
    if (!readOnly_) {
        // WAL lets readers go on while another process writes; NORMAL sync in
        // WAL mode keeps every commit atomic, a crash can only lose the last
        // commits, never half of one.
        exec("PRAGMA journal_mode=WAL");
        exec("PRAGMA synchronous=NORMAL");
        exec(
            "BEGIN IMMEDIATE;"
            "CREATE TABLE IF NOT EXISTS keys(id INTEGER PRIMARY KEY AUTOINCREMENT,"
            " parent INTEGER NOT NULL, name BLOB NOT NULL, fold BLOB NOT NULL,"
            " UNIQUE(parent, fold));"
            "CREATE TABLE IF NOT EXISTS vals(id INTEGER PRIMARY KEY AUTOINCREMENT,"
            " key INTEGER NOT NULL, name BLOB NOT NULL, fold BLOB NOT NULL,"
            " type INTEGER NOT NULL, data BLOB NOT NULL, UNIQUE(key, fold));"
            "INSERT OR IGNORE INTO keys(id, parent, name, fold) VALUES(1, 0, x'', x'');"
            "PRAGMA user_version=1;"
            "COMMIT;");
    }
}

bool Store::openExisting() {
    if (db_ && !readOnly_) return true;
    if (!fileExists(path_)) return db_ != nullptr;
    if (db_) return true;  // read-only connection to an existing database
    if (private_) closeToOthers(path_);
    int rc = sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_close(db_);
        db_ = nullptr;
        rc = sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
        if (rc != SQLITE_OK) {
            sqlite3_close(db_);
            db_ = nullptr;
            return false;
        }
        readOnly_ = true;
    }
    try {
        setUp();
    } catch (...) {
        close();
        throw;
    }
    return true;
}

void Store::openForWrite() {
    if (db_ && !readOnly_) return;
    if (db_) close();
    makeFolders(path_, private_ ? 0700 : 0755);
    if (private_) makePrivateFile(path_);
    int rc = sqlite3_open_v2(path_.c_str(), &db_,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        Long code = codeFor(rc, true);
        sqlite3_close(db_);
        db_ = nullptr;
        throw StoreFailure{code == ERROR_CANTWRITE ? ERROR_CANTOPEN : code};
    }
    try {
        setUp();
    } catch (...) {
        close();
        throw;
    }
}

void Store::beginRead() {
    if (!openExisting()) {
        pathIds_.clear();
        values_.clear();
        return;
    }
    if (!db_) return;
    Query q(*this, "PRAGMA data_version");
    int64_t version = q.step() ? q.i64(0) : -1;
    if (version != dataVersion_) {
        pathIds_.clear();
        values_.clear();
        dataVersion_ = version;
        ++generation_;
    }
}

int64_t Store::childId(int64_t parent, std::string_view fold) {
    if (!db_ || parent <= 0) return 0;
    Query q(*this, "SELECT id FROM keys WHERE parent=?1 AND fold=?2");
    q.bind(1, parent).bind(2, fold);
    return q.step() ? q.i64(0) : 0;
}

int64_t Store::pathId(const std::string& foldPath) {
    if (foldPath.empty()) return kTopKey;
    auto it = pathIds_.find(foldPath);
    if (it != pathIds_.end()) return it->second;
    size_t cut = foldPath.rfind('\\');
    int64_t parent = cut == std::string::npos ? kTopKey : pathId(foldPath.substr(0, cut));
    std::string_view last =
        cut == std::string::npos ? std::string_view(foldPath) : std::string_view(foldPath).substr(cut + 1);
    int64_t id = parent ? childId(parent, last) : 0;
    pathIds_.emplace(foldPath, id);
    return id;
}

bool Store::keyExists(int64_t id) {
    if (!db_ || id <= 0) return false;
    Query q(*this, "SELECT 1 FROM keys WHERE id=?1");
    q.bind(1, id);
    return q.step();
}

std::optional<StoredValue> Store::value(int64_t key, std::string_view fold) {
    if (!db_ || key <= 0) return std::nullopt;
    std::string cacheKey = valueCacheKey(key, fold);
    auto it = values_.find(cacheKey);
    if (it != values_.end()) return it->second;
    Query q(*this, "SELECT type, data FROM vals WHERE key=?1 AND fold=?2");
    q.bind(1, key).bind(2, fold);
    std::optional<StoredValue> v;
    if (q.step()) v = StoredValue{static_cast<uint32_t>(q.i64(0)), q.blob(1)};
    values_.emplace(std::move(cacheKey), v);
    return v;
}

Store::Info Store::info(int64_t key) {
    Info info;
    if (!db_ || key <= 0) return info;
    {
        Query q(*this, "SELECT count(*), coalesce(max(length(name)), 0) FROM keys WHERE parent=?1");
        q.bind(1, key);
        if (q.step()) {
            info.subKeys = static_cast<uint32_t>(q.i64(0));
            info.maxSubKeyLen = static_cast<uint32_t>(q.i64(1));
        }
    }
    Query q(*this,
            "SELECT count(*), coalesce(max(length(name)), 0), coalesce(max(length(data)), 0)"
            " FROM vals WHERE key=?1");
    q.bind(1, key);
    if (q.step()) {
        info.values = static_cast<uint32_t>(q.i64(0));
        info.maxValueNameLen = static_cast<uint32_t>(q.i64(1));
        info.maxValueLen = static_cast<uint32_t>(q.i64(2));
    }
    return info;
}

std::optional<std::string> Store::subKeyAt(int64_t key, uint32_t index) {
    if (!db_ || key <= 0) return std::nullopt;
    Query q(*this, "SELECT name FROM keys WHERE parent=?1 ORDER BY fold LIMIT 1 OFFSET ?2");
    q.bind(1, key).bind(2, static_cast<int64_t>(index));
    if (!q.step()) return std::nullopt;
    return q.blob(0);
}

std::optional<Store::NamedValue> Store::valueAt(int64_t key, uint32_t index) {
    if (!db_ || key <= 0) return std::nullopt;
    Query q(*this, "SELECT name, type, data FROM vals WHERE key=?1 ORDER BY id LIMIT 1 OFFSET ?2");
    q.bind(1, key).bind(2, static_cast<int64_t>(index));
    if (!q.step()) return std::nullopt;
    return NamedValue{q.blob(0), StoredValue{static_cast<uint32_t>(q.i64(1)), q.blob(2)}};
}

void Store::beginWrite() {
    openForWrite();
    int rc = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) throw StoreFailure{codeFor(rc, true)};
    changesBefore_ = sqlite3_total_changes64(db_);
}

void Store::endWrite(bool commit, void (*hook)()) {
    // Whatever happens, what this connection cached may no longer hold.
    pathIds_.clear();
    values_.clear();
    if (commit) {
        if (hook) {
            // A test's hook that throws fails the write: nothing of it stays.
            try {
                hook();
            } catch (...) {
                sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
                throw;
            }
        }
        const bool changed = sqlite3_total_changes64(db_) != changesBefore_;
        int rc = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
        if (rc == SQLITE_OK) {
            if (changed) ++generation_;
            return;
        }
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        throw StoreFailure{codeFor(rc, true)};
    }
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
}

int64_t Store::createChild(int64_t parent, std::string_view name, bool* created) {
    std::string fold = foldName(name);
    int64_t id = childId(parent, fold);
    if (id) return id;
    Query q(*this, "INSERT INTO keys(parent, name, fold) VALUES(?1, ?2, ?3)", true);
    q.bind(1, parent).bind(2, name).bind(3, fold);
    q.step();
    if (created) *created = true;
    return sqlite3_last_insert_rowid(db_);
}

void Store::setValue(int64_t key, std::string_view name, uint32_t type, std::string_view data) {
    // An existing value keeps its place in the enumeration and its spelling.
    Query q(*this,
            "INSERT INTO vals(key, name, fold, type, data) VALUES(?1, ?2, ?3, ?4, ?5)"
            " ON CONFLICT(key, fold) DO UPDATE SET type=excluded.type, data=excluded.data",
            true);
    std::string fold = foldName(name);
    q.bind(1, key).bind(2, name).bind(3, fold).bind(4, static_cast<int64_t>(type)).bind(5, data);
    q.step();
}

bool Store::deleteValue(int64_t key, std::string_view fold) {
    Query q(*this, "DELETE FROM vals WHERE key=?1 AND fold=?2", true);
    q.bind(1, key).bind(2, fold);
    q.step();
    return sqlite3_changes(db_) > 0;
}

bool Store::hasSubKeys(int64_t key) {
    Query q(*this, "SELECT 1 FROM keys WHERE parent=?1 LIMIT 1");
    q.bind(1, key);
    return q.step();
}

void Store::deleteKey(int64_t key) {
    {
        Query q(*this, "DELETE FROM vals WHERE key=?1", true);
        q.bind(1, key);
        q.step();
    }
    Query q(*this, "DELETE FROM keys WHERE id=?1", true);
    q.bind(1, key);
    q.step();
}

}  // namespace platform::settings::detail
