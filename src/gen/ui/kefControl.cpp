#include "vlkGen/kefControl.h"

namespace vlkGen {

kefControl::kefControl() = default;
kefControl::~kefControl() = default;

Text kefControl::ClassVersion() const { return u"0001.0000.0003.0000"; }

void kefControl::Terminate() {
    // Controls and subclassing are registered with the input-control
    // services; until then the manager holds neither.
}

const platform::com::DispatchTable* kefControl::dispatchTable() const noexcept {
    using namespace platform::com;
    static const DispatchTable table = dispatchTableOf<kefControl>(ClassName, {
        {u"Creator", VbGet, [](kefControl& c) { return c.Creator(); }},
        {u"Creator", VbLet, [](kefControl& c, Args a) { c.Creator(a[0].toText()); }, 1},
        {u"ClassVersion", VbMethod, [](kefControl& c) { return c.ClassVersion(); }},
        {u"Terminate", VbMethod, [](kefControl& c) { c.Terminate(); }},
    });
    return &table;
}

Variant kefControl::CollectionItemExist(Args) { unfinishedMember(ClassName); }
Variant kefControl::AddStatusHandler(Args) { unfinishedMember(ClassName); }
Variant kefControl::AddAll(Args) { unfinishedMember(ClassName); }
void kefControl::let_ListIndexByItemData(Args) { unfinishedMember(ClassName); }
Variant kefControl::RemoveStatusHandler(Args) { unfinishedMember(ClassName); }
Variant kefControl::StatusObject(Args) { unfinishedMember(ClassName); }
void kefControl::let_StdWaterMark(Args) { unfinishedMember(ClassName); }
void kefControl::let_Marked(Args) { unfinishedMember(ClassName); }
void kefControl::let_Marked2(Args) { unfinishedMember(ClassName); }
Variant kefControl::RemoveAllInput(Args) { unfinishedMember(ClassName); }
Variant kefControl::CurrencySigns(Args) { unfinishedMember(ClassName); }
Variant kefControl::Add(Args) { unfinishedMember(ClassName); }
Variant kefControl::ItemData(Args) { unfinishedMember(ClassName); }
void kefControl::let_ItemData(Args) { unfinishedMember(ClassName); }
Variant kefControl::Remove(Args) { unfinishedMember(ClassName); }
Variant kefControl::TXTBoxValue(Args) { unfinishedMember(ClassName); }
void kefControl::let_TXTBoxValue(Args) { unfinishedMember(ClassName); }
Variant kefControl::Valid(Args) { unfinishedMember(ClassName); }
Variant kefControl::ColorScheme(Args) { unfinishedMember(ClassName); }
void kefControl::let_ColorScheme(Args) { unfinishedMember(ClassName); }
Variant kefControl::Changed(Args) { unfinishedMember(ClassName); }
Variant kefControl::OldValue(Args) { unfinishedMember(ClassName); }
Variant kefControl::ChangedAll(Args) { unfinishedMember(ClassName); }
void kefControl::let_Changed(Args) { unfinishedMember(ClassName); }
void kefControl::let_ChangedAll(Args) { unfinishedMember(ClassName); }
Variant kefControl::CountryID(Args) { unfinishedMember(ClassName); }
Variant kefControl::CurrencyID(Args) { unfinishedMember(ClassName); }
void kefControl::let_CountryID(Args) { unfinishedMember(ClassName); }
void kefControl::let_CurrencyID(Args) { unfinishedMember(ClassName); }
void kefControl::let_CountryIDAll(Args) { unfinishedMember(ClassName); }
void kefControl::let_CurrencyIDAll(Args) { unfinishedMember(ClassName); }

}  // namespace vlkGen
