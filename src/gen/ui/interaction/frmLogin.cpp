// The login prompt of kefUserInteraction.LogIn: a form of the toolkit that
// shows itself centred and top-most while it loads and only hides when the
// user answers, so the caller can still read both boxes.
#include "src/gen/ui/interaction/frmLogin.h"

#include "platform/forms/controls/TextBox.h"
#include "platform/win/windows/Window.h"
#include "src/gen/core/modGeneric.h"
#include "src/gen/ports/Language.h"
#include "src/gen/ports/SharedObjects.h"
#include "src/gen/ui/SkipOnFailure.h"
#include "vlkGen/kefControl.h"
#include "vlkGen/kefWindow.h"

namespace vlkGen {

namespace forms = platform::forms;
using detail::attempt;
using platform::Integer;

namespace {

std::shared_ptr<kefWindow> loginWindowHelpers() { return WindowOrNew(); }

platform::ObjectRef objectOf(forms::Control& control) {
    return std::static_pointer_cast<platform::com::Object>(control.shared_from_this());
}

}  // namespace

frmLogin::frmLogin() : Form(u"frmLogin") {
    BorderStyle(forms::vbFixedDialog);
    MinButton(false);
    MaxButton(false);
    ShowInTaskbar(false);
    Width(3750);
    Height(1545);
    // Tab order follows creation: user name, password, OK, Cancel.
    add<forms::Label>(u"lblLabels", nullptr, 0).Move(105, 90, 1035, 240);
    add<forms::TextBox>(u"txtUserName").Move(1170, 60, 2445, 315);
    add<forms::Label>(u"lblLabels", nullptr, 1).Move(105, 450, 1035, 240);
    auto& password = add<forms::TextBox>(u"txtPassword");
    password.Move(1170, 420, 2445, 315);
    password.PasswordChar(u"*");
    auto& ok = add<forms::CommandButton>(u"cmdOK");
    ok.Move(1170, 795, 1140, 345);
    ok.Default(true);
    auto& cancel = add<forms::CommandButton>(u"cmdCancel");
    cancel.Move(2475, 795, 1140, 345);
    cancel.Cancel(true);
    auto& timer = add<forms::Timer>(u"Timer1");
    timer.Interval(2000);
}

forms::TextBox& frmLogin::userName() const { return static_cast<forms::TextBox&>(control(u"txtUserName")); }
forms::TextBox& frmLogin::password() const { return static_cast<forms::TextBox&>(control(u"txtPassword")); }

// Every step of the prompt goes on when one fails: a missing language text
// or input-control manager must not keep the user from logging in.
void frmLogin::Form_Load() {
    attempt([&] { Caption(title.empty() ? LanguageText(3457) : title); });
    attempt([&] { control(u"cmdOK").Caption(LanguageText(3458)); });
    attempt([&] { control(u"cmdCancel").Caption(LanguageText(3459)); });
    attempt([&] { control(u"lblLabels", 0).Caption(LanguageText(3460)); });
    attempt([&] { control(u"lblLabels", 1).Caption(LanguageText(3461)); });
    attempt([&] { registerBoxes(true); });
    attempt([&] { Visible(true); });
    attempt([&] {
        auto window = loginWindowHelpers();
        window->CenterForm(static_cast<platform::Long>(hWnd()), 0);
        window->WindowTopmost(static_cast<platform::Long>(hWnd()), TopMostSystem);
    });
}

void frmLogin::Form_Activate() {
    attempt([&] {
        if (userName().Text_().empty()) userName().SetFocus();
        else password().SetFocus();
    });
}

void frmLogin::Form_Unload(Integer& /*cancel*/) {
    attempt([&] {
        platform::win::SetWindowLongPtr(hWnd(), platform::win::GWL_HWNDPARENT, 0);
    });
    attempt([&] { registerBoxes(false); });
}

void frmLogin::Control_Click(forms::Control& sender) {
    if (sender.Name() == u"cmdOK") {
        if (password().Text_().empty()) {
            attempt([&] { password().SetFocus(); });
            return;
        }
        LoginSucceeded = true;
        Hide();
    } else if (sender.Name() == u"cmdCancel") {
        LoginSucceeded = false;
        Hide();
    }
}

void frmLogin::Control_GotFocus(forms::Control& sender) {
    if (sender.Name() == u"txtUserName" || sender.Name() == u"txtPassword")
        attempt([&] { loginWindowHelpers()->ControlSelectText(objectOf(sender)); });
}

void frmLogin::Timer_Timer(forms::Control& /*sender*/) {
    if (gen().terminating) Unload();
}

void frmLogin::registerBoxes(bool add) {
    if (add == registered_) return;
    registered_ = add;
    const std::shared_ptr<kefControl>& manager = shared().Control;
    if (!manager) return;
    for (forms::Control* box : {static_cast<forms::Control*>(&userName()), static_cast<forms::Control*>(&password())}) {
        attempt([&] {
            if (add) {
                Text inputType;
                bool noTabShift = false;
                manager->Add(objectOf(*box), inputType, noTabShift);
            } else {
                manager->Remove(objectOf(*box));
            }
        });
    }
}

}  // namespace vlkGen
