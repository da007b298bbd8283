#pragma once
// The classic conversion functions as the Parts' algorithms call them, and
// the one place where numbers become texts and texts become numbers.
//
// Rules (OLE Automation): halves round to even (CInt(2.5) = 2, CInt(-1.5) =
// -2, CByte(0.5) = 0, CCur at four decimals); 6 Overflow outside the target
// range; 13 Type mismatch for texts that are not numbers, objects, arrays and
// Error values; 94 Invalid use of Null; Boolean True is -1 as a number and
// "True"/"False" as a text; Empty is 0, "" and False.
#include "platform/base/Api.h"

#include <concepts>
#include <optional>
#include <string>

#include "platform/base/Locale.h"
#include "platform/base/Variant.h"

PLATFORM_API_BEGIN

namespace platform {

// Each conversion takes a Variant, and has fast overloads for double and
// Long (plain numbers) and for bool (True = -1). Other argument types go
// through Variant (texts, Currency, Date).
template <class B>
concept ExactBool = std::same_as<B, bool>;

Integer CInt(const Variant& v);
Integer CInt(double v);
Integer CInt(Long v);
template <ExactBool B> Integer CInt(B b) { return b ? -1 : 0; }
Long CLng(const Variant& v);
Long CLng(double v);
inline Long CLng(Long v) { return v; }
template <ExactBool B> Long CLng(B b) { return b ? -1 : 0; }
Byte CByte(const Variant& v);
Byte CByte(double v);
Byte CByte(Long v);
template <ExactBool B> Byte CByte(B b) { if (b) raise(err::Overflow); return 0; }
Single CSng(const Variant& v);
Single CSng(double v);
inline Single CSng(Long v) { return static_cast<Single>(v); }
template <ExactBool B> Single CSng(B b) { return b ? -1.0f : 0.0f; }
Double CDbl(const Variant& v);
inline Double CDbl(double v) { return v; }
inline Double CDbl(Long v) { return v; }
template <ExactBool B> Double CDbl(B b) { return b ? -1.0 : 0.0; }
Currency CCur(const Variant& v);
Currency CCur(double v);
Currency CCur(Long v);
template <ExactBool B> Currency CCur(B b) { return Currency::fromRaw(b ? -Currency::Scale : 0); }
bool CBool(const Variant& v);
inline bool CBool(double v) { return v != 0.0; }
inline bool CBool(Long v) { return v != 0; }
template <ExactBool B> bool CBool(B b) { return b; }
Text CStr(const Variant& v);
Text CStr(double v);  // 15 significant digits
Text CStr(float v);   // 7 significant digits
Text CStr(Long v);
Text CStr(Currency v);
Text CStr(Date v);
template <ExactBool B> Text CStr(B b) { return b ? Text(u"True") : Text(u"False"); }

// Number -> text with the locale's decimal separator: up to `digits`
// significant digits (15 for Double, 7 for Single), no trailing zeros,
// scientific form ("1E+20", "1,5E-07") when the decimal exponent is >= digits
// or < -4.
Text formatFloat(double v, int digits, const Locale& l = locale());
// Currency -> text: up to four decimals, no trailing zeros.
Text formatCurrency(Currency c, const Locale& l = locale());

// Text -> number, the one place where texts become numbers. Accepts
// surrounding blanks (space, tab); a leading or trailing sign, or the number
// in parentheses (negative); the locale's currency sign before or after the
// number; digits with the locale's grouping separators between digits of the
// integer part and its decimal separator; an exponent "E"/"D" with optional
// sign; and "&H"/"&O" (or "&") hexadecimal and octal forms (up to 4 hex
// digits wrap to a 16-bit value: "&HFFFF" = -1; up to 8 to a 32-bit one).
struct NumberText {
    bool negative = false;
    std::string digits;     // decimal digits without leading zeros ("" = 0)
    int64_t exponent = 0;   // value = digits * 10^exponent
    bool hexOct = false;
    int64_t hexOctValue = 0;
};
bool parseNumberText(TextView t, NumberText& out, const Locale& l = locale());
// Parse to Double / Currency (exact decimal, halves to even); raise 13 for a
// text that is not a number and 6 when the value does not fit.
double textToDouble(TextView t, const Locale& l = locale());
Currency textToCurrency(TextView t, const Locale& l = locale());
// No exception: nullopt when the text is not a number.
std::optional<double> tryTextToDouble(TextView t, const Locale& l = locale());

// Text -> date: the locale's short date (day, month and year in the locale's
// order and with its separator; one- or two-digit years through the
// two-digit window) or yyyy-mm-dd, each optionally followed by a blank and a
// time h:mm or h:mm:ss (with the locale's AM/PM designator when it has one).
// Nothing else is a date; fields out of range are not carried over.
std::optional<Date> tryTextToDate(TextView t, const Locale& l = locale());
// CDate: texts as above (13 otherwise), numbers as days (6 outside the range).
Date CDate(const Variant& v);

// IsNumeric: true for Empty, Boolean and the numeric kinds, and for texts that
// parse as a finite number with the locale; false for dates, Null, errors,
// objects and arrays.
bool IsNumeric(const Variant& v);
// IsDate: true for dates and for texts that CDate reads.
bool IsDate(const Variant& v);

}  // namespace platform

PLATFORM_API_END
