// Table strings and record sets: the label editor's export record set, plain
// table strings with a header row, and the older title/ROW layout.
#include <gtest/gtest.h>

#include "src/gen/struc/RecordSets.h"
#include "tests/gen/struc/StrucTestSupport.h"

namespace vlkGen::detail {
namespace {

using platform::Text;
using test::sep;
using test::show;

const Text& exportSet() {
    static const Text t = sep(
        u"<FLDS CODE=\"L\" >EAN|NameOfTradeMark|NameOfProduct1|</FLDS><Rows CODE=\"L\" >1</Rows>"
        u"<RS CODE=\"L\" >4006381333931|Acme|Soap#</RS>");
    return t;
}

const Text& twoProducts() {
    static const Text t = sep(
        u"<FLDS CODE=\"L\" >EAN|NameOfTradeMark|NameOfProduct1|</FLDS>"
        u"<RS CODE=\"L\" >4006381333931||Soap|#4006381333948|Acme|Wax|#</RS>");
    return t;
}

const Text& plainTable() {
    static const Text t = sep(u"EAN|Name#1|A#2|B#");
    return t;
}

const Text& oldLayout() {
    static const Text t = sep(u"<title CODE=\"L\" >EAN|Name</title><ROW CODE=\"L\" >1|A#2|B</ROW>");
    return t;
}

TEST(RecordSets, Recfld) {
    struct Case {
        const Text* text;
        const char16_t* col;
        const char16_t* row;
        const char16_t* key;
        const char* expected;
        bool found;
    };
    const Text empty;
    const Case cases[] = {
        {&exportSet(), u"NameOfTradeMark", u"0", u"<NR>", "Acme", true},
        {&exportSet(), u"nameoftrademark", u"0", u"<nr>", "Acme", true},
        {&exportSet(), u"2", u"0", u"<NR>", "Soap", true},
        {&exportSet(), u"Missing", u"0", u"<NR>", "", false},
        {&exportSet(), u"EAN", u"1", u"<NR>", "", false},   // the empty piece after the last row
        {&exportSet(), u"EAN", u"5", u"<NR>", "", false},
        // Keys: by the named column, or column 0 for a key that is no number.
        {&twoProducts(), u"NameOfProduct1", u"4006381333948", u"EAN", "Wax", true},
        {&twoProducts(), u"NameOfProduct1", u"4006381333955", u"EAN", "", false},
        {&twoProducts(), u"NameOfProduct1", u"4006381333948", u"Nope", "", false},
        {&twoProducts(), u"EAN", u"acme", u"NameOfTradeMark", "4006381333948", true},
        {&plainTable(), u"Name", u"a", u"<NR>", "", false},
        {&plainTable(), u"EAN", u"B", u"Name", "2", true},
        // Plain table strings: the header is row 0.
        {&plainTable(), u"Name", u"1", u"<NR>", "A", true},
        {&plainTable(), u"Name", u"0", u"<NR>", "Name", true},
        {&plainTable(), u"Name", u"2", u"<NR>", "B", true},
        {&plainTable(), u"Name", u"3", u"<NR>", "", false},
        // The older layout, read only when there is no RS.
        {&oldLayout(), u"Name", u"1", u"<NR>", "B", true},
        {&oldLayout(), u"Name", u"2", u"EAN", "B", true},
        {&empty, u"0", u"0", u"<NR>", "", false},
    };
    const CodecSettings codec;
    for (const auto& c : cases) {
        bool found = !c.found;
        EXPECT_EQ(show(recfld(codec, *c.text, c.col, c.row, c.key, found)), c.expected)
            << show(*c.text) << " / " << show(c.col) << " / " << show(c.row);
        EXPECT_EQ(found, c.found) << show(c.col) << " / " << show(c.row);
    }
    bool found = true;
    EXPECT_EQ(show(recfld(codec, u"<A >1</A>", u"0", u"0", u"<NR>", found)), "");
    EXPECT_FALSE(found);
}

std::vector<std::vector<std::string>> cellsOf(const platform::VArray& a) {
    std::vector<std::vector<std::string>> rows;
    for (Long i = a.lbound(1); i <= a.ubound(1); ++i) {
        rows.emplace_back();
        for (Long j = a.lbound(2); j <= a.ubound(2); ++j) rows.back().push_back(show(a.at({i, j}).text()));
    }
    return rows;
}

TEST(RecordSets, Recarray) {
    using Rows = std::vector<std::vector<std::string>>;
    struct Case {
        const Text* text;
        const char16_t* columns;
        Rows expected;
    };
    const Case cases[] = {
        {&exportSet(), u"", Rows{{"4006381333931", "Acme", "Soap", ""}, {"", "", "", ""}}},
        {&exportSet(), u"NameOfProduct1 EAN", Rows{{"Soap", "4006381333931", ""}, {"", "", ""}}},
        {&exportSet(), u"Missing EAN", Rows{{"4006381333931", "4006381333931", ""}, {"", "", ""}}},
        {&plainTable(), u"", Rows{{"EAN", "Name", ""}, {"1", "A", ""}, {"2", "B", ""}, {"", "", ""}}},
        // Short rows leave cells empty.
        {&twoProducts(), u"NameOfTradeMark", Rows{{"", ""}, {"Acme", ""}, {"", ""}}},
    };
    const CodecSettings codec;
    for (const auto& c : cases) {
        Text columns = c.columns;
        EXPECT_EQ(cellsOf(recarray(codec, *c.text, columns)), c.expected) << show(c.columns);
        EXPECT_TRUE(columns.empty());
    }
    Text none;
    const platform::VArray a = recarray(codec, u"<FLDS CODE=\"L\" ></FLDS>", none);
    EXPECT_EQ(a.ubound(1), 0);
    EXPECT_EQ(a.ubound(2), 0);
}

TEST(RecordSets, Recrow) {
    struct Case {
        const Text* text;
        Long row;
        const char16_t* columns;
        Text expected;
    };
    const Case cases[] = {
        {&exportSet(), 0, u"",
         sep(u"<cols CODE=\"L\" >3</cols><rows CODE=\"L\" >1</rows>"
             u"<FLDS CODE=\"L\" >EAN|NameOfTradeMark|NameOfProduct1</FLDS>"
             u"<RS CODE=\"L\" >4006381333931|Acme|Soap|</RS>")},
        {&exportSet(), 0, u"NameOfProduct1 EAN",
         sep(u"<cols CODE=\"L\" >2</cols><rows CODE=\"L\" >1</rows>"
             u"<FLDS CODE=\"L\" >NameOfProduct1|EAN</FLDS><RS CODE=\"L\" >Soap|4006381333931|</RS>")},
        {&plainTable(), 2, u"",
         sep(u"<cols CODE=\"L\" >2</cols><rows CODE=\"L\" >1</rows><FLDS CODE=\"L\" >EAN|Name</FLDS>"
             u"<RS CODE=\"L\" >2|B|</RS>")},
        {&exportSet(), 7, u"", u""},
        {&exportSet(), -1, u"", u""},
    };
    const CodecSettings codec;
    for (const auto& c : cases) {
        Text columns = c.columns;
        const Text row = recrow(codec, *c.text, c.row, columns);
        EXPECT_EQ(show(row), show(c.expected)) << c.row << " / " << show(c.columns);
        EXPECT_TRUE(columns.empty());
    }
    // What recrow writes, recfld reads back.
    Text none;
    const Text row = recrow(codec, exportSet(), 0, none);
    bool found = false;
    EXPECT_EQ(show(recfld(codec, row, u"NameOfProduct1", u"0", u"<NR>", found)), "Soap");
    EXPECT_TRUE(found);
}

TEST(RecordSets, Reccombine) {
    // The word joiner of the generic library: blank only between two words.
    const WordJoiner join = [](const Text& a, const Text& b) {
        if (a.empty()) return b;
        if (b.empty()) return a;
        return a + u" " + b;
    };
    const CodecSettings codec;
    EXPECT_EQ(show(reccombine(codec, twoProducts(), u"NameOfTradeMark NameOfProduct1", join)), "Soap");
    EXPECT_EQ(show(reccombine(codec, exportSet(), u"NameOfTradeMark NameOfProduct1", join)), "Acme Soap");
    EXPECT_EQ(show(reccombine(codec, exportSet(), u"", join)), "");
}

}  // namespace
}  // namespace vlkGen::detail
