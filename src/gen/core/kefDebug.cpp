#include "vlkGen/kefDebug.h"

namespace vlkGen {

kefDebug::kefDebug() = default;
kefDebug::~kefDebug() = default;

Text kefDebug::ClassVersion() const { return Text(StdClassVersion); }

Variant kefDebug::DSPrintText(Args) { unfinishedMember(ClassName); }
void kefDebug::let_DSPrintText(Args) { unfinishedMember(ClassName); }
Variant kefDebug::ReDirector(Args) { unfinishedMember(ClassName); }
void kefDebug::let_ReDirector(Args) { unfinishedMember(ClassName); }
Variant kefDebug::CallStack(Args) { unfinishedMember(ClassName); }
void kefDebug::let_CallStackVisible(Args) { unfinishedMember(ClassName); }
void kefDebug::let_TraceSQLVisible(Args) { unfinishedMember(ClassName); }
void kefDebug::let_CallStackRealTime(Args) { unfinishedMember(ClassName); }
void kefDebug::let_CallStackMode(Args) { unfinishedMember(ClassName); }
Variant kefDebug::PrintTimerKill(Args) { unfinishedMember(ClassName); }
Variant kefDebug::PrintTimerStart(Args) { unfinishedMember(ClassName); }
Variant kefDebug::TraceSQLStart(Args) { unfinishedMember(ClassName); }
Variant kefDebug::dsPrint(Args) { unfinishedMember(ClassName); }
Variant kefDebug::TraceSQLDone(Args) { unfinishedMember(ClassName); }

}  // namespace vlkGen
