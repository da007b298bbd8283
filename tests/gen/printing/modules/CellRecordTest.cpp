// Reading cell records: repetition words, the level behind " ID=", the
// placeholders, sub-cell entries and their reach, and the index that reads
// every level of a record in one pass.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/base/errors/Error.h"
#include "src/gen/printing/modules/CellRecord.h"

namespace {

using platform::Long;
using platform::Text;
namespace d = vlkGen::detail;

TEST(CellRecordTest, RepeaterWords) {
    struct Case {
        const char16_t* text;
        Long count;
        bool rows;
        Long dx, dy, dp, level;
    };
    const Case cases[] = {
        {u"n=2 dy=50 ID=1", 2, false, 0, 50, 0, 1},      // 0
        {u"N=3 DY=50", -1, false, 0, 0, 0, 0},           // 1: keys are lower case
        {u"r dx=12.5", -1, true, 12, 0, 0, 0},           // 2: halves to even
        {u"dx=13.5 dy=-7.5 dp=1", -1, false, 14, -8, 1, 0},  // 3
        {u"dy=1,5", -1, false, 0, 1, 0, 0},              // 4: "." is the decimal point
        {u"dx=40mm  n=0", 0, false, 40, 0, 0, 0},        // 5: leading number; runs of blanks
        {u"ID=4", -1, false, 0, 0, 0, 0},                // 6: " ID=" needs its blank
        {u"n=1 id=3", 1, false, 0, 0, 0, 0},             // 7
        {u"n=1 ID=2 ID=5", 1, false, 0, 0, 0, 2},        // 8: everything behind the first " ID="
        {u"", -1, false, 0, 0, 0, 0},                    // 9
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const d::RepeaterWords w = d::ParseRepeater(c.text);
        EXPECT_EQ(w.count, c.count) << "row " << i;
        EXPECT_EQ(w.rowNumbers, c.rows) << "row " << i;
        EXPECT_EQ(w.dx, c.dx) << "row " << i;
        EXPECT_EQ(w.dy, c.dy) << "row " << i;
        EXPECT_EQ(w.dp, c.dp) << "row " << i;
        EXPECT_EQ(d::RepeaterLevel(c.text), c.level) << "row " << i;
    }
}

TEST(CellRecordTest, ACountMustBeAWholeNumber) {
    for (const char16_t* text : {u"n=abc", u"n", u"n="}) {
        try {
            d::ParseRepeater(text);
            ADD_FAILURE() << "no error";
        } catch (const platform::Error& e) {
            EXPECT_EQ(e.number(), platform::err::TypeMismatch);
        }
    }
}

TEST(CellRecordTest, PlaceholdersInAnyCaseAtEveryOccurrence) {
    const std::vector<Long> counters{7, 3};
    const d::PlaceholderValues values{2, &counters, 11, 5};
    Text text = u"\u00A7RowNumber\u00A7/\u00A7rownumber\u00A7 \u00A7IDROWNUMBER 0\u00A7 \u00A7idrownumber 1\u00A7 "
                u"\u00A7idrownumber 2\u00A7 \u00A7AbsRowNumber\u00A7 \u00A7PAGENUMBER\u00A7 \u00A7idrownumber 01\u00A7"
                u"\u00A7idrownumber 1";
    d::ReplacePlaceholders(text, values);
    EXPECT_EQ(text, u"2/2 7 3 \u00A7idrownumber 2\u00A7 11 5 \u00A7idrownumber 01\u00A7\u00A7idrownumber 1")
        << "levels beyond the table, numbers not written as levels are and open placeholders stay";
}

TEST(CellRecordTest, SubCellEntriesAndTheirProperties) {
    const Text record =
        u"<VALUE CODE=\"L\" Type=\"Text\">a &#060;b&#062;</VALUE>"
        u"<cell0 x1=\"10\" y1=\"20,6\" x2=\"abc\" REPEATER=\"n=2\"><VALUE>inner</VALUE><cell0 x1=\"99\">x</cell0></cell0>"
        u"<CELL1 x1=\"5\">second</CELL1><cell3>fourth</cell3>";
    EXPECT_EQ(d::CellValue(record), u"a <b>");
    EXPECT_EQ(d::CellProperty(record, u"type"), u"Text") << "names in any case";

    const d::SubCellEntry first = d::FindSubCell(record, 0);
    EXPECT_EQ(first.inner, u"<VALUE>inner</VALUE><cell0 x1=\"99\">x</cell0>") << "kept raw, nested entry inside";
    EXPECT_EQ(first.corner(u"x1"), 10);
    EXPECT_EQ(first.corner(u"y1"), 21);
    EXPECT_EQ(first.corner(u"x2"), 0) << "no number";
    EXPECT_EQ(first.corner(u"y2"), 0) << "missing";
    EXPECT_EQ(first.property(u"repeater"), u"n=2");
    EXPECT_EQ(d::FindSubCell(record, 1).inner, u"second");
    EXPECT_TRUE(d::FindSubCell(record, 2).inner.empty());
    EXPECT_EQ(d::FindSubCell(record, 3).inner, u"fourth");
}

TEST(CellRecordTest, TheIndexFindsEachEntryWhereTheLookupByNameDoes) {
    const char16_t* records[] = {
        u"<VALUE>v</VALUE><cell0>a</cell0><cell1 x1=\"1\">b</cell1>",       // 0: in order
        u"<cell1>b</cell1><cell0>a</cell0>",                                  // 1: out of order
        u"<CELL0>a</Cell0><cell0>second</cell0>",                             // 2: letter case; duplicates
        u"<cell01>lead</cell01><cell1>one</cell1>",                           // 3: not "cell1"
        u"<cell0>a<cell1>nested</cell1></cell0><cell1>top</cell1>",           // 4: nested names
        u"<cell0 x=\"1\"><cell0 x=\"2\">in</cell0></cell0>",              // 5: the same name nested
        u"<cell0>a<cell0>b</cell0>",                                          // 6: unclosed
        u"</cell0><cell0>a</cell0>",                                          // 7: stray end tag
        u"<cell0 CODE=\"U\" LEN=\"9\"><cell1>x</cell0><cell1>y</cell1>",   // 8: length-coded value
        u"<cell0>a</cell0><cell1>b",                                          // 9: cut off
        u"<cell2147483647>max</cell2147483647><cell0></cell0>",               // 10
        u"",                                                                  // 11
    };
    for (size_t r = 0; r < std::size(records); ++r) {
        const d::CellRecordIndex index(records[r]);
        const d::CellLevel root(index, index.root());
        for (Long i : {0, 1, 2, 2147483647}) {
            const d::SubCellEntry expected = d::FindSubCell(records[r], i);
            const d::SubCellEntry found = root.entry(i);
            EXPECT_EQ(found.inner, expected.inner) << "record " << r << ", cell" << i;
            EXPECT_EQ(found.startTag, expected.startTag) << "record " << r << ", cell" << i;
        }
    }
}

// What a lookup gives, or the error it raises.
template <class F>
std::string outcome(F&& lookup) {
    try {
        return platform::toUtf8(Text(lookup()));
    } catch (const platform::Error& e) {
        return "error " + std::to_string(e.number());
    }
}

// Every level the index reaches, down to the depth given, against the
// lookups by name on a copy of that level's own text.
void expectLevelsAsLookups(const d::CellRecordIndex& index, const d::RecordLevel& level, const Text& own, int depth,
                           const std::string& where) {
    const d::CellLevel cell(index, level);
    ASSERT_EQ(cell.record(), own) << where;
    EXPECT_EQ(outcome([&] { return cell.value(); }), outcome([&] { return d::CellValue(own); })) << where;
    for (const char16_t* name : {u"Type", u"type", u"LEN", u"x"})
        EXPECT_EQ(cell.property(name), d::CellProperty(own, name)) << where;
    if (depth == 0) return;
    for (Long i : {0, 1, 2}) {
        const d::SubCellEntry expected = d::FindSubCell(own, i);
        const d::SubCellEntry found = cell.entry(i);
        const std::string at = where + "/cell" + std::to_string(i);
        EXPECT_EQ(found.inner, expected.inner) << at;
        EXPECT_EQ(found.startTag, expected.startTag) << at;
        if (!expected.inner.empty() && found.inner == expected.inner)
            expectLevelsAsLookups(index, found.level, Text(expected.inner), depth - 1, at);
    }
}

// A page read once into its cells, every cell against the lookups by name
// on a copy of its own text: its value (or the error reading it), its
// properties, its entry's properties and its sub-cells up to the first the
// lookup does not find. Cells deeper than the depth read are cut.
void expectCellsAsLookups(const d::RenderCell& cell, const Text& own, int depth, const std::string& where) {
    ASSERT_EQ(cell.text(), own) << where;
    EXPECT_EQ(outcome([&] { return cell.value(); }), outcome([&] { return d::CellValue(own); })) << where;
    for (const char16_t* name : {u"Type", u"type", u"LEN", u"x"})
        EXPECT_EQ(cell.property(name), d::CellProperty(own, name)) << where;
    size_t i = 0;
    for (;; ++i) {
        const d::SubCellEntry expected = d::FindSubCell(own, Long(i));
        if (expected.inner.empty()) break;
        const std::string at = where + "/cell" + std::to_string(i);
        if (depth == 0) {
            EXPECT_TRUE(cell.cut()) << at;
            EXPECT_TRUE(cell.cells().empty()) << at;
            return;
        }
        ASSERT_LT(i, cell.cells().size()) << at;
        for (const char16_t* name : {u"x", u"CODE", u"LEN", u"y"})
            EXPECT_EQ(cell.cells()[i].placement(name), expected.property(name)) << at;
        expectCellsAsLookups(cell.cells()[i], Text(expected.inner), depth - 1, at);
    }
    EXPECT_EQ(cell.cells().size(), i) << where;
    EXPECT_FALSE(cell.cut()) << where;
}

TEST(CellRecordTest, EveryLevelOfTheIndexIsReadAsItsOwnText) {
    const char16_t* records[] = {
        u"<VALUE Type=\"t\">a</VALUE><cell0 x=\"1\"><VALUE Type=\"u\">b</VALUE>"
        u"<cell1><VALUE>c</VALUE></cell1></cell0>",                                          // 0: nested
        u"<cell0><cell0><VALUE>deep</VALUE></cell0><VALUE>mid</VALUE></cell0><VALUE>top</VALUE>",  // 1: VALUE last
        u"<cell0></x><cell1><VALUE>b</VALUE></cell1><y></cell0>",                             // 2: a dip below the level
        u"<cell0 CODE=\"U\" LEN=\"24\"><VALUE>v</VALUE></cell0></cell0><cell1>after</cell1>",  // 3: length-coded
        u"<cell0 CODE=\"U\" LEN=\"35\"><cell0 CODE=\"U\" LEN=\"3\">abc</cell0></cell0>",   // 4: inside another
        u"<cell0><VALUE CODE=\"U\" LEN=\"9\"></VALUE>x</VALUE></cell0>",                    // 5: a length-coded VALUE
        u"<cell0><VALUE Type=\"open\">v<cell0>w</cell0></cell0>",                            // 6: VALUE not closed
        u"<cell0><VALUE LEN=\"2\">vw</cell0>",                                               // 7: closed by its LEN
    };
    for (size_t r = 0; r < std::size(records); ++r) {
        const d::CellRecordIndex index(records[r]);
        expectLevelsAsLookups(index, index.root(), records[r], 8, "record " + std::to_string(r));
        for (const int depth : {8, 1, 0}) {
            const d::RenderPage page(records[r], depth);
            expectCellsAsLookups(page.top(), records[r], depth, "cells of record " + std::to_string(r));
        }
    }

    // Records made of tags that nest, stray, repeat and hide one another.
    const char16_t* pieces[] = {
        u"<VALUE Type=\"a\" x=\"1\">", u"</VALUE>", u"<cell0 x=\"2\">", u"</cell0>", u"<CELL1>", u"</cell1>",
        u"<cell2>", u"</cell2>", u"</x>", u"<y>", u"text", u"<cell0 CODE=\"U\" LEN=\"8\">",
        u"<VALUE CODE=\"U\" LEN=\"1\">", u"<cell1 CODE=\"U\" LEN=\"0\">", u"<VALUE LEN=\"3\">", u"<",
    };
    std::mt19937 random(70);
    for (int r = 0; r < 3000; ++r) {
        Text record;
        const int count = int(random() % 40);
        for (int i = 0; i < count; ++i) record += pieces[random() % std::size(pieces)];
        const d::CellRecordIndex index(record);
        expectLevelsAsLookups(index, index.root(), record, 10, "random record " + std::to_string(r));
        const d::RenderPage page(record, 3);
        expectCellsAsLookups(page.top(), record, 3, "cells of random record " + std::to_string(r));
        if (::testing::Test::HasFailure()) {
            ADD_FAILURE() << platform::toUtf8(record);
            break;
        }
    }
}

}  // namespace
