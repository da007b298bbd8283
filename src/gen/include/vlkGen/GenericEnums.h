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

}  // namespace vlkGen
