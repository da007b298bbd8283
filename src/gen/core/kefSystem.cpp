#include "vlkGen/kefSystem.h"

namespace vlkGen {

kefSystem::kefSystem() = default;
kefSystem::~kefSystem() = default;

Text kefSystem::ClassVersion() const { return Text(StdClassVersion); }

void kefSystem::FireSystemEvent(Long& EventType, Long& wParam, Long& lParam, Long& bkResult) {
    events_.raise(&__kefSystem::SysemEvent, EventType, wParam, lParam, bkResult);
}

void kefSystem::let_SleepAble(Args) { unfinishedMember(ClassName); }
Variant kefSystem::RegisterCOMServerDLL(Args) { unfinishedMember(ClassName); }
Variant kefSystem::NextWinStartDeleteFile(Args) { unfinishedMember(ClassName); }
Variant kefSystem::ExitWindows(Args) { unfinishedMember(ClassName); }
Variant kefSystem::NextWinStartMoveFile(Args) { unfinishedMember(ClassName); }
Variant kefSystem::ComputerName(Args) { unfinishedMember(ClassName); }
Variant kefSystem::ComputerUser(Args) { unfinishedMember(ClassName); }
Variant kefSystem::ShellExecute(Args) { unfinishedMember(ClassName); }
Variant kefSystem::ApplicationGetAllRunning(Args) { unfinishedMember(ClassName); }
Variant kefSystem::ExplorerVersion(Args) { unfinishedMember(ClassName); }
Variant kefSystem::RefreshSysInfo(Args) { unfinishedMember(ClassName); }
Variant kefSystem::WindowsVersionEx(Args) { unfinishedMember(ClassName); }
Variant kefSystem::DriveSpaceFree(Args) { unfinishedMember(ClassName); }
Variant kefSystem::RAMFree(Args) { unfinishedMember(ClassName); }
Variant kefSystem::RAMTotal(Args) { unfinishedMember(ClassName); }
Variant kefSystem::DriveSpaceTotal(Args) { unfinishedMember(ClassName); }

}  // namespace vlkGen
