#include "vlkGen/PlugIn.h"

namespace vlkGen {

using namespace platform::com;

IStdPlugIn::~IStdPlugIn() = default;
__kefPlugInRec::~__kefPlugInRec() = default;
IStatusHandler::~IStatusHandler() = default;
IStdGraphFilter::~IStdGraphFilter() = default;
IMainApplication::~IMainApplication() = default;

namespace {
[[noreturn]] void interfaceOnly() {
    platform::raise(platform::err::NotImplemented, u"kefgen", u"this is an interface only class");
}
}  // namespace

void IMainApplication::LoggedOut() { interfaceOnly(); }
void IMainApplication::LoggedOutEx(Text&) { interfaceOnly(); }
Text IMainApplication::SpecialInfo(Text&) { interfaceOnly(); }

kefPlugInRec::kefPlugInRec() = default;
kefPlugInRec::~kefPlugInRec() = default;

void kefPlugInRec::AskForIdentification(Text& pIDString) { events_.raise(&__kefPlugInRec::Identify, pIDString); }

Text kefPlugInRec::NamedPath(Text& pPathName) {
    Text path;
    events_.raise(&__kefPlugInRec::GetPath, path, pPathName);
    return path;
}

bool kefPlugInRec::Permission(Text& pAction) {
    bool permission = false;
    events_.raise(&__kefPlugInRec::PermissionNeeded, pAction, permission);
    return permission;
}

void kefPlugInRec::SignalToolBarObjectChanged() { events_.raise(&__kefPlugInRec::ToolBarObjectChanged); }
void kefPlugInRec::AskForLogIn(Text& pLogIn) { events_.raise(&__kefPlugInRec::GetLogIn, pLogIn); }
void kefPlugInRec::AskForProfile(Text& pProfile) { events_.raise(&__kefPlugInRec::GetProfile, pProfile); }
void kefPlugInRec::AskForUser(Text& pUser) { events_.raise(&__kefPlugInRec::GetUser, pUser); }
void kefPlugInRec::AskForUserID(Text& pUserID) { events_.raise(&__kefPlugInRec::GetUserID, pUserID); }
void kefPlugInRec::AskForWindowObject(Long& MainWindow) { events_.raise(&__kefPlugInRec::GiveMeObjects, MainWindow); }
void kefPlugInRec::AskForCountryIDf(Long& bkCountryIDf) { events_.raise(&__kefPlugInRec::GetCountryIDf, bkCountryIDf); }

void kefPlugInRec::SendEvent(Text& pMessage, Text& pObjectType) {
    events_.raise(&__kefPlugInRec::MessageArrived, pMessage, pObjectType);
}

void kefPlugInRec::Status(Text& pStatus) { events_.raise(&__kefPlugInRec::SetStatus, pStatus); }

ObjectRef kefPlugInRec::LanguageObject() {
    ObjectRef language;
    events_.raise(&__kefPlugInRec::GetLanguageObject, language);
    return language;
}

Text kefPlugInRec::LanguageName() {
    Text name;
    events_.raise(&__kefPlugInRec::GetLanguageDLLAndClassName, name);
    return name;
}

void kefPlugInRec::ServerAvailable(bool& oServerAvailable) {
    events_.raise(&__kefPlugInRec::GetHTTPServerAvailable, oServerAvailable);
}

namespace {

// A by-reference text argument of a late-bound call: the member works on a
// copy, which goes back into the caller's Variant.
template <class F>
void withText(Variant& arg, F f) {
    Text value = arg.toText();
    f(value);
    arg = Variant(value);
}

template <class F>
void withLong(Variant& arg, F f) {
    Long value = arg.toLong();
    f(value);
    arg = Variant(value);
}

}  // namespace

const DispatchTable* kefPlugInRec::dispatchTable() const noexcept {
    using R = kefPlugInRec;
    static const DispatchTable table = dispatchTableOf<R>(ClassName, {
        {u"Creator", VbGet, [](R& r) { return r.Creator(); }},
        {u"Creator", VbLet, [](R& r, Args a) { r.Creator(a[0].toText()); }, 1},
        {u"AskForIdentification", VbMethod, [](R& r, Args a) { withText(a[0], [&](Text& t) { r.AskForIdentification(t); }); }, 1},
        {u"NamedPath", VbMethod, [](R& r, Args a) { Text path; withText(a[0], [&](Text& t) { path = r.NamedPath(t); }); return path; }, 1},
        {u"Permission", VbMethod, [](R& r, Args a) { bool ok = false; withText(a[0], [&](Text& t) { ok = r.Permission(t); }); return ok; }, 1},
        {u"SignalToolBarObjectChanged", VbMethod, [](R& r) { r.SignalToolBarObjectChanged(); }},
        {u"AskForLogIn", VbMethod, [](R& r, Args a) { withText(a[0], [&](Text& t) { r.AskForLogIn(t); }); }, 1},
        {u"AskForProfile", VbMethod, [](R& r, Args a) { withText(a[0], [&](Text& t) { r.AskForProfile(t); }); }, 1},
        {u"AskForUser", VbMethod, [](R& r, Args a) { withText(a[0], [&](Text& t) { r.AskForUser(t); }); }, 1},
        {u"AskForUserID", VbMethod, [](R& r, Args a) { withText(a[0], [&](Text& t) { r.AskForUserID(t); }); }, 1},
        {u"AskForWindowObject", VbMethod, [](R& r, Args a) { withLong(a[0], [&](Long& v) { r.AskForWindowObject(v); }); }, 1},
        {u"AskForCountryIDf", VbMethod, [](R& r, Args a) { withLong(a[0], [&](Long& v) { r.AskForCountryIDf(v); }); }, 1},
        {u"SendEvent", VbMethod, [](R& r, Args a) {
             Text message = a[0].toText();
             Text type = a[1].toText();
             r.SendEvent(message, type);
             a[0] = Variant(message);
             a[1] = Variant(type);
         }, 2},
        {u"Status", VbLet, [](R& r, Args a) { withText(a[0], [&](Text& t) { r.Status(t); }); }, 1},
        {u"LanguageObject", VbGet, [](R& r) { return r.LanguageObject(); }},
        {u"LanguageName", VbGet, [](R& r) { return r.LanguageName(); }},
        {u"ServerAvailable", VbMethod, [](R& r, Args a) {
             bool available = a[0].toBool();
             r.ServerAvailable(available);
             a[0] = Variant(available);
         }, 1},
    });
    return &table;
}

}  // namespace vlkGen
