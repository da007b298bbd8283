#pragma once
// The toolkit's web browser control: a host window holding a document
// window, a document model that keeps the markup written into it, and the
// navigation events. Nothing is fetched and no script ever runs: a display
// backend that renders the markup must do so with scripting off.
#include "platform/base/Api.h"

#include <memory>

#include "platform/com/Events.h"
#include "platform/forms/Forms.h"

PLATFORM_API_BEGIN

namespace platform::forms {

// The window classes callers look for among the control's windows.
inline constexpr char16_t kBrowserHostClass[] = u"Shell Embedding";
inline constexpr char16_t kBrowserDocumentClass[] = u"Internet Explorer_Server";

class HTMLDocumentEvents {
public:
    virtual ~HTMLDocumentEvents() = default;
    // A drag out of the page begins; a sink that sets returnValue to false
    // stops it.
    virtual void ondragstart(bool& /*returnValue*/) {}
};

// One loaded page. write() adds markup to the open document; a write after
// close() starts a new one, as the classic document object does.
class HTMLDocument : public com::Object {
public:
    void write(const Text& markup);
    void close();
    // The markup written since the document was last opened.
    const Text& markup() const { return markup_; }
    // The text of the first title element, entities left as written.
    Text title() const;
    // Asks the sinks whether a drag may start (the display backend calls it).
    bool dragStart();
    com::EventSource<HTMLDocumentEvents>& events() { return events_; }
    const com::DispatchTable* dispatchTable() const noexcept override;
    Text typeName() const override { return u"HTMLDocument"; }

private:
    Text markup_;
    bool open_ = true;
    com::EventSource<HTMLDocumentEvents> events_;
};

class WebBrowserEvents {
public:
    virtual ~WebBrowserEvents() = default;
    virtual void NavigateComplete2(const ObjectRef& /*pDisp*/, Variant& /*URL*/) {}
};

// Navigate records the address and completes from the message loop: the
// next message step makes a new document window and an empty document,
// then raises NavigateComplete2. Until then Busy is true.
class WebBrowser : public Control {
public:
    WebBrowser(Form* form, Text name, Integer index);
    ~WebBrowser() override;

    // Needs the control's window (the form loaded); 91 otherwise.
    void Navigate(const Text& url);
    bool Busy() const { return busy_; }
    Text LocationURL() const { return location_; }
    // The current page; none before the first navigation completed.
    std::shared_ptr<HTMLDocument> Document() const { return document_; }
    // The window the page is shown in; 0 before the first navigation.
    HWND documentWindow() const { return documentWindow_; }
    com::EventSource<WebBrowserEvents>& browserEvents() { return browserEvents_; }

    bool windowMessage(win::UINT m, win::WPARAM wp, win::LPARAM lp, win::LRESULT* result) override;
    void windowDestroying() override;
    void paintWindow(gdi::HDC dc, const gdi::RECT& r) override;
    const com::DispatchTable* dispatchTable() const noexcept override;

private:
    void completeNavigation();

    bool busy_ = false;
    Text location_;
    Text pending_;
    std::shared_ptr<HTMLDocument> document_;
    HWND documentWindow_ = 0;
    com::EventSource<WebBrowserEvents> browserEvents_;
};

}  // namespace platform::forms

PLATFORM_API_END
