// Texts to dates: what CDate and IsDate read. Label data and stored
// documents carry dates written by hand and by other programs, so the
// reader takes the forms the classic conversion took: the locale's numeric
// dates, ISO and year-first dates, month names in the locale's language and
// in English, dates without a year, and times alone.
#include <array>
#include <vector>

#include "platform/base/conversion/Conversions.h"
#include "platform/base/conversion/DateTime.h"
#include "platform/base/conversion/Digits.h"
#include "platform/base/text/Strings.h"

namespace platform {

namespace {

bool isDateBlank(char16_t c) { return c == u' ' || c == u'\t'; }
// Letters of the Western code page, so that "März" is one word.
bool isLetter(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= 0xC0 && c <= 0xFF && c != 0xD7 && c != 0xF7) ||
           upperChar(c) != lowerChar(c);
}

struct Token {
    enum Kind { Number, Word, Separator } kind = Separator;
    int value = 0;        // Number
    int digits = 0;       // Number
    TextView word;        // Word
    char16_t separator = 0;  // Separator; runs of blanks are one ' '
};

bool tokenize(TextView t, char16_t timeSeparator, std::vector<Token>& out) {
    for (size_t i = 0; i < t.size();) {
        const char16_t c = t[i];
        Token k{};
        k.kind = Token::Separator;
        if (isDigit(c)) {
            k.kind = Token::Number;
            for (; i < t.size() && isDigit(t[i]); ++i) {
                if (++k.digits > 4) return false;
                k.value = k.value * 10 + (t[i] - u'0');
            }
        } else if (isLetter(c)) {
            const size_t start = i;
            while (i < t.size() && isLetter(t[i])) ++i;
            k.kind = Token::Word;
            k.word = t.substr(start, i - start);
        } else if (isDateBlank(c)) {
            while (i < t.size() && isDateBlank(t[i])) ++i;
            k.separator = u' ';
        } else if (c == u'.' || c == u'/' || c == u'-' || c == u',' || c == timeSeparator) {
            k.separator = c;
            ++i;
        } else {
            return false;
        }
        out.push_back(k);
    }
    return true;
}

bool sameFolded(TextView a, TextView b) { return !a.empty() && equalsNoCase(a, b); }

const Locale& englishNames() {
    static const Locale english = Locale::english();
    return english;
}

// 1..12 for a month name, its abbreviation or a beginning of at least three
// letters of it, in the locale's language or in English; 0 otherwise.
int monthOf(TextView word, const Locale& l) {
    for (const Locale* names : {&l, &englishNames()}) {
        for (int m = 0; m < 12; ++m) {
            const Text& full = names->monthNames[static_cast<size_t>(m)];
            if (sameFolded(word, names->abbrevMonthNames[static_cast<size_t>(m)])) return m + 1;
            if (word.size() >= 3 && word.size() <= full.size() && equalsNoCase(word, TextView(full).substr(0, word.size())))
                return m + 1;
        }
    }
    return 0;
}

bool isDayName(TextView word, const Locale& l) {
    for (const Locale* names : {&l, &englishNames()})
        for (size_t d = 0; d < 7; ++d)
            if (sameFolded(word, names->dayNames[d]) || sameFolded(word, names->abbrevDayNames[d])) return true;
    return false;
}

// 0 for AM, 1 for PM, -1 for neither: the locale's designators and the
// English ones, which label data carries whatever the locale.
int meridiemOf(TextView word, const Locale& l) {
    if (sameFolded(word, l.amDesignator) || equalsNoCase(word, u"AM")) return 0;
    if (sameFolded(word, l.pmDesignator) || equalsNoCase(word, u"PM")) return 1;
    return -1;
}

int daysIn(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

int windowedYear(int year, int digits, const Locale& l) {
    if (digits > 2) return year;
    const int y = (l.twoDigitYearMax / 100) * 100 + year;
    return y > l.twoDigitYearMax ? y - 100 : y;
}

// The time of day in tokens [first, last): "h:mm", "h:mm:ss", either with an
// AM/PM word, or "h AM". Answers the seconds of the day, or -1.
int readTime(const std::vector<Token>& k, size_t first, size_t last, char16_t colon, const Locale& l) {
    int parts[3] = {0, 0, 0};
    int count = 0;
    size_t i = first;
    while (i < last && k[i].kind == Token::Number && count < 3) {
        if (k[i].digits > 2) return -1;
        parts[count++] = k[i].value;
        ++i;
        if (i < last && k[i].kind == Token::Separator && k[i].separator == colon) {
            ++i;
            if (i == last || k[i].kind != Token::Number) return -1;
        } else {
            break;
        }
    }
    if (count == 0) return -1;
    int meridiem = -1;
    if (i < last && k[i].kind == Token::Separator && k[i].separator == u' ') ++i;
    if (i < last && k[i].kind == Token::Word) {
        meridiem = meridiemOf(k[i].word, l);
        if (meridiem < 0) return -1;
        ++i;
    }
    if (i != last || (count == 1 && meridiem < 0)) return -1;
    int h = parts[0];
    if (meridiem >= 0) {
        if (h < 1 || h > 12) return -1;
        h = h % 12 + (meridiem == 1 ? 12 : 0);
    }
    if (h > 23 || parts[1] > 59 || parts[2] > 59) return -1;
    return h * 3600 + parts[1] * 60 + parts[2];
}

// The extent [first, last) of the time in the tokens: the numbers joined by
// the time separator with an AM/PM word after them, or a number directly
// followed by AM/PM. Blanks (or the text's ends) stand around it.
bool findTime(const std::vector<Token>& k, char16_t colon, const Locale& l, size_t& first, size_t& last) {
    for (size_t i = 0; i < k.size(); ++i) {
        if (k[i].kind != Token::Number || (i > 0 && !(k[i - 1].kind == Token::Separator && k[i - 1].separator == u' ')))
            continue;
        size_t j = i + 1;
        bool colonSeen = false;
        while (j + 1 < k.size() && k[j].kind == Token::Separator && k[j].separator == colon &&
               k[j + 1].kind == Token::Number) {
            colonSeen = true;
            j += 2;
        }
        size_t end = j;
        size_t w = j < k.size() && k[j].kind == Token::Separator && k[j].separator == u' ' ? j + 1 : j;
        if (w < k.size() && k[w].kind == Token::Word && meridiemOf(k[w].word, l) >= 0) end = w + 1;
        if (!colonSeen && end == j) continue;
        if (end < k.size() && !(k[end].kind == Token::Separator && k[end].separator == u' ')) continue;
        first = i;
        last = end;
        return true;
    }
    return false;
}

struct DateFields {
    std::array<const Token*, 3> numbers{};
    int count = 0;
    int month = 0;  // from a month name
    bool monthFirst = false;  // the month name came before every number
};

// The date part: numbers and names with separators between them (blanks and
// at most one of ". / - ,"), a day name only in front, a period at the end.
bool readDateFields(const std::vector<Token>& k, const Locale& l, DateFields& f) {
    bool expectElement = true, anyName = false, commaSeen = false;
    int punctuation = 0;
    for (size_t i = 0; i < k.size(); ++i) {
        const Token& t = k[i];
        if (t.kind == Token::Separator) {
            if (expectElement && i == 0) return false;
            if (t.separator != u' ' && ++punctuation > 1) return false;
            if (t.separator == u',') commaSeen = true;
            if (t.separator == u':') return false;
            expectElement = true;
            continue;
        }
        if (!expectElement) return false;
        expectElement = false;
        punctuation = 0;
        if (t.kind == Token::Number) {
            if (f.count == 3) return false;
            f.numbers[static_cast<size_t>(f.count++)] = &t;
            continue;
        }
        anyName = true;
        if (const int m = monthOf(t.word, l); m != 0 && f.month == 0) {
            f.month = m;
            f.monthFirst = f.count == 0;
        } else if (!(i == 0 && isDayName(t.word, l))) {
            return false;
        }
    }
    // A trailing separator may only be the period of "05.01." or "5. Jan.".
    if (!k.empty() && k.back().kind == Token::Separator) {
        const char16_t last = k.back().separator;
        const char16_t before = k.size() > 1 && k[k.size() - 2].kind == Token::Separator ? k[k.size() - 2].separator : 0;
        if (last != u'.' && !(last == u' ' && before == u'.')) return false;
    }
    // "1,5" is a number in half of Europe, not a date.
    return !(commaSeen && !anyName);
}

bool dateOfFields(const DateFields& f, const Locale& l, int& year, int& month, int& day) {
    const int currentYear = Year(Today());
    auto yearOf = [&](const Token& t) {
        year = windowedYear(t.value, t.digits, l);
        return t.digits != 3;
    };
    auto small = [](const Token& t) { return t.digits <= 2; };
    const Token* n0 = f.numbers[0];
    const Token* n1 = f.numbers[1];
    const Token* n2 = f.numbers[2];
    if (f.month != 0) {
        month = f.month;
        if (f.count == 1) {
            // "Januar 2024" is the first of the month; "5. Januar" this year's.
            if (!small(*n0)) {
                day = 1;
                return yearOf(*n0);
            }
            day = n0->value;
            year = currentYear;
            return true;
        }
        if (f.count != 2) return false;
        // "2024 Jan 5" puts the year first; otherwise the day comes first
        // ("5. Januar 2024", "January 5, 2024", "5-Jan-2024").
        const bool yearFirst = !small(*n0) && small(*n1);
        if (!small(yearFirst ? *n1 : *n0)) return false;
        day = (yearFirst ? n1 : n0)->value;
        return yearOf(yearFirst ? *n0 : *n1);
    }
    if (f.count == 2) {
        if (!small(*n0) || !small(*n1)) return false;
        const bool dayFirst = l.dateOrder == DateOrder::DMY;
        day = (dayFirst ? n0 : n1)->value;
        month = (dayFirst ? n1 : n0)->value;
        year = currentYear;
        return true;
    }
    if (f.count != 3) return false;
    // A first number of more than two digits is a year ("2024/01/05",
    // "2024-01-05") whatever the locale's order.
    const Token *y = n2, *m = n1, *d = n0;
    if (!small(*n0) || l.dateOrder == DateOrder::YMD) {
        y = n0, m = n1, d = n2;
    } else if (l.dateOrder == DateOrder::MDY) {
        m = n0, d = n1;
    }
    if (!small(*m) || !small(*d)) return false;
    month = m->value;
    day = d->value;
    return yearOf(*y);
}

}  // namespace

std::optional<Date> tryTextToDate(TextView t, const Locale& l) {
    size_t from = 0, to = t.size();
    while (from < to && isDateBlank(t[from])) ++from;
    while (to > from && isDateBlank(t[to - 1])) --to;
    if (from == to) return std::nullopt;
    const char16_t colon = l.timeSeparator.size() == 1 && l.timeSeparator[0] != u'.' ? l.timeSeparator[0] : u':';
    std::vector<Token> tokens;
    if (!tokenize(t.substr(from, to - from), colon, tokens)) return std::nullopt;

    int seconds = 0;
    size_t timeFirst = 0, timeLast = 0;
    if (findTime(tokens, colon, l, timeFirst, timeLast)) {
        seconds = readTime(tokens, timeFirst, timeLast, colon, l);
        if (seconds < 0) return std::nullopt;
        // The blank that parted the time from the date goes with it.
        if (timeLast < tokens.size()) ++timeLast;
        else if (timeFirst > 0) --timeFirst;
        tokens.erase(tokens.begin() + static_cast<std::ptrdiff_t>(timeFirst),
                     tokens.begin() + static_cast<std::ptrdiff_t>(timeLast));
        if (tokens.empty()) return makeDate(0, seconds);
    }

    DateFields fields;
    if (!readDateFields(tokens, l, fields)) return std::nullopt;
    int year = 0, month = 0, day = 0;
    if (!dateOfFields(fields, l, year, month, day)) return std::nullopt;
    if (year < 100 || year > 9999 || month < 1 || month > 12 || day < 1 || day > daysIn(year, month))
        return std::nullopt;
    return makeDate(dayNumberOf(year, month, day), seconds);
}

}  // namespace platform
