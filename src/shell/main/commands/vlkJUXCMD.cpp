// The command object as a whole: creation, the information members,
// SpecialInfo, GetCommand, the settings members and the safety answers.
// Page commands are in PageCommands.cpp.
#include "src/shell/main/commands/vlkJUXCMD.h"

#include <charconv>

#include "platform/base/conversion/Conversions.h"
#include "platform/base/errors/Error.h"
#include "platform/base/text/Strings.h"
#include "platform/base/values/Variant.h"
#include "platform/com/CallOrigin.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Factory.h"
#include "platform/files/Folders.h"
#include "platform/system/System.h"
#include "platform/system/Version.h"
#include "platform/web/PageBridge.h"
#include "platform/win/Constants.h"
#include "platform/win/dialogs/Dialogs.h"
#include "src/common/Operation.h"
#include "src/common/modDebugger.h"
#include "src/common/vlkFileUtility.h"
#include "src/data/http/vlkHTTP.h"
#include "src/shell/main/commands/SenderTrust.h"
#include "src/shell/startup/LogMask.h"
#include "src/shell/startup/ProtocolPrefix.h"
#include "src/shell/startup/ShellMainWindow.h"
#include "src/shell/startup/clsConfig.h"
#include "src/shell/startup/modComputerID.h"
#include "src/shell/startup/modMain.h"

namespace JUX {

namespace com = platform::com;
using platform::Variant;
using vlk::common::WriteDebugLog;

namespace {

constexpr Long kOverflow = 6;
constexpr Long kCmdHttpOK = 200;
constexpr int kFetchTries = 4;

// The settings of the settings object's own table that callers outside
// the program must not change, and those the port added.
constexpr TextView kGuardedSettings[] = {
    u"MainURL", u"InstallPath", u"InstallerVersion", u"SetupFinished", u"Skinning", u"WindowPositionSize",
    u"DebugButton", u"InhibitCOMStart", u"DebugMode", u"ProcedureTrace", u"DebugLogFile", u"XMLMissingURL",
    u"WindowMenu", u"QuickUpdatePatchFileName", u"QuickUpdateAlternateVersionURL", u"QuickUpdateDownloadURL",
    u"PortalServer", u"TestServer", u"WebSite", u"RepairCommand", u"MakerDomain", u"PingURL", u"LastServer",
};
// Flags of the table a page may switch.
constexpr TextView kPageFlags[] = {
    u"StartOnWindowsStart",  u"StartMinimized", u"DoNotAskOnExit", u"DisplayWebBrowserMessages",
    u"DisplayWebBrowserContextMenu", u"ShowSizeInformationInCaption", u"SuppressAutoStart",
};

bool sameName(TextView a, TextView b) { return platform::LCase(a) == platform::LCase(b); }

bool isWholeNumber(TextView value) {
    const std::string text = platform::toUtf8(value);
    long number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    return !text.empty() && error == std::errc() && end == text.data() + text.size();
}

// Whether a caller outside the program may write that setting.
bool outsideMayWrite(TextView key, TextView value) {
    for (TextView flag : kPageFlags) {
        if (sameName(key, flag)) return sameName(value, u"true") || sameName(value, u"false");
    }
    if (sameName(key, u"SearchWindowHideTimeout")) return isWholeNumber(value);
    for (TextView guarded : kGuardedSettings) {
        if (sameName(key, guarded)) return false;
    }
    return true;
}

// A member call from a page through the bridge or from another program.
bool calledFromOutside() { return CallerSender() != CommandSender::Program; }

// A page's call through the page bridge: only the program's own pages and
// the portal origin reach the members; any other page's call is ignored.
bool mayCallMembers(const std::optional<CommandSender>& sender) {
    return sender && (*sender == CommandSender::OwnPage || *sender == CommandSender::Portal);
}

Variant pageCall(const ObjectRef& caller, const Text& member, std::span<Variant> arguments) {
    const Text address = PageAddress(caller);
    const auto sender = PageSender(address);
    if (!mayCallMembers(sender)) {
        WriteDebugLog(u"vlkJUXCMD: ignored the member " + member + u" called by the page " + MaskSecrets(address));
        return Variant();
    }
    // The main window's instance, so that events reach its sink; the
    // object has no state of its own, so any instance serves otherwise.
    ObjectRef target;
    if (auto main = gMainForm()) target = main->JUXCMD();
    if (!target) target = std::make_shared<vlkJUXCMD>();
    ScopedPageCall scope(*sender);
    return com::invoke(target, member, com::VbMethod, arguments);
}

// GETs the address up to the tries; an answer with another status than 200
// counts as none.
Text fetchAnswer(const Text& address, int tries) {
    Text answer;
    for (int i = 0; i < tries && answer.empty(); ++i) {
        auto http = std::make_shared<vlk::data::vlkHTTP>();
        Text body = http->HTTPGET(address, {}, {}, u"GET");
        if (http->LastResponseCode() == kCmdHttpOK) answer = std::move(body);
    }
    return answer;
}

}  // namespace

vlkJUXCMD::vlkJUXCMD() {
    vlk::common::Operation op{ClassName, u"Class_Initialize", [this] { raiseTerminate(); }};
    op.step([&] {
        if (auto config = gConfig(); config && config->InhibitCOMStart()) platform::raise(kOverflow, Text(ClassName));
    });
}

vlkJUXCMD::~vlkJUXCMD() = default;

void vlkJUXCMD::raiseTerminate() { events_.raise(&__vlkJUXCMD::PleaseTerminate); }

bool vlkJUXCMD::CheckIfSetupPossible() {
    WriteDebugLog(u"Setup is possible");
    return true;
}

Text vlkJUXCMD::ComputerID(Text& iSalt) {
    Text result;
    vlk::common::Operation op{ClassName, u"ComputerID", [this] { raiseTerminate(); }};
    op.step([&] { result = JUX::ComputerID(iSalt); });
    return result;
}

Text vlkJUXCMD::ComputerName() { return platform::system::computerName(); }

Text vlkJUXCMD::Version() { return ProgramVersionText(); }

Text vlkJUXCMD::FolderProgramFiles() {
    Text folder = platform::files::specialFolder(platform::files::CSIDL_PROGRAM_FILES);
    if (folder.empty()) folder = u"c:\\Programme";
    vlk::common::vlkFileUtility fu;
    return fu.DirectoryExist(folder) ? folder : Text(u"c:\\Program Files");
}

Text vlkJUXCMD::LegacyCID() { return gLegacyCID(); }

void vlkJUXCMD::LoggedOut() {
    if (auto main = gMainForm()) main->GoHome();
}

Text vlkJUXCMD::OSVersion() { return gStart().osVersion + u" " + gStart().osName; }

Text vlkJUXCMD::IEVersion() { return gStart().browserVersion; }

Text vlkJUXCMD::ReadConfigValue(Text& iKey) {
    if (iKey.empty()) return {};
    auto config = gConfig();
    return config ? config->Value(iKey) : Text();
}

void vlkJUXCMD::WriteConfigValue(Text& iKey, Text& iValue) {
    if (iKey.empty() || iValue.empty()) return;
    if (calledFromOutside() && !outsideMayWrite(iKey, iValue)) {
        WriteDebugLog(u"vlkJUXCMD.WriteConfigValue: refused the setting " + iKey + u" from outside the program");
        return;
    }
    if (auto config = gConfig()) config->Value(iKey, iValue);
}

Text vlkJUXCMD::SpecialInfo(Text& iQuestion) {
    Text answer;
    vlk::common::Operation op{ClassName, u"SpecialInfo", [this] { raiseTerminate(); }};
    op.step([&] {
        WriteDebugLog(u"Special Info Request");
        WriteDebugLog(u"... iQuestion = " + MaskSecrets(iQuestion));
    });
    Text rest = iQuestion;
    const Text word = platform::LCase(GetWord(rest));
    auto config = gConfig();
    Text address;
    op.step([&] {
        if (!config) return;
        if (word == u"datapath") address = config->SpecificURL(u"setupv2/computersettings.aspx", true, true, true) + u"&SettingType=2";
        else if (word == u"br-server") address = config->SpecificURL(u"setupv2/computersettings.aspx", true, true, true) + u"&SettingType=3";
        else if (word == u"eanbasenumbers")
            address = config->SpecificURL(u"setupv2/computersettings.aspx", true, true, true) + u"&SettingType=EANBaseNumbers";
        else if (word == u"ping") address = config->PingURL();
        else if (word == u"version") answer = config->InstallerVersion(rest);
        else if (word == u"environment") {
            // The environment is the user's own business, not a page's.
            if (!calledFromOutside()) answer = platform::Left(platform::system::environmentVariable(rest).value_or(Text()), 255);
        } else if (word == u"folderforxrdataok") {
            // Folder tests only for the senders trusted with folders.
            if (VerbAllowed(CallerSender(), u"folderforxrdataok", rest)) {
                Text question = iQuestion;
                answer = zzzFolderForXRDataOK(question);
            }
        } else if (word == u"xrdata-version") {
            answer = u"9.9.9";
            // A name that could leave the folder is not read.
            if (rest.find_first_of(u"\\/:") != Text::npos || rest.find(u"..") != Text::npos) return;
            if (TemplateFolderReported()) return;
            Text question = u"datapath";
            const Text folder = SpecialInfo(question);
            vlk::common::vlkFileUtility fu;
            if (folder.empty()) {
                platform::win::MessageBox(0,
                                          u"Das Vorlagenverzeichnis wurde noch nicht festgelegt. Bitte stellen Sie im "
                                          u"folgenden Dialog den Pfad zu den Vorlagen-Dateien ein.",
                                          u"JUX", platform::win::MB_OK);
                Text show = u"show config &tab=BrindletConfigure.aspx";
                SpecialInfo(show);
                TemplateFolderReported() = true;
            } else if (!fu.DirectoryExist(folder)) {
                platform::win::MessageBox(0,
                                          u"Das Vorlagenverzeichnis " + folder +
                                              u" konnte nicht erreicht werden. Bitte stellen Sie sicher, dass dieser "
                                              u"Datei-Pfad korrekt ist.",
                                          u"JUX", platform::win::MB_OK);
                TemplateFolderReported() = true;
            } else {
                Long length = -1, start = 0;
                answer = platform::Left(
                    fu.FileString(fu.FilePathName(fu.FilePathName(folder, u"Updates"), rest + u".ver"), length, start),
                    200);
            }
        } else if (word == u"show") {
            Text second = platform::LCase(GetWord(rest));
            if (second != u"config") return;
            if (auto main = gMainForm()) main->OpenRedirWindow(rest.empty() ? Text(u"config") : u"config " + rest, 640, 600);
        }
    });
    if (!address.empty()) {
        op.step([&] { WriteDebugLog(u"... URL = " + MaskSecrets(address)); });
        op.step([&] {
            answer = fetchAnswer(address, kFetchTries);
            WriteDebugLog(u"... first 255 bytes: " + platform::Replace(platform::Left(answer, 255), u"\r\n", u" "));
            if (answer == u"NULL") answer.clear();
        });
    }
    op.step([&] { WriteDebugLog(u"... Value Returned : " + answer); });
    return answer;
}

Text vlkJUXCMD::GetCommand(Text& iURL) {
    Text result;
    vlk::common::Operation op{ClassName, u"GetCommand", [this] { raiseTerminate(); }};
    op.step([&] {
        auto config = gConfig();
        // Commands come only from the portal itself, over TLS.
        if (!config || !config->IsPortalAddress(iURL, true)) {
            WriteDebugLog(u"vlkJUXCMD.GetCommand: refused to fetch from an address outside the portal");
            return;
        }
        auto http = NewHTTP();
        Text answer = http->HTTPGET(iURL, {}, {}, u"GET");
        if (http->LastResponseCode() != kCmdHttpOK) answer.clear();
        http.reset();
        if (answer.empty()) return;
        result = u"1";
        if (platform::LCase(platform::Left(answer, kProtocolPrefixLength)) == kProtocolPrefix) {
            com::ScopedCallOrigin origin(com::CallOrigin::Protocol);
            ProcessCommand(answer, false);
        }
    });
    return result;
}

Long vlkJUXCMD::GetInterfaceSafetyOptions(const com::Guid* riid, Long& pdwSupportedOptions, Long& pdwEnabledOptions) {
    return com::scriptSafeGetOptions(riid, pdwSupportedOptions, pdwEnabledOptions);
}

Long vlkJUXCMD::SetInterfaceSafetyOptions(const com::Guid* riid, Long dwOptionSetMask, Long dwEnabledOptions) {
    return com::scriptSafeSetOptions(riid, dwOptionSetMask, dwEnabledOptions);
}

Text vlkJUXCMD::GetWord(Text& text) {
    const size_t blank = text.find(u' ');
    if (blank == Text::npos) {
        Text word = std::move(text);
        text.clear();
        return word;
    }
    Text word = text.substr(0, blank);
    text = platform::Trim(text.substr(blank + 1));
    return word;
}

bool vlkJUXCMD::IsGUID(TextView text) {
    if (text.size() == 38) {
        if (text.front() != u'{' || text.back() != u'}') return false;
        text = text.substr(1, 36);
    }
    if (text.size() != 36) return false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (c != u'-') return false;
        } else if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'))) {
            return false;
        }
    }
    return true;
}

const com::DispatchTable* vlkJUXCMD::dispatchTable() const noexcept {
    using namespace platform::com;
    using C = vlkJUXCMD;
    static const DispatchTable table = dispatchTableOf<C>(ClassName, {
        {u"CheckIfSetupPossible", VbMethod, [](C& c) { return c.CheckIfSetupPossible(); }},
        {u"Execute", VbMethod, [](C& c, Args a) { c.Execute(a[0].toText(), a[1].isObject() ? a[1].toObject() : ObjectRef()); }, 1, {Variant::missing()}},
        {u"ComputerID", VbMethod, [](C& c, Args a) { Text s = a[0].toText(); Text r = c.ComputerID(s); a[0] = Variant(s); return r; }, 1},
        {u"ComputerName", VbMethod, [](C& c) { return c.ComputerName(); }},
        {u"Version", VbMethod, [](C& c) { return c.Version(); }},
        {u"FolderProgramFiles", VbMethod, [](C& c) { return c.FolderProgramFiles(); }},
        {u"LegacyCID", VbMethod, [](C& c) { return c.LegacyCID(); }},
        {u"LoggedOut", VbMethod, [](C& c) { c.LoggedOut(); }},
        {u"OSVersion", VbMethod, [](C& c) { return c.OSVersion(); }},
        {u"IEVersion", VbMethod, [](C& c) { return c.IEVersion(); }},
        {u"SpecialInfo", VbMethod, [](C& c, Args a) { Text q = a[0].toText(); Text r = c.SpecialInfo(q); a[0] = Variant(q); return r; }, 1},
        {u"ReadConfigValue", VbMethod, [](C& c, Args a) { Text k = a[0].toText(); Text r = c.ReadConfigValue(k); a[0] = Variant(k); return r; }, 1},
        {u"WriteConfigValue", VbMethod, [](C& c, Args a) { Text k = a[0].toText(), v = a[1].toText(); c.WriteConfigValue(k, v); a[0] = Variant(k); a[1] = Variant(v); }, 2},
        {u"CreateBrindletLabel", VbMethod, [](C& c, Args a) { return c.CreateBrindletLabel(a[0].toText()); }, 1},
        {u"UpdateBrindletLabel", VbMethod, [](C& c, Args a) { return c.UpdateBrindletLabel(a[0].toText()); }, 1},
        {u"OpenBrindletLabel", VbMethod, [](C& c, Args a) { return c.OpenBrindletLabel(a[0].toText()); }, 1},
        {u"FillBrindletLabel", VbMethod, [](C& c, Args a) { return c.FillBrindletLabel(a[0].toText()); }, 1},
        {u"GetCommand", VbMethod, [](C& c, Args a) { Text u = a[0].toText(); Text r = c.GetCommand(u); a[0] = Variant(u); return r; }, 1},
    });
    return &table;
}

Text ProgramVersionText() {
    const auto version = platform::system::componentVersion(u"JUX");
    const auto number = [](unsigned n) { return platform::CStr(Variant(Long(n))); };
    Text text = u"Veltmark Online ";
    if (version) text += number(version->major) + u"." + number(version->minor) + u"." + number(version->revision);
    else text += u"0.0.0";
    return text;
}

void RegisterCommandObject() {
    com::registerClass(u"vlkWayglass", vlkJUXCMD::ClassName,
                       [] { return ObjectRef(std::make_shared<vlkJUXCMD>()); }, com::Instancing::Creatable);
    platform::web::RegisterPageObject(u"vlkWayglass.vlkJUXCMD", pageCall);
    // A browser that runs page script gives the object to the pages whose
    // calls reach the members, and names the least trusted frame of a page
    // as the sender of a command it cannot place.
    platform::web::SetPageObjectPages([](const Text& address) { return mayCallMembers(PageSender(address)); });
    platform::web::SetSenderRanking([](const Text& address) { return AddressDistrust(address); });
}

Text JavaScriptLiteral(TextView text) {
    Text literal = u"'";
    for (char16_t c : text) {
        switch (c) {
            case u'\\': literal += u"\\\\"; break;
            case u'\'': literal += u"\\'"; break;
            case u'"': literal += u"\\\""; break;
            case u'\r': literal += u"\\r"; break;
            case u'\n': literal += u"\\n"; break;
            case u'\u2028': literal += u"\\u2028"; break;
            case u'\u2029': literal += u"\\u2029"; break;
            default: literal += c;
        }
    }
    return literal + u"'";
}

}  // namespace JUX
