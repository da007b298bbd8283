// The updater as the program starts it: the real program copied into a
// temporary installation's bin/ beside a marker script in the program's
// place, run as a child process against the fake portal over TLS, with the
// settings store and runtime folder of the test.
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>

#include "platform/base/Strings.h"
#include "platform/files/Folders.h"
#include "platform/ipc/Channel.h"
#include "platform/system/Process.h"
#include "src/shell/startup/clsUpdate.h"
#include "src/shell/startup/modMain.h"
#include "src/shell/startup/UpdateInstructions.h"
#include "tests/fakeserver/FakeServer.h"
#include "tests/shell/startup/ConfigFixture.h"
#include "tests/support/FileBytes.h"

extern char** environ;

namespace JUX::test {
namespace {

namespace fs = std::filesystem;
namespace keys = vlk::VLKREGISTRYMAINKEYS;
using platform::fromUtf8;
using platform::toUtf8;

// A sanitised child on a busy machine.
constexpr int kChildLimitMs = 60000;


// The MD5 of a text, from a reader nobody here wrote.
std::string md5Of(const fs::path& folder, const std::string& bytes) {
    const fs::path file = folder / "md5-input";
    writeFileBytes(file, bytes);
    const fs::path out = folder / "md5-output";
    const std::string command = "md5sum '" + file.string() + "' > '" + out.string() + "'";
    if (std::system(command.c_str()) != 0) return {};
    return toUtf8(platform::UCase(fromUtf8(readFileBytes(out).substr(0, 32))));
}

// The updater's run: its exit code (nothing when it did not end in time).
std::optional<int> runChild(const fs::path& program, const std::vector<std::string>& arguments,
                            const fs::path& errorFile) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return std::nullopt;
    const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    pollfd p{pidfd, POLLIN, 0};
    const bool ended = pidfd >= 0 && ::poll(&p, 1, kChildLimitMs) > 0;
    if (pidfd >= 0) ::close(pidfd);
    if (!ended) ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!ended) return std::nullopt;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

class UpdaterTest : public ConfigTest {
protected:
    void SetUp() override {
        ConfigTest::SetUp();
        install_ = folder_ / "install";
        bin_ = install_ / "bin";
        fs::create_directories(bin_);
        fs::copy_file(fs::path(toUtf8(platform::files::programFolder())) / "VeltmarkUpdate", bin_ / "VeltmarkUpdate");
        // The program's stand-in leaves its arguments in a marker file.
        writeFileBytes(bin_ / "JUX", "#!/bin/sh\necho started \"$@\" > \"" + (install_ / "marker.part").string() +
                                   "\" && mv \"" + (install_ / "marker.part").string() + "\" \"" +
                                   (install_ / "marker").string() + "\"\n");
        fs::permissions(bin_ / "JUX", fs::perms::owner_all);
        writeFileBytes(bin_ / "libone.so", "old one");
        fs::permissions(bin_ / "libone.so", fs::perms(0750), fs::perm_options::replace);
        writeFileBytes(install_ / "lib" / "two.dat", "old two");
        store(keys::HKEY_LOCAL_MACHINE, u"InstallPath", fromUtf8(bin_.string()));

        server_ = std::make_unique<vlk::fakeserver::FakeServer>(vlk::fakeserver::Transport::Tls);
        store(keys::HKEY_LOCAL_MACHINE, u"MainURL", fromUtf8(server_->baseUrl()));
        oneMd5_ = md5Of(folder_, "new one");
        twoMd5_ = md5Of(folder_, "new two");
        threeMd5_ = md5Of(folder_, "new three");
        ASSERT_EQ(oneMd5_.size(), 32u);
        server_->handle("GET", "/Brindlet/files/one", [](const auto&) { return vlk::fakeserver::Answer{.body = "new one"}; });
        server_->handle("GET", "/Brindlet/files/two", [](const auto&) { return vlk::fakeserver::Answer{.body = "new two"}; });
        server_->handle("GET", "/Brindlet/files/three",
                        [](const auto&) { return vlk::fakeserver::Answer{.body = "new three"}; });

        runtime_ = folder_ / "run";
        fs::create_directories(runtime_ / update::kInstructionFolder);
        fs::permissions(runtime_, fs::perms::owner_all, fs::perm_options::replace);
        fs::permissions(runtime_ / update::kInstructionFolder, fs::perms::owner_all, fs::perm_options::replace);
        ::setenv("VLK_RUNTIME_DIR", runtime_.c_str(), 1);
    }
    void TearDown() override {
        for (const char* name : {"VLK_RUNTIME_DIR", "VLK_UPDATE_LOCK_WAIT_MS", "VLK_UPDATE_FAIL_RENAME"}) ::unsetenv(name);
        server_.reset();
        ConfigTest::TearDown();
    }

    std::string address(const std::string& path) const { return server_->baseUrl() + path; }
    // A record of the updater's list: fields joined by 2, closed by 3.
    static std::string record(const std::string& name, const std::string& address, const std::string& destination,
                              const std::string& hash) {
        return name + "\x02" + address + "\x02" "f2\x02" + destination + "\x02" "f4\x02" "f5\x02" "f6\x02" "f7\x02" "f8\x02" "1.0.0\x02" +
               hash + "\x03";
    }
    std::string inBin() const { return toUtf8(u"@HKEY_LOCAL_MACHINE\\software\\veltmark\\JUX\\InstallPath@"); }
    std::string inLib() const { return (install_ / "lib").string(); }
    std::string goodOne() const { return record("libone.so", address("files/one"), inBin(), oneMd5_); }
    std::string goodTwo() const { return record("two.dat", "files/two", inLib(), toUtf8(platform::LCase(fromUtf8(twoMd5_)))); }
    std::string goodThree() const { return record("three.bin", "/files/three", inBin(), threeMd5_); }

    fs::path instructionFile() const { return runtime_ / update::kInstructionFolder / update::kInstructionFile; }
    void writeInstructions(const std::string& list, const fs::path& file) {
        std::error_code ec;
        fs::remove(file, ec);
        writeFileBytes(file, platform::toAnsi(update::InstructionText(fromUtf8(list))));
        fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace);
    }
    std::optional<int> runUpdater(const std::string& list) {
        writeInstructions(list, instructionFile());
        return runUpdaterOn(instructionFile());
    }
    std::optional<int> runUpdaterOn(const fs::path& file) {
        return runChild(bin_ / "VeltmarkUpdate", {file.string()}, folder_ / "updater-stderr.txt");
    }
    std::string updateLog() const { return readFileBytes(runtime_ / update::kInstructionFolder / update::kUpdateLog); }
    std::string childErrors() const { return readFileBytes(folder_ / "updater-stderr.txt"); }

    // The marker the program's stand-in writes once the updater started it.
    bool markerAppears() {
        const int watch = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
        if (watch < 0) return false;
        ::inotify_add_watch(watch, install_.c_str(), IN_MOVED_TO | IN_CLOSE_WRITE);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kChildLimitMs);
        bool seen = false;
        while (!(seen = fs::exists(install_ / "marker"))) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) break;
            pollfd p{watch, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(left.count())) > 0) {
                char events[4096];
                while (::read(watch, events, sizeof events) > 0) {
                }
            }
        }
        ::close(watch);
        return seen;
    }

    // Every file below the installation whose name marks an update's own file.
    std::vector<std::string> updateLeftovers() const {
        std::vector<std::string> found;
        for (const auto& entry : fs::recursive_directory_iterator(install_))
            if (entry.path().filename().string().find(".vlk") != std::string::npos) found.push_back(entry.path().string());
        return found;
    }
    void expectUntouched() {
        EXPECT_EQ(readFileBytes(bin_ / "libone.so"), "old one");
        EXPECT_EQ(readFileBytes(install_ / "lib" / "two.dat"), "old two");
        EXPECT_FALSE(fs::exists(bin_ / "three.bin"));
        EXPECT_EQ(updateLeftovers(), std::vector<std::string>{});
    }

    fs::path install_;
    fs::path bin_;
    fs::path runtime_;
    std::unique_ptr<vlk::fakeserver::FakeServer> server_;
    std::string oneMd5_;
    std::string twoMd5_;
    std::string threeMd5_;
};

TEST_F(UpdaterTest, InstructionsReadBackAsWritten) {
    const auto records = update::InstructionRecords(update::InstructionText(u"a\x02" "b\x03\x03" "c\x03"));
    ASSERT_TRUE(records);
    EXPECT_EQ(*records, (std::vector<std::vector<Text>>{{u"a", u"b"}, {u"c"}}));
    EXPECT_EQ(update::InstructionRecords(u"\u00a7mainapp\u00a7(\"x)"), std::nullopt);
    EXPECT_EQ(update::InstructionRecords(u"\u00a7a\u00a7(\")\")r\x03")->at(0), std::vector<Text>{u"r"});
}

TEST_F(UpdaterTest, ReplacesEveryFileAndStartsTheProgram) {
    // A full https address, a path below the portal (hash in lower case), a leading "/" and a new file.
    EXPECT_EQ(runUpdater(goodOne() + goodTwo() + goodThree()), 0) << childErrors();
    EXPECT_EQ(readFileBytes(bin_ / "libone.so"), "new one");
    EXPECT_EQ(readFileBytes(install_ / "lib" / "two.dat"), "new two");
    EXPECT_EQ(readFileBytes(bin_ / "three.bin"), "new three");
    EXPECT_EQ(fs::status(bin_ / "libone.so").permissions(), fs::perms(0750));  // the old file's mode
    EXPECT_EQ(fs::status(bin_ / "three.bin").permissions(), fs::perms(0755));
    EXPECT_EQ(updateLeftovers(), std::vector<std::string>{});
    ASSERT_TRUE(markerAppears());
    EXPECT_EQ(readFileBytes(install_ / "marker"), "started\n");
    const std::string log = updateLog();
    for (const std::string& line :
         {"update started: " + instructionFile().string(), std::string("downloaded libone.so (7 bytes)"),
          "replaced " + (fs::canonical(install_) / "lib" / "two.dat").string(),
          std::string("update finished: 3 files replaced"), "started " + (bin_ / "JUX").string()})
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
    const auto requests = server_->requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[2].path, "/Brindlet/files/three");
}

TEST_F(UpdaterTest, OneBadRecordReplacesNothing) {
    fs::create_directories(folder_ / "outside");
    writeFileBytes(folder_ / "outside" / "victim", "victim");
    fs::create_directory_symlink(folder_ / "outside", bin_ / "escape");
    const std::string plain = "http://" + address("files/one").substr(std::string("https://").size());
    struct Case {
        const char* what;
        std::string bad;
        const char* logged;
    } cases[] = {
        {"wrong hash", record("three.bin", address("files/three"), inBin(), oneMd5_), "its MD5 is"},
        {"404", record("three.bin", address("files/none"), inBin(), threeMd5_), "answered with status 404"},
        {"climbing name", record("../x", "files/three", inBin(), threeMd5_), "names a folder"},
        {"parent folder's name", record("..", "files/three", inBin(), threeMd5_), "holds \"..\""},
        {"name with a separator", record("lib/x", "files/three", inBin(), threeMd5_), "names a folder"},
        {"control character", record("x\x01y", "files/three", inBin(), threeMd5_), "control character"},
        {"destination outside", record("victim", "files/three", (folder_ / "outside").string(), threeMd5_),
         "lies outside the installation"},
        {"outside through a link", record("victim", "files/three", (bin_ / "escape").string(), threeMd5_),
         "lies outside the installation"},
        {"http address", record("three.bin", plain, inBin(), threeMd5_), "is no https address of the portal"},
        {"other host", record("three.bin", "https://localhost:1/Brindlet/files/three", inBin(), threeMd5_),
         "is no https address of the portal"},
        {"climbing path", record("three.bin", "files/../../three", inBin(), threeMd5_), "leaves the portal's folder"},
        {"scheme in the path", record("three.bin", "file:/etc/passwd", inBin(), threeMd5_), "scheme"},
        {"short hash", record("three.bin", "files/three", inBin(), threeMd5_.substr(1)), "32 hexadecimal"},
        {"twice the same file", goodOne(), "another record"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The good records come first: their downloads are made and must go again.
        EXPECT_EQ(runUpdater(goodOne() + goodTwo() + c.bad), 1) << childErrors();
        expectUntouched();
        EXPECT_EQ(readFileBytes(folder_ / "outside" / "victim"), "victim");
        const std::string log = updateLog();
        EXPECT_NE(log.find(c.logged), std::string::npos) << log;
        EXPECT_NE(log.find("update failed: nothing replaced"), std::string::npos);
        fs::remove(runtime_ / update::kInstructionFolder / update::kUpdateLog);
    }
    // The program is started again with its old files.
    EXPECT_TRUE(markerAppears());
}

TEST_F(UpdaterTest, APartFileNameTakenByALinkIsRefused) {
    writeFileBytes(folder_ / "victim", "victim");
    fs::create_symlink(folder_ / "victim", bin_ / ".three.bin.vlkupdate");
    EXPECT_EQ(runUpdater(goodOne() + goodThree()), 1) << childErrors();
    EXPECT_EQ(readFileBytes(folder_ / "victim"), "victim");
    EXPECT_TRUE(fs::is_symlink(bin_ / ".three.bin.vlkupdate"));
    fs::remove(bin_ / ".three.bin.vlkupdate");
    expectUntouched();
    EXPECT_NE(updateLog().find("is taken by a link"), std::string::npos) << updateLog();
}

TEST_F(UpdaterTest, ALeftoverPartFileOfAnEarlierRunIsReplaced) {
    writeFileBytes(bin_ / ".libone.so.vlkupdate", "broken");
    writeFileBytes(bin_ / ".libone.so.vlkold", "older");
    EXPECT_EQ(runUpdater(goodOne()), 0) << childErrors();
    EXPECT_EQ(readFileBytes(bin_ / "libone.so"), "new one");
    EXPECT_EQ(updateLeftovers(), std::vector<std::string>{});
}

TEST_F(UpdaterTest, AFailingRenamePutsBackTheFilesAlreadyReplaced) {
    ::setenv("VLK_UPDATE_FAIL_RENAME", "3", 1);
    EXPECT_EQ(runUpdater(goodOne() + goodThree() + goodTwo()), 1) << childErrors();
    expectUntouched();
    EXPECT_EQ(fs::status(bin_ / "libone.so").permissions(), fs::perms(0750));
    const std::string log = updateLog();
    EXPECT_NE(log.find("cannot replace " + (fs::canonical(install_) / "lib" / "two.dat").string()), std::string::npos)
        << log;
    EXPECT_NE(log.find("put back " + (fs::canonical(bin_) / "libone.so").string()), std::string::npos) << log;
    EXPECT_NE(log.find("put back " + (fs::canonical(bin_) / "three.bin").string()), std::string::npos) << log;
}

TEST_F(UpdaterTest, AnInstructionFileOutsideThePrivateRuntimeFolderIsRefused) {
    fs::create_directories(folder_ / "elsewhere");
    fs::permissions(folder_ / "elsewhere", fs::perms::owner_all, fs::perm_options::replace);
    fs::create_directories(runtime_ / "open");
    fs::permissions(runtime_ / "open", fs::perms(0755), fs::perm_options::replace);
    writeInstructions(goodOne(), folder_ / "elsewhere" / "Update");
    writeInstructions(goodOne(), runtime_ / "open" / "Update");
    fs::create_symlink(folder_ / "elsewhere", runtime_ / "linked");
    for (const fs::path& file :
         {folder_ / "elsewhere" / "Update", runtime_ / "open" / "Update", runtime_ / "linked" / "Update"}) {
        EXPECT_EQ(runUpdaterOn(file), 2) << file;
        EXPECT_NE(childErrors().find("instruction file refused"), std::string::npos) << childErrors();
    }
    EXPECT_EQ(runChild(bin_ / "VeltmarkUpdate", {}, folder_ / "updater-stderr.txt"), 2);
    expectUntouched();
    EXPECT_FALSE(fs::exists(install_ / "marker"));
    EXPECT_EQ(server_->requests().size(), 0u);
}

TEST_F(UpdaterTest, AHeldInstanceLockEndsTheWaitAtTheLimit) {
    auto lock = platform::ipc::InstanceLock::tryAcquire(runtime_);
    ASSERT_TRUE(lock);
    ::setenv("VLK_UPDATE_LOCK_WAIT_MS", "300", 1);
    EXPECT_EQ(runUpdater(goodOne()), 3) << childErrors();
    expectUntouched();
    EXPECT_NE(updateLog().find("the program still runs after 300 ms; update given up"), std::string::npos) << updateLog();
    EXPECT_FALSE(fs::exists(install_ / "marker"));
    EXPECT_EQ(server_->requests().size(), 0u);
}

// The program's own update writes the instruction file and starts the
// updater beside it; the updater reads that file as it was written.
TEST_F(UpdaterTest, TheProgramsUpdateHandsOverToTheUpdater) {
    std::vector<Text> started;
    platform::system::setLauncher([&](const std::vector<Text>& argv, const Text&) {
        started = argv;
        return true;
    });
    int ends = 0;
    JUX::testing::setBrutalEnd([&] { ++ends; });
    // The portal's form: fields joined by 3, records by 2.
    auto portalForm = [](const std::string& r) {
        return platform::Replace(fromUtf8(r.substr(0, r.size() - 1)), u"\x02", u"\x03");
    };
    Text list = portalForm(goodOne()) + u"\x02" + portalForm(goodThree());
    clsUpdate().StartUpdate(list);
    platform::system::setLauncher(nullptr);
    JUX::testing::setBrutalEnd({});
    EXPECT_EQ(ends, 1);
    ASSERT_EQ(started.size(), 2u);
    EXPECT_EQ(toUtf8(started[0]), (bin_ / "VeltmarkUpdate").string());
    EXPECT_EQ(runChild(toUtf8(started[0]), {toUtf8(started[1])}, folder_ / "updater-stderr.txt"), 0) << childErrors();
    EXPECT_EQ(readFileBytes(bin_ / "libone.so"), "new one");
    EXPECT_EQ(readFileBytes(bin_ / "three.bin"), "new three");
    EXPECT_EQ(updateLeftovers(), std::vector<std::string>{});
    EXPECT_TRUE(markerAppears());
}

}  // namespace
}  // namespace JUX::test
