#pragma once
// The editor control of the label editor library's tests, in both of its
// roles: the plug-in a host's controls collection makes (its window, title
// window and title box), and the control the label documents run on
// (IEditorControl, with its host and view: DocumentHost, DocumentView)
// over the real page model, real text controls in the window core and its
// own LabelDocuments. It records every control procedure, host message and
// pending document procedure in `calls`, in the order they come, and writes
// what a host and the screen see into the test's effect log as the control
// does. The roads themselves are tested on a real LabelDocument
// (RecordingDocumentPorts.h); this class serves the editor's side of them.
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/text/Strings.h"
#include "platform/com/Dispatch.h"
#include "platform/win/windows/Window.h"
#include "src/celleditor/control/EditorParts.h"
#include "src/celleditor/documents/DocumentHost.h"
#include "src/celleditor/documents/DocumentView.h"
#include "src/celleditor/documents/EffectLog.h"
#include "src/celleditor/documents/IEditorControl.h"
#include "src/celleditor/documents/LabelDocuments.h"
#include "src/celleditor/model/EditorState.h"
#include "src/celleditor/model/HostedPlugIn.h"
#include "vlkCellEd/OutsideClasses.h"
#include "vlkGen/PlugIn.h"

namespace vlkCellEd {
class kefCell;
}

namespace platform::grid {
class IGrid;
}

namespace platform::script {
class ScriptControl;
}
namespace platform::forms {
class Form;
}

namespace celledtest {

using platform::Long;
using platform::ObjectRef;
using platform::Text;
using platform::Variant;
namespace com = platform::com;
namespace win = platform::win;

// A real window of the window core as hosts and plug-ins hand them around
// by name: handle, visibility, placement and z-order.
class TitleWindow : public com::Object {
public:
    TitleWindow();
    ~TitleWindow() override;

    win::HWND hwnd;
    std::vector<std::vector<double>> moves;
    int zorders = 0;

    // Its own visibility, whatever its parent's.
    bool visible() const;
    void show();

    const com::DispatchTable* dispatchTable() const noexcept override;
};

// A cell's view control as the editor makes them, called late-bound by the
// page model: Index, Visible, Tag, Text, ZOrder.
class FakeView : public com::Object {
public:
    explicit FakeView(Long index, std::vector<Long>* stacking = nullptr) : index(index), stacking_(stacking) {}

    Long index;
    bool visible = false;
    Text tag = u"300x200";
    Text text;
    std::vector<std::string>* log = nullptr;  // Tag lets go here, in order

    const com::DispatchTable* dispatchTable() const noexcept override;

private:
    std::vector<Long>* stacking_;
};

class FakeEditor : public com::Object,
                   public vlkGen::IStdPlugIn,
                   public vlkCellEd::HostedPlugIn,
                   public vlkCellEd::IEditorControl,
                   public vlkCellEd::DocumentHost,
                   public vlkCellEd::DocumentView {
public:
    explicit FakeEditor(bool titleIsContainer = false);
    ~FakeEditor() override;

    // The plug-in side.
    Long hWnd() override { return Long(window.hwnd); }
    ObjectRef TitleWnd() override { return title; }
    ObjectRef TitleContainer() override { return container; }
    void Visible(bool value) override;
    bool Visible() override { return window.visible(); }

    // IEditorControl, DocumentHost and DocumentView.
    vlkCellEd::EditorState& State() override { return state; }
    vlkCellEd::kefCell& PageCell() override;
    std::shared_ptr<vlkGen::kefPrinter> PrinterObject() override;
    std::shared_ptr<vlkCellEd::ITemplateChooser> TemplateChooser(bool iNew = false) override;
    std::shared_ptr<vlkCellEd::IPrintList> PrintList() override;
    vlkCellEd::EditorDialogs& Dialogs() override { return *dialogs; }
    void RaisePleaseTerminate() override { note("PleaseTerminate"); }
    // The editor's script engine, made on first use.
    platform::script::ScriptControl& scrScript() override;

    void cellsDeleteAll() override;
    void cellsForAll(Long iMode) override;
    void pageSetup(Long iWidth, Long iHeight, bool iFrame) override;
    bool DesignMode() override { return designMode; }
    void DesignMode(bool iValue) override;
    void Action(const Text& iCommand, ObjectRef& ioObject, const Text& iText) override;
    void StartQuestion(Text& ioQuestion) override;
    ObjectRef CurrentCell() override { return currentCell; }
    void SwapToCtl(const ObjectRef& iControl) override;
    void privDrawRuler(Long iMode) override;
    void privDrawPageSettings() override {
        note("privDrawPageSettings");
        vlkCellEd::noteEffect(state, [] { return vlkCellEd::effect::pageSettings(); });
    }
    void filelstInsert(const Text& iPath, Long iMaxEntries) override;
    Text TextRTF(TextControl& iControl) override;
    void TextRTF(TextControl& iControl, const Text& iRTF) override;
    Long zzzAddBullet(TextControl& iControl, Long iCellIndex) override;
    void ReplaceBulletsEnd(const Text& iText, Long iCellIndex) override;
    platform::Integer GetNumberLines(Long iHeight, const Text& iFontName, platform::Integer iFontSize,
                                     platform::Integer iLineMeasure, platform::Integer iZoom) override;
    void HidePageFormatDialog() override { note("HidePageFormatDialog"); }
    void privPopupMenu(const Text& iMenuName) override { note("privPopupMenu", iMenuName); }

    std::shared_ptr<TextControl> RTF(Long iIndex) override;
    bool RTFUsed(Long iIndex) override;
    TextControl& RtfFormater() override { return hidden(0); }
    TextControl& TXTextControl1() override { return hidden(1); }
    TextControl& TXTextControl2() override { return hidden(2); }

    bool PageVisible() override { return pageVisible; }
    void PageVisible(bool iValue) override;
    void PageCls() override {
        note("PageCls");
        vlkCellEd::noteEffect(state, [] { return vlkCellEd::effect::pageCleared(); });
    }
    platform::Currency ZoomFactor() override { return zoom; }
    Long PageViewWidth() override { return pageViewWidth; }
    Long PageViewHeight() override { return pageViewHeight; }
    void TitleText(const Text& iText) override;

    bool ButtonIsPressed(const Text& iKey) override { return pressedButtons.count(platform::LCase(iKey)) != 0; }
    void ToolbarRepaint() override { note("ToolbarRepaint"); }
    void FeatureButtonHidden(const Text& iKey, bool iHidden) override;
    void FeatureButtonStatus(const Text& iKey, Long iStatus) override;
    // A real grid in the control's window, made on first use.
    std::shared_ptr<platform::grid::IGrid> FeatureGrid() override;
    void FeatureViewShown(bool iFeatures) override { note(iFeatures ? "FeatureView" : "PictogramView"); }
    // The end of a feature drag draws the frames again.
    void DrawCellFrames() override { note("DrawCellFrames"); }
    // The pictogram panel on a form of its own, loaded and shown on first
    // use; its events go to the documents' handlers.
    platform::forms::Form* PanelForm() override;
    // The panel's menu object, made on first use; showing a menu of it
    // records the name and answers pictogramMenuKey.
    std::shared_ptr<vlkGen::kefMenu> PictogramMenu() override;
    Text privPopupPictogramMenu(const Text& iMenuName) override;
    Text pictogramMenuKey;

    void MousePointer(platform::Integer iPointer) override;
    Long MainWindow() override;
    bool BrowserEmbedded() override { return browserEmbedded; }
    bool LowMemory() override { return lowMemory; }
    bool SearchWindowExists() override { return searchWindowExists; }

    Text privSenderObjectLaguageGetString(Long iTextID) override;
    Text privSenderObjectLanguageTranslateString(const Text& iText, const Text& iFromLibrary) override;
    void privSenderObjectStatus(const Text& iText) override;
    Text privSenderObjectNamedPath(const Text& iName) override;
    bool privSenderObjectPermisson(const Text& iAction) override;
    void privSenderObjectAskForLogin() override;
    void privSenderObjectAskForCountryIDf(Long& oCountryID) override;
    void privSenderObjectAskForUserID(Text& oUserID) override;
    void privSenderObjectSendEvent(const Text& iMessage, const Text& iObjectType) override;

    // The calls recorded so far, and taking them (the list starts again).
    std::vector<std::string> take() { return std::exchange(calls, {}); }
    // The recorded calls that begin with one of the names.
    std::vector<std::string> named(std::initializer_list<const char*> prefixes) const;

    TitleWindow window;
    std::shared_ptr<TitleWindow> title;
    std::shared_ptr<TitleWindow> container;

    vlkCellEd::EditorState state;
    // The dialog windows: the library's own unless a test installs others.
    std::shared_ptr<vlkCellEd::EditorDialogs> dialogs;
    vlkCellEd::LabelDocuments docs;
    std::vector<std::string> calls;

    bool designMode = false;
    bool pageVisible = true;
    bool searchWindowExists = false;
    bool lowMemory = false;
    bool browserEmbedded = false;
    platform::Currency zoom = platform::Currency::fromLong(1);
    Long pageViewWidth = 400, pageViewHeight = 300;  // the page view, pixels
    std::set<Text> pressedButtons;  // keys in lower case
    Text titleText;
    ObjectRef currentCell;
    std::map<Text, Text> serverAnswers;  // the outside classes' GetDBInformation
    // zzzAddBullet puts these characters and a tab at the insertion point
    // and answers their count plus 1; empty: the cell's bullet is off.
    Text bulletCharacters;

    // Records a call; a call that begins with failOn raises error 5 instead.
    void note(const std::string& line);
    void note(const char* name, const Text& argument) {
        std::string line = name;
        line += '(';
        line += platform::toUtf8(argument);
        line += ')';
        note(line);
    }
    std::string failOn;

private:
    class Views;
    class Panel;
    class OutsideAnswers;
    class TextEvents;
    std::shared_ptr<vlkGen::kefPlugInRec> host();
    TextControl& hidden(int which);
    std::shared_ptr<TextControl> loadRTF(Long index);
    void unloadRTF(Long index);

    std::unique_ptr<vlkCellEd::kefCell> model_;
    std::shared_ptr<vlkGen::kefPrinter> printer_;
    std::shared_ptr<Views> views_;
    std::shared_ptr<OutsideAnswers> outsideAnswers_;
    std::shared_ptr<vlkCellEd::ITemplateChooser> chooser_;
    std::shared_ptr<vlkCellEd::IPrintList> printList_;
    std::map<Long, std::shared_ptr<TextControl>> rtf_;  // RTF(i) loaded; used while present
    std::map<Long, std::shared_ptr<TextEvents>> textEvents_;  // the handlers of RTF(i)
    std::shared_ptr<TextControl> hidden_[3];
    std::shared_ptr<platform::grid::IGrid> featureGrid_;
    std::shared_ptr<platform::script::ScriptControl> scrScript_;
    std::shared_ptr<Panel> panel_;
    std::shared_ptr<vlkGen::kefMenu> pictogramMenu_;
    Long nextViewIndex_ = 1;
};

}  // namespace celledtest
