#include "src/celleditor/dialogs/EditorWindows.h"

#include "src/celleditor/dialogs/dlgAbstand.h"
#include "src/celleditor/dialogs/dlgPasswords.h"
#include "src/celleditor/dialogs/frmLableAdmin.h"

namespace vlkCellEd {

std::shared_ptr<platform::forms::Form> NewEditorWindow(platform::TextView iName) {
    if (iName == u"dlgAbstand") return std::make_shared<dlgAbstand>();
    if (iName == u"dlgPasswords") return std::make_shared<dlgPasswords>();
    if (iName == u"frmLableAdmin") return std::make_shared<frmLableAdmin>();
    return nullptr;
}

}  // namespace vlkCellEd
