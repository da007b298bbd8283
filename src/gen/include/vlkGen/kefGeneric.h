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
    Variant ConvertString(Args args = {});
    Variant ExpandCurrencySupportEX(Args args = {});
    Variant IsPath(Args args = {});
    Variant IsStrucString(Args args = {});
    // Registers nothing: always false.
    bool RegisterPlugIn(Text& pFileName);
    Variant RNDStr(Args args = {});
    Variant TruncateTailingChar(Args args = {});
    Variant TXTBAfromUniCode(Args args = {});
    Variant UniCodefromTXTBA(Args args = {});
    Variant ArrayDeleteItem(Args args = {});
    Variant ArrayInsertItem(Args args = {});
    Variant CTriStateToBool(Args args = {});
    Variant GetLbound(Args args = {});
    Variant GetUbound(Args args = {});
    Variant CountryIDToCurrencyID(Args args = {});
    Variant CurrencyID(Args args = {});
    Variant ExpandChars(Args args = {});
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
    Variant ConCatWords(Args args = {});
    Variant ScaleRTF2(Args args = {});
    Variant ScaleRTF(Args args = {});
    Variant CorrectDate(Args args = {});
    Variant EANBase(Args args = {});
    Variant EANBaseUBOUND(Args args = {});
    Variant GDate(Args args = {});
    Variant CorrectValue(Args args = {});
    Variant CorrectDBL(Args args = {});
    Variant CorrectCur(Args args = {});
    Variant Makedir(Args args = {});
    Variant BoolAnd(Args args = {});
    Variant BoolOr(Args args = {});
    Variant CheckRights(Args args = {});
    Variant dev(Args args = {});
    Variant EANCheck(Args args = {});
    Variant CorrectBool(Args args = {});
    Variant CorrectColor(Args args = {});
    Variant KeyState(Args args = {});
    Variant ConvertLicenseString(Args args = {});
    Variant GetWord(Args args = {});
    Variant GetWordLCase(Args args = {});
    Variant GetWordRev(Args args = {});
    Variant GetWordXRev(Args args = {});
    Variant GetWordX(Args args = {});
    Variant INIT(Args args = {});
    Variant EndApplicationPlease(Args args = {});
    Variant Bytes(Args args = {});
    Text ClassVersion() const;
    Variant Debugging(Args args = {});
    void let_Debugging(Args args);
    Variant SpaceBetweenCharsAndNumbers(Args args = {});
    Variant EANTransDBQ(Args args = {});
    Variant EANtoPicName(Args args = {});
    Variant EANFromPicName(Args args = {});
    Variant EANShrink(Args args = {});
    Variant EANExpand(Args args = {});
    Variant TransformCurrency(Args args = {});
    Variant TransformCurrencyStr(Args args = {});
    Variant wait(Args args = {});
    Variant ShellSortNdx(Args args = {});
    Variant RelativePathToRealPath(Args args = {});

    Text typeName() const override { return Text(ClassName); }

private:
    Text creator_;
};

}  // namespace vlkGen
