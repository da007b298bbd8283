// The layout password prompt on the forms toolkit. Nothing here keeps,
// compares or reports the password: the box is its only holder, the box
// never copies it to the clipboard, and unloading empties it.
#include "src/celleditor/dialogs/layout/dlgPasswords.h"

#include "platform/com/Dispatch.h"
#include "platform/forms/controls/TextBox.h"
#include "src/celleditor/dialogs/parts/DialogLayout.h"
#include "src/celleditor/dialogs/parts/WindowServices.h"
#include "src/common/Operation.h"
#include "vlkGen/kefWindow.h"

namespace vlkCellEd {

namespace forms = platform::forms;
using platform::Integer;
using platform::Text;
using vlk::common::Operation;

namespace {

constexpr platform::gdi::OLE_COLOR PasswordsWindowColour = 0xE0E0E0;

}  // namespace

dlgPasswords::dlgPasswords()
    : Form(u"dlgPasswords"),
      lblPassword(placed(add<forms::Label>(u"lblPassword"), 120, 180, 1095, 255, u"Passwort :")),
      txtPassword(placed(add<forms::TextBox>(u"txtPassword"), 1260, 120, 3135, 315)),
      // Under the label and as long as the line: its caption is longer than
      // the password box.
      chkRememberPassword(placed(add<forms::CheckBox>(u"chkRememberPassword"), 120, 540, 4275, 255,
                                 u"&Freischaltung bis zum n\u00E4chsten Programmstart")),
      OKButton(placed(add<forms::CommandButton>(u"OKButton"), 1800, 1020, 1215, 375, u"&Ok")),
      CancelButton(placed(add<forms::CommandButton>(u"CancelButton"), 3180, 1020, 1215, 375, u"&Abbrechen")) {
    Caption(u"Dialog Caption");
    BorderStyle(forms::vbFixedDialog);
    MinButton(false);
    MaxButton(false);
    ShowInTaskbar(false);
    StartUpPosition(forms::vbStartUpManual);
    BackColor(PasswordsWindowColour);
    Width(4635);
    Height(1935);
    lblPassword.BackStyle(forms::vbTransparent);
    txtPassword.PasswordChar(u"*");
    chkRememberPassword.BackColor(PasswordsWindowColour);
    // Enter confirms; with no cancel button, Escape leaves the prompt open.
    OKButton.Default(true);
}

dlgPasswords::~dlgPasswords() {
    unloadAtEnd(*this);
}

void dlgPasswords::init(const Text& iCaption) {
    Operation op{u"dlgPasswords", u"init"};
    op.step([&] { txtPassword.Text_({}); });
    op.step([&] { chkRememberPassword.Value(forms::vbUnchecked); });
    op.step([&] { Caption(iCaption); });
}

Text dlgPasswords::Password() const { return txtPassword.Text_(); }

bool dlgPasswords::RememberPassword() const {
    bool ticked = false;
    Operation op{u"dlgPasswords", u"RememberPassword"};
    op.step([&] { ticked = chkRememberPassword.Value() == forms::vbChecked; });
    return ticked;
}

void dlgPasswords::Form_Load() {
    Operation op{u"dlgPasswords", u"Form_Load"};
    op.step([&] { windowServices()->FormPosLoad(shared_from_this()); });
}

void dlgPasswords::Form_QueryUnload(Integer&, Integer unloadMode) {
    // The close box answers as "&Abbrechen" does, also in a window that was
    // confirmed before.
    if (unloadMode == forms::vbFormControlMenu) status_ = 0;
}

void dlgPasswords::Form_Unload(Integer&) {
    Operation op{u"dlgPasswords", u"Form_Unload"};
    op.step([&] { windowServices()->FormPosSave(shared_from_this()); });
    txtPassword.Text_({});
}

void dlgPasswords::Control_Click(forms::Control& sender) {
    if (&sender == &OKButton) {
        status_ = 1;
        Hide();
    } else if (&sender == &CancelButton) {
        status_ = 0;
        Hide();
    }
}

const platform::com::DispatchTable* dlgPasswords::dispatchTable() const noexcept {
    using namespace platform::com;
    using D = dlgPasswords;
    static const DispatchTable table = [](const DispatchTable& form) {
        auto all = form.members();
        const std::initializer_list<Member<D>> own = {
            {u"init", VbMethod, [](D& d, Args a) { d.init(a[0].toText()); }, 1},
            {u"Password", VbGet, [](D& d) { return platform::Variant(d.Password()); }},
            {u"RememberPassword", VbGet, [](D& d) { return platform::Variant(d.RememberPassword()); }},
            {u"Status", VbGet, [](D& d) { return platform::Variant(d.Status()); }},
        };
        all.insert(all.end(), own.begin(), own.end());
        return DispatchTable(u"dlgPasswords", std::move(all));
    }(*Form::dispatchTable());
    return &table;
}

}  // namespace vlkCellEd
