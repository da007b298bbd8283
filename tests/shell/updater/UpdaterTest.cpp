// The updater as the program starts it: the real program copied into a
// temporary installation's bin/ beside a marker script in the program's
// place, run as a child process against the fake portal over TLS, with the
// settings store and runtime folder of the test.
#include "tests/shell/updater/UpdaterFixture.h"

namespace JUX::test {
namespace {

namespace fs = std::filesystem;
using platform::fromUtf8;
using platform::toUtf8;

TEST_F(UpdaterTest, InstructionsReadBackAsWritten) {
    const auto records = update::InstructionRecords(update::InstructionText(u"a\x02" "b\x03\x03" "c\x03"));
    ASSERT_TRUE(records);
    EXPECT_EQ(*records, (std::vector<std::vector<Text>>{{u"a", u"b"}, {u"c"}}));
    EXPECT_EQ(update::InstructionRecords(u"\u00a7mainapp\u00a7(\"x)"), std::nullopt);
    // A ")" in quotes stays inside its directive.
    const auto quoted = update::InstructionRecords(
        u"\u00a7mainapp\u00a7(\")\")\u00a7appname\u00a7(\"x\")\u00a7msgurl#\u00a7(\"2\")r\x03");
    ASSERT_TRUE(quoted);
    EXPECT_EQ(quoted->at(0), std::vector<Text>{u"r"});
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

// An installation its package made is the package's to update: the
// updater changes nothing there, also for a user who may write every file
// (root, who runs the CI), and the program starts no update.
TEST_F(UpdaterTest, APackagesInstallationIsLeftToThePackage) {
    writeFileBytes(install_ / "share" / "veltmark" / "installed-by-package", "the package updates it\n");
    EXPECT_EQ(runUpdater(goodOne() + goodTwo() + goodThree()), 1) << childErrors();
    expectUntouched();
    EXPECT_TRUE(server_->requests().empty());
    const std::string said = "this installation belongs to its package, which updates it";
    EXPECT_NE(updateLog().find(said), std::string::npos) << updateLog();
    EXPECT_NE(childErrors().find(said), std::string::npos) << childErrors();
    EXPECT_TRUE(markerAppears());

    fs::remove(instructionFile());
    const Handover handover = programsUpdate({goodOne()});
    EXPECT_EQ(handover.started, std::vector<Text>{});
    EXPECT_EQ(handover.ends, 0);
    EXPECT_FALSE(fs::exists(instructionFile()));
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
    const auto [started, ends] = programsUpdate({goodOne(), goodThree()});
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
