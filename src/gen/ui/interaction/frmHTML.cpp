// The shared HTML message window. Its context menu and the end of dragging
// are done on the browser's own windows: the host window and each page's
// document window get our procedures, installed directly, because the
// browser makes a new document window with every page and the subclassing
// service would have to follow it anyway.
#include "src/gen/ui/interaction/frmHTML.h"

#include <algorithm>

#include "platform/forms/form/Menu.h"
#include "platform/forms/hosted/WebBrowser.h"
#include "platform/win/messages/Input.h"
#include "platform/win/messages/Message.h"
#include "platform/win/windows/Window.h"
#include "src/gen/core/modGeneric.h"
#include "src/gen/ports/Language.h"
#include "src/gen/ui/UiForms.h"

namespace vlkGen {

namespace forms = platform::forms;
using namespace platform::win;
using platform::Integer;
using platform::Text;

namespace {

Text languageTextOr(platform::Long id, const Text& fallback) {
    try {
        Text t = LanguageText(id);
        return t.empty() ? fallback : t;
    } catch (...) {
        return fallback;
    }
}

bool isDocumentClass(HWND h) {
    const Text name = GetClassName(h);
    return name == forms::kBrowserDocumentClass || name == u"Internet Explorer Server";
}

bool held(int vk) { return (GetAsyncKeyState(vk) & 0x8000) != 0; }

}  // namespace

struct frmHTML::Sinks : forms::WebBrowserEvents, forms::HTMLDocumentEvents {
    explicit Sinks(frmHTML* form) : form_(form) {}
    void NavigateComplete2(const platform::ObjectRef&, platform::Variant&) override { form_->navigateComplete(); }
    void ondragstart(bool& returnValue) override { returnValue = false; }
    frmHTML* form_;
    platform::com::Cookie documentCookie = 0;
    std::weak_ptr<forms::HTMLDocument> document;
};

frmHTML::frmHTML() : Form(u"frmHTML"), sinks_(std::make_shared<Sinks>(this)) {
    Caption(u"HTML");
    KeyPreview(true);
    Move(0, 0, 7530, 3615);
    browser_ = &add<forms::WebBrowser>(u"WebBrowser1");
    browser_->Move(60, 60, 7290, 2730);
    auto& ok = add<forms::CommandButton>(u"btnOK");
    ok.Caption(u"&Ok");
    ok.Move(3090, 2880, 1215, 405);
    auto& timer = add<forms::Timer>(u"Timer1");
    timer.Interval(100);
    contextMenu_ = &forms::AddMenu(*this, u"mnuExplorerContext");
    contextMenu_->Visible(false);
    forms::AddMenu(*this, u"mnurefresh", contextMenu_).Caption(u"Aktualisierung");
    browser_->browserEvents().connect(std::static_pointer_cast<forms::WebBrowserEvents>(sinks_));
}

frmHTML::~frmHTML() { releaseWindows(); }

void frmHTML::Form_Load() {
    control(u"mnurefresh").Caption(languageTextOr(3454, u"Aktualisierung"));
    control(u"btnOK").Caption(languageTextOr(3449, u"&Ok"));
    for (HWND child : EnumChildWindows(hWnd())) {
        if (GetClassName(child) == forms::kBrowserHostClass) {
            host_ = child;
            previousHost_ = SetWindowLongPtr(host_, GWL_WNDPROC, ProcedureValue(&hostProcedure));
            break;
        }
    }
    Form_Resize();
    Navigate(u"about:blank");
    DoEvents();
}

void frmHTML::Form_Resize() {
    auto& ok = control(u"btnOK");
    const double width = ScaleWidth(), height = ScaleHeight();
    // A window made too small for the page keeps the browser at no size.
    browser_->Move(60, 60, std::max(0.0, width - 120), std::max(0.0, height - 180 - ok.Height()));
    ok.Top(static_cast<platform::Single>(height - 60 - ok.Height()));
}

void frmHTML::Form_QueryUnload(Integer& Cancel, Integer) {
    if (!Finish) {
        Cancel = 1;
        Hide();
    }
}

void frmHTML::Form_Unload(Integer&) { releaseWindows(); }

void frmHTML::Control_Click(forms::Control& sender) {
    if (sender.Name() == u"btnOK") Unload();
}

void frmHTML::Timer_Timer(forms::Control&) {
    // Only while this window is the active one: a key held for another
    // window must not close the notice behind it.
    if (!loaded() || GetActiveWindow() != hWnd()) return;
    if (held(VK_ESCAPE) || held(VK_RETURN) || held('O')) Unload();
}

void frmHTML::Navigate(const Text& url) {
    releaseDocumentWindow();
    browser_->Navigate(url);
}

void frmHTML::navigateComplete() {
    HWND found = host_;
    while (found && !isDocumentClass(found)) found = GetWindow(found, GW_CHILD);
    if (found && found != document_) {
        document_ = found;
        previousDocument_ = SetWindowLongPtr(document_, GWL_WNDPROC, ProcedureValue(&documentProcedure));
    }
    if (auto page = browser_->Document()) {
        if (auto old = sinks_->document.lock()) old->events().disconnect(sinks_->documentCookie);
        sinks_->documentCookie = page->events().connect(std::static_pointer_cast<forms::HTMLDocumentEvents>(sinks_));
        sinks_->document = page;
    }
}

void frmHTML::showContextMenu() {
    PopupMenu(*contextMenu_);
    // Whatever menu the page may still have opened goes with the Escape.
    PostKeyInput(VK_ESCAPE, true);
    PostKeyInput(VK_ESCAPE, false);
}

void frmHTML::releaseDocumentWindow() {
    if (document_ && IsWindow(document_) && previousDocument_) SetWindowLongPtr(document_, GWL_WNDPROC, previousDocument_);
    // Forgotten too, so a page that keeps its window gets our procedure again.
    document_ = 0;
    previousDocument_ = 0;
}

void frmHTML::releaseWindows() {
    releaseDocumentWindow();
    if (host_ && IsWindow(host_) && previousHost_) SetWindowLongPtr(host_, GWL_WNDPROC, previousHost_);
    host_ = 0;
    previousHost_ = 0;
}

LRESULT frmHTML::hostProcedure(HWND h, UINT m, WPARAM wp, LPARAM lp) {
    frmHTML* form = uiForms().HTML.get();
    if (!form || form->host_ != h) return DefWindowProc(h, m, wp, lp);
    if (m == WM_MOUSEACTIVATE) {
        if (HIWORD(static_cast<std::uintptr_t>(lp)) == WM_RBUTTONDOWN) form->showContextMenu();
        return 0;
    }
    if (m == WM_CONTEXTMENU) {
        form->showContextMenu();
        return 0;
    }
    return CallWindowProc(form->previousHost_, h, m, wp, lp);
}

LRESULT frmHTML::documentProcedure(HWND h, UINT m, WPARAM wp, LPARAM lp) {
    frmHTML* form = uiForms().HTML.get();
    if (!form || form->document_ != h) return DefWindowProc(h, m, wp, lp);
    if (m == WM_CONTEXTMENU) {
        form->showContextMenu();
        return 0;
    }
    if (m == WM_COMMAND) return 0;
    return CallWindowProc(form->previousDocument_, h, m, wp, lp);
}

}  // namespace vlkGen
