#pragma once
// Currency and Date: the two numeric types of the Automation world that are
// not plain C++ numbers.
#include "platform/base/Api.h"

#include <compare>
#include <cstdint>

#include "platform/base/Text.h"

PLATFORM_API_BEGIN

namespace platform {

// A signed 64-bit count of ten-thousandths. Arithmetic that leaves the range
// raises error 6 (overflow).
class Currency {
public:
    static constexpr int64_t Scale = 10000;
    constexpr Currency() = default;
    static constexpr Currency fromRaw(int64_t tenThousandths) { Currency c; c.raw_ = tenThousandths; return c; }
    // Rounds halves to even; raises 6 outside the range.
    static Currency fromDouble(double value);
    static Currency fromLong(int64_t units);

    constexpr int64_t raw() const { return raw_; }
    double toDouble() const { return static_cast<double>(raw_) / Scale; }

    Currency operator+(Currency o) const;
    Currency operator-(Currency o) const;
    Currency operator-() const;
    Currency operator*(Currency o) const;
    Currency operator*(int64_t n) const;
    Currency operator/(Currency o) const;  // raises 11 on division by zero
    Currency& operator+=(Currency o) { return *this = *this + o; }
    Currency& operator-=(Currency o) { return *this = *this - o; }
    constexpr auto operator<=>(const Currency&) const = default;

    static constexpr Currency max() { return fromRaw(INT64_MAX); }
    static constexpr Currency min() { return fromRaw(INT64_MIN); }

private:
    int64_t raw_ = 0;
};

// The OLE Automation date: days since 1899-12-30, the fraction the time of
// day (for negative values the fraction counts forward from the day too).
class Date {
public:
    constexpr Date() = default;
    constexpr explicit Date(double oaDate) : value_(oaDate) {}
    constexpr double value() const { return value_; }
    constexpr auto operator<=>(const Date&) const = default;

private:
    double value_ = 0.0;
};

}  // namespace platform

PLATFORM_API_END
