#pragma once
// The shell's one main window: the toolbar page on top, the portal in the
// middle, the status page at the bottom, the tray icon and its menu, the
// search pop-up, the command object whose events it carries out, and the
// close path that logs out and ends the process.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/base/conversion/DateTime.h"
#include "platform/forms/Forms.h"
#include "src/shell/startup/ShellMainWindow.h"

namespace platform::forms {
class WebBrowser;
}

namespace JUX {

class ShellSkin;
class clsWBCustomizer;
class frmChildWindow;
class frmPopupSearch;
class vlkJUXCMD;
class vlkResizeBox;
class vlkTray;

// The saved window position "state.width.height.left.top" (the last four
// in twips); parts that are not whole numbers count 0.
struct WindowPlacement {
    platform::Long state = 0;
    platform::Long width = 0;
    platform::Long height = 0;
    platform::Long left = 0;
    platform::Long top = 0;
    bool matched = false;  // the text has five parts
};
WindowPlacement ParseWindowPositionSize(platform::TextView text);

// The portal session in a document address: behind "?sid=", or behind
// "&sid=" when there is one, up to the next "&"; empty otherwise (logged).
platform::Text SessionIDOf(platform::TextView location);

class frmMain : public platform::forms::Form, public IShellMainWindow {
public:
    static constexpr platform::TextView FormName = u"frmMain";
    // The overall limit of the wait for download dialogs when closing.
    static constexpr std::uint32_t DownloadDialogLimitMs = 30000;

    frmMain();
    ~frmMain() override;

    // IShellMainWindow
    void Load() override;
    void Show() override;
    platform::Long hWnd() override;
    void HideMeFromTaskMan(bool hide) override;
    void ForceShowMainWindow() override;
    platform::Text SessionID() override;
    void RemoveTrayIcon() override;
    void PrepareUnload() override;
    void GoHome() override;
    void ShowMainWindow() override;
    void ShowUpdates() override;
    void SuppressUnloadDialog(bool suppress) override { suppressUnloadDialog_ = suppress; }
    void HideBrindlet() override;
    bool BrindletLoaded() override;
    bool BrindletVisible() override;
    platform::ObjectRef PortalBrowser() override;
    void Unload() override;
    platform::ObjectRef JUXCMD() override;

    // Lets go of the skinned caption, which holds the window: for an owner
    // that drops the window without closing it.
    void DetachSkin();

    void GoBack();
    void GoForward();
    void WindowSetFront(platform::Long hwnd);
    void zLayout();

    // The form's events.
    void Form_Load() override;
    void Form_Activate() override;
    void Form_Resize() override;
    void Form_QueryUnload(platform::Integer& Cancel, platform::Integer UnloadMode) override;
    void Form_Unload(platform::Integer& Cancel) override;
    void Control_Click(platform::forms::Control& sender) override;
    void Control_MouseMove(platform::forms::Control& sender, platform::Integer Button, platform::Integer Shift,
                           platform::Single X, platform::Single Y) override;
    void Timer_Timer(platform::forms::Control& sender) override;
    bool windowMessage(platform::win::UINT m, platform::win::WPARAM wp, platform::win::LPARAM lp,
                       platform::win::LRESULT* result) override;

    // ---- the label control over the portal (frmMainLabel.cpp)
    void DisplayBrindlet(bool fullCheck) override;
    platform::ObjectRef Brindlet() override;
    // The portal's head frame's height in pixels; 0 without frames.
    platform::Long HeadHeight();
    // The label control's word that the portal logged the user out.
    void LoggedOut();
    // hWnd, JUXCMD and LoggedOut for the label control, beside the form's.
    const platform::com::DispatchTable* dispatchTable() const noexcept override;

    platform::forms::WebBrowser& wbToolbar() const { return *toolbar_; }
    platform::forms::WebBrowser& wbDisplay() const { return *display_; }
    platform::forms::WebBrowser& wbStatusBar() const { return *statusBar_; }
    vlkTray* Tray() const { return tray_.get(); }
    frmPopupSearch* SearchBox() const { return searchBox_.get(); }
    clsWBCustomizer* Customizer(const platform::forms::WebBrowser& browser) const;
    bool Unloading() const { return unloading_; }
    bool preparing_ = false;  // PrepareUnload is running (its waits pump messages)
    bool ShiftClickPending() const { return shiftClickPending_; }
    platform::Date LastStatusTime() const { return lastStatusTime_; }

    // ---- the page channel and child windows (frmMainCommands.cpp)
    void OpenChildWindow(const platform::Text& iURL, const platform::Text& iName, platform::Long iWidth,
                         platform::Long iHeight, const platform::Text& iProperties) override;
    void OpenRedirWindow(const platform::Text& iDestination, platform::Long iWidth, platform::Long iHeight) override;
    void zzzOpenWindow(const platform::Text& iURL, const platform::Text& iName, platform::Long iWidth,
                       platform::Long iHeight, const platform::Text& iProperties);
    void JavascriptHandler(const platform::Text& script);
    // The portal address rule: the session and the user-agent marker on the
    // portal's own addresses.
    void TranslatePortalURL(platform::Text& url);
    // A comparison window hands its position back when it closes (twips).
    void RememberChildPosition(platform::Long x, platform::Long y);
    void LastPos(platform::Long x, platform::Long y) { lastPosX_ = x, lastPosY_ = y; }
    const std::vector<std::shared_ptr<frmChildWindow>>& ChildWindows() const { return childWindows_; }
    platform::Long NextWindowWidth() const { return nextWindowWidth_; }
    platform::Long NextWindowHeight() const { return nextWindowHeight_; }
    platform::Long LastPosX() const { return lastPosX_; }
    platform::Long LastPosY() const { return lastPosY_; }
    bool CanGoBack() const { return canGoBack_; }
    bool CanGoForward() const { return canGoForward_; }
    bool Comparing() const { return compareMarker_; }

private:
    struct PageChannelSink;
    void connectPageChannel();
    void toolbarBeforeNavigate(const platform::ObjectRef& pDisp, platform::Variant& url, bool& cancel);
    void portalBeforeNavigate(const platform::ObjectRef& pDisp, platform::Variant& url, bool& cancel);
    void newWindow(platform::ObjectRef& ppDisp, bool& cancel);
    void portalNavigateError(const platform::Text& url, platform::Long status, bool& cancel);
    void portalDocumentComplete();
    void loader(bool running);
    void portalStatusText(const platform::Text& text);
    void queueTick();
    void closeChildWindows();
    std::vector<std::shared_ptr<PageChannelSink>> pageChannelSinks_;
    std::vector<std::shared_ptr<frmChildWindow>> childWindows_;
    platform::Long nextWindowWidth_ = 0;
    platform::Long nextWindowHeight_ = 0;
    platform::Date nextWindowTime_{};
    bool compareMarker_ = false;
    platform::Long lastPosX_ = 0;
    platform::Long lastPosY_ = 0;
    bool queueRunning_ = false;
    // Set while that handler runs: a failing step's report shows a box whose
    // loop receives the portal's next download and status events, which
    // would each open another box on top of it.
    bool loaderRunning_ = false;
    bool loaderWanted_ = false;
    bool statusTextRunning_ = false;
    // ---- end of the page channel

    struct CommandSink;
    struct TraySink;
    struct SearchSink;
    struct BrowserSink;
    struct CustomizerSink;

    platform::Long measureHeadHeight();
    void placeBrindlet();
    // The folder dialog for the command object's SelectFolder.
    void selectFolder(platform::Text& path);

    void zInitializeGUI();
    void zSetSkin(const platform::Text& configurationFile, const platform::Text& captionFile,
                  const platform::Text& borderFile);
    void zzzSetObjectColor(platform::forms::Control& object);
    void SetWindowSizeAndPosition();
    void CenterWindow();
    void documentComplete(platform::forms::WebBrowser& browser);
    void setupLogo();
    void search(const platform::Text& query);
    void trayDoubleClick();
    void endFromMenu();
    void waitForDownloadDialogs();
    void openConfiguration();
    void restoreFromTray();
    void showAndFront();

    platform::forms::WebBrowser* toolbar_ = nullptr;
    platform::forms::WebBrowser* display_ = nullptr;
    platform::forms::WebBrowser* statusBar_ = nullptr;
    vlkResizeBox* grip_ = nullptr;
    platform::forms::Menu* mnuContext_ = nullptr;

    std::shared_ptr<vlkTray> tray_;
    std::shared_ptr<vlkJUXCMD> commands_;
    void ensureSearchBox();  // made once, on load or the tray's first hover
    std::shared_ptr<frmPopupSearch> searchBox_;
    std::shared_ptr<clsWBCustomizer> custToolbar_;
    std::shared_ptr<clsWBCustomizer> custStatusBar_;
    std::shared_ptr<clsWBCustomizer> custDisplay_;
    std::shared_ptr<ShellSkin> skin_;
    std::shared_ptr<ShellSkin> attachedSkin_;

    std::shared_ptr<CommandSink> commandSink_;
    std::shared_ptr<TraySink> traySink_;
    std::shared_ptr<SearchSink> searchSink_;
    std::vector<std::shared_ptr<BrowserSink>> browserSinks_;
    std::shared_ptr<CustomizerSink> toolbarCustSink_;
    std::shared_ptr<CustomizerSink> statusCustSink_;
    std::shared_ptr<CustomizerSink> displayCustSink_;

    bool toolbarFirstLoad_ = false;
    bool statusBarFirstLoad_ = false;
    bool unloading_ = false;
    bool endFromMenu_ = false;
    bool suppressUnloadDialog_ = false;
    bool canGoBack_ = false;
    bool canGoForward_ = false;
    bool shiftClickPending_ = false;
    bool shownOnce_ = false;
    platform::Date lastStatusTime_{};
};

// The main window the program installs through setMainWindowFactory.
std::shared_ptr<IShellMainWindow> MakeMainWindow();

}  // namespace JUX
