#include "kefSysLL/kefSysLL.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(ByteFunctions, CopiesReturnTheValueAndAllowAnyAlignment) {
    alignas(8) uint8_t source[8] = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88};
    alignas(8) uint8_t target[8] = {};
    void* dst = target + 1;
    void* src = source + 1;
    EXPECT_EQ(CopyBytes1(&dst, &src), 0x22);
    EXPECT_EQ(CopyBytes2(&dst, &src), 0x3322);
    EXPECT_EQ(CopyBytes4(&dst, &src), 0x55443322u);
    EXPECT_EQ(std::memcmp(target + 1, source + 1, 4), 0);
    EXPECT_EQ(target[5], 0);
    EXPECT_EQ(dst, target + 1) << "the plain forms leave the address alone";
}

TEST(ByteFunctions, AdvancingCopiesWriteConsecutivePlaces) {
    const uint32_t first = 0xA1B2C3D4, second = 0x01020304;
    uint8_t target[12] = {};
    void* dst = target;
    const void* a = &first;
    const void* b = &second;
    EXPECT_EQ(CopyBytes4i(&dst, const_cast<void* const*>(&a)), &dst);
    EXPECT_EQ(CopyBytes4i(&dst, const_cast<void* const*>(&b)), &dst);
    EXPECT_EQ(dst, target + 8);
    EXPECT_EQ(std::memcmp(target, &first, 4), 0);
    EXPECT_EQ(std::memcmp(target + 4, &second, 4), 0);

    CopyBytes2i(&dst, const_cast<void* const*>(&b));
    CopyBytes1i(&dst, const_cast<void* const*>(&a));
    EXPECT_EQ(dst, target + 11);
    EXPECT_EQ(std::memcmp(target + 8, &second, 2), 0);
    EXPECT_EQ(target[10], *reinterpret_cast<const uint8_t*>(&first));
}

int32_t answer() { return 42; }

TEST(ByteFunctions, AddressesAndCalls) {
    int variable = 0;
    const auto address = reinterpret_cast<intptr_t>(&variable);
    EXPECT_EQ(kefVarAddress(address), address);
    EXPECT_EQ(CallProcByAddress(&answer), 42);
    EXPECT_EQ(CallProcByAddress(nullptr), 0);
}

TEST(ByteFunctions, InStringPositions) {
    struct Case {
        const char16_t* haystack;
        const char16_t* needle;
        int32_t expected;
    };
    const Case cases[] = {
        {u"label printer", u"print", 7},
        {u"label printer", u"printer", -7},  // a match at the end is negative
        {u"label printer", u"label", 1},
        {u"abcabc", u"bc", 2},  // the first match counts
        {u"abc", u"abcd", 0},
        {u"abc", u"x", 0},
        {u"abc", u"", 0},
        {u"", u"a", 0},
        {u"\u00e4\u00f6\u00fc", u"\u00fc", -3},
    };
    for (const Case& c : cases) EXPECT_EQ(fInString(c.haystack, c.needle), c.expected);
    EXPECT_EQ(fInString(nullptr, u"a"), -1);
    EXPECT_EQ(fInString(u"a", nullptr), 0);
}

}  // namespace
