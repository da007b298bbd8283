#include "src/shell/startup/ShellMainWindow.h"

namespace JUX {
namespace {

struct MainWindowState {
    MainWindowFactory factory;
    std::shared_ptr<IShellMainWindow> window;
};

MainWindowState& mainWindow() {
    static MainWindowState state;
    return state;
}

}  // namespace

void setMainWindowFactory(MainWindowFactory factory) { mainWindow().factory = std::move(factory); }

std::shared_ptr<IShellMainWindow> gMainForm() { return mainWindow().window; }

std::shared_ptr<IShellMainWindow> LoadMainForm() {
    MainWindowState& state = mainWindow();
    if (state.window || !state.factory) return state.window;
    auto window = state.factory();
    if (!window) return nullptr;
    // Set before Load: what the window does while it loads may ask for it.
    state.window = window;
    try {
        window->Load();
    } catch (...) {
        state.window.reset();
        throw;
    }
    return window;
}

#ifdef VLK_TESTING
namespace testing {
void resetMainForm() { mainWindow().window.reset(); }
}  // namespace testing
#endif  // VLK_TESTING

}  // namespace JUX
