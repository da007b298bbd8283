/*
 * Edits small documents by character position (insert, delete, align, format, copy, replace) and
 * compares the one-line description of the outcome with a literal. A paragraph break counts as one
 * position, so "abc\rdef\rghi" has length 11. The description leaves out paragraph marks and the
 * font list, so tests that depend on those read them from the document directly.
 */
#include <gtest/gtest.h>

#include "platform/richtext/Document.h"
#include "tests/platform/richtext/Describe.h"

namespace platform::richtext::test {

namespace {

// The size is set because a default CharFormat is 10 points, which describe() would print as fs20;
// at 24 half points these runs show as a bare [].
CharFormat plain() {
    CharFormat f;
    f.size = 24;
    return f;
}

CharFormat bold() {
    CharFormat f = plain();
    f.bold = true;
    return f;
}

// Paragraphs from text with "\r" between them, each aligned as given.
Document make(TextView text, std::initializer_list<Alignment> alignments = {}) {
    // There must be no more alignments than paragraphs, as paragraphs() is indexed by their count;
    // paragraphs left over stay left aligned.
    Document d;
    d.insertText(0, text, plain());
    Long pos = 0;
    size_t i = 0;
    for (Alignment a : alignments) {
        // A range of length 0 still aligns the paragraph it lies in. For "abc\rdef" the second
        // alignment goes to 0 + 3 + 1 = 4, the d.
        d.alignRange(pos, 0, a);
        pos += d.paragraphs()[i++].length() + 1;
    }
    return d;
}

}  // namespace

TEST(Document, InsertTextMakesParagraphBreaks) {
    struct Case {
        const char* name;
        Long pos;
        Text text;
        const char* expected;
    } cases[] = {
        {"CR LF", 2, u"1\r\n2", "C:[]ab[b]1 | C:[b]2[]cd"},
        {"LF", 2, u"1\n2", "C:[]ab[b]1 | C:[b]2[]cd"},
        {"CR", 2, u"1\r2", "C:[]ab[b]1 | C:[b]2[]cd"},
        {"LF CR is two breaks", 2, u"\n\r", "C:[]ab | C: | C:[]cd"},
        {"two CR LF", 2, u"\r\n\r\n", "C:[]ab | C: | C:[]cd"},
        {"at the end", 4, u"x\r\n", "C:[]abcd[b]x | C:"},
        {"at the start", 0, u"x\r", "C:[b]x | C:[]abcd"},
        {"no break", 2, u"x", "C:[]ab[b]x[]cd"},
        {"beyond the end", 99, u"x", "C:[]abcd[b]x"},
    };
    for (const Case& c : cases) {
        Document d = make(u"abcd", {Alignment::Center});
        // Bold marks what was inserted. A break splits the centred paragraph and both halves stay
        // centred.
        d.insertText(c.pos, c.text, bold());
        EXPECT_EQ(describe(d), c.expected) << c.name;
    }
}

TEST(Document, DeleteRangeJoinsParagraphs) {
    // a0 b1 c2 |3 d4 e5 f6 |7 g8 h9 i10
    struct Case {
        const char* name;
        // Either end may lie outside the document and the range is cut to fit: -3 with length 4
        // ends before position 1, so only the a goes.
        Long pos, length;
        const char* expected;
    } cases[] = {
        {"within a paragraph", 1, 1, "C:[]ac | R:[]def | []ghi"},
        {"one break", 3, 1, "C:[]abcdef | []ghi"},
        {"across paragraphs", 2, 7, "C:[]abhi"},
        {"everything", 0, 11, "C:"},
        {"beyond the end", 5, 100, "C:[]abc | R:[]d"},
        {"before the start", -3, 4, "C:[]bc | R:[]def | []ghi"},
        {"nothing", 4, 0, "C:[]abc | R:[]def | []ghi"},
    };
    for (const Case& c : cases) {
        Document d = make(u"abc\rdef\rghi", {Alignment::Center, Alignment::Right});
        // A join keeps the alignment of the paragraph the range starts in: 2 with length 7 removes
        // c to g with both breaks, and the remaining abhi is centred.
        d.deleteRange(c.pos, c.length);
        EXPECT_EQ(describe(d), c.expected) << c.name;
    }
}

TEST(Document, FormatRangeChangesRunsAndTheMarksItCovers) {
    Document d = make(u"abc\rdef");
    // Positions 1 to 4 are b, c, the break and d. The break carries the first paragraph's mark, so
    // that turns bold, while the second paragraph's mark lies beyond the range.
    d.formatRange(1, 4, FormatChange{.bold = true});
    EXPECT_EQ(describe(d), "[]a[b]bc | [b]d[]ef");
    EXPECT_TRUE(d.paragraphs()[0].mark.bold);
    EXPECT_FALSE(d.paragraphs()[1].mark.bold);
    // Formatting up to the end reaches the last paragraph's mark, so an
    // empty last line takes the new size too.
    d.formatRange(0, d.length(), FormatChange{.size = 40});
    EXPECT_EQ(describe(d), "[fs40]a[b,fs40]bc | [b,fs40]d[fs40]ef");
    EXPECT_EQ(d.paragraphs()[1].mark.size, 40);
    // Red is the lowest byte of a colour, so 0x0000FF is described as ff0000. Once bold is off,
    // neighbouring runs have equal formats and must merge into one.
    d.formatRange(0, d.length(), FormatChange{.bold = false, .color = 0x0000FF});
    EXPECT_EQ(describe(d), "[fs40,c=ff0000]abc | [fs40,c=ff0000]def");
}

TEST(Document, ReplaceRangeByADocument) {
    Document two;
    two.insertText(0, u"X\rY", bold());
    // Position 2 is the Y. No expected text shows this alignment, because the last pasted
    // paragraph takes that of the paragraph it joins.
    two.alignRange(2, 0, Alignment::Right);
    CharFormat times = plain();
    times.face = u"Times New Roman";
    Document one;
    one.insertText(0, u"Z", times);
    one.setFonts({FontEntry{0, u"Times New Roman", u"roman", 0, 2}});
    struct Case {
        const char* name;
        Long pos, length;
        // Null stands for an empty document, which turns the replacement into a deletion.
        const Document* with;
        const char* expected;
    } cases[] = {
        // The first pasted paragraph brings its alignment; the last joins the
        // tail, which keeps the alignment of the paragraph pasted into.
        {"two paragraphs", 1, 2, &two, "[]a[b]X | C:[b]Y[]d"},
        {"two paragraphs at the start", 0, 0, &two, "[b]X | C:[b]Y[]abcd"},
        {"one paragraph", 1, 2, &one, "C:[]a[f=Times New Roman]Z[]d"},
        {"an empty document", 1, 2, nullptr, "C:[]ad"},
    };
    for (const Case& c : cases) {
        Document d = make(u"abcd", {Alignment::Center});
        d.replaceRange(c.pos, c.length, c.with ? *c.with : Document());
        EXPECT_EQ(describe(d), c.expected) << c.name;
    }
    Document d = make(u"abcd");
    d.replaceRange(0, 0, one);
    // The pasted document's font entry has to arrive along with its text.
    ASSERT_EQ(d.fonts().size(), 1u);
    EXPECT_EQ(d.fonts()[0].name, u"Times New Roman");
}

TEST(Document, CopyRangeKeepsFormatsAndParagraphs) {
    Document d = make(u"abc\rdef", {Alignment::Center, Alignment::Right});
    d.formatRange(2, 1, FormatChange{.bold = true});
    EXPECT_EQ(describe(d.copyRange(1, 4)), "C:[]b[b]c | R:[]d");
    EXPECT_EQ(describe(d.copyRange(4, 2)), "R:[]de");
    // An empty range still gives one paragraph, with the alignment of the place it was copied
    // from.
    EXPECT_EQ(describe(d.copyRange(3, 0)), "C:");
    Document copy = d.copyRange(0, d.length());
    EXPECT_TRUE(copy == d);
}

TEST(Document, FormatAtIsTheFormatTypedTextTakes) {
    Document d;
    d.insertText(0, u"ab", bold());
    // The text is now a and b in bold, c and d plain, then a break, so position 5 is in an empty
    // second paragraph.
    d.insertText(2, u"cd\r", plain());
    EXPECT_TRUE(d.formatAt(0).bold);   // the first character's at a paragraph's start
    EXPECT_TRUE(d.formatAt(2).bold);   // the character before
    EXPECT_FALSE(d.formatAt(3).bold);
    EXPECT_EQ(d.formatAt(5), d.paragraphs()[1].mark);  // an empty paragraph's mark
    // The argument is what text() writes for a break; length() counts a break as one whatever is
    // written.
    EXPECT_EQ(d.text(u"\r\n"), u"abcd\r\n");
    EXPECT_EQ(d.length(), 5);
}

}  // namespace platform::richtext::test
