/*
 * Answers kefSplitterPic's class version from the shared constant and passes its split, resize and
 * position calls to unfinishedMember together with the class name.
 */
#include "vlkGen/kefSplitterPic.h"

namespace vlkGen {

kefSplitterPic::kefSplitterPic() = default;
kefSplitterPic::~kefSplitterPic() = default;

Text kefSplitterPic::ClassVersion() const { return Text(StdClassVersion); }

Variant kefSplitterPic::AutoSplitH(Args) { unfinishedMember(ClassName); }
void kefSplitterPic::let_AutoSplitH(Args) { unfinishedMember(ClassName); }
Variant kefSplitterPic::AutoSplitV(Args) { unfinishedMember(ClassName); }
void kefSplitterPic::let_AutoSplitV(Args) { unfinishedMember(ClassName); }
Variant kefSplitterPic::Resize(Args) { unfinishedMember(ClassName); }
Variant kefSplitterPic::SplitPicH(Args) { unfinishedMember(ClassName); }
// A set_ form where AutoSplitH has a let_ form. In Visual Basic, Property Set assigns an object
// reference and Property Let a plain value.
void kefSplitterPic::set_SplitPicH(Args) { unfinishedMember(ClassName); }
Variant kefSplitterPic::SplitPicV(Args) { unfinishedMember(ClassName); }
void kefSplitterPic::set_SplitPicV(Args) { unfinishedMember(ClassName); }
Variant kefSplitterPic::x(Args) { unfinishedMember(ClassName); }
void kefSplitterPic::let_x(Args) { unfinishedMember(ClassName); }
Variant kefSplitterPic::y(Args) { unfinishedMember(ClassName); }
void kefSplitterPic::let_y(Args) { unfinishedMember(ClassName); }

}  // namespace vlkGen
