// The notice that the current user lacks full access to a folder or a
// registry key. It is a modal dialog of the window core of its own kind, so
// the dialog user (a person, or a test's script) sees which resource it is.
#include "platform/win/Constants.h"
#include "platform/win/Dialogs.h"
#include "src/gen/core/modGeneric.h"

namespace vlkGen {

void ShowMissingAccessRights(Long context, const Text& resourceName) {
    using namespace platform::win;
    DialogRequest request;
    request.kind = u"MissingAccessRights";
    request.text = resourceName;
    request.style = MB_OK | MB_ICONEXCLAMATION | MB_TOPMOST;
    request.defaultResult = IDOK;
    request.details = {{u"Context", context == 1 ? Text(u"RegistryKey") : Text(u"Folder")}};
    ShowDialog(request);
}

}  // namespace vlkGen
