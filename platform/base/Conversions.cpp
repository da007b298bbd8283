#include "platform/base/Conversions.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "platform/base/DateTime.h"
#include "platform/base/Rounding.h"

namespace platform {

namespace {

__extension__ typedef __int128 i128;

bool isBlank(char16_t c) { return c == u' ' || c == u'\t'; }
bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

}  // namespace

// ---------------------------------------------------------------- parsing

bool parseNumberText(TextView t, NumberText& out, const Locale& l) {
    out = NumberText{};
    size_t i = 0, n = t.size();
    while (i < n && isBlank(t[i])) ++i;
    while (n > i && isBlank(t[n - 1])) --n;
    if (i == n) return false;

    // "&H..." / "&O..." / "&..." (octal). No sign, as the classic forms.
    if (t[i] == u'&') {
        ++i;
        int base = 8;
        if (i < n && (t[i] == u'H' || t[i] == u'h')) { base = 16; ++i; }
        else if (i < n && (t[i] == u'O' || t[i] == u'o')) { ++i; }
        if (i == n) return false;
        uint64_t value = 0;
        for (; i < n; ++i) {
            int d = hexDigitValue(t[i]);
            if (d < 0 || d >= base) return false;
            value = value * base + d;
            if (value > 0xFFFFFFFFull) return false;
        }
        out.hexOct = true;
        if (value <= 0xFFFF) out.hexOctValue = static_cast<int16_t>(static_cast<uint16_t>(value));
        else out.hexOctValue = static_cast<int32_t>(static_cast<uint32_t>(value));
        return true;
    }

    // Decorations before the number: one sign or an opening parenthesis and
    // the locale's currency sign, in either order.
    const Text& cur = l.currencySign;
    auto atCurrency = [&](size_t k) { return !cur.empty() && t.substr(k, std::min(n - k, cur.size())) == cur; };
    auto skipBlanks = [&] { while (i < n && isBlank(t[i])) ++i; };
    bool sign = false, paren = false, currency = false;
    for (;;) {
        if (!sign && !paren && i < n && (t[i] == u'+' || t[i] == u'-')) {
            sign = true;
            out.negative = t[i] == u'-';
            ++i;
        } else if (!sign && !paren && i < n && t[i] == u'(') {
            paren = true;
            out.negative = true;
            ++i;
        } else if (!currency && i < n && atCurrency(i)) {
            currency = true;
            i += cur.size();
            skipBlanks();  // "€ 5", but no blank between a sign and the digits
        } else {
            break;
        }
    }
    bool anyDigit = false;
    int64_t exponent = 0;
    std::string digits;
    // Grouping separators may stand anywhere between digits of the integer
    // part, as the Automation parser accepts them ("1.2.3" is 123 in de-DE).
    for (; i < n; ++i) {
        if (isDigit(t[i])) {
            anyDigit = true;
            if (!digits.empty() || t[i] != u'0') digits.push_back(static_cast<char>(t[i]));
        } else if (t[i] == l.groupingSeparator && t[i] != l.decimalSeparator && anyDigit && i + 1 < n &&
                   isDigit(t[i + 1])) {
            continue;
        } else {
            break;
        }
    }
    if (i < n && t[i] == l.decimalSeparator) {
        ++i;
        for (; i < n && isDigit(t[i]); ++i) {
            anyDigit = true;
            if (!digits.empty() || t[i] != u'0') digits.push_back(static_cast<char>(t[i]));
            --exponent;
        }
    }
    if (!anyDigit) return false;
    if (i < n && (t[i] == u'E' || t[i] == u'e' || t[i] == u'D' || t[i] == u'd')) {
        ++i;
        bool expNeg = false;
        if (i < n && (t[i] == u'+' || t[i] == u'-')) {
            expNeg = t[i] == u'-';
            ++i;
        }
        if (i == n || !isDigit(t[i])) return false;
        int64_t e = 0;
        for (; i < n && isDigit(t[i]); ++i) {
            if (e < 100000) e = e * 10 + (t[i] - u'0');
        }
        exponent += expNeg ? -e : e;
    }
    // Decorations after the number: the currency sign, a trailing sign or
    // the closing parenthesis.
    skipBlanks();
    for (;;) {
        if (!currency && i < n && atCurrency(i)) {
            currency = true;
            i += cur.size();
        } else if (!sign && !paren && i < n && (t[i] == u'+' || t[i] == u'-')) {
            sign = true;
            out.negative = t[i] == u'-';
            ++i;
        } else if (paren && i < n && t[i] == u')') {
            paren = false;
            sign = true;  // nothing more may follow but a currency sign
            ++i;
        } else {
            break;
        }
        skipBlanks();
    }
    if (paren || i != n) return false;
    // Trailing zeros of the digits move into the exponent.
    while (!digits.empty() && digits.back() == '0') {
        digits.pop_back();
        ++exponent;
    }
    out.exponent = digits.empty() ? 0 : exponent;
    out.digits = std::move(digits);
    return true;
}

std::optional<double> tryTextToDouble(TextView t, const Locale& l) {
    NumberText nt;
    if (!parseNumberText(t, nt, l)) return std::nullopt;
    if (nt.hexOct) return static_cast<double>(nt.hexOctValue);
    if (nt.digits.empty()) return nt.negative ? -0.0 : 0.0;
    int64_t magnitude = static_cast<int64_t>(nt.digits.size()) + nt.exponent;  // 10^(magnitude-1) <= |v|
    if (magnitude > 400) return nt.negative ? -HUGE_VAL : HUGE_VAL;
    if (magnitude < -400) return nt.negative ? -0.0 : 0.0;
    std::string s = nt.digits + "e" + std::to_string(nt.exponent);
    double v = 0;
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    if (r.ec == std::errc::result_out_of_range) v = nt.exponent < 0 ? 0.0 : HUGE_VAL;
    return nt.negative ? -v : v;
}

namespace {

// A run of 1..maxDigits decimal digits at i.
bool readNumber(TextView t, size_t& i, int maxDigits, int& value, int& count) {
    value = 0;
    count = 0;
    while (i < t.size() && isDigit(t[i]) && count < maxDigits) {
        value = value * 10 + (t[i] - u'0');
        ++i;
        ++count;
    }
    return count > 0 && !(i < t.size() && isDigit(t[i]));
}

bool startsWithFolded(TextView t, size_t i, TextView word) {
    if (word.empty() || t.size() - i < word.size()) return false;
    for (size_t k = 0; k < word.size(); ++k)
        if (detail::foldAnsi(t[i + k]) != detail::foldAnsi(word[k])) return false;
    return true;
}

// "h:mm" or "h:mm:ss" with an optional AM/PM designator; the whole rest of t.
bool readTime(TextView t, size_t i, const Locale& l, int& seconds) {
    int h = 0, m = 0, s = 0, c = 0;
    const TextView sep = l.timeSeparator.empty() ? TextView(u":") : TextView(l.timeSeparator);
    if (!readNumber(t, i, 2, h, c)) return false;
    if (t.substr(i, sep.size()) != sep) return false;
    i += sep.size();
    if (!readNumber(t, i, 2, m, c) || c != 2) return false;
    if (t.substr(i, sep.size()) == sep) {
        i += sep.size();
        if (!readNumber(t, i, 2, s, c) || c != 2) return false;
    }
    while (i < t.size() && isBlank(t[i])) ++i;
    if (i < t.size()) {
        bool am = startsWithFolded(t, i, l.amDesignator);
        bool pm = !am && startsWithFolded(t, i, l.pmDesignator);
        if (!am && !pm) return false;
        i += am ? l.amDesignator.size() : l.pmDesignator.size();
        if (i != t.size() || h < 1 || h > 12) return false;
        h = h % 12 + (pm ? 12 : 0);
    }
    if (h > 23 || m > 59 || s > 59) return false;
    seconds = h * 3600 + m * 60 + s;
    return true;
}

int daysIn(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

int windowedYear(int year, int digits, const Locale& l) {
    if (digits > 2) return year;
    int y = (l.twoDigitYearMax / 100) * 100 + year;
    return y > l.twoDigitYearMax ? y - 100 : y;
}

}  // namespace

std::optional<Date> tryTextToDate(TextView t, const Locale& l) {
    size_t i = 0, n = t.size();
    while (i < n && isBlank(t[i])) ++i;
    while (n > i && isBlank(t[n - 1])) --n;
    t = t.substr(0, n);
    int v[3] = {}, c[3] = {};
    int year = 0, month = 0, day = 0;
    size_t start = i;
    // yyyy-mm-dd
    if (readNumber(t, i, 4, v[0], c[0]) && c[0] == 4 && i < n && t[i] == u'-') {
        ++i;
        if (!readNumber(t, i, 2, v[1], c[1]) || i >= n || t[i] != u'-') return std::nullopt;
        ++i;
        if (!readNumber(t, i, 2, v[2], c[2])) return std::nullopt;
        year = v[0];
        month = v[1];
        day = v[2];
    } else {
        i = start;
        const TextView sep = l.dateSeparator;
        if (sep.empty()) return std::nullopt;
        for (int k = 0; k < 3; ++k) {
            if (k > 0) {
                if (t.substr(i, sep.size()) != sep) return std::nullopt;
                i += sep.size();
            }
            if (!readNumber(t, i, 4, v[k], c[k])) return std::nullopt;
        }
        int yi = 2, mi = 1, di = 0;
        if (l.dateOrder == DateOrder::MDY) { mi = 0; di = 1; }
        if (l.dateOrder == DateOrder::YMD) { yi = 0; mi = 1; di = 2; }
        if (c[mi] > 2 || c[di] > 2 || c[yi] == 3) return std::nullopt;
        year = windowedYear(v[yi], c[yi], l);
        month = v[mi];
        day = v[di];
    }
    int seconds = 0;
    if (i < n) {
        if (!isBlank(t[i])) return std::nullopt;
        while (i < n && isBlank(t[i])) ++i;
        if (!readTime(t, i, l, seconds)) return std::nullopt;
    }
    if (year < 100 || year > 9999 || month < 1 || month > 12 || day < 1 || day > daysIn(year, month))
        return std::nullopt;
    return makeDate(dayNumberOf(year, month, day), seconds);
}

Date CDate(const Variant& v) { return v.toDate(); }

bool IsNumeric(const Variant& v) {
    switch (v.type()) {
    case VarType::Empty: case VarType::Boolean: case VarType::Integer: case VarType::Long:
    case VarType::Byte: case VarType::Single: case VarType::Double: case VarType::Currency:
        return true;
    case VarType::String: {
        auto d = tryTextToDouble(v.text());
        return d && std::isfinite(*d);
    }
    default: return false;
    }
}

bool IsDate(const Variant& v) {
    if (v.type() == VarType::Date) return true;
    if (v.type() == VarType::String) return tryTextToDate(v.text()).has_value();
    return false;
}

double textToDouble(TextView t, const Locale& l) {
    auto v = tryTextToDouble(t, l);
    if (!v) raise(err::TypeMismatch);
    if (!std::isfinite(*v)) raise(err::Overflow);
    return *v;
}

Currency textToCurrency(TextView t, const Locale& l) {
    NumberText nt;
    if (!parseNumberText(t, nt, l)) raise(err::TypeMismatch);
    if (nt.hexOct) return Currency::fromLong(nt.hexOctValue);
    if (nt.digits.empty()) return Currency();
    // raw = digits * 10^(exponent + 4), rounded halves to even.
    int64_t shift = nt.exponent + 4;
    const std::string& d = nt.digits;
    int64_t keep = static_cast<int64_t>(d.size()) + shift;  // digits before the rounding point
    if (keep > 20) raise(err::Overflow);
    i128 raw = 0;
    if (shift >= 0) {
        for (char c : d) raw = raw * 10 + (c - '0');
        for (int64_t k = 0; k < shift; ++k) raw *= 10;
    } else {
        for (int64_t k = 0; k < keep; ++k) raw = raw * 10 + (d[k] - '0');
        // The first dropped digit and whether anything non-zero follows it.
        int first = keep >= 0 ? d[keep] - '0' : 0;
        bool rest = false;
        for (size_t k = static_cast<size_t>(std::max<int64_t>(keep + 1, 0)); k < d.size(); ++k) rest |= d[k] != '0';
        if (keep < 0) rest = true;  // digits exist, all below the first dropped position
        if (first > 5 || (first == 5 && (rest || (raw % 2) != 0))) ++raw;
    }
    if (nt.negative) raw = -raw;
    if (raw > INT64_MAX || raw < INT64_MIN) raise(err::Overflow);
    return Currency::fromRaw(static_cast<int64_t>(raw));
}

// ------------------------------------------------------------- formatting

Text formatFloat(double v, int digits, const Locale& l) {
    if (std::isnan(v)) return u"NaN";
    if (std::isinf(v)) return v < 0 ? u"-Inf" : u"Inf";
    if (v == 0.0) return u"0";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*e", digits - 1, v);
    std::string s(buf);
    bool negative = s[0] == '-';
    if (negative) s.erase(0, 1);
    size_t ePos = s.find('e');
    int exponent = std::stoi(s.substr(ePos + 1));
    std::string mant;
    for (size_t k = 0; k < ePos; ++k)
        if (s[k] != '.') mant.push_back(s[k]);
    while (mant.size() > 1 && mant.back() == '0') mant.pop_back();

    std::string out;
    char sep = '\x01';  // placeholder for the locale's separator
    if (exponent >= digits || exponent < -4) {
        out.push_back(mant[0]);
        if (mant.size() > 1) {
            out.push_back(sep);
            out += mant.substr(1);
        }
        char eb[16];
        std::snprintf(eb, sizeof eb, "E%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
        out += eb;
    } else if (exponent >= 0) {
        if (static_cast<int>(mant.size()) <= exponent + 1) {
            out = mant + std::string(exponent + 1 - mant.size(), '0');
        } else {
            out = mant.substr(0, exponent + 1) + sep + mant.substr(exponent + 1);
        }
    } else {
        out = std::string("0") + sep + std::string(-exponent - 1, '0') + mant;
    }
    Text r;
    if (negative) r.push_back(u'-');
    for (char c : out) r.push_back(c == sep ? l.decimalSeparator : static_cast<char16_t>(c));
    return r;
}

Text formatCurrency(Currency c, const Locale& l) {
    int64_t raw = c.raw();
    bool negative = raw < 0;
    uint64_t mag = negative ? 0 - static_cast<uint64_t>(raw) : static_cast<uint64_t>(raw);
    std::string s = std::to_string(mag / 10000);
    uint64_t frac = mag % 10000;
    Text r;
    if (negative) r.push_back(u'-');
    r += fromUtf8(s);
    if (frac != 0) {
        char fb[8];
        std::snprintf(fb, sizeof fb, "%04u", static_cast<unsigned>(frac));
        std::string f(fb);
        while (f.back() == '0') f.pop_back();
        r.push_back(l.decimalSeparator);
        r += fromUtf8(f);
    }
    return r;
}

// ------------------------------------------------------------ conversions

namespace {

template <class T>
T roundToIntegral(double v, double lo, double hi) {
    if (std::isnan(v)) raise(err::Overflow);
    double r = detail::roundHalfEven(v);
    if (r < lo || r > hi) raise(err::Overflow);
    return static_cast<T>(r);
}

}  // namespace

Integer CInt(const Variant& v) { return v.toInteger(); }
Integer CInt(double v) { return roundToIntegral<Integer>(v, INT16_MIN, INT16_MAX); }
Integer CInt(Long v) {
    if (v < INT16_MIN || v > INT16_MAX) raise(err::Overflow);
    return static_cast<Integer>(v);
}
Long CLng(const Variant& v) { return v.toLong(); }
Long CLng(double v) { return roundToIntegral<Long>(v, INT32_MIN, INT32_MAX); }
Byte CByte(const Variant& v) { return v.toByte(); }
Byte CByte(double v) { return roundToIntegral<Byte>(v, 0, 255); }
Byte CByte(Long v) {
    if (v < 0 || v > 255) raise(err::Overflow);
    return static_cast<Byte>(v);
}
Single CSng(const Variant& v) { return v.toSingle(); }
Single CSng(double v) {
    if (std::isfinite(v) && std::fabs(v) > 3.4028234663852886e38) raise(err::Overflow);
    return static_cast<Single>(v);
}
Double CDbl(const Variant& v) { return v.toDouble(); }
Currency CCur(const Variant& v) { return v.toCurrency(); }
Currency CCur(double v) { return Currency::fromDouble(v); }
Currency CCur(Long v) { return Currency::fromLong(v); }
bool CBool(const Variant& v) { return v.toBool(); }
Text CStr(const Variant& v) { return v.toText(); }
Text CStr(double v) { return formatFloat(v, 15); }
Text CStr(float v) { return formatFloat(v, 7); }
Text CStr(Long v) { return fromUtf8(std::to_string(v)); }
Text CStr(Currency v) { return formatCurrency(v); }
Text CStr(Date v) { return dateToText(v); }

}  // namespace platform
