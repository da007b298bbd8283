// The typed cell against the record codec: every record it is given comes
// back byte for byte, and every read and write gives what the codec gives
// on the record's text, whether the cell holds the record typed or as text.
#include "src/gen/printing/modules/Cell.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/errors/Error.h"
#include "src/gen/printing/modules/CellRecord.h"

namespace {

using platform::Long;
using platform::Text;
using platform::TextView;
namespace d = vlkGen::detail;

std::string narrow(TextView text) { return std::string(text.begin(), text.end()); }

struct Record {
    const char16_t* name;
    const char16_t* text;
    bool typed;
};

const Record Records[] = {
    {u"as the editor writes it",
     u"<CellCount CODE=\"L\" >1</CellCount>\r\n<CELL0  x1=\"50\" y1=\"60\" x2=\"260\" y2=\"300\" CellType=\"1\" "
     u"CellLogicName=\"Text\" CellPattern=\"\"><VALUE CODE=\"L\"  Type=\"TextRTF\">{\\rtf1 a &lt;b&gt; &amp; "
     u"c}</VALUE></CELL0>",
     true},
    {u"a name padded by a rename, blanks before \">\"",
     u"<CellCount CODE=\"L\" >1</CellCount><CELL0     x1=\"1\"   Y1=\"2\" X2=\" 3 \" y2=\"4.5\" CellType=\"0\"  >"
     u"<VALUE CODE=\"L\" Type=\"picture\" Filter=\"sepia\" >C:\\a.png</VALUE ></CELL0    >",
     true},
    {u"unknown fields around the value, a field after the cell",
     u"<CellCount CODE=\"L\" >1</CellCount><CELL0 CellType=\"3\" Locked=\"True\" ZOrder=\"5\"><Comment CODE=\"L\" "
     u">aus Filiale 7</Comment><VALUE CODE=\"L\"  Type=\"BarCode\" BCode=\"EAN13\" Quiet=\"11\">4012345678901"
     u"</VALUE><Extra>x</Extra></CELL0><After CODE=\"L\" >1</After>",
     true},
    {u"sub-cells inside the value",
     u"<CellCount CODE=\"L\" >1</CellCount><CELL0 CellType=\"-2\" x1=\"0\" y1=\"0\" x2=\"10\" y2=\"10\"><VALUE "
     u"CODE=\"L\" Type=\"Cell\">text<cell0 x1=\"1\" REPEATER=\"n=2 dy=5\"><VALUE CODE=\"L\" >in</VALUE></cell0>"
     u"</VALUE></CELL0>",
     true},
    {u"an empty value, a property value with \"<\" and \"=\"",
     u"<CELL0 CellType=\"2\" CellPattern=\"a<b = c\" x1=\"\"><VALUE CODE=\"L\"  Type=\"Line\" X2=\"-1\">"
     u"</VALUE></CELL0>",
     true},
    {u"a value taken by its length", u"<CELL0 CellType=\"1\"><VALUE CODE=\"U\" LEN=\"9\">a</VALUE>b</VALUE></CELL0>",
     false},
    {u"properties without the blank before them", u"<CELL0 CellType=\"1\"x1=\"5\"><VALUE CODE=\"L\" >v</VALUE></CELL0>",
     false},
    {u"a property without quotes", u"<CELL0 CellType=1 x1=\"5\"><VALUE CODE=\"L\" >v</VALUE></CELL0>", false},
    {u"no value", u"<CellCount CODE=\"L\" >1</CellCount><CELL0 CellType=\"1\" x1=\"5\"></CELL0>", false},
    {u"a cell without its end tag", u"<CELL0 CellType=\"1\"><VALUE CODE=\"L\" >v</VALUE>", false},
    {u"nothing", u"", false},
};

const TextView Names[] = {u"CellType", u"celltype",    u"X1",      u"y1", u"x2",  u"Y2",   u"Type",
                          u"Filter",   u"CellPattern", u"Missing", u"",   u" x1", u"CODE", u"Type=\"x"};

// What the codec reads of a record, for comparing with the typed cell.
void expectReadsAsCodec(const d::Cell& cell, TextView record, const std::string& where) {
    EXPECT_EQ(narrow(cell.write()), narrow(record)) << where;
    for (const TextView name : Names) {
        EXPECT_EQ(narrow(cell.property(name)), narrow(d::ReadProperty(record, d::CellFieldName, name)))
            << where << ", property " << narrow(name);
        EXPECT_EQ(narrow(cell.valueProperty(name)), narrow(d::ReadProperty(record, d::CellValuePath, name)))
            << where << ", value property " << narrow(name);
    }
    EXPECT_EQ(narrow(cell.value(d::EngineCodec())), narrow(d::ReadField(d::EngineCodec(), record, d::CellValuePath)))
        << where;
    Text name(d::CellFieldName);
    Long start = 0, end = 0;
    EXPECT_EQ(narrow(cell.content()), narrow(d::ReadStruc(record, name, start, end))) << where;
    const auto number = [&](TextView property) {
        return d::RecordNumber(d::ReadProperty(record, d::CellFieldName, property));
    };
    EXPECT_EQ(cell.kind(), number(u"CellType")) << where;
    EXPECT_EQ(cell.corner(d::Cell::X1), number(u"X1")) << where;
    EXPECT_EQ(cell.corner(d::Cell::Y1), number(u"Y1")) << where;
    EXPECT_EQ(cell.corner(d::Cell::X2), number(u"X2")) << where;
    EXPECT_EQ(cell.corner(d::Cell::Y2), number(u"Y2")) << where;
}

TEST(CellTest, ReadsAndWritesEveryRecordAsTheCodec) {
    for (const Record& r : Records) {
        const d::Cell cell(r.text);
        EXPECT_EQ(cell.typed(), r.typed) << narrow(r.name);
        expectReadsAsCodec(cell, r.text, narrow(r.name));
    }
}

TEST(CellTest, PropertyWritesGiveTheCodecsTextAndAreReadBack) {
    struct Write {
        bool ofValue;
        const char16_t* name;
        const char16_t* value;
    };
    const Write writes[] = {
        {false, u"X1", u"75"},          // an existing one, in another case
        {false, u"CellMapping", u"m"},  // a new one goes before ">"
        {false, u"CellType", u"4"},
        {false, u"Note", u"a<b"},  // "<" in a value
        {false, u"xcode", u"U"},   // a name the coding marks contain
        {false, u"", u"e"},        // the codec's reading of no name
        {true, u"Type", u"Other"},
        {true, u"Angle", u"90"},
        {true, u"CODE", u"U"},
        {true, u"LEN", u"3"},
        {false, u"x2", u""},  // a corner that is no number now
    };
    for (const Record& r : Records) {
        d::Cell cell(r.text);
        Text text(r.text);
        for (size_t i = 0; i < std::size(writes); ++i) {
            const Write& w = writes[i];
            const std::string where = narrow(r.name) + ", write " + std::to_string(i);
            Text path(w.ofValue ? d::CellValuePath : d::CellFieldName);
            Long start = 0, end = 0;
            d::WriteProperty(text, path, w.name, w.value, start, end);
            if (w.ofValue) cell.setValueProperty(w.name, w.value);
            else cell.setProperty(w.name, w.value);
            expectReadsAsCodec(cell, text, where);
            // A cell read again from what it wrote holds the same.
            expectReadsAsCodec(d::Cell(cell.write()), text, where + ", read again");
        }
    }
}

// The value written through the cell, under each coding the codec's writer
// knows and one it does not, gives what WriteField gives the record text;
// a property written after it lands where the codec puts it.
TEST(CellTest, ValueWritesGiveTheCodecsTextAndAreReadBack) {
    const d::CodecSettings codecs[] = {
        {},
        {d::coding::Base64, d::protection::UnCrypted, {}},
        {d::coding::XMLlike, d::protection::UnCrypted, {}},
        {d::coding::UnCoded, d::protection::UnCrypted, {}},
        {d::coding::URLEncoded, d::protection::GZipOnly, {}},
    };
    const TextView values[] = {u"Fresh apples", u"", u"a <b> & \"c\"", u"{\\rtf1 x}\r\n2,99 \u20AC"};
    for (const Record& r : Records) {
        for (size_t k = 0; k < std::size(codecs); ++k) {
            d::Cell cell(r.text);
            Text text(r.text);
            for (size_t i = 0; i < std::size(values); ++i) {
                const std::string where =
                    narrow(r.name) + ", codec " + std::to_string(k) + ", value " + std::to_string(i);
                d::WriteField(codecs[k], text, d::CellValuePath, values[i]);
                cell.setValue(codecs[k], values[i]);
                expectReadsAsCodec(cell, text, where);
                EXPECT_EQ(cell.typed(), d::Cell(text).typed()) << where;
                Text path(d::CellValuePath);
                Long start = 0, end = 0;
                d::WriteProperty(text, path, u"Type", u"Text", start, end);
                cell.setValueProperty(u"Type", u"Text");
                expectReadsAsCodec(cell, text, where + ", a property after it");
            }
        }
    }
}

TEST(CellTest, AValueThatWouldBreakTheTagIsRefusedAndChangesNothing) {
    for (const Record& r : Records) {
        for (const char16_t* value : {u"a\"b", u"a>b"}) {
            d::Cell cell(r.text);
            for (const bool ofValue : {false, true}) {
                try {
                    if (ofValue) cell.setValueProperty(u"X1", value);
                    else cell.setProperty(u"X1", value);
                    ADD_FAILURE() << narrow(r.name) << ": no error";
                } catch (const platform::Error& e) {
                    EXPECT_EQ(e.number(), platform::err::InvalidProcedureCall) << narrow(r.name);
                }
                expectReadsAsCodec(cell, r.text, narrow(r.name));
            }
        }
    }
}

TEST(CellTest, RecordNumbers) {
    struct Case {
        const char16_t* text;
        std::optional<double> number;
    };
    const Case cases[] = {
        {u"12", 12},
        {u" -7 ", -7},
        {u"+3", 3},
        {u"2.5", 2.5},
        {u"1e2", 100},
        {u"", std::nullopt},
        {u"  ", std::nullopt},
        {u"12px", std::nullopt},
        {u"1,5", std::nullopt},
        {u"\u0661", std::nullopt},
        {u"inf", std::numeric_limits<double>::infinity()},
    };
    for (const Case& c : cases) EXPECT_EQ(d::RecordNumber(c.text), c.number) << narrow(c.text);
}

}  // namespace
