#include "src/gen/values/WordFunctions.h"

#include <array>
#include <chrono>
#include <cmath>
#include <random>

#include "platform/base/conversion/Format.h"
#include "platform/base/errors/Error.h"
#include "platform/base/text/Strings.h"
#include "src/resources/base64/Base64.h"

namespace vlkGen {

using namespace platform;

namespace {

constexpr char16_t Quote = u'"';

Text withoutEnclosingQuotes(Text word) {
    if (word.size() >= 2 && word.front() == Quote && word.back() == Quote) return word.substr(1, word.size() - 2);
    return word;
}

// The forward splitter behind GetWord and GetWordX; positions count from 1.
Text forwardWord(Text& s, TextView delimiter, bool truncate, bool withArgument) {
    const Long len = Len(s);
    Long a = InStr(s, delimiter);
    if (a == 0) a = len + 1;
    if (withArgument) {
        const Long q1 = InStr(Left(s, a), u"\"");
        if (q1 > 0) {
            const Long q2 = InStr(q1 + 1, s, u"\"");
            if (q2 > 0) a = q2 + 1;
        }
    }
    Text word = Left(s, a - 1);
    if (withArgument) word = withoutEnclosingQuotes(std::move(word));
    if (truncate) {
        const Long rest = a + Len(delimiter);
        s = rest > len ? Text() : Mid(s, rest);
    }
    return word;
}

// The backward splitter behind GetWordRev and GetWordXRev.
Text backwardWord(Text& s, TextView delimiter, bool truncate, bool withArgument) {
    const Long d = Len(delimiter);
    Long a = s.empty() ? 0 : InStrRev(s, delimiter);
    Long w = a == 0 ? 1 : a + d;
    if (withArgument && w <= Len(s) && InStr(w, s, u"\"") > 0) {
        const Long q = InStrRev(s, u"\"");
        const Long p = q > 1 ? InStrRev(s, u"\"", q - 1) : 0;
        if (p > 0) {
            w = p;
            a = p - d;
        }
    }
    Text word = w > Len(s) ? Text() : Mid(s, w);
    if (withArgument) word = withoutEnclosingQuotes(std::move(word));
    if (truncate) s = a > 0 ? Left(s, a - 1) : Text();
    return word;
}

// Accented letters spelt in ASCII, after lower-casing.
struct Transliteration {
    char16_t letter;
    TextView ascii;
};
constexpr Transliteration LocalCharset[] = {
    {u'ä', u"ae"}, {u'æ', u"ae"}, {u'ö', u"oe"}, {u'ü', u"ue"}, {u'ß', u"ss"},
    {u'é', u"e"},  {u'è', u"e"},  {u'ê', u"e"},  {u'ë', u"e"},
    {u'á', u"a"},  {u'à', u"a"},  {u'â', u"a"},  {u'å', u"a"},  {u'ã', u"a"},
    {u'ó', u"o"},  {u'ò', u"o"},  {u'ô', u"o"},  {u'ø', u"o"},  {u'õ', u"o"},  {u'ð', u"o"},
    {u'ú', u"u"},  {u'ù', u"u"},  {u'û', u"u"},
    {u'í', u"i"},  {u'ì', u"i"},  {u'î', u"i"},  {u'ï', u"i"},
    {u'ý', u"y"},  {u'ÿ', u"y"},
    {u'ñ', u"n"},  {u'ç', u"c"},  {u'µ', u"m"},
};

constexpr TextView KeySigns = u"@|!][()";

// ANSI codes that the file system or the shell cannot take in a name.
constexpr Byte FileCriticalCodes[] = {128, 129, 141, 143, 144, 157};
constexpr TextView FileCriticalChars = u"<>\"|*?&";
constexpr TextView PathChars = u":\\/";

bool isAsciiAlnum(char16_t c) {
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

}  // namespace

Text SpecialCharacters() {
    Text set;
    set.reserve(194);
    for (int code = 0; code <= 255; ++code) {
        const char16_t c = ansiToChar(static_cast<Byte>(code));
        if (!isAsciiAlnum(c)) set.push_back(c);
    }
    return set;
}

namespace {

// The characters the normaliser replaces, in ascending order of ANSI code.
Text characterSet(Long flags, bool keepKeySigns) {
    Text set;
    if (flags & (aAllowNonFilePathCritical | aAllowNonFileNameCritical)) {
        const bool withPath = !(flags & aAllowNonFilePathCritical);
        for (int code = 33; code <= 255; ++code) {
            const char16_t c = ansiToChar(static_cast<Byte>(code));
            bool critical = FileCriticalChars.find(c) != TextView::npos ||
                            (withPath && PathChars.find(c) != TextView::npos);
            for (Byte b : FileCriticalCodes) critical = critical || b == code;
            if (critical) set.push_back(c);
        }
    } else {
        set = SpecialCharacters();
    }
    if (keepKeySigns) std::erase_if(set, [](char16_t c) { return KeySigns.find(c) != TextView::npos; });
    return set;
}

constexpr TextView NumberCharsWithBlank = u"0123456789/\\',.-+ ";

bool isIn(TextView set, char16_t c) { return set.find(c) != TextView::npos; }

char16_t lowerLetter(char16_t c) {
    if (isAnsiChar(c)) return lowerChar(c);
    // Beyond the code page: the Latin, Greek and Cyrillic capitals.
    if (c == 0x0130) return u'i';
    if ((c >= 0x0100 && c <= 0x0137) || (c >= 0x014A && c <= 0x0177)) return (c % 2 == 0) ? static_cast<char16_t>(c + 1) : c;
    if ((c >= 0x0139 && c <= 0x0148) || (c >= 0x0179 && c <= 0x017E)) return (c % 2 == 1) ? static_cast<char16_t>(c + 1) : c;
    if ((c >= 0x0391 && c <= 0x03A9 && c != 0x03A2) || (c >= 0x0410 && c <= 0x042F)) return static_cast<char16_t>(c + 32);
    if (c >= 0x0400 && c <= 0x040F) return static_cast<char16_t>(c + 80);
    return c;
}

}  // namespace

Text LowerCase(TextView s) {
    Text r(s);
    for (auto& c : r) c = lowerLetter(c);
    return r;
}

Text GetWord(Text& pString, bool pTruncate, bool pWithArgument) {
    pString = Trim(pString);
    return forwardWord(pString, u" ", pTruncate, pWithArgument);
}

Text GetWordLCase(Text& pString, bool pTruncate, bool pWithArgument) {
    return LowerCase(GetWord(pString, pTruncate, pWithArgument));
}

Text GetWordX(Text& pString, TextView pDelimiter, bool pTruncate, bool pWithArgument) {
    return forwardWord(pString, pDelimiter, pTruncate, pWithArgument);
}

Text GetWordRev(Text& pString, bool pTruncate, bool pWithArgument) {
    pString = Trim(pString);
    return backwardWord(pString, u" ", pTruncate, pWithArgument);
}

Text GetWordXRev(Text& pString, TextView pDelimiter, bool pTruncate, bool pWithArgument) {
    return backwardWord(pString, pDelimiter, pTruncate, pWithArgument);
}

Text ConCatWords(TextView pWord1, TextView pWord2, TextView pSeperator, Long pSpecialPattern) {
    Text r;
    switch (pSpecialPattern) {
    case NoSpecialPattern:
        r = pWord1;
        if (!pWord1.empty() && !pWord2.empty()) r += pSeperator;
        r += pWord2;
        return r;
    case TradeMarkAndProductName:
        r = pWord1;
        if (!pWord2.empty()) (r += u' ') += pWord2;
        if (!pSeperator.empty()) ((r += u" (") += pSeperator) += u')';
        return r;
    default:
        return r;
    }
}

Text ConvertLicenseString(Text& pString, Long pSpecialChars, bool DoNotReplaceKeySigns) {
    Text s = LowerCase(pString);
    if (!(pSpecialChars & aIgnoreLocalCharset)) {
        Text spelt;
        spelt.reserve(s.size());
        for (char16_t c : s) {
            TextView ascii;
            for (const auto& t : LocalCharset) {
                if (t.letter == c) ascii = t.ascii;
            }
            if (ascii.empty()) spelt.push_back(c);
            else spelt += ascii;
        }
        s = std::move(spelt);
    }
    const Long mode = pSpecialChars & 7;
    if (mode >= strip && mode <= ConvToUnderScore) {
        static constexpr std::array<TextView, 6> Replacement = {u"", u"", u" ", u"?", u"*", u"_"};
        const bool keepKeySigns = (pSpecialChars & aDoNotReplaceKeySigns) || DoNotReplaceKeySigns;
        const Text set = characterSet(pSpecialChars, keepKeySigns);
        // Every character of the set has the same replacement, so one pass
        // over the text gives what replacing them one after the other gives.
        Text replaced;
        replaced.reserve(s.size());
        for (char16_t c : s) {
            if (isIn(set, c)) replaced += Replacement[static_cast<size_t>(mode)];
            else replaced.push_back(c);
        }
        s = std::move(replaced);
        if (mode == ConvToPatternN || mode == ConvToUnderScore) {
            while (s.find(u"**") != Text::npos) s = Replace(s, u"**", u"*");
        }
    }
    pString = s;
    return s;
}

Text ConvertString(Text pString, Long pSpecialChars) {
    return ConvertLicenseString(pString, pSpecialChars, false);
}

void ExpandChars(Text& pa, TextView pChars) {
    Text expanded;
    expanded.reserve(pa.size() * 2);
    for (size_t i = 0; i < pa.size(); ++i) {
        const char16_t c = pa[i];
        if (!isIn(pChars, c)) {
            expanded.push_back(c);
            continue;
        }
        if (expanded.empty() || expanded.back() != u' ') expanded.push_back(u' ');
        expanded.push_back(c);
        if (i + 1 < pa.size() && pa[i + 1] != u' ') expanded.push_back(u' ');
    }
    pa = std::move(expanded);
}

void SpaceBetweenCharsAndNumbers(Text& pa) {
    // From the last pair to the first, so an inserted blank never moves a
    // pair still to be looked at.
    for (size_t i = pa.size(); i-- > 1;) {
        const char16_t first = pa[i - 1], second = pa[i];
        const bool firstIsNumber = isIn(NumberChars, first);
        if ((!firstIsNumber && isIn(NumberChars, second)) || (firstIsNumber && !isIn(NumberCharsWithBlank, second)))
            pa.insert(i, 1, u' ');
    }
}

void TruncateTailingChar(Text& pString, TextView pChar) {
    if (!pChar.empty() && TextView(pString).ends_with(pChar)) pString.resize(pString.size() - pChar.size());
}

platform::Bytes TXTBAfromUniCode(TextView pString) { return toAnsiBytes(pString); }

Text UniCodefromTXTBA(const platform::Bytes& pBA, bool pTruncateAtNULL) {
    if (pBA.empty()) raise(err::SubscriptOutOfRange);
    Text r;
    r.reserve(pBA.size());
    for (Byte b : pBA) {
        if (b == 0 && pTruncateAtNULL) break;
        r.push_back(ansiToChar(b));
    }
    return r;
}

Text RNDStr(Long pLength, bool pPrintable, bool pNumericalOnly) {
    if (pLength < 0) raise(err::InvalidProcedureCall);
    std::mt19937 generator(static_cast<std::mt19937::result_type>(
        std::chrono::high_resolution_clock::now().time_since_epoch().count()));
    std::uniform_real_distribution<double> r(0.0, 1.0);
    Text drawn;
    drawn.reserve(static_cast<size_t>(pLength));
    for (Long i = 0; i < pLength; ++i) {
        const double code = pNumericalOnly ? 48.0 + 9.0 * r(generator) : 255.0 * r(generator);
        drawn.push_back(ansiToChar(static_cast<Byte>(std::lround(code))));
    }
    if (!pPrintable || pNumericalOnly) return drawn;
    // The Base64 alphabet; its first four characters code the length prefix.
    static const vlk::base64::RadixTable table = vlk::base64::RadixTable::standard();
    const Text coded = vlk::base64::encodeText(table, vlk::base64::textBytes(drawn, vlk::base64::Unmapped::Zero));
    return coded.substr(4, static_cast<size_t>(pLength));
}

Text ByteCountText(Long pBytes) {
    static constexpr TextView Prefixes = u"kMGT";
    double value = pBytes;
    int divisions = 0;
    while (value > 900 && divisions < 5) {
        value /= 1024;
        ++divisions;
    }
    if (divisions == 0) return Format(Variant(value), u"0") + u" Byte";
    // Five divisions would run past the letters; a 32-bit count needs three.
    const size_t letter = static_cast<size_t>(divisions - 1);
    const Text prefix = letter < Prefixes.size() ? Text(1, Prefixes[letter]) : Text();
    return Format(Variant(value), u"0.00") + u' ' + prefix + u"Byte";
}

}  // namespace vlkGen
