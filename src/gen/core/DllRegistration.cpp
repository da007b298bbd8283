// Registration entry points of component libraries (DllRegisterServer and
// DllUnregisterServer), called through the native low-level library.
#include <dlfcn.h>

#include <filesystem>

#include "kefSysLL/kefSysLL.h"
#include "platform/com/Factory.h"
#include "src/gen/core/modGeneric.h"

namespace vlkGen {

namespace {

namespace fs = std::filesystem;

// Only component libraries of the library folders are loaded: a bare
// component name, or a file inside one of those folders. A path from
// anywhere else would run foreign code in the program.
fs::path allowedLibrary(const Text& library) {
    if (library.find(u'/') == Text::npos && library.find(u'\\') == Text::npos) {
        return platform::com::findComponentLibrary(library);
    }
    std::error_code ec;
    fs::path file = fs::weakly_canonical(fs::path(platform::toUtf8(library)), ec);
    if (ec || !fs::is_regular_file(file, ec)) {
        return {};
    }
    for (const fs::path& folder : platform::com::libraryFolders()) {
        fs::path base = fs::weakly_canonical(folder, ec);
        if (!ec && file.parent_path() == base) {
            return file;
        }
    }
    return {};
}

}  // namespace

bool CallDllRegistration(const Text& libraryPath, bool unregister) {
    fs::path file = allowedLibrary(libraryPath);
    if (file.empty()) {
        return true;
    }
    void* handle = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        return true;
    }
    auto entry = reinterpret_cast<int32_t (*)(void)>(
        ::dlsym(handle, unregister ? "DllUnregisterServer" : "DllRegisterServer"));
    bool failed = entry == nullptr || CallProcByAddress(entry) != 0;
    ::dlclose(handle);
    return failed;
}

}  // namespace vlkGen
