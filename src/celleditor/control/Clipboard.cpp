// Copying and pasting the page's cells through the clipboard's plain text.
#include <vector>

#include "platform/forms/Clipboard.h"
#include "platform/forms/DragDrop.h"
#include "src/celleditor/control/ctlCellEdit.h"
#include "src/celleditor/model/kefCell.h"
#include "src/common/Operation.h"

namespace vlkCellEd {

using namespace platform;
using vlk::common::Operation;

void ctlCellEdit::clpbCopy() {
    Operation op{ClassName, u"clpbCopy", [this] { raisePleaseTerminate(); }};
    Text cells;
    std::vector<forms::Control*> views;
    op.step([&] { views = controlArray(u"picCell")->elements(); });
    for (forms::Control* view : views) {
        if (op.left()) break;
        op.step([&] {
            const Long index = pageCell_->CellIndex(viewRef(u"picCell", view->Index()), Text());
            // A view without a cell (the spare first element) would write the
            // whole page again under numbers of its own, and a paste would
            // then bring every cell twice.
            if (index >= 0) pageCell_->Serialize(cells, index, 3, false);
        });
    }
    op.step([&] {
        auto clipboard = forms::TheClipboard();
        clipboard->Clear();
        clipboard->SetText(cells, forms::vbCFText);
    });
}

void ctlCellEdit::clpbPaste() {
    Operation op{ClassName, u"clpbPaste", [this] { raisePleaseTerminate(); }};
    op.step([&] {
        if (!designMode_) DesignMode(true);
    });
    op.step([&] { cellsDeleteAll(); });
    op.step([&] { pageCell_->DeSerialize(forms::TheClipboard()->GetText(forms::vbCFText), Text()); });
}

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
