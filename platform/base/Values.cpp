#include "platform/base/Values.h"

#include <cmath>

#include "platform/base/Error.h"
#include "platform/base/Rounding.h"

namespace platform {

namespace {

__extension__ typedef __int128 i128;

Currency checked(i128 raw) {
    if (raw > INT64_MAX || raw < INT64_MIN) raise(err::Overflow);
    return Currency::fromRaw(static_cast<int64_t>(raw));
}

// q = n / d rounded halves to even (d != 0).
i128 divideHalfEven(i128 n, i128 d) {
    if (d < 0) { n = -n; d = -d; }
    i128 q = n / d;
    i128 r = n % d;  // same sign as n
    if (r == 0) return q;
    i128 twice = (r < 0 ? -r : r) * 2;
    if (twice > d || (twice == d && (q % 2) != 0)) q += (n < 0 ? -1 : 1);
    return q;
}

}  // namespace

Currency Currency::fromDouble(double value) {
    if (!std::isfinite(value)) raise(err::Overflow);
    double scaled = detail::roundHalfEven(value * static_cast<double>(Scale));
    // 2^63 is the first value outside the range; -2^63 itself fits.
    if (scaled >= 9223372036854775808.0 || scaled < -9223372036854775808.0) raise(err::Overflow);
    return fromRaw(static_cast<int64_t>(scaled));
}

Currency Currency::fromLong(int64_t units) { return checked(static_cast<i128>(units) * Scale); }

Currency Currency::operator+(Currency o) const { return checked(static_cast<i128>(raw_) + o.raw_); }

Currency Currency::operator-(Currency o) const { return checked(static_cast<i128>(raw_) - o.raw_); }

Currency Currency::operator-() const { return checked(-static_cast<i128>(raw_)); }

Currency Currency::operator*(Currency o) const {
    return checked(divideHalfEven(static_cast<i128>(raw_) * o.raw_, Scale));
}

Currency Currency::operator*(int64_t n) const { return checked(static_cast<i128>(raw_) * n); }

Currency Currency::operator/(Currency o) const {
    if (o.raw_ == 0) raise(err::DivisionByZero);
    return checked(divideHalfEven(static_cast<i128>(raw_) * Scale, o.raw_));
}

}  // namespace platform
