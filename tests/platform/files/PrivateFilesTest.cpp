// Private folders and files created where nothing stood: a planted link or
// a folder open to others is refused, the mode is the one asked for, and a
// failed write leaves nothing behind.
#include <sys/stat.h>

#include <cerrno>

#include "platform/files/PrivateFiles.h"
#include "tests/platform/files/TestFolder.h"
#include "tests/support/FileBytes.h"

namespace {

namespace fs = std::filesystem;

using PrivateFilesTest = TestFolder;

TEST_F(PrivateFilesTest, APrivateFolderIsTheUsersAndClosed) {
    const fs::path made = root_ / "work" / "mine";
    std::string why;
    EXPECT_TRUE(platform::files::makePrivateFolder(made, &why)) << why;
    EXPECT_EQ(fs::status(made).permissions(), fs::perms::owner_all);
    EXPECT_TRUE(platform::files::makePrivateFolder(made));  // once more: there already

    fs::create_directory(root_ / "work" / "open");
    fs::permissions(root_ / "work" / "open", fs::perms(0755), fs::perm_options::replace);
    EXPECT_FALSE(platform::files::makePrivateFolder(root_ / "work" / "open", &why));
    EXPECT_NE(why.find("open to other users"), std::string::npos) << why;
    fs::create_directory_symlink(made, root_ / "work" / "linked");
    EXPECT_FALSE(platform::files::isPrivateFolder(root_ / "work" / "linked", &why));
    EXPECT_NE(why.find("no folder (or a link)"), std::string::npos) << why;
    EXPECT_FALSE(platform::files::isPrivateFolder(root_ / "work" / "missing"));
}

TEST_F(PrivateFilesTest, ANewFileRefusesWhatStandsAtItsPath) {
    const fs::path folder = root_ / "work";
    std::ofstream(folder / "target") << "untouched";
    fs::create_symlink(folder / "target", folder / "link");
    fs::create_symlink(folder / "nowhere", folder / "dangling");
    for (const char* name : {"target", "link", "dangling"}) {
        std::string why;
        EXPECT_FALSE(platform::files::writeNewFile(folder / name, "new", 0600, &why)) << name;
        EXPECT_NE(why.find("cannot create"), std::string::npos) << why;
        errno = 0;
        EXPECT_EQ(platform::files::createExclusive(folder / name, 0600), -1);
        EXPECT_EQ(errno, EEXIST) << name;
    }
    EXPECT_EQ(readFileBytes(folder / "target"), "untouched");
    EXPECT_FALSE(fs::exists(folder / "nowhere"));

    // The mode asked for, whatever the umask.
    const mode_t mask = ::umask(0077);
    EXPECT_TRUE(platform::files::writeNewFile(folder / "program", "bytes", 0755));
    ::umask(mask);
    EXPECT_EQ(readFileBytes(folder / "program"), "bytes");
    EXPECT_EQ(fs::status(folder / "program").permissions(), fs::perms(0755));
    // A folder that cannot be written to leaves no file and says why.
    std::string why;
    EXPECT_FALSE(platform::files::writeNewFile(folder / "none" / "file", "x", 0600, &why));
    EXPECT_FALSE(why.empty());
}

}  // namespace
