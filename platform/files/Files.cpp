#include "platform/files/Files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <charconv>
#include <climits>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <optional>
#include <string>

#include "platform/base/errors/Error.h"
#include "platform/files/FilesInternal.h"
#include "platform/files/Paths.h"
#include "platform/files/Streams.h"
#include "platform/system/SystemError.h"
#include "platform/win/Constants.h"
#include "platform/win/dialogs/DialogWords.h"
#include "platform/win/dialogs/Dialogs.h"

namespace platform::files {

using namespace platform::system;

namespace {

struct Refusal {
    std::string under;
    Long code;
};
std::mutex gRefusalMutex;
std::vector<Refusal> gRefusals;

std::mutex gConfirmMutex;
std::function<bool(Long, const Text&)> gConfirm;

bool fail(Long code) {
    setLastSystemError(code);
    return false;
}

bool ok() {
    setLastSystemError(ERROR_SUCCESS);
    return true;
}

std::optional<std::string> resolved(TextView path) {
    auto native = nativePath(path);
    if (!native) setLastSystemError(isWindowsAbsolute(path) && path.size() > 1 && path[1] == u'\\'
                                        ? ERROR_BAD_NETPATH
                                        : ERROR_PATH_NOT_FOUND);
    return native;
}

std::string parentOf(const std::string& p) {
    auto slash = p.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : p.substr(0, slash);
}

std::string nameOf(const std::string& p) {
    auto slash = p.rfind('/');
    return slash == std::string::npos ? p : p.substr(slash + 1);
}

FileTime toTime(const struct timespec& ts) {
    using namespace std::chrono;
    return FileTime(duration_cast<system_clock::duration>(seconds(ts.tv_sec) + nanoseconds(ts.tv_nsec)));
}

struct timespec toTimespec(FileTime t) {
    using namespace std::chrono;
    auto ns = duration_cast<nanoseconds>(t.time_since_epoch()).count();
    struct timespec ts;
    ts.tv_sec = static_cast<time_t>(ns / 1000000000);
    ts.tv_nsec = static_cast<long>(ns % 1000000000);
    if (ts.tv_nsec < 0) {
        ts.tv_nsec += 1000000000;
        --ts.tv_sec;
    }
    return ts;
}

// What a listing and the attribute calls need of an entry, in one call.
struct Meta {
    mode_t mode = 0;
    bool link = false;
    Long64 size = 0;
    FileTimes times;
};

FileTime toTime(const struct statx_timestamp& ts) {
    struct timespec t{static_cast<time_t>(ts.tv_sec), static_cast<long>(ts.tv_nsec)};
    return toTime(t);
}

bool metaOf(const std::string& native, Meta& m) {
    struct statx sx;
    const unsigned mask = STATX_BASIC_STATS | STATX_BTIME;
    if (statx(AT_FDCWD, native.c_str(), AT_SYMLINK_NOFOLLOW, mask, &sx) != 0) return false;
    m.link = S_ISLNK(sx.stx_mode);
    // A dangling link still exists as an entry, described by the link itself.
    if (m.link) {
        struct statx target;
        if (statx(AT_FDCWD, native.c_str(), 0, mask, &target) == 0) sx = target;
    }
    m.mode = sx.stx_mode;
    m.size = static_cast<Long64>(sx.stx_size);
    m.times.lastAccess = toTime(sx.stx_atime);
    m.times.lastWrite = toTime(sx.stx_mtime);
    m.times.creation = toTime((sx.stx_mask & STATX_BTIME) ? sx.stx_btime : sx.stx_ctime);
    return true;
}

Long attributesOf(const std::string& name, const Meta& m) {
    const mode_t mode = m.mode;
    Long a = m.link ? FILE_ATTRIBUTE_REPARSE_POINT : 0;
    if (S_ISDIR(mode)) a |= FILE_ATTRIBUTE_DIRECTORY;
    else a |= FILE_ATTRIBUTE_ARCHIVE;
    if (!(mode & S_IWUSR)) a |= FILE_ATTRIBUTE_READONLY;
    if (name.size() > 1 && name[0] == '.' && name != "..") a |= FILE_ATTRIBUTE_HIDDEN;
    return a ? a : FILE_ATTRIBUTE_NORMAL;
}

Long refused(const std::string& native, bool writing) {
    Long code = detail::refusal(native, writing);
    if (code) setLastSystemError(code);
    return code;
}

bool sameFile(const std::string& a, const std::string& b) {
    struct stat sa, sb;
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

bool copyData(const std::string& from, const std::string& to, bool failIfExists) {
    if (refused(from, false) || refused(to, true)) return false;
    // Opening the target would cut the source short.
    if (sameFile(from, to)) return fail(failIfExists ? ERROR_FILE_EXISTS : ERROR_SHARING_VIOLATION);
    int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return (detail::recordErrno(errno, from), false);
    struct stat st;
    if (fstat(in, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(in);
        return fail(ERROR_ACCESS_DENIED);
    }
    int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | (failIfExists ? O_EXCL : 0),
                     st.st_mode & 07777);
    if (out < 0) {
        int e = errno;
        ::close(in);
        if (e == EEXIST) return fail(ERROR_FILE_EXISTS);
        return (detail::recordErrno(e, to), false);
    }
    char buf[65536];
    ssize_t n;
    bool good = true;
    while (good && (n = ::read(in, buf, sizeof buf)) != 0) {
        if (n < 0) {
            good = false;
            break;
        }
        for (ssize_t done = 0; done < n;) {
            ssize_t w = ::write(out, buf + done, static_cast<size_t>(n - done));
            if (w <= 0) {
                good = false;
                break;
            }
            done += w;
        }
    }
    int e = errno;
    struct timespec times[2] = {st.st_atim, st.st_mtim};
    futimens(out, times);
    ::close(in);
    if (::close(out) != 0) good = false;
    if (!good) {
        ::unlink(to.c_str());
        return (detail::recordErrno(e, to), false);
    }
    detail::removeStreams(to);
    detail::copyStreams(from, to);
    return ok();
}

bool removeTree(const std::string& native) {
    struct stat st;
    if (::lstat(native.c_str(), &st) != 0) return (detail::recordErrno(errno, native), false);
    if (refused(native, true)) return false;
    if (S_ISDIR(st.st_mode)) {
        if (DIR* dir = opendir(native.c_str())) {
            std::vector<std::string> names;
            while (dirent* e = readdir(dir)) {
                std::string n = e->d_name;
                if (n != "." && n != "..") names.push_back(n);
            }
            closedir(dir);
            for (const auto& n : names)
                if (!removeTree(native + "/" + n)) return false;
        }
        if (::rmdir(native.c_str()) != 0) return (detail::recordErrno(errno, native), false);
    } else {
        if (::unlink(native.c_str()) != 0) return (detail::recordErrno(errno, native), false);
    }
    detail::removeStreams(native);
    return ok();
}

bool copyTree(const std::string& from, const std::string& to) {
    struct stat st;
    if (::stat(from.c_str(), &st) != 0) return (detail::recordErrno(errno, from), false);
    if (!S_ISDIR(st.st_mode)) return copyData(from, to, false);
    if (refused(to, true)) return false;
    if (::mkdir(to.c_str(), st.st_mode & 07777) != 0 && errno != EEXIST) return (detail::recordErrno(errno, to), false);
    DIR* dir = opendir(from.c_str());
    if (!dir) return (detail::recordErrno(errno, from), false);
    std::vector<std::string> names;
    while (dirent* e = readdir(dir)) {
        std::string n = e->d_name;
        if (n != "." && n != ".." && !isStreamSidecarName(fromUtf8(n))) names.push_back(n);
    }
    closedir(dir);
    for (const auto& n : names)
        if (!copyTree(from + "/" + n, to + "/" + n)) return false;
    detail::copyStreams(from, to);
    return ok();
}

bool renamePath(const std::string& from, const std::string& to, bool replace, bool copyAllowed) {
    if (refused(from, true) || refused(to, true)) return false;
    struct stat st;
    if (::lstat(from.c_str(), &st) != 0) return (detail::recordErrno(errno, from), false);
    struct stat target;
    if (::lstat(to.c_str(), &target) == 0) {
        if (!replace || S_ISDIR(target.st_mode)) return fail(ERROR_ALREADY_EXISTS);
    }
    if (::rename(from.c_str(), to.c_str()) == 0) {
        detail::moveStreams(from, to);
        return ok();
    }
    if (errno != EXDEV) return (detail::recordErrno(errno, to), false);
    if (!copyAllowed) return fail(ERROR_NOT_SAME_DEVICE);
    if (!copyTree(from, to)) return false;
    return removeTree(from);
}

void makeParents(const std::string& native) {
    std::string partial;
    const std::string parent = parentOf(native);
    for (size_t pos = 1; pos <= parent.size(); ++pos) {
        if (pos == parent.size() || parent[pos] == '/') ::mkdir(parent.substr(0, pos).c_str(), 0777);
    }
}

// Without a hook the user is asked in the window core's box, as the shell
// asks before it deletes or replaces; a user who answers no dialog takes
// the box's default, yes.
bool confirm(const FileOperation& op, const std::string& native) {
    std::function<bool(Long, const Text&)> hook;
    {
        std::lock_guard lock(gConfirmMutex);
        hook = gConfirm;
    }
    if (hook) return hook(op.func, fromUtf8(native));
    using win::DialogWord;
    const bool deleting = op.func == FO_DELETE;
    Text question = win::dialogWord(!deleting                    ? DialogWord::ReplaceFileQuestion
                                    : (op.flags & FOF_ALLOWUNDO) ? DialogWord::TrashFileQuestion
                                                                 : DialogWord::DeleteFileQuestion);
    const size_t at = question.find(u"%1");
    if (at != Text::npos) question.replace(at, 2, u"\"" + fromUtf8(nameOf(native)) + u"\"");
    const Text title = win::dialogWord(deleting ? DialogWord::DeleteFileTitle : DialogWord::ReplaceFileTitle);
    return win::MessageBox(0, question, title, win::MB_YESNO | win::MB_ICONQUESTION) == win::IDYES;
}

std::string isoNow() {
    time_t now = ::time(nullptr);
    struct tm tm;
    localtime_r(&now, &tm);
    char buf[32];
    strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S", &tm);
    return buf;
}

std::string percentEncode(const std::string& path) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : path) {
        if (isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

bool trash(const std::string& native) {
    if (refused(native, true)) return false;
    struct stat st;
    if (::lstat(native.c_str(), &st) != 0) return (detail::recordErrno(errno, native), false);
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    std::string base = dataHome && *dataHome == '/' ? dataHome
                                                     : std::string(std::getenv("HOME") ? std::getenv("HOME") : "/") +
                                                           "/.local/share";
    const std::string trashDir = base + "/Trash";
    ::mkdir(base.c_str(), 0700);
    ::mkdir(trashDir.c_str(), 0700);
    ::mkdir((trashDir + "/files").c_str(), 0700);
    ::mkdir((trashDir + "/info").c_str(), 0700);
    char absolute[PATH_MAX];
    std::string abs = realpath(native.c_str(), absolute) ? absolute : native;
    const std::string name = nameOf(native);
    for (int n = 1; n < 10000; ++n) {
        std::string candidate = n == 1 ? name : name + "." + std::to_string(n);
        std::string info = trashDir + "/info/" + candidate + ".trashinfo";
        // The info file is claimed first and exclusively, as the freedesktop
        // trash layout requires, so two deleters never pick the same name.
        int fd = ::open(info.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return (detail::recordErrno(errno, info), false);
        }
        std::string text = "[Trash Info]\nPath=" + percentEncode(abs) + "\nDeletionDate=" + isoNow() + "\n";
        bool wrote = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
        ::close(fd);
        const std::string dest = trashDir + "/files/" + candidate;
        if (!wrote || ::lstat(dest.c_str(), &st) == 0 || !renamePath(native, dest, false, true)) {
            ::unlink(info.c_str());
            if (wrote && ::lstat(dest.c_str(), &st) == 0) continue;
            return false;
        }
        // Streams in a sidecar would be orphans in the trash folder.
        detail::removeStreams(dest);
        return ok();
    }
    return fail(ERROR_ALREADY_EXISTS);
}

bool hasWildcards(TextView name) { return name.find_first_of(u"*?") != TextView::npos; }

}  // namespace

namespace detail {

Long refusal(const std::string& native, bool writing) {
    std::lock_guard lock(gRefusalMutex);
    for (const auto& r : gRefusals) {
        bool under = native.rfind(r.under, 0) == 0 &&
                     (native.size() == r.under.size() || native[r.under.size()] == '/' || r.under == "/");
        if (!under) continue;
        if (r.code == ERROR_DISK_FULL && !writing) continue;
        return r.code;
    }
    return 0;
}

Long recordErrno(int e, const std::string& native) {
    if (e == ENOENT) {
        struct stat st;
        if (::stat(parentOf(native).c_str(), &st) != 0) {
            setLastSystemError(ERROR_PATH_NOT_FOUND);
            return ERROR_PATH_NOT_FOUND;
        }
    }
    return setLastErrorFromErrno(e);
}

}  // namespace detail

// ---------------------------------------------------------------------------

struct File::Impl {
    int fd = -1;
    bool diskFull = false;
    // A stream is held in memory and written back on close.
    bool isStream = false;
    bool streamWritable = false;
    bool dirty = false;
    Text streamFile, streamName;
    std::string data;
    Long64 pos = 0;
};

File::File() : impl_(std::make_unique<Impl>()) {}
File::~File() { close(); }
File::File(File&& other) noexcept : impl_(std::move(other.impl_)) { other.impl_ = std::make_unique<Impl>(); }
File& File::operator=(File&& other) noexcept {
    if (this != &other) {
        close();
        impl_ = std::move(other.impl_);
        other.impl_ = std::make_unique<Impl>();
    }
    return *this;
}

bool File::isOpen() const { return impl_->fd >= 0 || impl_->isStream; }

bool File::open(TextView path, uint32_t access, Long /*share*/, Long disposition, unsigned creationMode) {
    close();
    const bool writing = access & (GENERIC_WRITE | FILE_APPEND_DATA);
    const bool creates = disposition == CREATE_NEW || disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS;
    Text file, stream;
    if (splitStreamPath(path, file, stream)) {
        auto native = resolved(file);
        if (!native) return false;
        if (refused(*native, writing || creates)) return false;
        auto existing = readStream(file, stream);
        if (existing && disposition == CREATE_NEW) return fail(ERROR_FILE_EXISTS);
        if (!existing && (disposition == OPEN_EXISTING || disposition == TRUNCATE_EXISTING))
            return fail(ERROR_FILE_NOT_FOUND);
        impl_->isStream = true;
        impl_->streamWritable = writing;
        impl_->streamFile = file;
        impl_->streamName = stream;
        impl_->data = existing && disposition != CREATE_ALWAYS && disposition != TRUNCATE_EXISTING ? *existing : "";
        impl_->dirty = !existing || impl_->data.size() != existing->size();
        impl_->pos = 0;
        return ok();
    }
    auto native = resolved(path);
    if (!native) return false;
    if (Long code = detail::refusal(*native, false); code == ERROR_ACCESS_DENIED) return fail(code);
    int flags = O_CLOEXEC;
    if ((access & GENERIC_READ) && writing) flags |= O_RDWR;
    else if (writing) flags |= O_WRONLY;
    else flags |= O_RDONLY;
    if (access & FILE_APPEND_DATA) flags |= O_APPEND;
    switch (disposition) {
    case CREATE_NEW: flags |= O_CREAT | O_EXCL; break;
    case CREATE_ALWAYS: flags |= O_CREAT | O_TRUNC; break;
    case OPEN_ALWAYS: flags |= O_CREAT; break;
    case TRUNCATE_EXISTING: flags |= O_TRUNC; break;
    case OPEN_EXISTING: break;
    default: return fail(ERROR_INVALID_PARAMETER);
    }
    // Whether the file was there matters only to the "already exists" answer
    // and to a refused creation; other opens are spared the path's look-up
    // (a metafile's file is made and read once per printed cell).
    struct stat st;
    const bool reportsExisting = disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS;
    const bool existed = (reportsExisting || (creates && detail::refusal(*native, true))) &&
                         ::stat(native->c_str(), &st) == 0;
    if (!existed && creates && refused(*native, true)) return false;
    // Opened without waiting, so that a FIFO named where a file was expected
    // (a path from a document or the server) cannot hang the program; only
    // regular files are kept open, and they then read and write as usual.
    int fd = ::open(native->c_str(), flags | O_NONBLOCK | O_NOCTTY, static_cast<mode_t>(creationMode & 0777));
    if (fd < 0) {
        if (errno == EEXIST) return fail(ERROR_FILE_EXISTS);
        detail::recordErrno(errno, *native);
        return false;
    }
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return fail(ERROR_ACCESS_DENIED);
    }
    // The status flags asked for above, without the wait's: only O_APPEND
    // among them is one F_SETFL keeps, so no F_GETFL is needed first.
    ::fcntl(fd, F_SETFL, flags);
    impl_->fd = fd;
    impl_->diskFull = detail::refusal(*native, true) == ERROR_DISK_FULL;
    // Opening an existing file with CREATE_ALWAYS or OPEN_ALWAYS reports
    // "already exists" while succeeding, as the classic call does.
    setLastSystemError(existed && (disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS) ? ERROR_ALREADY_EXISTS
                                                                                               : ERROR_SUCCESS);
    return true;
}

bool File::close() {
    bool good = true;
    if (impl_->isStream) {
        if (impl_->dirty) good = writeStream(impl_->streamFile, impl_->streamName, impl_->data);
        impl_->isStream = false;
        impl_->data.clear();
    }
    if (impl_->fd >= 0) {
        good = ::close(impl_->fd) == 0 && good;
        impl_->fd = -1;
    }
    return good;
}

bool File::seek(Long64 distance, Long origin) {
    if (!isOpen()) return fail(ERROR_INVALID_HANDLE);
    Long64 base = 0;
    if (origin == FILE_CURRENT) base = position();
    else if (origin == FILE_END) base = size();
    else if (origin != FILE_BEGIN) return fail(ERROR_INVALID_PARAMETER);
    Long64 target = base + distance;
    if (target < 0) return fail(ERROR_NEGATIVE_SEEK);
    if (impl_->isStream) {
        impl_->pos = target;
        return ok();
    }
    if (::lseek(impl_->fd, target, SEEK_SET) < 0) return (setLastErrorFromErrno(errno), false);
    return ok();
}

Long64 File::position() const {
    if (impl_->isStream) return impl_->pos;
    if (impl_->fd < 0) return -1;
    return ::lseek(impl_->fd, 0, SEEK_CUR);
}

bool File::read(void* buffer, size_t count, size_t& done) {
    done = 0;
    if (!isOpen()) return fail(ERROR_INVALID_HANDLE);
    if (impl_->isStream) {
        if (impl_->pos < static_cast<Long64>(impl_->data.size())) {
            done = std::min(count, impl_->data.size() - static_cast<size_t>(impl_->pos));
            std::copy_n(impl_->data.data() + impl_->pos, done, static_cast<char*>(buffer));
            impl_->pos += static_cast<Long64>(done);
        }
        return ok();
    }
    while (done < count) {
        ssize_t n = ::read(impl_->fd, static_cast<char*>(buffer) + done, count - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return (setLastErrorFromErrno(errno == EBADF ? EACCES : errno), false);
        }
        if (n == 0) break;
        done += static_cast<size_t>(n);
    }
    return ok();
}

bool File::write(const void* buffer, size_t count, size_t& done) {
    done = 0;
    if (!isOpen()) return fail(ERROR_INVALID_HANDLE);
    if (impl_->diskFull) return fail(ERROR_DISK_FULL);
    if (impl_->isStream) {
        if (!impl_->streamWritable) return fail(ERROR_ACCESS_DENIED);
        size_t at = static_cast<size_t>(impl_->pos);
        if (impl_->data.size() < at + count) impl_->data.resize(at + count, '\0');
        std::copy_n(static_cast<const char*>(buffer), count, impl_->data.data() + at);
        impl_->pos += static_cast<Long64>(count);
        impl_->dirty = true;
        done = count;
        return ok();
    }
    while (done < count) {
        ssize_t n = ::write(impl_->fd, static_cast<const char*>(buffer) + done, count - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return (setLastErrorFromErrno(errno == EBADF ? EACCES : errno), false);
        }
        done += static_cast<size_t>(n);
    }
    return ok();
}

bool File::setEndOfFile() {
    if (!isOpen()) return fail(ERROR_INVALID_HANDLE);
    Long64 at = position();
    if (impl_->isStream) {
        if (!impl_->streamWritable) return fail(ERROR_ACCESS_DENIED);
        impl_->data.resize(static_cast<size_t>(at), '\0');
        impl_->dirty = true;
        return ok();
    }
    if (impl_->diskFull && at > size()) return fail(ERROR_DISK_FULL);
    if (::ftruncate(impl_->fd, at) != 0) return (setLastErrorFromErrno(errno == EBADF ? EACCES : errno), false);
    return ok();
}

Long64 File::size() const {
    if (impl_->isStream) return static_cast<Long64>(impl_->data.size());
    struct stat st;
    if (impl_->fd < 0 || fstat(impl_->fd, &st) != 0) return -1;
    return st.st_size;
}

// ---------------------------------------------------------------------------

bool appendToFile(TextView path, std::string_view bytes) {
    File file;
    if (!file.open(path, FILE_APPEND_DATA, FILE_SHARE_READ, OPEN_ALWAYS, 0600)) return false;
    size_t done = 0;
    bool ok = file.write(bytes.data(), bytes.size(), done) && done == bytes.size();
    return file.close() && ok;
}

Long getFileAttributes(TextView path) {
    Text file, stream;
    if (splitStreamPath(path, file, stream))
        return readStream(file, stream) ? FILE_ATTRIBUTE_ARCHIVE : INVALID_FILE_ATTRIBUTES;
    auto native = resolved(path);
    if (!native) return INVALID_FILE_ATTRIBUTES;
    Meta m;
    if (!metaOf(*native, m)) {
        detail::recordErrno(errno, *native);
        return INVALID_FILE_ATTRIBUTES;
    }
    setLastSystemError(ERROR_SUCCESS);
    return attributesOf(nameOf(*native), m);
}

bool setFileAttributes(TextView path, Long attributes) {
    auto native = resolved(path);
    if (!native) return false;
    if (refused(*native, true)) return false;
    struct stat st;
    if (::stat(native->c_str(), &st) != 0) return (detail::recordErrno(errno, *native), false);
    mode_t mode = st.st_mode & 07777;
    if (attributes & FILE_ATTRIBUTE_READONLY) mode &= ~static_cast<mode_t>(S_IWUSR | S_IWGRP | S_IWOTH);
    else mode |= S_IWUSR;
    if (::chmod(native->c_str(), mode) != 0) return (detail::recordErrno(errno, *native), false);
    return ok();
}

bool getFileTimes(TextView path, FileTimes& times) {
    auto native = resolved(path);
    if (!native) return false;
    Meta m;
    if (!metaOf(*native, m)) return (detail::recordErrno(errno, *native), false);
    times = m.times;
    return ok();
}

bool setFileTimes(TextView path, FileTime lastAccess, FileTime lastWrite) {
    auto native = resolved(path);
    if (!native) return false;
    if (refused(*native, true)) return false;
    struct timespec ts[2] = {toTimespec(lastAccess), toTimespec(lastWrite)};
    if (::utimensat(AT_FDCWD, native->c_str(), ts, 0) != 0) return (detail::recordErrno(errno, *native), false);
    return ok();
}

Long64 fileSize(TextView path) {
    Text file, stream;
    if (splitStreamPath(path, file, stream)) {
        auto data = readStream(file, stream);
        return data ? static_cast<Long64>(data->size()) : -1;
    }
    auto native = resolved(path);
    if (!native) return -1;
    struct stat st;
    if (::stat(native->c_str(), &st) != 0) return (detail::recordErrno(errno, *native), -1);
    if (S_ISDIR(st.st_mode)) return (setLastSystemError(ERROR_ACCESS_DENIED), -1);
    setLastSystemError(ERROR_SUCCESS);
    return st.st_size;
}

bool fileExists(TextView path) {
    Long a = getFileAttributes(path);
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

bool folderExists(TextView path) {
    Long a = getFileAttributes(path);
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

std::vector<FindData> findFiles(TextView pattern) {
    std::vector<FindData> out;
    size_t cut = pattern.find_last_of(u"\\/");
    Text folder, name;
    if (cut == TextView::npos) {
        if (pattern.size() >= 2 && pattern[1] == u':') {
            folder.assign(pattern.substr(0, 2));
            name.assign(pattern.substr(2));
        } else {
            folder = u".";
            name.assign(pattern);
        }
    } else {
        folder.assign(pattern.substr(0, cut + 1));
        name.assign(pattern.substr(cut + 1));
    }
    if (name.empty()) {
        setLastSystemError(ERROR_FILE_NOT_FOUND);
        return out;
    }
    auto native = resolved(folder);
    if (!native) return out;
    if (refused(*native, false)) return out;
    DIR* dir = opendir(native->c_str());
    if (!dir) {
        setLastSystemError(errno == ENOTDIR || errno == ENOENT ? ERROR_PATH_NOT_FOUND : errorFromErrno(errno));
        return out;
    }
    struct Listed {
        int rank;   // "." and ".." first
        Text folded;
        std::string name;
    };
    std::vector<Listed> names;
    while (dirent* e = readdir(dir)) {
        Text n = fromUtf8(e->d_name);
        if (isStreamSidecarName(n) || !wildcardMatch(name, n)) continue;
        std::string raw = e->d_name;
        names.push_back({raw == "." ? 0 : raw == ".." ? 1 : 2, foldName(n), std::move(raw)});
    }
    closedir(dir);
    std::sort(names.begin(), names.end(), [](const Listed& a, const Listed& b) {
        if (a.rank != b.rank) return a.rank < b.rank;
        return a.folded != b.folded ? a.folded < b.folded : a.name < b.name;
    });
    const std::string prefix = *native + (native->back() == '/' ? "" : "/");
    for (const auto& n : names) {
        Meta m;
        if (!metaOf(prefix + n.name, m)) continue;
        FindData d;
        d.attributes = attributesOf(n.name, m);
        d.size = S_ISDIR(m.mode) ? 0 : m.size;
        d.times = m.times;
        d.name = fromUtf8(n.name);
        out.push_back(std::move(d));
    }
    setLastSystemError(out.empty() ? ERROR_FILE_NOT_FOUND : ERROR_SUCCESS);
    return out;
}

bool findFirstFile(TextView pattern, FindData& first) {
    auto all = findFiles(pattern);
    if (all.empty()) return false;
    first = std::move(all.front());
    return true;
}

bool createDirectory(TextView path) {
    auto native = resolved(path);
    if (!native) return false;
    if (refused(*native, true)) return false;
    if (::mkdir(native->c_str(), 0777) != 0) return (detail::recordErrno(errno, *native), false);
    return ok();
}

bool createDirectories(TextView path) {
    auto native = resolved(path);
    if (!native) return false;
    if (folderExists(path)) return ok();
    if (refused(*native, true)) return false;
    std::string p = *native;
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    for (size_t pos = 1; pos <= p.size(); ++pos) {
        if (pos == p.size() || p[pos] == '/') {
            std::string part = p.substr(0, pos);
            if (::mkdir(part.c_str(), 0777) != 0 && errno != EEXIST) return (detail::recordErrno(errno, part), false);
        }
    }
    struct stat st;
    if (::stat(p.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return fail(ERROR_ALREADY_EXISTS);
    return ok();
}

bool removeDirectory(TextView path) {
    auto native = resolved(path);
    if (!native) return false;
    if (refused(*native, true)) return false;
    if (::rmdir(native->c_str()) != 0) {
        if (errno == ENOTDIR) return fail(ERROR_DIRECTORY);
        return (detail::recordErrno(errno, *native), false);
    }
    detail::removeStreams(*native);
    return ok();
}

bool deleteFile(TextView path) {
    Text file, stream;
    if (splitStreamPath(path, file, stream)) return deleteStream(file, stream);
    auto native = resolved(path);
    if (!native) return false;
    if (refused(*native, true)) return false;
    struct stat st;
    if (::lstat(native->c_str(), &st) != 0) return (detail::recordErrno(errno, *native), false);
    if (S_ISDIR(st.st_mode) || (S_ISREG(st.st_mode) && !(st.st_mode & S_IWUSR))) return fail(ERROR_ACCESS_DENIED);
    if (::unlink(native->c_str()) != 0) return (detail::recordErrno(errno, *native), false);
    detail::removeStreams(*native);
    return ok();
}

bool deleteTree(TextView path) {
    auto native = resolved(path);
    if (!native) return false;
    if (detail::isProtectedNative(*native)) return fail(ERROR_ACCESS_DENIED);
    return removeTree(*native);
}

bool moveFile(TextView from, TextView to, Long flags) {
    auto src = resolved(from);
    if (!src) return false;
    auto dst = resolved(to);
    if (!dst) return false;
    return renamePath(*src, *dst, flags & MOVEFILE_REPLACE_EXISTING, flags & MOVEFILE_COPY_ALLOWED);
}

bool copyFile(TextView from, TextView to, bool failIfExists) {
    auto src = resolved(from);
    if (!src) return false;
    auto dst = resolved(to);
    if (!dst) return false;
    return copyData(*src, *dst, failIfExists);
}

void setFileOperationConfirmation(std::function<bool(Long, const Text&)> hook) {
    std::lock_guard lock(gConfirmMutex);
    gConfirm = std::move(hook);
}

Long shFileOperation(FileOperation& op) {
    op.anyOperationsAborted = false;
    if (op.func < FO_MOVE || op.func > FO_RENAME || op.from.empty()) return ERROR_INVALID_PARAMETER;
    const bool ask = !(op.flags & FOF_NOCONFIRMATION);
    // Sources with their wildcards expanded.
    std::vector<std::string> sources;
    for (const auto& item : op.from) {
        size_t cut = item.find_last_of(u"\\/");
        TextView last = TextView(item).substr(cut == Text::npos ? 0 : cut + 1);
        if (hasWildcards(last)) {
            auto folder = resolved(TextView(item).substr(0, cut == Text::npos ? 0 : cut + 1));
            for (const auto& d : findFiles(item)) {
                if (d.name == u"." || d.name == u"..") continue;
                if ((op.flags & FOF_FILESONLY) && (d.attributes & FILE_ATTRIBUTE_DIRECTORY)) continue;
                if (folder) sources.push_back(*folder + "/" + toUtf8(d.name));
            }
            continue;
        }
        auto native = resolved(item);
        if (!native) return lastSystemError();
        struct stat st;
        if (::lstat(native->c_str(), &st) != 0) return detail::recordErrno(errno, *native);
        sources.push_back(*native);
    }
    if (sources.empty()) return ERROR_FILE_NOT_FOUND;

    std::optional<std::string> to;
    bool intoFolder = false;
    if (op.func != FO_DELETE) {
        to = resolved(op.to);
        if (!to) return lastSystemError();
        struct stat st;
        intoFolder = sources.size() > 1 || (::stat(to->c_str(), &st) == 0 && S_ISDIR(st.st_mode));
        if (op.func == FO_RENAME) intoFolder = false;
    }
    for (const auto& src : sources) {
        if (op.func == FO_DELETE) {
            if (ask && !confirm(op, src)) {
                op.anyOperationsAborted = true;
                continue;
            }
            if (detail::isProtectedNative(src)) return ERROR_ACCESS_DENIED;
            if (!((op.flags & FOF_ALLOWUNDO) ? trash(src) : removeTree(src))) return lastSystemError();
            continue;
        }
        std::string dest = intoFolder ? *to + "/" + nameOf(src) : *to;
        struct stat st;
        bool exists = ::lstat(dest.c_str(), &st) == 0;
        if (op.func == FO_RENAME) {
            if (!renamePath(src, dest, false, false)) return lastSystemError();
            continue;
        }
        if (exists && sameFile(src, dest)) {
            if (op.func == FO_MOVE) continue;
            return ERROR_SHARING_VIOLATION;
        }
        if (exists && ask && !confirm(op, dest)) {
            op.anyOperationsAborted = true;
            continue;
        }
        if (intoFolder) ::mkdir(to->c_str(), 0777);
        else makeParents(dest);
        if (exists && !S_ISDIR(st.st_mode) && !removeTree(dest)) return lastSystemError();
        bool done = op.func == FO_MOVE ? renamePath(src, dest, true, true) : copyTree(src, dest);
        if (!done) return lastSystemError();
    }
    setLastSystemError(ERROR_SUCCESS);
    return 0;
}

Text tempPath() {
    const char* dir = std::getenv("TMPDIR");
    std::string p = dir && *dir == '/' ? dir : "/tmp";
    if (p.back() != '/') p += '/';
    return fromUtf8(p);
}

Text tempFileName(TextView folder, TextView prefix, uint32_t unique) {
    auto native = resolved(folder);
    if (!native) return {};
    std::string base = *native;
    if (base.back() != '/') base += '/';
    const std::string pre = toUtf8(prefix.substr(0, std::min<size_t>(3, prefix.size())));
    auto nameFor = [&](uint32_t n) {
        char hex[8];
        char* end = std::to_chars(hex, hex + sizeof hex, n & 0xFFFFu, 16).ptr;
        for (char* c = hex; c != end; ++c) *c = static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));
        return base + pre + std::string(hex, end) + ".tmp";
    };
    if (unique) return fromUtf8(nameFor(unique));
    if (refused(base, true)) return {};
    static std::atomic<uint32_t> counter{0};
    uint32_t start = (static_cast<uint32_t>(::getpid()) * 2654435761u + counter.fetch_add(1)) & 0xFFFFu;
    for (uint32_t i = 0; i < 0x10000u; ++i) {
        uint32_t n = (start + i) & 0xFFFFu;
        if (n == 0) continue;
        std::string candidate = nameFor(n);
        int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            ::close(fd);
            setLastSystemError(ERROR_SUCCESS);
            return fromUtf8(candidate);
        }
        if (errno != EEXIST) {
            detail::recordErrno(errno, candidate);
            return {};
        }
    }
    setLastSystemError(ERROR_FILE_EXISTS);
    return {};
}

bool getDiskFreeSpace(TextView path, uint64_t& freeForCaller, uint64_t& total, uint64_t& totalFree) {
    auto native = resolved(path);
    if (!native) return false;
    struct statvfs vs;
    if (::statvfs(native->c_str(), &vs) != 0) return (detail::recordErrno(errno, *native), false);
    freeForCaller = static_cast<uint64_t>(vs.f_bavail) * vs.f_frsize;
    total = static_cast<uint64_t>(vs.f_blocks) * vs.f_frsize;
    totalFree = static_cast<uint64_t>(vs.f_bfree) * vs.f_frsize;
    return ok();
}

bool getVolumeInformation(TextView rootPath, VolumeInformation& info) {
    auto native = resolved(rootPath);
    if (!native) return false;
    struct statvfs vs;
    struct statfs fs;
    if (::statvfs(native->c_str(), &vs) != 0 || ::statfs(native->c_str(), &fs) != 0)
        return (detail::recordErrno(errno, *native), false);
    uint64_t id = vs.f_fsid;
    info.label.clear();
    info.serialNumber = static_cast<uint32_t>(id ^ (id >> 32));
    info.maximumComponentLength = static_cast<Long>(vs.f_namemax);
    // Case-sensitive search, preserved case, Unicode names, named streams.
    info.flags = 0x1 | 0x2 | 0x4 | 0x40000;
    struct Kind {
        unsigned long magic;
        const char16_t* name;
    };
    static constexpr Kind kinds[] = {{0xEF53, u"ext4"},       {0x01021994, u"tmpfs"}, {0x9123683E, u"btrfs"},
                                     {0x58465342, u"xfs"},    {0x794C7630, u"overlay"}, {0x6969, u"nfs"},
                                     {0x4D44, u"vfat"},       {0x5346544E, u"ntfs"},  {0x65735546, u"fuse"}};
    info.fileSystemName = u"unknown";
    for (const auto& k : kinds)
        if (static_cast<unsigned long>(fs.f_type) == k.magic) info.fileSystemName = k.name;
    return ok();
}

#ifdef VLK_TESTING
void simulateRefusal(TextView folder, Long code) {
    auto native = nativePath(folder);
    if (!native) return;
    std::string p = *native;
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    std::lock_guard lock(gRefusalMutex);
    gRefusals.push_back({p, code});
}

void clearSimulatedRefusals() {
    std::lock_guard lock(gRefusalMutex);
    gRefusals.clear();
}
#endif  // VLK_TESTING

}  // namespace platform::files
