#include "src/celleditor/model/TestHooks.h"

#include "src/celleditor/model/kefCellEdModule.h"
#include "src/common/kefConstEnums.h"
#include "vlkGen/kefCrypt.h"
#include "vlkGen/kefFiles.h"
#include "vlkGen/kefGeneric.h"
#include "vlkGen/kefUserInteraction.h"
#include "vlkGen/kefWindow.h"
#include "vlkGen/zofStruc.h"

namespace vlkCellEd::testhooks {

SharedObjects sharedObjects() {
    const CellEdLibrary& lib = library();
    return {lib.Struc,           lib.Generic, std::dynamic_pointer_cast<platform::com::Object>(lib.Files),
            lib.UserInteraction, lib.Window,  lib.Crypt};
}

platform::Long factoryCount() { return library().factoryCount; }
std::shared_ptr<vlkGen::kefPlugInRec> libraryHost() { return library().host.lock(); }
std::shared_ptr<vlkGen::kefPlugInRec> hostFor(const HostedPlugIn* plugIn) { return HostFor(plugIn); }
platform::Text profile() { return library().profile; }
void noteLoggedOut() { NoteLoggedOut(); }
bool logoutMode() { return LogoutMode(); }
platform::Long busyPointerCount() { return vlk::common::BusyPointerCount(); }
void initConstants() { vlk::common::initConstVariables(); }
Text& login() { return library().login; }

void resetLibrary() { library() = CellEdLibrary{}; }

void setWindowService(std::shared_ptr<vlkGen::kefWindow> window) { library().Window = std::move(window); }
void setGenericService(std::shared_ptr<vlkGen::kefGeneric> generic) { library().Generic = std::move(generic); }

}  // namespace vlkCellEd::testhooks
