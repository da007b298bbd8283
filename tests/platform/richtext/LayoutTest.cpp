#include <gtest/gtest.h>

#include "platform/richtext/Layout.h"
#include "tests/platform/richtext/Describe.h"

namespace platform::richtext::test {

namespace {

// Arial 10 pt: an em of 200 twips in Liberation Sans, the test fonts' face.
Document paragraph(TextView text, Alignment alignment = Alignment::Left, CharFormat f = {}) {
    Document d;
    d.insertText(0, text, f);
    d.alignRange(0, 0, alignment);
    return d;
}

Paragraph emptyParagraph(const CharFormat& mark, Alignment alignment = Alignment::Left) {
    Paragraph p;
    p.alignment = alignment;
    p.mark = mark;
    return p;
}

std::vector<Long> lineStarts(const Layout& l) {
    std::vector<Long> starts;
    for (int i = 0; i < l.lineCount(); ++i) starts.push_back(l.line(i).start);
    return starts;
}

}  // namespace

TEST(Layout, WrapsAtWordsAndBreaksOverlongWords) {
    struct Case {
        const char* name;
        Text text;
        int width;
        std::vector<Long> starts;
    } cases[] = {
        {"at the last blank that fits", u"hello wonderful world again", 1500, {0, 16}},
        {"a word longer than the line", u"Supercalifragilistic", 1500, {0, 18}},
        {"tabs every 720 twips", u"a\tb\tc\td", 1500, {0, 4}},
        {"wide enough", u"hello wonderful world again", 100000, {0}},
        {"no width", u"hello wonderful world again", 0, {0}},
        {"an empty paragraph", u"", 1500, {0}},
    };
    for (const Case& c : cases) {
        Layout l(c.width);
        l.update(paragraph(c.text));
        EXPECT_EQ(lineStarts(l), c.starts) << c.name;
        for (int i = 0; c.width && i < l.lineCount(); ++i) EXPECT_LE(l.line(i).width, c.width) << c.name << " line " << i;
    }
    // Bold text is wider, so the same words break earlier.
    CharFormat bold;
    bold.bold = true;
    Layout regular(1400), wide(1400);
    regular.update(paragraph(u"hello wonderful world again"));
    wide.update(paragraph(u"hello wonderful world again", Alignment::Left, bold));
    EXPECT_EQ(lineStarts(regular), (std::vector<Long>{0, 16}));
    EXPECT_EQ(lineStarts(wide), (std::vector<Long>{0, 6, 16}));
}

// The thread keeps a font description per format met: each member that
// names the font must keep formats apart, whichever was laid out first.
TEST(Layout, EachFontFormatMeasuresAsItsOwn) {
    const Text text = u"Wide words weigh";
    const auto width = [&](const CharFormat& f) {
        Layout l(0);
        l.update(paragraph(text, Alignment::Left, f));
        return l.line(0).width;
    };
    const int plain = width(CharFormat{});
    struct Case {
        const char* name;
        CharFormat format;
    } cases[] = {
        {"bold", CharFormat{.bold = true}},
        {"larger", CharFormat{.size = 30}},
        {"another face", CharFormat{.face = u"Courier New"}},
    };
    for (const Case& c : cases) {
        const int first = width(c.format);
        EXPECT_NE(first, plain) << c.name;
        EXPECT_EQ(width(c.format), first) << c.name << " again";
        EXPECT_EQ(width(CharFormat{}), plain) << c.name << ", then the plain format";
    }
}

// Empty paragraphs alike share one Pango layout: each mark font and width
// must still measure as its own, whichever came first, and the alignment
// stays the paragraph's.
TEST(Layout, EmptyParagraphsMeasureByTheirOwnMarkAndWidth) {
    struct Measure {
        int height, left, baseline;
        bool operator==(const Measure&) const = default;
    };
    const auto measure = [](const CharFormat& mark, Alignment alignment = Alignment::Left, int width = 3000) {
        Layout l(width);
        l.update(Document({emptyParagraph(mark, alignment)}));
        return Measure{l.height(), l.line(0).left, l.line(0).baseline};
    };
    const Measure plain = measure(CharFormat{});
    ASSERT_GT(plain.height, 0);
    struct Case {
        const char* name;
        CharFormat mark;
    } cases[] = {
        {"larger", CharFormat{.size = 30}},
        {"smaller", CharFormat{.size = 14}},
        {"another face", CharFormat{.face = u"Courier New"}},
    };
    for (const Case& c : cases) {
        const Measure first = measure(c.mark);
        EXPECT_NE(first.height, plain.height) << c.name;
        EXPECT_EQ(measure(c.mark), first) << c.name << " again";
        EXPECT_EQ(measure(CharFormat{}), plain) << c.name << ", then the plain mark";
        // In one document, next to a plain empty paragraph.
        Layout both(3000);
        both.update(Document({emptyParagraph(c.mark), Paragraph{}}));
        EXPECT_EQ(both.line(0).height, first.height) << c.name << " in a document";
        // Rounded below a paragraph of fractional height.
        EXPECT_NEAR(both.line(1).height, plain.height, 1) << c.name << " in a document, the plain one";
    }
    EXPECT_EQ(measure(CharFormat{}, Alignment::Right).left, 3000);
    EXPECT_EQ(measure(CharFormat{}, Alignment::Center).left, 1500);
    EXPECT_EQ(measure(CharFormat{}, Alignment::Right, 5000).left, 5000);
    EXPECT_EQ(measure(CharFormat{}, Alignment::Left, 5000), plain);
}

TEST(Layout, AlignsWithoutTrailingBlanks) {
    const int width = 3000;
    Layout left(width);
    left.update(paragraph(u"abc"));
    int ink = left.caretBox(3).x;
    ASSERT_GT(ink, 0);
    struct Case {
        const char* name;
        Alignment alignment;
        int left;
    } cases[] = {
        {"left", Alignment::Left, 0},
        {"right", Alignment::Right, width - ink},
        {"centre", Alignment::Center, (width - ink) / 2},
    };
    for (const Case& c : cases) {
        Layout l(width);
        l.update(paragraph(u"abc   ", c.alignment));
        EXPECT_NEAR(l.line(0).left, c.left, 1) << c.name;
        EXPECT_NEAR(l.line(0).width, ink, 1) << c.name;
        EXPECT_NEAR(l.caretBox(0).x, c.left, 1) << c.name;
    }
}

TEST(Layout, LinesStackByTheirLargestFont) {
    CharFormat big;
    big.size = 40;
    Document d;
    d.insertText(0, u"a\r\rb", CharFormat{});
    d.insertText(d.length(), u" big", big);
    d.formatRange(2, 1, FormatChange{.size = 40});  // the empty paragraph's mark, at its break
    Layout l(5000);
    l.update(d);
    ASSERT_EQ(l.lineCount(), 3);
    Layout single(5000);
    single.update(paragraph(u"x", Alignment::Left, big));
    LineInfo small = l.line(0), empty = l.line(1), mixed = l.line(2);
    EXPECT_GT(empty.height, small.height);
    EXPECT_EQ(empty.height, single.line(0).height);
    EXPECT_EQ(mixed.height, single.line(0).height);
    EXPECT_NEAR(empty.top, small.top + small.height, 1);
    EXPECT_NEAR(mixed.top, empty.top + empty.height, 1);
    EXPECT_NEAR(l.height(), mixed.top + mixed.height, 1);
    EXPECT_GT(mixed.baseline - mixed.top, small.baseline - small.top);
}

TEST(Layout, HitTestsAndCaretBoxes) {
    Document d = paragraph(u"hello wonderful world again");
    d.insertText(d.length(), u"\rnext", CharFormat{});
    Layout l(1500);
    l.update(d);
    ASSERT_EQ(lineStarts(l), (std::vector<Long>{0, 16, 28}));
    // Every position's caret box leads back to it.
    for (Long pos = 0; pos <= d.length(); ++pos) {
        CaretBox box = l.caretBox(pos);
        EXPECT_GE(box.bottom, box.top + 100) << pos;
        EXPECT_EQ(l.positionAt(box.x + 2, box.top + 1), pos) << pos;
    }
    struct Case {
        const char* name;
        int x, y;
        Long pos;
    } cases[] = {
        {"right of a wrapped line", 9000, 10, 15},
        {"right of the paragraph's last line", 9000, l.line(1).top + 10, 27},
        {"left of a line", -500, l.line(1).top + 10, 16},
        {"above the text", 50, -400, 0},
        {"below the text", 9000, l.height() + 400, 32},
    };
    for (const Case& c : cases) EXPECT_EQ(l.positionAt(c.x, c.y), c.pos) << c.name;
    // The wrap position starts the next line.
    EXPECT_EQ(l.lineOf(16), 1);
    EXPECT_EQ(l.caretBox(16).x, 0);
    EXPECT_EQ(l.caretBox(16).top, l.line(1).top);
    EXPECT_EQ(l.lineOf(27), 1);
    EXPECT_EQ(l.lineOf(28), 2);
}

TEST(Layout, TabStopsEvery720Twips) {
    Layout l;
    l.update(paragraph(u"a\tb\tc"));
    EXPECT_EQ(l.caretBox(2).x, 720);
    EXPECT_EQ(l.caretBox(4).x, 1440);
}

TEST(Layout, RedoesOnlyEditedParagraphs) {
    Document d = paragraph(u"one\rtwo\rthree");
    Layout l(2000);
    EXPECT_EQ(l.update(d), 3);
    EXPECT_EQ(l.update(d), 0);
    d.insertText(5, u"x", CharFormat{});
    EXPECT_EQ(l.update(d), 1);
    d.deleteRange(3, 1);  // joins the first two
    EXPECT_EQ(l.update(d), 1);
    EXPECT_EQ(lineStarts(l), (std::vector<Long>{0, 8}));
    l.setWidth(3000);
    EXPECT_EQ(l.update(d), 2);
}

}  // namespace platform::richtext::test
