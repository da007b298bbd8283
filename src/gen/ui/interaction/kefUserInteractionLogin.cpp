// kefUserInteraction's login prompt (one per object at a time, with the last
// user of each login context in the product's machine settings), its key
// state and the about box that was never built.
#include <memory>

#include "platform/base/errors/Error.h"
#include "platform/forms/controls/TextBox.h"
#include "platform/system/System.h"
#include "platform/win/dialogs/Dialogs.h"
#include "platform/win/messages/Input.h"
#include "platform/win/messages/Message.h"
#include "src/common/modDebugger.h"
#include "src/gen/core/modGeneric.h"
#include "src/gen/ports/SharedObjects.h"
#include "src/gen/ui/SkipOnFailure.h"
#include "src/gen/ui/interaction/frmLogin.h"
#include "vlkGen/kefRegistry.h"
#include "vlkGen/kefUserInteraction.h"

namespace vlkGen {

using detail::attempt;

namespace {

constexpr char16_t LastUserValue[] = u"LastUser";
// How often a call waiting for another thread's prompt looks at the mark.
constexpr platform::win::UINT LoginLookMs = 100;

}  // namespace

bool kefUserInteraction::KeyPressed(Long pVK) const {
    return (platform::win::GetAsyncKeyState(pVK) & 0x8000) != 0;
}

void kefUserInteraction::AboutInfo(const Text&) {
    platform::raise(platform::err::NotImplemented, u"kefGeneric",
                    u"not implemented: AboutInfo(Optional pAppTitle As String)");
}

bool kefUserInteraction::LogIn(const Text& pTitle, Text& bkUser, Text& bkPasswd, const Text& pLoginContext) {
    const std::uint32_t thread = platform::system::currentThreadId();
    // A second prompt asked for from inside the wait of this object's open
    // prompt, on the same thread, can only start at once: the open one
    // cannot end before the call that interrupted it returns.
    const bool nested = loginBusy_ && loginThread_ == thread;
    if (!nested) {
        // A prompt of this object open on another thread: the call waits as
        // every wait of the toolkit does, in the modal loop, where a timer
        // of this thread has it look at the mark again (nothing from the
        // other thread wakes it). An application that quits meanwhile gets
        // no prompt.
        bool open = false;
        while (!loginBusy_.compare_exchange_strong(open, true)) {
            open = false;
            bool quitting = false;
            const platform::win::UINT_PTR look = platform::win::SetTimer(0, 0, LoginLookMs, nullptr);
            attempt([&] { quitting = !platform::win::RunModalLoop([&] { return !loginBusy_; }); });
            platform::win::KillTimer(0, look);
            if (quitting) return false;
        }
        loginThread_ = thread;
    }
    struct Unbusy {
        kefUserInteraction& self;
        bool nested;
        ~Unbusy() {
            if (!nested) {
                self.loginBusy_ = false;
                self.loginThread_ = 0;
            }
        }
    } unbusy{*this, nested};

    // The shared settings object carries the host's setting base; without
    // it (the library never started, or ended) nothing is read or kept.
    const std::shared_ptr<kefRegistry> registry = shared().Registry;
    bool succeeded = false;
    std::shared_ptr<frmLogin> form;
    attempt([&] { form = std::make_shared<frmLogin>(); });
    if (bkUser.empty() && registry) attempt([&] { bkUser = registry->GetMyValue(LastUserValue, pLoginContext); });
    if (form) {
        // The boxes are filled before the prompt loads, so its activation
        // already sees the user name.
        form->title = pTitle;
        attempt([&] { form->userName().Text_(bkUser); });
        attempt([&] { form->password().Text_(bkPasswd); });
        auto screen = platform::forms::TheScreen();
        platform::Integer pointer = 0;
        attempt([&] { pointer = screen->MousePointer(); });
        attempt([&] { screen->MousePointer(platform::win::vbDefault); });
        attempt([&] {
            form->Show();
            platform::win::BeginModalWindow(form.get());
            struct EndWait {
                frmLogin* form;
                ~EndWait() { platform::win::EndModalWindow(form); }
            } endWait{form.get()};
            platform::win::RunModalLoop([&] { return !form->loaded() || !form->Visible(); });
        });
        attempt([&] { screen->MousePointer(pointer); });
        if (form->LoginSucceeded) {
            attempt([&] {
                bkUser = form->userName().Text_();
                bkPasswd = form->password().Text_();
                succeeded = true;
            });
        }
    }
    if (registry) attempt([&] { registry->SetMyValue(LastUserValue, bkUser, 1, pLoginContext, false); });
    // The trace names the user and the outcome; the password stays with the caller.
    attempt([&] {
        vlk::common::TraceProcedure(u"kefUserInteraction.LogIn context \"" + pLoginContext + u"\" user \"" + bkUser +
                                    (succeeded ? u"\" confirmed" : u"\" not confirmed"));
    });
    if (form) attempt([&] { form->Unload(); });
    return succeeded;
}

}  // namespace vlkGen
