// Layout mode: the switch that applies it to cells, bars and windows, the
// plug-in's leaving of it, and the password lock in front of it. The lock
// lives in this client only: the server must refuse template saving on its
// own, since any host or page may send "userauthenticated".
#include "platform/base/text/Strings.h"
#include "platform/com/Dispatch.h"
#include "platform/forms/controls/PictureBox.h"
#include "platform/forms/hosted/ObjectWindowControl.h"
#include "platform/richtext/TextControl.h"
#include "src/celleditor/control/IgnoringErrors.h"
#include "src/celleditor/control/ctlCellEdit.h"
#include "src/celleditor/model/ServerCall.h"
#include "src/celleditor/model/UserRights.h"
#include "src/celleditor/model/kefCell.h"
#include "src/celleditor/model/kefCellEdModule.h"
#include "src/common/Host.h"
#include "src/common/Operation.h"
#include "vlkGen/kefCoolBar.h"
#include "vlkGen/kefCrypt.h"
#include "vlkGen/kefGlobal.h"
#include "vlkRights/RightsEnums.h"

namespace vlkCellEd {

using namespace platform;
using namespace platform::forms;
using vlk::common::Operation;

namespace {

constexpr TextView LayoutButton = u"layout";

// A server answer as the lock reads it: lower case, without the table
// strings' record separators.
Text lockAnswer(const Text& iAnswer) {
    Text out;
    for (char16_t c : LCase(iAnswer))
        if (c != u'\x03') out.push_back(c);
    return out;
}

}  // namespace

std::shared_ptr<vlkGen::kefCoolBar> ctlCellEdit::mainBar() const {
    return std::dynamic_pointer_cast<vlkGen::kefCoolBar>(toolbars_[0]);
}

void ctlCellEdit::layoutButton(Long iState, bool iRepaint) {
    auto bar = mainBar();
    if (!bar) return;
    ignoringErrors([&] { bar->ButtonStatus(Variant(Text(LayoutButton)), iState); });
    if (iRepaint) ignoringErrors([&] { bar->RePaintBar(); });
}

// The pressed bit alone: a click from the mouse arrives while the button
// still carries its mouse-over bit (status 3).
bool ctlCellEdit::layoutButtonPressed() const {
    auto bar = mainBar();
    if (!bar) return false;
    bool pressed = false;
    ignoringErrors([&] { pressed = (bar->ButtonStatus(Variant(Text(LayoutButton))) & 2) != 0; });
    return pressed;
}

void ctlCellEdit::DesignMode(bool value) {
    Operation op{ClassName, u"DesignMode", [this] { raisePleaseTerminate(); }};
    bool mode = value;
    if (mode && !UserHoldsRight(vlkRights::RightLayoutMode, 0)) {
        op.step([&] { ShowAccessDenied(); });
        layoutButton(0, true);
        return;
    }
    if (mode && !privSenderObjectPermisson(u"ctlCellEdit design")) {
        mode = false;
        layoutButton(0, true);
    }
    const bool changed = mode != designMode_;
    op.step([&] {
        if (!currentCell_) currentCell_ = viewRef(u"picCell", 0);
    });
    op.step([&] { cellsForAll(mode ? 5 : 6); });
    op.step([&] {
        if (mode && !browserEmbedded_) {
            showProperties();
            if (auto bar = std::dynamic_pointer_cast<vlkGen::kefCoolBar>(toolbars_[1]))
                bar->ButtonStatus(Variant(Text(u"select")), 2);
        } else if (!mode) {
            if (auto window = parts_.dialogs->Window(u"frmProperty")) window->Hide();
        }
    });
    op.step([&] {
        if (mode && !designMode_) layoutButton(2, true);
    });
    op.step([&] { picCellTools->Visible(mode); });
    op.step([&] {
        for (Control* c : allControls()) {
            if (c->Name() == u"RTF" && c->isArrayElement())
                static_cast<TextControlView*>(c)->textControl().setViewMode(mode ? 2 : 0);
        }
    });
    op.step([&] { framesShown_ = mode || (pageCell_ && !pageCell_->BackGroundPicture.empty()); });
    designMode_ = mode;
    // Layout mode's select tool moves and sizes text cells; typing into
    // them waits for the "write" tool (the keys went into the text, so
    // Delete and the arrows never reached the cell).
    op.step([&] { applyTextEditModes(); });
    op.step([&] { CtrlBorderAll(); });
    if (changed) op.step([&] { ResizeMe(); });
    op.step([&] { ShowToolBar(); });
    if (mode) op.step([&] { ReBuildCellList(); });
    op.step([&] { SwapToCtl(nullptr); });
    op.step([&] { SetGripPos(nullptr); });
}

void ctlCellEdit::DeActivate() {
    Operation op{ClassName, u"DeActivate", [this] { raisePleaseTerminate(); }};
    op.step([&] { DesignMode(false); });
    layoutButton(0, true);
    op.step([&] {
        if (auto window = parts_.dialogs->Window(u"frmProperty")) window->Hide();
    });
    op.step([&] { HideFXProperties(); });
}

// Opens the lock for one call. Any answer the editor cannot read as
// "no password" or "right password" keeps it closed, so that a lost
// connection, a logout or a server error never opens it.
bool ctlCellEdit::unlockLayout(Operation& op) {
    bool open = false;
    op.step([&] { open = lockAnswer(callDataServer(u"passwords existbrindlet")) == u"false"; });
    if (open || op.left()) return open && !op.left();
    std::shared_ptr<Form> dialog;
    op.step([&] {
        dialog = parts_.dialogs->Create(u"dlgPasswords");
        const ObjectRef window = dialog;
        com::invoke(window, u"init", com::VbMethod, {Variant(Text(u"Layout Modus aktivieren"))});
        dialog->Show(vbModal);
    });
    const ObjectRef window = dialog;
    bool ok = false;
    op.step([&] { ok = window && com::invoke(window, u"Status", com::VbGet).toLong() != 0; });
    Text hash;
    bool remember = false;
    if (ok) {
        op.step([&] {
            const Text password = com::invoke(window, u"Password", com::VbGet).toText();
            hash = library().Crypt->CreateHashCode(password, vlkGen::CALG_KEF, true);
            remember = com::invoke(window, u"RememberPassword", com::VbGet).toBool();
        });
        Text answer;
        op.step([&] { answer = lockAnswer(callDataServer(u"passwords verifybrindlet " + hash)); });
        const bool wrong = answer.empty() || answer == u"false" || answer.starts_with(u"login failed");
        if (op.left()) {
        } else if (wrong) {
            op.step([&] { vlk::common::host::messageBox(u"Das eingegebene Passwort ist nicht korrekt", Text(), 0); });
        } else {
            open = true;
            if (remember) {
                layoutAuthenticated_ = true;
                op.step([&] {
                    Text message = u"userauthenticated", type;
                    if (auto h = host()) h->SendEvent(message, type);
                });
            }
        }
    }
    if (dialog) ignoringErrors([&] { parts_.dialogs->Release(u"dlgPasswords"); });
    return open && !op.left();
}

void ctlCellEdit::layoutLockCommand(TextView iCommand) {
    Operation op{ClassName, u"Action", [this] { raisePleaseTerminate(); }};
    if (iCommand == LayoutButton) {
        const bool pressed = layoutButtonPressed();
        if (pressed && !layoutAuthenticated_ && !unlockLayout(op)) {
            layoutButton(0, true);
            return;
        }
        op.step([&] { cellsForMarked(4); });
        op.step([&] { propertyCtrlIndex(-1); });
        op.step([&] { DesignMode(pressed); });
        op.step([&] { SwapToCtl(nullptr); });
        return;
    }
    // "page newtemplate"
    if (!layoutAuthenticated_ && !unlockLayout(op)) return;
    bool allowed = false;
    op.step([&] { allowed = privSenderObjectPermisson(u"ctlCellEdit new template"); });
    if (!allowed) return;
    op.step([&] { documents_->SaveIfChanged(); });
    op.step([&] { documents_->NewPage(false); });
    op.step([&] { mPageSetupDlg(false, true); });
    ObjectRef none;
    op.step([&] { Action(u"zoom page", none, Text()); });
}

}  // namespace vlkCellEd
