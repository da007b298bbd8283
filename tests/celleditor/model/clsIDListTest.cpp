// The sorted ID list: its order by decimal text, its file bytes, and files
// whose length is no multiple of four.
#include "src/celleditor/model/clsIDList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <random>
#include <set>

#include "tests/celleditor/support/CellEdTestSupport.h"

namespace celledtest {
namespace {

using vlkCellEd::clsIDList;
using Bytes = std::vector<unsigned char>;

class IDListTest : public CellEdTest {
protected:
    Text path(const std::string& name) const { return platform::fromUtf8((folder_ / name).string()); }

    Bytes fileBytes(const std::string& name) const {
        std::ifstream in(folder_ / name, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }
    void writeFile(const std::string& name, const Bytes& bytes) const {
        std::ofstream out(folder_ / name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }

    static std::vector<Text> items(clsIDList& list) {
        std::vector<Text> out;
        for (Long i = 0; i <= list.GetSizeArray(); ++i) out.push_back(list.GetItemFromArray(i));
        return out;
    }
};

TEST_F(IDListTest, IdentifiersSortByTheirDecimalTextInAnyOrderOfAdding) {
    const Bytes expected = {0x0A, 0, 0, 0, 0x64, 0, 0, 0, 0x09, 0, 0, 0, 0};  // 10, 100, 9 and the new list's 0
    std::vector<Long> ids = {9, 10, 100};
    do {
        clsIDList list;
        for (Long id : ids) EXPECT_TRUE(list.Add(id)) << id;
        list.Save(path("ids"));
        EXPECT_EQ(fileBytes("ids"), expected) << ids[0] << "," << ids[1] << "," << ids[2];
    } while (std::next_permutation(ids.begin(), ids.end()));
}

TEST_F(IDListTest, OrderMatchesSortedDecimalTexts) {
    std::mt19937 random(59);
    std::uniform_int_distribution<Long> any(std::numeric_limits<Long>::min(), std::numeric_limits<Long>::max());
    std::uniform_int_distribution<Long> small(-200, 2000);
    clsIDList list;
    std::set<std::string> oracle;
    for (int i = 0; i < 600; ++i) {
        const Long id = i % 3 ? small(random) : any(random);
        const bool isNew = oracle.insert(std::to_string(id)).second;
        EXPECT_EQ(list.Add(id), isNew) << id;
    }
    std::vector<Text> expected;
    for (const std::string& s : oracle) expected.push_back(platform::fromUtf8(s));
    EXPECT_EQ(items(list), expected);
}

TEST_F(IDListTest, SecondAddChangesNothing) {
    clsIDList list;
    ASSERT_TRUE(list.Add(9));
    ASSERT_TRUE(list.Add(10));
    list.Save(path("before"));
    EXPECT_FALSE(list.Add(9));
    EXPECT_FALSE(list.Add(10));
    list.Save(path("after"));
    EXPECT_EQ(fileBytes("after"), fileBytes("before"));
    EXPECT_EQ(list.GetItemFromArray(0), u"10");
    EXPECT_EQ(list.GetSizeArray(), 1);
}

TEST_F(IDListTest, NewListSavesOneByteAndLoadsEmpty) {
    clsIDList list;
    EXPECT_EQ(list.GetSizeArray(), -1);
    list.Save(path("new"));
    EXPECT_EQ(fileBytes("new"), Bytes{0});

    clsIDList loaded;
    loaded.Add(5);
    loaded.Load(path("new"));
    EXPECT_EQ(loaded.GetSizeArray(), -1);

    // A file the list wrote after adds reads back whole.
    list.Add(-3);
    list.Add(42);
    list.Save(path("two"));
    clsIDList again;
    again.Load(path("two"));
    EXPECT_EQ(items(again), (std::vector<Text>{u"-3", u"42"}));
    EXPECT_TRUE(errorBoxes().empty());
}

TEST_F(IDListTest, FilesOfAnyLengthCountWholeRecordsOnly) {
    struct Case {
        Bytes file;
        std::vector<Text> items;
    };
    const Case cases[] = {
        {{0x07, 0, 0}, {}},                           // 3 bytes: no whole record
        {{0x07, 0, 0, 0}, {u"7"}},
        {{0x07, 0, 0, 0, 0}, {u"7"}},                 // what the list writes itself
        {{0x07, 0, 0, 0, 0x08, 0}, {u"7"}},           // 6 bytes: the half record is left out
        {{0x07, 0, 0, 0, 0x08, 0, 0}, {u"7"}},
        {{0xFF, 0xFF, 0xFF, 0xFF, 0x0C, 0, 0, 0}, {u"-1", u"12"}},
    };
    for (const Case& c : cases) {
        writeFile("odd", c.file);
        clsIDList list;
        list.Load(path("odd"));
        EXPECT_EQ(items(list), c.items) << c.file.size() << " bytes";
        EXPECT_EQ(list.GetItemFromArray(list.GetSizeArray() + 1), u"");
        // Adding goes on from the whole records.
        EXPECT_TRUE(list.Add(70));
        std::vector<Text> withNew = c.items;
        withNew.insert(std::lower_bound(withNew.begin(), withNew.end(), Text(u"70")), u"70");
        EXPECT_EQ(items(list), withNew) << c.file.size() << " bytes";
    }
    // Reading past the list is reported, once per case.
    EXPECT_EQ(errorBoxes().size(), std::size(cases));
    EXPECT_EQ(errorBoxes().at(0), "Error No. 9: Subscript out of range @ GetItemFromArray");
}

TEST_F(IDListTest, FilesThatCannotBeReadOrWrittenAreReportedAndTheListStays) {
    clsIDList list;
    list.Add(1);
    writeFile("empty", {});
    list.Load(path("empty"));
    EXPECT_EQ(items(list), std::vector<Text>{u"1"}) << "an empty file changes nothing";
    EXPECT_TRUE(errorBoxes().empty());

    list.Load(path("missing"));
    list.Save(path("no-folder/ids"));
    EXPECT_EQ(items(list), std::vector<Text>{u"1"});
    EXPECT_EQ(errorBoxes(), (std::vector<std::string>{"Error No. 53: File not found @ Load",
                                                      "Error No. 76: Path not found @ Save"}));
}

}  // namespace
}  // namespace celledtest
