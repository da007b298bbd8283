#pragma once
// Enumerations of kefGeneric's value and text services, with the values
// callers pass across components.
#include <cstdint>

namespace vlkGen {

enum TriState1 : int32_t { tsTrue = -1, tsUnknown = 0, tsFalse = 1 };

// The library's standard colours (COLORREF, red in the low byte).
enum kefColors : int32_t {
    kefColorBlue = 12582912,        // C00000
    kefColorSelected = 12648447,    // C0FFFF
    kefColorUnSelected = 15794175,  // F0FFFF
    kefColorError = 255,
    StdBackColorFoc = 12648447,
    StdBackColorFocTxt = 12648447,
    StdBackColorTxt = 15794175,
    StdBackColorNoTxtNoFoc = 15794175,
    StdBackColorFocError = 255,
    StdBackColorFocTxtError = 255,
    StdBackColorTxtError = 1052927,
    StdBackColorNoTxtNoFocError = 1052927,
};

// The low three bits choose the replacement of the text normaliser, the
// higher bits are flags.
enum SpecialCharHandling : int32_t {
    LeaveAsIs = 0,
    strip = 1,
    ConvToWhiteSpace = 2,
    ConvToPattern1 = 3,
    ConvToPatternN = 4,
    ConvToUnderScore = 5,
    aIgnoreLocalCharset = 8,
    aAllowNonFilePathCritical = 16,
    aAllowNonFileNameCritical = 32,
    aDoNotReplaceKeySigns = 64,
};

enum ConCatPattern : int32_t { NoSpecialPattern = 0, TradeMarkAndProductName = 1 };

// Rows of the built-in currency table. Row 8 is unused; currEU2 is a second
// euro row that lookups by sign or code never reach (row 4 comes first).
enum ExtendedNativeCurrencies : int32_t {
    currMinimal = 0,
    currDEM = 0,
    currATS = 1,
    currNLG = 2,
    currITL = 3,
    currEUR = 4,
    currFRF = 5,
    currBEF = 6,
    currFIM = 7,
    currIEP = 9,
    currLUF = 10,
    currEU2 = 11,
    currPTE = 12,
    currESP = 13,
    currNativeMax = 13,
};

// An older numbering of the same currencies that nothing reads any more;
// scoped, because its names are those of ExtendedNativeCurrencies.
enum class NativeSupportedCurrencies : int32_t {
    currMinimal = 0,
    currDEM = 0,
    currATS = 1,
    currNLG = 2,
    currITL = 3,
    currFRF = 4,
    currBEF = 5,
    currFIM = 6,
    currIEP = 7,
    currLUF = 8,
    currPTE = 9,
    currESP = 10,
    currEUR = 11,
    currNativeMax = 11,
};

}  // namespace vlkGen
