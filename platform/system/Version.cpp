#include "platform/system/Version.h"

#include <sys/stat.h>

#include <map>
#include <mutex>

#include "platform/base/Error.h"
#include "platform/files/Paths.h"
#include "platform/system/SystemError.h"

namespace platform::system {
namespace {

struct Entry {
    const char16_t* component;
    FileVersion version;
};

// The shipped components and their versions; the program is the one
// component that is no library.
constexpr Entry kVersions[] = {
    {u"JUX", {1, 0, 0, 0}},      {u"vlkGen", {1, 0, 2, 0}},   {u"vlkData", {1, 2, 0, 117}},
    {u"vlkCellEd", {1, 0, 0, 0}}, {u"vlkRights", {1, 0, 0, 0}}, {u"vlkClprt", {1, 0, 0, 0}},
    {u"vlkGF001", {1, 0, 0, 0}}, {u"vlkLngEN", {1, 0, 0, 0}}, {u"vlkLngDE", {1, 0, 0, 0}},
    {u"vlkR0000", {1, 0, 0, 0}}, {u"Brindlet", {1, 0, 0, 0}}, {u"kefSysLL", {1, 0, 0, 0}},
    {u"platform", {1, 0, 0, 0}},
    // The browser component's utility library, whose version the shell checks.
    {u"shlwapi", {6, 0, 2900, 0}},
};
constexpr const char16_t* kProgram = u"jux";

std::mutex gMutex;

std::map<Text, FileVersion>& table() {
    static std::map<Text, FileVersion> t = [] {
        std::map<Text, FileVersion> m;
        for (const auto& e : kVersions) m[files::foldName(e.component)] = e.version;
        return m;
    }();
    return t;
}

}  // namespace

std::optional<FileVersion> componentVersion(TextView component) {
    std::lock_guard lock(gMutex);
    auto it = table().find(files::foldName(component));
    if (it == table().end()) return std::nullopt;
    return it->second;
}

void setComponentVersion(TextView component, FileVersion version) {
    std::lock_guard lock(gMutex);
    table()[files::foldName(component)] = version;
}

Text componentOfFile(TextView path) {
    size_t cut = path.find_last_of(u"\\/");
    Text name(path.substr(cut == TextView::npos ? 0 : cut + 1));
    if (name.size() > 3 && name.compare(0, 3, u"lib") == 0) name.erase(0, 3);
    if (auto dot = name.find(u'.'); dot != Text::npos) name.erase(dot);
    return name;
}

std::optional<FixedFileInfo> fileVersionInfo(TextView path) {
    auto native = files::nativePath(path);
    struct stat st;
    if (!native || ::stat(native->c_str(), &st) != 0) {
        setLastSystemError(ERROR_FILE_NOT_FOUND);
        return std::nullopt;
    }
    const Text component = componentOfFile(path);
    auto version = componentVersion(component);
    if (!version) {
        setLastSystemError(ERROR_RESOURCE_TYPE_NOT_FOUND);
        return std::nullopt;
    }
    FixedFileInfo info;
    info.fileVersion = *version;
    info.productVersion = *version;
    info.fileType = files::foldName(component) == kProgram ? VFT_APP : VFT_DLL;
    setLastSystemError(ERROR_SUCCESS);
    return info;
}

}  // namespace platform::system
