// The constants of the language. They read like numbers and texts of their
// own type and cannot be assigned (501). Besides those label scripts use
// with the built-in functions (compare modes, MsgBox styles and answers,
// VarType numbers, date formats, days of the week, tristates, first weeks)
// the table has the other standard texts and colours, so that a script
// that names one gets its value rather than Empty.
#include "platform/script/builtins/BuiltinsInternal.h"

namespace platform::script::builtins {

namespace {

template <Long N>
Variant number(Engine&, Args) {
    return Variant(N);
}

template <char16_t... C>
Variant text(Engine&, Args) {
    static const char16_t chars[] = {C..., 0};
    return Variant(Text(chars, sizeof...(C)));
}

constexpr auto K = Builtin::Constant;

// Each file of builtins names its table alike.
namespace constantBuiltins {

const Builtin kTable[] = {
    {u"vbCrLf", K, 0, 0, text<u'\r', u'\n'>},
    {u"vbNewLine", K, 0, 0, text<u'\r', u'\n'>},
    {u"vbCr", K, 0, 0, text<u'\r'>},
    {u"vbLf", K, 0, 0, text<u'\n'>},
    {u"vbTab", K, 0, 0, text<u'\t'>},
    {u"vbNullString", K, 0, 0, text<>},
    {u"vbNullChar", K, 0, 0, text<u'\0'>},
    {u"vbFormFeed", K, 0, 0, text<u'\f'>},
    {u"vbVerticalTab", K, 0, 0, text<u'\v'>},

    {u"vbBinaryCompare", K, 0, 0, number<0>},
    {u"vbTextCompare", K, 0, 0, number<1>},

    {u"vbOKOnly", K, 0, 0, number<0>},
    {u"vbOKCancel", K, 0, 0, number<1>},
    {u"vbAbortRetryIgnore", K, 0, 0, number<2>},
    {u"vbYesNoCancel", K, 0, 0, number<3>},
    {u"vbYesNo", K, 0, 0, number<4>},
    {u"vbRetryCancel", K, 0, 0, number<5>},
    {u"vbCritical", K, 0, 0, number<16>},
    {u"vbQuestion", K, 0, 0, number<32>},
    {u"vbExclamation", K, 0, 0, number<48>},
    {u"vbInformation", K, 0, 0, number<64>},
    {u"vbDefaultButton1", K, 0, 0, number<0>},
    {u"vbDefaultButton2", K, 0, 0, number<256>},
    {u"vbDefaultButton3", K, 0, 0, number<512>},
    {u"vbDefaultButton4", K, 0, 0, number<768>},
    {u"vbApplicationModal", K, 0, 0, number<0>},
    {u"vbSystemModal", K, 0, 0, number<4096>},
    {u"vbOK", K, 0, 0, number<1>},
    {u"vbCancel", K, 0, 0, number<2>},
    {u"vbAbort", K, 0, 0, number<3>},
    {u"vbRetry", K, 0, 0, number<4>},
    {u"vbIgnore", K, 0, 0, number<5>},
    {u"vbYes", K, 0, 0, number<6>},
    {u"vbNo", K, 0, 0, number<7>},

    {u"vbEmpty", K, 0, 0, number<0>},
    {u"vbNull", K, 0, 0, number<1>},
    {u"vbInteger", K, 0, 0, number<2>},
    {u"vbLong", K, 0, 0, number<3>},
    {u"vbSingle", K, 0, 0, number<4>},
    {u"vbDouble", K, 0, 0, number<5>},
    {u"vbCurrency", K, 0, 0, number<6>},
    {u"vbDate", K, 0, 0, number<7>},
    {u"vbString", K, 0, 0, number<8>},
    {u"vbObject", K, 0, 0, number<9>},
    {u"vbError", K, 0, 0, number<10>},
    {u"vbBoolean", K, 0, 0, number<11>},
    {u"vbVariant", K, 0, 0, number<12>},
    {u"vbDataObject", K, 0, 0, number<13>},
    {u"vbDecimal", K, 0, 0, number<14>},
    {u"vbByte", K, 0, 0, number<17>},
    {u"vbArray", K, 0, 0, number<8192>},

    {u"vbGeneralDate", K, 0, 0, number<0>},
    {u"vbLongDate", K, 0, 0, number<1>},
    {u"vbShortDate", K, 0, 0, number<2>},
    {u"vbLongTime", K, 0, 0, number<3>},
    {u"vbShortTime", K, 0, 0, number<4>},

    {u"vbUseSystemDayOfWeek", K, 0, 0, number<0>},
    {u"vbSunday", K, 0, 0, number<1>},
    {u"vbMonday", K, 0, 0, number<2>},
    {u"vbTuesday", K, 0, 0, number<3>},
    {u"vbWednesday", K, 0, 0, number<4>},
    {u"vbThursday", K, 0, 0, number<5>},
    {u"vbFriday", K, 0, 0, number<6>},
    {u"vbSaturday", K, 0, 0, number<7>},
    {u"vbUseSystem", K, 0, 0, number<0>},
    {u"vbFirstJan1", K, 0, 0, number<1>},
    {u"vbFirstFourDays", K, 0, 0, number<2>},
    {u"vbFirstFullWeek", K, 0, 0, number<3>},

    {u"vbUseDefault", K, 0, 0, number<-2>},
    {u"vbTrue", K, 0, 0, number<-1>},
    {u"vbFalse", K, 0, 0, number<0>},

    {u"vbBlack", K, 0, 0, number<0x000000>},
    {u"vbRed", K, 0, 0, number<0x0000FF>},
    {u"vbGreen", K, 0, 0, number<0x00FF00>},
    {u"vbYellow", K, 0, 0, number<0x00FFFF>},
    {u"vbBlue", K, 0, 0, number<0xFF0000>},
    {u"vbMagenta", K, 0, 0, number<0xFF00FF>},
    {u"vbCyan", K, 0, 0, number<0xFFFF00>},
    {u"vbWhite", K, 0, 0, number<0xFFFFFF>},

    {u"vbObjectError", K, 0, 0, number<-2147221504>},
};

}  // namespace constantBuiltins

}  // namespace

std::span<const Builtin> constantTable() { return constantBuiltins::kTable; }

}  // namespace platform::script::builtins
