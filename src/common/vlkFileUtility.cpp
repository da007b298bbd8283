#include "src/common/vlkFileUtility.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/base/Error.h"
#include "platform/files/Files.h"
#include "src/common/Host.h"
#include "src/common/Operation.h"

namespace vlk::common {

namespace {

using platform::raise;
namespace err = platform::err;

constexpr char16_t kComponent[] = u"vlkFileUtility";
constexpr Long kBadRecordNumber = 63;

bool isSep(char16_t c) { return c == u'/' || c == u'\\'; }

size_t lastSep(TextView p) {
    for (size_t i = p.size(); i > 0; --i) {
        if (isSep(p[i - 1])) {
            return i - 1;
        }
    }
    return TextView::npos;
}

std::string native(TextView p) { return host::nativePath(p); }

class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    bool ok() const { return fd_ >= 0; }

private:
    int fd_;
};

int openRead(TextView p) { return ::open(native(p).c_str(), O_RDONLY | O_CLOEXEC); }

int64_t sizeOf(int fd) {
    struct stat st {};
    return ::fstat(fd, &st) == 0 ? static_cast<int64_t>(st.st_size) : 0;
}

// A 64-bit position or length handed back as the caller's 32-bit value.
Long narrow(int64_t v) {
    if (v > INT32_MAX || v < INT32_MIN) {
        raise(err::Overflow, kComponent);
    }
    return static_cast<Long>(v);
}

[[noreturn]] void raiseErrno(int e) {
    switch (e) {
    case ENOENT:
    case ENOTDIR:
        raise(err::PathNotFound, kComponent);
    case EACCES:
    case EPERM:
    case EROFS:
        raise(err::PermissionDenied, kComponent);
    case ENOSPC:
        raise(err::DiskFull, kComponent);
    default:
        raise(err::PathFileAccessError, kComponent);
    }
}

// Reads up to count bytes at offset; the number read, or -1 on failure.
int64_t readAt(int fd, char* buf, int64_t count, int64_t offset) {
    int64_t done = 0;
    while (done < count) {
        ssize_t n = ::pread(fd, buf + done, static_cast<size_t>(count - done), static_cast<off_t>(offset + done));
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return -1;
        }
        if (n == 0) {
            break;
        }
        done += n;
    }
    return done;
}

void writeAt(int fd, const char* data, size_t count, int64_t offset) {
    size_t done = 0;
    while (done < count) {
        ssize_t n = ::pwrite(fd, data + done, count - done, static_cast<off_t>(offset) + static_cast<off_t>(done));
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            raiseErrno(errno);
        }
        done += static_cast<size_t>(n);
    }
}

// Windows wildcards: "*" any run, "?" one character, letters without
// regard to case; "*.*" matches every name.
bool wildcardMatch(TextView pattern, TextView name) {
    if (pattern == u"*.*") {
        return true;
    }
    size_t p = 0, n = 0, star = TextView::npos, mark = 0;
    auto fold = [](char16_t c) { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c; };
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == u'?' || fold(pattern[p]) == fold(name[n]))) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == u'*') {
            star = p++;
            mark = n;
        } else if (star != TextView::npos) {
            p = star + 1;
            n = ++mark;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == u'*') {
        ++p;
    }
    return p == pattern.size();
}

bool hasWildcard(TextView t) { return t.find_first_of(u"*?") != TextView::npos; }

// What the system lists first for a path that may hold wildcards in its last
// element: nothing, or whether that entry is a folder.
std::optional<bool> firstListed(TextView path) {
    size_t sep = lastSep(path);
    Text folder = sep == TextView::npos ? Text(u".") : Text(path.substr(0, sep + 1));
    TextView pattern = sep == TextView::npos ? path : path.substr(sep + 1);
    if (!hasWildcard(pattern)) {
        return std::nullopt;
    }
    std::string dirName = native(folder);
    DIR* dir = dirName.empty() ? nullptr : ::opendir(dirName.c_str());
    if (dir == nullptr) {
        return std::nullopt;
    }
    std::optional<bool> found;
    while (dirent* e = ::readdir(dir)) {
        std::string name = e->d_name;
        if (name == "." || name == "..") {
            continue;
        }
        if (wildcardMatch(pattern, platform::fromUtf8(name))) {
            struct stat st {};
            found = ::stat((dirName + "/" + name).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
            break;
        }
    }
    ::closedir(dir);
    return found;
}

// Entries of a folder in the order the system lists them; links to folders
// are listed as what they are, so a walk never loops.
struct Entry {
    Text name;
    bool folder;
    int64_t mtime;
};

std::vector<Entry> listFolder(TextView folder) {
    std::vector<Entry> entries;
    std::string dirName = native(folder);
    DIR* dir = dirName.empty() ? nullptr : ::opendir(dirName.c_str());
    if (dir == nullptr) {
        return entries;
    }
    while (dirent* e = ::readdir(dir)) {
        std::string name = e->d_name;
        if (name == "." || name == "..") {
            continue;
        }
        struct stat st {};
        bool have = ::lstat((dirName + "/" + name).c_str(), &st) == 0;
        entries.push_back({platform::fromUtf8(name), have && S_ISDIR(st.st_mode),
                           have ? static_cast<int64_t>(st.st_mtim.tv_sec) : INT64_MAX});
    }
    ::closedir(dir);
    return entries;
}

bool isFolder(TextView p) {
    struct stat st {};
    std::string n = native(p);
    return !n.empty() && ::stat(n.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

class vlkFileUtility::Op : public Operation {
public:
    Op(vlkFileUtility& u, TextView procedure)
        : Operation(kComponent, procedure, [&u] {
              if (u.PleaseTerminate) {
                  u.PleaseTerminate();
              }
          }) {}
};

vlkFileUtility::vlkFileUtility() : defaultPath_(host::programFolder()) {}

Text vlkFileUtility::DefaultPath() const { return defaultPath_; }

void vlkFileUtility::DefaultPath(TextView iNewPath) {
    defaultPath_ = iNewPath.empty() ? zzzWindowsTempPath() : Text(iNewPath);
}

Text vlkFileUtility::FilePathName(TextView iPath, TextView iName) {
    Text folder = iPath.empty() ? defaultPath_ : Text(iPath);
    if (folder.empty() || !isSep(folder.back())) {
        folder += u'/';
    }
    return folder.append(iName);
}

bool vlkFileUtility::IsPath(TextView p) {
    if (p.size() >= 3 && ((p[0] >= u'a' && p[0] <= u'z') || (p[0] >= u'A' && p[0] <= u'Z')) && p[1] == u':' &&
        isSep(p[2])) {
        return true;
    }
    if (p.starts_with(u"\\\\")) {
        return lastSep(p) > 1;
    }
    return p.starts_with(u"/");
}

Text vlkFileUtility::FileName(TextView iPathName) {
    size_t sep = lastSep(iPathName);
    return Text(sep == TextView::npos ? iPathName : iPathName.substr(sep + 1));
}

Text vlkFileUtility::FilePath(Text& iPathName) {
    size_t sep = lastSep(iPathName);
    if (sep != TextView::npos) {
        return iPathName.substr(0, sep + 1);
    }
    if (iPathName.size() < 3) {
        iPathName += iPathName.size() < 2 ? u":\\" : u"\\";
    }
    return iPathName;
}

Text vlkFileUtility::Extension(TextView iPathName) {
    size_t sep = lastSep(iPathName);
    TextView element = sep == TextView::npos ? iPathName : iPathName.substr(sep + 1);
    size_t dot = element.rfind(u'.');
    if (dot == TextView::npos || dot + 1 == element.size()) {
        return {};
    }
    return Text(element.substr(dot + 1));
}

Text vlkFileUtility::PathParent(TextView iPath) {
    size_t end = iPath.size();
    while (end > 0 && isSep(iPath[end - 1])) {
        --end;
    }
    size_t sep = lastSep(iPath.substr(0, end));
    // A drive or share keeps its root; a local path may climb to "/".
    bool localRoot = iPath.starts_with(u"/") && !iPath.starts_with(u"//");
    if (sep != TextView::npos && (sep >= 2 || (localRoot && end > 0))) {
        return Text(iPath.substr(0, sep + 1));
    }
    return Text(iPath);
}

Text vlkFileUtility::zzzWindowsTempPath() {
    if (tempPath_.empty()) {
        tempPath_ = platform::files::tempPath();
    }
    return tempPath_;
}

Text vlkFileUtility::zzzTrimNull(TextView text) {
    size_t nul = text.find(u'\0');
    return Text(nul == TextView::npos ? text : text.substr(0, nul));
}

bool vlkFileUtility::FileExist(TextView iFilePath) {
    bool result = false;
    Op op(*this, u"FileExist");
    op.step([&] {
        struct stat st {};
        std::string n = native(iFilePath);
        if (!n.empty() && ::stat(n.c_str(), &st) == 0) {
            result = !S_ISDIR(st.st_mode);
            return;
        }
        Text p = IsPath(iFilePath) ? Text(iFilePath) : FilePathName(u"", iFilePath);
        auto listed = firstListed(p);
        result = listed.has_value() && !*listed;
    });
    return result;
}

bool vlkFileUtility::DirectoryExist(TextView iDirectory) {
    bool result = false;
    Op op(*this, u"DirectoryExist");
    op.step([&] {
        struct stat st {};
        std::string n = native(iDirectory);
        if (!n.empty() && ::stat(n.c_str(), &st) == 0) {
            result = S_ISDIR(st.st_mode);
            return;
        }
        auto listed = firstListed(iDirectory);
        result = listed.has_value() && *listed;
    });
    return result;
}

// Every single step may fail; only the final test counts.
bool vlkFileUtility::DirectoryMake(TextView iDirectory) {
    Text path(iDirectory);
    if (!path.empty() && isSep(path.back())) {
        path.pop_back();
    }
    if (path.empty()) {
        return false;
    }
    if (isFolder(path)) {
        return true;
    }
    size_t from = 0;
    for (size_t i = path.size(); i > 0; --i) {
        if (isSep(path[i - 1]) && i > 1 && isFolder(TextView(path).substr(0, i - 1))) {
            from = i;
            break;
        }
    }
    for (size_t i = from; i <= path.size(); ++i) {
        if (i == path.size() || (isSep(path[i]) && i > from)) {
            std::string n = native(TextView(path).substr(0, i));
            if (n.empty() || (::mkdir(n.c_str(), 0777) != 0 && errno != EEXIST)) {
                break;
            }
        }
    }
    return isFolder(path);
}

void vlkFileUtility::DeleteFolder(TextView iFolder) {
    std::string n = native(iFolder);
    if (!n.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(n, ec);
    }
}

bool vlkFileUtility::SetFileLength(TextView iFilePathName, Long iNewLength) {
    bool result = false;
    Op op(*this, u"SetFileLength");
    op.step([&] {
        Fd f(::open(native(iFilePathName).c_str(), O_WRONLY | O_CLOEXEC));
        result = f.ok() && iNewLength >= 0 && ::ftruncate(f.get(), iNewLength) == 0;
    });
    return result;
}

int64_t vlkFileUtility::FileSize(TextView FileNameWithPath) {
    int64_t result = 0;
    Op op(*this, u"FileSize");
    op.step([&] {
        Fd f(openRead(FileNameWithPath));
        result = f.ok() ? sizeOf(f.get()) : 0;
    });
    return result;
}

int64_t vlkFileUtility::folderSize(const Text& folder) {
    int64_t total = 0;
    for (const auto& e : listFolder(folder)) {
        Text full = FilePathName(folder, e.name);
        if (!e.folder) {
            total += FileSize(full);
        } else if (!e.name.starts_with(u".")) {
            total += folderSize(full);
        }
    }
    return total;
}

int64_t vlkFileUtility::FolderSize(TextView iFolderPath) {
    int64_t result = 0;
    Op op(*this, u"FolderSize");
    op.step([&] { result = folderSize(iFolderPath.empty() ? defaultPath_ : Text(iFolderPath)); });
    return result;
}

bool vlkFileUtility::findOldest(const Text& folder, Text& best, int64_t& bestTime) {
    bool any = false;
    for (const auto& e : listFolder(folder)) {
        Text full = FilePathName(folder, e.name);
        if (!e.folder) {
            if (best.empty() || e.mtime < bestTime) {
                best = full;
                bestTime = e.mtime;
            }
            any = true;
        } else if (!e.name.starts_with(u".")) {
            any = findOldest(full, best, bestTime) || any;
        }
    }
    return any;
}

Text vlkFileUtility::FindOldestFile(TextView iFolderPath) {
    Text best;
    Op op(*this, u"FindOldestFile");
    op.step([&] {
        int64_t bestTime = INT64_MAX;
        findOldest(Text(iFolderPath), best, bestTime);
    });
    return best;
}

Text vlkFileUtility::resolved(TextView path) { return IsPath(path) ? Text(path) : FilePathName(u"", path); }

Text vlkFileUtility::checkedPath(TextView path) {
    Text full = resolved(path);
    Text folder = full;
    DirectoryMake(FilePath(folder));
    return full;
}

Text vlkFileUtility::FileString(TextView iPathName, Long& iLength, Long& ioStart, bool iBypassCheck) {
    Text result;
    Op op(*this, u"FileString");
    op.additional(iPathName);
    op.step([&] {
        Text p = iBypassCheck ? Text(iPathName) : checkedPath(iPathName);
        Fd f(openRead(p));
        if (ioStart <= 0) {
            ioStart = 1;
        }
        if (!f.ok()) {
            return;
        }
        if (iLength < 0) {
            iLength = narrow(sizeOf(f.get()));
        }
        std::string buf(static_cast<size_t>(iLength), ' ');
        int64_t n = readAt(f.get(), buf.data(), iLength, static_cast<int64_t>(ioStart) - 1);
        if (n < 0) {
            return;
        }
        Long newStart = narrow(static_cast<int64_t>(ioStart) + n);
        result = platform::fromAnsi(buf);
        iLength = static_cast<Long>(n);
        ioStart = newStart;
    });
    return result;
}

namespace {

// Opens for writing without cutting the file short and settles the start:
// -1 writes at the end. Answers the 0-based offset.
int64_t openForWrite(Fd& f, Long& ioStart) {
    if (!f.ok()) {
        raiseErrno(errno);
    }
    int64_t start = ioStart;
    if (start == -1) {
        start = sizeOf(f.get()) + 1;
        ioStart = narrow(start);
    }
    if (start < 1) {
        raise(kBadRecordNumber, kComponent);
    }
    return start - 1;
}

}  // namespace

void vlkFileUtility::FileString(TextView iPathName, Long& iLength, Long& ioStart, bool iBypassCheck,
                                TextView value) {
    Op op(*this, u"FileString");
    op.additional(iPathName);
    op.step([&] {
        Text p = iBypassCheck ? Text(iPathName) : checkedPath(iPathName);
        std::string n = native(p);
        if (iLength == -1) {
            ::unlink(n.c_str());
        }
        Fd f(::open(n.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666));
        int64_t offset = openForWrite(f, ioStart);
        TextView part = iLength < 0 ? value : value.substr(0, static_cast<size_t>(iLength));
        std::string bytes = platform::toAnsi(part);
        writeAt(f.get(), bytes.data(), bytes.size(), offset);
        // A negative length advances by what was written.
        ioStart = narrow(offset + 1 + (iLength >= 0 ? iLength : static_cast<int64_t>(bytes.size())));
    });
}

Bytes vlkFileUtility::FileByteArray(TextView iPathName, Long& iLength, Long& ioStart) {
    Bytes result;
    Op op(*this, u"FileByteArray");
    op.step([&] {
        Text p = resolved(iPathName);
        if (!FileExist(p)) {
            return;
        }
        Fd f(openRead(p));
        if (!f.ok()) {
            raiseErrno(errno);
        }
        if (ioStart <= 0) {
            ioStart = 1;
        }
        if (iLength < 0) {
            iLength = narrow(sizeOf(f.get()));
        }
        if (iLength == 0) {
            return;
        }
        Bytes buf(static_cast<size_t>(iLength));
        int64_t n = readAt(f.get(), reinterpret_cast<char*>(buf.data()), iLength, static_cast<int64_t>(ioStart) - 1);
        if (n < 0) {
            raiseErrno(errno);
        }
        Long newStart = narrow(static_cast<int64_t>(ioStart) + iLength);
        result = std::move(buf);
        ioStart = newStart;
    });
    return result;
}

void vlkFileUtility::FileByteArray(TextView iPathName, Long& iLength, Long& ioStart, const Bytes& value) {
    Op op(*this, u"FileByteArray");
    op.step([&] {
        if (iLength >= 0 && static_cast<size_t>(iLength) > value.size()) {
            raise(err::SubscriptOutOfRange, kComponent);
        }
        Text p = checkedPath(iPathName);
        std::string n = native(p);
        if (iLength == -1) {
            ::unlink(n.c_str());
        }
        Fd f(::open(n.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666));
        int64_t offset = openForWrite(f, ioStart);
        size_t count = iLength < 0 ? value.size() : static_cast<size_t>(iLength);
        writeAt(f.get(), reinterpret_cast<const char*>(value.data()), count, offset);
        ioStart = narrow(offset + 1 + static_cast<int64_t>(count));
    });
}

std::vector<Text> vlkFileUtility::FileStringArray(TextView iPathName, TextView iRowSeparator) {
    std::vector<Text> result;
    Op op(*this, u"FileStringArray");
    op.additional(iPathName);
    op.step([&] {
        Long length = -1;
        Long start = 1;
        Text all = FileString(iPathName, length, start, false);
        if (all.empty()) {
            return;
        }
        if (iRowSeparator.empty()) {
            result.push_back(std::move(all));
            return;
        }
        size_t from = 0;
        for (size_t at; (at = all.find(iRowSeparator, from)) != Text::npos; from = at + iRowSeparator.size()) {
            result.push_back(all.substr(from, at - from));
        }
        result.push_back(all.substr(from));
    });
    return result;
}

void vlkFileUtility::FileStringArray(TextView iPathName, TextView iRowSeparator, const std::vector<Text>& value) {
    Op op(*this, u"FileStringArray");
    op.additional(iPathName);
    op.step([&] {
        Text folder(iPathName);
        DirectoryMake(FilePath(folder));
        Text all;
        for (size_t i = 0; i < value.size(); ++i) {
            if (i > 0) {
                all.append(iRowSeparator);
            }
            all.append(value[i]);
        }
        Long length = -1;
        Long start = 1;
        FileString(iPathName, length, start, true, all);
    });
}

}  // namespace vlk::common
