#include "vlkGen/kefVirtualControls.h"

namespace vlkGen {

kefVirtualControls::kefVirtualControls() = default;
kefVirtualControls::~kefVirtualControls() = default;

Text kefVirtualControls::ClassVersion() const { return u"0001.0000.0003.0000"; }

Variant kefVirtualControls::HitTest(Args) { unfinishedMember(ClassName); }
Variant kefVirtualControls::PaintObject(Args) { unfinishedMember(ClassName); }
Variant kefVirtualControls::TabColors(Args) { unfinishedMember(ClassName); }
void kefVirtualControls::let_TabColors(Args) { unfinishedMember(ClassName); }
Variant kefVirtualControls::ButtonColors(Args) { unfinishedMember(ClassName); }
void kefVirtualControls::let_ButtonColors(Args) { unfinishedMember(ClassName); }
Variant kefVirtualControls::PaintSimpleTab(Args) { unfinishedMember(ClassName); }
Variant kefVirtualControls::PrintText(Args) { unfinishedMember(ClassName); }
Variant kefVirtualControls::PaintSimpleButton(Args) { unfinishedMember(ClassName); }
Variant kefVirtualControls::CreateButton(Args) { unfinishedMember(ClassName); }

}  // namespace vlkGen
