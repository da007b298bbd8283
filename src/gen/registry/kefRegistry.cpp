#include "vlkGen/kefRegistry.h"

namespace vlkGen {

kefRegistry::kefRegistry() = default;
kefRegistry::~kefRegistry() = default;

Text kefRegistry::ClassVersion() const { return Text(StdClassVersion); }

Variant kefRegistry::mySettingBase(Args) { unfinishedMember(ClassName); }
void kefRegistry::let_mySettingBase(Args) { unfinishedMember(ClassName); }
Variant kefRegistry::registry_error(Args) { unfinishedMember(ClassName); }
void kefRegistry::let_registry_error(Args) { unfinishedMember(ClassName); }
Variant kefRegistry::GetMyValueBoolean(Args) { unfinishedMember(ClassName); }
Variant kefRegistry::GetMyValueDBL(Args) { unfinishedMember(ClassName); }
Variant kefRegistry::GetPlugInArray(Args) { unfinishedMember(ClassName); }
Variant kefRegistry::Export(Args) { unfinishedMember(ClassName); }
Variant kefRegistry::GetMainKey(Args) { unfinishedMember(ClassName); }
Variant kefRegistry::DelKey(Args) { unfinishedMember(ClassName); }
Variant kefRegistry::DelVal(Args) { unfinishedMember(ClassName); }
Variant kefRegistry::EnumKeys(Args) { unfinishedMember(ClassName); }
Variant kefRegistry::EnumValues(Args) { unfinishedMember(ClassName); }
Variant kefRegistry::GetMyValue(Args) { unfinishedMember(ClassName); }
Variant kefRegistry::GetValue(Args) { unfinishedMember(ClassName); }
Variant kefRegistry::GetValueBoolean(Args) { unfinishedMember(ClassName); }
Variant kefRegistry::SetMyValue(Args) { unfinishedMember(ClassName); }
Variant kefRegistry::EnumMyKeys(Args) { unfinishedMember(ClassName); }
Variant kefRegistry::EnumMyValues(Args) { unfinishedMember(ClassName); }
Variant kefRegistry::DelMyValue(Args) { unfinishedMember(ClassName); }
Variant kefRegistry::SetValue(Args) { unfinishedMember(ClassName); }
Variant kefRegistry::RegError(Args) { unfinishedMember(ClassName); }

}  // namespace vlkGen
