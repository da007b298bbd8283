// kefGeneric's value and text members: conversions of texts to numbers,
// booleans and colours, the word functions, the array services and the
// index sort, currencies and prices, dates and EAN numbers. The algorithms
// live in vlkGenValues over the library's tables; the members keep the
// class's signatures and its late-bound table.
#include "platform/base/errors/Error.h"
#include "platform/base/values/ByteArrays.h"
#include "src/gen/core/modGeneric.h"
#include "src/gen/values/Arrays.h"
#include "src/gen/values/PriceWriter.h"
#include "src/gen/values/ValueConversions.h"
#include "src/gen/values/WordFunctions.h"
#include "vlkGen/kefGeneric.h"

using platform::ByteArrayVariant;

namespace vlkGen {

using platform::Currency;
using platform::VArray;
using platform::VarType;

Text kefGeneric::ConvertString(Text pString, Long pSpecialChars) {
    return vlkGen::ConvertString(std::move(pString), pSpecialChars);
}
Text kefGeneric::RNDStr(Long pLength, bool pPrintable, bool pNumericalOnly) {
    return vlkGen::RNDStr(pLength, pPrintable, pNumericalOnly);
}
Variant kefGeneric::TruncateTailingChar(Text& pString, const Text& pChar) {
    vlkGen::TruncateTailingChar(pString, pChar);
    return {};
}
platform::Bytes kefGeneric::TXTBAfromUniCode(const Text& pString) { return vlkGen::TXTBAfromUniCode(pString); }
Text kefGeneric::UniCodefromTXTBA(const platform::Bytes& pBA, bool pTruncateAtNULL) {
    return vlkGen::UniCodefromTXTBA(pBA, pTruncateAtNULL);
}
void kefGeneric::ArrayDeleteItem(Variant& pArray, Long pIndex, Long pIndexTo, Long pLastDimension) {
    vlkGen::ArrayDeleteItem(pArray, pIndex, pIndexTo, pLastDimension);
}
void kefGeneric::ArrayInsertItem(Variant& pArray, Variant& pItemsToInsert, Long pIndex, Long pLastDimension) {
    vlkGen::ArrayInsertItem(pArray, pItemsToInsert, pIndex, pLastDimension);
}
bool kefGeneric::CTriStateToBool(Long& pTS) { return vlkGen::CTriStateToBool(pTS); }
Long kefGeneric::GetLbound(Variant& pArray, Long pDimension) { return vlkGen::GetLbound(pArray, pDimension); }
Long kefGeneric::GetUbound(Variant& pArray, Long pDimension) { return vlkGen::GetUbound(pArray, pDimension); }
void kefGeneric::ExpandChars(Text& pa, const Text& pChars) { vlkGen::ExpandChars(pa, pChars); }
Text kefGeneric::ConCatWords(const Text& pWord1, const Text& pWord2, const Text& pSeperator, Long pSpecialPattern) {
    return vlkGen::ConCatWords(pWord1, pWord2, pSeperator, pSpecialPattern);
}
Text kefGeneric::CorrectValue(const Text& pValue, Long pMaxDigits) { return vlkGen::CorrectValue(pValue, pMaxDigits); }
double kefGeneric::CorrectDBL(const Text& pValue, Long pMaxDigits) { return vlkGen::CorrectDBL(pValue, pMaxDigits); }
Currency kefGeneric::CorrectCur(const Text& pValue, Long pMaxDigits) { return vlkGen::CorrectCur(pValue, pMaxDigits); }
bool kefGeneric::BoolAnd(Currency pX, Currency pY) { return vlkGen::BoolAnd(pX, pY); }
bool kefGeneric::BoolOr(Currency pX, Currency pY) { return vlkGen::BoolOr(pX, pY); }
bool kefGeneric::CorrectBool(const Text& pStr) { return vlkGen::CorrectBool(pStr); }
Long kefGeneric::CorrectColor(const Text& pStr) { return vlkGen::CorrectColor(pStr); }
Text kefGeneric::ConvertLicenseString(Text& pString, Long pSpecialChars, bool DoNotReplaceKeySigns) {
    return vlkGen::ConvertLicenseString(pString, pSpecialChars, DoNotReplaceKeySigns);
}
Text kefGeneric::GetWord(Text& pString, bool pTruncate, bool pWithArgument) {
    return vlkGen::GetWord(pString, pTruncate, pWithArgument);
}
Text kefGeneric::GetWordLCase(Text& pString, bool pTruncate, bool pWithArgument) {
    return vlkGen::GetWordLCase(pString, pTruncate, pWithArgument);
}
Text kefGeneric::GetWordRev(Text& pString, bool pTruncate, bool pWithArgument) {
    return vlkGen::GetWordRev(pString, pTruncate, pWithArgument);
}
Text kefGeneric::GetWordXRev(Text& pString, const Text& pDelimiter, bool pTruncate, bool pWithArgument) {
    return vlkGen::GetWordXRev(pString, pDelimiter, pTruncate, pWithArgument);
}
Text kefGeneric::GetWordX(Text& pString, const Text& pDelimiter, bool pTruncate, bool pWithArgument) {
    return vlkGen::GetWordX(pString, pDelimiter, pTruncate, pWithArgument);
}
Text kefGeneric::Bytes(Long pBytes) { return vlkGen::ByteCountText(pBytes); }
void kefGeneric::SpaceBetweenCharsAndNumbers(Text& pa) { vlkGen::SpaceBetweenCharsAndNumbers(pa); }
void kefGeneric::ShellSortNdx(Variant& pArrayToSort, VArray& pIndexArray, Long& pSortTill, bool pDescending,
                              Long pDimension, Long pSortingElement) {
    vlkGen::ShellSortNdx(pArrayToSort, pIndexArray, pSortTill, pDescending, pDimension, pSortingElement);
}
void kefGeneric::ShellSortNdx(Variant& pArrayToSort, std::vector<Long>& pIndexArray, Long& pSortTill,
                              bool pDescending, Long pDimension, Long pSortingElement) {
    vlkGen::ShellSortNdx(pArrayToSort, pIndexArray, pSortTill, pDescending, pDimension, pSortingElement);
}

namespace {

CurrencyServices servicesFor(DefaultCurrencies& ids) {
    return CurrencyServices(Currencies(), ids, LibraryDecimalSeparator());
}

}  // namespace

Text kefGeneric::CorrectPriceS(Currency iValue1, const Text& iCurrencyID1, Currency iValue2,
                               const Text& iCurrencyID2, bool iEmptyWhenZero) {
    return servicesFor(*currencies_).CorrectPriceS(iValue1, iCurrencyID1, iValue2, iCurrencyID2, iEmptyWhenZero);
}
Text kefGeneric::CurrencyIDDefault() { return servicesFor(*currencies_).CurrencyIDDefault(); }
Text kefGeneric::CurrencyIDDefault2() { return servicesFor(*currencies_).CurrencyIDDefault2(); }
Text kefGeneric::CurrencyIDEuro() { return servicesFor(*currencies_).CurrencyIDEuro(); }
uint64_t kefGeneric::CurrencyTableStamp() { return Currencies().stamp(); }
Text kefGeneric::CurrencySign(Long iCurrencyID) { return servicesFor(*currencies_).CurrencySign(iCurrencyID); }
void kefGeneric::InitDefaultCurrencies(const Text& iCurrencySign, const Text& iCurrencySign2, Long iDefaultCountry,
                                       bool iForce) {
    servicesFor(*currencies_).InitDefaultCurrencies(iCurrencySign, iCurrencySign2, iDefaultCountry, iForce);
}
Currency kefGeneric::CorrectPrice(Currency iValue1, const Text& iCurrencyID1, Currency iValue2, Text& ioCurrencyID2,
                                  Text& ioCurrencyIDTarget) {
    return servicesFor(*currencies_).CorrectPrice(iValue1, iCurrencyID1, iValue2, ioCurrencyID2, ioCurrencyIDTarget);
}
Currency kefGeneric::CorrectPrice(Currency iValue1, const Text& iCurrencyID1, Currency iValue2, Text& ioCurrencyID2) {
    Text target = u"-1";
    return CorrectPrice(iValue1, iCurrencyID1, iValue2, ioCurrencyID2, target);
}
Currency kefGeneric::CorrectPrice(Currency iValue1, const Text& iCurrencyID1, Currency iValue2) {
    Text second = u"-1";
    return CorrectPrice(iValue1, iCurrencyID1, iValue2, second);
}
void kefGeneric::ExpandCurrencySupportEX(Long pID, const Text& pSign, double pSmallestUnit, double pEuroFactor,
                                         const VArray& pSignSearchStrings) {
    servicesFor(*currencies_).ExpandCurrencySupportEX(pID, pSign, pSmallestUnit, pEuroFactor, pSignSearchStrings);
}
Long kefGeneric::CountryIDToCurrencyID(Long pCDD) { return CurrencyServices::CountryIDToCurrencyID(pCDD); }
Long kefGeneric::CurrencyID(const Text& pa) { return servicesFor(*currencies_).CurrencyID(pa); }
void kefGeneric::ExpandCurrencySupport(Long pID, const Text& pSign, double pSmallestUnit, double pEuroFactor) {
    servicesFor(*currencies_).ExpandCurrencySupport(pID, pSign, pSmallestUnit, pEuroFactor);
}
PriceWriter& kefGeneric::prices() {
    CurrencyTable& table = Currencies();
    if (!prices_ || &prices_->table() != &table) prices_ = std::make_unique<PriceWriter>(table, *currencies_);
    return *prices_;
}
Text kefGeneric::FormatCurrency(Currency pValue, const Text& pCurrencyFrom, const Text& pCurrencyTo, bool pRound,
                                const Text& pFormat, bool pLocalDecimal) {
    if (pFormat.empty())
        return prices().write(pValue, pCurrencyFrom, pCurrencyTo, pRound, pLocalDecimal, LibraryDecimalSeparator());
    return servicesFor(*currencies_).FormatCurrency(pValue, pCurrencyFrom, pCurrencyTo, pRound, pFormat,
                                                    pLocalDecimal);
}
Text kefGeneric::FormatCurrencyStr(const Text& pValue, const Text& pCurrencyFrom, const Text& pCurrencyTo,
                                   bool pRound, const Text& pFormat, bool pLocalDecimal) {
    return FormatCurrency(Currency::fromDouble(vlkGen::CorrectDBL(pValue)), pCurrencyFrom, pCurrencyTo, pRound,
                          pFormat, pLocalDecimal);
}
Currency kefGeneric::TransformCurrency(Currency pValue, const Text& pCurrencyFrom, const Text& pCurrencyTo,
                                       bool pRound) {
    return servicesFor(*currencies_).TransformCurrency(pValue, pCurrencyFrom, pCurrencyTo, pRound);
}
Currency kefGeneric::TransformCurrencyStr(const Text& pValue, const Text& pCurrencyFrom, const Text& pCurrencyTo,
                                          bool pRound) {
    return servicesFor(*currencies_).TransformCurrencyStr(pValue, pCurrencyFrom, pCurrencyTo, pRound);
}

platform::Date kefGeneric::CorrectDate(const Text& pDateTime) {
    return vlkGen::CorrectDate(gen().datePatterns, pDateTime);
}
Text kefGeneric::GDate(const Variant& pValue) { return vlkGen::GDate(gen().datePatterns, pValue); }

Text kefGeneric::EANBase(Long Index) { return vlkGen::EANBase(gen().eanBase, Index); }
Long kefGeneric::EANBaseUBOUND() { return vlkGen::EANBaseUBOUND(gen().eanBase); }
Text kefGeneric::EANCheck(Text& pEAN) { return vlkGen::EANCheck(pEAN); }
bool kefGeneric::EANTransDBQ(Text& pbkEAN, bool pProdEANallowed) {
    return vlkGen::EANTransDBQ(gen().eanBase, pbkEAN, pProdEANallowed);
}
Text kefGeneric::EANtoPicName(Text pEANNr) { return vlkGen::EANtoPicName(gen().eanBase, std::move(pEANNr)); }
Text kefGeneric::EANFromPicName(const Text& pPic) { return vlkGen::EANFromPicName(pPic); }
bool kefGeneric::EANShrink(Text& pbkEAN) { return vlkGen::EANShrink(gen().eanBase, pbkEAN); }
bool kefGeneric::EANExpand(Text& pbkEAN) { return vlkGen::EANExpand(gen().eanBase, pbkEAN); }

namespace {

// A text argument passed by reference: the member's change goes back to the caller.
template <class F>
Variant withText(Variant& arg, F&& call) {
    Text t = arg.toText();
    Variant result = call(t);
    arg = Variant(std::move(t));
    return result;
}

}  // namespace

const platform::com::DispatchTable* kefGeneric::dispatchTable() const noexcept {
    using namespace platform::com;
    using K = kefGeneric;
    static const DispatchTable table = dispatchTableOf<K>(ClassName, {
        {u"Creator", VbGet, [](K& k) { return k.Creator(); }},
        {u"Creator", VbLet, [](K& k, Args a) { k.Creator(a[0].toText()); }, 1},
        {u"ConvertString", VbMethod, [](K& k, Args a) { return k.ConvertString(a[0].toText(), a[1].toLong()); }, 1,
         {Long(0)}},
        {u"RegisterPlugIn", VbMethod, [](K& k, Args a) {
             return withText(a[0], [&](Text& t) { return Variant(k.RegisterPlugIn(t)); });
         }, 1},
        {u"RNDStr", VbMethod, [](K& k, Args a) { return k.RNDStr(a[0].toLong(), a[1].toBool(), a[2].toBool()); }, 1,
         {false, false}},
        {u"TruncateTailingChar", VbMethod, [](K& k, Args a) {
             return withText(a[0], [&](Text& t) { return k.TruncateTailingChar(t, a[1].toText()); });
         }, 1, {Variant(u",")}},
        {u"TXTBAfromUniCode", VbMethod, [](K& k, Args a) { return ByteArrayVariant(k.TXTBAfromUniCode(a[0].toText())); }, 1},
        {u"UniCodefromTXTBA", VbMethod, [](K& k, Args a) { return k.UniCodefromTXTBA(platform::BytesOfVariant(a[0]), a[1].toBool()); },
         1, {true}},
        {u"ArrayDeleteItem", VbMethod, [](K& k, Args a) {
             k.ArrayDeleteItem(a[0], a[1].toLong(), a[2].toLong(), a[3].toLong());
         }, 1, {Long(-1), Long(-1), Long(1)}},
        {u"ArrayInsertItem", VbMethod, [](K& k, Args a) {
             k.ArrayInsertItem(a[0], a[1], a[2].toLong(), a[3].toLong());
         }, 2, {Long(-1), Long(1)}},
        {u"CTriStateToBool", VbMethod, [](K& k, Args a) {
             Long ts = a[0].toLong();
             return k.CTriStateToBool(ts);
         }, 1},
        {u"GetLbound", VbMethod, [](K& k, Args a) { return k.GetLbound(a[0], a[1].toLong()); }, 1, {Long(-1)}},
        {u"GetUbound", VbMethod, [](K& k, Args a) { return k.GetUbound(a[0], a[1].toLong()); }, 1, {Long(-1)}},
        {u"ExpandChars", VbMethod, [](K& k, Args a) {
             withText(a[0], [&](Text& t) { k.ExpandChars(t, a[1].toText()); return Variant(); });
         }, 1, {Variant(u"()|")}},
        {u"ConCatWords", VbMethod, [](K& k, Args a) {
             return k.ConCatWords(a[0].toText(), a[1].toText(), a[2].toText(), a[3].toLong());
         }, 2, {Variant(u" "), Long(0)}},
        {u"CorrectValue", VbMethod, [](K& k, Args a) { return k.CorrectValue(a[0].toText(), a[1].toLong()); }, 1,
         {Long(-1)}},
        {u"CorrectDBL", VbMethod, [](K& k, Args a) { return k.CorrectDBL(a[0].toText(), a[1].toLong()); }, 1,
         {Long(-1)}},
        {u"CorrectCur", VbMethod, [](K& k, Args a) { return k.CorrectCur(a[0].toText(), a[1].toLong()); }, 1,
         {Long(-1)}},
        {u"BoolAnd", VbMethod, [](K& k, Args a) { return k.BoolAnd(a[0].toCurrency(), a[1].toCurrency()); }, 2},
        {u"BoolOr", VbMethod, [](K& k, Args a) { return k.BoolOr(a[0].toCurrency(), a[1].toCurrency()); }, 2},
        {u"CorrectBool", VbMethod, [](K& k, Args a) { return k.CorrectBool(a[0].toText()); }, 1},
        {u"CorrectColor", VbMethod, [](K& k, Args a) { return k.CorrectColor(a[0].toText()); }, 1},
        {u"ConvertLicenseString", VbMethod, [](K& k, Args a) {
             return withText(a[0], [&](Text& t) {
                 return Variant(k.ConvertLicenseString(t, a[1].toLong(), a[2].toBool()));
             });
         }, 1, {Long(0), false}},
        {u"GetWord", VbMethod, [](K& k, Args a) {
             return withText(a[0], [&](Text& t) { return Variant(k.GetWord(t, a[1].toBool(), a[2].toBool())); });
         }, 1, {true, false}},
        {u"GetWordLCase", VbMethod, [](K& k, Args a) {
             return withText(a[0], [&](Text& t) { return Variant(k.GetWordLCase(t, a[1].toBool(), a[2].toBool())); });
         }, 1, {true, false}},
        {u"GetWordRev", VbMethod, [](K& k, Args a) {
             return withText(a[0], [&](Text& t) { return Variant(k.GetWordRev(t, a[1].toBool(), a[2].toBool())); });
         }, 1, {true, false}},
        {u"GetWordXRev", VbMethod, [](K& k, Args a) {
             return withText(a[0], [&](Text& t) {
                 return Variant(k.GetWordXRev(t, a[1].toText(), a[2].toBool(), a[3].toBool()));
             });
         }, 1, {Variant(u" "), true, false}},
        {u"GetWordX", VbMethod, [](K& k, Args a) {
             return withText(a[0], [&](Text& t) {
                 return Variant(k.GetWordX(t, a[1].toText(), a[2].toBool(), a[3].toBool()));
             });
         }, 1, {Variant(u" "), true, false}},
        {u"Bytes", VbMethod, [](K& k, Args a) { return k.Bytes(a[0].toLong()); }, 1},
        {u"ClassVersion", VbMethod, [](K& k) { return k.ClassVersion(); }},
        {u"SpaceBetweenCharsAndNumbers", VbMethod, [](K& k, Args a) {
             withText(a[0], [&](Text& t) { k.SpaceBetweenCharsAndNumbers(t); return Variant(); });
         }, 1},
        {u"CorrectPriceS", VbMethod, [](K& k, Args a) {
             return k.CorrectPriceS(a[0].toCurrency(), a[1].toText(), a[2].toCurrency(), a[3].toText(), a[4].toBool());
         }, 2, {Variant(Currency::fromLong(-1)), Variant(u"-1"), true}},
        {u"CurrencyIDDefault", VbGet, [](K& k) { return k.CurrencyIDDefault(); }},
        {u"CurrencyIDDefault2", VbGet, [](K& k) { return k.CurrencyIDDefault2(); }},
        {u"CurrencyIDEuro", VbGet, [](K& k) { return k.CurrencyIDEuro(); }},
        {u"CurrencySign", VbGet, [](K& k, Args a) { return k.CurrencySign(a[0].toLong()); }, 1},
        {u"InitDefaultCurrencies", VbMethod, [](K& k, Args a) {
             k.InitDefaultCurrencies(a[0].toText(), a[1].toText(), a[2].toLong(), a[3].toBool());
         }, 3, {false}},
        {u"CorrectPrice", VbMethod, [](K& k, Args a) {
             Text second = a[3].toText();
             Text target = a[4].toText();
             const Currency price = k.CorrectPrice(a[0].toCurrency(), a[1].toText(), a[2].toCurrency(), second, target);
             a[3] = Variant(std::move(second));
             a[4] = Variant(std::move(target));
             return price;
         }, 2, {Variant(Currency::fromLong(-1)), Variant(u"-1"), Variant(u"-1")}},
        {u"ExpandCurrencySupportEX", VbMethod, [](K& k, Args a) {
             k.ExpandCurrencySupportEX(a[0].toLong(), a[1].toText(), a[2].toDouble(), a[3].toDouble(), a[4].array());
         }, 5},
        {u"CountryIDToCurrencyID", VbMethod, [](K& k, Args a) { return k.CountryIDToCurrencyID(a[0].toLong()); }, 1},
        {u"CurrencyID", VbMethod, [](K& k, Args a) { return k.CurrencyID(a[0].toText()); }, 1},
        {u"ExpandCurrencySupport", VbMethod, [](K& k, Args a) {
             k.ExpandCurrencySupport(a[0].toLong(), a[1].toText(), a[2].toDouble(), a[3].toDouble());
         }, 4},
        {u"FormatCurrency", VbMethod, [](K& k, Args a) {
             return k.FormatCurrency(a[0].toCurrency(), a[1].toText(), a[2].toText(), a[3].toBool(), a[4].toText(),
                                     a[5].toBool());
         }, 2, {Variant(u""), true, Variant(u""), true}},
        {u"FormatCurrencyStr", VbMethod, [](K& k, Args a) {
             return k.FormatCurrencyStr(a[0].toText(), a[1].toText(), a[2].toText(), a[3].toBool(), a[4].toText(),
                                        a[5].toBool());
         }, 2, {Variant(u""), true, Variant(u""), true}},
        {u"CorrectDate", VbMethod, [](K& k, Args a) { return k.CorrectDate(a[0].toText()); }, 1},
        {u"EANBase", VbGet, [](K& k, Args a) { return k.EANBase(a[0].toLong()); }, 1},
        {u"EANBaseUBOUND", VbGet, [](K& k) { return k.EANBaseUBOUND(); }},
        {u"GDate", VbMethod, [](K& k, Args a) { return k.GDate(a[0]); }, 1},
        {u"EANCheck", VbMethod, [](K& k, Args a) {
             return withText(a[0], [&](Text& t) { return Variant(k.EANCheck(t)); });
         }, 1},
        {u"EANTransDBQ", VbMethod, [](K& k, Args a) {
             return withText(a[0], [&](Text& t) { return Variant(k.EANTransDBQ(t, a[1].toBool())); });
         }, 1, {true}},
        {u"EANtoPicName", VbMethod, [](K& k, Args a) { return k.EANtoPicName(a[0].toText()); }, 1},
        {u"EANFromPicName", VbMethod, [](K& k, Args a) { return k.EANFromPicName(a[0].toText()); }, 1},
        {u"EANShrink", VbMethod, [](K& k, Args a) {
             return withText(a[0], [&](Text& t) { return Variant(k.EANShrink(t)); });
         }, 1},
        {u"EANExpand", VbMethod, [](K& k, Args a) {
             return withText(a[0], [&](Text& t) { return Variant(k.EANExpand(t)); });
         }, 1},
        {u"TransformCurrency", VbMethod, [](K& k, Args a) {
             return k.TransformCurrency(a[0].toCurrency(), a[1].toText(), a[2].toText(), a[3].toBool());
         }, 3, {true}},
        {u"TransformCurrencyStr", VbMethod, [](K& k, Args a) {
             return k.TransformCurrencyStr(a[0].toText(), a[1].toText(), a[2].toText(), a[3].toBool());
         }, 3, {true}},
        {u"ShellSortNdx", VbMethod, [](K& k, Args a) {
             Long till = a[2].toLong();
             k.ShellSortNdx(a[0], a[1].array(), till, a[3].toBool(), a[4].toLong(), a[5].toLong());
             a[2] = Variant(till);
         }, 2, {Long(-1), false, Long(0), Long(0)}},
        {u"CheckRights", VbMethod, [](K& k, Args a) {
             return withText(a[0], [&](Text& t) { return Variant(k.CheckRights(t, a[1].toText(), a[2].toLong())); });
         }, 2, {Long(0)}},
        {u"dev", VbMethod, [](K& k, Args a) { return k.dev(a[0].toLong()); }, 1},
        {u"INIT", VbMethod, [](K& k, Args a) {
             k.INIT(a[0].toText(), a[1].toText(), a[2].toText(), a[3].toText(), a[4].toText());
         }, 0, {Variant(u""), Variant(u""), Variant(u""), Variant(u""), Variant(u"")}},
        {u"EndApplicationPlease", VbMethod, [](K& k, Args a) {
             return k.EndApplicationPlease(a[0].toText(), a[1].toLong());
         }, 2},
        {u"Debugging", VbGet, [](K& k) { return k.Debugging(); }},
        {u"Debugging", VbLet, [](K& k, Args a) { k.Debugging(a[0].toBool()); }, 1},
        {u"IsPath", VbMethod, [](K& k, Args a) { return k.IsPath(a[0].toText()); }, 1},
        {u"IsStrucString", VbMethod, [](K& k, Args a) { return k.IsStrucString(a[0].toText()); }, 1},
        {u"LoadPicture", VbMethod, [](K& k, Args a) { return k.LoadPicture(a[0].toText()); }, 1},
        {u"LoadPictureBox", VbMethod, [](K& k, Args a) {
             return k.LoadPictureBox(a[0].toText(), a[1].toObject(), a[2].toBool(), a[3].toBool());
         }, 2, {false, true}},
        {u"MMtPX", VbMethod, [](K& k, Args a) { return k.MMtPX(a[0].toCurrency()); }, 1},
        {u"PtMMX", VbMethod, [](K& k, Args a) { return k.PtMMX(a[0].toLong()); }, 1},
        {u"PtMMY", VbMethod, [](K& k, Args a) { return k.PtMMY(a[0].toLong()); }, 1},
        {u"MMtPY", VbMethod, [](K& k, Args a) { return k.MMtPY(a[0].toCurrency()); }, 1},
        {u"ScaleRTF2", VbMethod, [](K& k, Args a) {
             withText(a[0], [&](Text& t) { k.ScaleRTF2(t, a[1].toCurrency()); return Variant(); });
         }, 2},
        {u"ScaleRTF", VbMethod, [](K& k, Args a) { return k.ScaleRTF(a[0].toText(), a[1].toCurrency()); }, 2},
        {u"Makedir", VbMethod, [](K& k, Args a) { k.Makedir(a[0].toText()); }, 1},
        {u"KeyState", VbMethod, [](K& k, Args a) {
             return k.KeyState(a[0].isMissing() ? Text() : a[0].toText());
         }, 0, {Variant::missing()}},
        {u"wait", VbMethod, [](K& k, Args a) { k.wait(static_cast<float>(a[0].toDouble()), a[1].toBool()); }, 1,
         {false}},
        {u"RelativePathToRealPath", VbMethod, [](K& k, Args a) {
             return k.RelativePathToRealPath(a[0].toText(), a[1].toBool());
         }, 1, {true}},
    });
    return &table;
}

}  // namespace vlkGen
