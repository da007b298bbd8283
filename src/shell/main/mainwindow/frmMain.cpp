// The main window: its controls, loading, the skin, the layout, the saved
// position, the customer logo and the events of the objects it owns.
#include "src/shell/main/mainwindow/frmMain.h"

#include <unistd.h>

#include <cmath>
#include <string>

#include "platform/base/conversion/Conversions.h"
#include "platform/base/text/Strings.h"
#include "platform/com/Dispatch.h"
#include "platform/files/Folders.h"
#include "platform/files/Paths.h"
#include "platform/forms/controls/PictureBox.h"
#include "platform/forms/form/App.h"
#include "platform/forms/form/Menu.h"
#include "platform/forms/hosted/WebBrowser.h"
#include "platform/imaging/Imaging.h"
#include "platform/imaging/StdPicture.h"
#include "platform/win/Constants.h"
#include "platform/win/windows/Window.h"
#include "src/common/Operation.h"
#include "src/common/modDebugger.h"
#include "src/data/http/vlkHTTP.h"
#include "src/shell/main/browser/ShellSkin.h"
#include "src/shell/main/browser/clsGUIDesign.h"
#include "src/shell/main/browser/clsWBCustomizer.h"
#include "src/shell/main/commands/vlkJUXCMD.h"
#include "src/shell/main/mainwindow/frmMainInternal.h"
#include "src/shell/main/windows/frmPopupSearch.h"
#include "src/shell/main/windows/vlkTray.h"
#include "src/shell/skin/frame/vlkResizeBox.h"
#include "src/shell/startup/LogMask.h"
#include "src/shell/startup/ShellState.h"
#include "src/shell/startup/clsConfig.h"
#include "src/shell/startup/modComputerID.h"
#include "src/shell/startup/modMain.h"
#include "src/shell/startup/modSPrintF.h"
#include "src/shell/startup/modVlkHelpers.h"

namespace JUX {

namespace com = platform::com;
namespace forms = platform::forms;
namespace win = platform::win;
using platform::Integer;
using platform::Long;
using platform::ObjectRef;
using platform::Single;
using platform::Text;
using platform::TextView;
using platform::Variant;
using vlk::common::Operation;
using mainform::ignoringErrors;
using vlk::common::WriteDebugLog;

namespace {

constexpr char16_t kTitle[] = u"Veltmark Online";
constexpr Long kHostFlagsBar = 8;        // no scroll bars
constexpr Long kHostFlagsPortal = 0x4080;  // flat scroll bars, form auto-complete
constexpr int kHttpOK = 200;
// The design size, in twips: the whole window's once it stands (the
// display a run starts is made 965 x 677 pixels to hold it).
constexpr Single kDesignWidth = 14475, kDesignHeight = 10155;

// The outside world's sign that the program is up (the start's tests and
// scripts wait for these lines).
void tellOutside(const char* line) {
    const std::string text = std::string("Veltmark Online: ") + line + "\n";
    [[maybe_unused]] ssize_t written = ::write(STDERR_FILENO, text.data(), text.size());
}

Long roundToLong(double value) { return static_cast<Long>(std::lround(value)); }

}  // namespace

WindowPlacement ParseWindowPositionSize(TextView text) {
    WindowPlacement placement;
    if (!platform::Like(text, u"*.*.*.*.*")) return placement;
    std::vector<Text> parts;
    size_t from = 0;
    for (;;) {
        const size_t dot = text.find(u'.', from);
        parts.emplace_back(text.substr(from, dot == TextView::npos ? TextView::npos : dot - from));
        if (dot == TextView::npos) break;
        from = dot + 1;
    }
    // "*.*.*.*.*" also matches texts with more dots; the first five parts
    // count, as a split would hand them out.
    if (parts.size() < 5) return placement;
    const auto number = [](const Text& part) { return part.empty() ? Long(0) : CCLong(part); };
    placement.state = number(parts[0]);
    placement.width = number(parts[1]);
    placement.height = number(parts[2]);
    placement.left = number(parts[3]);
    placement.top = number(parts[4]);
    placement.matched = true;
    return placement;
}

Text SessionIDOf(TextView location) {
    Text result;
    size_t start = Text::npos;
    if (const Long at = platform::InStr(location, u"?sid=", platform::vbTextCompare)) start = size_t(at - 1) + 5;
    if (const Long at = platform::InStr(location, u"&sid=", platform::vbTextCompare)) start = size_t(at - 1) + 5;
    if (start != Text::npos) {
        const size_t end = location.find(u'&', start);
        result = Text(location.substr(start, end == TextView::npos ? TextView::npos : end - start));
    }
    if (result.empty()) WriteDebugLog(u"PROBLEM: premature Property Get SessionID", false, true);
    return result;
}

// ---------------------------------------------------------------- sinks

struct frmMain::CommandSink : __vlkJUXCMD {
    explicit CommandSink(frmMain* o) : owner(o) {}
    void DisplayBrindlet(const ObjectRef&) override { owner->DisplayBrindlet(true); }
    void HideBrindlet(const ObjectRef&) override { owner->HideBrindlet(); }
    void NavigateTo(const Text& url) override {
        Operation op{FormName, u"JUXCMD_NavigateTo"};
        op.step([&] { owner->wbDisplay().Navigate(url); });
    }
    void ClickBack() override { owner->GoBack(); }
    void ClickForward() override { owner->GoForward(); }
    void ClickReload() override {
        Operation op{FormName, u"JUXCMD_ClickReload"};
        op.step([&] {
            if (owner->wbDisplay().Document()) owner->commands_->Execute(u"command:script(javascript:top.reload())", {});
        });
    }
    void ClickConfiguration() override { owner->openConfiguration(); }
    void ClickAbout() override { owner->OpenRedirWindow(u"about", 320, 400); }
    void ClickVLKMessage() override { owner->OpenRedirWindow(u"vlkmessage", 660, 555); }
    void ClickStop() override {
        Operation op{FormName, u"JUXCMD_ClickStop"};
        op.step([&] { owner->wbDisplay().Stop(); });
    }
    void Retry() override { owner->GoHome(); }
    void SelectFolder(Text& path) override { owner->selectFolder(path); }
    frmMain* owner;
};

struct frmMain::TraySink : vlkTrayEvents {
    explicit TraySink(frmMain* o) : owner(o) {}
    void MouseLeftUp() override {
        Operation op{FormName, u"mTray_MouseLeftUp"};
        op.step([&] {
            if (!owner->unloading_ && owner->searchBox_) owner->searchBox_->DisplayBox(owner);
        });
    }
    void DblClickLeft() override { owner->trayDoubleClick(); }
    void MouseRightUp() override {
        Operation op{FormName, u"mTray_MouseRightUp"};
        op.step([&] { owner->PopupMenu(*owner->mnuContext_); });
    }
    frmMain* owner;
};

struct frmMain::SearchSink : frmPopupSearchEvents {
    explicit SearchSink(frmMain* o) : owner(o) {}
    void Search(const Text& text) override { owner->search(text); }
    frmMain* owner;
};

struct frmMain::BrowserSink : forms::WebBrowserEvents {
    BrowserSink(frmMain* o, forms::WebBrowser* b) : owner(o), browser(b) {}
    void DocumentComplete(const ObjectRef&, Variant&) override { owner->documentComplete(*browser); }
    void CommandStateChange(Long command, bool enable) override {
        if (browser != owner->display_) return;
        if (command == forms::CSC_NAVIGATEBACK) owner->canGoBack_ = enable;
        if (command == forms::CSC_NAVIGATEFORWARD) owner->canGoForward_ = enable;
    }
    frmMain* owner;
    forms::WebBrowser* browser;
};

struct frmMain::CustomizerSink : clsWBCustomizerEvents {
    CustomizerSink(frmMain* o, forms::WebBrowser* b) : owner(o), browser(b) {}
    void ShowContextMenu(Long, const ObjectRef&, bool& cancel) override {
        if (browser != owner->display_) {
            cancel = true;
            return;
        }
        Operation op{FormName, u"mCustWBDisplay_ShowContextMenu"};
        op.step([&] { cancel = !gConfig()->DisplayWebBrowserContextMenu(); });
    }
    void ShiftClick() override {
        if (browser != owner->statusBar_) owner->shiftClickPending_ = true;
    }
    void TranslateURL(Text& url) override {
        if (browser == owner->display_) owner->TranslatePortalURL(url);
    }
    frmMain* owner;
    forms::WebBrowser* browser;
};

// ---------------------------------------------------------------- the window

frmMain::frmMain() : Form(Text(FormName)) {
    Caption(u"Veltmark Wayglass");
    Width(kDesignWidth);
    Height(kDesignHeight);
    ScaleMode(forms::vbPixels);
    toolbar_ = &add<forms::WebBrowser>(u"wbToolbar");
    display_ = &add<forms::WebBrowser>(u"wbDisplay");
    statusBar_ = &add<forms::WebBrowser>(u"wbStatusBar");
    auto& queue = add<forms::Timer>(u"trmQueue");
    queue.Interval(100);
    grip_ = &add<vlkResizeBox>(u"vlkResizeBox1");
    auto& debug = add<forms::CommandButton>(u"cmdDbg");
    debug.Caption(u"DbgBtn");
    debug.Visible(false);
    // The window's design gives the debug button no place; a button of the
    // classic size keeps its caption whole where zLayout puts it.
    debug.Move(0, 0, 65, 25);
    add<forms::PictureBox>(u"picTrayRec").Visible(false);
    for (Integer index : {Integer(0), Integer(1)}) {
        auto& resource = add<forms::PictureBox>(u"picResource", nullptr, index);
        resource.Visible(false);
        resource.Tag(index == 0 ? u"SkinCaption" : u"SkinBorder");
    }
    mnuContext_ = &forms::AddMenu(*this, u"mnuContext");
    mnuContext_->Caption(u"Context");
    mnuContext_->Visible(false);
    const struct {
        const char16_t* name;
        const char16_t* caption;
    } items[] = {{u"mnuContextOpen", u"Ö&ffnen"},      {u"mnuContextAbout", u"&über ..."},
                 {u"mnuContextSep1", u"-"},             {u"mnuContextConfiguration", u"&Konfiguration"},
                 {u"mnuContextSep2", u"-"},             {u"mnuContextEnd", u"&Beenden"}};
    for (const auto& item : items) forms::AddMenu(*this, item.name, mnuContext_).Caption(item.caption);

    commandSink_ = std::make_shared<CommandSink>(this);
    traySink_ = std::make_shared<TraySink>(this);
    searchSink_ = std::make_shared<SearchSink>(this);
    for (forms::WebBrowser* browser : {toolbar_, statusBar_, display_}) {
        browserSinks_.push_back(std::make_shared<BrowserSink>(this, browser));
        browser->browserEvents().connect(browserSinks_.back());
    }
    toolbarCustSink_ = std::make_shared<CustomizerSink>(this, toolbar_);
    statusCustSink_ = std::make_shared<CustomizerSink>(this, statusBar_);
    displayCustSink_ = std::make_shared<CustomizerSink>(this, display_);
    connectPageChannel();
}

frmMain::~frmMain() = default;

void frmMain::DetachSkin() {
    if (attachedSkin_) DetachCaption(attachedSkin_, shared_from_this());
}

platform::Long frmMain::hWnd() { return static_cast<Long>(Form::hWnd()); }

void frmMain::Load() {
    Form::Load();
    tellOutside("main window loaded");
}

void frmMain::Show() {
    Form::Show(forms::vbModeless);
}

bool frmMain::windowMessage(win::UINT m, win::WPARAM wp, win::LPARAM, win::LRESULT*) {
    if (m == win::WM_SHOWWINDOW && wp && !shownOnce_) {
        shownOnce_ = true;
        tellOutside("main window shown");
    }
    return false;
}

ObjectRef frmMain::PortalBrowser() { return display_->shared_from_this(); }
ObjectRef frmMain::JUXCMD() { return commands_; }

clsWBCustomizer* frmMain::Customizer(const forms::WebBrowser& browser) const {
    if (&browser == toolbar_) return custToolbar_.get();
    if (&browser == statusBar_) return custStatusBar_.get();
    if (&browser == display_) return custDisplay_.get();
    return nullptr;
}

void frmMain::Form_Load() {
    Operation op{FormName, u"Form_Load"};
    op.step([&] { WriteDebugLog(u"loading main window"); });
    op.step([&] {
        gSkipSkinning() = !gConfig()->Skinning();
        if (gSkipSkinning()) WriteDebugLog(u"Skip Skinning");
    });
    op.step([&] {
        tray_ = std::make_shared<vlkTray>();
        tray_->events().connect(traySink_);
        WriteDebugLog(u"displaying tray icon");
        tray_->SendTo(*this, control(u"picTrayRec"), kTitle, true);
    });
    // A later start hands its command over through the start module's
    // receiver, so the window listens for no copied data.
    op.step([&] { Caption(kTitle); });
    op.step([&] { WriteDebugLog(u"setting global MainForm"); });
    op.step([&] {
        commands_ = std::make_shared<vlkJUXCMD>();
        commands_->events().connect(commandSink_);
    });
    op.step([&] { ensureSearchBox(); });
    op.step([&] {
        ignoringErrors([&] {
            WriteDebugLog(u"customizing webbrowser control");
            const auto customise = [](std::shared_ptr<clsWBCustomizer>& holder, forms::WebBrowser& browser,
                                      Long flags, const std::shared_ptr<CustomizerSink>& sink) {
                holder = std::make_shared<clsWBCustomizer>();
                holder->events().connect(sink);
                holder->WebBrowser(browser);
                holder->HostFlags(flags);
            };
            customise(custToolbar_, *toolbar_, kHostFlagsBar, toolbarCustSink_);
            customise(custStatusBar_, *statusBar_, kHostFlagsBar, statusCustSink_);
            customise(custDisplay_, *display_, kHostFlagsPortal, displayCustSink_);
        });
    });
    op.step([&] {
        WriteDebugLog(u"init GUI elements");
        zInitializeGUI();
    });
    op.step([&] {
        WriteDebugLog(u"go home");
        GoHome();
    });
    op.step([&] {
        WriteDebugLog(u"resizing");
        SetWindowSizeAndPosition();
        Refresh();
    });
    op.step([&] { WriteDebugLog(u"loding main form finished"); });
    op.step([&] {
        auto config = gConfig();
        if (config->StartConfigAutoStart()) {
            if (config->StartConfigMinimized()) {
                WriteDebugLog(u"minimizing for autostart");
                tray_->SendTo(*this, control(u"picTrayRec"), kTitle, false);
                HideMeFromTaskMan(true);
            }
        } else if (!config->StartConfigEmbedding()) {
            CheckForUpdatedBinary();
        }
    });
    op.step([&] {
        control(u"cmdDbg").Visible(gConfig()->DebugButton());
        zLayout();
    });
    op.step([&] { lastStatusTime_ = platform::Now(); });
}

void frmMain::zInitializeGUI() {
    Operation op{FormName, u"zInitializeGUI"};
    auto design = std::make_shared<clsGUIDesign>();
    Text configuration, caption, border;
    op.step([&] { design->Skin(configuration, caption, border); });
    op.step([&] { skin_ = MakeShellSkin(!gSkipSkinning()); });
    // The skin's bitmaps are prepared also without skinning; only zSetSkin
    // looks at the switch.
    op.step([&] {
        static_cast<forms::PictureBox&>(control(u"picResource", 0))
            .Picture(std::make_shared<platform::imaging::StdPicture>(platform::imaging::LoadPicture(caption)));
    });
    op.step([&] {
        static_cast<forms::PictureBox&>(control(u"picResource", 1))
            .Picture(std::make_shared<platform::imaging::StdPicture>(platform::imaging::LoadPicture(border)));
    });
    op.step([&] { zSetSkin(configuration, caption, border); });
    op.step([&] {
        toolbarFirstLoad_ = true;
        toolbar_->Navigate(design->Toolbar());
        statusBarFirstLoad_ = true;
        statusBar_->Navigate(design->StatusBar());
        display_->Navigate(design->LoadingPage());
    });
    // The grip's picture (its design-time property) gives it its 18 x 18
    // pixels. It lies over the right end of the status bar, so it stands in
    // front of it: behind, the status bar's page would hide it and take its
    // presses.
    op.step([&] {
        const Text picture = platform::files::joinPath(platform::files::dataFolder(), u"resources/skin/grip");
        grip_->Picture(platform::imaging::MakePicture(platform::imaging::LoadPicture(picture)));
    });
    op.step([&] { grip_->ZOrder(forms::vbBringToFront); });
    op.step([&] { skin_->InitializeGrip(*grip_); });
    op.step([&] { WaitOnClock(100); });
}

void frmMain::zSetSkin(const Text& configurationFile, const Text& captionFile, const Text& borderFile) {
    if (gSkipSkinning()) return;
    Operation op{FormName, u"zSetSkin"};
    op.step([&] { skin_->Restore(configurationFile, captionFile, borderFile); });
    op.step([&] { AttachCaption(attachedSkin_, skin_, shared_from_this()); });
    op.step([&] { zzzSetObjectColor(*this); });
    op.step([&] { zLayout(); });
}

void frmMain::zzzSetObjectColor(forms::Control& object) {
    ignoringErrors([&] {
        const forms::Kind kind = object.kind();
        if (kind == forms::Kind::TextBox || kind == forms::Kind::ComboBox || kind == forms::Kind::ListBox) return;
        const ShellSkin::MenuColours colours = skin_ ? skin_->Menu() : ShellSkin::MenuColours{};
        object.ForeColor(static_cast<platform::gdi::OLE_COLOR>(colours.activeOver));
        object.BackColor(static_cast<platform::gdi::OLE_COLOR>(colours.background));
    });
}

void frmMain::Form_Resize() { zLayout(); }

void frmMain::zLayout() {
    ignoringErrors([&] {
        if (WindowState() == forms::vbMinimized) return;
        const Single width = ScaleWidth();
        const Single height = ScaleHeight();
        ignoringErrors([&] { toolbar_->Move(0, 0, width); });
        ignoringErrors([&] { statusBar_->Move(0, height - statusBar_->Height(), width); });
        ignoringErrors([&] { grip_->Move(width - grip_->Width(), height - grip_->Height()); });
        ignoringErrors([&] {
            const Single top = toolbar_->Visible() ? toolbar_->Top() + toolbar_->Height() : Single(0);
            display_->Move(0, top, width, std::max(Single(0), height - top - statusBar_->Height()));
        });
        ignoringErrors([&] { placeBrindlet(); });
        ignoringErrors([&] {
            // Shown, the debug button stands in the bottom left corner of the
            // portal's page, above the browsers, which would take its click.
            auto& debug = control(u"cmdDbg");
            if (!debug.Visible()) return;
            debug.Move(0, std::max(Single(0), height - statusBar_->Height() - debug.Height()));
            debug.ZOrder(forms::vbBringToFront);
        });
        ignoringErrors([&] {
            if (!gConfig()->ShowSizeInformationInCaption()) return;
            const auto screen = forms::TheScreen();
            const double tx = screen->TwipsPerPixelX(), ty = screen->TwipsPerPixelY();
            Caption(SPrintF(u"at ([*],[*]) size [*]x[*]",
                            {Variant(roundToLong(Left() / tx)), Variant(roundToLong(Top() / ty)),
                             Variant(roundToLong(Width() / tx)), Variant(roundToLong(Height() / ty))}));
        });
    });
}

void frmMain::documentComplete(forms::WebBrowser& browser) {
    const bool toolbar = &browser == toolbar_;
    if (toolbar ? !toolbarFirstLoad_ : (&browser != statusBar_ || !statusBarFirstLoad_)) return;
    Operation op{FormName, toolbar ? u"wbToolbar_DocumentComplete" : u"wbStatusBar_DocumentComplete"};
    op.step([&] {
        const ObjectRef document = browser.Document();
        const ObjectRef body = com::invoke(document, u"body", com::VbGet).toObject();
        browser.Height(Single(com::invoke(body, u"clientHeight", com::VbGet).toLong()));
    });
    if (toolbar) op.step([&] { setupLogo(); });
    op.step([&] { (toolbar ? toolbarFirstLoad_ : statusBarFirstLoad_) = false; });
    op.step([&] { zLayout(); });
}

void frmMain::setupLogo() {
    Operation op{FormName, u"zSetupLogo"};
    ObjectRef logo, image;
    op.step([&] {
        const ObjectRef document = toolbar_->Document();
        logo = com::invoke(document, u"getElementById", com::VbMethod, {Variant(Text(u"logo"))}).toObject();
    });
    if (op.left()) return;
    if (!logo) {
        WriteDebugLog(u">> wbToolbar.Document.getElementById(\"logo\") Is Nothing");
        return;
    }
    bool usable = false;
    op.step([&] {
        const ObjectRef children = com::invoke(logo, u"children", com::VbGet).toObject();
        if (com::invoke(children, u"length", com::VbGet).toLong() == 0) {
            WriteDebugLog(u">> lLogoElem.children.Length = 0");
            return;
        }
        image = com::invoke(logo, u"firstChild", com::VbGet).toObject();
        const Text tag = image ? com::invoke(image, u"tagName", com::VbGet).toText() : Text();
        if (platform::UCase(tag) != u"IMG") {
            WriteDebugLog(u">> Not TypeOf lLogoNode.firstChild Is IHTMLImgElement");
            return;
        }
        usable = true;
    });
    if (!usable) return;
    Text address, answer;
    op.step([&] {
        address = gConfig()->SpecificURL(u"logo.aspx", true, false, false);
        address = AddURLParameter(address, {u"computerid=" + ComputerID(PortalSalt())});
    });
    op.step([&] {
        auto http = NewHTTP();
        answer = http->HTTPGET(address);
        // An error page is no logo.
        if (http->LastResponseCode() != kHttpOK) answer.clear();
    });
    op.step([&] {
        if (answer.empty()) {
            const ObjectRef parent = com::invoke(logo, u"parentNode", com::VbGet).toObject();
            com::invoke(parent, u"removeChild", com::VbMethod, {Variant(logo)});
            return;
        }
        com::invoke(image, u"src", com::VbLet, {Variant(address)});
        WriteDebugLog(u"Logo-URL: " + MaskSecrets(address));
    });
}

void frmMain::SetWindowSizeAndPosition() {
    Operation op{FormName, u"SetWindowSizeAndPosition"};
    bool placed = false;
    bool maximised = false;
    // The forms take a design size for the client area; this window keeps
    // it for the whole window, whatever frame the skin wears.
    op.step([&] { Move(Left(), Top(), kDesignWidth, kDesignHeight); });
    op.step([&] {
        const WindowPlacement saved = ParseWindowPositionSize(gConfig()->WindowPositionSize());
        if (!saved.matched) return;
        if (saved.state != 0) {
            if (saved.state == forms::vbMaximized) {
                WindowState(forms::vbMaximized);
                maximised = true;
            }
            return;
        }
        if (saved.width > 0 && saved.height > 0 && saved.left >= 0 && saved.top >= 0) {
            Move(Single(saved.left), Single(saved.top), Single(saved.width), Single(saved.height));
            placed = true;
        }
    });
    // A maximised window keeps its place; centring it would only move its
    // normal rectangle behind the user's back.
    if (!placed && !maximised) op.step([&] { CenterWindow(); });
}

void frmMain::CenterWindow() {
    const auto screen = forms::TheScreen();
    Move((screen->Width() - Width()) / 2, (screen->Height() - Height()) / 3);
}

void frmMain::Form_Activate() { HideMeFromTaskMan(false); }

void frmMain::HideMeFromTaskMan(bool hide) { forms::App::TaskVisible(!hide); }

void frmMain::Control_Click(forms::Control& sender) {
    const Text name = sender.Name();
    Operation op{FormName, name + u"_Click"};
    op.step([&] {
        if (name == u"cmdDbg") ShowUpdates();
        else if (name == u"mnuContextOpen") trayDoubleClick();
        else if (name == u"mnuContextAbout") OpenRedirWindow(u"about", 320, 400);
        else if (name == u"mnuContextConfiguration") openConfiguration();
        else if (name == u"mnuContextEnd") endFromMenu();
    });
}

void frmMain::openConfiguration() { OpenRedirWindow(u"config", 640, 600); }

void frmMain::ensureSearchBox() {
    if (searchBox_) return;
    searchBox_ = std::make_shared<frmPopupSearch>();
    searchBox_->searchEvents().connect(searchSink_);
}

void frmMain::Control_MouseMove(forms::Control& sender, Integer, Integer, Single, Single) {
    if (sender.Name() != u"picTrayRec" || unloading_) return;
    Operation op{FormName, u"picTrayRec_MouseMove"};
    op.step([&] { WriteDebugLog(u"picTrayRec_MouseMove"); });
    op.step([&] { ensureSearchBox(); });
    op.step([&] { searchBox_->KeepVisible(); });
    op.step([&] { searchBox_->DisplayBox(this); });
}

void frmMain::Timer_Timer(forms::Control& sender) {
    if (sender.Name() == u"trmQueue") queueTick();
}

void frmMain::trayDoubleClick() {
    Operation op{FormName, u"mTray_DblClickLeft"};
    op.step([&] { CheckForUpdatedBinary(); });
    op.step([&] { ShowMainWindow(); });
}

void frmMain::search(const Text& query) {
    if (unloading_) return;
    Operation op{FormName, u"mSearchBox_Search"};
    op.step([&] { searchBox_->HideBox(); });
    op.step([&] { commands_->Execute(u"command:search(" + query + u")", {}); });
    op.step([&] {
        if (Visible()) {
            if (WindowState() == forms::vbMinimized) win::ShowWindow(Form::hWnd(), win::SW_RESTORE);
            return;
        }
        tray_->RestoreForm(*this, true);
        HideMeFromTaskMan(false);
    });
}

std::shared_ptr<IShellMainWindow> MakeMainWindow() { return std::make_shared<frmMain>(); }

}  // namespace JUX
