#include "vlkGen/kefGeneric.h"

namespace vlkGen {

kefGeneric::kefGeneric() = default;
kefGeneric::~kefGeneric() = default;

Text kefGeneric::ClassVersion() const { return Text(StdClassVersion); }

Variant kefGeneric::CorrectPriceS(Args) { unfinishedMember(ClassName); }
Variant kefGeneric::CurrencyIDDefault(Args) { unfinishedMember(ClassName); }
Variant kefGeneric::CurrencyIDDefault2(Args) { unfinishedMember(ClassName); }
Variant kefGeneric::CurrencyIDEuro(Args) { unfinishedMember(ClassName); }
Variant kefGeneric::CurrencySign(Args) { unfinishedMember(ClassName); }
Variant kefGeneric::InitDefaultCurrencies(Args) { unfinishedMember(ClassName); }
Variant kefGeneric::CorrectPrice(Args) { unfinishedMember(ClassName); }
Variant kefGeneric::ExpandCurrencySupportEX(Args) { unfinishedMember(ClassName); }
Variant kefGeneric::IsPath(Args) { unfinishedMember(ClassName); }
Variant kefGeneric::IsStrucString(Args) { unfinishedMember(ClassName); }
Variant kefGeneric::CountryIDToCurrencyID(Args) { unfinishedMember(ClassName); }
Variant kefGeneric::CurrencyID(Args) { unfinishedMember(ClassName); }
Variant kefGeneric::ExpandCurrencySupport(Args) { unfinishedMember(ClassName); }
Variant kefGeneric::FormatCurrency(Args) { unfinishedMember(ClassName); }
Variant kefGeneric::FormatCurrencyStr(Args) { unfinishedMember(ClassName); }
Variant kefGeneric::LoadPicture(Args) { unfinishedMember(ClassName); }
Variant kefGeneric::LoadPictureBox(Args) { unfinishedMember(ClassName); }
Variant kefGeneric::MMtPX(Args) { unfinishedMember(ClassName); }
Variant kefGeneric::PtMMX(Args) { unfinishedMember(ClassName); }
Variant kefGeneric::PtMMY(Args) { unfinishedMember(ClassName); }
Variant kefGeneric::MMtPY(Args) { unfinishedMember(ClassName); }
Variant kefGeneric::ScaleRTF2(Args) { unfinishedMember(ClassName); }
Variant kefGeneric::ScaleRTF(Args) { unfinishedMember(ClassName); }
Variant kefGeneric::CorrectDate(Args) { unfinishedMember(ClassName); }
Variant kefGeneric::EANBase(Args) { unfinishedMember(ClassName); }
Variant kefGeneric::EANBaseUBOUND(Args) { unfinishedMember(ClassName); }
Variant kefGeneric::GDate(Args) { unfinishedMember(ClassName); }
Variant kefGeneric::Makedir(Args) { unfinishedMember(ClassName); }
Variant kefGeneric::CheckRights(Args) { unfinishedMember(ClassName); }
Variant kefGeneric::dev(Args) { unfinishedMember(ClassName); }
Variant kefGeneric::EANCheck(Args) { unfinishedMember(ClassName); }
Variant kefGeneric::KeyState(Args) { unfinishedMember(ClassName); }
Variant kefGeneric::INIT(Args) { unfinishedMember(ClassName); }
Variant kefGeneric::EndApplicationPlease(Args) { unfinishedMember(ClassName); }
Variant kefGeneric::Debugging(Args) { unfinishedMember(ClassName); }
void kefGeneric::let_Debugging(Args) { unfinishedMember(ClassName); }
Variant kefGeneric::EANTransDBQ(Args) { unfinishedMember(ClassName); }
Variant kefGeneric::EANtoPicName(Args) { unfinishedMember(ClassName); }
Variant kefGeneric::EANFromPicName(Args) { unfinishedMember(ClassName); }
Variant kefGeneric::EANShrink(Args) { unfinishedMember(ClassName); }
Variant kefGeneric::EANExpand(Args) { unfinishedMember(ClassName); }
Variant kefGeneric::TransformCurrency(Args) { unfinishedMember(ClassName); }
Variant kefGeneric::TransformCurrencyStr(Args) { unfinishedMember(ClassName); }
Variant kefGeneric::wait(Args) { unfinishedMember(ClassName); }
Variant kefGeneric::RelativePathToRealPath(Args) { unfinishedMember(ClassName); }

}  // namespace vlkGen
