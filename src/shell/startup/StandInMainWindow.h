#pragma once
// The program's main window until the real one exists: a hidden top-level
// window "Veltmark Online" whose members log what they were asked, whose
// close ends the program, and which tells standard error when it was loaded
// and when it is first shown (the outside world's sign that the program is
// up).
#include "src/shell/startup/ShellMainWindow.h"

namespace JUX {

class StandInMainWindow : public IShellMainWindow {
public:
    ~StandInMainWindow() override;
    void Load() override;
    void Show() override;
    platform::Long hWnd() override;
    void HideMeFromTaskMan(bool hide) override;
    void ForceShowMainWindow() override;
    platform::Text SessionID() override;
    void RemoveTrayIcon() override;
    void PrepareUnload() override;
    void GoHome() override;

private:
    platform::Long hwnd_ = 0;
};

}  // namespace JUX
