#include "src/language/LanguageObjects.h"

#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>

#include "platform/base/Error.h"
#include "platform/base/Strings.h"

namespace vlkLng {
namespace {

namespace fs = std::filesystem;

// Folders to look in: the one the environment names (tests load from the
// build tree), then the folder of this library itself.
std::vector<fs::path> libraryFolders() {
    std::vector<fs::path> folders;
    if (const char* dir = std::getenv("VLK_LIBRARY_DIR"); dir && *dir) folders.emplace_back(dir);
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&libraryFolders), &info) && info.dli_fname)
        folders.push_back(fs::path(info.dli_fname).parent_path());
    return folders;
}

fs::path findLibrary(platform::TextView library) {
    const Text wanted = u"lib" + platform::LCase(library) + u".so";
    for (const fs::path& folder : libraryFolders()) {
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(folder, ec)) {
            if (platform::LCase(platform::fromUtf8(entry.path().filename().string())) == wanted)
                return entry.path();
        }
    }
    return {};
}

}  // namespace

std::shared_ptr<_clsLanguage> createLanguageObject(platform::TextView library) {
    // Libraries stay loaded for the life of the process.
    static std::mutex mutex;
    static std::map<Text, CreateEntry> entries;
    CreateEntry create = nullptr;
    {
        std::lock_guard lock(mutex);
        const Text key = platform::LCase(library);
        auto it = entries.find(key);
        if (it == entries.end()) {
            const fs::path file = findLibrary(key);
            void* handle = file.empty() ? nullptr : dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
            void* entry = handle ? dlsym(handle, CreateEntryName) : nullptr;
            if (!entry) platform::raise(platform::err::CantCreateObject);
            it = entries.emplace(key, reinterpret_cast<CreateEntry>(entry)).first;
        }
        create = it->second;
    }
    std::shared_ptr<_clsLanguage> object;
    create(&object);
    if (!object) platform::raise(platform::err::CantCreateObject);
    return object;
}

}  // namespace vlkLng
