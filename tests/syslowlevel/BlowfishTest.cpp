// Blowfish against Eric Young's published test vectors and against
// OpenSSL's Blowfish as an independent oracle.
#define OPENSSL_SUPPRESS_DEPRECATED  // BF_* gives direct access to the key schedule
#include "kefSysLL/kefSysLL.h"

#include <gtest/gtest.h>
#include <openssl/blowfish.h>

#include <array>
#include <charconv>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

using Context = std::array<uint32_t, KEFSYSLL_BF_CONTEXT_WORDS>;
using Block = std::array<uint8_t, 8>;

Block fromHex(const char* hex) {
    Block b{};
    for (int i = 0; i < 8; ++i) std::from_chars(hex + 2 * i, hex + 2 * i + 2, b[i], 16);
    return b;
}

Context schedule(const uint8_t* key, int32_t length) {
    Context c{};
    EXPECT_EQ(BFKeyInit(c.data(), key, length), 0);
    return c;
}

Block opensslEncipher(const uint8_t* key, int length, Block in) {
    BF_KEY k;
    BF_set_key(&k, length, key);
    Block out{};
    BF_ecb_encrypt(in.data(), out.data(), &k, BF_ENCRYPT);
    return out;
}

// Eric Young's published Blowfish vectors (8-byte keys, 16 rounds).
struct Vector {
    const char* key;
    const char* plain;
    const char* cipher;
};
constexpr Vector kVectors[] = {
    {"0000000000000000", "0000000000000000", "4EF997456198DD78"},
    {"FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFF", "51866FD5B85ECB8A"},
    {"3000000000000000", "1000000000000001", "7D856F9A613063F2"},
    {"1111111111111111", "1111111111111111", "2466DD878B963C9D"},
    {"0123456789ABCDEF", "1111111111111111", "61F9C3802281B096"},
    {"1111111111111111", "0123456789ABCDEF", "7D0CC630AFDA1EC7"},
    {"0000000000000000", "0000000000000000", "4EF997456198DD78"},
    {"FEDCBA9876543210", "0123456789ABCDEF", "0ACEAB0FC6A0A28D"},
    {"7CA110454A1A6E57", "01A1D6D039776742", "59C68245EB05282B"},
    {"0131D9619DC1376E", "5CD54CA83DEF57DA", "B1B8CC0B250F09A0"},
    {"07A1133E4A0B2686", "0248D43806F67172", "1730E5778BEA1DA4"},
    {"3849674C2602319E", "51454B582DDF440A", "A25E7856CF2651EB"},
    {"04B915BA43FEB5B6", "42FD443059577FA2", "353882B109CE8F1A"},
    {"0113B970FD34F2CE", "059B5E0851CF143A", "48F4D0884C379918"},
    {"0170F175468FB5E6", "0756D8E0774761D2", "432193B78951FC98"},
    {"43297FAD38E373FE", "762514B829BF486A", "13F04154D69D1AE5"},
    {"07A7137045DA2A16", "3BDD119049372802", "2EEDDA93FFD39C79"},
    {"04689104C2FD3B2F", "26955F6835AF609A", "D887E0393C2DA6E3"},
    {"37D06BB516CB7546", "164D5E404F275232", "5F99D04F5B163969"},
    {"1F08260D1AC2465E", "6B056E18759F5CCA", "4A057A3B24D3977B"},
    {"584023641ABA6176", "004BD6EF09176062", "452031C1E4FADA8E"},
    {"025816164629B007", "480D39006EE762F2", "7555AE39F59B87BD"},
    {"49793EBC79B3258F", "437540C8698F3CFA", "53C55F9CB49FC019"},
    {"4FB05E1515AB73A7", "072D43A077075292", "7A8E7BFA937E89A3"},
    {"49E95D6D4CA229BF", "02FE55778117F12A", "CF9C5D7A4986ADB5"},
    {"018310DC409B26D6", "1D9D5C5018F728C2", "D1ABB290658BC778"},
    {"1C587F1C13924FEF", "305532286D6F295A", "55CB3774D13EF201"},
    {"0101010101010101", "0123456789ABCDEF", "FA34EC4847B268B2"},
    {"1F1F1F1F0E0E0E0E", "0123456789ABCDEF", "A790795108EA3CAE"},
    {"E0FEE0FEF1FEF1FE", "0123456789ABCDEF", "C39E072D9FAC631D"},
    {"0000000000000000", "FFFFFFFFFFFFFFFF", "014933E0CDAFF6E4"},
    {"FFFFFFFFFFFFFFFF", "0000000000000000", "F21E9A77B71C49BC"},
    {"0123456789ABCDEF", "0000000000000000", "245946885754369A"},
    {"FEDCBA9876543210", "FFFFFFFFFFFFFFFF", "6B5C5A9C5D9E0A5A"},
};
static_assert(std::size(kVectors) == 34);

TEST(Blowfish, PublishedVectorsBothDirectionsAndAgreeWithOpenSSL) {
    for (size_t i = 0; i < std::size(kVectors); ++i) {
        const Vector& v = kVectors[i];
        const Block key = fromHex(v.key);
        const Block plain = fromHex(v.plain);
        const Block cipher = fromHex(v.cipher);
        const Context c = schedule(key.data(), 8);

        Block buf = plain;
        EXPECT_EQ(BFEnCrypt(c.data(), buf.data(), 8), buf.data()) << "row " << i;
        EXPECT_EQ(buf, cipher) << "row " << i << " key " << v.key;
        EXPECT_EQ(opensslEncipher(key.data(), 8, plain), cipher) << "oracle row " << i;

        EXPECT_EQ(BFDeCryptIGP(c.data(), buf.data(), 8), 8) << "row " << i;
        EXPECT_EQ(buf, plain) << "row " << i;
    }
}

TEST(Blowfish, KeyScheduleMatchesOpenSSLWordForWord) {
    std::mt19937 rng(7);
    for (int length : {1, 3, 8, 16, 56, 72}) {
        std::vector<uint8_t> key(static_cast<size_t>(length));
        for (auto& b : key) b = uint8_t(rng());
        key[0] = 0xFF;  // key bytes must be read unsigned
        const Context c = schedule(key.data(), length);
        BF_KEY ref;
        BF_set_key(&ref, length, key.data());
        ASSERT_EQ(std::memcmp(c.data(), ref.P, sizeof(ref.P)), 0) << "P, key length " << length;
        ASSERT_EQ(std::memcmp(c.data() + 18, ref.S, sizeof(ref.S)), 0) << "S, key length " << length;
    }
}

TEST(Blowfish, KeyBytesPast72HaveNoEffect) {
    std::vector<uint8_t> key(100);
    for (size_t i = 0; i < key.size(); ++i) key[i] = uint8_t(i * 37 + 1);
    const Context first72 = schedule(key.data(), 72);
    EXPECT_EQ(schedule(key.data(), 100), first72);
    key[72] ^= 0xFF;
    EXPECT_EQ(schedule(key.data(), 100), first72);
    key[71] ^= 0xFF;
    EXPECT_NE(schedule(key.data(), 100), first72);
}

TEST(Blowfish, EmptyKeyIsRefusedButLeavesADefinedContext) {
    Context a{}, b{};
    b.fill(0xDEADBEEF);
    EXPECT_EQ(BFKeyInit(a.data(), nullptr, 0), -1);
    const uint8_t k = 0;
    EXPECT_EQ(BFKeyInit(b.data(), &k, 0), -1);
    EXPECT_EQ(a, b);
}

TEST(Blowfish, BufferModesAgreeWithOpenSSLEcbAndLeaveTheTailAlone) {
    std::mt19937 rng(11);
    for (int length : {0, 7, 8, 12, 64, 1001}) {
        std::vector<uint8_t> key(13);
        for (auto& b : key) b = uint8_t(rng());
        std::vector<uint8_t> data(static_cast<size_t>(length));
        for (auto& b : data) b = uint8_t(rng());
        const Context c = schedule(key.data(), int32_t(key.size()));

        std::vector<uint8_t> expected = data;
        BF_KEY ref;
        BF_set_key(&ref, int(key.size()), key.data());
        for (int at = 0; at + 8 <= length; at += 8)
            BF_ecb_encrypt(expected.data() + at, expected.data() + at, &ref, BF_ENCRYPT);

        std::vector<uint8_t> buf = data;
        EXPECT_EQ(BFEnCryptIGP(c.data(), buf.data(), length), length);
        EXPECT_EQ(buf, expected) << "length " << length;
        EXPECT_EQ(BFDeCrypt(c.data(), buf.data(), length), buf.data());
        EXPECT_EQ(buf, data) << "length " << length;
    }
}

TEST(Blowfish, HashFoldsSevenBytesOfEachFurtherBlock) {
    std::vector<uint8_t> key = {'h', 'a', 's', 'h', 'k', 'e', 'y'};
    const Context c = schedule(key.data(), int32_t(key.size()));
    std::vector<uint8_t> data(28);
    for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i * 11 + 3);

    std::vector<uint8_t> enciphered = data;
    BFEnCrypt(c.data(), enciphered.data(), int32_t(enciphered.size()));

    struct Case {
        int32_t length;
        int blocks;
    };
    for (const Case& k : {Case{8, 1}, Case{15, 1}, Case{16, 2}, Case{28, 3}}) {
        std::vector<uint8_t> buf = data;
        EXPECT_EQ(BFHash(c.data(), buf.data(), k.length), buf.data());
        Block expected{};
        std::memcpy(expected.data(), enciphered.data(), 8);
        for (int b = 1; b < k.blocks; ++b)
            for (int j = 0; j < 7; ++j) expected[j] ^= enciphered[size_t(b) * 8 + j];
        EXPECT_EQ(std::memcmp(buf.data(), expected.data(), 8), 0) << "length " << k.length;
        // Further whole blocks stay enciphered, the tail stays as it was.
        EXPECT_EQ(std::memcmp(buf.data() + 8, enciphered.data() + 8, size_t(k.blocks - 1) * 8), 0);
        EXPECT_EQ(std::memcmp(buf.data() + k.blocks * 8, data.data() + k.blocks * 8,
                              size_t(k.length - k.blocks * 8)), 0);
    }
}

TEST(Blowfish, HashOfLessThanOneBlockLeavesTheBufferAlone) {
    const uint8_t key[8] = {};
    const Context c = schedule(key, 8);
    uint8_t buf[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    const uint8_t before[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(BFHash(c.data(), buf, 7), buf);
    EXPECT_EQ(std::memcmp(buf, before, 8), 0);
}

}  // namespace
