// The restart of the program under an administrator's account.
#include "platform/files/Folders.h"
#include "platform/system/CommandLine.h"
#include "src/common/Operation.h"
#include "src/common/modDebugger.h"
#include "src/common/vlkFileUtility.h"
#include "src/shell/startup/modMain.h"
#include "src/shell/startup/vlkCredDialog.h"
#include "src/shell/startup/vlkRunAs.h"

namespace JUX {

using vlk::common::WriteDebugLog;

void RestartWithAdminLogin() {
    vlk::common::Operation op{u"modMain", u"RestartWithAdminLogin"};
    op.step([] {
        WriteDebugLog(u"collecting credentials for admin restart");
        vlk::common::vlkFileUtility fu;
        const Text program = fu.FilePathName(platform::files::programFolder(), AppName());
        for (;;) {
            Text user, password;
            vlkCredDialog dialog;
            if (!dialog.GetCredentials(user, password, u"Veltmark JUX AdminRestart",
                                       u"Bitte geben Sie das Login für das Setup ein.", u"")) {
                WipeText(password);
                WriteDebugLog(u"not restarted");
                return;
            }
            WriteDebugLog(u"restarting as user " + user);
            Text directory;
            Long timeout = -1, process = 0;
            bool terminate = false;
            vlkRunAs runAs;
            const Long result = runAs.RunAs(program, user, std::move(password), u"", platform::system::Command(),
                                            directory, 1, false, timeout, terminate, process);
            WipeText(password);
            if (result == 0) break;
            WriteDebugLog(u"restarting failed");
        }
        RemoveTrayIcon();
        BrutalEnd();
    });
}

}  // namespace JUX
