// The mathematical functions, RGB, and the classic random-number generator.
// A Null argument is 94, as for Sqr.
#include <bit>
#include <cmath>
#include <cstring>

#include "platform/base/conversion/DateTime.h"
#include "platform/script/builtins/BuiltinsInternal.h"
#include "platform/script/interpreter/InterpreterInternal.h"

namespace platform::script::builtins {

namespace {

Variant finite(double r) {
    if (!std::isfinite(r)) raise(err::Overflow);
    return Variant(r);
}

Variant sinOf(Engine&, Args a) { return finite(std::sin(doubleArg(a, 0))); }
Variant cosOf(Engine&, Args a) { return finite(std::cos(doubleArg(a, 0))); }
Variant tanOf(Engine&, Args a) { return finite(std::tan(doubleArg(a, 0))); }
Variant atnOf(Engine&, Args a) { return finite(std::atan(doubleArg(a, 0))); }
Variant expOf(Engine&, Args a) { return finite(std::exp(doubleArg(a, 0))); }

Variant logOf(Engine&, Args a) {
    const double x = doubleArg(a, 0);
    if (!(x > 0)) raise(err::InvalidProcedureCall);
    return finite(std::log(x));
}

// RGB(red, green, blue): each part rounded to a whole number, 255 above
// 255, 5 below 0.
Variant rgb(Engine&, Args a) {
    Long parts[3];
    for (size_t i = 0; i < 3; ++i) {
        const Long v = longArg(a, i);
        if (v < 0) raise(err::InvalidProcedureCall);
        parts[i] = v > 255 ? 255 : v;
    }
    return Variant(Long(parts[0] + parts[1] * 256 + parts[2] * 65536));
}

// The classic generator: x <- (x * 1140671485 + 12820163) mod 2^24, the
// value x / 2^24, from x = 327680 in a fresh engine.
constexpr uint32_t kRndMask = 0xFFFFFF;
constexpr float kRndScale = 16777216.0f;

uint32_t nextRnd(uint32_t x) { return static_cast<uint32_t>((uint64_t(x) * 1140671485u + 12820163u) & kRndMask); }

// Rnd: the next value; Rnd(0) the last one again; Rnd(negative) a value the
// number alone decides (its Single's bits seed the generator first).
Variant rnd(Engine& engine, Args a) {
    uint32_t& x = engine.impl().rnd_;
    if (given(a, 0)) {
        const Single n = plain(a, 0).toSingle();
        if (n == 0) return Variant(Single(static_cast<float>(x) / kRndScale));
        if (n < 0) {
            const uint32_t bits = std::bit_cast<uint32_t>(n);
            x = (bits + (bits >> 24)) & kRndMask;
        }
    }
    x = nextRnd(x);
    return Variant(Single(static_cast<float>(x) / kRndScale));
}

// Randomize [number]: the number's Double (the clock's Timer without one)
// replaces the middle 16 bits of the generator's state.
Variant randomize(Engine& engine, Args a) {
    const double n = given(a, 0) ? doubleArg(a, 0) : Timer();
    const uint64_t bits = std::bit_cast<uint64_t>(n);
    const auto high = static_cast<uint32_t>(bits >> 32);
    uint32_t& x = engine.impl().rnd_;
    x = (x & 0xFF) | ((((high >> 16) ^ high) & 0xFFFF) << 8);
    return Variant();
}

// Each file of builtins names its table alike.
namespace mathBuiltins {

constexpr auto F = Builtin::Function;

const Builtin kTable[] = {
    {u"Sin", F, 1, 1, sinOf},       {u"Cos", F, 1, 1, cosOf},
    {u"Tan", F, 1, 1, tanOf},       {u"Atn", F, 1, 1, atnOf},
    {u"Exp", F, 1, 1, expOf},       {u"Log", F, 1, 1, logOf},
    {u"RGB", F, 3, 3, rgb},         {u"Rnd", F, 0, 1, rnd},
    {u"Randomize", F, 0, 1, randomize},
};

}  // namespace mathBuiltins

}  // namespace

std::span<const Builtin> mathTable() { return mathBuiltins::kTable; }

}  // namespace platform::script::builtins
