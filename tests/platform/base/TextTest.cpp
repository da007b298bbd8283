#include <gtest/gtest.h>

#include "platform/base/Error.h"
#include "platform/base/Text.h"

using namespace platform;

TEST(CodePage, EveryByteRoundTrips) {
    std::string all;
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    Text t = fromAnsi(all);
    ASSERT_EQ(t.size(), 256u);
    EXPECT_EQ(toAnsi(t), all);
    // the undefined five keep their own value
    for (Byte b : {0x81, 0x8D, 0x8F, 0x90, 0x9D}) EXPECT_EQ(ansiToChar(b), char16_t(b));
    EXPECT_EQ(ansiToChar(0x80), u'\x20AC');
    EXPECT_EQ(ansiToChar(0x8A), u'\x0160');  // Š
    EXPECT_EQ(charToAnsi(u'\x4E2D'), Byte('?'));
}

TEST(CodePage, Utf8Boundary) {
    struct Case { const char* utf8; Text text; } cases[] = {
        {"abc", u"abc"},
        {"M\xC3\xBCller", u"M\u00FCller"},
        {"\xE2\x82\xAC", u"\u20AC"},
        {"\xF0\x9F\x98\x80", u"\xD83D\xDE00"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fromUtf8(c.utf8), c.text) << c.utf8;
        EXPECT_EQ(toUtf8(c.text), c.utf8) << c.utf8;
    }
    EXPECT_EQ(fromUtf8("a\xFF" "b"), u"a\xFFFD" u"b");
    EXPECT_EQ(fromUtf8("\xC3"), u"\xFFFD");
}

TEST(Errors, StandardDescriptions) {
    try {
        raise(err::NoSuchMember, u"obj");
        FAIL();
    } catch (const Error& e) {
        EXPECT_EQ(e.number(), 438);
        EXPECT_EQ(e.description(), u"Object doesn't support this property or method");
        EXPECT_EQ(e.source(), u"obj");
    }
    EXPECT_EQ(errorDescription(429), u"ActiveX component can't create object");
    EXPECT_EQ(errorDescription(123456), u"Application-defined or object-defined error");
}
