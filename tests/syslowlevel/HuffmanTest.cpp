#include "kefSysLL/kefSysLL.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <new>
#include <queue>
#include <random>
#include <string>
#include <vector>

// The library takes its decoding trees from the nothrow operator new; this
// replacement lets a test make it fail.
static bool gFailNothrowNew = false;

void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    if (gFailNothrowNew) return nullptr;
    try {
        return ::operator new(size);
    } catch (...) {
        return nullptr;
    }
}

namespace {

using Bytes = std::vector<uint8_t>;

Bytes bytesOf(const std::string& s) { return Bytes(s.begin(), s.end()); }

struct Packed {
    int32_t blockLength = 0;
    Bytes block;
    Bytes header;
};

Packed compress(const Bytes& in) {
    Packed p;
    p.block.assign(in.size() * 2 + 20, 0xEE);
    p.header.assign(8192, 0xEE);
    int32_t headerLength = -7;
    p.blockLength = HufCompress(in.data(), int32_t(in.size()), p.block.data(), p.header.data(), &headerLength);
    if (p.blockLength > 0) {
        p.block.resize(size_t(p.blockLength));
        p.header.resize(size_t(headerLength));
    } else {
        EXPECT_EQ(headerLength, -7);
    }
    return p;
}

// Decodes into exactly `capacity` bytes with a guard byte behind them.
Bytes decompress(const Bytes& block, const Bytes& header, size_t capacity, int32_t* result = nullptr) {
    Bytes out(capacity + 1, 0xA5);
    Bytes h = header;
    h.resize(std::max<size_t>(h.size(), KEFSYSLL_HUF_MAX_HEADER), 0);
    const int32_t n = HufDeCompress(block.data(), out.data(), h.data(), int32_t(capacity));
    EXPECT_EQ(out[capacity], 0xA5) << "write past the capacity";
    if (result) *result = n;
    out.resize(size_t(std::max(n, 0)));
    return out;
}

Bytes block(uint32_t n, const Bytes& packed) {
    const auto p = uint32_t(packed.size());
    Bytes b = {uint8_t(n), uint8_t(n >> 8), uint8_t(n >> 16), uint8_t(n >> 24),
               uint8_t(p), uint8_t(p >> 8), uint8_t(p >> 16), uint8_t(p >> 24)};
    for (uint8_t byte : packed) b.push_back(byte);
    return b;
}

// A header of 256 length bytes with the given entries.
Bytes header(std::vector<std::pair<uint8_t, Bytes>> entries) {
    Bytes h;
    for (int v = 0; v < 256; ++v) {
        auto it = std::find_if(entries.begin(), entries.end(), [&](auto& e) { return e.first == v; });
        if (it == entries.end()) {
            h.push_back(0);
        } else {
            h.insert(h.end(), it->second.begin(), it->second.end());
        }
    }
    return h;
}

// Fibonacci weights make the tree a chain: `symbols` values give a longest
// code of symbols - 1 bits.
Bytes fibonacciInput(int symbols) {
    Bytes in;
    uint32_t a = 1, b = 1;
    for (int v = 0; v < symbols; ++v) {
        in.insert(in.end(), a, uint8_t('A' + v));
        const uint32_t next = a + b;
        a = b;
        b = next;
    }
    return in;
}

int longestCode(const Bytes& h) {
    int longest = 0;
    for (size_t at = 0, v = 0; v < 256; ++v) {
        const int len = h[at++];
        longest = std::max(longest, len);
        at += size_t((len + 7) / 8);
    }
    return longest;
}

// Total code bits of an optimal prefix code, independent of tie-breaks.
uint64_t optimalBits(const Bytes& in) {
    uint64_t counts[256] = {};
    for (uint8_t b : in) ++counts[b];
    std::priority_queue<uint64_t, std::vector<uint64_t>, std::greater<>> q;
    for (uint64_t c : counts)
        if (c) q.push(c);
    if (q.size() == 1) return in.size();
    uint64_t cost = 0;
    while (q.size() > 1) {
        const uint64_t x = q.top();
        q.pop();
        const uint64_t y = q.top();
        q.pop();
        cost += x + y;
        q.push(x + y);
    }
    return cost;
}

TEST(Huffman, ExactBytesOfSmallInputs) {
    struct Case {
        const char* input;
        Bytes header;
        Bytes block;
    };
    const Case cases[] = {
        // Two values once each: the lower value is taken first and gets 0.
        {"ab", header({{'a', {1, 0x00}}, {'b', {1, 0x80}}}), block(2, {0x40})},
        {"ba", header({{'a', {1, 0x00}}, {'b', {1, 0x80}}}), block(2, {0x80})},
        // c ties with a and b but is taken after them; the pair (weight 2)
        // comes after c.
        {"abc", header({{'a', {2, 0x80}}, {'b', {2, 0xC0}}, {'c', {1, 0x00}}}), block(3, {0xB0})},
        // A byte value ties with a merged node of the same weight: the byte
        // value wins the 0 branch.
        {"abcc", header({{'a', {2, 0x80}}, {'b', {2, 0xC0}}, {'c', {1, 0x00}}}), block(4, {0xB0})},
        {"xxxxxxxxxxxxxxxxxxxx", header({{'x', {1, 0x00}}}), block(20, {0, 0, 0})},
    };
    for (const Case& c : cases) {
        const Bytes in = bytesOf(c.input);
        const Packed p = compress(in);
        EXPECT_EQ(p.header, c.header) << c.input;
        EXPECT_EQ(p.block, c.block) << c.input;
        EXPECT_EQ(decompress(p.block, p.header, in.size()), in) << c.input;

        Bytes h(KEFSYSLL_HUF_MAX_HEADER, 0xEE);
        EXPECT_EQ(HufCreateHeader(in.data(), int32_t(in.size()), h.data()), int32_t(c.header.size())) << c.input;
        h.resize(c.header.size());
        EXPECT_EQ(h, c.header) << c.input;
    }
    EXPECT_EQ(compress({}).blockLength, 0);
}

TEST(Huffman, TwentyBitCodesAreTheLimit) {
    const Bytes twenty = fibonacciInput(21);
    const Packed p = compress(twenty);
    ASSERT_GT(p.blockLength, 0);
    EXPECT_EQ(longestCode(p.header), 20);
    EXPECT_EQ(decompress(p.block, p.header, twenty.size()), twenty);

    const Bytes longer = fibonacciInput(22);
    EXPECT_EQ(compress(longer).blockLength, 0);
    Bytes h(KEFSYSLL_HUF_MAX_HEADER, 0xEE);
    EXPECT_EQ(HufCreateHeader(longer.data(), int32_t(longer.size()), h.data()), 0);
    EXPECT_EQ(h[0], 0xEE);
}

TEST(Huffman, HeaderWithTooLongACodeIsRefused) {
    const Bytes h = header({{'a', {21, 0, 0, 0}}, {'b', {1, 0x80}}});
    EXPECT_EQ(decompress(block(1, {0x80}), h, 1), Bytes{});
    Bytes padded = h;
    padded.resize(KEFSYSLL_HUF_MAX_HEADER);
    EXPECT_EQ(HufCreateTreeFromHeader(padded.data()), nullptr);
}

TEST(Huffman, DecoderFaultsGiveNothing) {
    // a = 0, b = 10: the bits 11 follow no code.
    const Bytes h = header({{'a', {1, 0x00}}, {'b', {2, 0x80}}});
    struct Case {
        const char* what;
        Bytes block;
        size_t capacity;
        int32_t result;
    };
    const Case cases[] = {
        {"bits off every code", block(2, {0xC0}), 2, 0},
        {"no bytes packed", block(2, {}), 2, 0},
        {"nothing to decode", block(0, {0x00}), 0, 0},
        {"capacity above the block's length", block(2, {0x40}), 3, 0},
        {"capacity below the block's length", block(2, {0x40}), 1, 0},
        {"good block", block(2, {0x80}), 2, 2},
        // The packed bytes end first: what was decoded counts, a 0 byte follows.
        {"short of packed bytes", block(10, {0x00}), 10, 8},
        // Lost bits inside the last byte still end with what was decoded.
        {"ends on a lost path", block(10, {0x03}), 10, 6},
        {"header without codes", block(1, {0x00}), 1, 0},
    };
    for (const Case& c : cases) {
        const Bytes& hh = std::string(c.what) == "header without codes" ? header({}) : h;
        int32_t result = -1;
        const Bytes out = decompress(c.block, hh, c.capacity, &result);
        EXPECT_EQ(result, c.result) << c.what;
    }
    Bytes out(11, 0xA5);
    Bytes padded = h;
    padded.resize(KEFSYSLL_HUF_MAX_HEADER);
    const Bytes shortBlock = block(10, {0x00});
    EXPECT_EQ(HufDeCompress(shortBlock.data(), out.data(), padded.data(), 10), 8);
    EXPECT_EQ(out[8], 0);
    EXPECT_EQ(out[9], 0xA5);
}

TEST(Huffman, HeaderTreeLifecycle) {
    const Bytes in = bytesOf("header tree round trip, header tree round trip");
    const Packed p = compress(in);
    Bytes h = p.header;
    h.resize(KEFSYSLL_HUF_MAX_HEADER, 0);

    void* first = HufCreateTreeFromHeader(h.data());
    ASSERT_NE(first, nullptr);
    Bytes out(in.size());
    EXPECT_EQ(HufDecompWithTree(p.block.data(), first, out.data(), int32_t(out.size())), int32_t(in.size()));
    EXPECT_EQ(out, in);

    // A second tree replaces the first, whose handle is no longer honoured.
    void* second = HufCreateTreeFromHeader(h.data());
    ASSERT_NE(second, nullptr);
    ASSERT_NE(second, first);
    EXPECT_EQ(HufDecompWithTree(p.block.data(), first, out.data(), int32_t(out.size())), 0);
    EXPECT_EQ(HufFreeTree(first), 0);
    EXPECT_EQ(HufFreeTree(nullptr), 0);
    EXPECT_EQ(HufFreeTree(second), 1);
    EXPECT_EQ(HufFreeTree(second), 0);
    EXPECT_EQ(HufDecompWithTree(p.block.data(), second, out.data(), int32_t(out.size())), 0);
}

TEST(Huffman, OutOfMemoryIsAFailureNotAnExit) {
    const Bytes in = bytesOf("memory");
    const Packed p = compress(in);
    Bytes h = p.header;
    h.resize(KEFSYSLL_HUF_MAX_HEADER, 0);
    Bytes out(in.size());

    gFailNothrowNew = true;
    const int32_t decoded = HufDeCompress(p.block.data(), out.data(), h.data(), int32_t(out.size()));
    void* tree = HufCreateTreeFromHeader(h.data());
    gFailNothrowNew = false;
    EXPECT_EQ(decoded, 0);
    EXPECT_EQ(tree, nullptr);

    EXPECT_EQ(HufDeCompress(p.block.data(), out.data(), h.data(), int32_t(out.size())), int32_t(in.size()));
}

TEST(Huffman, CodingWithAGivenHeader) {
    const Bytes in = bytesOf("mississippi river");
    const Packed p = compress(in);
    Bytes h = p.header;
    h.resize(KEFSYSLL_HUF_MAX_HEADER, 0);

    Bytes b(in.size() * 3 + 8);
    const int32_t n = HufCompWithHeader(in.data(), int32_t(in.size()), b.data(), h.data());
    b.resize(size_t(n));
    EXPECT_EQ(b, p.block);

    // A byte the header has no code for cannot be coded.
    const Bytes other = bytesOf("mississippi delta");
    EXPECT_EQ(HufCompWithHeader(other.data(), int32_t(other.size()), b.data(), h.data()), 0);
}

TEST(Huffman, RandomRoundTripsAreOptimalAndExact) {
    std::mt19937 rng(5);
    for (int round = 0; round < 120; ++round) {
        const size_t length = 1 + rng() % 5000;
        const int alphabet = 1 + int(rng() % 256);
        Bytes in(length);
        std::geometric_distribution<int> skew(0.05 + 0.9 * (round % 10) / 10.0);
        for (auto& b : in) b = uint8_t(std::min(skew(rng), alphabet - 1) * 7 % 256);
        const Packed p = compress(in);
        ASSERT_GT(p.blockLength, 0) << "round " << round;
        EXPECT_EQ(uint64_t(p.blockLength - 8), (optimalBits(in) + 7) / 8) << "round " << round;
        ASSERT_EQ(decompress(p.block, p.header, in.size()), in) << "round " << round;
    }
}

TEST(Huffman, InputsOfAMillionBytesAndMore) {
    Bytes in(1'200'000, 'a');
    for (size_t i = 0; i < in.size(); i += 3) in[i] = 'b';
    in[17] = 'c';
    const Packed p = compress(in);
    ASSERT_GT(p.blockLength, 0);
    EXPECT_EQ(uint64_t(p.blockLength - 8), (optimalBits(in) + 7) / 8);
    EXPECT_EQ(decompress(p.block, p.header, in.size()), in);
}

}  // namespace
