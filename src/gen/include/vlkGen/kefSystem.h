#pragma once
// OTA_SYS: system information, shutdown and system events.
// Members that are not built yet keep their place and raise 9999.
#include "platform/com/Events.h"
#include "vlkGen/Api.h"

namespace vlkGen {

enum ShutDownTypes : Long { LogOff = 0, NormalShutdown = 1, Reboot = 2, ForcedShutDown = 4 };
enum SleepAbleStates : Long { IsSleepAble = 0, NoSystemSleep = 1, NoDisplaySleep = 2 };
enum kefSysemEvents : Long { ACPIPowerMessage = 1 };

// Events of kefSystem.
class VLKGEN_API __kefSystem {
public:
    virtual ~__kefSystem() = default;
    // A system event (a power message); a handler may set bkResult, which
    // becomes the answer to the message.
    virtual void SysemEvent(Long& /*EventType*/, Long& /*wParam*/, Long& /*lParam*/, Long& /*bkResult*/) {}
    virtual void PleaseTerminate() {}
};

class VLKGEN_API kefSystem : public platform::com::Object {
public:
    static constexpr platform::TextView ClassName = u"kefSystem";

    kefSystem();
    ~kefSystem() override;

    void let_SleepAble(Args args);
    Variant RegisterCOMServerDLL(Args args = {});
    Text ClassVersion() const;
    Variant NextWinStartDeleteFile(Args args = {});
    Variant ExitWindows(Args args = {});
    Variant NextWinStartMoveFile(Args args = {});
    Variant ComputerName(Args args = {});
    Variant ComputerUser(Args args = {});
    Variant ShellExecute(Args args = {});
    Variant ApplicationGetAllRunning(Args args = {});
    Variant ExplorerVersion(Args args = {});
    Variant RefreshSysInfo(Args args = {});
    Variant WindowsVersionEx(Args args = {});
    Variant DriveSpaceFree(Args args = {});
    Variant RAMFree(Args args = {});
    Variant RAMTotal(Args args = {});
    Variant DriveSpaceTotal(Args args = {});

    // Inside the library only: raises SysemEvent with the four arguments;
    // a handler's bkResult comes back to the caller.
    void FireSystemEvent(Long& EventType, Long& wParam, Long& lParam, Long& bkResult);

    platform::com::EventSource<__kefSystem>& events() { return events_; }

    // Information properties.
    bool InfosValid = false;
    Text WinDir, SysDir, WinVer, WinVerMajor, WinVerMinor, WinBuild, DOSVer, Processor;
    Long Memory = 0, MemoryFree = 0, MemoryVirtual = 0, MemoryVirtualFree = 0;
    Text Creator;

    Text typeName() const override { return Text(ClassName); }

private:
    platform::com::EventSource<__kefSystem> events_;
};

}  // namespace vlkGen
