#include <sys/stat.h>

#include <set>

#include "TestFolder.h"
#include "platform/base/errors/Error.h"
#include "platform/files/Folders.h"
#include "platform/system/SystemError.h"
#include "platform/win/Constants.h"
#include "platform/win/dialogs/Dialogs.h"

using namespace platform;
using namespace platform::files;
namespace fs = std::filesystem;

namespace {

std::string readAll(File& f) {
    std::string out(static_cast<size_t>(f.size()), '\0');
    size_t done = 0;
    EXPECT_TRUE(f.seek(0));
    EXPECT_TRUE(f.read(out.data(), out.size(), done));
    out.resize(done);
    return out;
}

bool writeText(File& f, const std::string& s) {
    size_t done = 0;
    return f.write(s.data(), s.size(), done) && done == s.size();
}

}  // namespace

using FilesTest = TestFolder;

TEST_F(FilesTest, WriteOpenDoesNotTruncate) {
    put(work() / "a.txt", "0123456789");
    File f;
    ASSERT_TRUE(f.openWrite(w("a.txt")));
    EXPECT_EQ(lastSystemError(), system::ERROR_ALREADY_EXISTS);   // succeeds on an existing file
    ASSERT_TRUE(writeText(f, "ab"));
    f.close();
    EXPECT_EQ(get(work() / "a.txt"), "ab23456789");
}

TEST_F(FilesTest, AppendWritesAtTheEndWhateverThePosition) {
    File f;
    ASSERT_TRUE(f.openAppend(w("log.txt")));
    ASSERT_TRUE(writeText(f, "one\r\n"));
    ASSERT_TRUE(f.seek(0));
    ASSERT_TRUE(writeText(f, "two\r\n"));
    File moved(std::move(f));   // the handle moves, the file stays open
    EXPECT_FALSE(f.isOpen());
    moved.close();
    ASSERT_TRUE(f.openAppend(w("log.txt")));
    ASSERT_TRUE(writeText(f, "three\r\n"));
    f.close();
    EXPECT_EQ(get(work() / "log.txt"), "one\r\ntwo\r\nthree\r\n");
}

TEST_F(FilesTest, DispositionsAndTheirErrors) {
    put(work() / "exists.txt", "x");
    struct Case {
        const char* name;
        Long disposition;
        bool opens;
        Long error;
    } cases[] = {
        {"exists.txt", CREATE_NEW, false, system::ERROR_FILE_EXISTS},        // 0
        {"missing.txt", OPEN_EXISTING, false, system::ERROR_FILE_NOT_FOUND},   // 1
        {"nofolder/x.txt", OPEN_ALWAYS, false, system::ERROR_PATH_NOT_FOUND},  // 2
        {"new.txt", CREATE_NEW, true, system::ERROR_SUCCESS},                 // 3
        {"exists.txt", TRUNCATE_EXISTING, true, system::ERROR_SUCCESS},       // 4
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        File f;
        EXPECT_EQ(f.open(w(c.name), GENERIC_READ | GENERIC_WRITE, 0, c.disposition), c.opens) << "case " << i;
        EXPECT_EQ(lastSystemError(), c.error) << "case " << i;
    }
    EXPECT_EQ(fileSize(w("exists.txt")), 0);
    File dir;
    EXPECT_FALSE(dir.openRead(w()));
    EXPECT_EQ(lastSystemError(), system::ERROR_ACCESS_DENIED);
}

// A path from a document or the server may name something that is no file:
// it is refused at once, never waited on (a FIFO without a writer would
// block an ordinary open for ever).
TEST_F(FilesTest, OnlyRegularFilesOpen) {
    ASSERT_EQ(::mkfifo((work() / "pipe").c_str(), 0600), 0);
    for (const Text& path : {w("pipe"), Text(u"/dev/zero")}) {
        File f;
        EXPECT_FALSE(f.openRead(path)) << toUtf8(path);
        EXPECT_EQ(lastSystemError(), system::ERROR_ACCESS_DENIED) << toUtf8(path);
        EXPECT_FALSE(f.open(path, GENERIC_READ | GENERIC_WRITE, 0, OPEN_EXISTING)) << toUtf8(path);
    }
}

TEST_F(FilesTest, SeekSetEndOfFileAndSizesBeyond32Bits) {
    File f;
    ASSERT_TRUE(f.openWrite(w("big.bin")));
    const Long64 big = 3000000000LL;
    ASSERT_TRUE(f.seek(big));
    ASSERT_TRUE(f.setEndOfFile());   // sparse: no disk space needed
    EXPECT_EQ(f.size(), big);
    ASSERT_TRUE(f.seek(-1, FILE_END));
    EXPECT_EQ(f.position(), big - 1);
    EXPECT_FALSE(f.seek(-1, FILE_BEGIN));
    ASSERT_TRUE(f.seek(4));
    ASSERT_TRUE(f.setEndOfFile());
    f.close();
    EXPECT_EQ(fileSize(w("big.bin")), 4);

    put(work() / "short.txt", "abcd");
    ASSERT_TRUE(f.openRead(w("short.txt")));
    char buf[10];
    size_t done = 99;
    ASSERT_TRUE(f.seek(2));
    ASSERT_TRUE(f.read(buf, sizeof buf, done));
    EXPECT_EQ(done, 2u);
    ASSERT_TRUE(f.read(buf, sizeof buf, done));   // at the end: success, nothing read
    EXPECT_EQ(done, 0u);
    EXPECT_FALSE(f.write("x", 1, done));          // opened for reading only
}

TEST_F(FilesTest, AttributesAndTimes) {
    put(work() / "plain.txt", "x");
    put(work() / ".hidden", "x");
    put(work() / "locked.txt", "x");
    fs::create_directories(work() / "folder");
    ASSERT_TRUE(setFileAttributes(w("locked.txt"), FILE_ATTRIBUTE_READONLY));
    struct Case {
        const char* name;
        Long attributes;
    } cases[] = {
        {"plain.txt", FILE_ATTRIBUTE_ARCHIVE},                              // 0
        {".hidden", FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN},        // 1
        {"locked.txt", FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_READONLY},   // 2
        {"folder", FILE_ATTRIBUTE_DIRECTORY},                               // 3
        {"missing", INVALID_FILE_ATTRIBUTES},                               // 4
    };
    for (const auto& c : cases) EXPECT_EQ(getFileAttributes(w(c.name)), c.attributes) << c.name;
    EXPECT_TRUE(fileExists(w("plain.txt")));
    EXPECT_FALSE(fileExists(w("folder")));
    EXPECT_TRUE(folderExists(w("folder")));

    // Deleting a read-only file is refused even for root, as the classic call does.
    EXPECT_FALSE(deleteFile(w("locked.txt")));
    EXPECT_EQ(lastSystemError(), system::ERROR_ACCESS_DENIED);
    ASSERT_TRUE(setFileAttributes(w("locked.txt"), FILE_ATTRIBUTE_NORMAL));
    EXPECT_TRUE(deleteFile(w("locked.txt")));

    const auto when = std::chrono::system_clock::from_time_t(1000000000);
    ASSERT_TRUE(setFileTimes(w("plain.txt"), when, when + std::chrono::seconds(60)));
    FileTimes t;
    ASSERT_TRUE(getFileTimes(w("plain.txt"), t));
    EXPECT_EQ(t.lastAccess, when);
    EXPECT_EQ(t.lastWrite, when + std::chrono::seconds(60));
    EXPECT_GT(t.creation, when);
}

TEST_F(FilesTest, WildcardEnumeration) {
    for (const char* n : {"b.PLD", "a.pld", "c.txt", "noext", "x1.pld", "x22.pld"}) put(work() / "dir" / n, "data");
    fs::create_directories(work() / "dir" / "sub.pld");
    ASSERT_TRUE(writeStream(w("dir/a.pld"), u"token", "t"));
    setForceSidecarStreams(true);
    ASSERT_TRUE(writeStream(w("dir/c.txt"), u"token", "t"));   // a sidecar folder appears on disk
    struct Case {
        const char* pattern;
        const char* names;
    } cases[] = {
        {"dir/*.pld", "a.pld b.PLD sub.pld x1.pld x22.pld"},                 // 0: case-insensitive
        {"dir\\X?.PLD", "x1.pld"},                                           // 1: "?" is one character
        {"dir/*.*", ". .. a.pld b.PLD c.txt noext sub.pld x1.pld x22.pld"},  // 2: "." and ".." first
        {"dir/*.", ". .. noext"},                                            // 3: names without extension
        {"dir/nothing*", ""},                                                // 4
        {"dir/C.TXT", "c.txt"},                                              // 5: exact name, other case
    };
    for (const auto& c : cases) {
        std::string names;
        for (const auto& d : findFiles(w(c.pattern))) names += (names.empty() ? "" : " ") + toUtf8(d.name);
        EXPECT_EQ(names, c.names) << c.pattern;
    }
    FindData first;
    ASSERT_TRUE(findFirstFile(w("dir/sub*"), first));
    EXPECT_EQ(first.attributes, FILE_ATTRIBUTE_DIRECTORY);
    ASSERT_TRUE(findFirstFile(w("dir/x22.pld"), first));
    EXPECT_EQ(first.size, 4);
    EXPECT_FALSE(findFirstFile(w("dir/none.*"), first));
    EXPECT_EQ(lastSystemError(), system::ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(findFirstFile(w("nodir/*.*"), first));
    EXPECT_EQ(lastSystemError(), system::ERROR_PATH_NOT_FOUND);
}

TEST_F(FilesTest, LinksCarryTheReparsePointBit) {
    put(work() / "t" / "file", "12345");
    fs::create_directories(work() / "t" / "folder");
    fs::create_symlink(work() / "t" / "file", work() / "t" / "toFile");
    fs::create_symlink(work() / "t", work() / "t" / "folder" / "up");   // a loop for a naive walk
    fs::create_symlink(work() / "t" / "missing", work() / "t" / "dangling");
    struct Case {
        const char* path;
        Long attributes;
        Long64 size;
    } cases[] = {
        {"t/file", FILE_ATTRIBUTE_ARCHIVE, 5},                                  // 0: plain file
        {"t/toFile", FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_REPARSE_POINT, 5},  // 1: what it points to
        {"t/folder/up", FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT, 0},
        {"t/dangling", FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_REPARSE_POINT, -1},  // 3: still an entry
    };
    for (const auto& c : cases) {
        EXPECT_EQ(getFileAttributes(w(c.path)), c.attributes) << c.path;
        FindData d;
        ASSERT_TRUE(findFirstFile(w(c.path), d)) << c.path;
        EXPECT_EQ(d.attributes, c.attributes) << c.path;
        if (c.size >= 0) {
            EXPECT_EQ(d.size, c.size) << c.path;
        }
    }
    EXPECT_TRUE(folderExists(w("t/folder/up")));
}

TEST_F(FilesTest, FoldersAreCreatedAndDeletedAsTrees) {
    ASSERT_TRUE(createDirectories(w("a/b/c/")));
    EXPECT_TRUE(folderExists(w("a/b/c")));
    EXPECT_TRUE(createDirectories(w("a/b/c")));   // existing: still true
    EXPECT_FALSE(createDirectory(w("a/b")));
    EXPECT_EQ(lastSystemError(), system::ERROR_ALREADY_EXISTS);
    put(work() / "a/b/c/f.txt", "x");
    ASSERT_TRUE(writeStream(w("a/b/c/f.txt"), u"s", "v"));
    EXPECT_FALSE(removeDirectory(w("a/b")));
    EXPECT_EQ(lastSystemError(), system::ERROR_DIR_NOT_EMPTY);
    ASSERT_TRUE(deleteTree(w("a")));
    EXPECT_FALSE(fs::exists(work() / "a"));
}

TEST_F(FilesTest, ShellOperationCopiesMovesAndDeletes) {
    put(work() / "src/one.txt", "1");
    put(work() / "src/two.txt", "2");
    fs::create_directories(work() / "src/inner");
    ASSERT_TRUE(writeStream(w("src/one.txt"), u"token", "abc"));

    FileOperation copy{FO_COPY, {w("src/*.*")}, w("dst/"), FOF_NOCONFIRMATION | FOF_FILESONLY | FOF_SILENT};
    ASSERT_EQ(shFileOperation(copy), 0);
    EXPECT_EQ(get(work() / "dst/one.txt"), "1");
    EXPECT_EQ(get(work() / "dst/two.txt"), "2");
    EXPECT_FALSE(fs::exists(work() / "dst/inner"));   // files only
    EXPECT_EQ(readStream(w("dst/one.txt"), u"token"), "abc");

    // A single source and a target name: the target's folders are created.
    FileOperation move{FO_MOVE, {w("src/two.txt")}, w("deep/er/renamed.txt"), FOF_NOCONFIRMATION};
    ASSERT_EQ(shFileOperation(move), 0);
    EXPECT_EQ(get(work() / "deep/er/renamed.txt"), "2");
    EXPECT_FALSE(fs::exists(work() / "src/two.txt"));

    // Without FOF_NOCONFIRMATION the confirmation decides about replacing.
    std::vector<Text> asked;
    setFileOperationConfirmation([&](Long, const Text& p) {
        asked.push_back(p);
        return false;
    });
    put(work() / "src/one.txt", "new");
    FileOperation ask{FO_COPY, {w("src/one.txt")}, w("dst"), 0};
    ASSERT_EQ(shFileOperation(ask), 0);
    EXPECT_TRUE(ask.anyOperationsAborted);
    EXPECT_EQ(asked.size(), 1u);
    EXPECT_EQ(get(work() / "dst/one.txt"), "1");

    // A file copied onto itself is refused, never cut short.
    FileOperation self{FO_COPY, {w("src/one.txt")}, w("src"), FOF_NOCONFIRMATION};
    EXPECT_EQ(shFileOperation(self), system::ERROR_SHARING_VIOLATION);
    EXPECT_FALSE(copyFile(w("src/one.txt"), w() + u"\\SRC\\ONE.txt", false));   // same file, other case
    EXPECT_EQ(get(work() / "src/one.txt"), "new");

    FileOperation del{FO_DELETE, {w("dst")}, {}, FOF_SILENT | FOF_NOCONFIRMATION};
    ASSERT_EQ(shFileOperation(del), 0);
    EXPECT_FALSE(fs::exists(work() / "dst"));

    FileOperation missing{FO_DELETE, {w("nothing.txt")}, {}, FOF_NOCONFIRMATION};
    EXPECT_EQ(shFileOperation(missing), system::ERROR_FILE_NOT_FOUND);
}

TEST_F(FilesTest, AllowUndoMovesToTheTrash) {
    put(work() / "doc.txt", "keep me");
    put(root_ / "data/Trash/files/doc.txt", "older");   // a name already taken in the trash
    FileOperation del{FO_DELETE, {w("doc.txt")}, {}, FOF_ALLOWUNDO | FOF_NOCONFIRMATION | FOF_FILESONLY};
    ASSERT_EQ(shFileOperation(del), 0);
    EXPECT_FALSE(fs::exists(work() / "doc.txt"));
    EXPECT_EQ(get(root_ / "data/Trash/files/doc.txt.2"), "keep me");
    const std::string info = get(root_ / "data/Trash/info/doc.txt.2.trashinfo");
    EXPECT_EQ(info.rfind("[Trash Info]\nPath=", 0), 0u) << info;
    EXPECT_NE(info.find("/work/doc.txt\nDeletionDate="), std::string::npos) << info;
}

// Without a confirmation of the caller's, the user is asked as the shell
// asks: a "no" keeps the file, and a user who answers no dialog takes the
// box's default, yes.
TEST_F(FilesTest, ShellOperationAsksTheUserInTheBoxWithoutAConfirmation) {
    struct Case {
        const char* name;
        Long func;
        Long flags;
        int answer;  // 0: none scripted
        const char16_t* caption;
        const char16_t* text;
        bool kept;
    };
    const Case cases[] = {
        {"delete declined", FO_DELETE, FOF_FILESONLY, win::IDNO, u"Datei l\u00F6schen",
         u"M\u00F6chten Sie \"doc.txt\" endg\u00FCltig l\u00F6schen?", true},
        {"delete by default", FO_DELETE, FOF_FILESONLY, 0, u"Datei l\u00F6schen",
         u"M\u00F6chten Sie \"doc.txt\" endg\u00FCltig l\u00F6schen?", false},
        {"into the trash declined", FO_DELETE, FOF_ALLOWUNDO, win::IDNO, u"Datei l\u00F6schen",
         u"M\u00F6chten Sie \"doc.txt\" in den Papierkorb verschieben?", true},
        {"replace declined", FO_COPY, 0, win::IDNO, u"Datei ersetzen",
         u"Die Datei \"doc.txt\" ist schon vorhanden. M\u00F6chten Sie sie ersetzen?", true},
    };
    setFileOperationConfirmation(nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        put(work() / "doc.txt", "keep me");
        put(work() / "new/doc.txt", "new");
        win::ClearShownDialogs();
        if (c.answer) win::ScriptMessageBoxAnswer(c.answer, c.caption);
        // A copy replaces doc.txt with the new one; a delete removes it.
        FileOperation op{
            c.func, {w(c.func == FO_COPY ? "new/doc.txt" : "doc.txt")}, c.func == FO_COPY ? w() : Text(), c.flags};
        ASSERT_EQ(shFileOperation(op), 0);
        EXPECT_EQ(op.anyOperationsAborted, c.kept);
        EXPECT_EQ(fs::exists(work() / "doc.txt") && get(work() / "doc.txt") == "keep me", c.kept);
        const auto shown = win::ShownDialogs();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].request.kind, u"MessageBox");
        EXPECT_EQ(shown[0].request.caption, c.caption);
        EXPECT_EQ(shown[0].request.text, c.text);
        EXPECT_EQ(shown[0].request.style, win::MB_YESNO | win::MB_ICONQUESTION);
    }
    win::ClearDialogScript();
    win::ClearShownDialogs();
}

TEST_F(FilesTest, SimulatedRefusals) {
    put(work() / "locked/a.txt", "abc");
    simulateRefusal(w("locked"), system::ERROR_ACCESS_DENIED);
    File f;
    EXPECT_FALSE(f.openRead(w("locked/a.txt")));
    EXPECT_EQ(lastSystemError(), system::ERROR_ACCESS_DENIED);
    EXPECT_FALSE(deleteFile(w("locked/a.txt")));
    EXPECT_FALSE(createDirectory(w("locked/sub")));
    EXPECT_FALSE(moveFile(w("locked/a.txt"), w("b.txt")));
    EXPECT_EQ(lastSystemError(), system::ERROR_ACCESS_DENIED);
    EXPECT_TRUE(f.openWrite(w("lockedness.txt")));   // a sibling with the same prefix is not under it
    f.close();
    clearSimulatedRefusals();

    simulateRefusal(w("full"), system::ERROR_DISK_FULL);
    put(work() / "full/a.txt", "abc");
    ASSERT_TRUE(f.openRead(w("full/a.txt")));   // reading still works
    EXPECT_EQ(readAll(f), "abc");
    f.close();
    ASSERT_TRUE(f.openWrite(w("full/a.txt")));
    size_t done = 0;
    EXPECT_FALSE(f.write("xyz", 3, done));
    EXPECT_EQ(lastSystemError(), system::ERROR_DISK_FULL);
    f.close();
    EXPECT_FALSE(f.openWrite(w("full/new.txt")));
    // A file already there is the answer, before the refused creation.
    EXPECT_FALSE(f.open(w("full/a.txt"), GENERIC_WRITE, 0, CREATE_NEW));
    EXPECT_EQ(lastSystemError(), system::ERROR_FILE_EXISTS);
    EXPECT_FALSE(f.open(w("full/b.txt"), GENERIC_WRITE, 0, CREATE_NEW));
    EXPECT_EQ(lastSystemError(), system::ERROR_DISK_FULL);
    EXPECT_FALSE(copyFile(w("full/a.txt"), w("full/b.txt"), false));
    EXPECT_EQ(lastSystemError(), system::ERROR_DISK_FULL);
    EXPECT_EQ(get(work() / "full/a.txt"), "abc");
}

TEST_F(FilesTest, TemporaryFolderAndUniqueNames) {
    EXPECT_EQ(tempPath(), w() + u"/");
    std::set<Text> names;
    for (int i = 0; i < 20; ++i) {
        Text name = tempFileName(tempPath(), u"PICTURE");
        ASSERT_FALSE(name.empty());
        EXPECT_TRUE(names.insert(name).second);
        const Text file = name.substr(name.rfind(u'/') + 1);
        EXPECT_EQ(file.substr(0, 3), u"PIC") << toUtf8(file);
        EXPECT_EQ(file.substr(file.size() - 4), u".tmp");
        EXPECT_EQ(fileSize(name), 0);   // created empty
    }
    EXPECT_EQ(tempFileName(w(), u"ab", 0x1F), w() + u"/ab1F.tmp");
    EXPECT_FALSE(fs::exists(work() / "ab1F.tmp"));
}

TEST_F(FilesTest, VolumeFacts) {
    uint64_t freeForCaller = 0, total = 0, totalFree = 0;
    ASSERT_TRUE(getDiskFreeSpace(w(), freeForCaller, total, totalFree));
    EXPECT_GT(total, 0u);
    EXPECT_LE(freeForCaller, totalFree);
    EXPECT_LE(totalFree, total);
    VolumeInformation a, b;
    ASSERT_TRUE(getVolumeInformation(w(), a));
    ASSERT_TRUE(getVolumeInformation(u"C:\\", b));   // the user data folder, same volume here
    EXPECT_EQ(a.serialNumber, b.serialNumber);
    EXPECT_GT(a.maximumComponentLength, 0);
    EXPECT_FALSE(getVolumeInformation(u"Q:\\", a));
}

TEST_F(FilesTest, SpecialFoldersFollowTheEnvironment) {
    const std::string r = root_.string();
    struct Case {
        Long csidl;
        std::string path;
    } cases[] = {
        {CSIDL_APPDATA, r + "/data/veltmark"},                            // 0
        {CSIDL_LOCAL_APPDATA, r + "/data/veltmark"},                      // 1
        {CSIDL_PERSONAL, r + "/home/Documents"},                          // 2
        {CSIDL_FONTS, r + "/data/fonts"},                                 // 3
        {CSIDL_COMMON_APPDATA, r + "/system/var/lib/veltmark"},           // 4
        {CSIDL_COMMON_DESKTOPDIRECTORY, r + "/system/usr/share/applications"},  // 5
        {CSIDL_WINDOWS, r + "/system/etc/veltmark"},                      // 6
        {CSIDL_SYSTEM, r + "/system/usr/lib"},                            // 7
        {CSIDL_PROGRAM_FILES, r + "/system/opt"},                         // 8
        {CSIDL_STARTUP, r + "/config/autostart"},                         // 9
        {CSIDL_BITBUCKET, ""},                                            // 10: no file-system path
        {99, ""},                                                         // 11
    };
    for (const auto& c : cases) EXPECT_EQ(toUtf8(specialFolder(c.csidl)), c.path) << c.csidl;
    EXPECT_EQ(userDataFolder(), fromUtf8(r + "/data/veltmark"));
    EXPECT_TRUE(fs::exists(toUtf8(programFolder()) + "/vlk_argv_echo"));
    EXPECT_FALSE(libraryFolder().empty());
}
