// The settings object's entries outside its key: the autostart entry and
// its desktop stand-in, their repair at start, StartMinimized, the debug
// log's folder, the version file, and the command-line switch tests.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/files/Folders.h"
#include "platform/settings/TestHooks.h"
#include "tests/shell/startup/ConfigFixture.h"

namespace JUX::test {
namespace {

namespace keys = vlk::VLKREGISTRYMAINKEYS;
namespace fs = std::filesystem;
using platform::toUtf8;

constexpr char16_t kRunKey[] = u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class ConfigEntriesTest : public ConfigTest {
protected:
    fs::path userEntry() const { return folder_ / "config" / "autostart" / "veltmark-online.desktop"; }
    fs::path machineEntry() const { return folder_ / "system" / "etc" / "xdg" / "autostart" / "veltmark-online.desktop"; }
    std::optional<Text> runValue(platform::Long root) const { return stored(root, u"Veltmark Online", kRunKey); }
};

TEST_F(ConfigEntriesTest, AutoStartWritesTheRunValueItsLogLineAndTheDesktopEntry) {
    logIntoFolder();
    platform::settings::testhooks::setMachineWriteRight(1);
    config->InstallPath(u"/opt/velt mark");
    EXPECT_EQ(toUtf8(config->MyAppPath()), "/opt/velt mark/JUX");
    EXPECT_FALSE(config->AutoStart(false, true));

    config->AutoStart(false, true, true);
    EXPECT_EQ(runValue(keys::HKEY_CURRENT_USER), Text(u"\"/opt/velt mark/JUX\" -autostart -minimized"));
    EXPECT_TRUE(config->AutoStart(false, false));
    EXPECT_FALSE(config->AutoStart(true, false));
    EXPECT_NE(configLog().find(" - CONFIG CHANGED: AutoStart(False, True) = True\r\n"), std::string::npos) << configLog();
    EXPECT_EQ(readFile(userEntry()),
              "[Desktop Entry]\nType=Application\nName=Veltmark Online\n"
              "Exec=\"/opt/velt mark/JUX\" -autostart -minimized\n");

    // For all users, not minimized: the machine's value and entry.
    config->AutoStart(true, false, true);
    EXPECT_EQ(runValue(keys::HKEY_LOCAL_MACHINE), Text(u"\"/opt/velt mark/JUX\" -autostart"));
    EXPECT_EQ(readFile(machineEntry()),
              "[Desktop Entry]\nType=Application\nName=Veltmark Online\nExec=\"/opt/velt mark/JUX\" -autostart\n");

    config->AutoStart(false, true, false);
    EXPECT_FALSE(runValue(keys::HKEY_CURRENT_USER));
    EXPECT_FALSE(fs::exists(userEntry()));
    EXPECT_TRUE(fs::exists(machineEntry()));
    EXPECT_NE(configLog().find(" - CONFIG CHANGED: AutoStart(False, True) = False\r\n"), std::string::npos);

    // A machine value the store refuses keeps its entry as well.
    platform::settings::testhooks::setMachineWriteRight(0);
    config->AutoStart(true, false, false);
    EXPECT_TRUE(runValue(keys::HKEY_LOCAL_MACHINE));
    EXPECT_TRUE(fs::exists(machineEntry()));
    platform::settings::testhooks::setMachineWriteRight(1);
    config->AutoStart(true, false, false);
    EXPECT_FALSE(runValue(keys::HKEY_LOCAL_MACHINE));
    EXPECT_FALSE(fs::exists(machineEntry()));
    EXPECT_TRUE(reportedErrors().empty());
}

TEST_F(ConfigEntriesTest, FixEntriesKeepsTheExactValueAndResetsAnyOther) {
    platform::settings::testhooks::setMachineWriteRight(1);
    config->InstallPath(u"/opt/veltmark");
    struct Case {
        const char16_t* value;
        bool kept;
    } cases[] = {
        {u"\"/opt/veltmark/JUX\" -autostart -minimized", true},   // 0
        {u"\"/opt/veltmark/JUX\"", true},                         // 1
        {u"\"/OPT/VELTMARK/jux\" -autostart", false},             // 2: other case
        {u"/opt/veltmark/JUX -autostart", false},                 // 3: no quotes
        {u"\"/opt/other/JUX\" -autostart", false},                // 4
    };
    for (const Case& c : cases) {
        config->AutoStart(false, false, true);
        store(keys::HKEY_CURRENT_USER, u"Veltmark Online", c.value, kRunKey);
        config->StartOnWindowsStart(true);
        config->StartMinimized(false, true);
        config->FixEntries();
        if (c.kept) {
            EXPECT_EQ(runValue(keys::HKEY_CURRENT_USER), Text(c.value));
            EXPECT_TRUE(config->StartOnWindowsStart());
            EXPECT_TRUE(config->StartMinimized());
            EXPECT_TRUE(fs::exists(userEntry()));
        } else {
            EXPECT_FALSE(runValue(keys::HKEY_CURRENT_USER)) << toUtf8(c.value);
            EXPECT_EQ(stored(keys::HKEY_CURRENT_USER, u"StartOnWindowsStart"), Text(u"FALSE"));
            EXPECT_EQ(stored(keys::HKEY_CURRENT_USER, u"StartMinimized"), Text(u"False"));
            EXPECT_FALSE(fs::exists(userEntry()));
        }
    }
}

TEST_F(ConfigEntriesTest, StartMinimizedWritesTrueOrFalseUnderItsRoot) {
    logIntoFolder();
    platform::settings::testhooks::setMachineWriteRight(1);
    config->StartMinimized(false, true);
    EXPECT_EQ(stored(keys::HKEY_CURRENT_USER, u"StartMinimized"), Text(u"True"));
    EXPECT_TRUE(config->StartMinimized());
    EXPECT_FALSE(config->StartMinimized(true));
    config->StartMinimized(true, true);
    EXPECT_EQ(stored(keys::HKEY_LOCAL_MACHINE, u"StartMinimized"), Text(u"True"));
    EXPECT_TRUE(config->StartMinimized(true));
    EXPECT_NE(configLog().find(" - CONFIG CHANGED: StartMinimized(True) = True\r\n"), std::string::npos) << configLog();
    EXPECT_EQ(config->HKey(true), keys::HKEY_LOCAL_MACHINE);
    EXPECT_EQ(config->HKey(false), keys::HKEY_CURRENT_USER);
}

TEST_F(ConfigEntriesTest, DebugLogFileCutsAnOldDatedNameBackToItsFolder) {
    struct Case {
        const char16_t* value;
        const char* answer;
        const char* storedAfter;
    } cases[] = {
        {u"/var/log/jux/JUX-2006-01-31.log", "/var/log/jux/2026-12-15-JUX.log", "/var/log/jux/"},  // 0
        {u"C:\\Logs\\2006-01-31.LOG", "C:\\Logs\\2026-12-15-JUX.log", "C:\\Logs\\"},             // 1: case
        {u"/var/log/jux", "/var/log/jux/2026-12-15-JUX.log", "/var/log/jux"},                      // 2: a folder
        {u"/var/log/x2006-01-31.txt", "/var/log/x2006-01-31.txt/2026-12-15-JUX.log", "/var/log/x2006-01-31.txt"},
    };
    // The folder is read again at most once a second.
    uint32_t tick = 100;
    vlk::common::host::setTickCount([&] { return tick; });
    for (const Case& c : cases) {
        store(keys::HKEY_CURRENT_USER, u"DebugLogFile", c.value);
        tick += 1000;
        EXPECT_EQ(toUtf8(config->DebugLogFile()), c.answer) << toUtf8(c.value);
        EXPECT_EQ(toUtf8(stored(keys::HKEY_CURRENT_USER, u"DebugLogFile").value_or(u"-")), c.storedAfter);
    }
    // Unset: the program folder, written back.
    store(keys::HKEY_CURRENT_USER, u"DebugLogFile", u"");
    const Text folder = vlk::common::host::programFolder();
    EXPECT_EQ(stored(keys::HKEY_CURRENT_USER, u"DebugLogFile"), Text());
    tick += 999;
    EXPECT_EQ(toUtf8(config->DebugLogFile()), "/var/log/x2006-01-31.txt/2026-12-15-JUX.log");  // cached
    tick += 1;
    EXPECT_EQ(config->DebugLogFile(), folder + u"2026-12-15-JUX.log");
    EXPECT_EQ(stored(keys::HKEY_CURRENT_USER, u"DebugLogFile"), folder);
}

TEST_F(ConfigEntriesTest, VersionFileIsCreatedWithItsFolderOnAFreshMachine) {
    const fs::path file = folder_ / "system" / "var" / "lib" / "veltmark" / "Veltmark Online" / "JUX.ver";
    EXPECT_EQ(config->AppFileVersion(), u"");
    config->AppFileVersion(u"1.4.27");
    EXPECT_EQ(readFile(file), "1.4.27");
    config->AppFileVersion(u"1.5");  // replaced, not overwritten in place
    EXPECT_EQ(readFile(file), "1.5");
    EXPECT_EQ(config->AppFileVersion(), u"1.5");
}

TEST_F(ConfigEntriesTest, RemovalsOfOlderInstallations) {
    logIntoFolder();
    platform::settings::testhooks::setMachineWriteRight(1);
    const Text uninstall = u"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Veltmark Online";
    store(keys::HKEY_LOCAL_MACHINE, u"DisplayName", u"Veltmark Online", uninstall);
    store(keys::HKEY_LOCAL_MACHINE, u"x", u"y", uninstall + u"\\Sub");
    config->RemoveFromSoftwareList();
    EXPECT_FALSE(stored(keys::HKEY_LOCAL_MACHINE, u"DisplayName", uninstall));
    EXPECT_FALSE(stored(keys::HKEY_LOCAL_MACHINE, u"x", uninstall + u"\\Sub"));
    EXPECT_NE(configLog().find(" - CONFIG CHANGED: Deleting from 'Remove Software'\r\n"), std::string::npos);

    // The old link belongs to a family of systems this one never reports.
    const fs::path desktop = platform::toUtf8(platform::files::specialFolder(platform::files::CSIDL_COMMON_DESKTOPDIRECTORY));
    fs::create_directories(desktop);
    std::ofstream(desktop / "Veltmark Online.lnk") << "link";
    config->RemoveOldDesktopIcon();
    EXPECT_TRUE(fs::exists(desktop / "Veltmark Online.lnk"));
}

TEST_F(ConfigEntriesTest, SwitchTestsOnTheCommandLine) {
    platform::settings::testhooks::setMachineWriteRight(1);
    config->InstallPath(u"/opt/veltmark");
    struct Case {
        std::vector<Text> args;
        // auto start, slow start, restart, force update, register only, minimized
        bool switches[6];
        const char* destination;
    } cases[] = {
        {{}, {}, "/opt/veltmark/JUX"},                                                                 // 0
        {{u"-AutoStart", u"-minimized"}, {true, false, false, false, false, true}, "/opt/veltmark/JUX"},  // 1
        {{u"x-slowstartx"}, {false, true, false, false, false, false}, "/opt/veltmark/JUX"},          // 2: anywhere
        {{u"-RESTART"}, {false, false, true, false, false, true}, "/opt/veltmark/JUX"},              // 3
        {{u"-forceupdate", u"-registeronly"}, {false, false, false, true, true, false}, "/opt/veltmark/JUX"},
        {{u"-minimize", u"/Destination:/tmp/new dir/JUX"}, {false, false, false, false, false, true}, "/tmp/new dir/JUX\""},
        // 6..8: protocol starts carry no switches, quoted or not.
        {{u"veltmarkjux:command:go(-RESTART -autostart /destination:x)"}, {}, "/opt/veltmark/JUX"},
        {{u"VeltmarkJUX:x -minimize"}, {}, "/opt/veltmark/JUX"},  // a blank: quoted
        {{u"-x", u"veltmarkjux:y -restart"}, {false, false, true, false, false, true}, "/opt/veltmark/JUX"},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        platform::system::setCommand(c.args);
        const bool answers[6] = {config->StartConfigAutoStart(),  config->StartConfigSlowStart(),
                                 config->StartConfigRestart(),    config->StartConfigForceUpdate(),
                                 config->StartConfigRegisterOnly(), config->StartConfigMinimized()};
        for (int s = 0; s < 6; ++s) EXPECT_EQ(answers[s], c.switches[s]) << "row " << i << " switch " << s;
        EXPECT_EQ(toUtf8(config->StartConfigPatchDestination()), c.destination) << "row " << i;
    }
    // The user's setting alone makes a start minimized, a protocol start too.
    config->StartMinimized(false, true);
    platform::system::setCommand({u"veltmarkjux:x"});
    EXPECT_TRUE(config->StartConfigMinimized());
    // The patch name leaves the program's name.
    platform::system::setCommand({});
    store(keys::HKEY_CURRENT_USER, u"QuickUpdatePatchFileName", u"u");
    EXPECT_EQ(toUtf8(config->StartConfigPatchDestination()), "/opt/veltmark/JX");
}

}  // namespace
}  // namespace JUX::test
