// The store shared between processes: persistence, a reader seeing another
// process's writes, and writers killed in the middle of a write.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "SettingsFixture.h"
#include "platform/settings/Registry.h"

extern char** environ;

using namespace platform;
using namespace platform::settings;

namespace {

// The helper process with its standard output on a pipe.
class Helper {
public:
    explicit Helper(std::vector<std::string> args) {
        int fds[2];
        if (::pipe(fds) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        args.insert(args.begin(), SETTINGS_HELPER);
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, SETTINGS_HELPER, &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        out_ = fds[0];
    }
    ~Helper() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            wait();
        }
        if (out_ >= 0) ::close(out_);
    }
    bool started() const { return pid_ > 0; }
    // Blocks until the helper signals (true) or its output closes (false).
    bool awaitSignal() {
        char c = 0;
        return ::read(out_, &c, 1) == 1 && c == 'x';
    }
    // The exit code, or 128 + signal.
    int wait() {
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    int kill() {
        ::kill(pid_, SIGKILL);
        return wait();
    }

private:
    pid_t pid_ = -1;
    int out_ = -1;
};

Bytes readBlock(const char16_t* name) {
    DWORD type = 0;
    Bytes data;
    EXPECT_EQ(readValue(HKEY_CURRENT_USER, u"Software\\Kill", name, type, data), 0);
    return data;
}

bool uniform(const Bytes& data, size_t size, std::string_view allowed) {
    if (data.size() != size) return false;
    for (Byte b : data)
        if (b != data[0]) return false;
    return allowed.find(static_cast<char>(data[0])) != std::string_view::npos;
}

}  // namespace

TEST_F(SettingsTest, ValuesPersistAcrossProcesses) {
    {
        Helper child({"set", "Software\\Shared", "FromChild", "child value"});
        ASSERT_TRUE(child.started());
        ASSERT_EQ(child.wait(), 0);
    }
    Text value;
    ASSERT_EQ(readText(HKEY_CURRENT_USER, u"software\\shared", u"fromchild", value), 0);
    EXPECT_EQ(value, u"child value");

    ASSERT_EQ(writeText(HKEY_CURRENT_USER, u"Software\\Shared", u"FromParent", u"parent value"), 0);
    Helper check({"expect", "SOFTWARE\\SHARED", "FROMPARENT", "parent value"});
    ASSERT_TRUE(check.started());
    EXPECT_EQ(check.wait(), 0);
}

TEST_F(SettingsTest, AReaderSeesAnotherProcesssWriteAtItsNextRead) {
    ASSERT_EQ(writeText(HKEY_CURRENT_USER, u"Software\\Shared", u"switch", u"0"), 0);
    Text value;
    for (const char* expected : {"1", "0", "1"}) {
        // Read twice so the value sits in this process's cache.
        ASSERT_EQ(readText(HKEY_CURRENT_USER, u"Software\\Shared", u"switch", value), 0);
        ASSERT_EQ(readText(HKEY_CURRENT_USER, u"Software\\Shared", u"switch", value), 0);
        Helper child({"set", "Software\\Shared", "switch", expected});
        ASSERT_TRUE(child.started());
        ASSERT_EQ(child.wait(), 0);
        ASSERT_EQ(readText(HKEY_CURRENT_USER, u"Software\\Shared", u"switch", value), 0);
        EXPECT_EQ(value, fromUtf8(expected));
    }
    // A key created by the other process is found as well.
    HKEY key = 0;
    EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, u"Software\\Later", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
    Helper child({"set", "Software\\Later", "v", "x"});
    ASSERT_EQ(child.wait(), 0);
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, u"Software\\Later", 0, KEY_READ, &key), 0);
    RegCloseKey(key);
}

TEST_F(SettingsTest, AProcessKilledInsideAWriteLeavesTheOldValue) {
    // Large enough that the new block spills into the journal before the commit.
    constexpr size_t kSize = 12 << 20;
    HKEY key = 0;
    ASSERT_EQ(RegCreateKey(HKEY_CURRENT_USER, u"Software\\Kill", &key), 0);
    Bytes old(kSize, 'o');
    ASSERT_EQ(RegSetValueEx(key, u"block", REG_BINARY, old.data(), kSize), 0);
    RegCloseKey(key);

    Helper child({"hang", "Software\\Kill", "block", std::to_string(kSize), "n"});
    ASSERT_TRUE(child.started());
    ASSERT_TRUE(child.awaitSignal());  // the child now sits inside its transaction
    // Readers are not blocked by the open write transaction.
    EXPECT_TRUE(uniform(readBlock(u"block"), kSize, "o"));
    EXPECT_EQ(child.kill(), 128 + SIGKILL);

    EXPECT_TRUE(uniform(readBlock(u"block"), kSize, "o"));
    testhooks::reopen();
    EXPECT_TRUE(uniform(readBlock(u"block"), kSize, "o"));
    // The dead writer's lock is gone: this process can write again.
    ASSERT_EQ(writeText(HKEY_CURRENT_USER, u"Software\\Kill", u"after", u"ok"), 0);
}

TEST_F(SettingsTest, AWriterKilledAtAnyMomentLeavesAWholeValue) {
    constexpr size_t kSize = 256 << 10;
    Helper child({"loop", "Software\\Kill", "block", std::to_string(kSize)});
    ASSERT_TRUE(child.started());
    ASSERT_TRUE(child.awaitSignal());  // at least one write is complete
    for (int i = 0; i < 20; ++i) {
        ASSERT_TRUE(uniform(readBlock(u"block"), kSize, "ab")) << i;
        // Writers take turns: this one waits for the other's transaction.
        ASSERT_EQ(writeText(HKEY_CURRENT_USER, u"Software\\Kill", u"parent", fromUtf8(std::to_string(i))), 0)
            << i;
    }
    EXPECT_EQ(child.kill(), 128 + SIGKILL);
    testhooks::reopen();
    EXPECT_TRUE(uniform(readBlock(u"block"), kSize, "ab"));
}

// What a caller may keep between calls: the count moves with every change,
// by this process or another, and with nothing else.
TEST_F(SettingsTest, TheChangeCountMovesWithEveryChangeAndOnlyThen) {
    const uint64_t start = changeCount();
    EXPECT_EQ(changeCount(), start) << "asking is no change";
    ASSERT_EQ(writeText(HKEY_CURRENT_USER, u"Software\\Count", u"v", u"1"), 0);
    const uint64_t written = changeCount();
    EXPECT_NE(written, start);

    Text value;
    ASSERT_EQ(readText(HKEY_CURRENT_USER, u"Software\\Count", u"v", value), 0);
    ASSERT_EQ(writeText(HKEY_CURRENT_USER, u"Software\\Count", u"v", u"1"), 0);
    EXPECT_EQ(changeCount(), written) << "reading, or writing the value it has, is no change";

    uint64_t last = written;
    auto changed = [&] {
        const uint64_t now = changeCount();
        const bool moved = now != last;
        last = now;
        return moved;
    };
    ASSERT_EQ(writeDword(HKEY_CURRENT_USER, u"Software\\Count", u"v", 1), 0);
    EXPECT_TRUE(changed()) << "another type";
    ASSERT_EQ(writeText(HKEY_CURRENT_USER, u"Software\\Count", u"v", u"2"), 0);
    EXPECT_TRUE(changed()) << "another value";
    Helper child({"set", "Software\\Count", "v", "3"});
    ASSERT_TRUE(child.started());
    ASSERT_EQ(child.wait(), 0);
    EXPECT_TRUE(changed()) << "another process's write";
    ASSERT_EQ(deleteValue(HKEY_CURRENT_USER, u"Software\\Count", u"v"), 0);
    EXPECT_TRUE(changed()) << "a deletion";
    testhooks::reopen();
    EXPECT_TRUE(changed()) << "the store opened anew";
    EXPECT_FALSE(changed());
}
