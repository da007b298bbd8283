#pragma once
// The narrow port through which a label document talks to whoever holds
// it: the host's language texts, status line, named folders and
// permissions, the questions the host answers for the user (log-in,
// country, user), its events, the document dialogs by name and the window
// they belong to, the questions the document puts to the user (a price, a
// script parameter, a script error, the save dialog, a message box), and the
// end of the program after an error the user could not get past. The editor
// control implements it by asking its own host; a document without an editor
// runs on a silent host (SilentDocumentHost) that answers without asking
// anyone. Each answer is the host's, or "", false or 0 when it cannot be
// asked.
#include <functional>
#include <memory>

#include "src/celleditor/dialogs/DocumentQuestions.h"
#include "src/celleditor/model/TestVisible.h"
#include "vlkCellEd/Api.h"

namespace vlkCellEd {

class EditorDialogs;
class frmLoadPictograms;
class frmVorschau;
struct SaveDialogFields;

class VLKCELLED_TEST_VISIBLE DocumentHost {
public:
    virtual ~DocumentHost();

    // Text iTextID of the host's language object, and a text translated
    // from a language library's words.
    virtual Text privSenderObjectLaguageGetString(Long iTextID) = 0;
    virtual Text privSenderObjectLanguageTranslateString(const Text& iText, const Text& iFromLibrary) = 0;
    // The host's status line.
    virtual void privSenderObjectStatus(const Text& iText) = 0;
    // An installation folder by name ("data", "labletemplate", ...).
    virtual Text privSenderObjectNamedPath(const Text& iName) = 0;
    // The user may do the action ("<object> load file").
    virtual bool privSenderObjectPermisson(const Text& iAction) = 0;
    virtual void privSenderObjectAskForLogin() = 0;
    virtual void privSenderObjectAskForCountryIDf(Long& oCountryID) = 0;
    virtual void privSenderObjectAskForUserID(Text& oUserID) = 0;
    virtual void privSenderObjectSendEvent(const Text& iMessage, const Text& iObjectType) = 0;

    // The document dialogs by their form names ("frmSaveToEAN", ...).
    virtual EditorDialogs& Dialogs() = 0;
    // The window the document's dialogs belong to; 0 for none.
    virtual Long MainWindow() = 0;
    // The host's language object (a language library's clsLanguage), which
    // the page's cells name their kinds by; Nothing when it has none.
    virtual ObjectRef LanguageObject() { return nullptr; }
    // The host is embedded in a browser: the preview cannot be modeless.
    virtual bool BrowserEmbedded() { return false; }
    // The error handler's request to end the program.
    virtual void RaisePleaseTerminate() = 0;

    // The questions to the user, asked where a road needs the answer (a
    // silent series leaves nearly all of them unasked). The port's own
    // answers are the editor's: each opens its window or box as the editor
    // does and waits for the user (DocumentQuestions.h), so the editor
    // control keeps them; a host nobody sits at answers them itself.

    // The page price, shown as iShown in the currency iCurrencyID: the
    // price typed, in the user's notation ("0" for nothing).
    virtual ValueAnswer AskPrice(const Text& iShown, Long iCurrencyID);
    // A page script's parameter of kind iKind, starting from iStart (an
    // amount in the currency iCurrencyID), under the title iTitle; iMessage
    // holds the explanation and, after a "|", the field's label.
    virtual ValueAnswer AskParameter(ParameterKind iKind, const Text& iStart, Long iCurrencyID, const Text& iTitle,
                                     const Text& iMessage);
    // A failed script's report: true when the user chose to have the
    // label's parameter values asked again.
    virtual bool ShowScriptError(const Text& iReport);
    // Where and how a label is stored on the server: the fields as the save
    // road fills them, read back as the user left them; tag "<abort>" (or
    // "") for a save the user did not confirm.
    virtual void AskSaveToEAN(SaveDialogFields& ioFields);
    // A message box: iText under iTitle with the buttons, default button
    // and icon of iStyle (vlkGen::msg…), closing by itself after iTimeOut
    // seconds (0: never); the button pressed (vlkGen::msgResult…).
    virtual Long AskMessageBox(const Text& iText, Long iStyle, const Text& iTitle, Long iTimeOut = 0);
    // The window core's own box (the program's name its title when iTitle
    // is empty): iText with the buttons and icon of iStyle (MB_…); the
    // button pressed (ID…).
    virtual Long AskPlainBox(const Text& iText, Long iStyle, const Text& iTitle = {});
    // The progress of placing the product's pictograms on the panel: shown
    // at 0 of iSteps, advanced to iDone pictograms, closed.
    virtual void ShowProgress(platform::Integer iSteps);
    virtual void AdvanceProgress(platform::Integer iDone);
    virtual void CloseProgress();
    // The page's preview at the size of a page view of iViewWidth x
    // iViewHeight: iDraw draws the page into the device context it is
    // handed; the preview stays shown (modally in a browser).
    virtual void ShowPreview(Long iViewWidth, Long iViewHeight, const std::function<void(Long iDC)>& iDraw);

#ifdef VLK_TESTING
    // The editor's progress window, made on first use, and its preview
    // window once a preview has made it.
    frmLoadPictograms& ProgressWindow() { return questions::progressWindow(progressWindow_); }
    std::shared_ptr<frmVorschau> PreviewWindow() const { return previewWindow_; }
#endif

private:
    // The editor's windows while the port's own answers show them.
    std::shared_ptr<frmLoadPictograms> progressWindow_;
    std::shared_ptr<frmVorschau> previewWindow_;
};

}  // namespace vlkCellEd
