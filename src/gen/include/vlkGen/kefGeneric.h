#pragma once
// OTA_GEN: conversions of values, currencies, prices and dates, word lists, EAN numbers, pictures and units, and the plug-in switcher.
#include <cstdint>
#include <memory>
#include <vector>

#include "vlkGen/Api.h"
#include "vlkGen/PlugIn.h"

namespace vlkGen {

struct DefaultCurrencies;
class PriceWriter;
using platform::Currency;

class VLKGEN_API kefGeneric : public platform::com::Object {
public:
    static constexpr platform::TextView ClassName = u"kefGeneric";

    kefGeneric();
    ~kefGeneric() override;

    Text Creator() const { return creator_; }
    void Creator(const Text& value) { creator_ = value; }
    // The price written in the default currency (see CorrectPrice); the
    // empty text for 0 when iEmptyWhenZero.
    Text CorrectPriceS(Currency iValue1, const Text& iCurrencyID1, Currency iValue2 = Currency::fromLong(-1),
                       const Text& iCurrencyID2 = u"-1", bool iEmptyWhenZero = true);
    // The object's currency ids ("4" is the euro); the first reading sets
    // them up with "EUR", "EUR" and country 1.
    Text CurrencyIDDefault();
    Text CurrencyIDDefault2();
    Text CurrencyIDEuro();
    Text CurrencySign(Long iCurrencyID);
    // Changes whenever the library's currency table does (C++ only): prices
    // converted and kept hold while it stays the same.
    uint64_t CurrencyTableStamp();
    // Once per object, or again with iForce; unknown currencies become the
    // euro and the currency of the country bit.
    void InitDefaultCurrencies(const Text& iCurrencySign, const Text& iCurrencySign2, Long iDefaultCountry,
                               bool iForce = false);
    // Of a price in up to two currencies (absent: 0 or below), the one that
    // agrees better with the other, converted into the target currency;
    // ioCurrencyID2 and ioCurrencyIDTarget come back as row indexes.
    Currency CorrectPrice(Currency iValue1, const Text& iCurrencyID1, Currency iValue2, Text& ioCurrencyID2,
                          Text& ioCurrencyIDTarget);
    Currency CorrectPrice(Currency iValue1, const Text& iCurrencyID1, Currency iValue2, Text& ioCurrencyID2);
    Currency CorrectPrice(Currency iValue1, const Text& iCurrencyID1, Currency iValue2 = Currency::fromLong(-1));
    // The text normaliser (vlkGen/GenericEnums.h: SpecialCharHandling).
    Text ConvertString(Text pString, Long pSpecialChars = 0);
    // ExpandCurrencySupport with up to four search texts (lower bound 0).
    void ExpandCurrencySupportEX(Long pID, const Text& pSign, double pSmallestUnit, double pEuroFactor,
                                 const platform::VArray& pSignSearchStrings);
    // "?:\*" (a drive path), "\\*\*" (a UNC path) or a native absolute
    // path "/...".
    bool IsPath(const Text& pStr);
    // "*<*>*</*>*": an opening and then a closing tag.
    bool IsStrucString(const Text& pStr);
    // Registers nothing: always false.
    bool RegisterPlugIn(Text& pFileName);
    Text RNDStr(Long pLength, bool pPrintable = false, bool pNumericalOnly = false);
    // Always answers Empty.
    Variant TruncateTailingChar(Text& pString, const Text& pChar = u",");
    platform::Bytes TXTBAfromUniCode(const Text& pString);
    Text UniCodefromTXTBA(const platform::Bytes& pBA, bool pTruncateAtNULL = true);
    void ArrayDeleteItem(Variant& pArray, Long pIndex = -1, Long pIndexTo = -1, Long pLastDimension = 1);
    void ArrayInsertItem(Variant& pArray, Variant& pItemsToInsert, Long pIndex = -1, Long pLastDimension = 1);
    bool CTriStateToBool(Long& pTS);
    Long GetLbound(Variant& pArray, Long pDimension = -1);
    Long GetUbound(Variant& pArray, Long pDimension = -1);
    Long CountryIDToCurrencyID(Long pCDD);
    // The currency table's row of a sign, code or amount text, -1 for none.
    Long CurrencyID(const Text& pa);
    void ExpandChars(Text& pa, const Text& pChars = u"()|");
    // Adds or replaces row pID of the library's currency table.
    void ExpandCurrencySupport(Long pID, const Text& pSign, double pSmallestUnit, double pEuroFactor);
    // The amount in the target currency with its decimals (cut) and sign,
    // or through the number pattern pFormat.
    Text FormatCurrency(Currency pValue, const Text& pCurrencyFrom, const Text& pCurrencyTo = {}, bool pRound = true,
                        const Text& pFormat = {}, bool pLocalDecimal = true);
    Text FormatCurrencyStr(const Text& pValue, const Text& pCurrencyFrom, const Text& pCurrencyTo = {},
                           bool pRound = true, const Text& pFormat = {}, bool pLocalDecimal = true);
    // Through the graphics filter, else the system's picture loader; every
    // failure passed over (Nothing).
    ObjectRef LoadPicture(const Text& pPathName);
    // False for a missing file. The filter fills the box when it works;
    // else the system loader does, whose errors (and a filter that cannot
    // be created) reach the caller.
    bool LoadPictureBox(const Text& pPathName, ObjectRef pPicBox, bool pResize = false, bool pFixRatio = true);
    // Millimetres to tenths of a screen pixel and back, on the screen
    // factors of the thread's first kefGeneric.
    Long MMtPX(Currency pValue);
    Currency PtMMX(Long pValue);
    Currency PtMMY(Long pValue);
    Long MMtPY(Currency pValue);
    // Switches the host from its running plug-in (pActivePlugIn, -1 for
    // none) to the one pObjectTypeOrNumber names by index or command (empty:
    // none). An entry's library factory "<LibName>.kefPlugIn" and its plug-in
    // are made on first use and afterwards only deactivated and activated.
    void pluginSwap(ObjectRef& pWindow, Text& pObjectTypeOrNumber, std::vector<PlugInArray>& pPlugIn,
                    std::shared_ptr<kefPlugInRec>& pRecObj, std::shared_ptr<kefPlugInRec>& pSndObj,
                    Long& pActivePlugIn, ObjectRef pTitleDestination = {}, Text pConfiguration = {});
    // Moves the plug-in's toolbar to pDestination (Extract) or back into the
    // plug-in's own window (ReInsert).
    void pluginToolBar(std::shared_ptr<IStdPlugIn>& pPlugInWindow, Long& pAction, ObjectRef* pDestination = nullptr);
    Text ConCatWords(const Text& pWord1, const Text& pWord2, const Text& pSeperator = u" ",
                     Long pSpecialPattern = 0);
    // Scales every font size ("\fs" and its digits) of an RTF text,
    // rounding halves up.
    void ScaleRTF2(Text& pbkRTFText, Currency pFactor);
    Text ScaleRTF(const Text& pRTFText, Currency pFactor);
    // The date of a text in one of the system's date patterns, else as the
    // locale reads it, else date 0.
    platform::Date CorrectDate(const Text& pDateTime);
    Text EANBase(Long Index);
    Long EANBaseUBOUND();
    // "yyyymmdd hh:nn:ss" of a date, or of a text read by CorrectDate.
    Text GDate(const Variant& pValue);
    Text CorrectValue(const Text& pValue, Long pMaxDigits = -1);
    double CorrectDBL(const Text& pValue, Long pMaxDigits = -1);
    platform::Currency CorrectCur(const Text& pValue, Long pMaxDigits = -1);
    // The folder and every missing folder above it; the file system's
    // error when one cannot be made.
    void Makedir(const Text& pdir);
    bool BoolAnd(platform::Currency pX, platform::Currency pY);
    bool BoolOr(platform::Currency pX, platform::Currency pY);
    // -1 when the profile record grants the right: its boolean field of that
    // name, or for "gid<n>,<n>..." one of the groups in its field
    // "GroupIDs"; 0 otherwise. pShowMessage (TriState1): tsTrue notes a
    // granted right, tsFalse a refused one, in a notice; tsUnknown (0) none.
    Long CheckRights(Text& pProfile, const Text& pRights, Long pShowMessage = 0);
    // True when the marker file of the switch (SpecialModes) exists on "C:\".
    bool dev(Long pModeToTest);
    // The EAN with its check digit, or empty; pEAN holds the completed EAN.
    Text EANCheck(Text& pEAN);
    bool CorrectBool(const Text& pStr);
    Long CorrectColor(const Text& pStr);
    // The state bytes of NumLock, CapsLock and ScrollLock as three
    // characters, from before pKeyState ("1" on, else off, per lock) is set.
    Text KeyState(const Text& pKeyState = {});
    Text ConvertLicenseString(Text& pString, Long pSpecialChars = 0, bool DoNotReplaceKeySigns = false);
    Text GetWord(Text& pString, bool pTruncate = true, bool pWithArgument = false);
    Text GetWordLCase(Text& pString, bool pTruncate = true, bool pWithArgument = false);
    Text GetWordRev(Text& pString, bool pTruncate = true, bool pWithArgument = false);
    Text GetWordXRev(Text& pString, const Text& pDelimiter = u" ", bool pTruncate = true,
                     bool pWithArgument = false);
    Text GetWordX(Text& pString, const Text& pDelimiter = u" ", bool pTruncate = true, bool pWithArgument = false);
    // The application data of the shared user interaction's about box.
    void INIT(const Text& pAppTitle = {}, const Text& pDisclaimer = {}, const Text& pAppMajor = {},
              const Text& pAppMinor = {}, const Text& pAppRevision = {});
    // Asks every other running application whose title contains pLikeName
    // (any case) to close; true when one was asked. An empty name closes
    // nothing.
    bool EndApplicationPlease(const Text& pLikeName, Long pOwnHandle);
    Text Bytes(Long pBytes);
    Text ClassVersion() const;
    bool Debugging() const { return false; }
    // Raises 9999 "not implemented".
    void Debugging(bool value);
    void SpaceBetweenCharsAndNumbers(Text& pa);
    // True when the EAN cannot be put as the argument of a server question.
    bool EANTransDBQ(Text& pbkEAN, bool pProdEANallowed = true);
    Text EANtoPicName(Text pEANNr);
    Text EANFromPicName(const Text& pPic);
    // True when no base number matches.
    bool EANShrink(Text& pbkEAN);
    // True when the text is no usable EAN.
    bool EANExpand(Text& pbkEAN);
    // Raises 0x80040000 "invalid or no currency sign to transform" for a
    // currency that is not found.
    Currency TransformCurrency(Currency pValue, const Text& pCurrencyFrom, const Text& pCurrencyTo,
                               bool pRound = true);
    Currency TransformCurrencyStr(const Text& pValue, const Text& pCurrencyFrom, const Text& pCurrencyTo,
                                  bool pRound = true);
    // Sleeps, or with pDoNotBlock pumps the thread's messages until the
    // time has passed, on the window core's clock.
    void wait(float pSeconds, bool pDoNotBlock = false);
    // pIndexArray: 32-bit indices with their own lower bound (a VArray), or
    // positions from 0 (a vector).
    void ShellSortNdx(Variant& pArrayToSort, platform::VArray& pIndexArray, Long& pSortTill, bool pDescending = false,
                      Long pDimension = 0, Long pSortingElement = 0);
    void ShellSortNdx(Variant& pArrayToSort, std::vector<Long>& pIndexArray, Long& pSortTill,
                      bool pDescending = false, Long pDimension = 0, Long pSortingElement = 0);
    // A picture path stored relative to the host's data folder
    // (kefGlobal.XRDataPath), its clip-art folder or the clip-art archive,
    // as a real path. iUseArchive has no effect.
    Text RelativePathToRealPath(const Text& iRelativePath, bool iUseArchive = true);

    const platform::com::DispatchTable* dispatchTable() const noexcept override;
    Text typeName() const override { return Text(ClassName); }

private:
    Text creator_;
    // The object's three currency ids.
    std::unique_ptr<DefaultCurrencies> currencies_;
    // Writes the prices of FormatCurrency without a pattern, over the
    // calling thread's currency table; made on first use.
    PriceWriter& prices();
    std::unique_ptr<PriceWriter> prices_;
    // The graphics filter, made on first use and ended with the object.
    bool filterReady();
    ObjectRef filterObject_;
    std::shared_ptr<IStdGraphFilter> filter_;
};

}  // namespace vlkGen
