// The start's safe defaults: the banner's command line with the session
// masked in a log only the user reads; a program started under another
// account with that account's environment, not the caller's; the
// instruction file read as exactly the program's three directives and its
// records.
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "platform/system/ProcessAsUser.h"
#include "src/shell/startup/UpdateInstructions.h"
#include "src/shell/startup/vlkRunAs.h"
#include "tests/shell/startup/StartFixture.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/ThrowAwayUsers.h"

namespace JUX::test {
namespace {

namespace fs = std::filesystem;

using SafeStartTest = StartTest;

TEST_F(SafeStartTest, TheBannerMasksTheSessionInALogOfTheUsersOwn) {
    ::umask(022);
    recordMainWindow();
    command({u"veltmarkjux:navigate(https://portal.veltmark.invalid/Wayglass/a.aspx?sid=S3CR3T-SESSION&x=1)"});
    InitializeGlobals();
    const std::string log = configLog();
    EXPECT_EQ(log.find("S3CR3T"), std::string::npos) << log;
    EXPECT_TRUE(logHas("command line parameter: veltmarkjux:navigate(https://portal.veltmark.invalid/Wayglass/"
                       "a.aspx?sid=***&x=1)"))
        << log;
    struct stat info {};
    ASSERT_EQ(::stat((folder_ / "2026-12-15-JUX.log").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST(UpdateInstructionsTest, ExactlyTheThreeDirectivesThenTheRecords) {
    using Records = std::vector<std::vector<Text>>;
    const Text mark = u"\u00a7";
    const struct Case {
        const char* name;
        Text text;
        std::optional<Records> records;
    } cases[] = {
        {"names that begin with the mark",
         update::InstructionText(update::CleanedList({{mark + u"a" + mark + u"()libone.so", u"f"},
                                                      {mark + u"msgurl#" + mark + u"(\"2\")x", u"g"}})),
         Records{{mark + u"a" + mark + u"()libone.so", u"f"}, {mark + u"msgurl#" + mark + u"(\"2\")x", u"g"}}},
        {"no records", update::InstructionText(u""), Records{}},
        {"a directive missing", mark + u"mainapp" + mark + u"(\"x\")" + mark + u"appname" + mark + u"(\"y\")r\x03",
         std::nullopt},
        {"directives in another order",
         mark + u"appname" + mark + u"(\"y\")" + mark + u"mainapp" + mark + u"(\"x\")" + mark + u"msgurl#" + mark +
             u"(\"2\")r\x03",
         std::nullopt},
        {"a directive not closed", mark + u"mainapp" + mark + u"(\"x)", std::nullopt},
        {"no directives", u"r\x02s\x03", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(update::InstructionRecords(c.text), c.records);
    }
}

// ---------------------------------------------------------------- another account (root only)

class LoginEnvironmentTest : public ConfigTest {
protected:
    static void SetUpTestSuite() { why_ = users_.make("vlkle", 2); }
    static void TearDownTestSuite() { users_.removeAll(); }
    void SetUp() override {
        ConfigTest::SetUp();
        if (!why_.empty()) {
            if (const char* ci = std::getenv("CI"); ci && std::string(ci) == "true") FAIL() << why_;
            GTEST_SKIP() << why_;
        }
        // su runs as the first user, so it asks for the password.
        platform::system::testing::setSuCommand({"setpriv", "--reuid=" + std::to_string(users_[0].uid),
                                                 "--regid=" + std::to_string(users_[0].gid), "--init-groups"});
        home_ = folder_ / "second";
        fs::create_directory(home_);
        ASSERT_EQ(::chown(home_.c_str(), users_[1].uid, users_[1].gid), 0);
        fs::permissions(folder_, fs::perms::owner_all | fs::perms::others_exec | fs::perms::group_exec);
    }
    void TearDown() override {
        platform::system::testing::setSuCommand({});
        ConfigTest::TearDown();
    }

    fs::path home_;
    static inline std::string why_;
    static inline vlk::testsupport::ThrowAwayUsers users_;
};

// The administrator restart starts the program through RunAs: the program
// gets the other account's environment, and of the caller's only where its
// windows go and its language. The caller's settings store, runtime folder
// and GTK modules stay the caller's.
TEST_F(LoginEnvironmentTest, TheProgramGetsTheAccountsEnvironment) {
    vlk::testsupport::ScopedEnv env;
    env.set("LANG", "de_DE.UTF-8");
    env.set("LANGUAGE", "de");
    env.set("LC_ALL", "de_DE.UTF-8");
    env.set("DISPLAY", ":77");
    env.set("GDK_BACKEND", "broadway");
    env.set("GTK_MODULES", "planted-module");
    env.set("VLK_SETTINGS_ROOT", (folder_ / "callers-settings").string());
    env.set("XDG_CONFIG_HOME", (folder_ / "callers-config").string());
    env.set("VLK_RUNTIME_DIR", (folder_ / "callers-run").string());
    env.set("LD_LIBRARY_PATH", (folder_ / "callers-lib").string());
    Text directory = platform::fromUtf8(home_.string());
    Long timeout = 30, process = 0;
    bool terminate = true;
    vlkRunAs runAs;
    ASSERT_EQ(runAs.RunAs(u"sh", platform::fromUtf8(users_[1].name), platform::fromUtf8(users_[1].password), u"",
                          u"-c \"env > env.txt\"", directory, 1, true, timeout, terminate, process),
              0);
    std::ifstream in(home_ / "env.txt");
    std::set<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.insert(line);
    ASSERT_FALSE(lines.empty());
    for (const char* kept : {"LANG=de_DE.UTF-8", "LANGUAGE=de", "DISPLAY=:77", "GDK_BACKEND=broadway"})
        EXPECT_TRUE(lines.count(kept)) << kept;
    EXPECT_TRUE(lines.count("USER=" + users_[1].name));
    for (const std::string& line : lines) {
        for (const char* dropped : {"LC_ALL=", "GTK_MODULES=", "VLK_SETTINGS_ROOT=", "VLK_RUNTIME_DIR=", "LD_LIBRARY_PATH="})
            EXPECT_FALSE(line.starts_with(dropped)) << line;
        EXPECT_EQ(line.find(folder_.string() + "/callers-"), std::string::npos) << line;
    }
}

}  // namespace
}  // namespace JUX::test
