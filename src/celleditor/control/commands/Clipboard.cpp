// Copying and pasting the page's cells through the clipboard's plain text,
// and under the program's own format, which the desktop's clipboard carries
// as a type of its own.
#include <optional>
#include <vector>

#include "platform/forms/form/Clipboard.h"
#include "platform/forms/form/DragDrop.h"
#include "platform/win/desktop/Clipboard.h"
#include "src/celleditor/control/ctlCellEdit.h"
#include "src/celleditor/model/LibraryServices.h"
#include "src/celleditor/model/RecordAccess.h"
#include "src/celleditor/model/kefCell.h"
#include "src/common/Operation.h"
#include "vlkGen/kefFiles.h"
#include "vlkGen/zofStruc.h"

namespace vlkCellEd {

using namespace platform;
using vlk::common::Operation;

namespace {

// The cells' own format: the record as UTF-8, under a type name, which is
// what the desktop's clipboard offers it as.
constexpr char16_t CellsFormatName[] = u"application/x-veltmark-label-cells";

win::UINT cellsFormat() {
    static const win::UINT format = win::RegisterClipboardFormat(CellsFormatName);
    return format;
}

void putCells(const Text& cells) {
    if (!win::OpenClipboard(0)) return;
    const std::string bytes = toUtf8(cells);
    win::SetClipboardData(cellsFormat(), win::ClipboardBlock(bytes.begin(), bytes.end()));
    win::CloseClipboard();
}

// The record under the cells' own format, when the clipboard has it.
std::optional<Text> takeCells() {
    if (!win::IsClipboardFormatAvailable(cellsFormat()) || !win::OpenClipboard(0)) return std::nullopt;
    const auto block = win::GetClipboardData(cellsFormat());
    win::CloseClipboard();
    if (!block) return std::nullopt;
    return fromUtf8(std::string(block->begin(), block->end()));
}

}  // namespace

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
        putCells(cells);
    });
}

void ctlCellEdit::clpbPaste() {
    Operation op{ClassName, u"clpbPaste", [this] { raisePleaseTerminate(); }};
    op.step([&] {
        if (!designMode_) DesignMode(true);
    });
    op.step([&] { cellsDeleteAll(); });
    // The page's own scripts and background stay unless the clipboard's
    // record brings others: the page model's reader, which the label reader
    // needs as it is, empties what a record does not carry, and a copy
    // carries the background (in its UNC form) but never the scripts.
    kefCell& page = *pageCell_;
    struct Kept {
        TextView name;
        Text* member;
        Text value;
    } kept[] = {{u"PageScriptStart", &page.PageScriptStart, page.PageScriptStart},
                {u"PageScriptEnd", &page.PageScriptEnd, page.PageScriptEnd},
                {u"PageScriptStartAlways", &page.PageScriptStartAlways, page.PageScriptStartAlways},
                {u"PageScriptEndAlways", &page.PageScriptEndAlways, page.PageScriptEndAlways},
                {u"BackGroundPicture", &page.BackGroundPicture, page.BackGroundPicture}};
    Text record;
    op.step([&] {
        const std::optional<Text> own = takeCells();
        record = own ? *own : forms::TheClipboard()->GetText(forms::vbCFText);
        page.DeSerialize(record, Text());
    });
    op.step([&] {
        vlkGen::zofStruc& codec = services_->struc();
        const Text sameBackground = kept[4].value.empty() ? Text() : services_->files().FileUNCName(kept[4].value);
        for (Kept& k : kept) {
            const Text brought = records::field(codec, record, k.name);
            const bool own = k.member == &page.BackGroundPicture && brought == sameBackground;
            if (brought.empty() || own) *k.member = k.value;
        }
    });
}

bool ctlCellEdit::clpbCheckForCell() {
    Operation op{ClassName, u"clpbCheckForCell", [this] { raisePleaseTerminate(); }};
    bool result = false;
    op.step([&] {
        if (const std::optional<Text> own = takeCells()) {
            result = PageCell().isPageCell(*own);
            return;
        }
        auto clipboard = forms::TheClipboard();
        result = clipboard->GetFormat(forms::vbCFText) &&
                 PageCell().isPageCell(clipboard->GetText(forms::vbCFText));
    });
    return result;
}

}  // namespace vlkCellEd
