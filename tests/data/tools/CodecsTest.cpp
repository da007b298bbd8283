// The data library's Base64 and hex codecs: the system's own symbol order
// (low six bits first), line breaks, the "=" rule and the hex reader.
#include <gtest/gtest.h>

#include <algorithm>

#include "src/data/tools/vlkCode.h"

using namespace vlkData;
using platform::Bytes;
using platform::T;

namespace {

Bytes ascending(size_t n) {
    Bytes b(n);
    for (size_t i = 0; i < n; ++i) b[i] = static_cast<platform::Byte>(i * 37 + 11);
    return b;
}

TEST(DataCodecs, EncodeTheSameTextWithAndWithoutConversion) {
    struct Case {
        const char* name;
        IVLKCode* codec;
        bool conversion;
        const char* coded;
    };
    vlkCodeBase64 base64;
    vlkCodeHex hex;
    const Case cases[] = {
        {"base64 ansi", &base64, true, "hJ2Y"},
        {"base64 raw", &base64, false, "hBgYAMGA"},
        {"hex ansi", &hex, true, "616263"},
        {"hex raw", &hex, false, "610062006300"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.codec->EnCode(u"abc", c.conversion), T(c.coded));
        EXPECT_EQ(c.codec->Decode(T(c.coded), c.conversion), u"abc");
        EXPECT_EQ(c.codec->EnCode(u"", c.conversion), u"");
        EXPECT_EQ(c.codec->Decode(u"", c.conversion), u"");
    }
}

TEST(DataCodecs, Base64ShortLastGroupsEndInOneFill) {
    vlkCodeBase64 codec;
    EXPECT_EQ(codec.EnCodeB2S({0x61}), u"hB=");
    EXPECT_EQ(codec.EnCodeB2S({0x61, 0x62}), u"hJG=");
    struct Case {
        const char* coded;
        Bytes bytes;
    };
    const Case cases[] = {
        {"hB=", {0x61}},
        {"hB==", {0x61}},
        {"hJG=", {0x61, 0x62}},
        {"hJ2Y", {0x61, 0x62, 0x63}},
    };
    for (const Case& c : cases) EXPECT_EQ(codec.DeCodeS2B(T(c.coded)), c.bytes) << c.coded;
}

TEST(DataCodecs, Base64BreaksLinesAfter74SymbolsAndDecodesAcrossControls) {
    vlkCodeBase64 codec;
    const Text coded = codec.EnCodeB2S(ascending(57));
    ASSERT_EQ(coded.size(), 78u);
    EXPECT_EQ(coded.substr(74, 2), u"\r\n");
    EXPECT_EQ(coded.find(u'\r', 76), Text::npos);
    EXPECT_EQ(coded.find(u'='), Text::npos);

    // Three full lines and a short one; every line break sits where the
    // position rule puts it, and the text never ends in one.
    const Text longer = codec.EnCodeB2S(ascending(3 * 57 + 10));
    for (size_t q = 74; q < longer.size(); q += 76) EXPECT_EQ(longer.substr(q, 2), u"\r\n") << q;
    EXPECT_NE(longer.back(), u'\n');

    Text scattered;
    for (char16_t c : codec.EnCodeB2S(ascending(100))) {
        scattered += c;
        if (c != u'\r' && c != u'\n') scattered += u"\t\x01";
    }
    EXPECT_EQ(codec.DeCodeS2B(scattered), ascending(100));
}

TEST(DataCodecs, Base64RoundTripsEveryLengthAndAnotherAlphabet) {
    vlkCodeBase64 codec;
    for (size_t n = 0; n < 200; ++n) ASSERT_EQ(codec.DeCodeS2B(codec.EnCodeB2S(ascending(n))), ascending(n)) << n;

    Text reversed = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::reverse(reversed.begin(), reversed.end());
    codec.InitRadixTable(reversed);
    EXPECT_EQ(codec.EnCodeB2S({0x61}), u"e+=");
    EXPECT_EQ(codec.DeCodeS2B(codec.EnCodeB2S(ascending(50))), ascending(50));
}

// Long inputs are coded two symbols at a time from a table of pairs; the
// text is the same as symbol by symbol, for either alphabet.
TEST(DataCodecs, Base64OfLongInputsMatchesTheSymbolRule) {
    const auto oracle = [](const Text& alphabet, const Bytes& d) {
        Text symbols;
        for (size_t i = 0; i < d.size(); i += 3) {
            const size_t k = std::min<size_t>(3, d.size() - i);
            uint32_t x = d[i];
            if (k > 1) x |= uint32_t(d[i + 1]) << 8;
            if (k > 2) x |= uint32_t(d[i + 2]) << 16;
            for (size_t s = 0; s < (k == 3 ? 4 : k + 1); ++s) symbols += alphabet[(x >> (6 * s)) & 63];
        }
        Text out;
        for (size_t i = 0; i < symbols.size(); ++i) {
            if (i && i % 74 == 0) out += u"\r\n";
            out += symbols[i];
        }
        if (d.size() % 3) out += u'=';
        return out;
    };
    Text standard = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    Text reversed = standard;
    std::reverse(reversed.begin(), reversed.end());
    for (size_t n : {size_t(16 * 1024), size_t(20000), size_t(70001)}) {
        const Bytes input = ascending(n);
        vlkCodeBase64 codec;
        EXPECT_EQ(codec.EnCodeB2S(input), oracle(standard, input)) << n;
        codec.InitRadixTable(reversed);
        const Text coded = codec.EnCodeB2S(input);
        EXPECT_EQ(coded, oracle(reversed, input)) << n;
        EXPECT_EQ(codec.DeCodeS2B(coded), input) << n;
    }
}

TEST(DataCodecs, HexReadsPairsOfEitherCase) {
    vlkCodeHex codec;
    struct Case {
        const char* coded;
        Bytes bytes;
    };
    const Case cases[] = {
        {"4a", {74}}, {"4A", {74}}, {"4A5", {74}}, {"4", {}}, {"", {}},
        {"4G", {4}},  {"G4", {0}},  {"00FFff10", {0, 255, 255, 16}},
    };
    for (const Case& c : cases) EXPECT_EQ(codec.DeCodeS2B(T(c.coded)), c.bytes) << c.coded;
    Bytes all(256);
    for (size_t i = 0; i < 256; ++i) all[i] = static_cast<platform::Byte>(i);
    const Text coded = codec.EnCodeB2S(all);
    EXPECT_EQ(coded.substr(0, 6), u"000102");
    EXPECT_EQ(coded.substr(coded.size() - 4), u"FEFF");
    EXPECT_EQ(codec.DeCodeS2B(coded), all);
}

TEST(DataCodecs, RawTextWithAnOddByteCountKeepsTheLastByte) {
    vlkCodeHex codec;
    EXPECT_EQ(codec.Decode(u"616263", false), Text(u"\u6261") + char16_t(0x63));
}

}  // namespace
