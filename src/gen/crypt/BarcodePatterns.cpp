#include "src/gen/crypt/BarcodePatterns.h"

#include <array>
#include <string_view>
#include <vector>

#include "src/gen/values/EanNumbers.h"

namespace vlkGen::detail {

namespace {

// EAN-13 number sets A (L, odd parity), B (G, even parity) and C (R), by
// digit, and the sets of the left half's six digits by the leading digit
// (ISO/IEC 15420, GS1 General Specifications 5.2.1.2).
constexpr std::string_view SetL[10] = {"0001101", "0011001", "0010011", "0111101", "0100011",
                                       "0110001", "0101111", "0111011", "0110111", "0001011"};
constexpr std::string_view SetG[10] = {"0100111", "0110011", "0011011", "0100001", "0011101",
                                       "0111001", "0000101", "0010001", "0001001", "0010111"};
constexpr std::string_view SetR[10] = {"1110010", "1100110", "1101100", "1000010", "1011100",
                                       "1001110", "1010000", "1000100", "1001000", "1110100"};
constexpr std::string_view LeftParity[10] = {"LLLLLL", "LLGLGG", "LLGGLG", "LLGGGL", "LGLLGG",
                                             "LGGLLG", "LGGGLL", "LGLGLG", "LGLGGL", "LGGLGL"};

// R is L with dark and light exchanged, and G is R read backwards.
constexpr bool eanSetsAgree() {
    for (int d = 0; d < 10; ++d) {
        for (int i = 0; i < 7; ++i) {
            if (SetR[d][i] == SetL[d][i] || SetG[d][i] != SetR[d][6 - i]) return false;
        }
    }
    return true;
}
static_assert(eanSetsAgree());

// Code 39 (ISO/IEC 16388): nine elements, bar first, "w" wide and "n"
// narrow; three of the nine are wide.
struct Code39Char {
    char16_t character;
    std::string_view elements;
};
constexpr Code39Char Code39[] = {
    {u'0', "nnnwwnwnn"}, {u'1', "wnnwnnnnw"}, {u'2', "nnwwnnnnw"}, {u'3', "wnwwnnnnn"}, {u'4', "nnnwwnnnw"},
    {u'5', "wnnwwnnnn"}, {u'6', "nnwwwnnnn"}, {u'7', "nnnwnnwnw"}, {u'8', "wnnwnnwnn"}, {u'9', "nnwwnnwnn"},
    {u'A', "wnnnnwnnw"}, {u'B', "nnwnnwnnw"}, {u'C', "wnwnnwnnn"}, {u'D', "nnnnwwnnw"}, {u'E', "wnnnwwnnn"},
    {u'F', "nnwnwwnnn"}, {u'G', "nnnnnwwnw"}, {u'H', "wnnnnwwnn"}, {u'I', "nnwnnwwnn"}, {u'J', "nnnnwwwnn"},
    {u'K', "wnnnnnnww"}, {u'L', "nnwnnnnww"}, {u'M', "wnwnnnnwn"}, {u'N', "nnnnwnnww"}, {u'O', "wnnnwnnwn"},
    {u'P', "nnwnwnnwn"}, {u'Q', "nnnnnnwww"}, {u'R', "wnnnnnwwn"}, {u'S', "nnwnnnwwn"}, {u'T', "nnnnwnwwn"},
    {u'U', "wwnnnnnnw"}, {u'V', "nwwnnnnnw"}, {u'W', "wwwnnnnnn"}, {u'X', "nwnnwnnnw"}, {u'Y', "wwnnwnnnn"},
    {u'Z', "nwwnwnnnn"}, {u'-', "nwnnnnwnw"}, {u'.', "wwnnnnwnn"}, {u' ', "nwwnnnwnn"}, {u'$', "nwnwnwnnn"},
    {u'/', "nwnwnnnwn"}, {u'+', "nwnnnwnwn"}, {u'%', "nnnwnwnwn"}, {u'*', "nwnnwnwnn"},
};

constexpr bool code39Valid() {
    for (const Code39Char& c : Code39) {
        int wide = 0;
        for (char e : c.elements) wide += e == 'w';
        if (c.elements.size() != 9 || wide != 3) return false;
    }
    return true;
}
static_assert(code39Valid());

constexpr char16_t Code39StartStop = u'*';

// Code 93 (AIM USS-93): the 47 characters by value, 9 modules each; values
// 43 to 46 are the shift characters ($), (%), (/) and (+).
constexpr std::string_view Code93Characters = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%";
constexpr std::string_view Code93[47] = {
    "100010100", "101001000", "101000100", "101000010", "100101000", "100100100", "100100010", "101010000",
    "100010010", "100001010", "110101000", "110100100", "110100010", "110010100", "110010010", "110001010",
    "101101000", "101100100", "101100010", "100110100", "100011010", "101011000", "101001100", "101000110",
    "100101100", "100010110", "110110100", "110110010", "110101100", "110100110", "110010110", "110011010",
    "101101100", "101100110", "100110110", "100111010", "100101110", "111010100", "111010010", "111001010",
    "101101110", "101110110", "110101110", "100100110", "111011010", "111010110", "100110010",
};
static_assert(Code93Characters.size() == 43);
constexpr std::string_view Code93StartStop = "101011110";
constexpr int ShiftDollar = 43, ShiftPercent = 44, ShiftSlash = 45, ShiftPlus = 46;

// The values of one ASCII character in full ASCII Code 93: one character, or
// a shift character and a capital; second is -1 when there is none.
struct Code93Form {
    int first;
    int second;
};

constexpr int code93Value(char c) { return static_cast<int>(Code93Characters.find(c)); }

constexpr Code93Form shifted(int shift, char letter) { return {shift, code93Value(letter)}; }

constexpr Code93Form fullAscii(int code) {
    if (code == 0) return shifted(ShiftPercent, 'U');
    if (code <= 26) return shifted(ShiftDollar, static_cast<char>('A' + code - 1));
    if (code <= 31) return shifted(ShiftPercent, static_cast<char>('A' + code - 27));
    if (code == 64) return shifted(ShiftPercent, 'V');
    if (code == 96) return shifted(ShiftPercent, 'W');
    if (code >= 'a' && code <= 'z') return shifted(ShiftPlus, static_cast<char>(code - 32));
    if (const auto direct = Code93Characters.find(static_cast<char>(code)); direct != std::string_view::npos)
        return {static_cast<int>(direct), -1};
    if (code >= 33 && code <= 44) return shifted(ShiftSlash, static_cast<char>('A' + code - 33));
    if (code == 58) return shifted(ShiftSlash, 'Z');
    if (code >= 59 && code <= 63) return shifted(ShiftPercent, static_cast<char>('F' + code - 59));
    if (code >= 91 && code <= 95) return shifted(ShiftPercent, static_cast<char>('K' + code - 91));
    return shifted(ShiftPercent, static_cast<char>('P' + code - 123));  // 123 to 127
}

// Weighted sum of the values from the right, weights 1 to maxWeight and
// again, modulo 47.
int code93Check(const std::vector<int>& values, int maxWeight) {
    int sum = 0;
    int weight = 1;
    for (auto it = values.rbegin(); it != values.rend(); ++it) {
        sum += *it * weight;
        weight = weight == maxWeight ? 1 : weight + 1;
    }
    return sum % 47;
}

void append(Text& modules, std::string_view pattern) { modules.append(pattern.begin(), pattern.end()); }

// Each element after one light module: a light separator before every
// character, then the bars and spaces, wide two modules and narrow one.
bool appendCode39(Text& modules, char16_t c) {
    for (const Code39Char& entry : Code39) {
        if (entry.character != c) continue;
        modules.push_back(u'0');
        for (size_t i = 0; i < entry.elements.size(); ++i) {
            const char16_t module = i % 2 == 0 ? u'1' : u'0';
            modules.append(entry.elements[i] == 'w' ? 2 : 1, module);
        }
        return true;
    }
    return false;
}

}  // namespace

Text encodeEAN13(Text& pText) {
    pText = EANCheck(pText);
    int digits[13] = {};
    for (size_t i = 0; i < pText.size() && i < 13; ++i) {
        if (pText[i] >= u'0' && pText[i] <= u'9') digits[i] = pText[i] - u'0';
    }
    Text modules;
    modules.reserve(95);
    append(modules, "101");
    const std::string_view parity = LeftParity[digits[0]];
    for (int i = 1; i <= 6; ++i) {
        append(modules, parity[static_cast<size_t>(i - 1)] == 'L' ? SetL[digits[i]] : SetG[digits[i]]);
    }
    append(modules, "01010");
    for (int i = 7; i <= 12; ++i) append(modules, SetR[digits[i]]);
    append(modules, "101");
    return modules;
}

Text encodeCODE39(TextView pText) {
    Text modules;
    modules.reserve(13 * (pText.size() + 2));
    appendCode39(modules, Code39StartStop);
    for (char16_t c : pText) {
        if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
        // "*" would end the symbol early; a reader must never see half a text.
        if (c == Code39StartStop || !appendCode39(modules, c)) return {};
    }
    appendCode39(modules, Code39StartStop);
    return modules;
}

Text encodeCODE93(TextView pText) {
    std::vector<int> values;
    values.reserve(2 * pText.size() + 2);
    for (char16_t c : pText) {
        if (c > 127) return {};
        if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
        const Code93Form form = fullAscii(c);
        values.push_back(form.first);
        if (form.second >= 0) values.push_back(form.second);
    }
    Text modules;
    modules.reserve(9 * (values.size() + 4) + 1);
    append(modules, Code93StartStop);
    for (int v : values) append(modules, Code93[v]);
    values.push_back(code93Check(values, 20));
    values.push_back(code93Check(values, 15));
    append(modules, Code93[values[values.size() - 2]]);
    append(modules, Code93[values.back()]);
    append(modules, Code93StartStop);
    modules.push_back(u'1');
    return modules;
}

}  // namespace vlkGen::detail
