// The real program started by a creation in another process: it runs
// unshown as a start by COM and serves its command object.
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <map>

#include "platform/com/Dispatch.h"
#include "platform/com/Factory.h"
#include "platform/com/Remote.h"
#include "platform/files/Folders.h"
#include "src/shell/startup/modMain.h"
#include "tests/shell/startup/ConfigFixture.h"
#include "tests/support/ChannelListener.h"

namespace JUX::test {
namespace {

namespace fs = std::filesystem;
namespace com = platform::com;

class RemoteJuxTest : public ConfigTest {
protected:
    void SetUp() override {
        ConfigTest::SetUp();
        fs::create_directory(folder_ / "run");
        fs::permissions(folder_ / "run", fs::perms::owner_all);
        for (const char* name : {"VLK_RUNTIME_DIR", "VLK_PROGRAM_DIR"})
            if (const char* value = ::getenv(name)) saved_[name] = value;
        ::setenv("VLK_RUNTIME_DIR", (folder_ / "run").c_str(), 1);
        // The real program, from the build.
        ::setenv("VLK_PROGRAM_DIR", platform::toUtf8(platform::files::programFolder()).c_str(), 1);
        logIntoFolder();
    }
    void TearDown() override {
        com::remote::testing::disconnect();
        if (const pid_t pid = channelListener(folder_ / "run"); pid > 0) ::kill(pid, SIGKILL);
        for (const char* name : {"VLK_RUNTIME_DIR", "VLK_PROGRAM_DIR"}) {
            if (saved_.count(name)) ::setenv(name, saved_[name].c_str(), 1);
            else ::unsetenv(name);
        }
        ConfigTest::TearDown();
    }
    // The program's log lines, under the real date.
    std::string programLog() const {
        std::string text;
        for (const auto& entry : fs::directory_iterator(folder_)) {
            if (entry.path().filename().string().ends_with("-JUX.log")) {
                std::ifstream in(entry.path(), std::ios::binary);
                text.append(std::istreambuf_iterator<char>(in), {});
            }
        }
        return text;
    }

private:
    std::map<std::string, std::string> saved_;
};

TEST_F(RemoteJuxTest, ACreationStartsTheProgramUnshownAndItServesTheCommandObject) {
    platform::ObjectRef commands = com::CreateObject(u"vlkWayglass.vlkJUXCMD");
    ASSERT_TRUE(commands);
    EXPECT_EQ(platform::TypeName(platform::Variant(commands)), u"vlkJUXCMD");
    EXPECT_TRUE(com::invoke(commands, u"CheckIfSetupPossible", com::VbMethod, {}).toBool());
    EXPECT_EQ(com::invoke(commands, u"Version", com::VbGet, {}).toText().rfind(u"Veltmark Online ", 0), 0u);
    // The program serves calls while its main window still loads: the start
    // decides about showing the window once the load is done.
    std::string log = programLog();
    for (int i = 0; i < 400 && log.find("COM-start") == std::string::npos; ++i) {
        JUX::WaitOnClock(50);
        log = programLog();
    }
    EXPECT_NE(log.find("command line parameter: -embedding"), std::string::npos) << log;
    EXPECT_NE(log.find("not displaying main window : COM-start "), std::string::npos) << log;
    EXPECT_EQ(log.find("displaying main window\r"), std::string::npos);
    EXPECT_NE(log.find("Setup is possible"), std::string::npos);
}

}  // namespace
}  // namespace JUX::test
