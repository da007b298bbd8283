#include "src/gen/crypt/ApiCrypt.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "tests/gen/crypt/TestSupport.h"

using namespace vlkGen::detail;
using platform::Text;
namespace t = vlkGen::test;

namespace {

// A textbook RC4, as the oracle for the enciphered bytes.
std::string referenceRc4(const std::string& key, const std::string& data) {
    unsigned char s[256];
    for (int i = 0; i < 256; ++i) s[i] = static_cast<unsigned char>(i);
    for (int i = 0, j = 0; i < 256; ++i) {
        j = (j + s[i] + static_cast<unsigned char>(key[i % key.size()])) & 255;
        std::swap(s[i], s[j]);
    }
    std::string out = data;
    for (std::size_t n = 0, i = 0, j = 0; n < out.size(); ++n) {
        i = (i + 1) & 255;
        j = (j + s[i]) & 255;
        std::swap(s[i], s[j]);
        out[n] = char(out[n] ^ s[(s[i] + s[j]) & 255]);
    }
    return out;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

TEST(ApiCrypt, ReferenceRc4MatchesThePublishedVector) {
    EXPECT_EQ(t::hex(referenceRc4("Key", "Plaintext")), "BBF316E8D940AF0AD3");
}

TEST(ApiCrypt, TextEncryptionIsRc4UnderThePasswordDigest) {
    const apiCrypt api;
    const Text text = u"Preisänderung 4711 € \x01";
    for (auto [hash, name] : {std::pair{CALG_MD5, "MD5"}, std::pair{CALG_SHA1, "SHA1"}}) {
        const Text enciphered = api.Encryption(text, u"geheim", hash, CALG_RC4);
        EXPECT_EQ(platform::toAnsi(enciphered),
                  referenceRc4(t::opensslDigest(name, "geheim"), platform::toAnsi(text)))
            << name;
        EXPECT_EQ(api.Decryption(enciphered, u"geheim", hash, CALG_RC4), text);
        EXPECT_NE(api.Decryption(enciphered, u"Geheim", hash, CALG_RC4), text);
    }
    EXPECT_TRUE(api.Encryption(text, u"geheim", CALG_MD5, CALG_RC2).empty());
    EXPECT_TRUE(api.Encryption(text, u"geheim", CALG_MAC, CALG_RC4).empty());
    EXPECT_TRUE(api.CanCrypt());
}

TEST(ApiCrypt, FileRoundTripAndLayout) {
    const apiCrypt api;
    for (std::size_t n : {0u, 1u, 30000u, 30001u, 75000u}) {
        const std::string data = t::randomBytes(n, unsigned(n) + 3);
        t::TempFile source(data);
        const std::string encrypted = source.dir() + "/enc.bin";
        const std::string restored = source.dir() + "/dec.bin";
        ASSERT_EQ(api.FileEncryption(source.path(), platform::fromUtf8(encrypted), u"pw"),
                  FileCryptResult::Done);
        const std::string file = readFile(encrypted);
        ASSERT_GE(file.size(), 28u);
        EXPECT_EQ(file.substr(0, 12), "RADURA_DUDUR");
        EXPECT_EQ(file.substr(12, 4), std::string("\x0c\0\0\0", 4));
        // Each chunk is a complete message of its own.
        const std::string key = t::opensslDigest("MD5", "pw");
        std::size_t at = 28;
        for (std::size_t done = 0; done < n; done += kEncryptedFileChunk) {
            const std::size_t k = std::min(kEncryptedFileChunk, n - done);
            ASSERT_EQ(file.substr(at, 4), std::string({char(k), char(k >> 8), char(k >> 16), 0}));
            EXPECT_EQ(file.substr(at + 4, k), referenceRc4(key, data.substr(done, k)));
            at += 4 + k;
        }
        EXPECT_EQ(at, file.size());
        ASSERT_EQ(api.FileDecryption(platform::fromUtf8(encrypted), platform::fromUtf8(restored),
                                     u"pw"),
                  FileCryptResult::Done);
        EXPECT_EQ(readFile(restored), data) << n;
    }
}

TEST(ApiCrypt, FileDecryptionRefusesOtherFiles) {
    const apiCrypt api;
    t::TempFile plain("not an encrypted file at all");
    const std::string target = plain.dir() + "/out.bin";
    EXPECT_EQ(api.FileDecryption(plain.path(), platform::fromUtf8(target), u"pw"),
              FileCryptResult::NotEncrypted);
    EXPECT_TRUE(readFile(target).empty());
    EXPECT_EQ(api.FileDecryption(u"/nonexistent/in.bin", platform::fromUtf8(target), u"pw"),
              FileCryptResult::SourceMissing);
    EXPECT_EQ(api.FileEncryption(u"/nonexistent/in.bin", platform::fromUtf8(target), u"pw"),
              FileCryptResult::SourceMissing);
}
