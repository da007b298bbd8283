// The user's settings store is the user's alone: the database is made 0600
// in folders made 0700, an older one open to others is closed to them; the
// machine's store stays readable by every user.
#include <sys/stat.h>

#include <filesystem>

#include "tests/platform/settings/SettingsFixture.h"

namespace {

namespace fs = std::filesystem;
using namespace platform::settings;

unsigned modeOf(const fs::path& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 ? info.st_mode & 0777 : 01000;
}

class PrivateStoreTest : public SettingsTest {
protected:
    void write(HKEY root) { ASSERT_EQ(writeText(root, u"Software\\Veltmark\\JUX", u"MainURL", u"https://p/?sid=S"), 0); }
};

TEST_F(PrivateStoreTest, TheUsersStoreIsMadeForTheUserAlone) {
    ::umask(022);
    write(HKEY_CURRENT_USER);
    const fs::path user = fs::path(root_) / "user";
    EXPECT_EQ(modeOf(user), 0700u);
    EXPECT_EQ(modeOf(user / "registry.db"), 0600u);
    // The journal files of the store take its mode.
    for (const char* journal : {"registry.db-wal", "registry.db-shm"})
        if (fs::exists(user / journal)) {
            EXPECT_EQ(modeOf(user / journal), 0600u) << journal;
        }

    write(HKEY_LOCAL_MACHINE);
    const fs::path machine = fs::path(root_) / "machine";
    EXPECT_EQ(modeOf(machine), 0755u) << "every user reads the machine's settings";
    EXPECT_EQ(modeOf(machine / "registry.db"), 0644u);
}

// Reading it is enough: the first time the store is opened.
TEST_F(PrivateStoreTest, AnOlderStoreOpenToOthersIsClosedToThem) {
    ::umask(022);
    write(HKEY_CURRENT_USER);
    testhooks::reopen();
    const fs::path user = fs::path(root_) / "user";
    for (const auto& entry : fs::directory_iterator(user))
        fs::permissions(entry.path(), fs::perms(0644), fs::perm_options::replace);
    platform::Text value;
    EXPECT_EQ(readText(HKEY_CURRENT_USER, u"Software\\Veltmark\\JUX", u"MainURL", value), 0);
    EXPECT_EQ(value, u"https://p/?sid=S");
    for (const auto& entry : fs::directory_iterator(user)) {
        EXPECT_EQ(modeOf(entry.path()), 0600u) << entry.path();
    }
}

}  // namespace
