// The HTML notices of the user-interaction class. Caller text is never
// code: it is written into a page of the script-free browser, and only an
// address that is plainly "http://" is navigated to; any other scheme is
// shown as text.
#include "platform/base/errors/Error.h"
#include "platform/base/text/Strings.h"
#include "platform/forms/hosted/WebBrowser.h"
#include "platform/win/messages/Message.h"
#include "src/gen/core/modGeneric.h"
#include "src/gen/ports/SharedObjects.h"
#include "src/gen/struc/StrucText.h"
#include "src/gen/ui/UiForms.h"
#include "src/gen/ui/interaction/frmHTML.h"
#include "vlkGen/kefUserInteraction.h"
#include "vlkGen/kefWindow.h"

namespace vlkGen {

namespace forms = platform::forms;

namespace {

bool isAddress(const Text& text) { return platform::startsWithNoCase(text, u"http://"); }

Text pageAround(const Text& text, const Text& title) {
    return u"<HTML><HEAD><TITLE>" + title + u"</TITLE></HEAD><BODY><FONT face=\"MS Sans Serif\">" +
           platform::Replace(text, u"\r\n", u"<br>") + u"</FONT></BODY></HTML>";
}

template <class F>
void ignoringErrors(F&& step) {
    try {
        step();
    } catch (const std::exception&) {
    }
}

thread_local bool waitTooLong = false;
void onWaitTooLong(platform::win::HWND, platform::win::UINT, platform::win::UINT_PTR, platform::win::DWORD) {
    waitTooLong = true;
}

// The page to write into is there once the first navigation ended. A step
// that handles nothing while still busy would wait for ever; an engine on
// the screen, though, loads between messages, so then the loop waits for
// its news, for a bounded time.
void waitWhileBusy(forms::WebBrowser& browser) {
    while (browser.Busy() && platform::win::DoEvents() > 0) {
    }
    if (!browser.Busy()) return;
    waitTooLong = false;
    const auto timer = platform::win::SetTimer(0, 0, 10000, &onWaitTooLong);
    if (!timer) return;  // without its bound the wait could last for ever
    // Another handler's error may come out of the loop: the timer must not
    // outlive this wait and cut a later one short.
    struct Killing {
        platform::win::UINT_PTR timer;
        ~Killing() { platform::win::KillTimer(0, timer); }
    } killing{timer};
    platform::win::RunModalLoop([&] { return !browser.Busy() || waitTooLong; });
}

}  // namespace

void kefUserInteraction::HTMLBox(const Text& pHTML, const Text& pTitle) {
    Text title = pTitle;
    HTMLBox2(pHTML, title);
}

void kefUserInteraction::HTMLBox2(const Text& pHTML, Text& pTitle, Long iLeft, Long iTop, Long iWidth, Long iHeight,
                                  bool iModal) {
    UiForms& m = uiForms();
    if (pHTML.empty()) {
        if (m.HTML && m.HTML->Loaded() && m.HTML->Visible()) m.HTML->Hide();
        return;
    }
    const bool address = isAddress(pHTML);
    const Text page =
        address || platform::InStr(pHTML, u"<HTML>", platform::vbTextCompare) > 0 ? pHTML : pageAround(pHTML, pTitle);
    if (!m.HTML) m.HTML = std::make_shared<frmHTML>();
    const std::shared_ptr<frmHTML> form = m.HTML;  // kept while its loops run
    if (pTitle.empty()) pTitle = detail::ReadField(detail::CodecSettings{}, page, u"HTML\\HEAD\\TITLE");
    form->HTML(pHTML);
    form->Caption(pTitle);
    form->Load();
    if (form->Loaded()) {
        forms::WebBrowser& browser = form->WebBrowser1();
        if (address) {
            form->Navigate(pHTML);
        } else {
            waitWhileBusy(browser);
            if (auto document = browser.Document()) {
                document->write(page);
                document->close();
            }
        }
    }
    ignoringErrors([&] {
        if (iWidth >= 0) form->Width(static_cast<platform::Single>(iWidth));
        if (iHeight >= 0) form->Height(static_cast<platform::Single>(iHeight));
    });
    ignoringErrors([&] {
        auto window = WindowOrNew();
        window->CenterForm(static_cast<Long>(form->hWnd()), LookupGenericHWnd(u"MainWindow"));
    });
    ignoringErrors([&] {
        if (iLeft >= 0) form->Left(static_cast<platform::Single>(iLeft));
        if (iTop >= 0) form->Top(static_cast<platform::Single>(iTop));
    });
    try {
        form->Show(iModal ? forms::vbModal : forms::vbModeless);
    } catch (const platform::Error& e) {
        // Already shown, or a modal window waits: then only a modal show can
        // follow.
        if (e.number() == 400 || e.number() == 401) ignoringErrors([&] { form->Show(forms::vbModal); });
    } catch (const std::exception&) {
    }
}

}  // namespace vlkGen
