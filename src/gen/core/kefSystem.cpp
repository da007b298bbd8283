/*
 * Reports facts about the machine and acts on it: version, processor, memory and drive space on
 * one side, sleep control, shutdown, program starts and file moves at the next start on the other.
 * The constructor runs RefreshSysInfo, which fills the object's fields with a snapshot; these age
 * until it is called again, while WindowsVersionEx and the RAM and drive methods read anew on each
 * call. Both version paths pass through ntView and so agree on the release. The sleep state is
 * kept per thread, outside the object.
 */
#include "vlkGen/kefSystem.h"

#include <algorithm>
#include <climits>

#include "platform/base/conversion/Digits.h"
#include "platform/base/errors/Error.h"
#include "platform/base/text/Strings.h"
#include "platform/files/Files.h"
#include "platform/files/Folders.h"
#include "platform/system/Process.h"
#include "platform/win/Constants.h"
#include "platform/win/messages/Message.h"
#include "platform/win/windows/Window.h"
#include "src/gen/core/SystemFacts.h"
#include "src/gen/core/modGeneric.h"
#include "src/gen/files/DllRegistration.h"
#include "src/gen/files/FilePaths.h"
#include "src/gen/ports/Language.h"
#include "src/gen/values/NulTerminated.h"
#include "vlkGen/kefFiles.h"

namespace vlkGen {

namespace sys = platform::system;
namespace files = platform::files;
using platform::Currency;

namespace detail {

namespace {
#ifdef VLK_TESTING
// The source is a static inside the function, so it is constructed on first use and does not
// depend on the order in which other statics are set up.
std::function<SystemFacts()>& factsSource() {
    static std::function<SystemFacts()> source;
    return source;
}
#endif
}  // namespace

// The single place where version, processor and memory are read together. In test builds a source
// that has been set replaces all three at once.
SystemFacts currentSystemFacts() {
#ifdef VLK_TESTING
    if (factsSource()) return factsSource()();
#endif
    return {sys::versionEx(), sys::systemInfo(), sys::memoryStatus()};
}

#ifdef VLK_TESTING
// An empty function brings back the readings of the real system.
void setSystemFactsSource(std::function<SystemFacts()> source) { factsSource() = std::move(source); }
#endif

}  // namespace detail

namespace {

using platform::decimal;

// The fields for memory are signed 32-bit values, so larger amounts stop at the maximum instead of
// wrapping to a negative number: 8 GiB reads as 2147483647.
Long clamped(uint64_t bytes) { return static_cast<Long>(std::min<uint64_t>(bytes, INT32_MAX)); }

// The version the system shows: the kernel's release in the NT family's
// numbers. Releases below 5 read as 5.0, where the label editor asks for no
// newer system.
sys::OsVersionInfo ntView(sys::OsVersionInfo v) {
    // The minor number is reset along with the major one; otherwise 4.10 would turn into 5.10
    // instead of 5.0. Platform and build number pass through unchanged.
    if (v.major < 5) {
        v.major = 5;
        v.minor = 0;
    }
    return v;
}

// The processor as the NT family describes it; nothing for an architecture
// it has no words for.
std::optional<Text> processorText(const sys::SystemInfo& p) {
    const unsigned level = p.processorLevel;
    const unsigned revision = p.processorRevision;
    // The revision carries two bytes, and their meaning depends on the architecture, so both are
    // split off before the switch.
    const unsigned hi = revision >> 8 & 0xFF;
    const unsigned lo = revision & 0xFF;
    switch (p.processorArchitecture) {
    case sys::PROCESSOR_ARCHITECTURE_INTEL:
    case sys::PROCESSOR_ARCHITECTURE_AMD64: {
        // From level 5 on, the model is the high byte and the step the low one; before that they
        // are the two halves of the low byte. Level 6 with revision 0x0F0B gives "80686 Model 15
        // Step 11", level 4 with 0x0042 gives "80486 Model 4 Step 2".
        const unsigned model = level >= 5 ? hi : (revision >> 4 & 0xF);
        const unsigned step = level >= 5 ? lo : (revision & 0xF);
        return u"80" + decimal(level) + u"86 Model " + decimal(model) + u" Step " + decimal(step);
    }
    case 1:  // MIPS
        return u"MIPS R" + decimal(level & 255) + u"000 Model " + decimal(lo);
    case 2:  // Alpha
        return u"Alpha " + decimal(level) + u" Model A" + decimal(hi) + u", Pass " + decimal(lo);
    case 3: {  // PowerPC
        // The level is looked up in this list, and one that is not in it gives no text. Level 6
        // with a low byte of 3 reads "PPC 603+ Version 6.3".
        static constexpr std::pair<unsigned, const char16_t*> Models[] = {
            {1, u"PPC 601"}, {3, u"PPC 603"}, {4, u"PPC 604"}, {6, u"PPC 603+"}, {9, u"PPC 604+"}, {20, u"PPC 620"}};
        for (const auto& [number, name] : Models)
            if (number == level) return Text(name) + u" Version " + decimal(level) + u"." + decimal(lo);
        return std::nullopt;
    }
    case sys::PROCESSOR_ARCHITECTURE_ARM:
    case sys::PROCESSOR_ARCHITECTURE_ARM64:
        return Text(u"ARM");
    case sys::PROCESSOR_ARCHITECTURE_UNKNOWN:
        return Text(u"unknown");
    default:
        return std::nullopt;
    }
}

// Used for the families before NT, which are described by a single type number. Unlike
// processorText it always returns a text.
Text processorTypeText(uint32_t type) {
    switch (type) {
    case 386: return u"80386";
    case 486: return u"80486";
    case 586: return u"Pentium-Compatible";
    case 4000: return u"MIPS";
    case 21064: return u"DEC";
    default: return u"(unknown)";
    }
}

// Bytes as megabytes with four decimals, halves to even.
Currency megabytes(uint64_t bytes) {
    // The product is formed in 128 bits because a large byte count times 625 can exceed 64. For
    // 1572864 bytes it is 983040000, and shifted by 16 bits that is 15000, or 1.5000 megabytes.
    const unsigned __int128 scaled = static_cast<unsigned __int128>(bytes) * 625;  // * 10000 / 2^20 = * 625 / 2^16
    auto raw = static_cast<int64_t>(scaled >> 16);
    const auto rest = static_cast<uint32_t>(scaled & 0xFFFF);
    // The 16 bits shifted out are the remainder, and 0x8000 is exactly one half. 32768 bytes make
    // 312.5 and stay at the even 312 (0.0312); 98304 bytes make 937.5 and go up to 938 (0.0938).
    if (rest > 0x8000 || (rest == 0x8000 && (raw & 1))) ++raw;
    return Currency::fromRaw(raw);
}

// Cuts the caller's text to its first character and adds the root, so "c:\temp" becomes "c:\".
// This happens before the query, so the text is changed even if the query fails. A failed query
// and a platform error both give 0, which a caller cannot tell from a full drive.
Currency driveSpace(Text& drive, bool total) {
    drive = (drive.empty() ? Text() : drive.substr(0, 1)) + u":\\";
    try {
        uint64_t freeForCaller = 0, all = 0, allFree = 0;
        if (!files::getDiskFreeSpace(drive, freeForCaller, all, allFree)) return {};
        return megabytes(total ? all : freeForCaller);
    } catch (const platform::Error&) {
        return {};
    }
}

// Keeping the system awake is a session inhibitor held by a process of its
// own, which lives in a transient user unit so that a later call can stop
// it by name; it ends with this process at the latest.
struct KeepAwake {
    // The flags now held for this thread; IsSleepAble means that no inhibitor is running and the
    // unit name has no meaning.
    Long state = IsSleepAble;
    Text unit;
};
// Each thread holds its own request. A call from another thread neither sees nor ends it, which is
// why the unit name carries the thread's number as well.
thread_local KeepAwake keepAwake;

}  // namespace

kefSystem::kefSystem() { RefreshSysInfo(); }
kefSystem::~kefSystem() = default;

Text kefSystem::ClassVersion() const { return Text(StdClassVersion); }

void kefSystem::FireSystemEvent(Long& EventType, Long& wParam, Long& lParam, Long& bkResult) {
    events_.raise(&__kefSystem::SysemEvent, EventType, wParam, lParam, bkResult);
}

// Reads the folders first, so they are up to date even when the version cannot be read and the
// method returns false. The version, processor and memory fields then keep their earlier values.
bool kefSystem::RefreshSysInfo() {
    WinDir = files::specialFolder(files::CSIDL_WINDOWS);
    SysDir = files::specialFolder(files::CSIDL_SYSTEM);
    const detail::SystemFacts facts = detail::currentSystemFacts();
    if (!facts.version) return false;
    const sys::OsVersionInfo v = ntView(*facts.version);
    static constexpr const char16_t* Families[] = {u"Windows 32s ", u"Windows 95 ", u"Windows NT "};
    // The platform number is the index into the names. One beyond the list leaves WinVer as it was
    // instead of reading past the end.
    if (v.platformId < std::size(Families)) WinVer = Families[v.platformId];
    WinVerMajor = decimal(v.major);
    WinVerMinor = decimal(v.minor);
    WinBuild = decimal(v.build);
    // Put together from the three texts just set, so it has to follow them: 10, 0 and 19045 give
    // "10.0 (Build 19045)".
    DOSVer = WinVerMajor + u"." + WinVerMinor + u" (Build " + WinBuild + u")";
    // The NT family gets the number of processors and a description by architecture; the others
    // get only the name of the processor type.
    if (v.platformId == sys::VER_PLATFORM_WIN32_NT) {
        if (auto text = processorText(facts.processor)) Processor = *text;
        Processor = decimal(facts.processor.numberOfProcessors) + u" X " + Processor;
    } else {
        Processor = processorTypeText(facts.processor.processorType);
    }
    Memory = clamped(facts.memory.totalPhys);
    MemoryFree = clamped(facts.memory.availPhys);
    MemoryVirtual = clamped(facts.memory.totalVirtual);
    MemoryVirtualFree = clamped(facts.memory.availVirtual);
    return true;
}

// pwinverDaten selects one part of a fresh reading: 0 gives "major.minor" such as "10.0", 1 to 5 a
// single item. Other numbers give an empty text, while an unreadable version gives a text from the
// language library.
Text kefSystem::WindowsVersionEx(Long pwinverDaten) {
    const detail::SystemFacts facts = detail::currentSystemFacts();
    if (!facts.version) return LanguageText(3579);
    const sys::OsVersionInfo v = ntView(*facts.version);
    switch (pwinverDaten) {
    case 0: return decimal(v.major) + u"." + decimal(v.minor);
    case 1: return decimal(v.platformId);
    case 2: return TrimAtNul(v.servicePack);
    case 3: return decimal(v.major);
    case 4: return decimal(v.minor);
    case 5: return decimal(v.build);
    default: return {};
    }
}

// Moves from the held state to the wanted one. Bits other than the two sleep flags are dropped
// first, and a request equal to the held state starts and stops nothing.
void kefSystem::SleepAble(Long pState) {
    const Long wanted = pState & (NoSystemSleep | NoDisplaySleep);
    if (wanted == keepAwake.state) return;
    // The old unit has to go first, since a new one from the same thread takes the same name.
    if (keepAwake.state != IsSleepAble) sys::launch({u"systemctl", u"--user", u"stop", keepAwake.unit});
    keepAwake.state = wanted;
    if (wanted == IsSleepAble) return;
    keepAwake.unit = u"vlk-keepawake-" + decimal(sys::currentProcessId()) + u"-" + decimal(sys::currentThreadId());
    const Text what = wanted == NoSystemSleep    ? Text(u"sleep")
                      : wanted == NoDisplaySleep ? Text(u"idle")
                                                 : Text(u"sleep:idle");
    // The inhibitor lasts as long as the command it wraps. That is a tail on an empty source which
    // ends by itself when this process is gone, so the lock does not outlive the program. The
    // collect option unloads the unit even after a failure, which frees its name for the next
    // call.
    sys::launch({u"systemd-run", u"--user", u"--collect", u"--quiet", u"--unit=" + keepAwake.unit,
                 u"systemd-inhibit", u"--what=" + what, u"--who=Brindlet", u"--why=Brindlet keeps the system awake",
                 u"--mode=block", u"tail", u"--pid=" + decimal(sys::currentProcessId()), u"-f", u"/dev/null"});
}

bool kefSystem::RegisterCOMServerDLL(const Text& pDLLFile, bool pUnregister) {
    return CallDllRegistration(pDLLFile, pUnregister);
}

// A move to NUL stands for deletion in the rename section.
void kefSystem::NextWinStartDeleteFile(const Text& pSource) { NextWinStartMoveFile(pSource, u"NUL"); }

// The flags are tested in order: a restart wins over switching off, and with neither the session
// is ended. The command is only launched; its outcome is not reported.
void kefSystem::ExitWindows(Long pType) {
    EnableShutdownPrivilege();
    std::vector<Text> argv;
    if (pType & Reboot) {
        argv = {u"systemctl", u"reboot"};
    } else if (pType & (NormalShutdown | 8)) {  // 8: power off
        argv = {u"systemctl", u"poweroff"};
    } else {
        // The forced flag adds nothing here, because its option belongs to systemctl and not to
        // loginctl.
        argv = {u"loginctl", u"terminate-session", u"self"};
    }
    // Forced: applications that hold back the end are not waited for.
    if ((pType & ForcedShutDown) && argv.front() == u"systemctl") argv.push_back(u"--ignore-inhibitors");
    sys::launch(argv);
}

// Adds a line to the rename section of wininit.ini: reads the whole file, edits the text and
// writes it back. The file is looked for in WinDir, so the folder read by RefreshSysInfo decides
// where the entry goes.
void kefSystem::NextWinStartMoveFile(const Text& pSource, const Text& pDest) {
    const Text ini = detail::PathName(WinDir, u"wininit.ini");
    kefFiles files;
    Long start = 1;
    Long length = -1;
    // A missing file is created empty, so that the read that follows finds one.
    if (!files.kefFiles::FileExist(ini)) files.kefFiles::StringFile(ini, start, length, false, Text());
    Text text = files.kefFiles::StringFile(ini);
    constexpr platform::TextView Header = u"[rename]";
    // The search ignores case and counts from 1, with 0 for "not found". In that case the section
    // is added at the end and searched again, so that the steps below work from one position.
    Long at = platform::InStr(text, Header, platform::vbTextCompare);
    if (at == 0) {
        text += Text(u"\r\n") + Text(Header) + u"\r\n";
        at = platform::InStr(text, Header, platform::vbTextCompare);
    }
    // Turns the position counted from 1 into an index just behind the header: found at 1, the
    // header of 8 characters ends at index 8.
    size_t lineEnd = static_cast<size_t>(at - 1) + Header.size();
    // Makes sure that a line break follows the header, since the body is taken to begin two
    // characters later.
    if (text.compare(lineEnd, 2, u"\r\n") != 0) text.insert(lineEnd, u"\r\n");
    const size_t body = lineEnd + 2;
    // The target stands before the source, the order this section uses.
    const Text line = pDest + u"=" + pSource;
    // An empty section with another header right behind it: the line goes between the two. The
    // search in the next branch would miss this, as it looks for a line break that comes after the
    // start of the body.
    if (text.compare(body, 1, u"[") == 0) {
        text.insert(body, line + u"\r\n");
    } else if (const size_t next = text.find(u"\r\n[", body); next != Text::npos) {
        // Inserted before the line break that leads to the next header, so the new entry becomes
        // the last of its section and earlier entries keep their order.
        text.insert(next, u"\r\n" + line);
    } else {
        // The section is the last one in the file. An unfinished last line is closed first, or the
        // new entry would run into it.
        if (!text.ends_with(u"\r\n")) text += u"\r\n";
        text += line + u"\r\n";
    }
    // Set again because the variables were passed to the call that may have created the file; the
    // write must not depend on what that call left in them.
    start = 1;
    length = -1;
    files.kefFiles::StringFile(ini, start, length, false, text);
}

Text kefSystem::ComputerName() { return TrimAtNul(sys::computerName()); }
Text kefSystem::ComputerUser() { return TrimAtNul(sys::userName()); }

// True means that the program was started, not that it succeeded: its exit code is not looked at.
// Unless pDontWait is set, the call blocks until the program ends. An empty command line gives
// false.
bool kefSystem::ShellExecute(const Text& pCmdLine, bool, bool pDontWait) {
    const std::vector<Text> argv = sys::splitCommandLine(pCmdLine);
    if (argv.empty()) return false;
    auto process = sys::startProcess(argv);
    if (!process) return false;
    if (!pDontWait) process->wait();
    return true;
}

// Walks the windows on the level of the given one and collects those that are visible, have no
// owner and bear a caption, leaving out the given window itself. The result is in the reference
// parameters; the return value is empty.
Variant kefSystem::ApplicationGetAllRunning(Long pAktuelleFormHandle, std::vector<Text>& pAppArray, Integer& PI,
                                            std::vector<Long>& pHand, bool pBlock) {
    namespace win = platform::win;
    PI = 0;
    const auto self = static_cast<win::HWND>(pAktuelleFormHandle);
    for (win::HWND w = win::GetWindow(self, win::GW_HWNDFIRST); w != 0; w = win::GetWindow(w, win::GW_HWNDNEXT)) {
        if (win::IsWindowVisible(w) && win::GetWindow(w, win::GW_OWNER) == 0 && w != self) {
            Text caption = win::GetWindowText(w);
            if (!caption.empty()) {
                // Both arrays grow together, so one index fits caption and handle. If no window
                // qualifies they keep their old contents, so callers must go by PI and not by the
                // size of the arrays.
                pAppArray.resize(static_cast<size_t>(PI) + 1);
                pHand.resize(static_cast<size_t>(PI) + 1);
                pAppArray[static_cast<size_t>(PI)] = std::move(caption);
                pHand[static_cast<size_t>(PI)] = static_cast<Long>(w);
                ++PI;
            }
        }
        // Unless pBlock is set, waiting messages are handled after each window, so other code of
        // the program can run in the middle of the walk.
        if (!pBlock) win::DoEvents();
    }
    return {};
}

Text kefSystem::ExplorerVersion() { return {}; }

Currency kefSystem::DriveSpaceFree(Text& pDriveLetter) { return driveSpace(pDriveLetter, false); }
Currency kefSystem::DriveSpaceTotal(Text& pDriveLetter) { return driveSpace(pDriveLetter, true); }

// Whole bytes, neither clamped like the Memory fields nor turned into megabytes like the drive
// methods.
Currency kefSystem::RAMFree() { return Currency::fromLong(static_cast<int64_t>(sys::memoryStatus().availPhys)); }
Currency kefSystem::RAMTotal() { return Currency::fromLong(static_cast<int64_t>(sys::memoryStatus().totalPhys)); }

const platform::com::DispatchTable* kefSystem::dispatchTable() const noexcept {
    using namespace platform::com;
    using C = kefSystem;
    // The system facts have only a read entry and so cannot be set by name; InfosValid and Creator
    // can. SleepAble is the reverse: it can be set but not read.
    static const DispatchTable table = dispatchTableOf<C>(ClassName, {
        {u"InfosValid", VbGet, [](C& c) { return c.InfosValid; }},
        {u"InfosValid", VbLet, [](C& c, Args a) { c.InfosValid = a[0].toBool(); }, 1},
        {u"WinDir", VbGet, [](C& c) { return c.WinDir; }},
        {u"SysDir", VbGet, [](C& c) { return c.SysDir; }},
        {u"WinVer", VbGet, [](C& c) { return c.WinVer; }},
        {u"WinVerMajor", VbGet, [](C& c) { return c.WinVerMajor; }},
        {u"WinVerMinor", VbGet, [](C& c) { return c.WinVerMinor; }},
        {u"WinBuild", VbGet, [](C& c) { return c.WinBuild; }},
        {u"DOSVer", VbGet, [](C& c) { return c.DOSVer; }},
        {u"Processor", VbGet, [](C& c) { return c.Processor; }},
        {u"Memory", VbGet, [](C& c) { return c.Memory; }},
        {u"MemoryFree", VbGet, [](C& c) { return c.MemoryFree; }},
        {u"MemoryVirtual", VbGet, [](C& c) { return c.MemoryVirtual; }},
        {u"MemoryVirtualFree", VbGet, [](C& c) { return c.MemoryVirtualFree; }},
        {u"Creator", VbGet, [](C& c) { return c.Creator; }},
        {u"Creator", VbLet, [](C& c, Args a) { c.Creator = a[0].toText(); }, 1},
        {u"SleepAble", VbLet, [](C& c, Args a) { c.SleepAble(a[0].toLong()); }, 1},
        {u"RegisterCOMServerDLL", VbMethod,
         [](C& c, Args a) { return c.RegisterCOMServerDLL(a[0].toText(), a[1].toBool()); }, 1, {false}},
        {u"ClassVersion", VbMethod, [](C& c) { return c.ClassVersion(); }},
        {u"NextWinStartDeleteFile", VbMethod, [](C& c, Args a) { c.NextWinStartDeleteFile(a[0].toText()); }, 1},
        {u"ExitWindows", VbMethod, [](C& c, Args a) { c.ExitWindows(a[0].toLong()); }, 0, {Long(LogOff)}},
        {u"NextWinStartMoveFile", VbMethod,
         [](C& c, Args a) { c.NextWinStartMoveFile(a[0].toText(), a[1].toText()); }, 1, {Variant(u"NUL")}},
        {u"ComputerName", VbMethod, [](C& c) { return c.ComputerName(); }},
        {u"ComputerUser", VbMethod, [](C& c) { return c.ComputerUser(); }},
        {u"ShellExecute", VbMethod,
         [](C& c, Args a) { return c.ShellExecute(a[0].toText(), a[1].toBool(), a[2].toBool()); }, 1,
         {false, false}},
        {u"ExplorerVersion", VbMethod, [](C& c) { return c.ExplorerVersion(); }},
        {u"RefreshSysInfo", VbMethod, [](C& c) { return c.RefreshSysInfo(); }},
        {u"WindowsVersionEx", VbMethod, [](C& c, Args a) { return c.WindowsVersionEx(a[0].toLong()); }, 0,
         {Long(0)}},
        {u"DriveSpaceFree", VbMethod, [](C& c, Args a) {
             // The method shortens the drive text to its root, so a local copy takes the change
             // and is then written back to the argument for the caller.
             Text drive = a[0].toText();
             const Currency space = c.DriveSpaceFree(drive);
             a[0] = Variant(std::move(drive));
             return space;
         }, 1},
        {u"RAMFree", VbMethod, [](C& c) { return c.RAMFree(); }},
        {u"RAMTotal", VbMethod, [](C& c) { return c.RAMTotal(); }},
        {u"DriveSpaceTotal", VbMethod, [](C& c, Args a) {
             // Written back in the same way as for DriveSpaceFree, so both methods treat the
             // argument alike.
             Text drive = a[0].toText();
             const Currency space = c.DriveSpaceTotal(drive);
             a[0] = Variant(std::move(drive));
             return space;
         }, 1},
    });
    return &table;
}

}  // namespace vlkGen
