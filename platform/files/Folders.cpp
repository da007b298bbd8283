#include "platform/files/Folders.h"

#include <dlfcn.h>
#include <pwd.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <string>

namespace platform::files {
namespace {

std::string env(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

std::string parentOf(const std::string& path) {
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
    return fromUtf8(parentOf(std::string(buf, static_cast<size_t>(n))));
}

Text libraryFolder(const void* address) {
    if (!address) address = reinterpret_cast<const void*>(&libraryFolder);
    Dl_info info{};
    if (!dladdr(address, &info) || !info.dli_fname) return {};
    char resolved[PATH_MAX];
    if (!realpath(info.dli_fname, resolved)) return fromUtf8(parentOf(info.dli_fname));
    return fromUtf8(parentOf(resolved));
}

Text homeFolder() { return fromUtf8(home()); }
Text userDataFolder() { return fromUtf8(userData()); }
Text systemRoot() { return fromUtf8(root()); }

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
