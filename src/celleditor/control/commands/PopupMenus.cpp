// The editor's popup menus at the mouse (a cell's menu, any stored menu,
// the pictogram menu), their end, and the list of the label files used
// last, kept as entries of the "edit" menu and written to the settings when
// the plug-in ends.
#include <algorithm>

#include "platform/base/conversion/Conversions.h"
#include "platform/base/text/Strings.h"
#include "platform/forms/Forms.h"
#include "platform/forms/lists/ImageList.h"
#include "src/celleditor/control/IgnoringErrors.h"
#include "src/celleditor/control/ctlCellEdit.h"
#include "src/celleditor/model/LibraryServices.h"
#include "src/celleditor/model/ServerCall.h"
#include "src/celleditor/model/kefCell.h"
#include "src/celleditor/model/kefCellEdModule.h"
#include "src/celleditor/model/kefCellEdModuleMenus.h"
#include "src/common/Operation.h"
#include "src/common/vlkFileUtility.h"
#include "src/gen/registry/vlkRegistry.h"
#include "src/gen/ui/windows/PointerScope.h"
#include "vlkCellEd/OutsideClasses.h"
#include "vlkGen/kefFiles.h"
#include "vlkGen/kefMenu.h"

namespace vlkCellEd {

using namespace platform;
using vlk::common::Operation;

namespace {

constexpr Long AtMouse = 0xFFFFFF;
constexpr Long RecentSlots = 5;
constexpr Long RecentIcon = 13;

Variant key(TextView k) { return Variant(Text(k)); }

void setEnabled(vlkGen::kefMenu& menu, TextView k, bool on) {
    Variant args[] = {key(k), Variant(on)};
    menu.let_Enabled(args);
}

// Shows the menu at the mouse, keeping to the left and avoiding nothing,
// and answers the chosen item's key; a menu without items counts as
// dismissed.
Text chosenKey(vlkGen::kefMenu& menu) {
    Variant at[] = {Variant(AtMouse), Variant(AtMouse), Variant(Long(0)), Variant(Long(0)),
                    Variant(Long(0)), Variant(Long(0)), Variant(true)};
    const Long chosen = menu.ShowPopupMenu(at).toLong();
    if (chosen == 0) return {};
    Variant item[] = {Variant(chosen)};
    return menu.ItemKey(item).toText();
}

void restore(vlkGen::kefMenu& menu, const Text& name) {
    Variant args[] = {Variant(name)};
    menu.Restore(args);
}

// The same file: Windows-form paths are compared without regard to case,
// native ones exactly.
bool sameFile(const Text& a, const Text& b) {
    const auto native = [](const Text& p) { return !p.empty() && p.front() == u'/'; };
    return native(a) || native(b) ? a == b : equalsNoCase(a, b);
}

Text entryCaption(Long slot, const Text& path) {
    return u"&" + CStr(slot) + u" " + vlk::common::vlkFileUtility().FileName(path);
}

}  // namespace

std::shared_ptr<vlkGen::kefMenu> ctlCellEdit::mainMenu() const {
    return std::dynamic_pointer_cast<vlkGen::kefMenu>(menu_);
}

std::shared_ptr<vlkGen::kefMenu> ctlCellEdit::PictogramMenu() {
    return std::dynamic_pointer_cast<vlkGen::kefMenu>(pictogramMenu_);
}

void ctlCellEdit::initMenus() {
    MenuSources sources;
    sources.text = [this](Long id) { return privSenderObjectLaguageGetString(id); };
    sources.ask = [](const Text& question) { return callDataServer(question); };
    if (auto menu = mainMenu()) {
        initMenu(*menu, hWnd(), imlMenue->shared_from_this(), sources);
        // Checked items without an icon of their own show the check mark.
        ignoringErrors([&] {
            Variant tick[] = {Variant(imlMenue->listImages()->Item(Variant(Text(u"tick")))->Index() - 1)};
            menu->let_TickIconIndex(tick);
        });
    }
    if (auto menu = PictogramMenu())
        initPictogramMenu(*menu, Long(fraMarketting->hWnd()), imlMenuPictogram->shared_from_this());
}

void ctlCellEdit::makePopupMenu(const ObjectRef& iControl, Long iKind) {
    Operation op{ClassName, u"makePopupMenu", [this] { raisePleaseTerminate(); }};
    op.step([&] { cellsForMarked(4); });
    op.step([&] { SwapToCtl(iControl); });
    Text name;
    switch (iKind) {
        case idPic: name = u"Picture"; break;
        case idTxt: name = u"Text"; break;
        case idBarCode: name = u"BarCode"; break;
        case idFXText: name = u"FXText"; break;
        default: return;  // other kinds have no menu
    }
    if (designMode_) name = u"design" + name;
    op.step([&] {
        // The chosen command may delete or replace the cell; what it hands
        // back becomes the current cell.
        const ObjectRef shown = currentCell_;
        ObjectRef control = shown;
        privPopupMenu(name, control);
        if (control != shown) SwapToCtl(control);
    });
}

void ctlCellEdit::privPopupMenu(const Text& iMenuName) {
    ObjectRef none;
    privPopupMenu(iMenuName, none);
}

void ctlCellEdit::privPopupMenu(const Text& iMenuName, ObjectRef& ioControl) {
    Operation op{ClassName, u"privPopupMenu", [this] { raisePleaseTerminate(); }};
    // The default pointer while the menu is shown, whatever happens meanwhile.
    const vlkGen::PointerScope pointer;
    const auto menu = mainMenu();
    if (iMenuName.empty() || !menu) return;
    Text chosen;
    op.step([&] {
        restore(*menu, iMenuName);
        if (iMenuName == u"edit") captionRecentEntries(*menu);
    });
    op.step([&] {
        setEnabled(*menu, u"paste", clpbCheckForCell());
        setEnabled(*menu, u"copy", ioControl != nullptr);
        setEnabled(*menu, u"page caption", designMode_);
    });
    op.step([&] { chosen = chosenKey(*menu); });
    // The command runs after the menu has closed.
    op.step([&] { Action(chosen, ioControl, Text()); });
}

Text ctlCellEdit::privPopupPictogramMenu(const Text& iMenuName) {
    Text chosen;
    Operation op{ClassName, u"privPopupPictogramMenu", [this] { raisePleaseTerminate(); }};
    // The default pointer while the menu is shown, whatever happens meanwhile.
    const vlkGen::PointerScope pointer;
    const auto menu = PictogramMenu();
    if (iMenuName.empty() || !menu) return chosen;
    // A name without a stored menu shows the items the panel just built.
    op.step([&] { restore(*menu, iMenuName); });
    op.step([&] { chosen = chosenKey(*menu); });
    return chosen;
}

void ctlCellEdit::termMenu() {
    Operation op{ClassName, u"termMenu", [this] { raisePleaseTerminate(); }};
    menu_.reset();
    pictogramMenu_.reset();
    op.step([&] {
        if (printList_) printList_->Terminate();
    });
    printList_.reset();
}

// ---------------------------------------------------------------- recent files

Text ctlCellEdit::filelstEntry(Long n) {
    return n >= 1 && n <= RecentSlots ? recentFiles_[n - 1].path : Text();
}

void ctlCellEdit::filelstInsert(const Text& iPath, Long iMaxEntries) {
    const Long most = std::min(iMaxEntries, RecentSlots);
    const auto menu = mainMenu();
    if (most < 1 || !menu) return;
    Operation op{ClassName, u"filelstInsert", [this] { raisePleaseTerminate(); }};
    const auto slot = [this](Long n) -> RecentFile& { return recentFiles_[n - 1]; };
    Long used = 0;
    for (Long j = 1; j <= most; ++j)
        if (slot(j).item != 0) used = j;
    op.step([&] { restore(*menu, u"edit"); });
    Long n = 0;
    for (Long j = 1; j <= used && n == 0; ++j)
        if (sameFile(slot(j).path, iPath)) n = j;
    if (n == 0) {
        if (used < most) {
            n = used + 1;
            op.step([&] {
                Variant args[] = {Variant(Text(u" ")),    Variant(Text()), Variant(Long(0)), key(u"recent"),
                                  Variant(RecentIcon),    Variant(false),  Variant(true),
                                  Variant(u"recent " + CStr(n))};
                slot(n).item = menu->AddItem(args).toLong();
            });
            if (slot(n).item == 0) return;
        } else {
            n = most;
        }
    }
    for (Long j = n - 1; j >= 1; --j) slot(j + 1).path = slot(j).path;
    slot(1).path = iPath;
    op.step([&] { captionRecentEntries(*menu); });
    op.step([&] {
        Variant args[] = {key(u"edit")};
        menu->Store(args);
    });
}

// The menu object gives a restored item back the caption it was added
// with, so the entries get theirs from the list after every restore.
void ctlCellEdit::captionRecentEntries(vlkGen::kefMenu& ioMenu) {
    for (Long n = 1; n <= RecentSlots; ++n) {
        const RecentFile& slot = recentFiles_[n - 1];
        if (slot.item == 0) continue;
        Variant args[] = {Variant(slot.item), Variant(entryCaption(n, slot.path))};
        ioMenu.let_Caption(args);
    }
}

void ctlCellEdit::filelstSave() {
    Long written = 0;
    for (const RecentFile& slot : recentFiles_) {
        bool exists = false;
        ignoringErrors([&] { exists = !slot.path.empty() && services_->files().FileExist(slot.path); });
        if (!exists) continue;
        // A write that fails still uses up its number.
        ignoringErrors([&] {
            GenRegistry()->LetValue(u"recent" + CStr(written), Text(), CellEdKey, vlk::VLKREGISTRYWRITEBACK::Std,
                                    vlk::VLKREGISTRYMAINKEYS::Std, nullptr, nullptr, slot.path);
        });
        ++written;
    }
}

}  // namespace vlkCellEd
