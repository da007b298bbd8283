// The editor's calls into its host (the privSenderObject wrappers) and its
// answers to the events of its print list, template chooser and feature-grid
// feeder. Each wrapper asks the host of the control's own setup; a failing
// call is reported, and retry asks again while ignore goes on with "",
// false or nothing.
#include "platform/com/Dispatch.h"
#include "src/celleditor/control/ctlCellEdit.h"
#include "src/celleditor/documents/EffectLog.h"
#include "src/celleditor/model/ServerCall.h"
#include "src/celleditor/model/kefCellEdModule.h"
#include "src/common/Operation.h"

namespace vlkCellEd {

using namespace platform;
using vlk::common::Operation;
using vlkGen::kefPlugInRec;

namespace {

// The host, or error 91 when the control cannot reach one.
std::shared_ptr<kefPlugInRec> needHost(const std::shared_ptr<kefPlugInRec>& host) {
    if (!host) raise(err::ObjectVariableNotSet);
    return host;
}

}  // namespace

Text ctlCellEdit::privSenderObjectLaguageGetString(Long iTextID) {
    Text result;
    if (state_.HostCallsOff) return result;
    Operation op{ClassName, u"privSenderObjectLaguageGetString", [this] { raisePleaseTerminate(); }};
    op.step([&] {
        const ObjectRef language = needHost(host())->LanguageObject();
        result = com::invoke(language, u"GetString", com::VbMethod, {Variant(iTextID)}).toText();
    });
    return result;
}

Text ctlCellEdit::privSenderObjectLanguageTranslateString(const Text& iText, const Text& iFromLibrary) {
    Text result;
    if (state_.HostCallsOff) return result;
    Operation op{ClassName, u"privSenderObjectLanguageTranslateString", [this] { raisePleaseTerminate(); }};
    op.step([&] {
        const ObjectRef language = needHost(host())->LanguageObject();
        result = com::invoke(language, u"TranslateString", com::VbMethod, {Variant(iText), Variant(iFromLibrary)})
                     .toText();
    });
    return result;
}

Text ctlCellEdit::privSenderObjectNamedPath(const Text& iName) {
    Text result;
    if (state_.HostCallsOff) return result;
    Operation op{ClassName, u"privSenderObjectNamedPath", [this] { raisePleaseTerminate(); }};
    op.step([&] {
        Text name = iName;
        result = needHost(host())->NamedPath(name);
    });
    return result;
}

void ctlCellEdit::privSenderObjectStatus(const Text& iText) {
    if (state_.HostCallsOff) return;
    noteEffect(state_, [&] { return effect::status(iText); });
    Operation op{ClassName, u"privSenderObjectStatus", [this] { raisePleaseTerminate(); }};
    op.step([&] {
        Text text = iText;
        needHost(host())->Status(text);
    });
}

bool ctlCellEdit::privSenderObjectPermisson(const Text& iAction) {
    bool result = false;
    if (state_.HostCallsOff) return result;
    Operation op{ClassName, u"privSenderObjectPermisson", [this] { raisePleaseTerminate(); }};
    op.step([&] {
        Text action = iAction;
        result = needHost(host())->Permission(action);
    });
    return result;
}

void ctlCellEdit::privSenderObjectAskForCountryIDf(Long& oCountryID) {
    if (state_.HostCallsOff) return;
    Operation op{ClassName, u"privSenderObjectAskForCountryIDf", [this] { raisePleaseTerminate(); }};
    op.step([&] { needHost(host())->AskForCountryIDf(oCountryID); });
}

void ctlCellEdit::privSenderObjectAskForUserID(Text& oUserID) {
    if (state_.HostCallsOff) return;
    Operation op{ClassName, u"privSenderObjectAskForUserID", [this] { raisePleaseTerminate(); }};
    op.step([&] { needHost(host())->AskForUserID(oUserID); });
}

void ctlCellEdit::privSenderObjectAskForLogin(Text& oLogin) {
    if (state_.HostCallsOff) return;
    Operation op{ClassName, u"privSenderObjectAskForLogin", [this] { raisePleaseTerminate(); }};
    op.step([&] { needHost(host())->AskForLogIn(oLogin); });
}

void ctlCellEdit::privSenderObjectAskForWindowObject(Long& oMainWindow) {
    if (state_.HostCallsOff) return;
    Operation op{ClassName, u"privSenderObjectAskForWindowObject", [this] { raisePleaseTerminate(); }};
    op.step([&] { needHost(host())->AskForWindowObject(oMainWindow); });
}

void ctlCellEdit::privSenderObjectSendEvent(const Text& iMessage, const Text& iObjectType) {
    // Held back for a few seconds after the host reported a logout.
    if (state_.HostCallsOff || LogoutMode()) return;
    Operation op{ClassName, u"privSenderObjectSendEvent", [this] { raisePleaseTerminate(); }};
    op.step([&] {
        Text message = iMessage, type = iObjectType;
        needHost(host())->SendEvent(message, type);
    });
}

void ctlCellEdit::answerGetSenderObject(ObjectRef& oSender) { oSender = host(); }

void ctlCellEdit::answerGetDBInformation(const Text& iQuestion, Text& oAnswer) {
    Operation op{ClassName, u"GetDBInformation", [this] { raisePleaseTerminate(); }};
    op.step([&] { oAnswer = callDataServer(iQuestion); });
}

void ctlCellEdit::answerGetLogIn(Text& oLogin) { privSenderObjectAskForLogin(oLogin); }

void ctlCellEdit::answerGetUser(Text& oUser) { privSenderObjectAskForUserID(oUser); }

}  // namespace vlkCellEd
