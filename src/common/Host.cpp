#include "src/common/Host.h"

#include <dlfcn.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>

#include "platform/win/Dialogs.h"
#include "platform/win/Input.h"

namespace vlk::common::host {

namespace {

struct Hooks {
    std::function<Text()> programFolder;
    std::function<uint32_t()> tickCount;
};

Hooks& hooks() {
    static Hooks h;
    return h;
}

// The file that holds this copy of the modules: the component's library, or
// the program for a statically linked component.
Text ownFileFolder() {
    Dl_info info{};
    std::string file;
    if (dladdr(reinterpret_cast<void*>(&ownFileFolder), &info) != 0 && info.dli_fname != nullptr) {
        file = info.dli_fname;
    }
    if (file.empty() || file[0] != '/') {
        char buf[4096];
        ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
        file = n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string("./");
    }
    return platform::fromUtf8(file.substr(0, file.rfind('/') + 1));
}

}  // namespace

Text programFolder() {
    if (hooks().programFolder) {
        return hooks().programFolder();
    }
    static const Text folder = ownFileFolder();
    return folder;
}

Long processId() { return static_cast<Long>(getpid()); }

Long threadId() { return static_cast<Long>(syscall(SYS_gettid)); }

uint32_t tickCount() {
    if (hooks().tickCount) {
        return hooks().tickCount();
    }
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
    return static_cast<uint32_t>(ms.count());
}

std::string nativePath(TextView path) {
    // Drives and shares have no local place until the files layer maps them.
    if ((path.size() >= 2 && path[1] == u':') || path.starts_with(u"\\\\")) {
        return {};
    }
    Text p(path);
    for (auto& c : p) {
        if (c == u'\\') {
            c = u'/';
        }
    }
    return platform::toUtf8(p);
}

Long messageBox(TextView text, TextView caption, Long style) {
    return platform::win::MessageBox(0, Text(text), Text(caption), static_cast<platform::win::UINT>(style));
}

void setWaitPointer(bool wait) {
    platform::win::SetMousePointer(wait ? platform::win::vbHourglass : platform::win::vbDefault);
}

void setProgramFolder(std::function<Text()> f) { hooks().programFolder = std::move(f); }
void setTickCount(std::function<uint32_t()> f) { hooks().tickCount = std::move(f); }

}  // namespace vlk::common::host
