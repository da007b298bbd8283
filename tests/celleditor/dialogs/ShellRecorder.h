// The browser shell's command object, registered in place of the real one:
// it records what it was asked to execute.
#pragma once

#include <memory>
#include <vector>

#include "platform/com/Dispatch.h"
#include "platform/com/Factory.h"

namespace celledtest {

class ShellRecorder : public platform::com::Object {
public:
    static inline std::vector<platform::Text> executed;
    const platform::com::DispatchTable* dispatchTable() const noexcept override {
        using namespace platform::com;
        static const DispatchTable table = dispatchTableOf<ShellRecorder>(u"vlkJUXCMD", {
            {u"Execute", VbMethod, [](ShellRecorder&, Args a) { executed.push_back(a[0].toText()); }, 1},
        });
        return &table;
    }
    // Registers the recorder as the shell's creatable command object, with
    // nothing executed yet.
    static void install() {
        executed.clear();
        platform::com::registerClass(u"vlkWayglass", u"vlkJUXCMD",
                                     [] { return platform::ObjectRef(std::make_shared<ShellRecorder>()); },
                                     platform::com::Instancing::Creatable);
        platform::com::setLibraryRegistered(u"vlkWayglass", true);
    }
    static void uninstall() { platform::com::setLibraryRegistered(u"vlkWayglass", false); }
};

}  // namespace celledtest
