#include <gtest/gtest.h>

#include <set>

#include "platform/com/Guid.h"

namespace {

using namespace platform;
using namespace platform::com;

TEST(GuidTest, RandomGuidsAreVersion4InTheBracedUpperCaseForm) {
    std::set<Text> seen;
    for (int i = 0; i < 64; ++i) {
        Text text = Guid::create().toText();
        ASSERT_EQ(text.size(), 38u) << toUtf8(text);
        for (size_t k = 0; k < text.size(); ++k) {
            char16_t c = text[k];
            if (k == 0) {
                EXPECT_EQ(c, u'{');
            } else if (k == 37) {
                EXPECT_EQ(c, u'}');
            } else if (k == 9 || k == 14 || k == 19 || k == 24) {
                EXPECT_EQ(c, u'-');
            } else {
                EXPECT_TRUE((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F')) << toUtf8(text);
            }
        }
        EXPECT_EQ(text[15], u'4') << toUtf8(text);
        EXPECT_NE(Text(u"89AB").find(text[20]), Text::npos) << toUtf8(text);
        seen.insert(text);
    }
    EXPECT_EQ(seen.size(), 64u);
}

TEST(GuidTest, TextRoundTripsAndMalformedTextIsRefused) {
    const Text known = u"{0F1E2D3C-4B5A-4978-8695-A4B3C2D1E0FF}";
    auto g = Guid::parse(known);
    ASSERT_TRUE(g);
    EXPECT_EQ(g->data1, 0x0F1E2D3Cu);
    EXPECT_EQ(g->data2, 0x4B5A);
    EXPECT_EQ(g->data3, 0x4978);
    EXPECT_EQ(g->data4[0], 0x86);
    EXPECT_EQ(g->data4[7], 0xFF);
    EXPECT_EQ(g->toText(), known);
    EXPECT_EQ(Guid::parse(u"{0f1e2d3c-4b5a-4978-8695-a4b3c2d1e0ff}"), g);

    Guid fresh = Guid::create();
    EXPECT_EQ(Guid::parse(fresh.toText()), fresh);

    for (const char16_t* bad : {
             u"0F1E2D3C-4B5A-4978-8695-A4B3C2D1E0FF",      // no braces
             u"{0F1E2D3C-4B5A-4978-8695-A4B3C2D1E0F}",     // short
             u"{0F1E2D3C-4B5A-4978-8695-A4B3C2D1E0FG}",    // not hex
             u"{0F1E2D3C4-B5A-4978-8695-A4B3C2D1E0FF}",    // dash misplaced
             u"",
         }) {
        EXPECT_FALSE(Guid::parse(bad)) << toUtf8(bad);
    }
}

}  // namespace
