// The edges of the value model: each raises the classic error, nothing is
// left undefined (these run under the sanitizers).
#include <cmath>
#include <limits>

#include "ValuesTestSupport.h"
#include "platform/base/Conversions.h"
#include "platform/base/DateTime.h"
#include "platform/base/Format.h"
#include "platform/base/Variant.h"

using namespace platform;

namespace {

TEST(ArrayBounds, StayInsideLongOrRaise) {
    using B = VArray::Bound;
    // An upper bound beyond Long is an overflow; the last one that exists is fine.
    EXPECT_EQ(errorOf([] { VArray(VarType::Variant, {B{2147483000, 1000}}); }), err::Overflow);
    VArray top(VarType::Long, {B{2147483000, 648}});
    EXPECT_EQ(top.ubound(), INT32_MAX);
    // ReDim Preserve to the whole Long range needs 2^32 elements.
    VArray all(VarType::Variant, {B{INT32_MIN, 1}});
    EXPECT_EQ(errorOf([&] { all.redimPreserve(INT32_MAX); }), err::Overflow);
    EXPECT_EQ(all.ubound(), INT32_MIN);  // unchanged
    EXPECT_EQ(all.size(), 1u);
    EXPECT_EQ(errorOf([&] { all.redimPreserve(std::vector<B>{B{INT32_MIN, 10}}); }), 0);
    EXPECT_EQ(all.ubound(), INT32_MIN + 9);
    EXPECT_EQ(errorOf([&] { all.redimPreserve(Long(INT32_MIN)); }), 0);  // one element again
    EXPECT_EQ(all.size(), 1u);
}

TEST(ArrayBounds, MoreThanAnArrayMayHoldIsOutOfMemory) {
    using B = VArray::Bound;
    struct Case {
        std::vector<B> bounds;
        const char* what;
    } cases[] = {
        {{B{0, INT32_MAX}}, "one dimension of 2^31 elements"},
        {{B{0, 65536}, B{0, 65536}}, "a product of 2^32"},
        {{B{0, 2000000000}, B{0, 2000000000}, B{0, 2000000000}}, "three dimensions of 2e9"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(errorOf([&] { VArray(VarType::Variant, c.bounds); }), err::OutOfMemory) << c.what;
        VArray a(VarType::Byte, {B{1, 3}});
        EXPECT_EQ(errorOf([&] { a.redim(c.bounds); }), err::OutOfMemory) << c.what;
        EXPECT_EQ(a.ubound(), 3) << c.what;  // the array stays as it was
    }
    VArray grown(VarType::Variant, {B{0, 2}, B{0, 2}});
    EXPECT_EQ(errorOf([&] { grown.redimPreserve(INT32_MAX - 1); }), err::OutOfMemory);
    EXPECT_EQ(grown.ubound(2), 1);
    // A negative count stays a subscript error.
    EXPECT_EQ(errorOf([] { VArray(VarType::Variant, {B{0, -1}}); }), err::SubscriptOutOfRange);
}

TEST(DateRange, NumbersOutsideTheCalendarRaiseOverflow) {
    const double outside[] = {-657435.0,
                              2958466.0,
                              2958465.9999999,  // would round to 1 January 10000
                              1e300,
                              -1e300,
                              std::numeric_limits<double>::infinity(),
                              std::numeric_limits<double>::quiet_NaN()};
    for (double v : outside) {
        EXPECT_EQ(errorOf([&] { (void)Date(v); }), err::Overflow) << v;
        EXPECT_EQ(errorOf([&] { CDate(Variant(v)); }), err::Overflow) << v;
        EXPECT_FALSE(isValidDateValue(v)) << v;
        if (std::isfinite(v)) {
            EXPECT_EQ(errorOf([&] { Format(Variant(v), u"dd.mm.yyyy"); }), err::Overflow) << v;
        }
    }
    struct Edge {
        double value;
        int year, month, day, hour;
    } edges[] = {
        {-657434.0, 100, 1, 1, 0},
        {-657434.5, 100, 1, 1, 12},  // the fraction counts forward from the day
        {2958465.0, 9999, 12, 31, 0},
        {2958465.999988426, 9999, 12, 31, 23},
    };
    for (const Edge& e : edges) {
        const Date d = CDate(Variant(e.value));
        EXPECT_EQ(Year(d), e.year) << e.value;
        EXPECT_EQ(Month(d), e.month) << e.value;
        EXPECT_EQ(Day(d), e.day) << e.value;
        EXPECT_EQ(Hour(d), e.hour) << e.value;
    }
    // Arithmetic that leaves the calendar stays an invalid procedure call.
    EXPECT_EQ(errorOf([] { DateAdd(u"d", 1, Date(2958465.0)); }), err::InvalidProcedureCall);
}

}  // namespace
