/*
 * Gives callers one object for the library's general services: start and shutdown, logging access,
 * the host application, price texts, value tests and SQL text conversion. Many methods pass
 * straight on to free functions, while lasting state lies in the structures behind gen() and
 * shared(), not in the object. Price rounding, the price tooltip and the list test are worked out
 * here. Callers that work by name come in through the dispatch table at the end, which unpacks
 * their arguments and then calls the same methods.
 */
#include "vlkGen/kefGlobal.h"

#include "platform/base/conversion/Conversions.h"
#include "platform/base/text/Strings.h"
#include "platform/com/Guid.h"
#include "src/gen/core/SqlLayout.h"
#include "src/gen/core/modGeneric.h"
#include "src/gen/ports/SharedObjects.h"
#include "src/gen/registry/LibrarySettings.h"
#include "src/gen/values/EanNumbers.h"
#include "src/gen/values/NulTerminated.h"
#include "src/gen/values/ValueConversions.h"
#include "src/gen/values/WordFunctions.h"
#include "vlkGen/PlugIn.h"
#include "vlkGen/kefControl.h"
#include "vlkGen/kefCreator.h"
#include "vlkGen/kefDebug.h"
#include "vlkGen/kefGeneric.h"
#include "vlkGen/kefRegistry.h"

namespace vlkGen {

using namespace platform;
using platform::Currency;

kefGlobal::kefGlobal() : registry_(LibrarySettingsObject()) {}
kefGlobal::~kefGlobal() = default;

void kefGlobal::DBGSTOP(const Text&) {}

Text kefGlobal::NullTrim(const Text& pString) { return TrimAtNul(pString); }

void kefGlobal::TERMINATEkefGENERIC() { TerminateLibrary(); }

void kefGlobal::Terminating(bool value) { gen().terminating = value; }
bool kefGlobal::Terminating() const { return gen().terminating; }

Text kefGlobal::NewGUID() { return com::Guid::create().toText(); }

// Starts the library on the first read only. The flag is set before InitLibrary runs, so a call
// that comes back here during the start does not begin a second one. The flag belongs to this
// object, so another kefGlobal calls InitLibrary once more on its own first read.
std::shared_ptr<kefDebug> kefGlobal::dbg() {
    if (!dbgRead_) {
        dbgRead_ = true;
        InitLibrary();
    }
    return shared().Debug;
}

void kefGlobal::INITkefGENERIC() { InitLibrary(); }

std::shared_ptr<kefCreator> kefGlobal::GenCreator() const { return shared().Creator; }
std::shared_ptr<kefControl> kefGlobal::ContClass() const { return shared().Control; }

Long kefGlobal::GenericHWnd(const Text& pContext) const { return LookupGenericHWnd(pContext); }
void kefGlobal::GenericHWnd(const Text& pContext, Long hwnd) { SetGenericHWnd(pContext, hwnd); }

void kefGlobal::XRDataPath(const Text& value) { gen().XRDataPath = value; }
Text kefGlobal::XRDataPath() const { return gen().XRDataPath; }

std::shared_ptr<IMainApplication> kefGlobal::MainApplication() const { return gen().mainApplication; }

// Stores the host before asking it anything, so it stays set even if the question about the EAN
// rows fails. An empty pointer clears the host and leaves the table untouched.
void kefGlobal::MainApplication(std::shared_ptr<IMainApplication> value) {
    GenModule& m = gen();
    m.mainApplication = value;
    try {
        if (!value) return;
        // The host's rows extend the built-in ones, which must be there first.
        InitGenericTables();
        Text question = u"EANBaseNumbers";
        ExtendEANBase(m.eanBase, value->SpecialInfo(question));
    } catch (...) {
        // A host that cannot answer leaves the table as it is.
    }
}

// pString is the caller's own text and is handed on by reference. The namespace prefix is needed:
// without it the name would find this member and the call would recurse.
Text kefGlobal::GetWord(Text& pString, bool pTruncate, bool pWithArgument) {
    return vlkGen::GetWord(pString, pTruncate, pWithArgument);
}

// Rounds up to the next multiple of a step that grows with the price. For 12.30 the step is 5 and
// the quotient 2.46, which is lifted to 3, giving 15.00. A price already on a multiple, such as
// 15.00, stays as it is.
Currency kefGlobal::PriceRounding(Currency iPrice) {
    // The limits are strict, so 10 itself takes the step 5. Each limit is also a multiple of the
    // step below it, so rounding up never jumps past it: 9.20 becomes 10. Negative prices fall
    // under the first case with a step of 0.50.
    const Currency step = iPrice < Currency::fromLong(1)      ? Currency::fromRaw(5000)
                          : iPrice < Currency::fromLong(10)   ? Currency::fromLong(1)
                          : iPrice < Currency::fromLong(100)  ? Currency::fromLong(5)
                          : iPrice < Currency::fromLong(1000) ? Currency::fromLong(10)
                                                              : Currency::fromLong(50);
    // The quotient keeps four decimals, so a price a hair above a multiple
    // stays at that multiple.
    Currency q = iPrice / step;
    constexpr int64_t Unit = Currency::Scale;
    if (q.raw() % Unit != 0) {
        // Integer division cuts towards zero, so a negative quotient needs one less to reach its
        // floor. For -0.70 the quotient is -1.4, the floor -2 and the result -1 times 0.50, which
        // is -0.50: upwards here too.
        const int64_t floor = q.raw() / Unit - (q.raw() < 0 ? 1 : 0);
        q = Currency::fromLong(floor + 1);
    }
    return q * step;
}

namespace {

// Raises an error instead of returning an empty object, so callers can use the reference without a
// check. It stays valid only as long as the shared object is held elsewhere.
kefGeneric& sharedGeneric() {
    const std::shared_ptr<kefGeneric>& g = shared().Generic;
    if (!g) raise(err::ObjectVariableNotSet);
    return *g;
}

// Text that does not parse as a number counts the same as zero: false.
bool isNonZeroNumber(const Text& text) {
    const std::optional<double> n = tryTextToDouble(text);
    return n && *n != 0;
}

}  // namespace

// Builds up to two price texts and joins them with a bar. An original price above zero wins and is
// treated as a rounded euro guide price; otherwise the article's own price is shown unrounded in
// the two default currencies. With neither usable the result is empty.
Text kefGlobal::PriceToolTip(Long iCurrencyID, Currency iPrice, Currency iPOPriceOriginal) {
    kefGeneric& g = sharedGeneric();
    Text first, second;
    if (iPOPriceOriginal > Currency()) {
        const Text euro = g.CurrencyIDEuro();
        first = u"Preis-Orientierung: ca. " + g.FormatCurrency(PriceRounding(iPOPriceOriginal), euro, {}, true, {}, true);
        const Text home = g.CurrencyIDDefault();
        if (home != euro) {
            const std::shared_ptr<kefRegistry>& product = shared().Registry;
            if (!product) raise(err::ObjectVariableNotSet);
            // The setting decides the order of rounding and conversion. When it is on, the amount
            // is converted first and then rounded, so the home price is itself a multiple of a
            // step. When it is off, the rounded euro amount is handed to the formatter along with
            // the home currency.
            if (product->GetMyValueBoolean(u"RoundUpCalculatedCurrency")) {
                const Currency converted = g.TransformCurrency(iPOPriceOriginal, euro, home, true);
                second = g.FormatCurrency(PriceRounding(converted), home, {}, true, {}, true);
            } else {
                second = g.FormatCurrency(PriceRounding(iPOPriceOriginal), euro, home, true, {}, true);
            }
        }
    } else if (iPrice != Currency() && iCurrencyID >= 0) {
        const Text home = g.CurrencyIDDefault();
        const Text other = g.CurrencyIDDefault2();
        // Without a usable second currency that differs from the first, both texts stay empty and
        // there is no tooltip at all.
        if (isNonZeroNumber(other) && other != home) {
            const Text from = CStr(iCurrencyID);
            first = g.FormatCurrency(iPrice, from, home, true, {}, true);
            second = g.FormatCurrency(iPrice, from, other, true, {}, true);
        }
    }
    return second.empty() ? first : first + u"   |   " + second;
}

// Picks one way of comparing from the type of the value sought, then turns that value and the
// list's elements into text by the same rule. An element's own type plays no part: a sought text
// "1.0" does not match the number 1, whose text is "1".
bool kefGlobal::IsIN(const Variant& pValue, const VArray& pTest) {
    enum class Rule { Number, Date, Plain };
    const Text type = LCase(TypeName(pValue));
    Rule rule = Rule::Plain;
    for (TextView number : {u"integer", u"double", u"long", u"single", u"currency", u"byte"}) {
        if (type == number) rule = Rule::Number;
    }
    if (type == u"date") {
        rule = Rule::Date;
        // The date key reads the patterns from gen(), so the tables have to be set up before the
        // first key is made.
        InitGenericTables();
    }
    auto key = [rule](const Variant& v) -> Text {
        switch (rule) {
            case Rule::Number: return CorrectValue(CStr(v));
            case Rule::Date: return GDate(gen().datePatterns, v);
            case Rule::Plain: break;
        }
        return CStr(v);
    };
    const Text wanted = key(pValue);
    // Counts from 0 to the upper bound inclusive. With an upper bound below 0 the loop does not
    // run and the answer is false.
    for (Long i = 0, last = pTest.ubound(); i <= last; ++i) {
        if (key(pTest.at({i})) == wanted) return true;
    }
    return false;
}

Text kefGlobal::SQLtoTXT(const Text& a) { return detail::SQLtoTXT(a); }
Text kefGlobal::TXTtoSQL(const Text& a, Long crp) { return detail::TXTtoSQL(a, crp); }

void kefGlobal::PrintToScreen(const Text& pString) { PrintTextToScreen(pString); }

const com::DispatchTable* kefGlobal::dispatchTable() const noexcept {
    using namespace platform::com;
    using G = kefGlobal;
    // Built once, on the first call, and kept for the rest of the program, so the returned pointer
    // stays valid. The number after a handler is the count of required arguments, and the braces
    // after it hold the defaults for the optional ones.
    static const DispatchTable table = dispatchTableOf<G>(ClassName, {
        {u"Creator", VbGet, [](G& g) { return g.Creator(); }},
        {u"Creator", VbLet, [](G& g, Args a) { g.Creator(a[0].toText()); }, 1},
        {u"Registry", VbGet, [](G& g) { return g.Registry(); }},
        {u"Registry", VbSet, [](G& g, Args a) { g.Registry(a[0].toObject()); }, 1},
        {u"DBGSTOP", VbMethod, [](G& g, Args a) { g.DBGSTOP(a[0].toText()); }, 0, {Variant(u"undefined")}},
        {u"NullTrim", VbMethod, [](G& g, Args a) { return g.NullTrim(a[0].toText()); }, 1},
        {u"TERMINATEkefGENERIC", VbMethod, [](G& g) { g.TERMINATEkefGENERIC(); }},
        {u"Terminating", VbGet, [](G& g) { return g.Terminating(); }},
        {u"Terminating", VbLet, [](G& g, Args a) { g.Terminating(a[0].toBool()); }, 1},
        {u"NewGUID", VbMethod, [](G& g) { return g.NewGUID(); }},
        {u"sprintf", VbMethod, [](G& g, Args a) { return g.sprintf(a[0].toText(), a[1].array()); }, 2},
        {u"RepeateIt", VbMethod, [](G& g, Args a) { return g.RepeateIt(a[0].toText(), a[1].toText()); }, 2},
        {u"dbg", VbGet, [](G& g) { return ObjectRef(g.dbg()); }},
        {u"INITkefGENERIC", VbMethod, [](G& g) { g.INITkefGENERIC(); }},
        {u"GenCreator", VbGet, [](G& g) { return ObjectRef(g.GenCreator()); }},
        {u"ContClass", VbGet, [](G& g) { return ObjectRef(g.ContClass()); }},
        {u"GenericHWnd", VbGet, [](G& g, Args a) { return g.GenericHWnd(a[0].toText()); }, 0, {Variant(u"MainWindow")}},
        {u"GenericHWnd", VbLet, [](G& g, Args a) {
             // The value comes last: with one argument it is the handle for "MainWindow".
             if (a[1].isMissing()) {
                 g.GenericHWnd(u"MainWindow", a[0].toLong());
             } else {
                 g.GenericHWnd(a[0].toText(), a[1].toLong());
             }
         }, 1, {Variant::missing()}},
        {u"XRDataPath", VbGet, [](G& g) { return g.XRDataPath(); }},
        {u"XRDataPath", VbLet, [](G& g, Args a) { g.XRDataPath(a[0].toText()); }, 1},
        {u"DisplayStandardMessage", VbMethod, [](G& g, Args a) {
             // The number is not checked here. One that matches no notice ends in the default
             // branch of DisplayStandardMessage, which shows nothing.
             g.DisplayStandardMessage(static_cast<StandardMessages>(a[0].toLong()));
         }, 1},
        {u"MainApplication", VbGet, [](G& g) {
             return ObjectRef(std::dynamic_pointer_cast<platform::com::Object>(g.MainApplication()));
         }},
        {u"MainApplication", VbSet, [](G& g, Args a) {
             g.MainApplication(queryInterface<IMainApplication>(a[0].toObject()));
         }, 1},
        {u"GetWord", VbMethod, [](G& g, Args a) {
             // GetWord may change the text, so it works on a local copy that is then written back
             // to the argument. That is how a caller by name sees the change.
             Text t = a[0].toText();
             Text word = g.GetWord(t, a[1].toBool(), a[2].toBool());
             a[0] = Variant(std::move(t));
             return word;
         }, 1, {true, false}},
        {u"PriceRounding", VbMethod, [](G& g, Args a) { return g.PriceRounding(a[0].toCurrency()); }, 1},
        {u"PriceToolTip", VbMethod, [](G& g, Args a) {
             // Left out, the original price is -1. That is not above zero, so the tooltip falls to
             // the branch for the article's own price.
             return g.PriceToolTip(a[0].toLong(), a[1].toCurrency(), a[2].toCurrency());
         }, 1, {Variant(Currency()), Variant(Currency::fromLong(-1))}},
        {u"IsIN", VbMethod, [](G& g, Args a) { return g.IsIN(a[0], a[1].array()); }, 2},
        {u"SQLtoTXT", VbMethod, [](G& g, Args a) { return g.SQLtoTXT(a[0].toText()); }, 1},
        {u"ErrorMessage", VbMethod, [](G& g, Args a) { return g.ErrorMessage(a[0].toLong()); }, 1},
        {u"PrintToScreen", VbMethod, [](G& g, Args a) { g.PrintToScreen(a[0].toText()); }, 1},
        {u"GetSystemErrorString", VbMethod, [](G& g, Args a) { return g.GetSystemErrorString(a[0].toLong()); }, 1},
        {u"TXTtoSQL", VbMethod, [](G& g, Args a) { return g.TXTtoSQL(a[0].toText(), a[1].toLong()); }, 1,
         {Long(80)}},
        {u"CBoolTS", VbMethod, [](G& g, Args a) { return g.CBoolTS(a[0].toLong()); }, 1},
        {u"CTSBool", VbMethod, [](G& g, Args a) { return Long(g.CTSBool(a[0].toBool())); }, 1},
    });
    return &table;
}

}  // namespace vlkGen
