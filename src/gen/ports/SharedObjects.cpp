#include "src/gen/ports/SharedObjects.h"

#include "platform/com/ThreadModule.h"
#include "vlkGen/kefControl.h"
#include "vlkGen/kefCreator.h"
#include "vlkGen/kefCrypt.h"
#include "vlkGen/kefDebug.h"
#include "vlkGen/kefESC.h"
#include "vlkGen/kefFiles.h"
#include "vlkGen/kefGeneric.h"
#include "vlkGen/kefGlobal.h"
#include "vlkGen/kefRegistry.h"
#include "vlkGen/kefSystem.h"
#include "vlkGen/kefUserInteraction.h"
#include "vlkGen/kefWindow.h"
#include "vlkGen/zofStruc.h"
#include "vlkR0000/kefResource.h"

namespace vlkGen {

namespace {
template <class T>
std::shared_ptr<T> sharedOrNew(const std::shared_ptr<T>& object) {
    return object ? object : std::make_shared<T>();
}
}  // namespace

SharedObjects& shared() { return platform::com::threadModule<SharedObjects>("vlkGen.shared"); }

std::shared_ptr<kefFiles> FilesOrNew() { return sharedOrNew(shared().Files); }
std::shared_ptr<kefRegistry> RegistryOrNew() { return sharedOrNew(shared().Registry); }
std::shared_ptr<kefGeneric> GenericOrNew() { return sharedOrNew(shared().Generic); }
std::shared_ptr<kefWindow> WindowOrNew() { return sharedOrNew(shared().Window); }
std::shared_ptr<kefSystem> SystemOrNew() { return sharedOrNew(shared().System); }
std::shared_ptr<kefUserInteraction> UserInteractionOrNew() { return sharedOrNew(shared().UserInteraction); }

vlkR0000::kefResource& ResourceCoder() {
    SharedObjects& s = shared();
    if (!s.resource) s.resource = std::make_shared<vlkR0000::kefResource>();
    return *s.resource;
}

}  // namespace vlkGen
