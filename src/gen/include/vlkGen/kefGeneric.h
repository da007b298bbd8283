#pragma once
// OTA_GEN: conversions of values, currencies, prices and dates, word lists, EAN numbers, pictures and units, and the plug-in switcher.
// Members that are not built yet keep their place and raise 9999.
#include <memory>
#include <vector>

#include "vlkGen/Api.h"
#include "vlkGen/PlugIn.h"

namespace vlkGen {

class VLKGEN_API kefGeneric : public platform::com::Object {
public:
    static constexpr platform::TextView ClassName = u"kefGeneric";

    kefGeneric();
    ~kefGeneric() override;

    Text Creator() const { return creator_; }
    void Creator(const Text& value) { creator_ = value; }
    Variant CorrectPriceS(Args args = {});
    Variant CurrencyIDDefault(Args args = {});
    Variant CurrencyIDDefault2(Args args = {});
    Variant CurrencyIDEuro(Args args = {});
    Variant CurrencySign(Args args = {});
    Variant InitDefaultCurrencies(Args args = {});
    Variant CorrectPrice(Args args = {});
    // The text normaliser (vlkGen/GenericEnums.h: SpecialCharHandling).
    Text ConvertString(Text pString, Long pSpecialChars = 0);
    Variant ExpandCurrencySupportEX(Args args = {});
    Variant IsPath(Args args = {});
    Variant IsStrucString(Args args = {});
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
    Variant CountryIDToCurrencyID(Args args = {});
    Variant CurrencyID(Args args = {});
    void ExpandChars(Text& pa, const Text& pChars = u"()|");
    Variant ExpandCurrencySupport(Args args = {});
    Variant FormatCurrency(Args args = {});
    Variant FormatCurrencyStr(Args args = {});
    Variant LoadPicture(Args args = {});
    Variant LoadPictureBox(Args args = {});
    Variant MMtPX(Args args = {});
    Variant PtMMX(Args args = {});
    Variant PtMMY(Args args = {});
    Variant MMtPY(Args args = {});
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
    Variant ScaleRTF2(Args args = {});
    Variant ScaleRTF(Args args = {});
    Variant CorrectDate(Args args = {});
    Variant EANBase(Args args = {});
    Variant EANBaseUBOUND(Args args = {});
    Variant GDate(Args args = {});
    Text CorrectValue(const Text& pValue, Long pMaxDigits = -1);
    double CorrectDBL(const Text& pValue, Long pMaxDigits = -1);
    platform::Currency CorrectCur(const Text& pValue, Long pMaxDigits = -1);
    Variant Makedir(Args args = {});
    bool BoolAnd(platform::Currency pX, platform::Currency pY);
    bool BoolOr(platform::Currency pX, platform::Currency pY);
    Variant CheckRights(Args args = {});
    Variant dev(Args args = {});
    Variant EANCheck(Args args = {});
    bool CorrectBool(const Text& pStr);
    Long CorrectColor(const Text& pStr);
    Variant KeyState(Args args = {});
    Text ConvertLicenseString(Text& pString, Long pSpecialChars = 0, bool DoNotReplaceKeySigns = false);
    Text GetWord(Text& pString, bool pTruncate = true, bool pWithArgument = false);
    Text GetWordLCase(Text& pString, bool pTruncate = true, bool pWithArgument = false);
    Text GetWordRev(Text& pString, bool pTruncate = true, bool pWithArgument = false);
    Text GetWordXRev(Text& pString, const Text& pDelimiter = u" ", bool pTruncate = true,
                     bool pWithArgument = false);
    Text GetWordX(Text& pString, const Text& pDelimiter = u" ", bool pTruncate = true, bool pWithArgument = false);
    Variant INIT(Args args = {});
    Variant EndApplicationPlease(Args args = {});
    Text Bytes(Long pBytes);
    Text ClassVersion() const;
    Variant Debugging(Args args = {});
    void let_Debugging(Args args);
    void SpaceBetweenCharsAndNumbers(Text& pa);
    Variant EANTransDBQ(Args args = {});
    Variant EANtoPicName(Args args = {});
    Variant EANFromPicName(Args args = {});
    Variant EANShrink(Args args = {});
    Variant EANExpand(Args args = {});
    Variant TransformCurrency(Args args = {});
    Variant TransformCurrencyStr(Args args = {});
    Variant wait(Args args = {});
    // pIndexArray: 32-bit indices with their own lower bound (a VArray), or
    // positions from 0 (a vector).
    void ShellSortNdx(Variant& pArrayToSort, platform::VArray& pIndexArray, Long& pSortTill, bool pDescending = false,
                      Long pDimension = 0, Long pSortingElement = 0);
    void ShellSortNdx(Variant& pArrayToSort, std::vector<Long>& pIndexArray, Long& pSortTill,
                      bool pDescending = false, Long pDimension = 0, Long pSortingElement = 0);
    Variant RelativePathToRealPath(Args args = {});

    const platform::com::DispatchTable* dispatchTable() const noexcept override;
    Text typeName() const override { return Text(ClassName); }

private:
    Text creator_;
};

}  // namespace vlkGen
