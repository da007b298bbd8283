#pragma once
// A label document of its own: the page record with its product and price
// (EditorState), the page's cells (the page model), the printer object and
// the roads that load, fill, run the scripts of, print, export and save the
// label (LabelDocuments), with no editor control, view or window. It talks
// to its host through DocumentHost alone; the default host answers every
// question silently, so that a test or a batch program loads, fills and
// prints a label with nothing on the screen. Whoever shows it follows its
// changes through a DocumentView; without one they go nowhere.
#include <map>
#include <memory>

#include "platform/win/Types.h"
#include "src/celleditor/documents/DocumentHost.h"
#include "src/celleditor/documents/DocumentView.h"
#include "src/celleditor/documents/IEditorControl.h"
#include "src/celleditor/documents/LabelDocuments.h"
#include "src/celleditor/model/EditorState.h"
#include "src/celleditor/model/TestVisible.h"
#include "vlkCellEd/Api.h"

namespace vlkGen {
class kefPlugInRec;
}

namespace vlkCellEd {

// A host nobody sits at: texts from the language object it is given (""
// without one), the folders of namedPaths, every action permitted, no
// status line, no log-in, the installation's default country
// ("DefaultCountryID"), no user, no events, and the document dialogs made
// on demand but never shown by a silent road. Its questions to the user
// take the answer a road takes when nobody is asked: a parameter keeps the
// value it starts from, a script error keeps the values, a message box
// takes its default button, a plain box has nothing pressed (0); a price or a save nobody confirms is cancelled,
// and no progress or preview is shown.
class VLKCELLED_TEST_VISIBLE SilentDocumentHost : public DocumentHost {
public:
    SilentDocumentHost();
    ~SilentDocumentHost() override;

    Text privSenderObjectLaguageGetString(Long iTextID) override;
    Text privSenderObjectLanguageTranslateString(const Text& iText, const Text& iFromLibrary) override;
    void privSenderObjectStatus(const Text& /*iText*/) override {}
    Text privSenderObjectNamedPath(const Text& iName) override;
    bool privSenderObjectPermisson(const Text& /*iAction*/) override { return true; }
    void privSenderObjectAskForLogin() override {}
    void privSenderObjectAskForCountryIDf(Long& oCountryID) override;
    void privSenderObjectAskForUserID(Text& oUserID) override { oUserID.clear(); }
    void privSenderObjectSendEvent(const Text& /*iMessage*/, const Text& /*iObjectType*/) override {}
    ObjectRef LanguageObject() override { return language; }
    EditorDialogs& Dialogs() override { return *dialogs_; }
    Long MainWindow() override { return 0; }
    void RaisePleaseTerminate() override {}
    ValueAnswer AskPrice(const Text& /*iShown*/, Long /*iCurrencyID*/) override { return {}; }
    ValueAnswer AskParameter(ParameterKind iKind, const Text& iStart, Long iCurrencyID, const Text& iTitle,
                             const Text& iMessage) override;
    bool ShowScriptError(const Text& /*iReport*/) override { return false; }
    void AskSaveToEAN(SaveDialogFields& ioFields) override;
    Long AskMessageBox(const Text& iText, Long iStyle, const Text& iTitle, Long iTimeOut) override;
    Long AskPlainBox(const Text& /*iText*/, Long /*iStyle*/, const Text& /*iTitle*/) override { return 0; }
    void ShowProgress(platform::Integer /*iSteps*/) override {}
    void AdvanceProgress(platform::Integer /*iDone*/) override {}
    void CloseProgress() override {}
    void ShowPreview(Long /*iViewWidth*/, Long /*iViewHeight*/,
                     const std::function<void(Long iDC)>& /*iDraw*/) override {}

    // The host's language object (a language library's clsLanguage).
    ObjectRef language;
    // Installation folders by name in lower case ("data", "labletemplate").
    std::map<Text, Text> namedPaths;

private:
    std::shared_ptr<EditorDialogs> dialogs_;
};

class VLKCELLED_TEST_VISIBLE LabelDocument final : private IEditorControl, private DocumentView {
public:
    // On a silent host of its own (host()), or on the host given, which
    // outlives the document; the view given follows its changes.
    LabelDocument();
    explicit LabelDocument(DocumentHost& iHost);
    LabelDocument(DocumentHost& iHost, DocumentView& iView);
    ~LabelDocument() override;
    LabelDocument(const LabelDocument&) = delete;
    LabelDocument& operator=(const LabelDocument&) = delete;

    // The page record with its product and price, and the page's cells.
    EditorState& State() override { return state_; }
    kefCell& PageCell() override;
    // The roads over this document.
    LabelDocuments& roads() { return roads_; }
    // The silent host the document made for itself; null on a host given.
    SilentDocumentHost* host() { return ownHost_.get(); }

    // Opens a label address (a label file, a template, a server label) as
    // a host's silent series does: no question reaches the user, and the
    // refusals start again.
    void open(const Text& iAddress);
    // A host's command that only changes the document, worded as the editor
    // takes it ("SetPrice 2,49 EUR", "FillWithProduct <ean>",
    // "executescripts": LabelDocuments::DocumentCommand); false for any
    // other, which does nothing here.
    bool command(const Text& iCommand);
    // Prints the page on the default printer without the print dialog.
    void print();
#ifdef VLK_TESTING
    // The engine the page's scripts run in, for tests that bound its steps,
    // and the printer object, whose events tests raise as a print does.
    platform::script::ScriptControl& scriptEngine() { return scrScript(); }
    std::shared_ptr<vlkGen::kefPrinter> printer() { return PrinterObject(); }
#endif

private:
    LabelDocument(std::unique_ptr<SilentDocumentHost> iOwnHost, DocumentHost* iHost, DocumentView* iView);

    // IEditorControl: what the roads read and ask of an editor, answered
    // by a document that nobody shows. A page built here is built in one
    // go; layout mode, views, text views and toolbars do not exist.
    std::shared_ptr<vlkGen::kefPrinter> PrinterObject() override;
    std::shared_ptr<ITemplateChooser> TemplateChooser(bool /*iNew*/) override { return nullptr; }
    std::shared_ptr<IPrintList> PrintList() override { return nullptr; }
    platform::script::ScriptControl& scrScript() override;
    void cellsDeleteAll() override;
    void cellsForAll(Long /*iMode*/) override {}
    void pageSetup(Long iWidth, Long iHeight, bool iFrame) override;
    bool DesignMode() override { return false; }
    void DesignMode(bool /*iValue*/) override {}
    // The document's own commands (LabelDocuments::DocumentCommand); the
    // view's (zoom) are the view's.
    void Action(const Text& iCommand, ObjectRef& ioObject, const Text& iText) override;
    void StartQuestion(Text& /*ioQuestion*/) override {}
    ObjectRef CurrentCell() override { return nullptr; }
    void SwapToCtl(const ObjectRef& /*iControl*/) override {}
    Text TextRTF(TextControl& iControl) override;
    void TextRTF(TextControl& iControl, const Text& iRTF) override;
    Long zzzAddBullet(TextControl& /*iControl*/, Long /*iCellIndex*/) override { return 0; }
    void ReplaceBulletsEnd(const Text& /*iText*/, Long /*iCellIndex*/) override {}
    platform::Integer GetNumberLines(Long iHeight, const Text& iFontName, platform::Integer iFontSize,
                                     platform::Integer iLineMeasure, platform::Integer iZoom) override;
    // A text cell's hidden text control by its body's Index: the roads
    // fill, format and measure text cells in it, as in a view's.
    std::shared_ptr<TextControl> RTF(Long iIndex) override;
    bool RTFUsed(Long iIndex) override { return cellText_.count(iIndex) != 0; }
    TextControl& RtfFormater() override { return workingControl(0); }
    TextControl& TXTextControl1() override { return workingControl(1); }
    TextControl& TXTextControl2() override { return workingControl(2); }
    bool PageVisible() override { return false; }
    using DocumentView::PageVisible;  // the page hidden or shown: nothing to follow
    platform::Currency ZoomFactor() override;
    Long PageViewWidth() override { return 0; }
    Long PageViewHeight() override { return 0; }
    bool ButtonIsPressed(const Text& /*iKey*/) override { return false; }
    std::shared_ptr<platform::grid::IGrid> FeatureGrid() override { return nullptr; }
    Long hWnd() override { return 0; }
    bool LowMemory() override { return false; }
    bool SearchWindowExists() override { return false; }

    TextControl& workingControl(int iWhich);
    // A text control in the document's hidden window.
    std::shared_ptr<TextControl> newTextControl();
    // The server's currencies, once, before the first road that reads them.
    void expandCurrencies();
    // The page model's events: each new cell gets a body of no window, a
    // text cell a hidden text control that follows its value, and pattern
    // changes go to the roads.
    class CellEvents;

    std::unique_ptr<SilentDocumentHost> ownHost_;
    DocumentHost& host_;
    // The page model's host: the document's host as a plug-in's host.
    std::shared_ptr<vlkGen::kefPlugInRec> modelHost_;
    EditorState state_;
    std::shared_ptr<kefCell> pageCell_;
    std::shared_ptr<vlkGen::kefPrinter> printer_;
    std::shared_ptr<platform::script::ScriptControl> script_;
    // The formatter and the two working controls.
    std::shared_ptr<TextControl> working_[3];
    std::map<Long, std::shared_ptr<TextControl>> cellText_;
    // The window the text controls live in; never shown.
    platform::win::HWND holder_ = 0;
    bool currenciesExpanded_ = false;
    std::shared_ptr<CellEvents> cellEvents_;
    // Declared last: its procedures reach everything above.
    LabelDocuments roads_;
};

}  // namespace vlkCellEd
