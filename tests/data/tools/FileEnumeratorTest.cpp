// The file enumerator on a small tree: event order both ways, only-first
// mode, hidden names, folder links and the stop flag at every depth.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "platform/files/Folders.h"
#include "src/data/tools/vlkFileEnumerator.h"
#include "tests/support/TempFolder.h"

using namespace vlkData;
using platform::fromUtf8;

namespace {

namespace fs = std::filesystem;

struct Recorder : __vlkFileEnumerator {
    void PathFound(const Text& path, Long id, bool& stop) override { note(u"P ", path, id, stop); }
    void FolderFound(const Text& path, Long id, bool& stop) override { note(u"F ", path, id, stop); }
    void note(TextView kind, const Text& path, Long id, bool& stop) {
        EXPECT_EQ(id, 77);
        events.push_back(Text(kind) + path.substr(root.size()));
        if (events.size() == stopAfter) stop = true;
    }
    Text root;
    size_t stopAfter = 0;
    std::vector<Text> events;
};

struct DataFileEnumerator : ::testing::Test {
    void SetUp() override {
        folder = makeTempFolder("datatools-enum");
        ASSERT_FALSE(folder.empty());
        for (const char* f : {"a.txt", "b.log", ".hidden.txt", "sub1/c.txt", "sub1/deep/d.txt", "sub2/e.txt",
                              ".secret/f.txt"}) {
            fs::create_directories((folder / f).parent_path());
            std::ofstream(folder / f) << f;
        }
        fs::create_directory_symlink(folder / "sub1", folder / "link");
        root = fromUtf8(folder.string());
        recorder->root = root;
        enumerator.events().connect(recorder);
    }
    void TearDown() override { removeTempFolder(folder); }

    Text search(bool outToIn, TextView pattern, bool onlyFirst, bool searchDirs = false) {
        return outToIn ? enumerator.StartSearchExOutToIn(root, pattern, 77, true, onlyFirst, false, false, searchDirs,
                                                          false, true)
                       : enumerator.StartSearchEx(root, pattern, 77, true, onlyFirst, false, false, searchDirs, false,
                                                  true);
    }

    fs::path folder;
    Text root;
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
    vlkFileEnumerator enumerator;
};

const std::vector<Text> kInsideOut = {u"P /sub1/deep/d.txt", u"F /sub1/deep", u"P /sub1/c.txt", u"F /sub1",
                                      u"P /sub2/e.txt",      u"F /sub2",      u"P /a.txt"};
const std::vector<Text> kOutsideIn = {u"P /a.txt",          u"F /sub1", u"P /sub1/c.txt", u"F /sub1/deep",
                                      u"P /sub1/deep/d.txt", u"F /sub2", u"P /sub2/e.txt"};

TEST_F(DataFileEnumerator, ReportsInBothOrdersWithoutHiddenNamesOrLinks) {
    EXPECT_EQ(search(false, u"*.txt", false), u"");
    EXPECT_EQ(recorder->events, kInsideOut);
    recorder->events.clear();
    EXPECT_EQ(search(true, u"*.txt", false), u"");
    EXPECT_EQ(recorder->events, kOutsideIn);

    recorder->events.clear();
    search(false, u"sub*", false, true);
    EXPECT_EQ(recorder->events, (std::vector<Text>{u"F /sub1/deep", u"F /sub1", u"F /sub2", u"P /sub1", u"P /sub2"}));
}

TEST_F(DataFileEnumerator, OnlyFirstReturnsThePathWithoutPathEvents) {
    EXPECT_EQ(search(false, u"c.txt", true), root + u"/sub1/c.txt");
    EXPECT_EQ(recorder->events, (std::vector<Text>{u"F /sub1/deep", u"F /sub1"}));
    recorder->events.clear();
    EXPECT_EQ(search(true, u"*.txt", true), root + u"/a.txt");
    EXPECT_TRUE(recorder->events.empty());
    EXPECT_EQ(search(true, u"f.txt", true), u"");  // below a hidden folder
}

TEST_F(DataFileEnumerator, StopFlagEndsTheWholeSearchAtAnyDepth) {
    for (bool outToIn : {false, true}) {
        for (size_t n = 1; n <= kInsideOut.size(); ++n) {
            SCOPED_TRACE(testing::Message() << (outToIn ? "outside-in " : "inside-out ") << n);
            recorder->events.clear();
            recorder->stopAfter = n;
            search(outToIn, u"*.txt", false);
            const auto& all = outToIn ? kOutsideIn : kInsideOut;
            EXPECT_EQ(recorder->events, std::vector<Text>(all.begin(), all.begin() + std::ptrdiff_t(n)));
        }
    }
    // A new search clears the flag; StopSearch before a search does nothing.
    recorder->stopAfter = 0;
    recorder->events.clear();
    enumerator.StopSearch();
    search(false, u"*.txt", false);
    EXPECT_EQ(recorder->events, kInsideOut);
}

TEST_F(DataFileEnumerator, StartSearchWithAndWithoutWildcards) {
    EXPECT_EQ(enumerator.StartSearch(root + u"/e.txt", 77, false), root + u"/sub2/e.txt");
    EXPECT_TRUE(recorder->events.empty());
    EXPECT_EQ(enumerator.StartSearch(root + u"\\*.TXT", 77, true), u"");
    EXPECT_EQ(recorder->events, (std::vector<Text>{u"P /sub1/deep/d.txt", u"P /sub1/c.txt", u"P /sub2/e.txt",
                                                   u"P /a.txt"}));

    // Without a folder the search starts at the root of drive C.
    const std::string name = "datatools-probe-" + std::to_string(::getpid());
    const fs::path probe = fs::path(platform::toUtf8(platform::files::userDataFolder())) / name;
    fs::create_directories(probe);
    std::ofstream(probe / (name + ".txt")) << "x";
    const Text found = enumerator.StartSearch(fromUtf8(name + ".txt"), 77, false);
    fs::remove_all(probe);
    EXPECT_EQ(found, fromUtf8("\\" + name + "\\" + name + ".txt"));
}

}  // namespace
