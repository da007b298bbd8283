#pragma once
// The shell's main window as the start-up modules see it: an interface the
// main window implements, made by a factory the program installs, and the
// one loaded instance (gMainForm), tested before anything touches it.
#include <functional>
#include <memory>

#include "platform/base/Text.h"

namespace JUX {

class IShellMainWindow {
public:
    virtual ~IShellMainWindow() = default;
    // Loads the window without showing it.
    virtual void Load() = 0;
    virtual void Show() = 0;
    virtual platform::Long hWnd() = 0;
    // True takes the program off the task list, false puts it back.
    virtual void HideMeFromTaskMan(bool hide) = 0;
    // Restores and shows the window also when it counts as visible.
    virtual void ForceShowMainWindow() = 0;
    // The portal session; empty until the portal gave one.
    virtual platform::Text SessionID() = 0;
    virtual void RemoveTrayIcon() = 0;
    // The shutdown steps before the process ends.
    virtual void PrepareUnload() = 0;
    // Back to the portal's start page.
    virtual void GoHome() = 0;
};

using MainWindowFactory = std::function<std::shared_ptr<IShellMainWindow>()>;
// The program installs the factory once; empty removes it.
void setMainWindowFactory(MainWindowFactory factory);

// The loaded main window; null before LoadMainForm.
std::shared_ptr<IShellMainWindow> gMainForm();
// The main window, made by the factory and loaded when it is not yet;
// null without a factory. It counts as existing while it loads.
std::shared_ptr<IShellMainWindow> LoadMainForm();

#ifdef VLK_TESTING
namespace testing {
// Forgets the loaded main window.
void resetMainForm();
}  // namespace testing
#endif  // VLK_TESTING

}  // namespace JUX
