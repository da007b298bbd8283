#pragma once
// The narrow port through which a label document talks to whoever holds
// it: the host's language texts, status line, named folders and
// permissions, the questions the host answers for the user (log-in,
// country, user), its events, the document dialogs by name and the window
// they belong to, and the end of the program after an error the user could
// not get past. The editor control implements it by asking its own host;
// a document without an editor runs on a silent host (SilentDocumentHost)
// that answers without asking anyone. Each answer is the host's, or "",
// false or 0 when it cannot be asked.
#include "src/celleditor/model/TestVisible.h"
#include "vlkCellEd/Api.h"

namespace vlkCellEd {

class EditorDialogs;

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
};

}  // namespace vlkCellEd
