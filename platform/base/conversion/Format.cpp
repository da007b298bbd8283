#include "platform/base/conversion/Format.h"

#include <cmath>
#include <string>
#include <vector>

#include "platform/base/conversion/Conversions.h"
#include "platform/base/conversion/DigitsInternal.h"
#include "platform/base/values/Rounding.h"

namespace platform {

namespace {

// ------------------------------------------------------------ decimal value

// |value| = 0.d1d2d3... * 10^point; digits without leading or trailing zeros
// ("" is zero). Formatting works on these decimal digits so that rounding
// sees 2.675 as the text "2.675" rather than its binary neighbour.
struct Decimal {
    bool negative = false;
    std::string digits;
    int point = 0;

    bool isZero() const { return digits.empty(); }
    void normalise() {
        size_t lead = digits.find_first_not_of('0');
        if (lead == std::string::npos) {
            digits.clear();
            point = 0;
            return;
        }
        digits.erase(0, lead);
        point -= static_cast<int>(lead);
        while (!digits.empty() && digits.back() == '0') digits.pop_back();
    }
    // Rounds to `fraction` decimals, halves away from zero.
    void round(int fraction) {
        if (digits.empty()) return;
        int keep = point + fraction;
        if (keep >= static_cast<int>(digits.size())) return;
        if (keep < 0) {
            digits.clear();
            point = 0;
            return;
        }
        bool up = digits[keep] >= '5';
        digits.resize(keep);
        if (up) {
            int k = keep - 1;
            while (k >= 0 && digits[k] == '9') digits[k--] = '0';
            if (k >= 0) {
                ++digits[k];
            } else {
                digits.insert(digits.begin(), '1');
                ++point;
            }
        }
        normalise();
    }
    // The digits before the decimal point ("" when there are none).
    std::string integerDigits() const {
        if (point <= 0) return {};
        std::string s = digits.substr(0, std::min<size_t>(digits.size(), point));
        s.append(point - s.size(), '0');
        return s;
    }
    char fractionDigit(int k) const {
        int index = point + k;
        return index >= 0 && index < static_cast<int>(digits.size()) ? digits[index] : '0';
    }
};

Decimal decimalOfInteger(int64_t v) {
    Decimal d;
    d.negative = v < 0;
    uint64_t mag = v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
    d.digits = detail::decimalDigits(mag);
    d.point = static_cast<int>(d.digits.size());
    d.normalise();
    return d;
}

Decimal decimalOfDouble(double v, int significant) {
    Decimal d;
    if (!std::isfinite(v)) raise(err::Overflow);
    if (v == 0.0) return d;
    detail::SignificantDigits s = detail::significantDigits(v, significant);
    d.negative = s.negative;
    d.digits = std::move(s.digits);
    d.point = s.exponent + 1;
    d.normalise();
    return d;
}

Decimal decimalOfCurrency(Currency c) {
    Decimal d = decimalOfInteger(c.raw());
    if (!d.isZero()) d.point -= 4;
    return d;
}

bool isNumberKind(VarType t) {
    switch (t) {
    case VarType::Empty: case VarType::Boolean: case VarType::Integer: case VarType::Long:
    case VarType::Byte: case VarType::Single: case VarType::Double: case VarType::Currency:
        return true;
    default: return false;
    }
}

// The decimal digits of a number, a date or a numeric text (13 otherwise).
Decimal decimalOf(const Variant& v) {
    switch (v.type()) {
    case VarType::Empty: return {};
    case VarType::Boolean: return decimalOfInteger(v.toBool() ? -1 : 0);
    case VarType::Integer: case VarType::Long: case VarType::Byte: return decimalOfInteger(v.toLong());
    case VarType::Single: return decimalOfDouble(v.toSingle(), 7);
    case VarType::Currency: return decimalOfCurrency(v.toCurrency());
    case VarType::Null: raise(err::InvalidUseOfNull);
    default: return decimalOfDouble(v.toDouble(), 15);
    }
}

char16_t lower(char16_t c) { return detail::foldAnsi(c); }

// ------------------------------------------------------------ pattern scan

// Splits a pattern at ";" outside quotes and escapes.
std::vector<TextView> splitSections(TextView p) {
    std::vector<TextView> out;
    size_t start = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        if (p[i] == u'\\') {
            ++i;
        } else if (p[i] == u'"') {
            size_t j = p.find(u'"', i + 1);
            i = j == TextView::npos ? p.size() : j;
        } else if (p[i] == u';') {
            out.push_back(p.substr(start, i - start));
            start = i + 1;
        }
    }
    out.push_back(p.substr(std::min(start, p.size())));
    return out;
}

struct PatternKind {
    bool digits = false;  // 0 #
    bool text = false;    // @ & < > !
    bool date = false;    // date and time letters
};

PatternKind classify(TextView p) {
    PatternKind k;
    for (size_t i = 0; i < p.size(); ++i) {
        char16_t c = p[i];
        if (c == u'\\') { ++i; continue; }
        if (c == u'"') {
            size_t j = p.find(u'"', i + 1);
            i = j == TextView::npos ? p.size() : j;
            continue;
        }
        switch (lower(c)) {
        case u'0': case u'#': k.digits = true; break;
        case u'@': case u'&': case u'<': case u'>': case u'!': k.text = true; break;
        case u'd': case u'm': case u'y': case u'h': case u'n': case u's': case u'w': case u'q': case u'c':
            k.date = true;
            break;
        case u't':
            if (p.substr(i, 5).size() == 5 && lower(p[i + 4]) == u't') k.date = true;
            break;
        default: break;
        }
    }
    return k;
}

// ---------------------------------------------------------- number patterns

enum class ItemKind { Literal, Digit, Point, Exponent };
enum class Part { Integer, Fraction, Exponent };

struct Item {
    ItemKind kind = ItemKind::Literal;
    Text literal{};    // Literal
    char16_t ch = 0;   // Digit: '0' or '#'; Exponent: 'E' or 'e'
    char16_t sign = 0; // Exponent: '+' or '-'
    Part part = Part::Integer;
};

Item item(ItemKind kind, TextView literal = {}) {
    Item it;
    it.kind = kind;
    it.literal = Text(literal);
    return it;
}

struct NumberSection {
    std::vector<Item> items;
    int intCount = 0, fracCount = 0;
    bool grouping = false;
    int thousandsScale = 0;
    bool percent = false;
    bool scientific = false;
};

NumberSection parseNumberSection(TextView p) {
    NumberSection s;
    Part part = Part::Integer;
    auto literal = [&](TextView t) {
        if (!s.items.empty() && s.items.back().kind == ItemKind::Literal) s.items.back().literal += t;
        else s.items.push_back(item(ItemKind::Literal, t));
    };
    for (size_t i = 0; i < p.size(); ++i) {
        char16_t c = p[i];
        if (c == u'\\') {
            if (i + 1 < p.size()) literal(p.substr(++i, 1));
        } else if (c == u'"') {
            size_t j = p.find(u'"', i + 1);
            if (j == TextView::npos) j = p.size();
            literal(p.substr(i + 1, j - i - 1));
            i = j;
        } else if (c == u'0' || c == u'#') {
            Item it = item(ItemKind::Digit);
            it.ch = c;
            it.part = part;
            s.items.push_back(it);
            if (part == Part::Integer) ++s.intCount;
            else if (part == Part::Fraction) ++s.fracCount;
        } else if (c == u'.' && part == Part::Integer) {
            s.items.push_back(item(ItemKind::Point));
            part = Part::Fraction;
        } else if (c == u',' && part == Part::Integer && s.intCount > 0) {
            size_t j = i;
            while (j < p.size() && p[j] == u',') ++j;
            if (j < p.size() && (p[j] == u'0' || p[j] == u'#')) s.grouping = true;
            else s.thousandsScale += static_cast<int>(j - i);
            i = j - 1;
        } else if (c == u'%') {
            s.percent = true;
            literal(u"%");
        } else if ((c == u'E' || c == u'e') && !s.scientific && part != Part::Exponent && i + 1 < p.size() &&
                   (p[i + 1] == u'+' || p[i + 1] == u'-') && s.intCount + s.fracCount > 0) {
            Item it = item(ItemKind::Exponent);
            it.ch = c;
            it.sign = p[i + 1];
            s.items.push_back(it);
            s.scientific = true;
            part = Part::Exponent;
            ++i;
        } else {
            literal(p.substr(i, 1));
        }
    }
    return s;
}

// Writes the digits of a whole number over `count` placeholders: the first
// placeholder takes any surplus digits, "0" placeholders from the first one
// on show zeros, "#" ones nothing.
class WholeWriter {
public:
    WholeWriter(std::string digits, const std::vector<char16_t>& placeholders, bool grouping, char16_t separator)
        : grouping_(grouping), separator_(separator) {
        int count = static_cast<int>(placeholders.size());
        int forced = 0;
        for (int k = 0; k < count; ++k)
            if (placeholders[k] == u'0') { forced = count - k; break; }
        if (static_cast<int>(digits.size()) < forced) digits.insert(0, forced - digits.size(), '0');
        digits_ = std::move(digits);
        count_ = count;
    }
    // Output for placeholder k (0-based); k < 0 writes all digits at once.
    void write(Text& out, int k) {
        int n = static_cast<int>(digits_.size());
        int from, to;
        if (k < 0) {
            from = 0;
            to = n;
        } else {
            to = n - (count_ - 1 - k);
            from = k == 0 ? 0 : to - 1;
        }
        for (int idx = std::max(from, 0); idx < to; ++idx) {
            out.push_back(static_cast<char16_t>(digits_[idx]));
            if (grouping_ && idx < n - 1 && (n - 1 - idx) % 3 == 0) out.push_back(separator_);
        }
    }

private:
    std::string digits_;
    int count_ = 0;
    bool grouping_;
    char16_t separator_;
};

Text formatNumberSection(Decimal v, TextView pattern, const Locale& l) {
    NumberSection s = parseNumberSection(pattern);
    if (!v.isZero()) {
        if (s.percent) v.point += 2;
        v.point -= 3 * s.thousandsScale;
    }
    int exponent = 0;
    if (s.scientific) {
        if (!v.isZero()) {
            exponent = v.point - s.intCount;
            v.point = s.intCount;
            v.round(s.fracCount);
            if (v.point > s.intCount) {
                ++exponent;
                v.point = s.intCount;
            }
        }
    } else {
        v.round(s.fracCount);
    }

    std::vector<char16_t> intPh, expPh;
    for (const Item& it : s.items) {
        if (it.kind != ItemKind::Digit) continue;
        if (it.part == Part::Integer) intPh.push_back(it.ch);
        if (it.part == Part::Exponent) expPh.push_back(it.ch);
    }
    WholeWriter whole(v.integerDigits(), intPh, s.grouping, l.groupingSeparator);
    WholeWriter exp(exponent == 0 ? std::string() : detail::decimalDigits(static_cast<uint64_t>(std::abs(exponent))),
                    expPh, false, 0);

    // Fraction digits shown: up to the last "0" placeholder or the last
    // non-zero digit, whichever is further right.
    int shownFraction = 0;
    {
        int k = 0;
        for (const Item& it : s.items) {
            if (it.kind != ItemKind::Digit || it.part != Part::Fraction) continue;
            if (it.ch == u'0' || v.fractionDigit(k) != '0') shownFraction = k + 1;
            ++k;
        }
    }

    Text out;
    bool wholeWritten = s.intCount > 0;
    int intIndex = 0, fracIndex = 0, expIndex = 0;
    for (const Item& it : s.items) {
        switch (it.kind) {
        case ItemKind::Literal: out += it.literal; break;
        case ItemKind::Point:
            if (!wholeWritten) { whole.write(out, -1); wholeWritten = true; }
            out.push_back(l.decimalSeparator);
            break;
        case ItemKind::Exponent:
            if (!wholeWritten) { whole.write(out, -1); wholeWritten = true; }
            out.push_back(it.ch);
            if (exponent < 0) out.push_back(u'-');
            else if (it.sign == u'+') out.push_back(u'+');
            break;
        case ItemKind::Digit:
            if (it.part == Part::Integer) {
                whole.write(out, intIndex++);
            } else if (it.part == Part::Fraction) {
                if (fracIndex < shownFraction) out.push_back(static_cast<char16_t>(v.fractionDigit(fracIndex)));
                ++fracIndex;
            } else {
                exp.write(out, expIndex++);
            }
            break;
        }
    }
    if (!wholeWritten) whole.write(out, -1);
    return out;
}

Text formatNumber(const Decimal& value, TextView pattern, const Locale& l) {
    std::vector<TextView> sections = splitSections(pattern);
    Decimal v = value;
    v.negative = false;
    if (value.negative && !value.isZero()) {
        if (sections.size() >= 2 && !sections[1].empty()) return formatNumberSection(v, sections[1], l);
        return Text(u"-").append(formatNumberSection(v, sections[0], l));
    }
    if (value.isZero() && sections.size() >= 3 && !sections[2].empty())
        return formatNumberSection(v, sections[2], l);
    return formatNumberSection(v, sections[0], l);
}

// ------------------------------------------------------------ date patterns

void appendFormatNumber(Text& out, int64_t value, int width) {
    if (value < 0) out.push_back(u'-');
    for (char c : detail::decimalDigits(value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value), width))
        out.push_back(static_cast<char16_t>(c));
}

int resolveFormatFirstDay(int firstDayOfWeek, const Locale& l) {
    if (firstDayOfWeek == vbUseSystemDayOfWeek) return l.firstDayOfWeek;
    if (firstDayOfWeek < 1 || firstDayOfWeek > 7) raise(err::InvalidProcedureCall);
    return firstDayOfWeek;
}

int weekdayOf(int64_t dayNumber, int firstDay) {
    int64_t sundayBased = ((dayNumber + 6) % 7 + 7) % 7 + 1;  // 1899-12-30 was a Saturday
    return static_cast<int>(((sundayBased - firstDay) % 7 + 7) % 7) + 1;
}

// The first day of week 1 of a year.
int64_t firstWeekStart(int year, int firstDay, int firstWeek) {
    int64_t jan1 = dayNumberOf(year, 1, 1);
    int wd = weekdayOf(jan1, firstDay);
    int64_t start = jan1 - (wd - 1);
    if (firstWeek == vbFirstFourDays && 8 - wd < 4) start += 7;
    if (firstWeek == vbFirstFullWeek && wd != 1) start += 7;
    return start;
}

int weekOfYear(const DateParts& p, int firstDay, int firstWeek) {
    int64_t start = firstWeekStart(p.year, firstDay, firstWeek);
    if (p.dayNumber < start) start = firstWeekStart(p.year - 1, firstDay, firstWeek);
    return static_cast<int>((p.dayNumber - start) / 7 + 1);
}

bool matchFolded(TextView p, size_t i, TextView word) {
    if (p.size() - i < word.size()) return false;
    for (size_t k = 0; k < word.size(); ++k)
        if (lower(p[i + k]) != word[k]) return false;
    return true;
}

Text formatDate(Date d, TextView pattern, int firstDayOfWeek, int firstWeekOfYear, const Locale& l) {
    pattern = splitSections(pattern)[0];
    DateParts p = splitDate(d);
    int firstDay = resolveFormatFirstDay(firstDayOfWeek, l);
    int firstWeek = firstWeekOfYear == vbUseSystem ? l.firstWeekOfYear : firstWeekOfYear;
    if (firstWeek < 1 || firstWeek > 3) raise(err::InvalidProcedureCall);

    bool twelveHour = false;
    for (size_t i = 0; i < pattern.size(); ++i)
        if (matchFolded(pattern, i, u"am/pm") || matchFolded(pattern, i, u"a/p") || matchFolded(pattern, i, u"ampm"))
            twelveHour = true;

    Text out;
    bool afterHour = false;  // the last date part written was an hour
    size_t i = 0;
    while (i < pattern.size()) {
        char16_t c = pattern[i];
        if (c == u'\\') {
            if (i + 1 < pattern.size()) out.push_back(pattern[i + 1]);
            i += 2;
            continue;
        }
        if (c == u'"') {
            size_t j = pattern.find(u'"', i + 1);
            if (j == TextView::npos) j = pattern.size();
            out += pattern.substr(i + 1, j - i - 1);
            i = j + 1;
            continue;
        }
        if (matchFolded(pattern, i, u"am/pm")) {
            out += pattern.substr(p.hour < 12 ? i : i + 3, 2);
            i += 5;
            continue;
        }
        if (matchFolded(pattern, i, u"a/p")) {
            out.push_back(pattern[p.hour < 12 ? i : i + 2]);
            i += 3;
            continue;
        }
        if (matchFolded(pattern, i, u"ampm")) {
            out += p.hour < 12 ? l.amDesignator : l.pmDesignator;
            i += 4;
            continue;
        }
        char16_t lc = lower(c);
        size_t run = 1;
        while (i + run < pattern.size() && lower(pattern[i + run]) == lc) ++run;
        int hour12 = p.hour % 12 == 0 ? 12 : p.hour % 12;
        int hour = twelveHour ? hour12 : p.hour;
        switch (lc) {
        case u'd':
            run = std::min<size_t>(run, 6);
            if (run == 6) out += formatDatePicture(p, l.longDatePattern, l);
            else if (run == 5) out += formatDatePicture(p, l.shortDatePattern, l);
            else if (run == 4) out += l.dayNames[weekdayOf(p.dayNumber, vbSunday) - 1];
            else if (run == 3) out += l.abbrevDayNames[weekdayOf(p.dayNumber, vbSunday) - 1];
            else appendFormatNumber(out, p.day, static_cast<int>(run));
            afterHour = false;
            break;
        case u'm':
            run = std::min<size_t>(run, 4);
            if (afterHour && run <= 2) appendFormatNumber(out, p.minute, static_cast<int>(run));
            else if (run == 4) out += l.monthNames[p.month - 1];
            else if (run == 3) out += l.abbrevMonthNames[p.month - 1];
            else appendFormatNumber(out, p.month, static_cast<int>(run));
            afterHour = false;
            break;
        case u'y':
            for (size_t r = run; r > 0;) {
                if (r >= 4) {
                    appendFormatNumber(out, p.year, 4);
                    r -= 4;
                } else if (r >= 2) {
                    appendFormatNumber(out, p.year % 100, 2);
                    r -= 2;
                } else {
                    appendFormatNumber(out, p.dayNumber - dayNumberOf(p.year, 1, 1) + 1, 1);
                    r -= 1;
                }
            }
            afterHour = false;
            break;
        case u'q':
            appendFormatNumber(out, (p.month - 1) / 3 + 1, 1);
            run = 1;
            afterHour = false;
            break;
        case u'w':
            if (run >= 2) appendFormatNumber(out, weekOfYear(p, firstDay, firstWeek), 1);
            else appendFormatNumber(out, weekdayOf(p.dayNumber, firstDay), 1);
            afterHour = false;
            break;
        case u'h':
            appendFormatNumber(out, hour, run >= 2 ? 2 : 1);
            afterHour = true;
            break;
        case u'n':
            appendFormatNumber(out, p.minute, run >= 2 ? 2 : 1);
            afterHour = false;
            break;
        case u's':
            appendFormatNumber(out, p.second, run >= 2 ? 2 : 1);
            afterHour = false;
            break;
        case u'c': out += dateToText(d, l); run = 1; afterHour = false; break;
        case u't':
            if (run >= 5) {
                out += formatDatePicture(p, l.longTimePattern, l);
                run = 5;
            } else {
                out.append(run, c);
            }
            break;
        case u':': out += l.timeSeparator; run = 1; break;
        case u'/': out += l.dateSeparator; run = 1; break;
        default: out += pattern.substr(i, run); break;
        }
        i += run;
    }
    return out;
}

// ------------------------------------------------------------ text patterns

// The upper-case partner in the ANSI repertoire (the inverse of the fold).
char16_t upperAnsi(char16_t c) {
    if (c >= u'a' && c <= u'z') return static_cast<char16_t>(c - 32);
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<char16_t>(c - 32);
    switch (c) {
    case 0x0161: return 0x0160;  // š
    case 0x0153: return 0x0152;  // œ
    case 0x017E: return 0x017D;  // ž
    case 0x00FF: return 0x0178;  // ÿ
    default: return c;
    }
}

Text formatText(Text value, TextView pattern) {
    std::vector<TextView> sections = splitSections(pattern);
    TextView section = value.empty() && sections.size() >= 2 ? sections[1] : sections[0];
    bool fromLeft = false;
    int placeholders = 0;
    for (size_t i = 0; i < section.size(); ++i) {
        char16_t c = section[i];
        if (c == u'\\') { ++i; continue; }
        if (c == u'"') {
            size_t j = section.find(u'"', i + 1);
            i = j == TextView::npos ? section.size() : j;
            continue;
        }
        if (c == u'@' || c == u'&') ++placeholders;
        else if (c == u'<') for (auto& ch : value) ch = detail::foldAnsi(ch);
        else if (c == u'>') for (auto& ch : value) ch = upperAnsi(ch);
        else if (c == u'!') fromLeft = true;
    }
    int len = static_cast<int>(value.size());
    Text out;
    int k = 0;
    for (size_t i = 0; i < section.size(); ++i) {
        char16_t c = section[i];
        if (c == u'\\') {
            if (i + 1 < section.size()) out.push_back(section[++i]);
            continue;
        }
        if (c == u'"') {
            size_t j = section.find(u'"', i + 1);
            if (j == TextView::npos) j = section.size();
            out += section.substr(i + 1, j - i - 1);
            i = j;
            continue;
        }
        if (c == u'<' || c == u'>' || c == u'!') continue;
        if (c != u'@' && c != u'&') {
            out.push_back(c);
            continue;
        }
        // The characters this placeholder takes: [from, to).
        int from, to;
        if (fromLeft) {
            from = k;
            to = k == placeholders - 1 ? len : k + 1;
        } else {
            to = len - (placeholders - 1 - k);
            from = k == 0 ? 0 : to - 1;
        }
        from = std::max(from, 0);
        if (from < to && from < len) out += TextView(value).substr(from, std::min(to, len) - from);
        else if (c == u'@') out.push_back(u' ');
        ++k;
    }
    if (placeholders == 0) out += value;
    return out;
}

// A numeric text taken as a date (6 outside the date range).
Date numberAsDate(TextView t) {
    double v = textToDouble(t);
    if (!isValidDateValue(v)) raise(err::Overflow);
    return Date(v);
}

// ------------------------------------------------------------ named formats

Text folded(TextView t) { return detail::foldAnsi(t); }

Text currencyText(const Decimal& value, int digits, bool leading, int parens, bool grouping, const Locale& l);
Text fixedText(Decimal v, int digits, bool leading, bool grouping, const Locale& l);

Text generalNumber(const Variant& v) {
    switch (v.type()) {
    case VarType::Boolean: return v.toBool() ? u"-1" : u"0";
    case VarType::Empty: return u"0";
    case VarType::Date: return CStr(v.toDouble());
    case VarType::String: return CStr(textToDouble(v.text()));
    default: return CStr(v);
    }
}

bool isNamedNumber(const Text& name) {
    return name == u"general number" || name == u"currency" || name == u"fixed" || name == u"standard" ||
           name == u"percent" || name == u"scientific" || name == u"yes/no" || name == u"true/false" ||
           name == u"on/off";
}

bool isNamedDate(const Text& name) {
    return name == u"general date" || name == u"long date" || name == u"medium date" || name == u"short date" ||
           name == u"long time" || name == u"medium time" || name == u"short time";
}

Text namedNumber(const Variant& v, const Text& name, const Locale& l) {
    if (name == u"general number") return generalNumber(v);
    Decimal d = decimalOf(v);
    if (name == u"currency") return currencyText(d, l.currencyDigits, true, vbUseDefault, true, l);
    if (name == u"fixed") return formatNumber(d, u"0.00", l);
    if (name == u"standard") return formatNumber(d, u"#,##0.00", l);
    if (name == u"percent") return formatNumber(d, u"0.00%", l);
    if (name == u"scientific") return formatNumber(d, u"0.00E+00", l);
    bool on = !d.isZero();
    if (name == u"yes/no") return on ? u"Yes" : u"No";
    if (name == u"on/off") return on ? u"On" : u"Off";
    return on ? l.trueName : l.falseName;
}

Text namedDate(Date d, const Text& name, const Locale& l) {
    DateParts p = splitDate(d);
    if (name == u"general date") return dateToText(d, l);
    if (name == u"long date") return formatDatePicture(p, l.longDatePattern, l);
    if (name == u"medium date") return formatDate(d, u"dd-mmm-yy", vbSunday, vbFirstJan1, l);
    if (name == u"short date") return formatDatePicture(p, l.shortDatePattern, l);
    if (name == u"long time") return formatDatePicture(p, l.longTimePattern, l);
    if (name == u"medium time") return formatDate(d, l.amDesignator.empty() ? u"hh:nn" : u"hh:nn AMPM", vbSunday, vbFirstJan1, l);
    return formatDate(d, u"hh:nn", vbSunday, vbFirstJan1, l);
}

// ------------------------------------------------- FormatNumber and siblings

Text fixedText(Decimal v, int digits, bool leading, bool grouping, const Locale& l) {
    v.round(digits);
    Text out;
    std::string whole = v.integerDigits();
    if (whole.empty() && leading) whole.push_back('0');
    int n = static_cast<int>(whole.size());
    for (int i = 0; i < n; ++i) {
        out.push_back(static_cast<char16_t>(whole[i]));
        if (grouping && i < n - 1 && (n - 1 - i) % 3 == 0) out.push_back(l.groupingSeparator);
    }
    if (digits > 0) {
        out.push_back(l.decimalSeparator);
        for (int k = 0; k < digits; ++k) out.push_back(static_cast<char16_t>(v.fractionDigit(k)));
    }
    return out;
}

bool tristate(int value, bool fallback) {
    if (value == vbUseDefault) return fallback;
    if (value != vbTrue && value != vbFalse && value != 1) raise(err::InvalidProcedureCall);
    return value != vbFalse;
}

int digitsArgument(int digits, const Locale& l) {
    if (digits == -1) return l.currencyDigits;
    if (digits < -1 || digits > 99) raise(err::InvalidProcedureCall);
    return digits;
}

// The value with its sign after rounding: -0.001 at two decimals is 0,00.
bool negativeAfterRounding(Decimal v, int digits) {
    v.round(digits);
    return v.negative && !v.isZero();
}

Text currencyText(const Decimal& value, int digits, bool leading, int parens, bool grouping, const Locale& l) {
    Text n = fixedText(value, digits, leading, grouping, l);
    const Text& s = l.currencySign;
    if (!negativeAfterRounding(value, digits)) {
        switch (l.currencyPositivePattern) {
        case 0: return s + n;
        case 1: return n + s;
        case 2: return s + u" " + n;
        default: return n + u" " + s;
        }
    }
    int pattern = l.currencyNegativePattern;
    bool localeParens = pattern == 0 || pattern == 4 || pattern == 14 || pattern == 15;
    bool useParens = tristate(parens, localeParens);
    if (useParens && !localeParens) {
        Decimal positive = value;
        positive.negative = false;
        return Text(u"(").append(currencyText(positive, digits, leading, vbFalse, grouping, l)).append(u")");
    }
    if (!useParens && localeParens) pattern = pattern == 0 ? 1 : pattern == 4 ? 5 : pattern == 14 ? 9 : 8;
    switch (pattern) {
    case 0: return u"(" + s + n + u")";
    case 1: return u"-" + s + n;
    case 2: return s + u"-" + n;
    case 3: return s + n + u"-";
    case 4: return u"(" + n + s + u")";
    case 5: return u"-" + n + s;
    case 6: return n + u"-" + s;
    case 7: return n + s + u"-";
    case 8: return u"-" + n + u" " + s;
    case 9: return u"-" + s + u" " + n;
    case 10: return n + u" " + s + u"-";
    case 11: return s + u" " + n + u"-";
    case 12: return s + u" -" + n;
    case 13: return n + u"- " + s;
    case 14: return u"(" + s + u" " + n + u")";
    default: return u"(" + n + u" " + s + u")";
    }
}

Text numberText(const Decimal& value, int digits, int leading, int parens, int grouping, const Locale& l) {
    Text n = fixedText(value, digits, tristate(leading, true), tristate(grouping, true), l);
    if (!negativeAfterRounding(value, digits)) return n;
    return tristate(parens, false) ? u"(" + n + u")" : u"-" + n;
}

}  // namespace

// ---------------------------------------------------------------- Format

Text Format(const Variant& value, TextView pattern, int firstDayOfWeek, int firstWeekOfYear) {
    const Locale& l = locale();
    VarType type = value.type();
    if (value.isObject() || value.isArray()) raise(err::TypeMismatch);
    if (type == VarType::Null) return {};
    if (pattern.empty()) {
        if (type == VarType::Boolean) return value.toBool() ? l.trueName : l.falseName;
        return value.toText();
    }
    if (type == VarType::Error) return value.toText();

    Text name = folded(pattern);
    if (isNamedNumber(name)) {
        if (type == VarType::String && !IsNumeric(value)) return value.text();
        return namedNumber(value, name, l);
    }
    if (isNamedDate(name)) {
        if (type == VarType::String && !IsDate(value)) {
            if (!IsNumeric(value)) return value.text();
            return namedDate(numberAsDate(value.text()), name, l);
        }
        return namedDate(value.toDate(), name, l);
    }

    PatternKind kind = classify(pattern);
    if (type == VarType::String) {
        const Text& t = value.text();
        if (kind.text || (!kind.digits && !kind.date)) return formatText(t, pattern);
        if (kind.digits) return IsNumeric(value) ? formatNumber(decimalOf(value), pattern, l) : t;
        if (auto d = tryTextToDate(t, l)) return formatDate(*d, pattern, firstDayOfWeek, firstWeekOfYear, l);
        if (IsNumeric(value)) return formatDate(numberAsDate(t), pattern, firstDayOfWeek, firstWeekOfYear, l);
        return t;
    }
    if (type == VarType::Date) {
        if (kind.digits) return formatNumber(decimalOf(value), pattern, l);
        if (kind.text && !kind.date) return formatText(value.toText(), pattern);
        return formatDate(value.toDate(), pattern, firstDayOfWeek, firstWeekOfYear, l);
    }
    if (!isNumberKind(type)) raise(err::TypeMismatch);
    if (kind.digits) return formatNumber(decimalOf(value), pattern, l);
    if (kind.date) return formatDate(value.toDate(), pattern, firstDayOfWeek, firstWeekOfYear, l);
    if (kind.text) return formatText(Format(value), pattern);
    return formatNumber(decimalOf(value), pattern, l);
}

// ---------------------------------------------------------------- Str

Text Str(const Variant& value) {
    Locale point = locale();
    point.decimalSeparator = u'.';
    // A blank stands where the sign would; a fraction keeps no zero before
    // its point (" .5", "-.5"), unlike CStr.
    auto signed_ = [](Text t) {
        const bool negative = !t.empty() && t[0] == u'-';
        const size_t digits = negative ? 1 : 0;
        if (t.size() > digits + 1 && t[digits] == u'0' && t[digits + 1] == u'.') t.erase(digits, 1);
        return negative ? t : u" " + t;
    };
    switch (value.type()) {
    case VarType::Null: raise(err::InvalidUseOfNull);
    case VarType::Boolean: return value.toBool() ? u"True" : u"False";
    case VarType::Date: return value.toText();
    case VarType::Empty: return u" 0";
    case VarType::Integer: case VarType::Long: case VarType::Byte: return signed_(value.toText());
    case VarType::Single: return signed_(formatFloat(value.toSingle(), 7, point));
    case VarType::Currency: return signed_(formatCurrency(value.toCurrency(), point));
    case VarType::Double: return signed_(formatFloat(value.toDouble(), 15, point));
    case VarType::String: return signed_(formatFloat(textToDouble(value.text()), 15, point));
    default: raise(err::TypeMismatch);
    }
}

// ------------------------------------------------- FormatNumber and siblings

Text FormatNumber(const Variant& value, int numDigitsAfterDecimal, int includeLeadingDigit,
                  int useParensForNegativeNumbers, int groupDigits) {
    const Locale& l = locale();
    int digits = digitsArgument(numDigitsAfterDecimal, l);
    return numberText(decimalOf(value), digits, includeLeadingDigit, useParensForNegativeNumbers, groupDigits, l);
}

Text FormatCurrency(const Variant& value, int numDigitsAfterDecimal, int includeLeadingDigit,
                    int useParensForNegativeNumbers, int groupDigits) {
    const Locale& l = locale();
    int digits = digitsArgument(numDigitsAfterDecimal, l);
    return currencyText(decimalOf(value), digits, tristate(includeLeadingDigit, true), useParensForNegativeNumbers,
                        tristate(groupDigits, true), l);
}

Text FormatPercent(const Variant& value, int numDigitsAfterDecimal, int includeLeadingDigit,
                   int useParensForNegativeNumbers, int groupDigits) {
    const Locale& l = locale();
    int digits = digitsArgument(numDigitsAfterDecimal, l);
    Decimal d = decimalOf(value);
    if (!d.isZero()) d.point += 2;
    return numberText(d, digits, includeLeadingDigit, useParensForNegativeNumbers, groupDigits, l) + u"%";
}

Text FormatDateTime(const Variant& value, int namedFormat) {
    const Locale& l = locale();
    Date d = value.toDate();
    DateParts p = splitDate(d);
    switch (namedFormat) {
    case vbGeneralDate: return dateToText(d, l);
    case vbLongDate: return formatDatePicture(p, l.longDatePattern, l);
    case vbShortDate: return formatDatePicture(p, l.shortDatePattern, l);
    case vbLongTime: return formatDatePicture(p, l.longTimePattern, l);
    case vbShortTime: return formatDatePicture(p, u"HH:mm", l);
    default: raise(err::InvalidProcedureCall);
    }
}

}  // namespace platform
