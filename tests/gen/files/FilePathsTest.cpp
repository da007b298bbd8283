// The file services' module rules: joining and splitting paths in both
// forms, the UNC form of drive paths, the text of a version resource.
#include <gtest/gtest.h>

#include "FilesFixture.h"
#include "platform/system/System.h"
#include "src/gen/files/FilePaths.h"
#include "src/gen/files/FileServices.h"
#include "src/gen/files/UncName.h"

namespace filestest {
namespace {

using namespace vlkGen::detail;

TEST(FilePaths, JoinAndSplit) {
    struct Case {
        const char16_t* folder;
        const char16_t* name;
        const char16_t* joined;
    } cases[] = {
        {u"", u"x", u"\\x"},                         // an empty folder becomes "\"
        {u"C:\\dir", u"", u"C:\\dir\\"},
        {u"C:\\dir\\", u"file.", u"C:\\dir\\file"},  // one trailing dot goes
        {u"C:\\a", u"\\b.", u"C:\\a\\b"},            // one leading separator of the name goes
        {u"  C:\\a  ", u"  b  ", u"C:\\a\\b"},       // both trimmed
        {u"C:", u"\\a.txt", u"C:\\a.txt"},
        {u"/srv/labels", u"a.pld", u"/srv/labels/a.pld"},  // a native folder keeps "/"
        {u"/srv/labels/", u"/a.pld", u"/srv/labels/a.pld"},
        {u"C:\\data/sub", u"x", u"C:\\data/sub/x"},  // the folder's last separator decides
        {u"C:\\a", u"b..", u"C:\\a\\b."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(u8(PathName(c.folder, c.name)), u8(c.joined)) << u8(c.folder) << " + " << u8(c.name);

    struct Split {
        const char16_t* path;
        const char16_t* folder;
        const char16_t* name;
    } splits[] = {
        {u"C:\\file.txt", u"C:", u"file.txt"},
        {u"C:\\dir\\", u"C:\\dir", u""},
        {u"name.txt", u"", u"name.txt"},
        {u"/srv/labels/a.pld", u"/srv/labels", u"a.pld"},
        {u"C:\\a/b\\c", u"C:\\a/b", u"c"},
        {u"", u"", u""},
    };
    for (const auto& s : splits) {
        EXPECT_EQ(u8(OnlyPath(s.path)), u8(s.folder)) << u8(s.path);
        EXPECT_EQ(u8(OnlyName(s.path)), u8(s.name)) << u8(s.path);
    }
}

using UncPaths = FilesTest;

TEST_F(UncPaths, LocalSharesTakeTheShortestCandidateAndNetworkDrivesTheirShare) {
    using platform::files::setPathMapping;
    const Text self = LocalComputerName();
    ASSERT_FALSE(self.empty());
    fs::create_directories(onC("Data"));
    fs::create_directories(root_ / "server" / "labels");
    setPathMapping(u"\\\\" + self + u"\\CDRIVE\\", native(root_ / "c"));
    setPathMapping(u"\\\\" + self + u"\\DATA\\", native(onC("Data")));
    // Drive N: lies inside the share of another computer: a network drive.
    setPathMapping(u"\\\\FILESRV\\public\\", native(root_ / "server"));
    setPathMapping(u"N:\\", native(root_ / "server" / "labels"));
    setPathMapping(u"Q:\\", at("q"));

    const Text cdrive = u"\\\\" + self + u"\\CDRIVE";
    const Text data = u"\\\\" + self + u"\\DATA";
    struct Case {
        Text path;
        Text unc;
    } cases[] = {
        {u"\\\\PC2\\share\\a.pld", u"\\\\PC2\\share\\a.pld"},  // already UNC
        {u"labels\\a.pld", u"labels\\a.pld"},                   // relative
        {u"", u""},
        {u"1:\\a", u"1:\\a"},                                   // no drive letter
        {u"C;\\a", u"C;\\a"},
        {u"C:\\Data\\x\\a.pld", data + u"\\x\\a.pld"},          // shorter than via CDRIVE
        {u"c:\\data\\a.pld", data + u"\\a.pld"},                // case does not matter
        {u"C:\\DataOld\\a.pld", cdrive + u"\\DataOld\\a.pld"},  // C:\Data stops at a separator
        {u"C:\\a.pld", cdrive + u"\\a.pld"},                    // a drive root keeps its separator
        {u"C:\\Data", data},
        {u"N:\\x\\a.pld", u"\\\\FILESRV\\public\\labels\\x\\a.pld"},
        {u"n:/x/a.pld", u"\\\\FILESRV\\public\\labels\\x\\a.pld"},  // the tail takes backslashes too
        {u"C:/Data/x/a.pld", data + u"\\x\\a.pld"},
        {u"Q:\\a.pld", u"Q:\\a.pld"},                           // a local drive under no share
        {u"R:\\a.pld", u"R:\\a.pld"},                           // no such drive
    };
    for (const auto& c : cases) EXPECT_EQ(u8(GetUNCPath(c.path)), u8(c.unc)) << u8(c.path);

    std::vector<ShareRecord> shares;
    ASSERT_EQ(EnumShares({}, shares), 2);
    EXPECT_EQ(u8(shares[0].name), "CDRIVE");
    EXPECT_EQ(u8(shares[0].folder), "C:\\");
    EXPECT_EQ(u8(shares[1].folder), "C:\\Data");
    EXPECT_EQ(EnumShares(u"FILESRV", shares), 1);
    EXPECT_TRUE(IsWindowsNT());
}

TEST_F(UncPaths, WithoutSharesPathsStayAsTheyAre) {
    EXPECT_EQ(u8(GetUNCPath(u"C:\\Data\\a.pld")), "C:\\Data\\a.pld");
}

TEST(FileServices, VersionLines) {
    platform::system::FixedFileInfo info;
    info.fileVersion = {1, 0, 2, 0};
    info.productVersion = {12, 34, 5678, 65535};
    info.fileFlags = 0x1 | 0x8 | 0x20;
    info.fileOS = 0x10004;
    info.fileType = 3;
    info.fileSubtype = 9;
    struct Case {
        platform::Long bits;
        const char* text;
    } cases[] = {
        {1 | 2, "FileVer 0001.0000.0002.0000\r\nProdVer 0012.0034.5678.65535\r\n"},
        {4, "FileFlg Debug Private Special \r\n"},
        {8, "FileOS  DOS-Win32\r\n"},
        {0x10 | 0x20, "FileSub Sound drv\r\nFileTyp Driver\r\n"},
        {0x20, ""},  // a sub-type without the type adds nothing
        {0, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(u8(FileVersionLines(info, c.bits)), c.text) << c.bits;

    struct Kind {
        uint32_t type, subtype;
        const char* text;
    } kinds[] = {
        {4, 3, "FileSub TrueType Font\r\nFileTyp Font\r\n"},
        {4, 7, "FileSub \r\nFileTyp Font\r\n"},
        {2, 3, "FileTyp DLL\r\n"},  // only drivers and fonts have sub-types
        {6, 0, "FileTyp Unknown\r\n"},
    };
    for (const auto& k : kinds) {
        info.fileType = k.type;
        info.fileSubtype = k.subtype;
        EXPECT_EQ(u8(FileVersionLines(info, 0x30)), k.text) << k.type << "/" << k.subtype;
    }
    info.fileOS = 0x12345;
    EXPECT_EQ(u8(FileVersionLines(info, 8)), "FileOS  Unknown\r\n");
}

}  // namespace
}  // namespace filestest
