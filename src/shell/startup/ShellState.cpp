#include "src/shell/startup/ShellState.h"

namespace JUX {
namespace {

struct ShellState {
    std::deque<QueuedCommand> queue;
    bool brindletUpdatePending = false;
    bool templateFolderReported = false;
    bool skipSkinning = false;
    bool downloadStarted = false;
};

ShellState& state() {
    static ShellState s;
    return s;
}

}  // namespace

std::deque<QueuedCommand>& ExecuteQueue() { return state().queue; }
bool& BrindletUpdatePending() { return state().brindletUpdatePending; }
bool& TemplateFolderReported() { return state().templateFolderReported; }
bool& gSkipSkinning() { return state().skipSkinning; }
bool& gDownloadStarted() { return state().downloadStarted; }

#ifdef VLK_TESTING
namespace testing {
void resetShellState() { state() = ShellState(); }
}  // namespace testing
#endif  // VLK_TESTING

}  // namespace JUX
