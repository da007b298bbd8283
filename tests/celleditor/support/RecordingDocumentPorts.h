#pragma once
// A label document's two ports as the editor answers them, for tests that
// run the roads on a real LabelDocument: the host passes each question on
// to the test's plug-in host (FakeHost) as the editor's wrappers do, and
// asks nothing while host calls are off; the view follows the document's
// events. Both write what the host and the screen see into the document's
// effect log in the lines the editor writes, and every other event, with
// the roads' recorded procedures, into `calls` in the order they come.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/conversion/Conversions.h"
#include "platform/base/errors/Error.h"
#include "platform/base/text/Strings.h"
#include "platform/com/Dispatch.h"
#include "src/celleditor/dialogs/parts/DialogStandIn.h"
#include "src/celleditor/documents/DocumentHost.h"
#include "src/celleditor/documents/DocumentView.h"
#include "src/celleditor/documents/EffectLog.h"
#include "src/celleditor/documents/LabelDocuments.h"
#include "src/celleditor/model/EditorState.h"
#include "vlkGen/PlugIn.h"

namespace celledtest {

class RecordingDocumentPorts : public vlkCellEd::DocumentHost, public vlkCellEd::DocumentView {
public:
    using Long = platform::Long;
    using Text = platform::Text;

    explicit RecordingDocumentPorts(std::shared_ptr<vlkGen::kefPlugInRec> iHost) : host(std::move(iHost)) {}

    // Follows this document: its state's marks and effect log, and its
    // roads' recorded procedures.
    void follow(vlkCellEd::EditorState& iState, vlkCellEd::LabelDocuments& iRoads) {
        state_ = &iState;
        iRoads.recordPending = [this](const Text& call) { note(platform::toUtf8(call)); };
    }

    // DocumentHost: the plug-in host's answers; "", false or nothing while
    // host calls are off.
    Text privSenderObjectLaguageGetString(Long iTextID) override {
        const platform::ObjectRef language = reachable() ? host->LanguageObject() : nullptr;
        if (!language) return {};
        return platform::com::invoke(language, u"GetString", platform::com::VbMethod, {platform::Variant(iTextID)})
            .toText();
    }
    Text privSenderObjectLanguageTranslateString(const Text& iText, const Text& iFromLibrary) override {
        const platform::ObjectRef language = reachable() ? host->LanguageObject() : nullptr;
        if (!language) return {};
        return platform::com::invoke(language, u"TranslateString", platform::com::VbMethod,
                                     {platform::Variant(iText), platform::Variant(iFromLibrary)})
            .toText();
    }
    void privSenderObjectStatus(const Text& iText) override {
        if (!reachable()) return;
        effect(vlkCellEd::effect::status(iText));
        Text status = iText;
        host->Status(status);
    }
    Text privSenderObjectNamedPath(const Text& iName) override {
        Text name = iName;
        return reachable() ? host->NamedPath(name) : Text();
    }
    bool privSenderObjectPermisson(const Text& iAction) override {
        note("Permission(" + platform::toUtf8(iAction) + ")");
        Text action = iAction;
        return reachable() && host->Permission(action);
    }
    void privSenderObjectAskForLogin() override {
        Text login;
        if (reachable()) host->AskForLogIn(login);
    }
    void privSenderObjectAskForCountryIDf(Long& oCountryID) override {
        if (reachable()) host->AskForCountryIDf(oCountryID);
    }
    void privSenderObjectAskForUserID(Text& oUserID) override {
        if (reachable()) host->AskForUserID(oUserID);
    }
    void privSenderObjectSendEvent(const Text& iMessage, const Text& iObjectType) override {
        Text message = iMessage, type = iObjectType;
        if (reachable()) host->SendEvent(message, type);
    }
    vlkCellEd::EditorDialogs& Dialogs() override { return *dialogs; }
    Long MainWindow() override {
        Long window = 0;
        if (reachable()) host->AskForWindowObject(window);
        return window;
    }
    platform::ObjectRef LanguageObject() override { return reachable() ? host->LanguageObject() : nullptr; }
    void RaisePleaseTerminate() override { note("PleaseTerminate"); }

    // DocumentView.
    void PageVisible(bool iValue) override {
        note(std::string("PageVisible=") + (iValue ? "True" : "False"));
        effect(vlkCellEd::effect::pageShown(iValue));
        pageVisible = iValue;
    }
    void PageCls() override {
        note("PageCls");
        effect(vlkCellEd::effect::pageCleared());
    }
    void TitleText(const Text& iText) override {
        note("TitleText(" + platform::toUtf8(iText) + ")");
        effect(vlkCellEd::effect::title(iText));
        titleText = iText;
    }
    void privDrawRuler(Long iMode) override {
        note("privDrawRuler(" + platform::toUtf8(platform::CStr(iMode)) + ")");
        effect(vlkCellEd::effect::rulers(iMode == -1));
    }
    void privDrawPageSettings() override {
        note("privDrawPageSettings");
        effect(vlkCellEd::effect::pageSettings());
    }
    void ToolbarRepaint() override { note("ToolbarRepaint"); }
    void HidePageFormatDialog() override { note("HidePageFormatDialog"); }
    void FeatureButtonHidden(const Text& iKey, bool iHidden) override {
        note("FeatureButtonHidden(" + platform::toUtf8(iKey + u"," + platform::CStr(iHidden)) + ")");
    }
    void FeatureButtonStatus(const Text& iKey, Long iStatus) override {
        note("FeatureButtonStatus(" + platform::toUtf8(iKey + u"," + platform::CStr(iStatus)) + ")");
    }
    void FeatureViewShown(bool iFeatures) override { note(iFeatures ? "FeatureView" : "PictogramView"); }
    void DrawCellFrames() override { note("DrawCellFrames"); }
    void MousePointer(platform::Integer iPointer) override {
        note("MousePointer=" + platform::toUtf8(platform::CStr(Long(iPointer))));
    }
    void filelstInsert(const Text& iPath, Long iMaxEntries) override {
        note("filelstInsert(" + platform::toUtf8(iPath + u"," + platform::CStr(iMaxEntries)) + ")");
    }

    // The recorded calls that begin with one of the names.
    std::vector<std::string> named(std::initializer_list<const char*> prefixes) const {
        std::vector<std::string> out;
        for (const std::string& c : calls) {
            for (const char* p : prefixes) {
                if (c.starts_with(p)) {
                    out.push_back(c);
                    break;
                }
            }
        }
        return out;
    }

    std::shared_ptr<vlkGen::kefPlugInRec> host;
    // The dialog windows: stand-ins unless a test installs others.
    std::shared_ptr<vlkCellEd::EditorDialogs> dialogs = std::make_shared<vlkCellEd::StandInDialogs>(nullptr);
    std::vector<std::string> calls;
    bool pageVisible = true;
    Text titleText;
    // A call that begins with failOn raises error 5 instead of being made.
    std::string failOn;

private:
    bool reachable() const { return host && !(state_ && state_->HostCallsOff); }
    void effect(std::string line) {
        if (state_) vlkCellEd::noteEffect(*state_, [&] { return std::move(line); });
    }
    void note(const std::string& line) {
        if (!failOn.empty() && line.starts_with(failOn)) platform::raise(platform::err::InvalidProcedureCall);
        calls.push_back(line);
    }

    vlkCellEd::EditorState* state_ = nullptr;
};

}  // namespace celledtest
