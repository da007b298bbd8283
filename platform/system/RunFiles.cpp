#include "platform/system/RunFiles.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace platform::system {

namespace {

struct RunFiles {
    std::mutex mutex;
    std::vector<std::string> paths;  // in the order they were made
    bool exitHandler = false;
};

RunFiles& runFiles() {
    // Never destroyed: the exit handler may run after static destructors.
    static RunFiles* files = new RunFiles;
    return *files;
}

}  // namespace

void RemoveAtEnd(const std::filesystem::path& path) {
    RunFiles& r = runFiles();
    std::lock_guard lock(r.mutex);
    r.paths.push_back(path.string());
    if (!std::exchange(r.exitHandler, true)) std::atexit(RemoveRunFiles);
}

void KeepAtEnd(const std::filesystem::path& path) {
    RunFiles& r = runFiles();
    std::lock_guard lock(r.mutex);
    const auto it = std::find(r.paths.rbegin(), r.paths.rend(), path.string());
    if (it != r.paths.rend()) r.paths.erase(std::next(it).base());
}

void RemoveRunFiles() {
    RunFiles& r = runFiles();
    std::vector<std::string> paths;
    {
        std::lock_guard lock(r.mutex);
        paths.swap(r.paths);
    }
    // A folder is removed only when nothing else is left in it.
    for (auto it = paths.rbegin(); it != paths.rend(); ++it)
        if (::unlink(it->c_str()) != 0) ::rmdir(it->c_str());
}

}  // namespace platform::system
