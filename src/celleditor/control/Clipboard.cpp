// Copying and pasting the page's cells through the clipboard's plain text.
#include "platform/forms/Clipboard.h"
#include "platform/forms/DragDrop.h"
#include "src/celleditor/control/ctlCellEdit.h"
#include "src/celleditor/model/kefCell.h"
#include "src/common/Operation.h"

namespace vlkCellEd {

using namespace platform;
using vlk::common::Operation;

void ctlCellEdit::clpbCopy() {}
void ctlCellEdit::clpbPaste() {}

bool ctlCellEdit::clpbCheckForCell() {
    Operation op{ClassName, u"clpbCheckForCell", [this] { raisePleaseTerminate(); }};
    bool result = false;
    op.step([&] {
        auto clipboard = forms::TheClipboard();
        result = clipboard->GetFormat(forms::vbCFText) &&
                 PageCell().isPageCell(clipboard->GetText(forms::vbCFText));
    });
    return result;
}

}  // namespace vlkCellEd
