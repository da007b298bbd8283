#pragma once
// The contracts through which the components plug into each other: a
// plug-in as its host sees it (IStdPlugIn), the host as its plug-in sees it
// (kefPlugInRec), the main application (IMainApplication), named status
// receivers (IStatusHandler), window subclassing clients (ISubclass) and
// picture filters (IStdGraphFilter), with the plug-in list record.
//
// The interfaces' own members do nothing and answer 0, false, the empty
// text or Nothing (ISubclass keeps its MsgResponse); implementations
// override them. IMainApplication alone raises 9999 "this is an interface
// only class".
#include <memory>
#include <utility>
#include <vector>

#include "platform/com/Events.h"
#include "platform/win/Types.h"
#include "vlkGen/Api.h"

namespace vlkGen {

enum PlugInTypes : Long { StandardPlugIn = 0, PluggableDialog = 1 };
enum PlugInDataArea : Long { ProductInformation = 1, CustomerAddresses = 2, ProductLables = 4, HTMLContent = 8 };
enum ToolBarAction : Long { Extract = 1, ReInsert = 2 };
enum EMsgResponse : Long { emrConsume = 0, emrPostProcess = 1, emrPreprocess = 2 };

class VLKGEN_API IStdPlugIn {
public:
    virtual ~IStdPlugIn();

    virtual void Activate() {}
    virtual Long DataAreas() { return 0; }
    virtual void DeActivate() {}
    virtual Long hWnd() { return 0; }
    virtual void INIT(Text& /*pConfiguration*/) {}
    virtual void Interval(Long /*value*/) {}
    virtual Long Interval() { return 0; }
    virtual void ReDirector(Long /*value*/) {}
    virtual void ReSized() {}
    virtual void ReSizeStarted() {}
    virtual Long ReDirector() { return 0; }
    virtual void SetFocus() {}
    virtual void StartQuestion(Text& /*pQuestion*/) {}
    virtual void Terminate() {}
    virtual ObjectRef TitleContainer() { return {}; }
    virtual ObjectRef TitleWnd() { return {}; }
    virtual ObjectRef ToolBar() { return {}; }
    virtual ObjectRef ToolBarContainer() { return {}; }
    virtual bool ToolBarExtracted() { return false; }
    virtual void ToolBarExtracted(bool /*value*/) {}
    virtual void XtraAction(Long& /*Index*/) {}
    virtual Text XtraButtons() { return {}; }
    virtual void Visible(bool /*value*/) {}
    virtual bool Visible() { return false; }
    virtual void AutoRedraw(bool /*value*/) {}
    virtual bool AutoRedraw() { return false; }
    virtual Long ScaleHeight() { return 0; }
    virtual Long ScaleWidth() { return 0; }
    virtual Long ScaleMode() { return 0; }
    virtual void ScaleMode(Long /*value*/) {}
    virtual void ShowExternalContextMenu(Text& /*pName*/) {}
};

// Events of the kefPlugInRec class, in their dispatch-id order; each
// by-reference argument is the handler's answer channel.
class VLKGEN_API __kefPlugInRec {
public:
    virtual ~__kefPlugInRec();
    virtual void Identify(Text& /*pbkIDString*/) {}
    virtual void GetLogIn(Text& /*bkLogIn*/) {}
    virtual void GetProfile(Text& /*bkProfile*/) {}
    virtual void GetUser(Text& /*bkUser*/) {}
    virtual void GetUserID(Text& /*bkUserID*/) {}
    virtual void GiveMeObjects(Long& /*bkMainWindow*/) {}
    virtual void GetCountryIDf(Long& /*bkCountryIDf*/) {}
    virtual void SetStatus(Text& /*pStatus*/) {}
    virtual void PermissionNeeded(Text& /*pAction*/, bool& /*bkPermission*/) {}
    virtual void MessageArrived(Text& /*pbkMessage*/, Text& /*pObjectType*/) {}
    virtual void ToolBarObjectChanged() {}
    virtual void PleaseTerminate() {}
    virtual void GetPath(Text& /*bkPath*/, Text& /*pPathName*/) {}
    virtual void GetLanguageObject(ObjectRef& /*oLangObject*/) {}
    virtual void GetLanguageDLLAndClassName(Text& /*oLanguageName*/) {}
    virtual void GetHTTPServerAvailable(bool& /*oServerAvailable*/) {}
    virtual void GetTestConnection(bool& /*oRetryGettingData*/, Text& /*oHTTPAddress*/) {}
};

// The host as its plug-in sees it. As a class (creatable), every member
// raises its event and answers what the handlers put into the by-reference
// arguments; a host may instead derive and answer itself.
class VLKGEN_API kefPlugInRec : public platform::com::Object {
public:
    static constexpr platform::TextView ClassName = u"kefPlugInRec";

    kefPlugInRec();
    ~kefPlugInRec() override;

    virtual Text Creator() const { return creator_; }
    virtual void Creator(const Text& value) { creator_ = value; }
    virtual void AskForIdentification(Text& pIDString);
    virtual Text NamedPath(Text& pPathName);
    virtual bool Permission(Text& pAction);
    virtual void SignalToolBarObjectChanged();
    virtual void AskForLogIn(Text& pLogIn);
    virtual void AskForProfile(Text& pProfile);
    virtual void AskForUser(Text& pUser);
    virtual void AskForUserID(Text& pUserID);
    virtual void AskForWindowObject(Long& MainWindow);
    virtual void AskForCountryIDf(Long& bkCountryIDf);
    virtual void SendEvent(Text& pMessage, Text& pObjectType);
    virtual void Status(Text& pStatus);
    virtual ObjectRef LanguageObject();
    virtual Text LanguageName();
    virtual void ServerAvailable(bool& oServerAvailable);

    platform::com::EventSource<__kefPlugInRec>& events() { return events_; }

    // Plug-ins call their host by name.
    const platform::com::DispatchTable* dispatchTable() const noexcept override;
    Text typeName() const override { return Text(ClassName); }

private:
    Text creator_;
    platform::com::EventSource<__kefPlugInRec> events_;
};

class VLKGEN_API IMainApplication {
public:
    virtual ~IMainApplication();
    virtual void LoggedOut();
    virtual void LoggedOutEx(Text& iReasonURL);
    virtual Text SpecialInfo(Text& iQuestion);
};

class VLKGEN_API IStatusHandler {
public:
    virtual ~IStatusHandler();
    virtual Long Status(Text& /*pStatus*/) { return 0; }
    virtual void Status(Text& /*pStatus*/, Long /*value*/) {}
    virtual void Reset() {}
    virtual void Command(Text& /*pCMD*/) {}
};

class ISubclass;
namespace detail {
class ClientCall;
}

// Ends a subclass client made by MakeSubclassClient: at once, or, while a
// dispatch is calling it, when that call returns.
struct VLKGEN_API SubclassClientEnd {
    void operator()(ISubclass* client) const noexcept;
};

// A client of the window subclassing (kefSubclass). wParam, lParam and the
// answer are pointer-sized, as the window core's are, so that messages
// carrying addresses (owner drawing) pass through. The interface's own
// MsgResponse is a stored value.
class VLKGEN_API ISubclass {
public:
    virtual ~ISubclass();
    virtual EMsgResponse MsgResponse() { return msgResponse_; }
    virtual void MsgResponse(EMsgResponse value) { msgResponse_ = value; }
    virtual platform::win::LRESULT WindowProc(Long /*hWnd*/, Long /*iMsg*/, platform::win::WPARAM /*wParam*/,
                                              platform::win::LPARAM /*lParam*/) {
        return 0;
    }

private:
    friend struct SubclassClientEnd;
    friend class detail::ClientCall;
    EMsgResponse msgResponse_ = emrConsume;
    // The dispatches calling the client now, and whether its owner let it
    // go meanwhile (see MakeSubclassClient).
    int calls_ = 0;
    bool endPending_ = false;
};

// A subclass client the dispatcher keeps alive through its own call with a
// count of its own instead of its shared count, whose atomic steps cost a
// message more than the rest of its dispatch: its owner letting it go ends
// it at once, or, during a call to it, when that call returns. The window
// core is single-threaded, and so are such clients' owners.
template <class T, class... Args>
std::shared_ptr<T> MakeSubclassClient(Args&&... args) {
    return std::shared_ptr<T>(new T(std::forward<Args>(args)...), SubclassClientEnd{});
}

class VLKGEN_API IStdGraphFilter {
public:
    virtual ~IStdGraphFilter();
    virtual ObjectRef OptionFrame() { return {}; }
    virtual void OptionFrame(ObjectRef /*value*/) {}
    virtual bool AutoResize() { return false; }
    virtual void AutoResize(bool /*value*/) {}
    virtual bool FixRatio() { return false; }
    virtual void FixRatio(bool /*value*/) {}
    virtual ObjectRef Picture() { return {}; }
    virtual void Picture(ObjectRef& /*value*/) {}
    virtual Text LibName() { return {}; }
    virtual bool CanLoad(Text& /*pFileName*/) { return false; }
    virtual bool CanSave(Text& /*pFileName*/) { return false; }
    virtual ObjectRef LoadPicture(Text& /*pFileName*/, Long* /*pHWnd*/ = nullptr) { return {}; }
    virtual Long LoadPictureBox(Text& /*pFileName*/, ObjectRef /*pPicture*/ = {}, Long* /*pHWnd*/ = nullptr) { return 0; }
    virtual Long PrintToDC(Long /*pDC*/, Long /*pX1*/ = 0, Long /*pY1*/ = 0, Long /*pDX*/ = -1, Long /*pDY*/ = -1,
                           ObjectRef /*pPic*/ = {}) {
        return 0;
    }
    virtual Text FilterApply(Text& /*pFilterDescription*/) { return {}; }
    virtual Text FilterSupportedActions(Long& /*pIndex*/) { return {}; }
    virtual Text FilterSupportedFormats(Long& /*pIndex*/) { return {}; }
    virtual void Terminate() {}
    virtual Long LoadPictureBoxCentered(Text& /*pFileName*/, ObjectRef /*pPicture*/ = {}, Long* /*pHWnd*/ = nullptr) {
        return 0;
    }
};

// One entry of a host's plug-in list.
struct VLKGEN_API PlugInArray {
    Text Name;
    Text Caption;
    Text Command;
    Text Parameter;
    Text LibName;
    ObjectRef LibClass;
    std::shared_ptr<IStdPlugIn> Class;
    ObjectRef Window;
    Text Tag;
    Text OrigDef;
    bool Visible = false;
};

struct StatusObj {
    Text ObjectName;
    Long ObjectPointer = 0;
};

}  // namespace vlkGen
