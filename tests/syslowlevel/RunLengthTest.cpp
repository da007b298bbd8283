#include "kefSysLL/kefSysLL.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

Bytes repeat(size_t n, uint8_t v) { return Bytes(n, v); }

Bytes compress(const Bytes& in) {
    Bytes out(in.size() * 3 + 1);
    out.resize(size_t(RLECompress(in.data(), int32_t(in.size()), out.data())));
    return out;
}

// Decodes into exactly `capacity` bytes, with a guard byte behind them.
Bytes decompress(const Bytes& stream, size_t capacity, int32_t* result = nullptr) {
    Bytes out(capacity + 1, 0xA5);
    const int32_t n = RLEDeCompress(stream.data(), int32_t(stream.size()), out.data(), int32_t(capacity));
    EXPECT_EQ(out[capacity], 0xA5) << "write past the capacity";
    if (result) *result = n;
    out.resize(size_t(n));
    return out;
}

TEST(RunLength, EncoderWritesTheDocumentedBytes) {
    struct Case {
        const char* what;
        Bytes input;
        Bytes expected;
    };
    const Case cases[] = {
        {"five equal bytes", repeat(5, 0x41), {0xFF, 0x05, 0x41}},
        {"four stay literal", repeat(4, 0x41), {0x41, 0x41, 0x41, 0x41}},
        {"single FF", {0xFF}, {0xFF, 0x01, 0xFF}},
        {"FF never gathered", repeat(3, 0xFF), {0xFF, 0x01, 0xFF, 0xFF, 0x01, 0xFF, 0xFF, 0x01, 0xFF}},
        {"300 blanks", repeat(300, 0x20), {0xFF, 0xFF, 0x20, 0xFF, 0x2D, 0x20}},
        {"258 leaves 3 literal", repeat(258, 0x41), {0xFF, 0xFF, 0x41, 0x41, 0x41, 0x41}},
        {"run up to the end", {0x78, 0x42, 0x42, 0x42, 0x42, 0x42, 0x42}, {0x78, 0xFF, 0x06, 0x42}},
        {"255 in one escape", repeat(255, 0x00), {0xFF, 0xFF, 0x00}},
        {"run cut at 255 then 5", repeat(260, 0x07), {0xFF, 0xFF, 0x07, 0xFF, 0x05, 0x07}},
        {"empty", {}, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(compress(c.input), c.expected) << c.what;
        EXPECT_EQ(decompress(c.expected, c.input.size()), c.input) << c.what;
    }
}

TEST(RunLength, ZeroCountEscapeStandsForNothing) {
    EXPECT_EQ(decompress({0xFF, 0x00, 0x41}, 4), Bytes{});
    EXPECT_EQ(decompress({0x61, 0xFF, 0x00, 0x41, 0x62}, 4), (Bytes{0x61, 0x62}));
}

TEST(RunLength, CorruptStreamsGiveNothingAndNeverOverrun) {
    struct Case {
        const char* what;
        Bytes stream;
        size_t capacity;
    };
    const Case cases[] = {
        {"escape without count", {0x41, 0xFF}, 8},
        {"escape without value", {0x41, 0xFF, 0x03}, 8},
        {"run larger than the output", {0xFF, 0x09, 0x41}, 8},
        {"literal past the output", {1, 2, 3, 4, 5}, 4},
        {"no output at all", {1}, 0},
        {"run after filling", {1, 1, 1, 1, 0xFF, 0x01, 0x02}, 4},
    };
    for (const Case& c : cases) {
        int32_t result = -1;
        decompress(c.stream, c.capacity, &result);
        EXPECT_EQ(result, 0) << c.what;
    }
}

TEST(RunLength, RandomRoundTrips) {
    std::mt19937 rng(3);
    for (int round = 0; round < 300; ++round) {
        Bytes in;
        const size_t length = rng() % 2000;
        while (in.size() < length) {
            // Runs of every length around the thresholds, with FF among the values.
            const uint8_t v = (rng() % 4 == 0) ? 0xFF : uint8_t(rng() % 6);
            const size_t run = (rng() % 3 == 0) ? rng() % 600 : rng() % 7 + 1;
            in.insert(in.end(), std::min(run, length - in.size()), v);
        }
        const Bytes packed = compress(in);
        ASSERT_LE(packed.size(), in.size() * 3);
        ASSERT_EQ(decompress(packed, in.size()), in) << "round " << round;
    }
}

}  // namespace
