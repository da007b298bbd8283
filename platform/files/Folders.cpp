#include "platform/files/Folders.h"

#include <dlfcn.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/files/FilesInternal.h"
#include "platform/files/Paths.h"

namespace platform::files {
namespace {

std::string env(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

std::string parentFolderOf(const std::string& path) {
    auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string home() {
    std::string h = env("HOME");
    if (!h.empty()) return h;
    if (passwd* pw = getpwuid(geteuid()); pw && pw->pw_dir) return pw->pw_dir;
    return "/";
}

// An XDG base folder: the variable when it holds an absolute path, else the
// fallback below the home.
std::string xdg(const char* variable, const char* fallback) {
    std::string v = env(variable);
    if (!v.empty() && v[0] == '/') return v;
    return home() + "/" + fallback;
}

std::string join(std::string folder, const char* rest) {
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder + rest;
}

std::string userData() { return xdg("XDG_DATA_HOME", ".local/share") + "/veltmark"; }

std::string root() {
    std::string r = env("VLK_SYSTEM_ROOT");
    if (r.empty()) return "/";
    while (r.size() > 1 && r.back() == '/') r.pop_back();
    return r;
}

}  // namespace

Text programFolder() {
    char buf[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return {};
    return fromUtf8(parentFolderOf(std::string(buf, static_cast<size_t>(n))));
}

Text libraryFolder(const void* address) {
    if (!address) address = reinterpret_cast<const void*>(&libraryFolder);
    Dl_info info{};
    if (!dladdr(address, &info) || !info.dli_fname) return {};
    char resolved[PATH_MAX];
    if (!realpath(info.dli_fname, resolved)) return fromUtf8(parentFolderOf(info.dli_fname));
    return fromUtf8(parentFolderOf(resolved));
}

Text installedLibraryFolder() { return libraryFolder(); }

Text installationFolder() {
    // root/lib/veltmark holds the platform library.
    return fromUtf8(parentFolderOf(parentFolderOf(toUtf8(installedLibraryFolder()))));
}

Text installedProgramFolder() { return fromUtf8(join(toUtf8(installationFolder()), "bin")); }

Text dataFolder() {
    if (std::string own = env("VLK_DATA_DIR"); !own.empty()) return fromUtf8(own);
    return fromUtf8(join(toUtf8(installationFolder()), "share/veltmark"));
}

bool isPackagedInstallation(TextView root) {
    if (root.empty()) return false;
    struct stat info {};
    return ::lstat(join(toUtf8(root), "share/veltmark/installed-by-package").c_str(), &info) == 0;
}

Text homeFolder() { return fromUtf8(home()); }
Text userDataFolder() { return fromUtf8(userData()); }
Text systemRoot() { return fromUtf8(root()); }

namespace detail {

bool isProtectedNative(const std::string& native) {
    namespace fs = std::filesystem;
    std::error_code ec;
    auto canonical = [&ec](const std::string& p) { return fs::weakly_canonical(fs::path(p), ec).lexically_normal().string(); };
    std::string target = canonical(native);
    if (ec || target.empty()) return true;  // what cannot be placed is not deleted
    while (target.size() > 1 && target.back() == '/') target.pop_back();
    if (target == "/") return true;
    // The target may be none of these folders nor hold one.
    auto holds = [&](const std::string& folder) {
        std::string f = canonical(folder);
        while (f.size() > 1 && f.back() == '/') f.pop_back();
        return f == target || (f.size() > target.size() && f.compare(0, target.size(), target) == 0 && f[target.size()] == '/');
    };
    if (holds(home())) return true;
    for (const PathMapping& m : pathMappings())
        if (auto local = nativePath(m.localFolder); local && holds(*local)) return true;
    return false;
}

}  // namespace detail

bool isProtectedFolder(TextView path) {
    // Drive and share roots by their form, mapped or not: "C:", "C:\",
    // "\\srv", "\\srv\share\", and a bare "\" (the root of drive C).
    auto sep = [](char16_t c) { return c == u'\\' || c == u'/'; };
    size_t end = path.size();
    while (end > 0 && sep(path[end - 1])) --end;
    const TextView p = path.substr(0, end);
    if (p.empty()) return !path.empty();
    if (p.size() == 2 && p[1] == u':') return true;
    if (p.size() > 2 && sep(p[0]) && sep(p[1])) {
        size_t parts = 0;
        for (size_t i = 2; i < p.size(); ++i)
            if (sep(p[i]) && !sep(p[i - 1])) ++parts;
        if (parts <= 1) return true;
    }
    auto native = nativePath(path);
    return native && detail::isProtectedNative(*native);
}

Text specialFolder(Long csidl) {
    const std::string user = userData();
    const std::string h = home();
    const std::string r = root();
    std::string path;
    switch (csidl) {
    case CSIDL_DESKTOP:
    case CSIDL_DESKTOPDIRECTORY: path = xdg("XDG_DESKTOP_DIR", "Desktop"); break;
    case CSIDL_PERSONAL: path = xdg("XDG_DOCUMENTS_DIR", "Documents"); break;
    case CSIDL_MYPICTURES: path = xdg("XDG_PICTURES_DIR", "Pictures"); break;
    case CSIDL_TEMPLATES: path = xdg("XDG_TEMPLATES_DIR", "Templates"); break;
    case CSIDL_PROGRAMS:
    case CSIDL_STARTMENU: path = xdg("XDG_DATA_HOME", ".local/share") + "/applications"; break;
    case CSIDL_STARTUP: path = xdg("XDG_CONFIG_HOME", ".config") + "/autostart"; break;
    case CSIDL_FONTS: path = xdg("XDG_DATA_HOME", ".local/share") + "/fonts"; break;
    case CSIDL_APPDATA:
    case CSIDL_LOCAL_APPDATA: path = user; break;
    case CSIDL_FAVORITES: path = user + "/Favorites"; break;
    case CSIDL_RECENT: path = user + "/Recent"; break;
    case CSIDL_SENDTO: path = user + "/SendTo"; break;
    case CSIDL_NETHOOD: path = user + "/NetHood"; break;
    case CSIDL_PRINTHOOD: path = user + "/PrintHood"; break;
    case CSIDL_COOKIES: path = user + "/Cookies"; break;
    case CSIDL_HISTORY: path = user + "/History"; break;
    case CSIDL_INTERNET_CACHE: path = xdg("XDG_CACHE_HOME", ".cache") + "/veltmark"; break;
    case CSIDL_PROFILE: path = h; break;
    case CSIDL_COMMON_STARTMENU:
    case CSIDL_COMMON_PROGRAMS:
    case CSIDL_COMMON_DESKTOPDIRECTORY: path = join(r, "usr/share/applications"); break;
    case CSIDL_COMMON_STARTUP: path = join(r, "etc/xdg/autostart"); break;
    case CSIDL_COMMON_APPDATA: path = join(r, "var/lib/veltmark"); break;
    case CSIDL_COMMON_DOCUMENTS: path = join(r, "var/lib/veltmark/Documents"); break;
    case CSIDL_WINDOWS: path = join(r, "etc/veltmark"); break;
    case CSIDL_SYSTEM: path = join(r, "usr/lib"); break;
    case CSIDL_PROGRAM_FILES: path = join(r, "opt"); break;
    case CSIDL_PROGRAM_FILES_COMMON: path = join(r, "usr/share"); break;
    default: return {};
    }
    return fromUtf8(path);
}

}  // namespace platform::files
