#include <gtest/gtest.h>

#include "platform/richtext/Rtf.h"
#include "tests/platform/richtext/Describe.h"

namespace platform::richtext::test {

namespace {

const std::string kHeader =
    R"({\rtf1\ansi\ansicpg1252\deff0{\fonttbl{\f0\fswiss\fcharset0\fprq2 Arial;})"
    R"({\f1\froman\fcharset0\fprq2 Times New Roman;}}{\colortbl ;\red255\green0\blue0;\red0\green0\blue0;})";

// Our output of a document reads back to the same document, and writing
// that again gives the same bytes.
void expectRoundTrip(const Document& d, const std::string& name) {
    Text written = writeRtf(d);
    ReadResult back = readRtf(written);
    EXPECT_TRUE(back.findings.empty()) << name;
    EXPECT_EQ(describe(back.document), describe(d)) << name;
    EXPECT_TRUE(back.document == d) << name;
    EXPECT_EQ(toUtf8(writeRtf(back.document)), toUtf8(written)) << name;
}

}  // namespace

TEST(RtfReader, ReadsTheSubsetAndWritesItBack) {
    struct Case {
        const char* name;
        const char* body;
        const char* expected;
        int skipped = 0;
    } cases[] = {
        {"alignment", R"(\pard\ql left\par \pard\qr right\par \qc centre\par \pard\qj justified)",
         "[]left | R:[]right | C:[]centre | []justified"},
        {"character words", R"(\b bold\b0  \i it\i0  \ul ul\ulnone  \ul u\ul0  \strike st\strike0  end)",
         "[b]bold[] [i]it[] [u]ul[] [u]u[] [s]st[] end"},
        {"font size colour plain", R"(\f1\fs20\cf1 red\cf2  black\cf0  auto\plain  reset)",
         "[fs20,f=Times New Roman,c=ff0000]red[fs20,f=Times New Roman] black auto[] reset"},
        {"groups restore the format", R"(a{\b b{\i\fs30 c}d}e)", "[]a[b]b[b,i,fs30]c[b]d[]e"},
        {"escapes", R"(\'e4\'80 \\ \{ \})", "[]ä€ \\ { }"},
        {"special characters", R"(a\tab b\line c\~d\_e\-f)", "[]a\tb | []c\u00A0d\u2011e\u00ADf"},
        {"unicode with one replacement", R"(\u8364?x)", "[]€x"},
        {"unicode without replacement", R"(\uc0\u8364 x)", "[]€x"},
        {"unicode with two replacements", R"(\uc2\u8364\'80\'80x)", "[]€x"},
        {"\\uc ends with its group", R"({\uc2\u8364??}\u8364?x)", "[]€€x"},
        {"negative unicode", R"(\u-4064?)", "[]\uF020"},
        {"line ends in the input", "a\r\nb\\\r\nc", "[]ab | []c"},
        {"skipped destinations", R"(a{\*\unknown skip}b{\info{\title t}}c{\stylesheet{\s0 Normal;}}d{\pict\bin2 }{}e)",
         "[]abcde", 4},
        {"kept words", R"(\pard\li360\sb120\sl240\qc text\super up\nosupersub\par next)",
         "C:{\\li360\\sb120\\sl240}[]text{\\super}[]up{\\nosupersub}[] | C:[]next"},
    };
    for (const Case& c : cases) {
        ReadResult r = readRtf(T(kHeader + c.body + "}"));
        EXPECT_TRUE(r.findings.empty()) << c.name;
        EXPECT_EQ(r.skippedGroups, c.skipped) << c.name;
        EXPECT_EQ(describe(r.document), c.expected) << c.name;
        expectRoundTrip(r.document, c.name);
    }
}

TEST(RtfReader, KeptWordsAreWrittenBackWhereTheyStood) {
    ReadResult r = readRtf(T(kHeader + R"(\pard\li360\sb120\sl240\qc\f1 text\super up})"));
    Text w = writeRtf(r.document);
    EXPECT_NE(w.find(u"\\pard \\qc \\li360 \\sb120 \\sl240 \\f1 "), Text::npos) << toUtf8(w);
    EXPECT_NE(w.find(u"text\\super up"), Text::npos) << toUtf8(w);
}

TEST(RtfReader, BadInputGivesWhatWasReadAndItsFindings) {
    std::string deep = R"({\rtf1 )" + std::string(120, '{') + "x" + std::string(120, '}') + "y}";
    struct Case {
        const char* name;
        std::string rtf;
        Finding finding;
        const char* expected;
    } cases[] = {
        {"plain text", "Preis 12,50", Finding::NotRtf, ""},
        {"blank before the group", R"( {\rtf1 x})", Finding::NotRtf, ""},
        {"another control word", R"({\rtfx x})", Finding::NotRtf, ""},
        {"a closing brace too many", R"({\rtf1 a}})", Finding::UnbalancedBraces, "[]a"},
        {"text after the end", R"({\rtf1 a} b)", Finding::UnbalancedBraces, "[]a"},
        {"open groups at the end", R"({\rtf1 a{\b b)", Finding::Truncated, "[]a[b]b"},
        {"half an escape", R"({\rtf1 a\'4)", Finding::Truncated, "[]a"},
        {"a backslash at the end", R"({\rtf1 a\)", Finding::Truncated, "[]a"},
        {"binary data beyond the end", R"({\rtf1 a\bin9 xy})", Finding::Truncated, "[]a"},
        {"escape without hex digits", R"({\rtf1 a\'zzb})", Finding::BadEscape, "[]azzb"},
        {"nesting beyond 100 levels", deep, Finding::TooDeep, "[]y"},
        {"font size", R"({\rtf1 \fs9999 a\fs0 b})", Finding::NumberClamped, "[fs3276]a[fs1]b"},
        {"parameter beyond 32 bits", R"({\rtf1 \li99999999999 a})", Finding::NumberClamped, "{\\li2147483647}[]a"},
        {"unicode beyond 16 bits", R"({\rtf1 \u70000?a})", Finding::NumberClamped, "[]\uFFFFa"},
        {"colour component", R"({\rtf1{\colortbl;\red300\green0\blue0;}\cf1 a})", Finding::NumberClamped, "[c=ff0000]a"},
        {"negative binary length", R"({\rtf1 \bin-5 a})", Finding::NumberClamped, "[]a"},
    };
    for (const Case& c : cases) {
        ReadResult r = readRtf(T(c.rtf));
        ASSERT_FALSE(r.findings.empty()) << c.name;
        EXPECT_EQ(r.findings.front().finding, c.finding) << c.name;
        EXPECT_EQ(describe(r.document), c.expected) << c.name;
        expectRoundTrip(r.document, c.name);
    }
}

TEST(RtfReader, FontAndColourTables) {
    ReadResult r = readRtf(T(R"({\rtf1\ansi\deff1{\fonttbl{\f0\fnil Courier New;}{\f1\fswiss\fcharset0\fprq2{\*\panose 020b0604020202020204}Ari\'e4l;})"
                             R"(\f2 Bare;}{\colortbl;\red1\green2\blue3;}text})"));
    EXPECT_TRUE(r.findings.empty());
    const auto& fonts = r.document.fonts();
    ASSERT_EQ(fonts.size(), 3u);
    EXPECT_EQ(fonts[0], (FontEntry{0, u"Courier New", u"nil", -1, -1}));
    EXPECT_EQ(fonts[1], (FontEntry{1, u"Ariäl", u"swiss", 0, 2}));
    EXPECT_EQ(fonts[2], (FontEntry{2, u"Bare", u"nil", -1, -1}));
    ASSERT_EQ(r.document.colors().size(), 2u);
    EXPECT_TRUE(r.document.colors()[0].automatic);
    EXPECT_EQ(r.document.colors()[1].color, 0x030201u);
    // Text without \f takes the default font of \deff.
    EXPECT_EQ(r.document.paragraphs()[0].runs[0].format.face, u"Ariäl");
    Text w = writeRtf(r.document);
    EXPECT_NE(w.find(u"{\\fonttbl{\\f0\\fnil Courier New;}{\\f1\\fswiss\\fcharset0\\fprq2 Ari\\'e4l;}{\\f2\\fnil Bare;}}"), Text::npos)
        << toUtf8(w);
}

TEST(RtfReader, TheLastParagraphMarkIsAParagraphBreak) {
    // Each \par is a break, so text ending in one ends in an empty paragraph.
    EXPECT_EQ(readRtf(T(R"({\rtf1 a\par })")).document.paragraphs().size(), 2u);
    EXPECT_EQ(readRtf(T(R"({\rtf1 a})")).document.paragraphs().size(), 1u);
    ReadResult empty = readRtf(T(R"({\rtf1})"));
    EXPECT_TRUE(empty.findings.empty());
    EXPECT_EQ(empty.document.length(), 0);
}

}  // namespace platform::richtext::test
