#include "src/celleditor/documents/fill/RichTextEdits.h"

#include <cmath>
#include <functional>
#include <optional>

#include "platform/base/conversion/Conversions.h"
#include "platform/base/conversion/Digits.h"
#include "platform/base/errors/Error.h"
#include "platform/base/text/Strings.h"

namespace vlkCellEd::rtf {

namespace {

constexpr TextView FontTable = u"{\\fonttbl";
constexpr TextView EuroSign = u"\\'80";
constexpr TextView EuroFontName = u"Veltmark";
constexpr TextView EuroFontEntry = u"{\\f0\\fswiss\\fcharset0\\fprq2 Veltmark;}";
// Longer numbers are no font number or size a control word can carry.
constexpr size_t MaxDigits = 9;

bool isLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
using platform::isDigit;

// Copies the text, handing every control word with an unsigned number (its
// letters and digits) to edit, which answers its replacement or nothing to
// keep it; every euro sign is replaced by euro, when it is given.
Text rewrite(TextView text, const std::function<std::optional<Text>(TextView, TextView)>& edit,
             const std::optional<Text>& euro = std::nullopt) {
    Text out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] != u'\\' || i + 1 == text.size()) {
            out += text[i++];
            continue;
        }
        if (euro && text.substr(i, EuroSign.size()) == EuroSign) {
            out += *euro;
            i += EuroSign.size();
            continue;
        }
        if (!isLetter(text[i + 1])) {
            // A control symbol ("\\", "\{", "\'hh"): its second character
            // is never the start of a control word.
            out += text.substr(i, 2);
            i += 2;
            continue;
        }
        size_t end = i + 1;
        while (end < text.size() && isLetter(text[end])) ++end;
        const size_t digits = end;
        while (end < text.size() && isDigit(text[end])) ++end;
        const TextView word = text.substr(i + 1, digits - i - 1);
        const TextView number = text.substr(digits, end - digits);
        std::optional<Text> replaced;
        if (!number.empty() && number.size() <= MaxDigits) replaced = edit(word, number);
        out += replaced ? *replaced : Text(text.substr(i, end - i));
        i = end;
    }
    return out;
}

// The position of the brace that closes the group opened at open; npos
// when the text ends first.
size_t groupEnd(TextView text, size_t open) {
    int depth = 0;
    for (size_t i = open; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c == u'\\') {
            ++i;
        } else if (c == u'{') {
            ++depth;
        } else if (c == u'}' && --depth == 0) {
            return i;
        }
    }
    return TextView::npos;
}

// The plain name of a font entry ("{\f1\fswiss Arial;}" gives "Arial"):
// its characters outside control words and inner groups, up to ";".
Text entryName(TextView entry) {
    Text name;
    for (size_t i = 1; i + 1 < entry.size(); ++i) {
        const char16_t c = entry[i];
        if (c == u';') break;
        if (c == u'{') {
            const size_t end = groupEnd(entry, i);
            if (end == TextView::npos) break;
            i = end;
        } else if (c == u'\\') {
            if (i + 1 < entry.size() && isLetter(entry[i + 1])) {
                ++i;
                while (i + 1 < entry.size() && (isLetter(entry[i + 1]) || isDigit(entry[i + 1]) || entry[i + 1] == u'-'))
                    ++i;
                if (i + 1 < entry.size() && entry[i + 1] == u' ') ++i;
            } else {
                ++i;
            }
        } else {
            name += c;
        }
    }
    return platform::Trim(name);
}

// The number of the font table's entry for the font of that name.
std::optional<Text> fontNumber(TextView text, size_t table, TextView fontName) {
    const size_t tableEnd = groupEnd(text, table);
    if (tableEnd == TextView::npos) return std::nullopt;
    for (size_t i = table + FontTable.size(); i < tableEnd; ++i) {
        if (text[i] == u'\\') {
            ++i;
            continue;
        }
        if (text[i] != u'{') continue;
        const size_t end = groupEnd(text, i);
        if (end == TextView::npos || end > tableEnd) return std::nullopt;
        const TextView entry = text.substr(i, end - i + 1);
        if (platform::equalsNoCase(entryName(entry), fontName) && entry.substr(0, 3) == u"{\\f" && entry.size() > 3 &&
            isDigit(entry[3])) {
            size_t digits = 3;
            while (digits < entry.size() && isDigit(entry[digits])) ++digits;
            return Text(entry.substr(3, digits - 3));
        }
        i = end;
    }
    return std::nullopt;
}

}  // namespace

Text withEuroFont(const Text& rtf) {
    const size_t table = rtf.find(FontTable);
    if (rtf.find(EuroSign) == Text::npos || table == Text::npos) return rtf;
    auto keep = [](TextView, TextView) { return std::optional<Text>(); };
    if (const auto number = fontNumber(rtf, table, EuroFontName)) {
        return rewrite(rtf, keep, u"\\f" + *number + u" e");
    }
    Text out = rewrite(
        rtf,
        [](TextView word, TextView number) -> std::optional<Text> {
            if (word != u"f") return std::nullopt;
            return u"\\f" + platform::CStr(platform::CLng(platform::Val(number)) + 1);
        },
        Text(u"\\f0 e"));
    // In front of the first entry; right after the table's opening when
    // its entries are not groups.
    const size_t outTable = out.find(FontTable);
    const size_t tableEnd = groupEnd(out, outTable);
    size_t at = out.find(u'{', outTable + FontTable.size());
    if (at == Text::npos || (tableEnd != Text::npos && at > tableEnd)) at = outTable + FontTable.size();
    out.insert(at, EuroFontEntry);
    return out;
}

Text scaledFontSizes(const Text& rtf, double factor) {
    return rewrite(rtf, [factor](TextView word, TextView number) -> std::optional<Text> {
        if (word != u"fs") return std::nullopt;
        return u"\\fs" + platform::CStr(platform::CLng(platform::Val(number) / factor));
    });
}

platform::Integer linesInHeight(Long height, platform::Integer lineMeasure, platform::Integer zoom,
                                const Text& source) {
    using namespace platform;
    if (lineMeasure == 0 || zoom == 0) raise(err::DivisionByZero, source, u"Division by zero");
    const double lines = std::floor(double(height) / lineMeasure * 100 / zoom);
    if (lines < -32768.5 || lines > 32767.5) raise(err::Overflow, source, u"Overflow");
    return Integer(lines);
}

}  // namespace vlkCellEd::rtf
