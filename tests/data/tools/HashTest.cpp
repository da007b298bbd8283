// The MD5 object against the RFC 1321 test suite, its character table and
// its salt buffer.
#include <gtest/gtest.h>

#include "src/data/tools/vlkCode.h"
#include "src/data/tools/vlkHashMD5API.h"

using namespace vlkData;
using platform::T;

namespace {

Text hexOf(const Text& digest) { return vlkCodeHex().EnCode(digest, true); }

TEST(DataMD5, Rfc1321Suite) {
    struct Case {
        const char* input;
        const char* digest;
    };
    const Case cases[] = {
        {"", "D41D8CD98F00B204E9800998ECF8427E"},
        {"a", "0CC175B9C0F1B6A831C399E269772661"},
        {"abc", "900150983CD24FB0D6963F7D28E17F72"},
        {"message digest", "F96B697D7CB7938D525A2F31AAF161D0"},
        {"abcdefghijklmnopqrstuvwxyz", "C3FCD3D76192E4007DFB496CCA67E13B"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "D174AB98D277D9F5A5611C2C9F419D9F"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57EDF4A22BE3C955AC49DA2E2107B67A"},
    };
    vlkHashMD5API md5;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        const Text digest = md5.Hash(T(c.input));
        ASSERT_EQ(digest.size(), 16u);
        EXPECT_EQ(hexOf(digest), T(c.digest));
        const std::string_view in(c.input);
        EXPECT_EQ(md5.HashBA(platform::Bytes(in.begin(), in.end())), digest);
        EXPECT_TRUE(md5.Matching(T(c.input), digest));
    }
    EXPECT_EQ(hexOf(md5.HashBA({})), u"D41D8CD98F00B204E9800998ECF8427E");
    EXPECT_EQ(md5.HashSize(), 128);
}

TEST(DataMD5, CharactersOutsideTheCodePageHashAsZero) {
    vlkHashMD5API md5;
    EXPECT_EQ(md5.Hash(u"\u03A9"), md5.HashBA({0}));
    // Euro sign and e acute are in the code page: 0x80 and 0xE9.
    EXPECT_EQ(md5.Hash(u"\u20AC\u00E9"), md5.HashBA({0x80, 0xE9}));
    const Text digest = md5.Hash(u"abc");
    EXPECT_FALSE(md5.Matching(u"abd", digest));
    EXPECT_FALSE(md5.Matching(u"abc", digest + u"x"));
}

TEST(DataMD5, SaltSharesTheDigestBufferAndNeverEntersADigest) {
    vlkHashMD5API md5;
    EXPECT_EQ(md5.PublicSalt(), Text(16, u'\0'));
    md5.PrivateSalt(u"salt");
    EXPECT_EQ(md5.PublicSalt(), Text(u"salt") + Text(12, u'\0'));
    md5.PublicSalt(u"0123456789abcdefXYZ");
    EXPECT_EQ(md5.PrivateSalt(), u"0123456789abcdef");

    const Text plain = md5.Hash(u"abc");
    EXPECT_EQ(md5.PublicSalt(), plain);
    Long bits = 7;
    md5.SaltGenerate(bits);
    EXPECT_EQ(bits, 7);
    EXPECT_EQ(md5.PublicSalt().size(), 16u);
    EXPECT_EQ(md5.PublicSalt(), md5.PrivateSalt());
    EXPECT_EQ(md5.Hash(u"abc"), plain);
}

}  // namespace
