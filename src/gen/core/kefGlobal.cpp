#include "vlkGen/kefGlobal.h"

#include "platform/com/Guid.h"
#include "src/gen/core/modGeneric.h"
#include "vlkGen/kefControl.h"
#include "vlkGen/kefCreator.h"
#include "vlkGen/kefDebug.h"

namespace vlkGen {

using namespace platform;

kefGlobal::kefGlobal() {
    GenModule& m = gen();
    if (!m.registry) {
        m.registry = CreateLibraryRegistry();
    }
    registry_ = m.registry;
}
kefGlobal::~kefGlobal() = default;

void kefGlobal::DBGSTOP(const Text&) {}

Text kefGlobal::NullTrim(const Text& pString) { return TrimAtNul(pString); }

void kefGlobal::TERMINATEkefGENERIC() { TerminateLibrary(); }

void kefGlobal::Terminating(bool value) { gen().terminating = value; }
bool kefGlobal::Terminating() const { return gen().terminating; }

Text kefGlobal::NewGUID() { return com::Guid::create().toText(); }

std::shared_ptr<kefDebug> kefGlobal::dbg() {
    if (!dbgRead_) {
        dbgRead_ = true;
        InitLibrary();
    }
    return gen().Debug;
}

void kefGlobal::INITkefGENERIC() { InitLibrary(); }

std::shared_ptr<kefCreator> kefGlobal::GenCreator() const { return gen().Creator; }
std::shared_ptr<kefControl> kefGlobal::ContClass() const { return gen().Control; }

Long kefGlobal::GenericHWnd(const Text& pContext) const { return LookupGenericHWnd(pContext); }
void kefGlobal::GenericHWnd(const Text& pContext, Long hwnd) { SetGenericHWnd(pContext, hwnd); }

void kefGlobal::XRDataPath(const Text& value) { gen().XRDataPath = value; }
Text kefGlobal::XRDataPath() const { return gen().XRDataPath; }

Variant kefGlobal::DisplayStandardMessage(Args) { unfinishedMember(ClassName); }
Variant kefGlobal::MainApplication(Args) { unfinishedMember(ClassName); }
void kefGlobal::set_MainApplication(Args) { unfinishedMember(ClassName); }
Variant kefGlobal::GetWord(Args) { unfinishedMember(ClassName); }
Variant kefGlobal::PriceRounding(Args) { unfinishedMember(ClassName); }
Variant kefGlobal::PriceToolTip(Args) { unfinishedMember(ClassName); }
Variant kefGlobal::IsIN(Args) { unfinishedMember(ClassName); }
Variant kefGlobal::SQLtoTXT(Args) { unfinishedMember(ClassName); }
Variant kefGlobal::ErrorMessage(Args) { unfinishedMember(ClassName); }
Variant kefGlobal::PrintToScreen(Args) { unfinishedMember(ClassName); }
Variant kefGlobal::GetSystemErrorString(Args) { unfinishedMember(ClassName); }
Variant kefGlobal::TXTtoSQL(Args) { unfinishedMember(ClassName); }
Variant kefGlobal::CBoolTS(Args) { unfinishedMember(ClassName); }
Variant kefGlobal::CTSBool(Args) { unfinishedMember(ClassName); }

const com::DispatchTable* kefGlobal::dispatchTable() const noexcept {
    using namespace platform::com;
    using G = kefGlobal;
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
    });
    return &table;
}

}  // namespace vlkGen
