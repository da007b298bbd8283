#pragma once
// Every command button of the crawled forms, pressed once by the pointer in
// the state the crawler's road opens the form in, with what the press must
// bring about. A visible, enabled button without a row fails the presses,
// and so does a row whose effect does not show. A row whose button the
// form does not offer in that state (hidden or greyed) is kept for the
// record and not pressed.
#include <regex>
#include <string>

#include "platform/base/conversion/Digits.h"
#include "platform/base/text/Strings.h"
#include "platform/forms/Forms.h"
#include "platform/forms/hosted/WebBrowser.h"
#include "platform/forms/lists/ComboBox.h"
#include "src/celleditor/dialogs/export/frmPictureResolution.h"
#include "src/celleditor/dialogs/labels/frmPrice.h"
#include "src/celleditor/dialogs/labels/frmSavedLables.h"
#include "src/celleditor/dialogs/layout/dlgPasswords.h"
#include "src/celleditor/dialogs/scripts/frmVBScript.h"
#include "src/shell/main/mainwindow/frmMain.h"
#include "src/shell/startup/frmChooseServer.h"

namespace everywindow {

enum class Effect {
    Closes,   // the form goes (and its result, when `detail` names it, is as written)
    Stays,    // the form stays and nothing else comes: no box, no window
    Nothing,  // nothing happens in that state: `detail` has the reason's words
    Window,   // a window titled `detail` comes (and is closed again)
    Box,      // a box or dialog of the window core asks: `detail` is found in its kind, caption and text
    Region,   // the pixels of the control named `detail` change
    Keeps,    // the form stays, and what it keeps (`keptOf`) reads `detail`
};

struct Press {
    const char* form;
    const char* control;  // name, and "(index)" for an element of an array
    const char* caption;  // as drawn, "&" marks included
    Effect effect;
    const char* detail;
    // A control clicked before the press, or none: "name" near its top left
    // (a list's first entry), "name:n" the tab at position n of a tab strip,
    // "name=text" the text typed into it in place of its own, "name+down"
    // the entry below the chosen one picked by the arrow key, "name>text"
    // the row of a tree that shows the text, pressed without waiting for
    // what it starts.
    const char* given = nullptr;
    // A known fault: the effect is expected not to show, for this reason;
    // once it shows, the row's fault must go.
    const char* fault = nullptr;
    // The state the form opens in where it is not its road's own, for a
    // button the road's state leaves greyed: a name the presses prepare
    // before the road and clear after it.
    const char* state = nullptr;
};

inline constexpr Press kPresses[] = {
    // The layout password.
    {"dlgPasswords", "OKButton", "&Ok", Effect::Closes, "Status 1"},
    {"dlgPasswords", "CancelButton", "&Abbrechen", Effect::Closes, "Status 0"},
    // The page format. On its "Layout" tab: the background's gallery, the
    // frame zone's margins and the fitting of the elements, declined.
    {"dlgSeite", "btnSelectBackGround", "...", Effect::Window, "ClipArt Gallery", "kefTAB1:1"},
    {"dlgSeite", "btnCalculateOptimalFrame", "&Vorschlag", Effect::Region, "txtNonPrintArea(1)", "kefTAB1:1"},
    {"dlgSeite", "btnGetMinimumSize", "&Minimum (Drucker)", Effect::Region, "txtNonPrintArea(1)", "kefTAB1:1"},
    {"dlgSeite", "btnSetMaximumSize", "A&npassen", Effect::Box,
     "Hinweis: Diese Funktion pa\u00DFt automatisch Position und Gr\u00F6\u00DFe der einzelnen Schildelemente an. "
     "Wollen Sie diese Anpassung jetzt durchf\u00FChren?",
     "kefTAB1:1"},
    {"dlgSeite", "Command1", "\u00DC&bernehmen", Effect::Stays, "the page setup applied; the window stays"},
    {"dlgSeite", "OKButton", "&Ok", Effect::Closes, ""},
    {"dlgSeite", "CancelButton", "&Abbrechen", Effect::Closes, ""},
    // The bullet settings.
    {"frmSettings", "btnUpdate", "&OK", Effect::Closes, "Tag update"},
    {"frmSettings", "btnAbort", "&Abbrechen", Effect::Closes, "Tag "},
    // The search, opened empty (no word search): a search for nothing finds
    // nothing; new, delete and take-over are hidden without a word search.
    {"frmSavedLables", "btnSearch", "Su&chen", Effect::Box, "Es wurden keine Schilder gefunden."},
    {"frmSavedLables", "btnAction(0)", "&Neues Schild", Effect::Closes, "Result -2"},
    // Without a current row the result stays as it was.
    {"frmSavedLables", "btnAction(1)", "Schild a&ufrufen", Effect::Closes, "Result -1"},
    {"frmSavedLables", "btnAction(2)", "&Abbrechen", Effect::Closes, "Result -1"},
    {"frmSavedLables", "btnAction(3)", "Schild &l\u00F6schen", Effect::Nothing, "0 ends the operation"},
    {"frmSavedLables", "btnAction(4)", "&Inhalte \u00FCbernehmen", Effect::Closes, "Result -1 take-over"},
    // By words, on the tab of the labels found: new, delete and take-over
    // are offered. A new label closes the window, and the editor goes on to
    // fill the page with the product the words name; a delete asks first.
    {"frmSavedLables", "btnAction(0)", "&Neues Schild", Effect::Closes, "", "kefTAB1:1", nullptr,
     "a word search for Schokolade"},
    {"frmSavedLables", "btnAction(3)", "Schild &l\u00F6schen", Effect::Box,
     "Sind Sie sicher, dass Sie das gew\u00E4hlte Schild l\u00F6schen wollen?", "kefTAB1:1", nullptr,
     "a word search for Schokolade"},
    {"frmSavedLables", "btnAction(4)", "&Inhalte \u00FCbernehmen", Effect::Closes, "Result -1 take-over", "kefTAB1:1",
     nullptr, "a word search for Schokolade"},
    // The effect-text properties: the picture choosers open the gallery.
    {"frmFXTextProperties", "btnFile(21)", "...", Effect::Window, "ClipArt Gallery"},
    {"frmFXTextProperties", "btnFile(22)", "...", Effect::Window, "ClipArt Gallery"},
    {"frmFXTextProperties", "btnUpdate", "&OK", Effect::Closes, ""},
    // The grid spacing.
    {"dlgAbstand", "OKButton", "&Ok", Effect::Closes, ""},
    {"dlgAbstand", "CancelButton", "&Abbrechen", Effect::Closes, ""},
    // The save dialog.
    {"frmSaveToEAN", "cmdProdSearch", "S&uchen...", Effect::Nothing, "no action"},
    {"frmSaveToEAN", "cmdAction(0)", "Schild &speichern", Effect::Closes,
     "Tag Schweizer Vollmilchschokolade mit ganzen Haseln\u00FCssen 200 g"},
    {"frmSaveToEAN", "cmdAction(1)", "&Abbrechen", Effect::Closes, "Tag <abort>"},
    // The picture export profiles, as the host's question opens them: with
    // no profile chosen the profile buttons are greyed; the export runs
    // silently, so that its check, which finds no folder, closes the dialog
    // and is told to the host instead of a box.
    {"frmPictureResolution", "btnSave", "speichern", Effect::Nothing,
     "Nothing happens while the profile box's text is empty."},
    {"frmPictureResolution", "btnDelete", "l\u00F6schen", Effect::Nothing,
     "Nothing happens while the profile box's text is empty."},
    // A name typed is saved as the last profile, and the open list does not
    // show it yet; a stored profile picked from the list is deleted from it.
    {"frmPictureResolution", "btnSave", "speichern", Effect::Keeps,
     "last profile Regal 3, listed: ", "cmbTargetDevice=Regal 3"},
    {"frmPictureResolution", "btnDelete", "l\u00F6schen", Effect::Keeps,
     "last profile Regal 3, listed: ", "cmbTargetDevice+down", nullptr, "the export profile Regal 3 stored"},
    {"frmPictureResolution", "btnPath", "ausw\u00E4hlen", Effect::Box,
     "Ordner ausw\u00E4hlen f\u00FCr den Bild-Export"},
    {"frmPictureResolution", "btnOk", "exportieren", Effect::Closes,
     "FailedCheck Der Pfad f\u00FCr den Bild-Export muss angegeben werden."},
    {"frmPictureResolution", "btnCancel", "abbrechen", Effect::Closes, ""},
    // The label administration, its first label selected.
    {"frmLableAdmin", "btnDelete", "&L\u00F6schen", Effect::Region, "List1", "List1"},
    {"frmLableAdmin", "btnRename", "&Umbenennen", Effect::Box,
     "Geben Sie einen neuen Namen f\u00FCr das Schild 'Preisschild Schokolade' an.", "List1"},
    {"frmLableAdmin", "btnOpen", "&\u00D6ffnen", Effect::Closes, "", "List1"},
    {"frmLableAdmin", "btnOK", "&Ok", Effect::Closes, ""},
    // The price question.
    {"frmPrice", "OKButton", "&Ok", Effect::Closes, "CancelPressed 0"},
    {"frmPrice", "CancelButton", "&Abbrechen", Effect::Closes, "CancelPressed 1"},
    // The script error.
    {"frmScriptError", "btnUpdate", "&OK", Effect::Closes, "Tag ok"},
    {"frmScriptError", "btnAbort", "&Abbrechen", Effect::Closes, "Tag "},
    // The script editor.
    {"frmVBScript", "btnUpdate", "&OK", Effect::Closes, "Command 1"},
    {"frmVBScript", "btnAbort", "&Abbrechen", Effect::Closes, "Command 0"},
    // The script variable.
    {"frmUserVariable", "OKButton", "&Ok", Effect::Closes, ""},
    {"frmUserVariable", "CancelButton", "&Abbrechen", Effect::Closes, ""},
    // The gallery of the current picture cell, no picture chosen.
    {"frmClipart", "cmdImport", "Importieren", Effect::Box, "GetOpenFileName"},
    {"frmClipart", "cmdDelete", "L\u00F6schen", Effect::Nothing,
     "enabled only for a picture that lies in the user's clip-art folder"},
    // Such a picture chosen in the tree: the delete asks first, and the
    // question declined keeps the picture.
    {"frmClipart", "cmdDelete", "L\u00F6schen", Effect::Box,
     "Datei l\u00F6schen: M\u00F6chten Sie \"mein-stern.png\" endg\u00FCltig l\u00F6schen?", "tvwLable>mein-stern.png",
     nullptr, "a picture in the user's clip-art folder"},
    {"frmClipart", "cmdDisrupt", "Unterbrechen", Effect::Nothing, "shown only while a folder is scanned"},
    // Pressed while a folder of many pictures is scanned: the scan stops,
    // the button goes and the count line tells how far it came.
    {"frmClipart", "cmdDisrupt", "Unterbrechen", Effect::Keeps, "[*] von [*] ClipArts in Verzeichnis 'Sammlung'",
     "tvwLable>Sammlung", nullptr, "a folder of many pictures in the user's clip-art folder"},
    {"frmClipart", "cmdSelect", "Bild aus&w\u00E4hlen", Effect::Box,
     "Hinweis: Sie m\u00FCssen zun\u00E4chst ein Bild aus dieser Sammlung ausw\u00E4hlen."},
    {"frmClipart", "cmdCancel", "Abbrechen", Effect::Closes, ""},
    // The print list, empty.
    {"frmDruckliste", "btnPrint", "&Drucken", Effect::Nothing, "greyed while the list holds no entry"},
    {"frmDruckliste", "btnPrint", "&Drucken", Effect::Box, "PrintDlg", nullptr, nullptr, "a label in the print list"},
    {"frmDruckliste", "btnClose", "&Schlie\u00DFen", Effect::Closes, ""},
    // The shell's dialogs.
    {"frmCloseApp", "btnOK", "&Ok", Effect::Closes, "Tag ok"},
    {"frmCloseApp", "btnCancel", "&Abbrechen", Effect::Closes, "Tag cancel"},
    {"frmSelectPath", "btnBrowsePath", "&Durchsuchen...", Effect::Box, "BrowseForFolder"},
    {"frmSelectPath", "btnOK", "&\u00DCbernehmen", Effect::Closes, ""},
    {"frmSelectPath", "btnCancel", "Abbrechen", Effect::Closes, ""},
    {"frmChooseServer", "Command1", "&OK", Effect::Closes, "Server https://portal.veltmark.example/wayglass/"},
    {"frmLogin", "cmdOK", "&Ok", Effect::Stays,
     "with an empty password the focus moves to the password field and nothing else happens"},
    {"frmLogin", "cmdCancel", "&Abbrechen", Effect::Closes, ""},
    // The general library's notices and the main window, for when the
    // crawler opens them.
    {"frmMissingAccessRights", "cmdOK", "&Ok", Effect::Closes, ""},
    {"frmHTML", "btnOK", "&Ok", Effect::Closes, ""},
    {"frmMain", "cmdDbg", "DbgBtn", Effect::Nothing, "visible when the setting DebugButton is true"},
    // So set, it asks the portal whether updates are there. The address
    // carries the portal's session, which the check waits for (20 s at
    // most): signed in, it goes at once.
    {"frmMain", "cmdDbg", "DbgBtn", Effect::Keeps, "the portal shows /Wayglass/OnlineUpdate/Check.aspx", nullptr,
     nullptr, "the setting DebugButton true, the demo user signed in"},
};

// What a form that stays keeps, as the press table writes it.
inline std::string keptOf(platform::forms::Form& f) {
    if (auto* main = dynamic_cast<JUX::frmMain*>(&f)) {
        // The page the portal browser went to, without its query.
        const std::string url = platform::toUtf8(main->wbDisplay().LocationURL());
        const size_t host = url.find("://"), path = url.find('/', host == std::string::npos ? 0 : host + 3);
        return "the portal shows " + (path == std::string::npos ? url : url.substr(path, url.find('?', path) - path));
    }
    if (f.Name() == u"frmClipart") {
        // The count line with its numbers as the language text writes them,
        // once no scan runs: the Interrupt button has gone.
        for (platform::forms::Control* c : f.allControls())
            if (c->Name() == u"cmdDisrupt" && c->Visible()) return "scanning";
        std::string line;
        for (platform::forms::Control* c : f.allControls())
            if (c->Name() == u"lblAnzahl") line = platform::toUtf8(c->Caption());
        static const std::regex number("[0-9]+");
        return std::regex_replace(line, number, "[*]");
    }
    if (auto* p = dynamic_cast<vlkCellEd::frmPictureResolution*>(&f)) {
        std::string listed;
        platform::forms::ComboBox* box = nullptr;
        for (platform::forms::Control* c : f.allControls())
            if (c->Name() == u"cmbTargetDevice") box = dynamic_cast<platform::forms::ComboBox*>(c);
        for (int i = 0; box && i < box->ListCount(); ++i) listed += (i ? ", " : "") + platform::toUtf8(box->List(i));
        return "last profile " + platform::toUtf8(p->GetLastSetting()) + ", listed: " + listed;
    }
    return {};
}

// What a closed form hands back to its caller, as the press table writes it.
inline std::string resultOf(platform::forms::Form& f) {
    if (auto* p = dynamic_cast<vlkCellEd::dlgPasswords*>(&f)) return "Status " + platform::decimalAscii(p->Status());
    if (auto* p = dynamic_cast<vlkCellEd::frmPrice*>(&f))
        return std::string("CancelPressed ") + (p->CancelPressed ? "1" : "0");
    if (auto* p = dynamic_cast<vlkCellEd::frmVBScript*>(&f)) return "Command " + platform::decimalAscii(p->Command);
    if (auto* p = dynamic_cast<vlkCellEd::frmPictureResolution*>(&f)) {
        platform::Text check = p->FailedCheck();
        std::erase_if(check, [](char16_t c) { return c == u'\r' || c == u'\n'; });
        return "FailedCheck " + platform::toUtf8(platform::Trim(check));
    }
    if (auto* p = dynamic_cast<vlkCellEd::frmSavedLables*>(&f))
        return "Result " + platform::decimalAscii(p->result()) + (p->UseDiffererntTemplate ? " take-over" : "");
    if (auto* p = dynamic_cast<JUX::frmChooseServer*>(&f)) return "Server " + platform::toUtf8(p->Server());
    return "Tag " + platform::toUtf8(f.Tag());
}

}  // namespace everywindow
