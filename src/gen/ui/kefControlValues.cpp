// kefControl's typed values, validation, change tracking, item data,
// countries, currencies and status handlers.
#include "src/gen/ui/ControlTable.h"
#include "vlkGen/kefControl.h"

namespace vlkGen {

// No return statement follows although a Variant is promised, so the code counts on
// unfinishedMember not coming back; running off the end would be undefined behaviour.
Variant kefControl::AddStatusHandler(Args) { unfinishedMember(ClassName); }
void kefControl::let_ListIndexByItemData(Args) { unfinishedMember(ClassName); }
Variant kefControl::RemoveStatusHandler(Args) { unfinishedMember(ClassName); }
Variant kefControl::StatusObject(Args) { unfinishedMember(ClassName); }
Variant kefControl::CurrencySigns(Args) { unfinishedMember(ClassName); }
Variant kefControl::ItemData(Args) { unfinishedMember(ClassName); }
void kefControl::let_ItemData(Args) { unfinishedMember(ClassName); }
Variant kefControl::TXTBoxValue(Args) { unfinishedMember(ClassName); }
void kefControl::let_TXTBoxValue(Args) { unfinishedMember(ClassName); }
Variant kefControl::Valid(Args) { unfinishedMember(ClassName); }
Variant kefControl::Changed(Args) { unfinishedMember(ClassName); }
Variant kefControl::OldValue(Args) { unfinishedMember(ClassName); }
Variant kefControl::ChangedAll(Args) { unfinishedMember(ClassName); }
// The let_ form returns nothing and its plain twin Changed returns a Variant, so reading and
// assigning stay separate functions.
void kefControl::let_Changed(Args) { unfinishedMember(ClassName); }
void kefControl::let_ChangedAll(Args) { unfinishedMember(ClassName); }
Variant kefControl::CountryID(Args) { unfinishedMember(ClassName); }
Variant kefControl::CurrencyID(Args) { unfinishedMember(ClassName); }
void kefControl::let_CountryID(Args) { unfinishedMember(ClassName); }
void kefControl::let_CurrencyID(Args) { unfinishedMember(ClassName); }
void kefControl::let_CountryIDAll(Args) { unfinishedMember(ClassName); }
void kefControl::let_CurrencyIDAll(Args) { unfinishedMember(ClassName); }

}  // namespace vlkGen

namespace vlkGen::detail {

// Supplies the rows that kefControl::dispatchTable appends after its own. The list is empty, so
// that table holds just its own four: Creator twice, ClassVersion and Terminate. A row added here
// becomes reachable without touching dispatchTable. The vector is returned by value, which lets
// the caller move the rows out of it.
std::vector<platform::com::MemberInfo> ControlValueMembers() {
    // Lines as kefControl's own: Member<kefControl>{u"Name", VbGet, ...}.
    return {};
}

}  // namespace vlkGen::detail
