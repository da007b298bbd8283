#pragma once
// The label editor control ("vlkCellEd.ctlCellEdit", plug-in type
// "celleditor"): a user control of the toolkit that the plug-in factory adds
// to a host's window. Its form holds the page view, rulers, toolbars, the
// feature panel, image lists, timers, the script control and the hidden
// text controls; it starts once (init), answers its host through
// IStdPlugIn and reaches the host only through the privSenderObject
// wrappers, which ask the host of its own setup.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/com/Events.h"
#include "platform/forms/form/UserControl.h"
#include "src/celleditor/control/EditorParts.h"
#include "src/celleditor/documents/DocumentHost.h"
#include "src/celleditor/documents/DocumentView.h"
#include "src/celleditor/documents/IEditorControl.h"
#include "src/celleditor/model/EditorState.h"
#include "src/celleditor/model/HostedPlugIn.h"
#include "vlkGen/PlugIn.h"

namespace platform::forms {
class ComboBox;
class Frame;
class GridView;
class HScrollBar;
class VScrollBar;
class ImageListControl;
class CommandButton;
class Label;
class ListBox;
class PictureBox;
class TextBox;
class ScriptControlSite;
class TextControlView;
class Timer;
class kefRTFBar;
}  // namespace platform::forms

namespace vlkGen {
class kefPrinter;
class kefCoolBar;
class kefMenu;
}
namespace vlk::common {
class Operation;
}

namespace vlkCellEd {

class kefCell;
class LibraryServices;
class IPrintList;
class ITemplateChooser;
class OutsideEventsSink;
class FeederEventsSink;
class frmSavedLables;
class vlkPictureTrimmer;
class CellEventsSink;
class RtfEventsSink;
class TextViewFrames;
class FormatBarSink;
class BarClickSink;
class PropertyWindowSinks;
class FeaturePanelSinks;
class dlgSeite;

class __ctlCellEdit {
public:
    virtual ~__ctlCellEdit() = default;
    virtual void PleaseTerminate() {}
};

class VLKCELLED_TEST_VISIBLE ctlCellEdit : public platform::forms::UserControl,
                                           public vlkGen::IStdPlugIn,
                                           public IEditorControl,
                                           public DocumentHost,
                                           public DocumentView,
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
    // Neither a grip drag nor a key makes a cell narrower or lower than
    // this (page units), so no label is saved with its corners crossed.
    static constexpr Long MinimumCellSize = 10;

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
    // The picture bar's alignment box: ten entries, item data the code.
    platform::forms::ComboBox* cmbAlignment;
    // The selection frame round the current cell's view.
    platform::forms::PictureBox* picBorder;
    platform::forms::GridView* grdFeature;
    platform::forms::Frame* fraSearch;
    // The search box in fraSearch.
    platform::forms::Label* lblSearch;
    platform::forms::TextBox* txtSeach;
    platform::forms::CommandButton* btnSearch;
    platform::forms::PictureBox* imgSearch;
    platform::forms::Frame* fraMarketting;
    platform::forms::Frame* fraFeatureToolBar;  // holds picFeatures
    platform::forms::HScrollBar* HScroll1;
    platform::forms::VScrollBar* VScroll1;
    // The text-format bar below the main toolbar.
    platform::forms::kefRTFBar* kefRTFBar1;
    platform::forms::Frame* fraToolTip;
    platform::forms::Label* lblToolTip;  // inside fraToolTip
    // The select-template button on the empty page.
    platform::forms::CommandButton* btnSelectTemplate;
    platform::forms::Timer* Timer1;
    platform::forms::Timer* Timer2;
    platform::forms::ImageListControl* imlToolbar;
    platform::forms::ImageListControl* imlTB3;
    platform::forms::ImageListControl* imlPicTool;
    platform::forms::ImageListControl* imlCellTools;
    platform::forms::ImageListControl* imlTLBRight;
    platform::forms::ImageListControl* imlMenue;  // "imlMenü"
    platform::forms::ImageListControl* imlMenuPictogram;
    // The form's script control "scrScript"; scrScript() gives its engine.
    platform::forms::ScriptControlSite* scrScriptSite;
    // The hidden text controls TXTextControl1, TXTextControl2, RtfFormater.
    platform::forms::TextControlView* TXTextControl1View;
    platform::forms::TextControlView* TXTextControl2View;
    platform::forms::TextControlView* RtfFormaterView;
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
    // Also IEditorControl's.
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
    using platform::forms::UserControl::MousePointer;
    void AutoRedraw(bool value) override;
    bool AutoRedraw() override;
    Long ScaleHeight() override;
    Long ScaleWidth() override;
    platform::script::ScriptControl& scrScript() override;
    Long PageViewWidth() override;
    Long PageViewHeight() override;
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
    void DesignMode(bool value) override;
    bool DesignMode() override { return designMode_; }
    Text GetURLPicID(const Text& iURL);

    // ---- What the editor commands call of the cell sets, the clipboard,
    // the property windows, the page setup, the picture commands, the
    // recent-file list and the toolbars; each does nothing until its part
    // fills it in.
    void mPageSetupDlg(bool iShowFrame, bool iAutoAdjust);
    void clpbCopy();
    void clpbPaste();
    // True when the clipboard's plain text is a page of cells; the popup
    // menus offer pasting on it.
    bool clpbCheckForCell();
    void showProperties();
    void ShowFXProperties();
    void Umbenennen(const ObjectRef& iControl, Text& ioName, bool iNoReturn);
    void Marked(const ObjectRef& iControl, bool iMarked);
    bool Marked(const ObjectRef& iControl);
    void DeleteCellByControl(const ObjectRef& iControl);
    void ShowClipArts();
    // A cell's popup menu for its view and kind (nothing until the menus
    // are built).
    void makePopupMenu(const ObjectRef& iControl, Long iKind);
    void ShowOstravel();
    // The path of entry n of the recent-file list; empty when unused.
    Text filelstEntry(Long n);
    // Clicks the select-template button when it is shown.
    void btnSelectTemplate_ClickIfShown();
    // The layout-mode lock's commands "layout" and "page newtemplate".
    void layoutLockCommand(TextView iCommand);
    // The lock is open for the control's life ("userauthenticated").
    bool LayoutAuthenticated() const { return layoutAuthenticated_; }

#ifdef VLK_TESTING
    // A page model for an editor that never started.
    void pageCellForTests(std::shared_ptr<kefCell> model) { pageCell_ = std::move(model); }
    // The layout-mode flag alone, for tests of what reads it.
    void designModeFlagForTests(bool value) { designMode_ = value; }
#endif

    // ---- Host wrappers: the host's answer; "", false or nothing when the
    // host call fails and the report is answered with ignore.
    Text privSenderObjectLaguageGetString(Long iTextID) override;
    Text privSenderObjectLanguageTranslateString(const Text& iText, const Text& iFromLibrary) override;
    Text privSenderObjectNamedPath(const Text& iName) override;
    void privSenderObjectStatus(const Text& iText) override;
    bool privSenderObjectPermisson(const Text& iAction) override;
    void privSenderObjectAskForCountryIDf(Long& oCountryID) override;
    void privSenderObjectAskForUserID(Text& oUserID) override;
    void privSenderObjectAskForLogin(Text& oLogin);
    void privSenderObjectAskForWindowObject(Long& oMainWindow);
    void privSenderObjectSendEvent(const Text& iMessage, const Text& iObjectType) override;

    // ---- Answers to the events of the print list, template chooser and
    // feature-grid feeder.
    void answerGetSenderObject(ObjectRef& oSender);
    void answerGetDBInformation(const Text& iQuestion, Text& oAnswer);
    void answerGetLogIn(Text& oLogin);
    void answerGetUser(Text& oUser);

    // ---- State the life cycle sets.
    Long ToolMode() const { return toolMode_; }
    Long GripMode() const { return gripMode_; }
    // The cell-tools bar (Toolbar2); nothing before the start.
    ObjectRef CellToolsBar() const { return toolbars_[1]; }
    const std::vector<Long>& RTFTable() const { return rtfTable_; }
    Long OstravelTarget() const { return ostravelTarget_; }
    // The page model; null before the start and after the teardown.
    std::shared_ptr<kefCell> PageCellRef() const { return pageCell_; }
    ObjectRef FeatureFeeder() const { return highData_; }
    const EditorParts& parts() const { return parts_; }

    // ---- IEditorControl, DocumentHost and DocumentView: the documents' editor,
    // host and view.
    EditorState& State() override { return state_; }
    kefCell& PageCell() override;  // 91 before the start
    std::shared_ptr<vlkGen::kefPrinter> PrinterObject() override { return printer_; }
    std::shared_ptr<ITemplateChooser> TemplateChooser(bool iNew = false) override;
    std::shared_ptr<IPrintList> PrintList() override { return printList_; }
    EditorDialogs& Dialogs() override { return *parts_.dialogs; }
    void RaisePleaseTerminate() override { raisePleaseTerminate(); }
    void cellsForAll(Long iMode) override;
    void pageSetup(Long iWidth, Long iHeight, bool iFrame) override;
    void Action(const Text& iCommand, ObjectRef& ioObject, const Text& iText) override;
    ObjectRef CurrentCell() override { return currentCell_; }
    void SwapToCtl(const ObjectRef& iControl) override;
    void privDrawRuler(Long iMode) override;
    void privDrawPageSettings() override;
    void filelstInsert(const Text& iPath, Long iMaxEntries) override;
    Text TextRTF(TextControl& iControl) override;
    void TextRTF(TextControl& iControl, const Text& iRTF) override;
    Long zzzAddBullet(TextControl& iControl, Long iCellIndex) override;
    void ReplaceBulletsEnd(const Text& iText, Long iCellIndex) override;
    platform::Integer GetNumberLines(Long iHeight, const Text& iFontName, platform::Integer iFontSize,
                                     platform::Integer iLineMeasure, platform::Integer iZoom) override;
    void HidePageFormatDialog() override;
    std::shared_ptr<TextControl> RTF(Long iIndex) override;
    bool RTFUsed(Long iIndex) override;
    Long CellViewHeight(Long iIndex) override;
    TextControl& RtfFormater() override;
    TextControl& TXTextControl1() override;
    TextControl& TXTextControl2() override;
    bool PageVisible() override;
    void PageVisible(bool iValue) override;
    void PageCls() override;
    platform::Currency ZoomFactor() override { return zoom_; }
    void TitleText(const Text& iText) override;
    bool ButtonIsPressed(const Text& iKey) override;
    void ToolbarRepaint() override;
    void FeatureButtonHidden(const Text& iKey, bool iHidden) override;
    void FeatureButtonStatus(const Text& iKey, Long iStatus) override;
    std::shared_ptr<platform::grid::IGrid> FeatureGrid() override;
    void FeatureViewShown(bool iFeatures) override;
    void MousePointer(platform::Integer iPointer) override;
    Long MainWindow() override { return mainWindow_; }
    // The owner of the editor's tool and property windows and of the
    // gallery: the host's main window, or the editor's own top-level window
    // when the host names none, so that they stay above the editor.
    Long WindowsOwner() const;
    bool BrowserEmbedded() override { return browserEmbedded_; }
    bool LowMemory() override { return lowMemory_; }
    bool SearchWindowExists() override;
    // Asks the host for the log-in and keeps it (the library's login).
    void privSenderObjectAskForLogin() override;

    // ---- The page view: units, zoom, scroll bars and layout.
    // Mode 1: display millimetres to page units; 2: page units to display
    // millimetres; only the two lowest bits count, other modes change
    // nothing.
    void ScaleCoordinates(Long iMode, platform::Currency& ioLeft, platform::Currency& ioTop,
                          platform::Currency& ioWidth, platform::Currency& ioHeight);
    // Page units to tenths of a screen pixel at the zoom.
    Long RealToPixel(platform::Currency iValue);
    void zoom(platform::Currency iFactor);
    void privCorrectScrolls();
    void HScroll1_Change();
    void VScroll1_Change();
    void cmbPageZoom_Click();
    void cmbPageZoom_KeyPress(platform::Integer& KeyAscii);
    void ResizeMe();
    void UserControl_Resize() override;
    void picPageViewPort_Click();
    void UserControl_DblClick();
    // The size ResizeX laid out last (-1 before the first layout).
    Long LayoutWidth() const { return lastWidth_; }
    Long LayoutHeight() const { return lastHeight_; }
    // ---- The rulers and the grid spacing.
    void DrawRulerHelpLines(platform::Currency iLeft, platform::Currency iTop, platform::Currency iWidth,
                            platform::Currency iHeight);
    void pagegridSetup();

    // ---- The search box.
    void txtSeach_GotFocus();
    void txtSeach_KeyDown(platform::Integer& KeyCode, platform::Integer Shift);
    void btnSearch_Click();
    // Fills the list with the picture entries of a pattern description.
    void intellisenz_aufbauen(platform::forms::ListBox& iList, const Text& iDescription);
    void Control_Click(platform::forms::Control& sender) override;
    void Control_GotFocus(platform::forms::Control& sender) override;
    void Control_KeyDown(platform::forms::Control& sender, platform::Integer& KeyCode,
                         platform::Integer Shift) override;
    void Control_KeyPress(platform::forms::Control& sender, platform::Integer& KeyAscii) override;
    void Control_Change(platform::forms::Control& sender) override;
    void Control_Scroll(platform::forms::Control& sender) override;
    void Control_DblClick(platform::forms::Control& sender) override;

    platform::com::EventSource<__ctlCellEdit>& events() { return events_; }
    const platform::com::DispatchTable* dispatchTable() const noexcept override;

    // ---- The cell views: one picture box of picCell per cell, painted by
    // the rendering engine, and the current cell.
    // A view in the first free slot, its tooltip the cell's logic name.
    ObjectRef AddNewControl(Long iKind, const Text& iToolTip, Long iCellIndex);
    // Width and height in display millimetres; -1 or less paints whatever
    // the view last painted. While a host's series question holds the
    // drawing, the view's picture is owed instead and made when the editor
    // is painted next (makeOwedPictures).
    void PaintCell(const ObjectRef& iView, Long iKind, Long iIndex, platform::Currency iWidth,
                   platform::Currency iHeight, bool iNoRedraw);
    // The editor's own window: its paint makes the owed pictures first.
    bool windowMessage(platform::win::UINT iMsg, platform::win::WPARAM wParam, platform::win::LPARAM lParam,
                       platform::win::LRESULT* oResult) override;
    // A wheel turn over the page view, given to its scroll bars; false when
    // the turn is elsewhere.
    bool wheelOverPage(platform::win::WPARAM wParam, platform::win::LPARAM lParam);
#ifdef VLK_TESTING
    // How many cell view pictures PaintCell has made, and how many wait.
    int picturesMadeForTests() const { return picturesMade_; }
    size_t picturesOwedForTests() const { return picturesOwed_.size(); }
#endif
    void SwitchSizeMode(const ObjectRef& iControl, bool iSizeMode);
    void picCell_Resize(platform::Integer Index);
    void picCell_MouseMove(platform::Integer Index, platform::Integer Button, platform::Integer Shift,
                           platform::Single X, platform::Single Y);
    void picCell_Click(platform::Integer Index);
    // The cell's logic name, or the view's control name and index.
    Text fullName(const ObjectRef& iControl, bool iForceControlName);
    // -1 for a slot in use, 0 for a free one, by view index.
    const std::vector<Long>& CellSlots() const { return cellSlots_; }
    vlkPictureTrimmer& PictureTrimmer() { return *trimmer_; }
    Long CurrentTextHandle() const { return currentTextHandle_; }
    void Control_Resize(platform::forms::Control& sender) override;
    void Control_MouseMove(platform::forms::Control& sender, platform::Integer Button, platform::Integer Shift,
                           platform::Single X, platform::Single Y) override;

    // ---- The page model's events.
    void mPageCell_AddNew(ObjectRef& Reciever, Long& Typ, Long& PageCellIndex, Text& LogicName);
    void mPageCell_Change(ObjectRef& Reciever, Long& Typ, Long& PageCellIndex, Text& Value);
    void mPageCell_Delete(ObjectRef& Reciever, Long& Typ, Long& PageCellIndex);
    void mPageCell_MoveIt(ObjectRef& Reciever, Long& Typ, Long& PageCellIndex, Long& Left, Long& Top, Long& Width,
                          Long& Height, bool& NoRedraw, bool& ForceRepaint);
    void mPageCell_ReName(ObjectRef& Reciever, Long& Typ, Long& PageCellIndex, Text& NewName, bool& NoReturn);
    void mPageCell_Locked(ObjectRef& Reciever, Long& Typ, Long& PageCellIndex, Long& Locked);
    void mPageCell_SelectCell(ObjectRef& Reciever, Long& Typ, Long& PageCellIndex);
    void mPageCell_CellsReorganized();
    void mPageCell_ZOrdered();
    void mPageCell_ReadId(ObjectRef& Reciever, Long& Typ, Long& PageCellIndex, Text& Value);
    void mPageCell_QueryRTFControl(Long& PageCellIndex, ObjectRef& Control);
    // While the model reads a page (its internal batch), the page draws
    // nothing: its views are made, placed, painted into their pictures and
    // trimmed with no window weighing what shows, and the page is painted
    // once when the batch and the restack after it are done (or, should the
    // batch end without another event, at the next tick of Timer1). The
    // selection frame, the grips and the context bar follow only the cell
    // selected last, when the batch ends.
    // keepHeld: a held page stays held though the batch has ended.
    void followModelBatch(bool keepHeld = false);

    // ---- Text cells (TextCells.cpp): each text cell's text control, an
    // element of RTF inside the cell's view, edited in place.
    void LoadRTF(Long iIndex);
    // Every text view's edit mode as the tools give it: read-only in layout
    // mode unless the "write" tool is chosen, editable outside it.
    void applyTextEditModes();
    // The element of RTF with that index (both the same control).
    ObjectRef mRTF(const platform::Variant& iIndex);
    ObjectRef mOrgRTF(const platform::Variant& iIndex);
    void RTF_GotFocus(platform::Integer Index);
    void RTF_Change(platform::Integer Index);
    void RTF_KeyDown(platform::Integer Index, platform::Integer& KeyCode, platform::Integer Shift);
    void RTF_MouseDown(platform::Integer Index, platform::Integer Button, platform::Integer Shift,
                       platform::Single X, platform::Single Y);
    void RTF_MouseUp(platform::Integer Index, platform::Integer Button, platform::Integer Shift,
                     platform::Single X, platform::Single Y);
    void RTF_Click(platform::Integer Index);
    void RTF_Error(platform::Integer Index, bool& CancelDisplay);
    void RtfFormater_Error(bool& CancelDisplay);
    // The frame of a text view's window over what the control painted; a
    // device context of 0 takes the window's own.
    void PaintBorder(Long iWnd, Long iDC);
    // The subclassed text views' messages: WM_PAINT draws the frame while
    // layout mode is on or frames are shown.
    Long WindowProc(Long hWnd, Long iMsg, Long wParam, Long lParam);
    // Text views get their frame also outside layout mode (a page with a
    // background picture); the layout-mode switch sets it.
    bool FramesShown() const { return framesShown_; }
    void FramesShown(bool value) { framesShown_ = value; }
    // The format bar's start-up settings.
    void initFormatBar();
    // ---- Bullets (Bullets.cpp): the format bar's questions.
    void kefRTFBar1_GetBulletState2(bool& State, Long hWnd);
    void kefRTFBar1_ToggleBulletState2(bool& State, Long hWnd);

    // ---- Grips and mouse editing (Grips.cpp).
    void CellDive(const ObjectRef& iControl = nullptr);
    void SetGripPos(const ObjectRef& iControl);
    void Grip_MouseDown(platform::Integer Index, platform::Integer Button, platform::Integer Shift,
                        platform::Single X, platform::Single Y);
    void Grip_MouseMove(platform::Integer Index, platform::Integer Button, platform::Integer Shift,
                        platform::Single X, platform::Single Y);
    void Grip_MouseUp(platform::Integer Index, platform::Integer Button, platform::Integer Shift,
                      platform::Single X, platform::Single Y);
    void Page_MouseDown(platform::Integer Button, platform::Integer Shift, platform::Single X, platform::Single Y);
    void Page_MouseMove(platform::Integer Button, platform::Integer Shift, platform::Single X, platform::Single Y);
    void Page_MouseUp(platform::Integer Button, platform::Integer Shift, platform::Single X, platform::Single Y);
    void picCell_MouseDown(platform::Integer Index, platform::Integer Button, platform::Integer Shift,
                           platform::Single X, platform::Single Y);
    void picCell_MouseUp(platform::Integer Index, platform::Integer Button, platform::Integer Shift,
                         platform::Single X, platform::Single Y);
    void picCell_DblClick(platform::Integer Index);
    void Control_MouseDown(platform::forms::Control& sender, platform::Integer Button, platform::Integer Shift,
                           platform::Single X, platform::Single Y) override;
    void Control_MouseUp(platform::forms::Control& sender, platform::Integer Button, platform::Integer Shift,
                         platform::Single X, platform::Single Y) override;

    // ---- Keys on the current cell and drops on text cells (CellInput.cpp).
    // Keys act on a marked view only: Delete, Escape, and the arrows with
    // Shift (size) or Ctrl (move), one millimetre of the label a press.
    void picCell_KeyDown(platform::Integer Index, platform::Integer& KeyCode, platform::Integer Shift);
    // The grips and the selection frame pass their keys to the current cell.
    void Grip_KeyDown(platform::Integer Index, platform::Integer& KeyCode, platform::Integer Shift);
    void picBorder_KeyDown(platform::Integer& KeyCode, platform::Integer Shift);
    void Page_OLEDragOver(platform::forms::DataObject& Data, Long& Effect, platform::Integer Button,
                          platform::Integer Shift, platform::Single X, platform::Single Y, platform::Integer State);
    void picCell_OLEDragOver(platform::Integer Index, platform::forms::DataObject& Data, Long& Effect,
                             platform::Integer Button, platform::Integer Shift, platform::Single X,
                             platform::Single Y, platform::Integer State);
    void picCell_OLEDragDrop(platform::Integer Index, platform::forms::DataObject& Data, Long& Effect,
                             platform::Integer Button, platform::Integer Shift, platform::Single X,
                             platform::Single Y);
    void Control_OLEDragOver(platform::forms::Control& sender, platform::forms::DataObject& Data, Long& Effect,
                             platform::Integer Button, platform::Integer Shift, platform::Single X,
                             platform::Single Y, platform::Integer State) override;
    void Control_OLEDragDrop(platform::forms::Control& sender, platform::forms::DataObject& Data, Long& Effect,
                             platform::Integer Button, platform::Integer Shift, platform::Single X,
                             platform::Single Y) override;

    // ---- Cell sets, names and the picture alignment (CellSets.cpp).
    void UpdatePicAlignment(Long iCellIndex, Long iKind);
    void ReBuildCellList();
    Text GetCurrentPattern();
    void cmbAlignment_Change();
    bool WriteMode() const { return writeMode_; }
    // The text cell's text becomes "Text:" in the format it had.
    void resetTextSource(Long iCellIndex);

    // ---- The cell-tools bar (CellTools.cpp): its set-up, the alignment
    // box's entries and the tool choice.
    void initCellTools();
    // The main bar (Toolbars.cpp): its set-up and its clicks, which run
    // editor commands; clicks dropped while one runs are counted.
    void initMainBar();
    void Toolbar1_ButtonClick(Long& Index, Long& State, Text& Command);
    int MainBarClicksIgnored() const { return mainBarClicksIgnored_; }
    ObjectRef MainBar() const { return toolbars_[0]; }
    void Toolbar2_ButtonClick(Long& Index, Long& State, Text& Command);
    // ---- The other bars, the tooltip, the timers and the select-template
    // button (Toolbars.cpp, ToolTips.cpp).
    void initToolBars();
    void ToolbarPICTURE_ButtonClick(Long& Index, Long& State, Text& Command);
    void ToolbarBARCODE_ButtonClick(Long& Index, Long& State, Text& Command);
    void ToolbarPAGE_ButtonClick(Long& Index, Long& State, Text& Command);
    // The mouse over a button of the named bar: the tooltip for its command.
    void barMouseOverButton(TextView iBar, const Text& iCommand);
    // ioCommand becomes the tooltip's text; x, y are pixels of the control.
    void DisplayToolTip(Text& ioCommand, Long x, Long y);
    void Timer_Timer(platform::forms::Control& sender) override;
    void Timer1_Timer();
    void Timer2_Timer();
    void btnSelectTemplate_Click();
    // The picture, barcode, page and feature bars; nothing before the start.
    ObjectRef PictureBar() const { return toolbars_[2]; }
    ObjectRef BarcodeBar() const { return toolbars_[3]; }
    ObjectRef PageBar() const { return toolbars_[4]; }
    ObjectRef FeatureBar() const { return toolbars_[5]; }
    void formatLeiste(bool iOn);
    void ShowToolBar();
    void HideFXProperties();
    void CtrlBorderAll();

    // ---- The property windows and the page setup (PropertyWindows.cpp,
    // PageSetup.cpp): the editor's side of frmProperty, frmFXTextProperties
    // and dlgSeite.
    // Selects the entry of the view's cell in the property window's list;
    // the page entry for none or while a label loads.
    void SelectList(const ObjectRef& iControl);
    void mPropertyForm_SelectionChanged(Long& pNewControlIndex);
    void mPropertyForm_DeleteControl(Long& pControlIndex);
    void mPropertyForm_GetImageListHandle(Long& bkhImageList);
    void mPropertyForm_GetMainWin(Long& bkMainWin);
    void mPropertyForm_DeselectGrip();
    void mFXProps_Update();
    // pSubSet: bit 2 size and orientation, bit 1 the border zone.
    void seiteDlg_SetProperties(Long& pSubSet);
    // Fits every cell into the page's border zone less pbm; the four
    // margins of the dialog are not read.
    void seiteDlg_SetSizes(Long& pLeft, Long& pTop, Long& pRight, Long& pBottom, Long& pbm);
    void seiteDlg_GetSizes(Long& bkx1, Long& bky1, Long& bkx2, Long& bky2);
#ifdef VLK_TESTING
    void lowMemoryForTests(bool value) { lowMemory_ = value; }
#endif

    // ---- The feature panel (FeaturePanel.cpp): the feature grid's events
    // (the mouse in the grid's pixels) and the feature bar's clicks go to the
    // documents; the cell views that show still pictures during a feature
    // drag.
    void grdFeature_MouseDown(platform::Integer Button, platform::Integer Shift, platform::Single X,
                              platform::Single Y);
    void grdFeature_MouseMove(platform::Integer Button, platform::Integer Shift, platform::Single X,
                              platform::Single Y);
    void grdFeature_MouseUp(platform::Integer Button, platform::Integer Shift, platform::Single X,
                            platform::Single Y);
    void grdFeature_DblClick();
    void grdFeature_DrawCell(Long hDC, Long Row, Long Col, Long Left, Long Top, Long Right, Long Bottom);
    void ToolbarFeatures_ButtonClick(Long& Index, Long& State, Text& Command);
    void Control_OLEStartDrag(platform::forms::Control& sender, platform::forms::DataObject& Data,
                              Long& AllowedEffects) override;
    void Control_OLECompleteDrag(platform::forms::Control& sender, Long& Effect) override;
    platform::forms::PictureBox* CellView(Long iIndex) override;
    bool CellFramesShown() override { return framesShown_; }
    void DrawCellFrames() override { CtrlBorderAll(); }

private:
    // The grid's events reach the editor through this sink (connected when
    // the form is built), the feature bar's clicks through its own.
    void connectFeatureGrid();
    void connectFeatureBar(vlkGen::kefCoolBar& iBar);

public:
    // The recent-file list, the marked cells, the template button and the
    // menus and text views a teardown lets go.
    void filelstSave();
    void cellsDeleteAll() override;
    void cellsUnmarkAll() override;
    // Applies a code to every marked view: 0 delete, 4 unmark, 14 count,
    // 15 move by (dx, dy) display millimetres; 1, 2 centre on the page, 8 to
    // 11 align the edges, 12 and 13 give them the current cell's width or
    // height.
    Long cellsForMarked(Long iCode, Long iDx = 0, Long iDy = 0);
    void cellsRedraw();
    void SetOpenTemplateButtonPosition();
    void termMenu();
    void UNLoadRTF(Long iIndex, bool iAll);

private:
    // Editor questions and commands.
    static bool isRecordEan(TextView ean);
    void allToPrintList(const Text& iJob);
    void savedLabelSearch(const Text& iArgs, const Text& iSearchText);
    void releaseSearchWindow(std::shared_ptr<frmSavedLables>& ioWindow);
    // The model index of the current cell; -1 when there is none.
    Long currentCellIndex();
    // A picture cell whose value is a file path takes its content from
    // that file; iResolve first resolves the value to the named folders.
    void pictureFollowUp(Long iIndex, bool iResolve);
    // The property window's grid: a cell's text (rows as the editor
    // commands name them), and emptying it when its cell goes.
    void propertyGridText(Long iRow, Long iColumn, const Text& iText);
    void propertyGridDeleteCurrent();
    // The bullet dialog on a cell's content.
    void bulletSettingsDialog(Text& ioContent);
    // The editor command zoom with its argument text.
    void zoomTo(const Text& iWord);
    // The view port's width and height in page millimetres at 100 %,
    // divided by the page's, to four places.
    platform::Currency fitWidthFactor();
    platform::Currency fitHeightFactor();
    void drawRuler(bool iHorizontal);

    void buildForm();
    void initVariables();
    void pictogramCleanUp();
    std::shared_ptr<vlkGen::kefPlugInRec> host() const;
    void raisePleaseTerminate();
    // The answerer of the print list's and template chooser's events.
    std::shared_ptr<OutsideEventsSink> outsideSink();

    EditorParts parts_;
    // The file service of the clean-up: the factories' shared one, or the
    // control's own outside a plug-in setup.
    std::unique_ptr<LibraryServices> services_;
    std::shared_ptr<EditorDocuments> documents_;
    // Declared after the documents, so it goes first: the grid and the bar
    // hold it weakly, and no late event reaches documents that are gone.
    std::shared_ptr<FeaturePanelSinks> featureSinks_;
    EditorState state_;
    platform::com::EventSource<__ctlCellEdit> events_;

    Text creator_;
    // Questions running now: a question the editor asks itself while one
    // runs keeps the outer question's refusals.
    int questionDepth_ = 0;
    bool drawingHeld_ = false;
    void holdDrawing(bool iHold);
    // The content pictures of the views a series question changed
    // (pictures, barcodes, effect texts, lines), each once, in the order
    // they were first asked for: a label's road changes a view many times
    // and nobody sees it before the editor is painted again.
    struct OwedPicture {
        ObjectRef view;
        Long kind = 0;
    };
    std::vector<OwedPicture> picturesOwed_;
    bool makingOwedPictures_ = false;
    void makeOwedPictures();
#ifdef VLK_TESTING
    int picturesMade_ = 0;
#endif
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
    bool zooming_ = false;  // the zoom guard
    bool designMode_ = false;
    bool browserEmbedded_ = false;
    bool toolBarExtracted_ = false;
    Long mainWindow_ = 0;
    Long lastWidth_ = -1, lastHeight_ = -1;
    Long frameX_ = 0, frameY_ = 0;
    bool gripDragging_ = false;
    bool deletingAll_ = false;
    bool searchFocused_ = false;  // the search box had its first focus
    bool layoutAuthenticated_ = false;
    ObjectRef currentCell_;
    Long currentTextHandle_ = 0;
    // The cell views.
    std::vector<Long> cellSlots_;
    std::unique_ptr<vlkPictureTrimmer> trimmer_;
    std::shared_ptr<CellEventsSink> cellSink_;
    // Text cells: a sink per loaded element of RTF, the frames' subclass
    // client and the format bar's sink.
    std::vector<std::shared_ptr<RtfEventsSink>> rtfSinks_;
    std::shared_ptr<TextViewFrames> framesClient_;
    ObjectRef subclass_;
    std::shared_ptr<FormatBarSink> barSink_;
    bool framesShown_ = false;
    platform::forms::TextControlView* rtfView(Long iIndex);
    void connectRtfEvents(Long iIndex);
    // The text view i at the top-left corner of its cell view, as wide and
    // twice as high.
    void placeTextView(Long iIndex);
    bool swapping_ = false;  // the switch guard
    bool writeMode_ = false;
    // The view's region in its window, the effective rectangle and the
    // property window's members, shared by the painting and the handlers.
    void writeEffectiveRect(platform::forms::PictureBox& iView, Long iIndex);
    void fillProperty(const ObjectRef& iView, Long iMode, Long iIndex, Long iKind, Long iLeft, Long iTop,
                      Long iWidth, Long iHeight);
    void propertyCtrlIndex(Long iIndex);
    // The control answers its page model's events from now on.
    void connectPageCell();
    bool pageHeld_ = false;
    // While the model's batch lasts, the selection frame and grips
    // (SetGripPos) and the context bar (ShowToolBar) wait for its end.
    bool selectionDeferred_ = false;
    bool gripsPending_ = false;
    ObjectRef gripsFor_;
    bool toolBarPending_ = false;
    // While the model's batch lasts, the content paints of its views (the
    // Change events of pictures, barcodes, effect texts and lines) wait for
    // its end and run one after the other, in the order they were asked
    // for, before the selection follows (paintDeferred).
    struct DeferredPaint {
        ObjectRef view;
        Long kind = 0;
        uint64_t batch = 0;
    };
    std::vector<DeferredPaint> paintsDeferred_;
    void paintDeferred();
    // The batch whose deferred paints run now: they read what is read once
    // per batch as its own paints would have.
    std::optional<uint64_t> paintingBatch_;
    // "SkipTransparentPainting", read once for all the views a model batch
    // paints (a label read paints every view): the batch it was read for.
    bool skipTransparentPainting();
    std::optional<uint64_t> skipTransparentBatch_;
    bool skipTransparent_ = false;

    ObjectRef rtfPrinter_;
    ObjectRef highData_;
    ObjectRef menu_, pictogramMenu_;
    std::shared_ptr<vlkGen::kefPrinter> printer_;
    ObjectRef toolbars_[6];
    // Layout mode (LayoutMode.cpp): the main bar, its "layout" button and
    // the lock's one-call unlock.
    std::shared_ptr<vlkGen::kefCoolBar> mainBar() const;
    std::shared_ptr<vlkGen::kefCoolBar> featureBar() const;
    void layoutButton(Long iState, bool iRepaint);
    bool layoutButtonPressed() const;
    bool unlockLayout(vlk::common::Operation& op);
    std::shared_ptr<BarClickSink> cellToolsSink_;
    std::shared_ptr<BarClickSink> mainBarSink_;
    bool mainBarBusy_ = false;
    int mainBarClicksIgnored_ = 0;
    // The other bars (Toolbars.cpp, ToolTips.cpp): their sinks, the set-up
    // of one context bar, and the tooltip's remembered time and cursor.
    std::shared_ptr<BarClickSink> contextBarSinks_[3];
    void initContextBar(Long iBar, platform::Integer iBox, platform::forms::ImageListControl* iList, bool iManual);
    void initFeatureBar();
    void runBarCommand(TextView iProcedure, const Text& iCommand);
    void hideToolTip();
    bool toolTipShown_ = false;
    platform::Date toolTipTime_;
    Long toolTipX_ = 0, toolTipY_ = 0;
    // Grips and bands (Grips.cpp).
    Long lastCursorX_ = 0, lastCursorY_ = 0;
    bool moveSuppressed_ = false;
    Long bandX1_ = 0, bandY1_ = 0, bandX2_ = 0, bandY2_ = 0;
    bool alignmentGuard_ = false;
    void drawBand();
    void alignMarked(Long iCode, const std::vector<ObjectRef>& iMarked);
    ObjectRef viewRef(platform::TextView iName, platform::Integer iIndex);
    std::shared_ptr<IPrintList> printList_;
    std::shared_ptr<ITemplateChooser> chooser_;
    std::shared_ptr<OutsideEventsSink> outsideSink_;
    std::shared_ptr<FeederEventsSink> feederSink_;
    std::shared_ptr<kefCell> pageCell_;
    ObjectRef system_;
    ObjectRef clipArt_;
    // The property windows' and page dialog's events (PropertyWindows.cpp,
    // PageSetup.cpp): connected once per window.
    void connectPropertyWindows();
    // The page dialog, made and connected on first use; null while the
    // dialog set has no page dialog of its own (a stand-in).
    dlgSeite* pageDialog();
    std::shared_ptr<PropertyWindowSinks> windowSinks_;
    // The editor selects a list entry itself: the window's echo is no pick.
    bool selectingEntry_ = false;

    // ---- The pictogram panel and the picture list (PictogramPanel.cpp):
    // picPicture(0) and chkPicture(0) in fraMarketting, lstPicture on the
    // control; their events go to the documents' handlers, and so do the
    // property window's script checks.
public:
    platform::forms::ListBox* lstPicture = nullptr;
    platform::forms::Form* PanelForm() override { return this; }
    // Fills lstPicture with the pictures of the host's "userlogo" folder
    // (".bmp", ".gif", ".png", ".jpg"), each item's path its item data
    // "Pfad" + index.
    void initPicLoadMenu();
    void Control_LostFocus(platform::forms::Control& sender) override;
    void Control_DragDrop(platform::forms::Control& sender, platform::forms::Control& Source, platform::Single X,
                          platform::Single Y) override;
    // The script editor's syntax check (the engine checked comes back in
    // scrHost) and its test run for the element.
    void mPropertyForm_ValidateScript(Text& iScript, ObjectRef& scrHost);
    void mPropertyForm_TestScript(Text& iScript, ObjectRef& scrHost, Long& iElementIndex);

private:
    void buildPictogramPanel();
    // The panel's and the list's events; true when the sender is theirs.
    bool panelClick(platform::forms::Control& sender);
    bool panelDblClick(platform::forms::Control& sender);
    bool panelKeyDown(platform::forms::Control& sender, platform::Integer& KeyCode, platform::Integer Shift);
    bool panelMouseDown(platform::forms::Control& sender, platform::Integer Button, platform::Integer Shift,
                        platform::Single X, platform::Single Y);

    // ---- Popup menus and the recent-file list (PopupMenus.cpp).
public:
    // Shows a stored menu of the main menu object at the mouse and runs the
    // chosen item's command with the control (by reference); a dismissed
    // menu runs nothing.
    void privPopupMenu(const Text& iMenuName, ObjectRef& ioControl);
    void privPopupMenu(const Text& iMenuName) override;
    // Shows the pictogram menu (restored first when a menu of that name is
    // stored) and answers the chosen key, "" when dismissed; runs nothing.
    Text privPopupPictogramMenu(const Text& iMenuName) override;
    // The pictogram panel's menu object; null outside the start.
    std::shared_ptr<vlkGen::kefMenu> PictogramMenu() override;
#ifdef VLK_TESTING
    std::shared_ptr<vlkGen::kefMenu> mainMenuForTests() const { return mainMenu(); }
#endif

private:
    std::shared_ptr<vlkGen::kefMenu> mainMenu() const;
    void initMenus();
    void captionRecentEntries(vlkGen::kefMenu& ioMenu);
    // Slots 1 to 5 at 0 to 4: the file and its entry's item number in the
    // main menu object (0 while the slot has no entry).
    struct RecentFile {
        Text path;
        Long item = 0;
    };
    RecentFile recentFiles_[5];
};

}  // namespace vlkCellEd
