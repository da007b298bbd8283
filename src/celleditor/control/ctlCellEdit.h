#pragma once
// The label editor control ("vlkCellEd.ctlCellEdit", plug-in type
// "celleditor"): a user control of the toolkit that the plug-in factory adds
// to a host's window. Its form holds the page view, rulers, toolbars, the
// feature panel, image lists, timers, the script control and the hidden
// text controls; it starts once (init), answers its host through
// IStdPlugIn and reaches the host only through the privSenderObject
// wrappers, which ask the host of its own setup.
#include <memory>
#include <vector>

#include "platform/com/Events.h"
#include "platform/forms/UserControl.h"
#include "src/celleditor/control/EditorParts.h"
#include "src/celleditor/documents/EditorState.h"
#include "src/celleditor/model/HostedPlugIn.h"
#include "vlkGen/PlugIn.h"

namespace platform::forms {
class ComboBox;
class Frame;
class GridView;
class ImageListControl;
class Label;
class PictureBox;
class ScriptControlSite;
class TextControlView;
class Timer;
}  // namespace platform::forms

namespace vlkGen {
class kefPrinter;
}

namespace vlkCellEd {

class kefCell;
class IPrintList;
class OutsideEventsSink;

class __ctlCellEdit {
public:
    virtual ~__ctlCellEdit() = default;
    virtual void PleaseTerminate() {}
};

class VLKCELLED_TEST_VISIBLE ctlCellEdit : public platform::forms::UserControl,
                                           public vlkGen::IStdPlugIn,
                                           public HostedPlugIn {
public:
    static constexpr TextView ClassName = u"ctlCellEdit";
    // Object kinds of the start: everything of the data library; generic,
    // structured record, user interaction, window and encryption of the
    // generic library.
    static constexpr Long DataKinds = 0x7FFFFFFF;
    static constexpr Long GenKinds = 738;
    // Below this many bytes of memory the view draws less.
    static constexpr Long LowMemoryBytes = 0x2200000;

    ctlCellEdit();
    ~ctlCellEdit() override;

    // ---- The form's controls (design names).
    platform::forms::PictureBox* picPageViewPort;
    platform::forms::PictureBox* Page;
    platform::forms::PictureBox* picHorizontal;
    platform::forms::PictureBox* picVertikal;
    platform::forms::PictureBox* picToolBarContainer;
    platform::forms::PictureBox* picToolbar;
    platform::forms::PictureBox* picCellTools;
    platform::forms::PictureBox* picFeatures;
    platform::forms::PictureBox* picTitleContainer;
    platform::forms::PictureBox* picTitle;
    platform::forms::Label* lblTitleText;
    platform::forms::Label* lblOSVersion;
    platform::forms::ComboBox* cmbPageZoom;
    platform::forms::GridView* grdFeature;
    platform::forms::Frame* fraSearch;
    platform::forms::Frame* fraMarketting;
    platform::forms::Frame* fraToolTip;
    platform::forms::Timer* Timer1;
    platform::forms::Timer* Timer2;
    platform::forms::ImageListControl* imlToolbar;
    platform::forms::ImageListControl* imlTB3;
    platform::forms::ImageListControl* imlPicTool;
    platform::forms::ImageListControl* imlCellTools;
    platform::forms::ImageListControl* imlTLBRight;
    platform::forms::ImageListControl* imlMenue;  // "imlMenü"
    platform::forms::ImageListControl* imlMenuPictogram;
    platform::forms::ScriptControlSite* scrScript;
    platform::forms::TextControlView* TXTextControl1;
    platform::forms::TextControlView* TXTextControl2;
    platform::forms::TextControlView* RtfFormater;
    // Arrays: picCell(0), RTF(0 to 15), Grip(0 to 8), picTB3(0, 3, 9).

    // ---- Life cycle.
    void UserControl_Initialize() override;
    void UserControl_Terminate() override;
    // The one-time start; nothing once the control is initialised.
    void init();
    bool initialised() const { return initialised_; }

    // ---- IStdPlugIn.
    void Activate() override {}
    Long DataAreas() override { return 5; }
    void DeActivate() override;
    Long hWnd() override;
    void INIT(Text& pConfiguration) override;
    void Interval(Long value) override { interval_ = value; }
    Long Interval() override { return interval_; }
    void ReDirector(Long value) override { redirector_ = value; }
    Long ReDirector() override { return redirector_; }
    void ReSized() override;
    void ReSizeStarted() override {}
    void SetFocus() override;
    void StartQuestion(Text& pQuestion) override;
    void Terminate() override;
    ObjectRef TitleContainer() override { return titleContainer_; }
    ObjectRef TitleWnd() override { return titleWnd_; }
    ObjectRef ToolBar() override;
    ObjectRef ToolBarContainer() override;
    bool ToolBarExtracted() override { return toolBarExtracted_; }
    void ToolBarExtracted(bool value) override { toolBarExtracted_ = value; }
    void XtraAction(Long& Index) override;
    Text XtraButtons() override { return {}; }
    void Visible(bool value) override;
    bool Visible() override;
    void AutoRedraw(bool value) override;
    bool AutoRedraw() override;
    Long ScaleHeight() override;
    Long ScaleWidth() override;
    Long ScaleMode() override;
    void ScaleMode(Long value) override;
    void ShowExternalContextMenu(Text& /*pName*/) override {}

    // ---- Own public members.
    Text Creator() const { return creator_; }
    void Creator(const Text& value) { creator_ = value; }
    void TitleWnd(ObjectRef value) { titleWnd_ = std::move(value); }
    void TitleContainer(ObjectRef value) { titleContainer_ = std::move(value); }
    void LoggedOut();
    void ResizeX(Long dx, Long dy);
    Text fileOpenDlgForPicture();
    void DesignMode(bool value);
    bool DesignMode() const { return designMode_; }
    Text GetURLPicID(const Text& iURL);

    // ---- Host wrappers: the host's answer; "", false or nothing when the
    // host call fails and the report is answered with ignore.
    Text privSenderObjectLaguageGetString(Long iTextID);
    Text privSenderObjectLanguageTranslateString(const Text& iText, const Text& iFromLibrary);
    Text privSenderObjectNamedPath(const Text& iName);
    void privSenderObjectStatus(const Text& iText);
    bool privSenderObjectPermisson(const Text& iAction);
    void privSenderObjectAskForCountryIDf(Long& oCountryID);
    void privSenderObjectAskForUserID(Text& oUserID);
    void privSenderObjectAskForLogin(Text& oLogin);
    void privSenderObjectAskForWindowObject(Long& oMainWindow);
    void privSenderObjectSendEvent(const Text& iMessage, const Text& iObjectType);

    // ---- Answers to the events of the print list, template chooser and
    // feature-grid feeder.
    void answerGetSenderObject(ObjectRef& oSender);
    void answerGetDBInformation(const Text& iQuestion, Text& oAnswer);
    void answerGetLogIn(Text& oLogin);
    void answerGetUser(Text& oUser);

    // ---- State the life cycle sets.
    EditorState& State() { return state_; }
    bool LowMemory() const { return lowMemory_; }
    bool BrowserEmbedded() const { return browserEmbedded_; }
    Long MainWindow() const { return mainWindow_; }
    Long ToolMode() const { return toolMode_; }
    Long GripMode() const { return gripMode_; }
    const std::vector<Long>& RTFTable() const { return rtfTable_; }
    platform::Currency ZoomFactor() const { return zoom_; }
    Long OstravelTarget() const { return ostravelTarget_; }
    std::shared_ptr<kefCell> PageCell() const { return pageCell_; }
    std::shared_ptr<vlkGen::kefPrinter> PrinterObject() const { return printer_; }
    ObjectRef FeatureFeeder() const { return highData_; }
    std::shared_ptr<IPrintList> PrintList() const { return printList_; }
    const EditorParts& parts() const { return parts_; }

    platform::com::EventSource<__ctlCellEdit>& events() { return events_; }
    const platform::com::DispatchTable* dispatchTable() const noexcept override;

    // Filled in by later parts; they do nothing until then.
    void filelstSave();
    void cellsDeleteAll();
    void termMenu();
    void UNLoadRTF(Long iIndex, bool iAll);

private:
    void buildForm();
    void initVariables();
    void pictogramCleanUp();
    std::shared_ptr<vlkGen::kefPlugInRec> host() const;
    void raisePleaseTerminate();

    EditorParts parts_;
    std::shared_ptr<EditorDocuments> documents_;
    EditorState state_;
    platform::com::EventSource<__ctlCellEdit> events_;

    Text creator_;
    ObjectRef titleWnd_, titleContainer_;
    Long redirector_ = 0;
    Long interval_ = 1000;
    Long toolMode_ = -1;
    Long gripMode_ = -1;
    std::vector<Long> rtfTable_;
    bool initialised_ = false;
    bool lowMemory_ = false;
    Long ostravelTarget_ = -1;
    platform::Currency zoom_;
    bool designMode_ = false;
    bool browserEmbedded_ = false;
    bool toolBarExtracted_ = false;
    Long mainWindow_ = 0;
    Long lastWidth_ = -1, lastHeight_ = -1;
    Long frameX_ = 0, frameY_ = 0;
    bool gripDragging_ = false;
    bool deletingAll_ = false;
    ObjectRef currentCell_;
    Long currentTextHandle_ = 0;

    ObjectRef rtfPrinter_;
    ObjectRef highData_;
    ObjectRef menu_, pictogramMenu_;
    std::shared_ptr<vlkGen::kefPrinter> printer_;
    ObjectRef toolbars_[6];
    std::shared_ptr<IPrintList> printList_;
    std::shared_ptr<OutsideEventsSink> outsideSink_;
    std::shared_ptr<kefCell> pageCell_;
    ObjectRef system_;
    ObjectRef clipArt_;
};

}  // namespace vlkCellEd
