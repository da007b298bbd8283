// kefGeneric's value and text members: conversions of texts to numbers,
// booleans and colours, the word functions, the array services and the
// index sort. The algorithms live in vlkGenValues; the members keep the
// class's signatures and its late-bound table.
#include "platform/base/Error.h"
#include "src/gen/values/Arrays.h"
#include "src/gen/values/ValueConversions.h"
#include "src/gen/values/WordFunctions.h"
#include "vlkGen/kefGeneric.h"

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
Text kefGeneric::Bytes(Long pBytes) { return vlkGen::Bytes(pBytes); }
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

// Byte arrays cross the late-bound world as variants holding arrays of Byte.
Variant byteArray(const platform::Bytes& bytes) {
    VArray a(VarType::Byte, {{0, static_cast<Long>(bytes.size())}});
    for (size_t i = 0; i < bytes.size(); ++i) a[i] = Variant(bytes[i]);
    return Variant(std::move(a));
}

platform::Bytes bytesOf(const Variant& v) {
    platform::Bytes out;
    if (GetUbound(v) == -1) return out;  // no elements: the member raises 9
    const VArray& a = v.array();
    out.reserve(a.size());
    for (size_t i = 0; i < a.size(); ++i) out.push_back(a[i].toByte());
    return out;
}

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
        {u"TXTBAfromUniCode", VbMethod, [](K& k, Args a) { return byteArray(k.TXTBAfromUniCode(a[0].toText())); }, 1},
        {u"UniCodefromTXTBA", VbMethod, [](K& k, Args a) { return k.UniCodefromTXTBA(bytesOf(a[0]), a[1].toBool()); },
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
        {u"ShellSortNdx", VbMethod, [](K& k, Args a) {
             Long till = a[2].toLong();
             k.ShellSortNdx(a[0], a[1].array(), till, a[3].toBool(), a[4].toLong(), a[5].toLong());
             a[2] = Variant(till);
         }, 2, {Long(-1), false, Long(0), Long(0)}},
    });
    return &table;
}

}  // namespace vlkGen
