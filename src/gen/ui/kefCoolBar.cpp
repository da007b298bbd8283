/*
 * Answers kefCoolBar's class version and passes the calls on its buttons, layout and painting to
 * unfinishedMember together with the class name. No member defined here reads or changes state of
 * the object.
 */
#include "vlkGen/kefCoolBar.h"

namespace vlkGen {

kefCoolBar::kefCoolBar() = default;
kefCoolBar::~kefCoolBar() = default;

// The text is written out here, while kefMenu and kefSplitterPic take theirs from StdClassVersion,
// so a change to that constant does not reach this class.
Text kefCoolBar::ClassVersion() const { return u"0001.0000.0003.0000"; }

Variant kefCoolBar::SetLogo(Args) { unfinishedMember(ClassName); }
void kefCoolBar::let_ButtonIsPressed(Args) { unfinishedMember(ClassName); }
Variant kefCoolBar::ButtonIsPressed(Args) { unfinishedMember(ClassName); }
Variant kefCoolBar::SelectedButton(Args) { unfinishedMember(ClassName); }
Variant kefCoolBar::SetElementRECT(Args) { unfinishedMember(ClassName); }
// Unlike kefControl::Terminate, which takes nothing and does nothing, this one takes an Args list,
// returns a Variant and goes through unfinishedMember.
Variant kefCoolBar::Terminate(Args) { unfinishedMember(ClassName); }
Variant kefCoolBar::AddButton(Args) { unfinishedMember(ClassName); }
Variant kefCoolBar::RePaintBar(Args) { unfinishedMember(ClassName); }
Variant kefCoolBar::Setup(Args) { unfinishedMember(ClassName); }
Variant kefCoolBar::TxtSize(Args) { unfinishedMember(ClassName); }
void kefCoolBar::let_TxtSize(Args) { unfinishedMember(ClassName); }
Variant kefCoolBar::ButtonStatus(Args) { unfinishedMember(ClassName); }
Variant kefCoolBar::ButtonCommand(Args) { unfinishedMember(ClassName); }
void kefCoolBar::let_ButtonCommand(Args) { unfinishedMember(ClassName); }
void kefCoolBar::let_ButtonStatus(Args) { unfinishedMember(ClassName); }
void kefCoolBar::let_ButtonHidden(Args) { unfinishedMember(ClassName); }
void kefCoolBar::let_ButtonCaption(Args) { unfinishedMember(ClassName); }
Variant kefCoolBar::ButtonHidden(Args) { unfinishedMember(ClassName); }
Variant kefCoolBar::ButtonCaption(Args) { unfinishedMember(ClassName); }
Variant kefCoolBar::BackGroundMode(Args) { unfinishedMember(ClassName); }
void kefCoolBar::let_BackGroundMode(Args) { unfinishedMember(ClassName); }

}  // namespace vlkGen
