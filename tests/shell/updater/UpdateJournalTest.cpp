// An update killed at any rename leaves an installation that the next
// updater or the program's own start makes whole again (all old or all
// new, nothing left beside the files); and the updater reads exactly the
// records the program wrote, whatever a file name begins with.
#include <signal.h>

#include "src/shell/startup/UpdateJournal.h"
#include "tests/shell/updater/UpdaterFixture.h"

namespace JUX::test {
namespace {

class UpdateJournalTest : public UpdaterTest {
protected:
    void TearDown() override {
        ::unsetenv("VLK_TEST_UPDATER_DIE_AT_RENAME");
        UpdaterTest::TearDown();
    }

    // The installation as before the update.
    void oldInstallation() {
        std::vector<fs::path> left;
        for (const auto& entry : fs::recursive_directory_iterator(install_))
            if (entry.path().filename().string().starts_with(".")) left.push_back(entry.path());
        for (const fs::path& path : left) fs::remove(path);
        fs::remove(bin_ / "three.bin");
        fs::remove(bin_ / "libone.so");
        writeFileBytes(bin_ / "libone.so", "old one");
        fs::permissions(bin_ / "libone.so", fs::perms(0750), fs::perm_options::replace);
        writeFileBytes(install_ / "lib" / "two.dat", "old two");
    }
    // "old", "new", or what is mixed and what is left over.
    std::string state() const {
        std::string left;
        for (const auto& entry : fs::recursive_directory_iterator(install_))
            if (entry.path().filename().string().starts_with(".")) left += " left:" + entry.path().filename().string();
        const std::string one = readFileBytes(bin_ / "libone.so");
        const std::string two = readFileBytes(install_ / "lib" / "two.dat");
        const bool three = fs::exists(bin_ / "three.bin");
        if (one == "old one" && two == "old two" && !three) return "old" + left;
        if (one == "new one" && two == "new two" && three && readFileBytes(bin_ / "three.bin") == "new three")
            return "new" + left;
        return "mixed: " + one + ", " + two + (three ? ", three" : "") + left;
    }
    // The program's own start, up to its register-only end: the real
    // program in the installation's bin/ beside the updater.
    std::optional<int> programStart() {
        const fs::path program = bin_ / "JUX.start";
        if (!fs::exists(program))
            fs::copy_file(fs::path(toUtf8(platform::files::programFolder())) / "JUX", program);
        return runChild(program, {"-registeronly"}, folder_ / "program-stderr.txt");
    }
};

// Each run dies at one more rename: the journal's three states and the
// three replacements. After each death the installation is made whole in
// turn by the program's start (the update rolled back) and by the next
// updater (which then makes the update itself).
TEST_F(UpdateJournalTest, AKillAtAnyRenameLeavesAWholeInstallation) {
    const std::string list = goodOne() + goodThree() + goodTwo();
    int killed = 0;
    for (int at = 1; at <= 12; ++at) {
        SCOPED_TRACE("killed at rename " + std::to_string(at));
        oldInstallation();
        ::setenv("VLK_TEST_UPDATER_DIE_AT_RENAME", std::to_string(at).c_str(), 1);
        const auto code = runUpdater(list);
        ::unsetenv("VLK_TEST_UPDATER_DIE_AT_RENAME");
        ASSERT_TRUE(code);
        if (*code == 0) {
            EXPECT_EQ(state(), "new");
            break;
        }
        ASSERT_EQ(*code, 128 + SIGKILL) << childErrors();
        ++killed;
        if (at % 2 == 1) {
            // Until the journal says done, the update is rolled back.
            EXPECT_EQ(programStart(), 0) << readFileBytes(folder_ / "program-stderr.txt");
            EXPECT_EQ(state(), "old");
        } else {
            EXPECT_EQ(runUpdater(list), 0) << childErrors();
            EXPECT_EQ(state(), "new") << updateLog();
        }
    }
    // Renames: the journal written, marked replacing, three files, marked done.
    EXPECT_EQ(killed, 6);
}

// A kill in the middle of making the installation whole again is made
// whole by the next start as well.
TEST_F(UpdateJournalTest, AKillWhileRollingBackIsRolledBackAgain) {
    const std::string list = goodOne() + goodThree() + goodTwo();
    ::setenv("VLK_TEST_UPDATER_DIE_AT_RENAME", "5", 1);  // after two files were replaced
    ASSERT_EQ(runUpdater(list), 128 + SIGKILL);
    EXPECT_NE(state().find("mixed"), std::string::npos) << state();
    // The next updater dies at its first rename: putting the first file back.
    ::setenv("VLK_TEST_UPDATER_DIE_AT_RENAME", "1", 1);
    ASSERT_EQ(runUpdater(list), 128 + SIGKILL);
    ::unsetenv("VLK_TEST_UPDATER_DIE_AT_RENAME");
    EXPECT_EQ(programStart(), 0);
    EXPECT_EQ(state(), "old");
    EXPECT_FALSE(update::UpdateJournal(bin_).exists());
}

// Once the journal says done, what is left is finished, not undone.
TEST_F(UpdateJournalTest, AFinishedUpdateIsRolledForward) {
    writeFileBytes(bin_ / ".libone.so.vlkold", "old one");
    fs::remove(bin_ / "libone.so");
    writeFileBytes(bin_ / "libone.so", "new one");
    writeFileBytes(bin_ / "three.bin", "new three");
    const fs::path bin = fs::canonical(bin_);
    writeFileBytes(bin_ / ".VeltmarkUpdate.journal", "VeltmarkUpdate journal 1\ndone\nexisting " +
                                                         (bin / "libone.so").string() + "\nnew " +
                                                         (bin / "three.bin").string() + "\n");
    std::vector<std::string> lines;
    EXPECT_EQ(update::RecoverUpdate(bin_, [&](const std::string& line) { lines.push_back(line); }),
              update::Recovery::RolledForward);
    EXPECT_EQ(readFileBytes(bin_ / "libone.so"), "new one");
    EXPECT_EQ(readFileBytes(bin_ / "three.bin"), "new three");
    EXPECT_FALSE(fs::exists(bin_ / ".libone.so.vlkold"));
    EXPECT_FALSE(update::UpdateJournal(bin_).exists());
    // Nothing is left to do the next time.
    EXPECT_EQ(update::RecoverUpdate(bin_, [](const std::string&) {}), update::Recovery::None);
}

// A kept old file whose target is missing is the only copy left: never
// removed as a leftover.
TEST_F(UpdateJournalTest, TheOnlyCopyOfAFileIsNeverRemoved) {
    fs::rename(bin_ / "libone.so", bin_ / ".libone.so.vlkold");
    EXPECT_EQ(runUpdater(goodOne()), 1) << childErrors();
    EXPECT_EQ(readFileBytes(bin_ / ".libone.so.vlkold"), "old one");
    EXPECT_NE(updateLog().find("is the only copy of"), std::string::npos) << updateLog();
}

// The journal is written in the program folder; one naming a file outside
// the installation is refused, and nothing is touched.
TEST_F(UpdateJournalTest, AJournalNamingFilesOutsideTheInstallationIsRefused) {
    const fs::path outside = folder_ / "outside.txt";
    writeFileBytes(outside, "mine");
    writeFileBytes(folder_ / ".outside.txt.vlkold", "kept");
    writeFileBytes(bin_ / ".VeltmarkUpdate.journal",
                   "VeltmarkUpdate journal 1\nreplacing\nexisting " + outside.string() + "\n");
    std::vector<std::string> lines;
    EXPECT_EQ(update::RecoverUpdate(bin_, [&](const std::string& line) { lines.push_back(line); }),
              update::Recovery::Failed);
    EXPECT_EQ(readFileBytes(outside), "mine");
    EXPECT_TRUE(fs::exists(folder_ / ".outside.txt.vlkold"));
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.back().find("outside the installation"), std::string::npos) << lines.back();
}

// File names that begin with the directive mark: the program keeps them,
// the updater reads exactly the records the program wrote.
TEST_F(UpdateJournalTest, ANameBeginningWithTheDirectiveMarkIsReadAsWritten) {
    const std::string mark = "\xC2\xA7";  // "§" in UTF-8
    const std::string first = mark + "a" + mark + "()libone.so";
    const std::string second = mark + "msgurl#" + mark + "(\"2\")x";
    const auto [started, ends] =
        programsUpdate({record(first, address("files/one"), inBin(), oneMd5_), record(second, "files/two", inBin(), twoMd5_)});
    ASSERT_EQ(ends, 1);
    ASSERT_EQ(started.size(), 2u);
    EXPECT_EQ(runChild(toUtf8(started[0]), {toUtf8(started[1])}, folder_ / "updater-stderr.txt"), 0) << updateLog();
    EXPECT_EQ(readFileBytes(bin_ / first), "new one");
    EXPECT_EQ(readFileBytes(bin_ / second), "new two");
    EXPECT_EQ(readFileBytes(bin_ / "libone.so"), "old one");
    EXPECT_FALSE(fs::exists(bin_ / "x"));
}

}  // namespace
}  // namespace JUX::test
