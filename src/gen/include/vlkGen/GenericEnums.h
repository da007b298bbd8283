#pragma once
// Enumerations of the generic library's services, with the values callers
// pass across components.
#include <cstdint>

namespace vlkGen {

enum TriState1 : int32_t { tsTrue = -1, tsUnknown = 0, tsFalse = 1 };

// The notices of kefGlobal.DisplayStandardMessage.
enum StandardMessages : int32_t {
    DescriptionPriceInformation = 0,
    DescriptionInfoProducts = 1,
    DescriptionAccessDeniedBecauseOfUserRights = 2,
};

// The debug object's call-stack modes, and the switches kefGeneric.dev
// tests (each one a marker file).
enum CallStackModes : int32_t { csmOFF = 0, csmCyclicBuffer = 1, csmStack = 2 };
enum CallStackEnterModes : int32_t { csemLeaveProc = -1, csemInnerProc = 0, csemEnterProc = 1 };
enum SpecialModes : int32_t { CryptLog = 0, SQLLog = 1, ProcLog = 2, DummyFill = 3, CommTrace = 4, TestMode = 5 };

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

// The library's error codes: a facility's base is its "OK" code, the codes
// of the facility follow it.
enum bkCodes : int32_t {
    bkTABase = 0x1000000,
    bkTAOK = bkTABase,
    bkTAConnectionOld = 0x1000001,
    bkTAConnectionUnknown = 0x1000002,
    bkTAConnectionPasswordInvalid = 0x1000003,
    bkTAUnknownCommand = 0x1000004,
    bkTACommandIncomplete = 0x1000005,
    bkTANoTempEAN = 0x1000006,
    bkTANoIdentity = 0x1000007,
    bkTASQLSyntaxError = 0x1000008,
    bkTASQLGenericError = 0x1000009,
    bkTAInsufficientData = 0x100000A,
    bkTAAdministratorNeeded = 0x100000B,
    bkTACommandNotImplemented = 0x100000C,
    bkTAIncompatibleDateTime = 0x100000D,
    bkTANeedsNewEAN = 0x100000E,
    bkSecBase = 0x1010000,
    bkSecOK = bkSecBase,
    bkSecConnectionOld = 0x1010001,
    bkSecConnectionUnknown = 0x1010002,
    bkSecConnectionPasswordInvalid = 0x1010003,
    bkSecUserUIDInvalid = 0x1010004,
    bkSecUserPWDInvalid = 0x1010005,
    bkSecUserDeactivated = 0x1010006,
    bkSecSQLError = 0x101000B,
    bkPIbase = 0x1020000,
    bkPIOK = bkPIbase,
    bkPIUnknownObject = 0x1020001,
    bkPIPluggingError = 0x1020002,
    bkPINotCreatable = 0x1020003,
    bkFileBase = 0x1030000,
    bkFileok = bkFileBase,
    bkFilePathNameConflict = 0x1030001,
    bkPrinterBase = 0x1040000,
    bkPrinterOK = bkPrinterBase,
    bkPrinterNoDC = 0x1040001,
    bkShowProd = 0x1050000,
    bkGraphFilterBase = 0x1060000,
    bkGraphFilterOK = bkGraphFilterBase,
    bkGraphFilterGenericPictureLoadFail = 0x1060001,
    bkDBBase = 0x1070000,
    bkDBOK = bkDBBase,
    bkDBConfigError = 0x1070001,
    bkDBSQLError = 0x1070002,
    bkDBADOError = 0x1070003,
    bkDBDatabaseNotFound = 0x1070004,
    bkDBDatabasePathNotAvialble = 0x1070005,
    bkDBDatabaseCorrupt = 0x1070006,
    bkDBDatabaseVersionInvalid = 0x1070007,
    bkDBDatabaseRebuildFailed = 0x1070008,
    bkDBDatabaseNotExclusive = 0x1070009,
    bkDBDatabaseNotShareable = 0x107000A,
    bkControlsBase = 0x1080000,
    bkControlsOK = bkControlsBase,
    bkControlsControlNotFoundREPLACE = 0x1080001,
};

}  // namespace vlkGen
