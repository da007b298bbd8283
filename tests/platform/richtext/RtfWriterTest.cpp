#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/richtext/Rtf.h"
#include "tests/platform/richtext/Describe.h"
#include "tests/platform/richtext/Unrtf.h"

namespace platform::richtext::test {

namespace {

const Text kHeader = uR"({\rtf1\ansi\ansicpg1252\deff0{\fonttbl{\f0\fswiss\fcharset0\fprq2 Arial;}}{\colortbl ;\red0\green0\blue0;})";

Text body(const Text& rtf) { return rtf.substr(kHeader.size()); }

Document oneRun(const Text& text, CharFormat f = {}) {
    Document d;
    d.insertText(0, text, f);
    return d;
}

}  // namespace

TEST(RtfWriter, EmptyDocumentIsOneEmptyParagraphInArialTenPoints) {
    EXPECT_EQ(toUtf8(writeRtf(Document())), toUtf8(kHeader + uR"(\pard \ql \f0 \fs20 \cf1 })"));
}

TEST(RtfWriter, EscapesCharactersByTheCodePage) {
    struct Case {
        const char* name;
        Text text;
        Text written;
    } cases[] = {
        {"RTF specials", u"\\{}", uR"(\'5c\'7b\'7d)"},
        {"euro sign", u"€", uR"(\'80)"},
        {"umlaut", u"ä", uR"(\'e4)"},
        {"tab", u"a\tb", uR"(a\tab b)"},
        {"outside the code page", u"Ω", uR"(\u937?)"},
        {"above 32767", u"\uF020", uR"(\u-4064?)"},
        {"a surrogate pair", u"\U0001F600", uR"(\u-10179?\u-8704?)"},
        {"a control character", u"\x01", uR"(\'01)"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(toUtf8(body(writeRtf(oneRun(c.text)))), toUtf8(uR"(\pard \ql \f0 \fs20 \cf1 )" + c.written + u"}")) << c.name;
        Document back = readRtf(writeRtf(oneRun(c.text))).document;
        EXPECT_EQ(back.text(), c.text) << c.name;
    }
}

TEST(RtfWriter, FlatBodyWithOneBlankAfterEveryWord) {
    Document d;
    CharFormat plain;
    CharFormat big = plain;
    big.size = 28;
    big.bold = true;
    d.insertText(0, u"a\rb\rc", plain);
    d.alignRange(2, 0, Alignment::Center);
    d.alignRange(4, 0, Alignment::Right);
    d.formatRange(2, 1, FormatChange{.size = 28, .bold = true});
    EXPECT_EQ(toUtf8(body(writeRtf(d))),
              R"(\pard \ql \f0 \fs20 \cf1 a\par \pard \qc \f0 \fs28 \cf1 \b b\plain \f0 \fs20 \cf1 \par \pard \qr \f0 \fs20 \cf1 c})");
    // Everything up to the last "}" of the header is groups; the body has none.
    Text w = writeRtf(d);
    Text rest = w.substr(w.rfind(u'}', w.size() - 2) + 1);
    EXPECT_EQ(rest.find(u'{'), Text::npos);
}

TEST(RtfWriter, FacesAsTheDocumentNamesThem) {
    CharFormat f;
    f.face = u"Helvetica";
    f.color = 0x0000FF;
    Text w = writeRtf(oneRun(u"x", f));
    EXPECT_NE(w.find(u"{\\f0\\fswiss\\fcharset0\\fprq2 Helvetica;}"), Text::npos) << toUtf8(w);
    EXPECT_NE(w.find(u"\\red255\\green0\\blue0;"), Text::npos) << toUtf8(w);
    EXPECT_EQ(w.find(u"Liberation"), Text::npos);
}

// The price-cell routine's euro replacement works on our text: a font entry
// put first, every font number raised, "\'80" replaced by "\f0 e".
TEST(RtfWriter, EuroSignsCanBeMovedIntoTheSymbolFont) {
    Text w = writeRtf(oneRun(u"12,50 € netto"));
    Text out;
    for (size_t i = 0; i < w.size(); ++i) {
        if (w.compare(i, 4, u"\\'80") == 0) {
            out += u"\\f0 e";
            i += 3;
        } else if (w[i] == u'\\' && i + 2 < w.size() && w[i + 1] == u'f' && w[i + 2] >= u'0' && w[i + 2] <= u'9') {
            size_t end = i + 2;
            int n = 0;
            while (end < w.size() && w[end] >= u'0' && w[end] <= u'9') n = n * 10 + (w[end++] - u'0');
            out += u"\\f" + T(number(n + 1));
            i = end - 1;
        } else {
            out += w[i];
        }
    }
    size_t first = out.find(u'{', out.find(u"{\\fonttbl") + 1);
    out.insert(first, u"{\\f0\\fswiss\\fcharset0\\fprq2 Veltmark;}");
    ReadResult r = readRtf(out);
    EXPECT_TRUE(r.findings.empty());
    EXPECT_EQ(r.document.text(), u"12,50 e netto");
    const auto& runs = r.document.paragraphs()[0].runs;
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[1].format.face, u"Veltmark");
    EXPECT_EQ(runs[1].text, u"e netto");
}

// An independent reader sees the same characters with the same emphasis.
TEST(RtfWriter, UnrtfReadsOurOutputAlike) {
    if (std::system("unrtf --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "unrtf is not installed";
    const char* sources[] = {
        R"({\rtf1\ansi{\fonttbl{\f0\fswiss Arial;}{\f1\froman Times New Roman;}}{\colortbl ;\red255\green0\blue0;})"
        R"(\pard Hallo \b fett\b0  und \i kursiv \ul beides\i0\ulnone  \strike weg\strike0  ende\par)"
        R"(\pard\qc\f1\cf1 zentriert {\b\i\ul\strike alles} \'5c\'7b\'7d\par)"
        R"(\pard\qr\li360 Preis 12,50 \'80 \u937? \'e4\'f6\'fc\'df a\tab b & < > "\par\pard})",
        R"({\rtf1{\fonttbl{\f0 Arial;}}\b\i\ul\strike A\plain B\b C\i D\ul E\strike F})",
    };
    for (const char* source : sources) {
        ReadResult r = readRtf(T(source));
        ASSERT_TRUE(r.findings.empty()) << source;
        EXPECT_EQ(unrtfDifference(r.document, writeRtf(r.document)), "") << source;
    }
}

}  // namespace platform::richtext::test
