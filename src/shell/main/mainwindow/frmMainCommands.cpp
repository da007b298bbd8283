// The main window's side of the page channel: the "command:" navigations of
// its pages, the portal browser's other events, the child windows its pages
// open, redirect windows, the portal address rule and the command queue.
#include <cmath>

#include "platform/base/conversion/Conversions.h"
#include "platform/base/text/Strings.h"
#include "platform/com/Dispatch.h"
#include "platform/forms/hosted/WebBrowser.h"
#include "src/common/Operation.h"
#include "src/common/modDebugger.h"
#include "src/data/http/vlkHTTP.h"
#include "src/shell/main/commands/PageChannel.h"
#include "src/shell/main/commands/vlkJUXCMD.h"
#include "src/shell/main/mainwindow/frmMain.h"
#include "src/shell/main/mainwindow/frmMainInternal.h"
#include "src/shell/main/windows/frmChildWindow.h"
#include "src/shell/startup/LogMask.h"
#include "src/shell/startup/ShellState.h"
#include "src/shell/startup/clsConfig.h"
#include "src/shell/startup/modMain.h"

namespace JUX {

namespace com = platform::com;
namespace forms = platform::forms;
using platform::Long;
using platform::ObjectRef;
using platform::Single;
using platform::Text;
using platform::Variant;
using mainform::ignoringErrors;
using mainform::statusOf;
using vlk::common::Operation;
using vlk::common::WriteDebugLog;

namespace {

constexpr int kCommandsHttpOK = 200;
constexpr std::int64_t kNewWindowSeconds = 2;
constexpr std::int64_t kQuietSeconds = 4;
constexpr std::int64_t kQueueBoundSeconds = 2 * 86400;

using platform::startsWithNoCase;

// The element of that id in the browser's page; Nothing when there is none.
ObjectRef elementOf(forms::WebBrowser& browser, const Text& id) {
    const ObjectRef document = browser.Document();
    if (!document) return {};
    return com::invoke(document, u"getElementById", com::VbMethod, {Variant(id)}).toObject();
}

}  // namespace

struct frmMain::PageChannelSink : forms::WebBrowserEvents {
    PageChannelSink(frmMain* o, forms::WebBrowser* b) : owner(o), browser(b) {}
    bool portal() const { return browser == owner->display_; }
    void BeforeNavigate2(const ObjectRef& pDisp, Variant& URL, Variant&, Variant&, Variant&, Variant&,
                         bool& Cancel) override {
        if (portal()) owner->portalBeforeNavigate(pDisp, URL, Cancel);
        else owner->toolbarBeforeNavigate(pDisp, URL, Cancel);
    }
    void NewWindow2(ObjectRef& ppDisp, bool& Cancel) override { owner->newWindow(ppDisp, Cancel); }
    void FileDownload(bool, bool&) override {
        if (portal()) gDownloadStarted() = true;
    }
    void NavigateError(const ObjectRef&, Variant& URL, Variant&, Variant& StatusCode, bool& Cancel) override {
        if (portal()) owner->portalNavigateError(URL.toText(), statusOf(StatusCode), Cancel);
    }
    void DocumentComplete(const ObjectRef&, Variant&) override {
        if (portal()) owner->portalDocumentComplete();
    }
    void DownloadBegin() override {
        if (portal()) owner->loader(true);
    }
    void DownloadComplete() override {
        if (portal()) owner->loader(false);
    }
    void StatusTextChange(const Text& text) override {
        if (portal()) owner->portalStatusText(text);
    }
    frmMain* owner;
    forms::WebBrowser* browser;
};

void frmMain::connectPageChannel() {
    for (forms::WebBrowser* browser : {toolbar_, display_}) {
        pageChannelSinks_.push_back(std::make_shared<PageChannelSink>(this, browser));
        browser->browserEvents().connect(pageChannelSinks_.back());
    }
}

// ---------------------------------------------------------------- navigations

void frmMain::toolbarBeforeNavigate(const ObjectRef& pDisp, Variant& url, bool& cancel) {
    Operation op{FormName, u"wbToolbar_BeforeNavigate2"};
    const Text address = url.toText();
    if (!startsWithNoCase(address, u"command:")) return;
    op.step([&] {
        commands_->Execute(address, pDisp);
        cancel = true;
    });
}

void frmMain::portalBeforeNavigate(const ObjectRef& pDisp, Variant& url, bool& cancel) {
    Operation op{FormName, u"wbDisplay_BeforeNavigate2"};
    const Text address = url.toText();
    const Text lower = platform::LCase(address);
    op.step([&] { WriteDebugLog(u"new url to navigate: " + MaskSecrets(address)); });
    op.step([&] {
        if (ParseOpenWindowSize(lower, nextWindowWidth_, nextWindowHeight_)) nextWindowTime_ = platform::Now();
    });
    // Also a "command:" navigation that shows the label control again.
    op.step([&] { HideBrindlet(); });
    if (unloading_) {
        cancel = true;
        return;
    }
    compareMarker_ = false;
    op.step([&] { compareMarker_ = lower.find(u"vlkcompare") != Text::npos; });
    if (lower.starts_with(u"command:")) {
        op.step([&] {
            commands_->Execute(address, pDisp);
            cancel = true;
        });
    } else if (lower.starts_with(u"javascript:")) {
        op.step([&] { JavascriptHandler(lower.substr(11)); });
    } else if (lower.find(u"/vedozizavo/start.html") != Text::npos) {
        op.step([&] {
            Text version = gConfig()->InstallerVersion();
            url = Variant(address + u"&version=" + NewHTTP()->EncodeURL(version));
        });
    }
}

void frmMain::JavascriptHandler(const Text& script) {
    Operation op{FormName, u"JavascriptHandler"};
    op.step([&] {
        if (platform::Like(script, u"selecttab(*)") && BrindletLoaded()) HideBrindlet();
    });
}

// ---------------------------------------------------------------- child windows

void frmMain::newWindow(ObjectRef& ppDisp, bool& cancel) {
    Operation op{FormName, u"wbDisplay_NewWindow2"};
    if (unloading_ || shiftClickPending_) {
        shiftClickPending_ = false;
        cancel = true;
        return;
    }
    std::shared_ptr<frmChildWindow> child;
    op.step([&] { child = frmChildWindow::Create(skin_); });
    if (!child) return;
    op.step([&] {
        if (SecondsBetween(nextWindowTime_, platform::Now()) >= kNewWindowSeconds) return;
        nextWindowTime_ = platform::Date();
        const auto screen = forms::TheScreen();
        child->Width(Single(nextWindowWidth_ * screen->TwipsPerPixelX()));
        child->Height(Single(nextWindowHeight_ * screen->TwipsPerPixelY()));
        child->Left(Single(lastPosX_));
        child->Top(Single(lastPosY_));
        if (!compareMarker_) return;
        child->LastPosX(lastPosX_);
        child->LastPosY(lastPosY_);
        child->LastPositionOnComplete(true);
    });
    op.step([&] { ppDisp = child->Browser().Object(); });
    op.step([&] {
        if (gModalDisplay() == 0 && !BrindletVisible()) child->Show(forms::vbModeless, this);
        else child->NeedShowModal(true);
    });
    std::erase_if(childWindows_, [](const auto& c) { return !c->loaded(); });
    childWindows_.push_back(child);
}

void frmMain::closeChildWindows() {
    for (const auto& child : childWindows_)
        ignoringErrors([&] {
            if (child->loaded()) child->Unload();
        });
}

void frmMain::RememberChildPosition(Long x, Long y) {
    lastPosX_ = x;
    lastPosY_ = y;
}

void frmMain::OpenChildWindow(const Text& iURL, const Text& iName, Long iWidth, Long iHeight,
                              const Text& iProperties) {
    Operation op{FormName, u"OpenChildWindow"};
    op.step([&] { zzzOpenWindow(iURL, iName, iWidth > 0 ? iWidth : 640, iHeight > 0 ? iHeight : 480, iProperties); });
}

void frmMain::zzzOpenWindow(const Text& iURL, const Text& iName, Long iWidth, Long iHeight,
                            const Text& iProperties) {
    Operation op{FormName, u"zzzOpenWindow"};
    ObjectRef document;
    op.step([&] { document = toolbar_->Document(); });
    if (!document) return;
    Text features;
    op.step([&] {
        const auto screen = forms::TheScreen();
        const double tx = screen->TwipsPerPixelX(), ty = screen->TwipsPerPixelY();
        features = OpenWindowFeatures(iProperties, iWidth, iHeight,
                                      {Left() / tx, Top() / ty, Width() / tx, Height() / ty});
    });
#ifdef VLK_TESTING
    testing::lastOpenFeatures() = features;
#endif
    ignoringErrors([&] {
        const ObjectRef window = com::invoke(document, u"parentWindow", com::VbGet).toObject();
        com::invoke(window, u"open", com::VbMethod,
                    {Variant(iURL), Variant(platform::Replace(iName, u"-", u"_")), Variant(features)});
    });
}

void frmMain::OpenRedirWindow(const Text& iDestination, Long iWidth, Long iHeight) {
    Operation op{FormName, u"OpenRedirWindow"};
    Text destination = iDestination;
    Long width = iWidth, height = iHeight;
    Text address;
    op.step([&] {
        address = gConfig()->MainURL(false, true, true);
        const size_t blank = destination.find(u' ');
        if (blank == Text::npos) {
            address = AddURLParameter(address, {u"redir=" + destination});
            return;
        }
        const Text rest = destination.substr(blank + 1);
        destination = destination.substr(0, blank);
        address = AddURLParameter(address, {u"redir=" + destination}) + rest;
    });
    // A failed question, or an answer that is no size, leaves the given size.
    ignoringErrors([&] {
        auto http = NewHTTP();
        const Text answer = http->HTTPGET(AddURLParameter(address, {u"wsize=1"}));
        if (http->LastResponseCode() != kCommandsHttpOK) return;
        Long w = width, h = height;
        if (ParseWindowSizeAnswer(answer, w, h)) width = w, height = h;
    });
    op.step([&] { zzzOpenWindow(address, u"veltmark_redir_" + destination, width, height, Text()); });
}

// ---------------------------------------------------------------- the portal's events

void frmMain::portalNavigateError(const Text& url, Long status, bool& cancel) {
    Operation op{FormName, u"wbDisplay_NavigateError"};
    if (unloading_) {
        cancel = true;
        return;
    }
    // The program's own pages never lead to the error page: its own
    // failure would send the browser round in a circle.
    if (IsOwnResource(url)) return;
    op.step([&] { display_->Navigate(HTMLFromResource(u"naverr.htm#" + platform::CStr(Variant(status)))); });
}

void frmMain::portalDocumentComplete() {
    if (unloading_ || gStart().browserClass > 1) return;
    Operation op{FormName, u"wbDisplay_DocumentComplete"};
    op.step([&] {
        const ObjectRef document = display_->Document();
        if (!document) return;
        const Text href = mainform::documentAddress(*display_, document);
        Long code = 0;
        ignoringErrors([&] {
            Text lowered = href;
            code = GetNavErrorCode(lowered);
        });
        if (code == 0 || startsWithNoCase(href, u"res://")) return;
        display_->Navigate(HTMLFromResource(u"naverr.htm#" + platform::CStr(Variant(code))));
    });
}

namespace {

// Holds a handler's flag for one run; a run that finds it held is dropped.
class OneAtATime {
public:
    explicit OneAtATime(bool& flag) : flag_(flag), entered_(!flag) { flag_ = true; }
    ~OneAtATime() {
        if (entered_) flag_ = false;
    }
    explicit operator bool() const { return entered_; }

private:
    bool& flag_;
    bool entered_;
};

}  // namespace

void frmMain::loader(bool running) {
    if (unloading_) return;
    // Setting the toolbar page's class waits for its engine and lets the
    // next download event in: that event's state is kept and shown after,
    // or a page that ended while the indicator started would leave it
    // running until the next download.
    loaderWanted_ = running;
    const OneAtATime once(loaderRunning_);
    if (!once) return;
    // Until the state shown is the one wanted, four passes at most.
    bool wanted = false;
    int pass = 0;
    do {
        wanted = loaderWanted_;
        Operation op{FormName, wanted ? u"wbDisplay_DownloadBegin" : u"wbDisplay_DownloadComplete"};
        op.step([&] {
            const ObjectRef element = elementOf(*toolbar_, u"loader");
            if (!element) return;
            if (wanted) {
                if (com::invoke(element, u"className", com::VbGet).toText() != u"active")
                    com::invoke(element, u"className", com::VbLet, {Variant(Text(u"active"))});
            } else if (ExecuteQueue().empty()) {
                com::invoke(element, u"className", com::VbLet, {Variant(Text())});
            }
        });
        if (op.left() || unloading_) return;
    } while (loaderWanted_ != wanted && ++pass < 4);
}

void frmMain::portalStatusText(const Text& text) {
    if (unloading_) return;
    const OneAtATime once(statusTextRunning_);
    if (!once) {
        lastStatusTime_ = platform::Now();
        return;
    }
    Operation op{FormName, u"wbDisplay_StatusTextChange"};
    op.step([&] {
        if (!text.empty() && text != u"Done") WriteDebugLog(u"status: " + MaskSecrets(text));
    });
    Text shown;
    op.step([&] { shown = StatusTextShown(text, gConfig()->DisplayWebBrowserMessages()); });
    op.step([&] {
        const ObjectRef element = elementOf(*statusBar_, u"status");
        if (element) com::invoke(element, u"innerText", com::VbLet, {Variant(shown)});
    });
    lastStatusTime_ = platform::Now();
}

// ---------------------------------------------------------------- the address rule

void frmMain::TranslatePortalURL(Text& url) {
    Operation op{FormName, u"mCustWBDisplay_TranslateURL"};
    Text prefix;
    op.step([&] {
        prefix = PortalPrefix(gConfig()->MainURL(true, false, false));
        WriteDebugLog(u"TranslateURL: " + MaskSecrets(prefix));
    });
    op.step([&] {
        if (!BelowPortalPrefix(url, prefix, gConfig()->IsPortalAddress(url, false))) return;
        url = AddPortalSession(url, SessionID());
    });
}

// ---------------------------------------------------------------- the queue

void frmMain::queueTick() {
    // Execute may pump messages: a tick inside it leaves the draining to
    // the loop that runs, which keeps the order.
    if (ExecuteQueue().empty() || queueRunning_) return;
    Operation op{FormName, u"trmQueue_Timer"};
    op.step([&] {
        if (!Visible()) Form::Show(forms::vbModeless);
    });
    loader(true);
    const std::int64_t quiet = SecondsBetween(lastStatusTime_, platform::Now());
    if (quiet <= kQuietSeconds || quiet >= kQueueBoundSeconds) return;
    op.step([&] { WriteDebugLog(u"ExecuteQueue.Count = " + platform::CStr(Variant(Long(ExecuteQueue().size())))); });
    queueRunning_ = true;
    while (!op.left() && !ExecuteQueue().empty()) {
        const Text session = SessionID();
        if (session.empty()) break;
        WriteDebugLog(u"SessionID = ***");
        const QueuedCommand entry = ExecuteQueue().front();
        ExecuteQueue().pop_front();
        WriteDebugLog(u"ExecuteQueue: running " + MaskSecrets(entry.command));
        op.step([&] { commands_->ExecuteAs(entry.command, {}, entry.sender); });
    }
    queueRunning_ = false;
}

}  // namespace JUX
