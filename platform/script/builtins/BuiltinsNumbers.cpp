// Conversions, number functions and number formatting of the language,
// each over its platform/base function.
#include "platform/base/conversion/Conversions.h"
#include "platform/base/conversion/Format.h"
#include "platform/base/values/Numbers.h"
#include "platform/script/builtins/BuiltinsInternal.h"

namespace platform::script::builtins {

namespace {

Variant cBool(Engine&, Args a) { return Variant(CBool(plain(a, 0))); }
Variant cByte(Engine&, Args a) { return Variant(CByte(plain(a, 0))); }
Variant cCur(Engine&, Args a) { return Variant(CCur(plain(a, 0))); }
Variant cDate(Engine&, Args a) { return Variant(CDate(plain(a, 0))); }
Variant cDbl(Engine&, Args a) { return Variant(CDbl(plain(a, 0))); }
Variant cInt(Engine&, Args a) { return Variant(CInt(plain(a, 0))); }
Variant cLng(Engine&, Args a) { return Variant(CLng(plain(a, 0))); }
Variant cSng(Engine&, Args a) { return Variant(CSng(plain(a, 0))); }
Variant cStr(Engine&, Args a) { return Variant(CStr(plain(a, 0))); }

Variant intPart(Engine&, Args a) { return Int(plain(a, 0)); }
Variant fix(Engine&, Args a) { return Fix(plain(a, 0)); }
Variant abs(Engine&, Args a) { return Abs(plain(a, 0)); }
Variant sgn(Engine&, Args a) { return Variant(Sgn(plain(a, 0))); }
Variant sqr(Engine&, Args a) { return Variant(Sqr(plain(a, 0))); }

// Round(Null) is Null whatever the decimals; the decimals themselves must
// be a number.
Variant round(Engine&, Args a) {
    const Long decimals = longArg(a, 1);
    if (decimals < 0 || decimals > 0x7fff) raise(err::InvalidProcedureCall);
    return Round(plain(a, 0), static_cast<int>(decimals));
}

// A Long argument that a platform function takes as int: out of its range it
// is an invalid call anyway.
int intArg(Args a, size_t i, int fallback) {
    const Long v = longArg(a, i, fallback);
    if (v < -0x8000 || v > 0x7fff) raise(err::InvalidProcedureCall);
    return static_cast<int>(v);
}

// FormatNumber and FormatCurrency: value, decimals (-1 the locale's), then
// the three tristates (vbTrue, vbFalse, vbUseDefault).
template <Text (*Fn)(const Variant&, int, int, int, int)>
Variant formatted(Engine&, Args a) {
    const Variant v = plain(a, 0);
    return Variant(Fn(v, intArg(a, 1, -1), intArg(a, 2, vbUseDefault), intArg(a, 3, vbUseDefault),
                      intArg(a, 4, vbUseDefault)));
}

Variant formatDateTime(Engine&, Args a) {
    const Variant v = plain(a, 0);
    return Variant(FormatDateTime(v, intArg(a, 1, vbGeneralDate)));
}

// Each file of builtins names its table alike.
namespace numberBuiltins {

constexpr auto F = Builtin::Function;

const Builtin kTable[] = {
    {u"CBool", F, 1, 1, cBool},
    {u"CByte", F, 1, 1, cByte},
    {u"CCur", F, 1, 1, cCur},
    {u"CDate", F, 1, 1, cDate},
    {u"CDbl", F, 1, 1, cDbl},
    {u"CInt", F, 1, 1, cInt},
    {u"CLng", F, 1, 1, cLng},
    {u"CSng", F, 1, 1, cSng},
    {u"CStr", F, 1, 1, cStr},
    {u"Int", F, 1, 1, intPart},
    {u"Fix", F, 1, 1, fix},
    {u"Abs", F, 1, 1, abs},
    {u"Sgn", F, 1, 1, sgn},
    {u"Round", F, 1, 2, round},
    {u"Sqr", F, 1, 1, sqr},
    {u"FormatNumber", F, 1, 5, formatted<FormatNumber>},
    {u"FormatCurrency", F, 1, 5, formatted<FormatCurrency>},
    {u"FormatPercent", F, 1, 5, formatted<FormatPercent>},
    {u"FormatDateTime", F, 1, 2, formatDateTime},
};

}  // namespace numberBuiltins

}  // namespace

std::span<const Builtin> numberTable() { return numberBuiltins::kTable; }

}  // namespace platform::script::builtins
