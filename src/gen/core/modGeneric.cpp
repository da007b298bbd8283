#include "src/gen/core/modGeneric.h"

#include "platform/base/text/Strings.h"
#include "platform/com/Dispatch.h"
#include "platform/com/ThreadModule.h"
#include "src/gen/registry/LibrarySettings.h"
#include "src/gen/values/CharacterSets.h"

namespace vlkGen {

using namespace platform;

namespace {

// The language libraries the "Language" setting may name.
constexpr TextView KnownLanguageLibraries[] = {u"vlklngde", u"vlklngen", u"vlklnges", u"vlklngnl"};

}  // namespace

// The settings accessor is made before the module, so that it outlives it.
GenModule::GenModule() { LibrarySettingsObject(); }

GenModule& gen() { return com::threadModule<GenModule>("vlkGen"); }

Long LookupGenericHWnd(const Text& context) {
    auto& table = gen().genericHWnd;
    auto it = table.find(LCase(context));
    return it == table.end() ? 0 : it->second;
}

Long SafeUBound(const Variant& array, Long dimension) {
    if (!array.isArray()) {
        return -1;
    }
    const VArray& a = array.array();
    int wanted = dimension == -1 ? 1 : static_cast<int>(dimension);
    if (!a.isAllocated() || wanted < 1 || wanted > a.dimensions()) {
        return -1;
    }
    return a.ubound(wanted);
}

Text HexToText(const Text& hex) {
    auto digit = [](char16_t c) -> int {
        if (c >= u'0' && c <= u'9') return c - u'0';
        if (c >= u'a' && c <= u'f') return c - u'a' + 10;
        if (c >= u'A' && c <= u'F') return c - u'A' + 10;
        return -1;
    };
    // Half the length, halves rounded to even: 5 digits give 2 characters, 7 give 4.
    size_t count = hex.size() / 2;
    if (hex.size() % 2 == 1 && count % 2 == 1) {
        ++count;
    }
    Text out;
    out.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        Text pair = hex.substr(2 * i, 2);
        if (pair.size() == 1) {
            pair.insert(pair.begin(), u'0');
        }
        int high = digit(pair[0]);
        int low = digit(pair[1]);
        int code = high < 0 || low < 0 ? 0 : high * 16 + low;
        out.push_back(ansiToChar(static_cast<Byte>(code)));
    }
    return out;
}

void SetGenericHWnd(const Text& context, Long hwnd) {
    GenModule& m = gen();
    m.genericHWndCreated = true;
    m.genericHWnd[LCase(context)] = hwnd;
}

void InitDefaultColours() {
    GenModule& m = gen();
    ColorScheme& d = m.defaultColors;
    d.BackColorFoc = d.BackColorFocTxt = 0xC0FFFF;
    d.BackColorTxt = d.BackColorNoTxtNoFoc = 0xF0FFFF;
    d.BackColorFocError = d.BackColorFocTxtError = 0x0000FF;
    d.BackColorTxtError = d.BackColorNoTxtNoFocError = 0x1010FF;
    d.BorderColorNormal = d.BorderColorActive = 0;
    d.TextColorNormal = d.TextColorActive = 0;
    d.TextColorMouseOver = d.TextColorActiveMouseOver = 0;
    for (ColorScheme* s : {&m.buttonColors, &m.tabColors}) {
        *s = d;
        s->TextColorNormal = s->TextColorActive = 0;
        s->TextColorMouseOver = s->TextColorActiveMouseOver = 0xC00000;
    }
}

void InitCurrencyTable() {
    GenModule& m = gen();
    m.currencies = CurrencyTable();
    vlkGen::InitCurrencyTable(m.currencies);
    m.currenciesBuilt = true;
}

CurrencyTable& Currencies() {
    GenModule& m = gen();
    if (!m.currenciesBuilt) InitCurrencyTable();
    return m.currencies;
}

void InitGenericTables() {
    GenModule& m = gen();
    if (m.datePatterns.count > 0) return;
    InitDatePatterns(m.datePatterns);
    InitEANBase(m.eanBase);
}

const Text& LibraryDecimalSeparator() {
    static const Text comma(u",");
    const Text& separator = gen().decimalSeparator;
    return separator.empty() ? comma : separator;
}

void SetSeparatorChars(const Text& decimal, const Text& grouping, const Text& date) {
    GenModule& m = gen();
    m.decimalSeparator = decimal;
    m.groupingSeparator = grouping;
    m.dateSeparator = date;
    m.decimalSeparatorCode = decimal.empty() ? 0 : decimal[0];
    m.groupingSeparatorCode = grouping.empty() ? 0 : grouping[0];
    m.dateSeparatorCode = date.empty() ? 0 : date[0];
}

Text LanguageProgID() {
    Text value = Trim(ReadSettingText(u"Language", Text()));
    Text lower = LCase(value);
    for (TextView known : KnownLanguageLibraries) {
        if (lower == known) {
            return value + u".clsLanguage";
        }
    }
    return u"vlkLngDE.clsLanguage";
}

void TerminateObjectRef(ObjectRef object) noexcept {
    try {
        gen().releaseOrder.push_back(object->typeName());
    } catch (...) {
    }
    try {
        com::invoke(object, u"Terminate", com::VbMethod);
    } catch (...) {
        // Most shared classes have no Terminate member.
    }
}

}  // namespace vlkGen
