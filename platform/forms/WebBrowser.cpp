// The browser stand-in: there is no engine behind it, so a page is the
// markup its caller wrote, an address is only recorded, and the document
// window is a plain white window the page's owner may subclass.
#include "platform/forms/WebBrowser.h"

#include "platform/base/Error.h"
#include "platform/forms/FormsInternal.h"
#include "platform/gdi/Gdi.h"
#include "platform/win/Message.h"
#include "platform/win/Window.h"

namespace platform::forms {

using namespace win;

namespace {

char16_t folded(char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c; }

// Position of `what` (lower-case ASCII) in text from `from`, ignoring case.
size_t findFolded(const Text& text, std::u16string_view what, size_t from) {
    if (what.size() > text.size()) return Text::npos;
    for (size_t i = from; i + what.size() <= text.size(); ++i) {
        size_t k = 0;
        while (k < what.size() && folded(text[i + k]) == what[k]) ++k;
        if (k == what.size()) return i;
    }
    return Text::npos;
}

// The message that finishes a navigation once the loop comes round.
UINT navigatedMessage() {
    static const UINT m = RegisterWindowMessage(u"VlkBrowserNavigated");
    return m;
}

LRESULT documentProcedure(HWND h, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProc(h, m, wp, lp); }

void ensureDocumentClass() {
    WNDCLASS existing;
    if (GetClassInfo(kBrowserDocumentClass, &existing)) return;
    WNDCLASS wc;
    wc.lpfnWndProc = &documentProcedure;
    wc.hbrBackground = static_cast<gdi::HBRUSH>(gdi::GetStockObject(gdi::WHITE_BRUSH));
    wc.lpszClassName = kBrowserDocumentClass;
    RegisterClass(wc);
}

}  // namespace

// ---------------------------------------------------------------- document

void HTMLDocument::write(const Text& markup) {
    if (!open_) {
        markup_.clear();
        open_ = true;
    }
    markup_ += markup;
}

void HTMLDocument::close() { open_ = false; }

Text HTMLDocument::title() const {
    size_t at = findFolded(markup_, u"<title", 0);
    while (at != Text::npos && at + 6 < markup_.size() && markup_[at + 6] != u'>' && markup_[at + 6] != u' ')
        at = findFolded(markup_, u"<title", at + 6);  // "<titles>" is another element
    if (at == Text::npos) return {};
    const size_t open = markup_.find(u'>', at);
    if (open == Text::npos) return {};
    const size_t end = findFolded(markup_, u"</title", open + 1);
    return markup_.substr(open + 1, (end == Text::npos ? markup_.size() : end) - open - 1);
}

bool HTMLDocument::dragStart() {
    bool allowed = true;
    events_.raise(&HTMLDocumentEvents::ondragstart, allowed);
    return allowed;
}

// ---------------------------------------------------------------- browser

WebBrowser::WebBrowser(Form* form, Text name, Integer index) : Control(Kind::WebBrowser, form, std::move(name), index) {}

WebBrowser::~WebBrowser() = default;

void WebBrowser::Navigate(const Text& url) {
    if (!hwnd_) raise(err::ObjectVariableNotSet, name_);
    pending_ = url;
    busy_ = true;
    PostMessage(hwnd_, navigatedMessage(), 0, 0);
}

void WebBrowser::completeNavigation() {
    if (!busy_) return;
    // Every page gets a window of its own, as a newly loaded page does.
    if (documentWindow_ && IsWindow(documentWindow_)) DestroyWindow(documentWindow_);
    ensureDocumentClass();
    RECT r{0, 0, 0, 0};
    GetClientRect(hwnd_, &r);
    documentWindow_ = CreateWindowEx(0, kBrowserDocumentClass, u"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 0, 0,
                                     r.right, r.bottom, hwnd_, 0);
    document_ = std::make_shared<HTMLDocument>();
    location_ = pending_;
    busy_ = false;
    Variant url(location_);
    ObjectRef self = shared_from_this();
    browserEvents_.raise(&WebBrowserEvents::NavigateComplete2, self, url);
}

bool WebBrowser::windowMessage(UINT m, WPARAM, LPARAM, LRESULT* result) {
    if (m == navigatedMessage()) {
        completeNavigation();
        *result = 0;
        return true;
    }
    if (m == WM_SIZE && documentWindow_) {
        RECT r{0, 0, 0, 0};
        GetClientRect(hwnd_, &r);
        MoveWindow(documentWindow_, 0, 0, r.right, r.bottom);
    }
    return false;
}

void WebBrowser::windowDestroying() {
    // The document window goes with the host window.
    documentWindow_ = 0;
    busy_ = false;
}

void WebBrowser::paintWindow(gdi::HDC dc, const gdi::RECT& r) {
    gdi::FillRect(dc, &r, static_cast<gdi::HBRUSH>(gdi::GetStockObject(gdi::WHITE_BRUSH)));
}

}  // namespace platform::forms
