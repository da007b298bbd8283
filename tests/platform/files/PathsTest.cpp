#include "TestFolder.h"
#include "platform/files/Folders.h"
#include "platform/settings/Registry.h"

using namespace platform;
using namespace platform::files;
namespace fs = std::filesystem;

using PathsTest = TestFolder;

TEST_F(PathsTest, DefaultTableMapsDriveCToTheUserDataFolder) {
    auto table = pathMappings();
    ASSERT_EQ(table.size(), 1u);
    EXPECT_EQ(table[0].windowsPrefix, u"C:\\");
    EXPECT_EQ(table[0].localFolder, userDataFolder());

    const std::string data = dataRoot().string();
    struct Case {
        const char16_t* path;
        std::string local;
    } cases[] = {
        {u"C:\\", data},                               // 0
        {u"c:\\labels\\a.pld", data + "/labels/a.pld"},  // 1: lower-case drive
        {u"C:/labels/a.pld", data + "/labels/a.pld"},    // 2: forward slashes
        {u"C:labels", data + "/labels"},                 // 3: drive-relative taken at the root
        {u"\\labels\\a.pld", data + "/labels/a.pld"},    // 4: root without drive is drive C
        {u"C:\\a\\..\\..\\..\\etc\\passwd", data + "/etc/passwd"},  // 5: never above the mapped folder
        {u"C:\\.\\a\\.\\b", data + "/a/b"},             // 6
        {u"D:\\x", ""},                                 // 7: unmapped drive
        {u"\\\\server\\share\\x", ""},                  // 8: unmapped share
        {u"", ""},                                      // 9
    };
    for (const auto& c : cases) EXPECT_EQ(toUtf8(localPath(c.path)), c.local) << toUtf8(c.path);
    EXPECT_TRUE(fs::is_directory(dataRoot()));   // drive C's root exists once used
}

TEST_F(PathsTest, ConfiguredDrivesAndSharesLongestPrefixFirst) {
    fs::create_directories(work() / "share" / "sub");
    fs::create_directories(work() / "special");
    setPathMapping(u"\\\\Server\\Share", w("share"));
    setPathMapping(u"\\\\server\\share\\sub\\deeper", w("special"));
    setPathMapping(u"d:/", w());
    EXPECT_EQ(pathMappings().size(), 4u);
    struct Case {
        const char16_t* path;
        std::string local;
    } cases[] = {
        {u"\\\\SERVER\\share\\sub\\x.bmp", (work() / "share/sub/x.bmp").string()},  // 0
        {u"\\\\server\\share\\sub\\deeper\\y", (work() / "special/y").string()},     // 1: longer prefix wins
        {u"\\\\server\\shared\\x", ""},                                             // 2: prefix ends at a separator
        {u"//server/share/z", "/server/share/z"},                                   // 3: "//" is local
        {u"D:\\share", (work() / "share").string()},                                // 4
        {u"\\\\server\\share\\..\\..\\x", (work() / "share/x").string()},           // 5: clamped at the share
    };
    for (const auto& c : cases) EXPECT_EQ(toUtf8(localPath(c.path)), c.local) << toUtf8(c.path);

    setPathMapping(u"D:\\", {});   // removes
    EXPECT_TRUE(localPath(u"D:\\share").empty());
    resetPathMappings();
    EXPECT_EQ(pathMappings().size(), 1u);
}

TEST_F(PathsTest, ComponentsAreFoundWithoutRegardToCase) {
    put(dataRoot() / "Labels" / "Shelf Äpfel" / "Price.PLD", "x");
    const std::string data = dataRoot().string();
    struct Case {
        const char16_t* path;
        std::string local;
    } cases[] = {
        {u"C:\\LABELS\\shelf äpfel\\price.pld", data + "/Labels/Shelf Äpfel/Price.PLD"},  // 0: Latin-1 fold
        {u"C:\\labels\\missing\\price.pld", data + "/Labels/missing/price.pld"},          // 1: rest kept as given
        {u"C:\\labels\\new.pld", data + "/Labels/new.pld"},                               // 2: a file to create
    };
    for (const auto& c : cases) EXPECT_EQ(toUtf8(localPath(c.path)), c.local) << toUtf8(c.path);
    // A local POSIX path keeps its exact case: Linux names differ by case.
    EXPECT_EQ(localPath(fromUtf8(data + "/labels")), fromUtf8(data + "/labels"));
    EXPECT_TRUE(fileExists(u"c:\\labels\\SHELF ÄPFEL\\price.pld"));
}

TEST_F(PathsTest, RelativeFormsKeepTheirMeaning) {
    put(work() / "Pics" / "A.bmp", "x");
    const Text base = w();
    EXPECT_EQ(localPath(u"pics\\a.bmp", base), w("Pics/A.bmp"));
    EXPECT_EQ(localPath(u".\\pics\\b.bmp", base), w("Pics/b.bmp"));
    EXPECT_EQ(localPath(u"Pics/A.bmp", base), w("Pics/A.bmp"));
    // Relative to a mapped folder, ".." still stops at the mapping.
    EXPECT_EQ(toUtf8(localPath(u"..\\..\\x", u"C:\\a")), dataRoot().string() + "/x");
    EXPECT_TRUE(localPath(u"x", u"Z:\\").empty());
    EXPECT_EQ(joinPath(u"/a/", u"/b"), u"/a/b");
    EXPECT_EQ(joinPath(u"/a", u"b"), u"/a/b");
}

TEST_F(PathsTest, TheTableLivesInItsStore) {
    struct Recording : PathMappingStore {
        std::optional<std::vector<PathMapping>> table;
        int saves = 0;
        std::optional<std::vector<PathMapping>> load() override { return table; }
        void save(const std::vector<PathMapping>& t) override {
            table = t;
            ++saves;
        }
    };
    auto store = std::make_shared<Recording>();
    store->table = std::vector<PathMapping>{{u"E:\\", w()}};
    setPathMappingStore(store);
    EXPECT_EQ(localPath(u"e:\\x"), w("x"));
    EXPECT_TRUE(localPath(u"C:\\x").empty());   // the stored table replaces the default
    setPathMapping(u"F:", w());
    EXPECT_EQ(store->saves, 1);
    ASSERT_EQ(store->table->size(), 2u);
    EXPECT_EQ(store->table->back().windowsPrefix, u"F:\\");
}

TEST_F(PathsTest, TheTableIsAUserSetting) {
    namespace reg = platform::settings;
    const Text key = u"Software\\Veltmark\\Platform\\Path Mappings";
    setPathMapping(u"d:\\", w());
    setPathMapping(u"\\\\srv\\pics", u"/srv/Ω pictures");   // outside the ANSI code page
    Text value;
    ASSERT_EQ(reg::readText(reg::HKEY_CURRENT_USER, key, u"D:\\", value), reg::ERROR_SUCCESS);
    EXPECT_EQ(value, w());
    ASSERT_EQ(reg::readText(reg::HKEY_CURRENT_USER, key, u"C:\\", value), reg::ERROR_SUCCESS);
    EXPECT_EQ(value, userDataFolder());   // the default entry is stored with the first change

    // Another process (here: a reopened store) sees the same table.
    platform::settings::testhooks::reopen();
    EXPECT_EQ(toUtf8(localPath(u"\\\\SRV\\Pics\\a.bmp")), "/srv/Ω pictures/a.bmp");
    EXPECT_EQ(localPath(u"D:\\x"), w("x"));

    setPathMapping(u"C:\\", {});
    Text gone;
    EXPECT_EQ(reg::readText(reg::HKEY_CURRENT_USER, key, u"C:\\", gone), reg::ERROR_FILE_NOT_FOUND);
    EXPECT_TRUE(localPath(u"C:\\x").empty());   // removed entries stay removed
    EXPECT_EQ(pathMappings().size(), 2u);
}

TEST(Wildcards, MatchLikeWindowsNames) {
    struct Case {
        const char16_t* pattern;
        const char16_t* name;
        bool match;
    } cases[] = {
        {u"*", u"anything.txt", true},      // 0
        {u"*.*", u"noext", true},           // 1
        {u"*.txt", u"A.TXT", true},         // 2
        {u"?.txt", u"ab.txt", false},       // 3
        {u"a*b*c", u"aXXbYYc", true},       // 4
        {u"a*b*c", u"aXXbYY", false},       // 5
        {u"*.", u"noext", true},            // 6
        {u"*.", u"has.ext", false},         // 7
        {u"ÄPFEL.*", u"äpfel.bmp", true},   // 8
        {u"*.pld", u"..", false},           // 9
        {u"*", u".", true},                 // 10
    };
    for (const auto& c : cases)
        EXPECT_EQ(wildcardMatch(c.pattern, c.name), c.match) << toUtf8(c.pattern) << " " << toUtf8(c.name);
}
