// Loading of the display backend. Compiled into libplatform.so (the backend
// itself is libvlkdisplay.so), so starting needs nothing of the toolkit.
#include "platform/display/Display.h"

#include <dlfcn.h>

#include <cstddef>

#include "platform/com/Factory.h"

namespace platform::display {

namespace {

struct StartState {
    bool tried = false;
    bool started = false;
    Text reason;
};

StartState& state() {
    static StartState s;
    return s;
}

// The backend's entry: 1 when the screen opened, else 0 with a reason.
using StartEntry = int (*)(char* reason, std::size_t size);

}  // namespace

bool Start(Text* reason) {
    auto& s = state();
    if (!s.tried) {
        s.tried = true;
        const auto file = com::findComponentLibrary(u"vlkdisplay");
        if (file.empty()) {
            s.reason = u"The display library libvlkdisplay.so was not found";
        } else if (void* library = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL)) {
            auto entry = reinterpret_cast<StartEntry>(::dlsym(library, "vlkDisplayStart"));
            char why[512] = {};
            if (!entry) {
                s.reason = u"The display library has no entry point";
            } else if (entry(why, sizeof why) == 1) {
                s.started = true;
            } else {
                s.reason = fromUtf8(why);
            }
            // Kept loaded: the toolkit does not survive being unloaded.
        } else {
            const char* error = ::dlerror();
            s.reason = u"The display library could not be loaded: " + fromUtf8(error ? error : "");
        }
    }
    if (reason) *reason = s.started ? Text() : s.reason;
    return s.started;
}

bool Started() { return state().started; }

}  // namespace platform::display
