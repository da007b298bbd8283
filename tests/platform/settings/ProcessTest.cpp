// The store shared between processes: persistence, a reader seeing another
// process's writes, and writers killed in the middle of a write.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SettingsFixture.h"
#include "platform/settings/Registry.h"
#include "tests/platform/settings/HelperProcess.h"

using namespace platform;
using namespace platform::settings;

namespace {

using Helper = settingstest::HelperProcess;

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

// A unit of work whose readers each ask the count looks for other
// processes' commits once; its own writes count at once, and what another
// process commits meanwhile is seen by the next unit.
TEST_F(SettingsTest, AChangeLookScopeLooksForOtherProcessesOnce) {
    const uint64_t before = changeCount();  // no database yet
    ASSERT_TRUE(settingstest::HelperProcess::set("Software\\Look", "v", "1"));
    uint64_t first = 0, own = 0;
    {
        ChangeLookScope scope;
        first = changeCount();
        EXPECT_NE(first, before) << "a database another process made before the scope";
        ASSERT_EQ(writeText(HKEY_CURRENT_USER, u"Software\\Look", u"own", u"x"), 0);
        own = changeCount();
        EXPECT_NE(own, first) << "this process's write counts at once";
        ASSERT_TRUE(settingstest::HelperProcess::set("Software\\Look", "v", "2"));
        EXPECT_EQ(changeCount(), own) << "no second look inside the scope";
        {
            ChangeLookScope inner;
            EXPECT_EQ(changeCount(), own) << "nor in a scope inside it";
        }
    }
    const uint64_t after = changeCount();
    EXPECT_NE(after, own) << "the other process's write inside the scope, at the next look";
    {
        ChangeLookScope scope;
        EXPECT_EQ(changeCount(), after) << "nothing changed since";
        ASSERT_TRUE(settingstest::HelperProcess::set("Software\\Look", "v", "3"));
        Text value;
        ASSERT_EQ(readText(HKEY_CURRENT_USER, u"Software\\Look", u"v", value), 0);
        EXPECT_EQ(value, u"3") << "reads inside a scope look every time";
    }
}
