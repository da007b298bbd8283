#include <gtest/gtest.h>

#include <vector>

#include "platform/base/Variant.h"
#include "vlkGen/kefUserInteraction.h"

namespace {

using platform::Long;
using platform::Text;
using platform::Variant;
using vlkGen::kefUserInteraction;

Text repeatWords(size_t length) {
    // "abcd abcd ..." cut to length: blanks every fifth character.
    Text out;
    while (out.size() < length) out += u"abcd ";
    out.resize(length);
    return out;
}

TEST(WordWrapTest, BreaksAtFirstBlankBeyondWidth) {
    struct Case {
        const char* name;
        Text text;
        Long width;
        Text expected;
    };
    const Case cases[] = {
        {"three words width 5", u"abc def ghi", 5, u"abc def@@ghi"},
        {"width 80 unchanged", u"abc def ghi", 80, u"abc def ghi"},
        {"no blanks stays one line", Text(41, u'x'), 5, Text(41, u'x')},
        {"blank exactly at width does not break", u"abcde fgh ij", 5, u"abcde fgh@@ij"},
        {"empty text", u"", 5, u""},
    };
    kefUserInteraction ui;
    for (const Case& c : cases) {
        Long width = c.width;
        EXPECT_EQ(ui.WordWrap(c.text, width), c.expected) << c.name;
        EXPECT_EQ(width, c.width) << c.name;
    }
}

TEST(WordWrapTest, AutomaticWidthIsHandedBack) {
    kefUserInteraction ui;
    Long width = -1;
    ui.WordWrap(repeatWords(100), width);
    EXPECT_EQ(width, 35);

    width = -1;
    Text wrapped = ui.WordWrap(repeatWords(41), width, u"|");
    EXPECT_EQ(width, 17);
    // Blanks at 4, 9, 14, 19, ...: the first beyond 17 after a line start ends it.
    EXPECT_EQ(wrapped, u"abcd abcd abcd abcd|abcd abcd abcd abcd|a");
}

TEST(WordWrapTest, LateBoundWritesWidthBackAndDefaults) {
    kefUserInteraction ui;
    std::vector<Variant> args{Variant(Text(u"abc def ghi")), Variant(Long(-1))};
    Variant result = ui.WordWrap(platform::com::Args(args));
    // 11^0.77 rounds to 6: "abc def" ends at the blank 7 past its start.
    EXPECT_EQ(args[1].toLong(), 6);
    EXPECT_EQ(result.toText(), u"abc def@@ghi");

    std::vector<Variant> one{Variant(Text(u"abc def ghi"))};
    EXPECT_EQ(ui.WordWrap(platform::com::Args(one)).toText(), u"abc def ghi");
}

}  // namespace
