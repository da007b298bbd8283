#include "platform/files/PrivateFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform::files {

namespace {

std::string failure(const std::string& what) { return what + ": " + std::strerror(errno); }

}  // namespace

bool isPrivateFolder(const std::filesystem::path& folder, std::string* why) {
    struct stat info {};
    if (::lstat(folder.c_str(), &info) != 0) {
        if (why) *why = failure("cannot read " + folder.string());
        return false;
    }
    const char* wrong = !S_ISDIR(info.st_mode)        ? " is no folder (or a link)"
                        : info.st_uid != ::geteuid()  ? " belongs to another user"
                        : (info.st_mode & 077) != 0   ? " is open to other users"
                                                      : nullptr;
    if (wrong && why) *why = folder.string() + wrong;
    return !wrong;
}

bool makePrivateFolder(const std::filesystem::path& folder, std::string* why) {
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        if (why) *why = failure("cannot make " + folder.string());
        return false;
    }
    return isPrivateFolder(folder, why);
}

int createExclusive(const std::filesystem::path& file, unsigned mode) {
    return ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, static_cast<mode_t>(mode));
}

bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

bool writeNewFile(const std::filesystem::path& file, std::string_view bytes, unsigned mode, std::string* why) {
    const int fd = createExclusive(file, mode);
    if (fd < 0) {
        if (why) *why = failure("cannot create " + file.string());
        return false;
    }
    // The umask must not widen or narrow what the caller asked for.
    bool ok = ::fchmod(fd, static_cast<mode_t>(mode)) == 0 && writeAll(fd, bytes) && ::fsync(fd) == 0;
    if (!ok && why) *why = failure("cannot write " + file.string());
    if (::close(fd) != 0 && ok) {
        ok = false;
        if (why) *why = failure("cannot write " + file.string());
    }
    if (!ok) ::unlink(file.c_str());
    return ok;
}

}  // namespace platform::files
