#include "Brindlet/TestHooks.h"

#ifdef VLK_TESTING
#include "src/common/Host.h"
#include "src/hostcontrol/BrindletModule.h"

namespace Brindlet::testhooks {

void setServiceFactories(ObjectRef generic, ObjectRef data) {
    module().genFactory = std::move(generic);
    module().dataFactory = std::move(data);
}

void useLogFolder(const Text& folder) {
    if (folder.empty()) {
        vlk::common::host::setProgramFolder({});
    } else {
        vlk::common::host::setProgramFolder([folder] { return folder; });
    }
}

bool mainRan() { return module().mainRan; }
ObjectRef languageObject() { return module().language; }

}  // namespace Brindlet::testhooks
#endif  // VLK_TESTING
