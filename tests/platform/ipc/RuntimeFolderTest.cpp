// The runtime folder without XDG_RUNTIME_DIR: in the user's home, never in
// the shared temporary folder where another user could make it first; a
// link or another user's folder is refused, and so is a path too long for
// the program's socket, with a message that names the way out.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/ipc/Channel.h"
#include "tests/support/RootOnly.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"

namespace platform::ipc {
namespace {

namespace fs = std::filesystem;

constexpr uid_t kOtherUser = 65534;

class RuntimeFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = makeTempFolder("vlk-runtime");
        ASSERT_FALSE(folder_.empty());
        fs::create_directories(folder_ / "home");
        fs::create_directories(folder_ / "tmp");
        env_.set("VLK_RUNTIME_DIR", std::nullopt);
        env_.set("XDG_RUNTIME_DIR", std::nullopt);
        env_.set("HOME", (folder_ / "home").string());
        env_.set("TMPDIR", (folder_ / "tmp").string());
    }
    void TearDown() override { removeTempFolder(folder_); }

    fs::path expected() const { return folder_ / "home" / ".cache" / "veltmark" / "run"; }

    fs::path folder_;
    vlk::testsupport::ScopedEnv env_;
};

TEST_F(RuntimeFolderTest, WithoutXdgRuntimeDirTheHomeServes) {
    std::string why;
    EXPECT_EQ(runtimeFolder(&why), expected()) << why;
    struct stat info {};
    ASSERT_EQ(::lstat(expected().c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_EQ(info.st_uid, ::geteuid());
    EXPECT_EQ(runtimeFolder(), expected()) << "the same folder again";
    // Nothing in the shared temporary folder.
    EXPECT_TRUE(fs::is_empty(folder_ / "tmp"));
}

// What another user made in the shared temporary folder stops nothing.
TEST_F(RuntimeFolderTest, AnotherUsersFolderInTheTemporaryFolderStopsNothing) {
    VLK_ROOT_ONLY("the folder of another user is made with chown");
    const fs::path planted = folder_ / "tmp" / ("veltmark-" + std::to_string(::geteuid()));
    fs::create_directory(planted);
    fs::permissions(planted, fs::perms::owner_all, fs::perm_options::replace);
    ASSERT_EQ(::chown(planted.c_str(), kOtherUser, kOtherUser), 0);
    std::string why;
    const fs::path folder = runtimeFolder(&why);
    EXPECT_EQ(folder, expected()) << why;
    EXPECT_TRUE(InstanceLock::tryAcquire(folder));
}

TEST_F(RuntimeFolderTest, ALinkAnOpenFolderOrAnotherUsersFolderIsRefused) {
    const fs::path cache = folder_ / "home" / ".cache";
    const fs::path elsewhere = folder_ / "elsewhere";
    struct Case {
        const char* name;
        void (*prepare)(const fs::path& cache, const fs::path& elsewhere);
        bool needsRoot;
        const char* why;
    };
    const Case cases[] = {
        {"the folder is a link",
         [](const fs::path& c, const fs::path& e) {
             fs::create_directories(c / "veltmark");
             fs::create_directories(e);
             fs::permissions(e, fs::perms::owner_all, fs::perm_options::replace);
             fs::create_directory_symlink(e, c / "veltmark" / "run");
         },
         false, "no folder (or a link)"},
        {"its parent is a link",
         [](const fs::path& c, const fs::path& e) {
             fs::create_directories(c);
             fs::create_directories(e / "run");
             fs::permissions(e / "run", fs::perms::owner_all, fs::perm_options::replace);
             fs::create_directory_symlink(e, c / "veltmark");
         },
         false, "no folder (or a link)"},
        {"open to others",
         [](const fs::path& c, const fs::path&) {
             fs::create_directories(c / "veltmark" / "run");
             fs::permissions(c / "veltmark" / "run", fs::perms(0755), fs::perm_options::replace);
         },
         false, "open to other users"},
        {"another user's",
         [](const fs::path& c, const fs::path&) {
             fs::create_directories(c / "veltmark" / "run");
             fs::permissions(c / "veltmark" / "run", fs::perms(0700), fs::perm_options::replace);
             if (::chown((c / "veltmark" / "run").c_str(), kOtherUser, kOtherUser) != 0) ADD_FAILURE() << "chown";
         },
         true, "belongs to another user"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needsRoot && ::geteuid() != 0) {
            VLK_ROOT_ONLY("the folder of another user is made with chown");
        }
        removeTempFolder(cache);
        removeTempFolder(elsewhere);
        c.prepare(cache, elsewhere);
        std::string why;
        EXPECT_TRUE(runtimeFolder(&why).empty());
        EXPECT_NE(why.find(c.why), std::string::npos) << why;
    }
}

// sun_path holds 107 bytes and the closing NUL: the folder of a longer
// socket path is refused, and the message names the variable that helps.
TEST_F(RuntimeFolderTest, APathTooLongForTheSocketNamesTheVariable) {
    const std::string socket = "/jux.sock";
    for (const size_t length : {size_t(107), size_t(108)}) {
        SCOPED_TRACE(length);
        // A folder whose socket path has exactly that many bytes.
        std::string own = (folder_ / "r").string();
        own += std::string(length - socket.size() - own.size(), 'x');
        env_.set("VLK_RUNTIME_DIR", own);
        std::string why;
        const fs::path folder = runtimeFolder(&why);
        if (length == 107) {
            EXPECT_EQ(folder, fs::path(own)) << why;
        } else {
            EXPECT_TRUE(folder.empty());
            EXPECT_NE(why.find("VLK_RUNTIME_DIR"), std::string::npos) << why;
        }
    }
    // The home's folder too.
    env_.set("VLK_RUNTIME_DIR", std::nullopt);
    const fs::path deep = folder_ / std::string(90, 'h');
    fs::create_directories(deep);
    env_.set("HOME", deep.string());
    std::string why;
    EXPECT_TRUE(runtimeFolder(&why).empty());
    EXPECT_NE(why.find("VLK_RUNTIME_DIR"), std::string::npos) << why;
}

}  // namespace
}  // namespace platform::ipc
