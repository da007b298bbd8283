// The URL codec through the data library's codec interface.
#include "src/shell/startup/vlkCodeURL.h"

#include <gtest/gtest.h>

#include <curl/curl.h>

#include <memory>
#include <random>

namespace JUX::test {
namespace {

using platform::Byte;
using platform::toUtf8;

TEST(vlkCodeURLTest, CodesTextsBothWays) {
    vlkCodeURL codec;
    vlkData::IVLKCode& code = codec;
    EXPECT_EQ(code.EnCode(u"a +%", true), u"a+%2B%25");
    EXPECT_EQ(code.Decode(u"a+%2B%25", true), u"a +%");
    EXPECT_EQ(code.EnCode(u"\u00e4", true), u"%E4");
    EXPECT_EQ(code.Decode(u"%E4", true), u"\u00e4");
    EXPECT_EQ(code.Decode(u"%e4", true), u"\u00e4");
    EXPECT_EQ(code.EnCode(u"a", false), u"a%00");  // UTF-16 little-endian bytes
    EXPECT_EQ(code.Decode(u"a%00", false), u"a");
    EXPECT_EQ(code.EnCode(u"\u20ac", false), u"%AC+");  // U+20AC: bytes AC 20
    EXPECT_EQ(code.EnCode(u"", true), u"");
    EXPECT_TRUE(codec.DeCodeS2B(u"").empty());
}

TEST(vlkCodeURLTest, StrayPercentStaysAndNothingIsReadPastTheEnd) {
    vlkCodeURL codec;
    struct Case {
        const char16_t* coded;
        const char16_t* decoded;
    } cases[] = {
        {u"100%", u"100%"},   // at the end
        {u"%4", u"%4"},       // one digit, then the end
        {u"a%2", u"a%2"},
        {u"%zz", u"%zz"},     // no hex digits
        {u"%4g", u"%4g"},
        {u"%%41", u"%A"},     // the first stays, the second codes
        {u"%41%", u"A%"},
        {u"%", u"%"},
        {u"+%20+", u"   "},
    };
    for (const Case& c : cases) EXPECT_EQ(codec.Decode(c.coded, true), c.decoded) << toUtf8(c.coded);
}

TEST(vlkCodeURLTest, EveryByteAgainstTheRule) {
    vlkCodeURL codec;
    platform::Bytes all(256);
    for (size_t b = 0; b < 256; ++b) all[b] = static_cast<Byte>(b);
    Text coded = codec.EnCodeB2S(all);
    // The rule by hand: letters and digits stay, a blank is "+", everything
    // else "%XX".
    Text expected;
    for (int b = 0; b < 256; ++b) {
        bool plain = (b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z');
        if (plain) {
            expected += static_cast<char16_t>(b);
        } else if (b == ' ') {
            expected += u'+';
        } else {
            static constexpr char16_t hex[] = u"0123456789ABCDEF";
            expected += u'%';
            expected += hex[b >> 4];
            expected += hex[b & 15];
        }
    }
    EXPECT_EQ(coded, expected);
    EXPECT_EQ(codec.DeCodeS2B(coded), all);

    // libcurl's unescaping reads the same bytes back ("+" aside).
    std::string ansi = platform::toAnsi(coded);
    for (char& c : ansi)
        if (c == '+') c = ' ';
    int length = 0;
    std::unique_ptr<char, void (*)(void*)> back(curl_easy_unescape(nullptr, ansi.data(), static_cast<int>(ansi.size()),
                                                                   &length),
                                                curl_free);
    ASSERT_TRUE(back);
    EXPECT_EQ(std::string(back.get(), static_cast<size_t>(length)),
              std::string(reinterpret_cast<const char*>(all.data()), all.size()));
}

TEST(vlkCodeURLTest, BufferGrowthInterval) {
    vlkCodeURL codec;
    EXPECT_EQ(codec.EncodingBufferIncreaseInterval(), 1024);
    codec.LetEncodingBufferIncreaseInterval(2);  // ignored
    EXPECT_EQ(codec.EncodingBufferIncreaseInterval(), 1024);
    codec.LetEncodingBufferIncreaseInterval(3);
    EXPECT_EQ(codec.EncodingBufferIncreaseInterval(), 3);
    // The smallest steps still hold a whole "%XX" each time.
    std::mt19937 random(7);
    platform::Bytes bytes(5000);
    for (Byte& b : bytes) b = static_cast<Byte>(random());
    Text coded = codec.EnCodeB2S(bytes);
    EXPECT_EQ(codec.DeCodeS2B(coded), bytes);
    platform::Bytes escaped(1000, 0x80);
    EXPECT_EQ(codec.EnCodeB2S(escaped).size(), 3000u);
}

}  // namespace
}  // namespace JUX::test
