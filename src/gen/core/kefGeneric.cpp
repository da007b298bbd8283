#include "vlkGen/kefGeneric.h"

#include "src/gen/core/modGeneric.h"

namespace vlkGen {

// The first object of a thread fills the date patterns and the EAN base
// numbers.
kefGeneric::kefGeneric() : currencies_(std::make_unique<DefaultCurrencies>()) { InitGenericTables(); }
kefGeneric::~kefGeneric() = default;

Text kefGeneric::ClassVersion() const { return Text(StdClassVersion); }

Variant kefGeneric::IsPath(Args) { unfinishedMember(ClassName); }
Variant kefGeneric::IsStrucString(Args) { unfinishedMember(ClassName); }
Variant kefGeneric::LoadPicture(Args) { unfinishedMember(ClassName); }
Variant kefGeneric::LoadPictureBox(Args) { unfinishedMember(ClassName); }
Variant kefGeneric::MMtPX(Args) { unfinishedMember(ClassName); }
Variant kefGeneric::PtMMX(Args) { unfinishedMember(ClassName); }
Variant kefGeneric::PtMMY(Args) { unfinishedMember(ClassName); }
Variant kefGeneric::MMtPY(Args) { unfinishedMember(ClassName); }
Variant kefGeneric::ScaleRTF2(Args) { unfinishedMember(ClassName); }
Variant kefGeneric::ScaleRTF(Args) { unfinishedMember(ClassName); }
Variant kefGeneric::Makedir(Args) { unfinishedMember(ClassName); }
Variant kefGeneric::KeyState(Args) { unfinishedMember(ClassName); }
Variant kefGeneric::wait(Args) { unfinishedMember(ClassName); }
Variant kefGeneric::RelativePathToRealPath(Args) { unfinishedMember(ClassName); }

}  // namespace vlkGen
