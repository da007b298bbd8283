// What we write must read alike in other programs, and what word processors
// write must keep its characters: typographic words and tables.
#include <gtest/gtest.h>

#include "platform/richtext/Rtf.h"
#include "tests/platform/richtext/Describe.h"
#include "tests/platform/richtext/Unrtf.h"

namespace platform::richtext::test {

namespace {

const std::string kHeader =
    R"({\rtf1\ansi\ansicpg1252\deff0{\fonttbl{\f0\fswiss\fcharset0\fprq2 Arial;}{\f1\froman\fcharset0\fprq2 Times New Roman;})"
    R"({\f2\fmodern Courier New;}}{\colortbl ;\red255\green0\blue0;\red0\green0\blue255;})";

Document read(const std::string& body) {
    ReadResult r = readRtf(T(kHeader + body + "}"));
    EXPECT_TRUE(r.findings.empty()) << body;
    return r.document;
}

// Formats carried across paragraph ends, and changing within paragraphs.
const struct {
    const char* name;
    const char* body;
} kFormats[] = {
    {"bold", R"(\b A\par B)"},
    {"italic", R"(\i A\par B)"},
    {"underline", R"(\ul A\par B)"},
    {"strike-through", R"(\strike A\par B)"},
    {"colour", R"(\cf1 A\par B\cf2 C\par D)"},
    {"face and size", R"(\f1\fs32 A\par B\f2\fs18 C\par D)"},
    {"everything, over an empty paragraph", R"(\b\i\ul\strike\cf2\f1 A\par\par\pard\qc B)"},
    {"going off at a paragraph's start", R"(\b\i\cf1 A\par\b0 B\i0\cf0 C\par D)"},
    {"mixed runs", R"(a\b b\i c\b0 d\ul e\strike f\cf1 g\i0\ulnone h\strike0\cf0 i\par j)"},
    {"groups", R"({\b\cf2 A\par B}C\par D)"},
    {"kept words", R"(\li360\b A\super 2\par\pard\sb120 B)"},
};

}  // namespace

TEST(RtfFidelity, UnrtfShowsTheFormatsOfEveryRun) {
    if (!unrtfInstalled()) GTEST_SKIP() << "unrtf is not installed";
    for (const auto& c : kFormats) {
        Document d = read(c.body);
        EXPECT_EQ(unrtfDifference(d, writeRtf(d)), "") << c.name;
    }
}

// A reader that starts every paragraph in the default format (unrtf does,
// at \pard) reads each paragraph alone. So each paragraph must read alone as
// it reads in its document, and state its face and size, which unrtf does not
// show.
TEST(RtfFidelity, EveryParagraphStatesItsFormat) {
    for (const auto& c : kFormats) {
        Document d = read(c.body);
        Text w = writeRtf(d);
        size_t bodyStart = w.find(u"\\pard ");
        ASSERT_NE(bodyStart, Text::npos) << c.name;
        const Text header = w.substr(0, bodyStart);
        const Text body = w.substr(bodyStart, w.size() - 1 - bodyStart);

        // The scan: after \pard or \plain, \f and \fs come before any text.
        bool needFace = false, needSize = false;
        for (size_t k = 0; k < body.size();) {
            if (body[k] == u'\\' && k + 1 < body.size() && body[k + 1] >= u'a' && body[k + 1] <= u'z') {
                size_t end = k + 1;
                while (end < body.size() && body[end] >= u'a' && body[end] <= u'z') ++end;
                Text name = body.substr(k + 1, end - k - 1);
                while (end < body.size() && (body[end] == u'-' || (body[end] >= u'0' && body[end] <= u'9'))) ++end;
                if (end < body.size() && body[end] == u' ') ++end;
                if (name == u"pard" || name == u"plain") needFace = needSize = true;
                if (name == u"f") needFace = false;
                if (name == u"fs") needSize = false;
                bool text = name == u"tab" || name == u"u";
                k = end;
                if (!text) continue;
            } else {
                k += body[k] == u'\\' ? (body[k + 1] == u'\'' ? 4 : 2) : 1;
            }
            ASSERT_FALSE(needFace || needSize) << c.name << ": text before " << k << " in " << toUtf8(body);
        }

        // Each paragraph alone.
        size_t from = 0;
        for (const Paragraph& p : d.paragraphs()) {
            size_t to = body.find(u"\\par \\pard ", from);
            if (to == Text::npos) to = body.size();
            ReadResult alone = readRtf(header + body.substr(from, to - from) + u"}");
            ASSERT_EQ(alone.document.paragraphs().size(), 1u) << c.name;
            EXPECT_EQ(describe(Document({alone.document.paragraphs()[0]})), describe(Document({p}))) << c.name;
            EXPECT_TRUE(alone.document.paragraphs()[0].mark == p.mark) << c.name;
            from = to + 5;
        }
    }
}

TEST(RtfFidelity, TypographicWordsAreTheirCharacters) {
    struct Case {
        const char* body;
        Text text;
    } cases[] = {
        {R"(don\rquote t)", u"don’t"},
        {R"(\lquote so\rquote )", u"‘so’"},
        {R"(\ldblquote Preis\rdblquote )", u"“Preis”"},
        {R"(10\endash 20\emdash gut)", u"10–20—gut"},
        {R"(\bullet  Kilo)", u"• Kilo"},
        {R"(a\enspace b\emspace c)", u"a\u2002b\u2003c"},
        {R"(a\~b\_c\-d)", u"a\u00A0b\u2011c\u00ADd"},
        {R"(\uc1\u8364\rquote x)", u"€x"},  // a word may stand for the replacement
    };
    for (const Case& c : cases) {
        Document d = read(c.body);
        EXPECT_EQ(toUtf8(d.text()), toUtf8(c.text)) << c.body;
        EXPECT_EQ(describe(d).find('{'), std::string::npos) << c.body << ": " << describe(d);
        ReadResult back = readRtf(writeRtf(d));
        EXPECT_TRUE(back.document == d) << c.body;
    }
    if (!unrtfInstalled()) return;
    Document all = read(R"(\ldblquote don\rquote t\rdblquote  \endash  \emdash  \bullet )");
    EXPECT_EQ(unrtfDifference(all, writeRtf(all)), "");
}

TEST(RtfFidelity, TablesReadAsText) {
    const std::string wordRow1 =
        R"(\trowd\irow0\irowband0\ts11\trgaph108\trleft-108\trbrdrt\brdrs\brdrw10 \trbrdrl\brdrs\brdrw10 \trftsWidth1)"
        R"(\clvertalt\clbrdrt\brdrs\brdrw10 \clbrdrl\brdrs\brdrw10 \cltxlrtb\clftsWidth3\clwWidth4428 \cellx4320)"
        R"(\clvertalt\clbrdrt\brdrs\brdrw10 \cellx8748\pard\plain \ql \li0\ri0\intbl\itap1 )";
    struct Case {
        const char* name;
        std::string body;
        Text text;
    } cases[] = {
        {"two by two, as word processors write it",
         wordRow1 + R"({A1\cell }B1\cell {\trowd\irow0\trgaph108\cellx4320\cellx8748\row })" + wordRow1 +
             R"(A2\cell B2\cell {\trowd\irow1\lastrow\cellx4320\cellx8748\row }\pard after)",
         u"A1\tB1\rA2\tB2\rafter"},
        {"a row at the document's end", R"(\trowd\cellx1000\cellx2000\intbl A1\cell B1\cell\row)", u"A1\tB1\r"},
        {"empty cells keep their places", R"(\trowd\cellx1\cellx2\cellx3\cellx4\intbl\cell B\cell\cell\cell\row C)",
         u"\tB\t\t\rC"},
        {"a cell of two paragraphs", R"(\intbl A\par B\cell C\cell\row)", u"A\rB\tC\r"},
        {"nested cells", R"(\intbl\itap2 N1\nestcell N2\nestcell{\*\nesttableprops\trowd\cellx500\nestrow}{\nonesttables\par}\cell O\cell\row)",
         u"N1\tN2\t\tO\r"},
    };
    for (const Case& c : cases) {
        Document d = read(c.body);
        EXPECT_EQ(toUtf8(d.text()), toUtf8(c.text)) << c.name;
        // Nothing of the table's layout stays to be written back.
        Text w = writeRtf(d);
        for (const char16_t* word : {u"\\tr", u"\\cl", u"\\cell", u"\\row", u"\\intbl", u"\\itap", u"\\irow", u"\\lastrow",
                                     u"\\ts", u"\\brdr", u"\\nest"})
            EXPECT_EQ(w.find(word), Text::npos) << c.name << ": " << toUtf8(word) << " in " << toUtf8(w);
        EXPECT_TRUE(readRtf(w).document == d) << c.name;
    }
    // Borders of paragraphs are no table's and stay.
    EXPECT_EQ(describe(read(R"(\pard\brdrb\brdrs\brdrw10\brsp20 x)")), "{\\brdrb\\brdrs\\brdrw10\\brsp20}[]x");
}

// Lookups by number, face and colour take the first entry, as before the
// tables were indexed; added entries take the smallest free numbers.
TEST(RtfFidelity, TablesKeepTheirFirstEntries) {
    ReadResult r = readRtf(T(R"({\rtf1{\fonttbl{\f5 First;}{\f5 Second;}{\f0 Arial;}{\f2 Arial;}{\f3 Times;}})"
                             R"({\colortbl;\red255\green0\blue0;\red255\green0\blue0;}\f5\cf2 a\f2 b\f7 c})"));
    EXPECT_TRUE(r.findings.empty());
    EXPECT_EQ(describe(r.document), "[f=First,c=ff0000]a[c=ff0000]bc");
    Document d = r.document;
    d.insertText(d.length(), u"d", CharFormat{.face = u"Courier New", .size = 24, .color = 0xFF0000});
    d.insertText(d.length(), u"e", CharFormat{.face = u"Verdana", .size = 24, .color = 0x0000FF});
    d.insertText(d.length(), u"f", CharFormat{.face = u"Times", .size = 24});
    Text w = writeRtf(d);
    ReadResult back = readRtf(w);
    EXPECT_TRUE(back.document == d);
    std::string fonts;
    for (const FontEntry& f : back.document.fonts()) fonts += number(f.number) + " " + toUtf8(f.name) + ";";
    EXPECT_EQ(fonts, "5 First;0 Arial;2 Arial;3 Times;1 Courier New;4 Verdana;");
    EXPECT_NE(w.find(u"{\\colortbl ;\\red255\\green0\\blue0;\\red255\\green0\\blue0;\\red0\\green0\\blue255;\\red0\\green0\\blue0;}"),
              Text::npos)
        << toUtf8(w);
    EXPECT_NE(w.find(u"\\f5 \\fs24 \\cf1 a\\f0 bc\\f1 \\cf3 d\\f4 \\cf1 e\\f3 \\cf4 f"), Text::npos) << toUtf8(w);
}

}  // namespace platform::richtext::test
