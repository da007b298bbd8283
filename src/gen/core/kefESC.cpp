#include "vlkGen/kefESC.h"

#include "platform/base/conversion/Conversions.h"
#include "platform/base/text/Strings.h"
#include "platform/com/Dispatch.h"
#include "platform/win/messages/Message.h"
#include "src/gen/core/modGeneric.h"
#include "src/gen/ports/SharedObjects.h"
#include "src/gen/struc/StrucText.h"
#include "src/gen/values/ValueConversions.h"
#include "vlkGen/kefFiles.h"
#include "vlkGen/kefSystem.h"

namespace vlkGen {

using namespace platform;

// The word rules of the value services (src/gen/values/WordFunctions.h,
// whose function Bytes clashes with the file class's type name).
Text GetWord(Text& pString, bool pTruncate, bool pWithArgument);

namespace {

constexpr TextView CrLf = u"\r\n";

bool beginsWithTwelveDigits(const Text& text) {
    if (text.size() < 12) return false;
    for (size_t i = 0; i < 12; ++i) {
        if (text[i] < u'0' || text[i] > u'9') return false;
    }
    return true;
}

Text twelveDigits(Long n) {
    Text digits = CStr(n);
    return Text(digits.size() < 12 ? 12 - digits.size() : 0, u'0') + digits;
}

// The shared instance while the library runs, else one of the caller's own.
template <class T>
std::shared_ptr<T> service(const std::shared_ptr<T>& shared) {
    return shared ? shared : std::make_shared<T>();
}

}  // namespace

__kefESC::~__kefESC() = default;

kefESC::kefESC() = default;
kefESC::~kefESC() = default;

Text kefESC::ClassVersion() const { return Text(StdClassVersion); }

void kefESC::INIT() {
    if (initDone_) return;
    initDone_ = true;
    ready_ = true;
}

void kefESC::send(const Text& address, const Text& type, const Text& parameter, const Text& backID, bool confirm) {
    const detail::CodecSettings codec;
    Text record;
    detail::WriteField(codec, record, u"version", u"0.1");
    detail::WriteField(codec, record, u"address", address);
    detail::WriteField(codec, record, u"confirm", confirm ? u"True" : u"False");
    detail::WriteField(codec, record, u"backid", backID);
    detail::WriteField(codec, record, u"type", type);
    detail::WriteField(codec, record, u"parameter", parameter);
    if (sink_) sink_(address, record);
}

void kefESC::IdentifyToServer(const Text& pServerIP, const Text& pMyIP) {
    Text backID = u"1";
    SendGenericInformation(pServerIP, u"Identification", pMyIP, backID, false);
}

void kefESC::LookUpClients(const Text& pMyIP, bool pUseBroadCast, const Text& pIPMask) {
    if (pUseBroadCast) {
        Text backID = u"kefESC";
        SendGenericInformation(u"255.255.255.255", u"PleaseIdentify", pMyIP, backID, false);
        return;
    }
    Text mask = pIPMask.empty() ? Text(u"10.1.1.") : pIPMask;
    if (mask.back() != u'.') mask += u'.';
    for (Long host = 1; host <= 254; ++host) {
        Text backID = u"kefESC";
        SendGenericInformation(mask + CStr(host), u"PleaseIdentify", pMyIP, backID, false);
    }
}

Variant kefESC::SendEMail(const Text&, const Text&, const Text&, const Text&, const Text&, const Text&) { return {}; }

void kefESC::SendGenericInformation(const Text& pServerIP, const Text& pInfoType, const Text& pParamater,
                                    Text& pBackID, bool pConfirm, Long /*pFilterFlags*/) {
    if (pConfirm && !pBackID.empty() && !beginsWithTwelveDigits(pBackID)) {
        ++messageCounter_;
        pBackID = twelveDigits(messageCounter_) + pBackID;
        win::DoEvents();
        events_.raise(&__kefESC::ConfirmationNeededFor, pServerIP, pBackID,
                      pInfoType + u"(" + pParamater + u")");
    }
    send(pServerIP, pInfoType, pParamater, pBackID, pConfirm);
    win::DoEvents();
    win::DoEvents();
}

void kefESC::SendGenericInformation(const Text& pServerIP, const Text& pInfoType, const Text& pParamater) {
    Text backID = u"kefESC";
    SendGenericInformation(pServerIP, pInfoType, pParamater, backID);
}

void kefESC::SendMessage(const Text& pTo, const Text& pMessage) {
    if (pMessage == u"debug" || pMessage == u"debugme") return;
    Text backID = u"message";
    SendGenericInformation(pTo, u"message", pMessage, backID, true);
}

void kefESC::answerInformationRequest(const Text& sender, Text words, const Text& backID) {
    std::shared_ptr<kefSystem> system = service(shared().System);
    std::shared_ptr<kefFiles> files = service(shared().Files);
    auto answer = [&](const Text& parameter) {
        Text id = backID;
        SendGenericInformation(sender, u"info", parameter, id, false);
    };
    auto versionOf = [&](Text path, Long selector) {
        Text folder = files->OnlyPath(path);
        const Text found = files->FileSearch(folder, files->OnlyName(path), true);
        return found + u" " + files->FileVersion(found, selector);
    };
    while (!Trim(words).empty()) {
        const Text word = LCase(GetWord(words, true, false));
        if (word == u"compname") {
            answer(u"compname " + system->ComputerName());
        } else if (word == u"compuser") {
            answer(u"compuser " + system->ComputerUser());
        } else if (word == u"ram") {
            system->RefreshSysInfo();
            answer(u"ram " + CStr(system->MemoryFree));
        } else if (word == u"hd") {
            Text drive = u"c:\\";
            answer(u"hd " + CStr(system->DriveSpaceFree(drive)));
        } else if (word == u"verwindows") {
            answer(u"verwindows " + system->WindowsVersionEx(0) + u" " + system->WindowsVersionEx(2));
        } else if (word == u"verexplorer") {
            answer(u"verexplorer " + system->ExplorerVersion());
        } else if (word == u"veresc") {
            answer(u"veresc " + ClassVersion());
        } else if (word == u"verexe") {
            answer(u"verexe " + versionOf(GetWord(words, true, false), 1));
        } else if (word == u"infexe") {
            answer(u"infexe " + versionOf(GetWord(words, true, false), 63));
        }
    }
}

void kefESC::DataArrival(Text MessageRecieved, const Text& FromName, const Text& FromIP) {
    const size_t nul = MessageRecieved.find(u'\0');
    if (nul != Text::npos) MessageRecieved.resize(nul);
    const detail::CodecSettings codec;
    const Text type = LCase(detail::ReadField(codec, MessageRecieved, u"type"));
    if (type.empty()) return;
    if (CorrectDBL(detail::ReadField(codec, MessageRecieved, u"version")) < 0.1) return;
    const Text backID = detail::ReadField(codec, MessageRecieved, u"backid");
    const bool confirm = LCase(detail::ReadField(codec, MessageRecieved, u"confirm")) == u"true";
    const Text sender = detail::ReadField(codec, MessageRecieved, u"sender");
    const Text parameter = detail::ReadField(codec, MessageRecieved, u"parameter");

    if (type == u"identification") {
        events_.raise(&__kefESC::ClientEnumeration, sender, backID);
    } else if (type == u"pleaseidentify") {
        Text id = backID;
        SendGenericInformation(sender, u"Identification", service(shared().System)->ComputerName(), id, false);
        events_.raise(&__kefESC::ServerWantsIdentification, sender);
    } else if (type == u"send") {
        answerInformationRequest(sender, parameter, backID);
    } else if (type == u"info") {
        events_.raise(&__kefESC::InformationToProceed, sender, type, parameter, backID);
    } else if (type == u"message") {
        events_.raise(&__kefESC::PopUpMessage, sender + u" (" + FromName + u"/" + FromIP + u")", parameter);
    } else if (type == u"recieved") {
        events_.raise(&__kefESC::RecieversConfirmation, FromName, backID);
    } else if (type == u"errormessage") {
        events_.raise(&__kefESC::ErrorMessageFromClient, sender, parameter);
    } else {
        events_.raise(&__kefESC::UnknownRequest, Text(u"unknown request ") + Text(CrLf) + u"from : " + Text(CrLf) +
                                                     u"  Host : " + FromName + u"  IP   : " + FromIP + u"Request : " +
                                                     MessageRecieved);
    }
    win::DoEvents();
    if (confirm && type != u"recieved") {
        Text id = backID;
        SendGenericInformation(FromIP.empty() ? FromName : FromIP, u"recieved", u"", id, false);
    }
}

const com::DispatchTable* kefESC::dispatchTable() const noexcept {
    using namespace com;
    using E = kefESC;
    static const DispatchTable table = dispatchTableOf<E>(ClassName, {
        {u"Creator", VbGet, [](E& e) { return e.Creator(); }},
        {u"Creator", VbLet, [](E& e, Args a) { e.Creator(a[0].toText()); }, 1},
        {u"Ready", VbGet, [](E& e) { return e.Ready(); }},
        {u"Ready", VbLet, [](E& e, Args a) { e.Ready(a[0].toBool()); }, 1},
        {u"AppName", VbGet, [](E& e) { return e.AppName(); }},
        {u"AppName", VbLet, [](E& e, Args a) { e.AppName(a[0].toText()); }, 1},
        {u"RecName", VbGet, [](E& e) { return e.RecName(); }},
        {u"RecName", VbLet, [](E& e, Args a) { e.RecName(a[0].toText()); }, 1},
        {u"MsgFilter", VbGet, [](E& e) { return e.MsgFilter(); }},
        {u"MsgFilter", VbLet, [](E& e, Args a) { e.MsgFilter(a[0].toLong()); }, 1},
        {u"SMTPServer", VbGet, [](E& e) { return e.SMTPServer(); }},
        {u"SMTPServer", VbLet, [](E& e, Args a) { e.SMTPServer(a[0].toText()); }, 1},
        {u"INIT", VbMethod, [](E& e) { e.INIT(); }},
        {u"IdentifyToServer", VbMethod, [](E& e, Args a) { e.IdentifyToServer(a[0].toText(), a[1].toText()); }, 2},
        {u"LookUpClients", VbMethod, [](E& e, Args a) {
             e.LookUpClients(a[0].toText(), a[1].toBool(), a[2].toText());
         }, 1, {true, Variant(u"")}},
        {u"SendEMail", VbMethod, [](E& e, Args a) {
             return e.SendEMail(a[0].toText(), a[1].toText(), a[2].toText(), a[3].toText(),
                                a[4].isMissing() ? Text() : a[4].toText(), a[5].isMissing() ? Text() : a[5].toText());
         }, 4, {Variant::missing(), Variant::missing()}},
        {u"SendGenericInformation", VbMethod, [](E& e, Args a) {
             Text backID = a[3].toText();
             e.SendGenericInformation(a[0].toText(), a[1].toText(), a[2].toText(), backID, a[4].toBool(),
                                      a[5].toLong());
             a[3] = Variant(std::move(backID));
         }, 3, {Variant(u"kefESC"), false, Long(0)}},
        {u"ClassVersion", VbMethod, [](E& e) { return e.ClassVersion(); }},
        {u"SendMessage", VbMethod, [](E& e, Args a) { e.SendMessage(a[0].toText(), a[1].toText()); }, 2},
        {u"DataArrival", VbMethod, [](E& e, Args a) {
             e.DataArrival(a[0].toText(), a[1].toText(), a[2].toText());
         }, 3},
    });
    return &table;
}

}  // namespace vlkGen
