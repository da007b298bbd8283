#include "src/shell/startup/StandInMainWindow.h"

#include <unistd.h>

#include <string>

#include "platform/win/Constants.h"
#include "platform/win/Window.h"
#include "src/common/modDebugger.h"
#include "src/shell/startup/modMain.h"

namespace JUX {

namespace win = platform::win;
using vlk::common::WriteDebugLog;

namespace {

constexpr char16_t kClass[] = u"VeltmarkStandInMainWindow";

void tellOutside(const char* line) {
    const std::string text = std::string("Veltmark Online: ") + line + "\n";
    [[maybe_unused]] ssize_t written = ::write(STDERR_FILENO, text.data(), text.size());
}

bool gShownOnce = false;

win::LRESULT standInProc(win::HWND hwnd, win::UINT message, win::WPARAM wParam, win::LPARAM lParam) {
    if (message == win::WM_SHOWWINDOW && wParam && !gShownOnce) {
        gShownOnce = true;
        tellOutside("main window shown");
    }
    if (message == win::WM_CLOSE) {
        WriteDebugLog(u"main window: WM_CLOSE");
        if (auto main = gMainForm()) main->PrepareUnload();
        BrutalEnd();
        return 0;
    }
    return win::DefWindowProc(hwnd, message, wParam, lParam);
}

}  // namespace

StandInMainWindow::~StandInMainWindow() {
    if (hwnd_ && win::IsWindow(static_cast<win::HWND>(hwnd_))) win::DestroyWindow(static_cast<win::HWND>(hwnd_));
}

void StandInMainWindow::Load() {
    win::WNDCLASS existing;
    if (!win::GetClassInfo(kClass, &existing)) {
        win::WNDCLASS wc;
        wc.lpfnWndProc = standInProc;
        wc.lpszClassName = kClass;
        win::RegisterClass(wc);
    }
    hwnd_ = static_cast<platform::Long>(
        win::CreateWindowEx(0, kClass, u"Veltmark Online", win::WS_OVERLAPPEDWINDOW, 0, 0, 800, 600, 0, 0));
    WriteDebugLog(u"main window: Load");
    tellOutside("main window loaded");
}

void StandInMainWindow::Show() {
    WriteDebugLog(u"main window: Show");
    win::ShowWindow(static_cast<win::HWND>(hwnd_), win::SW_SHOW);
}

platform::Long StandInMainWindow::hWnd() { return hwnd_; }

void StandInMainWindow::HideMeFromTaskMan(bool hide) {
    WriteDebugLog(hide ? u"main window: HideMeFromTaskMan True" : u"main window: HideMeFromTaskMan False");
}

void StandInMainWindow::ForceShowMainWindow() {
    WriteDebugLog(u"main window: ForceShowMainWindow");
    if (gModalDisplay() > 0) return;
    win::ShowWindow(static_cast<win::HWND>(hwnd_), win::SW_RESTORE);
}

platform::Text StandInMainWindow::SessionID() { return {}; }

void StandInMainWindow::RemoveTrayIcon() { WriteDebugLog(u"main window: RemoveTrayIcon"); }

void StandInMainWindow::PrepareUnload() { WriteDebugLog(u"main window: PrepareUnload"); }

void StandInMainWindow::GoHome() { WriteDebugLog(u"main window: GoHome"); }

}  // namespace JUX
