#include "platform/files/Streams.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>

#include "platform/base/Error.h"
#include "platform/files/FilesInternal.h"
#include "platform/files/Paths.h"
#include "platform/system/SystemError.h"

namespace platform::files {
namespace {

using namespace platform::system;

std::atomic<bool> gForceSidecar{false};

constexpr char kAttrPrefix[] = "user.";
constexpr char kSidecarSuffix[] = ".streams";
// A stream being written; never listed.
constexpr char kPartSuffix[] = ".vlk-part";

bool validStreamName(const std::string& s) {
    return !s.empty() && s.size() < 200 && s.find('/') == std::string::npos && s != "." && s != "..";
}

std::string attrName(const std::string& stream) { return kAttrPrefix + stream; }

bool readAll(const std::string& path, std::string& out) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    out.clear();
    char buf[8192];
    ssize_t n;
    while ((n = ::read(fd, buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
    ::close(fd);
    return n == 0;
}

bool writeAll(const std::string& path, std::string_view data) {
    std::string tmp = path + kPartSuffix;
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    size_t done = 0;
    while (done < data.size()) {
        ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n <= 0) {
            int e = errno;
            ::close(fd);
            ::unlink(tmp.c_str());
            errno = e;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    ::close(fd);
    // The rename makes a stream either its old or its new content, never half.
    return ::rename(tmp.c_str(), path.c_str()) == 0;
}

struct Target {
    std::string file;
    std::string stream;
};

std::optional<Target> target(TextView file, TextView stream) {
    auto native = nativePath(file);
    std::string s = toUtf8(stream);
    if (!native || !validStreamName(s)) {
        setLastSystemError(native ? ERROR_INVALID_NAME : ERROR_PATH_NOT_FOUND);
        return std::nullopt;
    }
    return Target{*native, s};
}

std::vector<std::string> attributeStreams(const std::string& file) {
    std::vector<std::string> names;
    ssize_t size = listxattr(file.c_str(), nullptr, 0);
    if (size <= 0) return names;
    std::string buf(static_cast<size_t>(size), '\0');
    size = listxattr(file.c_str(), buf.data(), buf.size());
    if (size <= 0) return names;
    buf.resize(static_cast<size_t>(size));
    for (size_t pos = 0; pos < buf.size();) {
        std::string name(buf.c_str() + pos);
        pos += name.size() + 1;
        if (name.rfind(kAttrPrefix, 0) == 0) names.push_back(name.substr(sizeof kAttrPrefix - 1));
    }
    return names;
}

std::vector<std::string> sidecarStreams(const std::string& file) {
    std::vector<std::string> names;
    DIR* dir = opendir(detail::sidecarFolder(file).c_str());
    if (!dir) return names;
    while (dirent* e = readdir(dir)) {
        std::string n = e->d_name;
        if (n == "." || n == ".." || n.ends_with(kPartSuffix)) continue;
        names.push_back(n);
    }
    closedir(dir);
    return names;
}

}  // namespace

namespace detail {

std::string sidecarFolder(const std::string& file) {
    auto slash = file.rfind('/');
    std::string folder = slash == std::string::npos ? std::string() : file.substr(0, slash + 1);
    std::string name = slash == std::string::npos ? file : file.substr(slash + 1);
    return folder + "." + name + kSidecarSuffix;
}

void removeStreams(const std::string& file) {
    const std::string side = sidecarFolder(file);
    for (const auto& n : sidecarStreams(file)) ::unlink((side + "/" + n).c_str());
    ::rmdir(side.c_str());
}

bool moveStreams(const std::string& from, const std::string& to) {
    const std::string src = sidecarFolder(from);
    struct stat st;
    if (lstat(src.c_str(), &st) != 0) return true;
    const std::string dst = sidecarFolder(to);
    removeStreams(to);
    if (::rename(src.c_str(), dst.c_str()) == 0) return true;
    if (!copyStreams(from, to)) return false;
    removeStreams(from);
    return true;
}

bool copyStreams(const std::string& from, const std::string& to) {
    bool ok = true;
    for (const auto& n : attributeStreams(from)) {
        ssize_t size = getxattr(from.c_str(), attrName(n).c_str(), nullptr, 0);
        if (size < 0) continue;
        std::string value(static_cast<size_t>(size), '\0');
        size = getxattr(from.c_str(), attrName(n).c_str(), value.data(), value.size());
        if (size < 0) continue;
        value.resize(static_cast<size_t>(size));
        if (setxattr(to.c_str(), attrName(n).c_str(), value.data(), value.size(), 0) != 0) {
            // The target's file system refuses: the stream goes to its sidecar.
            const std::string side = sidecarFolder(to);
            ::mkdir(side.c_str(), 0777);
            ok = writeAll(side + "/" + n, value) && ok;
        }
    }
    const auto side = sidecarStreams(from);
    if (!side.empty()) {
        const std::string src = sidecarFolder(from), dst = sidecarFolder(to);
        ::mkdir(dst.c_str(), 0777);
        for (const auto& n : side) {
            std::string value;
            ok = readAll(src + "/" + n, value) && writeAll(dst + "/" + n, value) && ok;
        }
    }
    return ok;
}

}  // namespace detail

bool splitStreamPath(TextView path, Text& file, Text& stream) {
    size_t start = path.find_last_of(u"\\/");
    start = start == TextView::npos ? 0 : start + 1;
    // "C:name" keeps its drive colon.
    if (start == 0 && path.size() >= 2 && path[1] == u':') start = 2;
    size_t colon = path.find(u':', start);
    if (colon == TextView::npos || colon == start) return false;
    Text name(path.substr(colon + 1));
    if (auto type = name.find(u':'); type != Text::npos) name.erase(type);
    if (name.empty()) return false;
    file.assign(path.substr(0, colon));
    stream = std::move(name);
    return true;
}

std::optional<std::string> readStream(TextView file, TextView stream) {
    auto t = target(file, stream);
    if (!t) return std::nullopt;
    if (Long code = detail::refusal(t->file, false)) {
        setLastSystemError(code);
        return std::nullopt;
    }
    struct stat st;
    if (stat(t->file.c_str(), &st) != 0) {
        detail::recordErrno(errno, t->file);
        return std::nullopt;
    }
    ssize_t size = getxattr(t->file.c_str(), attrName(t->stream).c_str(), nullptr, 0);
    if (size >= 0) {
        std::string value(static_cast<size_t>(size), '\0');
        size = getxattr(t->file.c_str(), attrName(t->stream).c_str(), value.data(), value.size());
        if (size >= 0) {
            value.resize(static_cast<size_t>(size));
            setLastSystemError(ERROR_SUCCESS);
            return value;
        }
    }
    std::string value;
    if (readAll(detail::sidecarFolder(t->file) + "/" + t->stream, value)) {
        setLastSystemError(ERROR_SUCCESS);
        return value;
    }
    setLastSystemError(ERROR_FILE_NOT_FOUND);
    return std::nullopt;
}

bool writeStream(TextView file, TextView stream, std::string_view data) {
    auto t = target(file, stream);
    if (!t) return false;
    if (Long code = detail::refusal(t->file, true)) {
        setLastSystemError(code);
        return false;
    }
    int fd = ::open(t->file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) {
        detail::recordErrno(errno, t->file);
        return false;
    }
    ::close(fd);
    const std::string side = detail::sidecarFolder(t->file);
    const std::string sideFile = side + "/" + t->stream;
    if (!gForceSidecar && setxattr(t->file.c_str(), attrName(t->stream).c_str(), data.data(), data.size(), 0) == 0) {
        // A value that once lived in the sidecar must not shadow the new one.
        ::unlink(sideFile.c_str());
        ::rmdir(side.c_str());
        setLastSystemError(ERROR_SUCCESS);
        return true;
    }
    ::removexattr(t->file.c_str(), attrName(t->stream).c_str());
    if ((::mkdir(side.c_str(), 0777) != 0 && errno != EEXIST) || !writeAll(sideFile, data)) {
        detail::recordErrno(errno, sideFile);
        return false;
    }
    setLastSystemError(ERROR_SUCCESS);
    return true;
}

bool deleteStream(TextView file, TextView stream) {
    auto t = target(file, stream);
    if (!t) return false;
    if (Long code = detail::refusal(t->file, true)) {
        setLastSystemError(code);
        return false;
    }
    bool removed = ::removexattr(t->file.c_str(), attrName(t->stream).c_str()) == 0;
    const std::string side = detail::sidecarFolder(t->file);
    removed = ::unlink((side + "/" + t->stream).c_str()) == 0 || removed;
    ::rmdir(side.c_str());
    setLastSystemError(removed ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND);
    return removed;
}

std::vector<Text> listStreams(TextView file) {
    std::vector<Text> out;
    auto native = nativePath(file);
    if (!native) return out;
    auto names = attributeStreams(*native);
    for (auto& n : sidecarStreams(*native)) names.push_back(std::move(n));
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    for (const auto& n : names) out.push_back(fromUtf8(n));
    return out;
}

#ifdef VLK_TESTING
void setForceSidecarStreams(bool force) { gForceSidecar = force; }
#endif  // VLK_TESTING

bool userAttributesSupported(TextView folder) {
    auto native = nativePath(folder);
    if (!native) return false;
    std::string probe = *native + "/.vlk-xattr-probe-" + std::to_string(::getpid());
    int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    ::close(fd);
    bool ok = setxattr(probe.c_str(), "user.probe", "1", 1, 0) == 0;
    ::unlink(probe.c_str());
    return ok;
}

bool isStreamSidecarName(TextView name) {
    constexpr TextView suffix = u".streams";
    return name.size() > suffix.size() + 1 && name[0] == u'.' &&
           name.substr(name.size() - suffix.size()) == suffix;
}

}  // namespace platform::files
