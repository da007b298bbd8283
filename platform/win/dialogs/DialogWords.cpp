// One table for the words of the platform's own dialogs, in German and in
// English; the German wordings are the ones German Windows dialogs use, so
// a German question that says "Bestätigen Sie mit 'Ja'" finds a "Ja".
#include "platform/win/dialogs/DialogWords.h"

#include <algorithm>
#include <array>

#include "platform/base/conversion/Locale.h"

namespace platform::win {

namespace {

struct Words {
    DialogWord word;
    const char16_t* german;
    const char16_t* english;
};

constexpr Words table[] = {
    {DialogWord::Ok, u"_OK", u"_OK"},
    {DialogWord::Cancel, u"_Abbrechen", u"_Cancel"},
    {DialogWord::Yes, u"_Ja", u"_Yes"},
    {DialogWord::No, u"_Nein", u"_No"},
    {DialogWord::Abort, u"_Abbrechen", u"_Abort"},
    {DialogWord::Retry, u"_Wiederholen", u"_Retry"},
    {DialogWord::Ignore, u"_Ignorieren", u"_Ignore"},
    {DialogWord::PrintTitle, u"Drucken", u"Print"},
    {DialogWord::PrintSetupTitle, u"Druckeinrichtung", u"Print Setup"},
    {DialogWord::PrintButton, u"_Drucken", u"_Print"},
    {DialogWord::Printer, u"Drucker", u"Printer"},
    {DialogWord::PrinterName, u"Name", u"Name"},
    {DialogWord::PrinterType, u"Typ", u"Type"},
    {DialogWord::PrinterWhere, u"Ort", u"Where"},
    {DialogWord::Paper, u"Papier", u"Paper"},
    {DialogWord::PaperSize, u"_Größe:", u"Pape_r:"},
    {DialogWord::Portrait, u"_Hochformat", u"P_ortrait"},
    {DialogWord::Landscape, u"_Querformat", u"_Landscape"},
    {DialogWord::PrintRange, u"Druckbereich", u"Print range"},
    {DialogWord::AllPages, u"_Alle", u"_All"},
    {DialogWord::Selection, u"_Markierung", u"_Selection"},
    {DialogWord::Pages, u"_Seiten", u"Pa_ges"},
    {DialogWord::PagesFrom, u"von", u"from"},
    {DialogWord::PagesTo, u"bis", u"to"},
    {DialogWord::Copies, u"Exemplare", u"Copies"},
    {DialogWord::NumberOfCopies, u"_Anzahl Exemplare:", u"Number of _copies:"},
    {DialogWord::OpenTitle, u"Öffnen", u"Open"},
    {DialogWord::SaveAsTitle, u"Speichern unter", u"Save As"},
    {DialogWord::OpenButton, u"_Öffnen", u"_Open"},
    {DialogWord::SaveButton, u"_Speichern", u"_Save"},
    {DialogWord::SelectButton, u"_Auswählen", u"_Select"},
    {DialogWord::AlreadyExists, u" ist bereits vorhanden.", u" already exists."},
    {DialogWord::ReplaceIt, u"Möchten Sie die Datei ersetzen?", u"Do you want to replace it?"},
    {DialogWord::DeleteFileTitle, u"Datei löschen", u"Delete File"},
    {DialogWord::DeleteFileQuestion, u"Möchten Sie %1 endgültig löschen?",
     u"Are you sure you want to permanently delete %1?"},
    {DialogWord::TrashFileQuestion, u"Möchten Sie %1 in den Papierkorb verschieben?",
     u"Are you sure you want to move %1 to the trash?"},
    {DialogWord::ReplaceFileTitle, u"Datei ersetzen", u"Replace File"},
    {DialogWord::ReplaceFileQuestion, u"Die Datei %1 ist schon vorhanden. Möchten Sie sie ersetzen?",
     u"The file %1 already exists. Do you want to replace it?"},
    {DialogWord::UserName, u"_Benutzername:", u"_User name:"},
    {DialogWord::Password, u"_Kennwort:", u"_Password:"},
    {DialogWord::FontTitle, u"Schriftart", u"Font"},
    {DialogWord::ColourTitle, u"Farbe", u"Color"},
    {DialogWord::Strikeout, u"_Durchgestrichen", u"Stri_keout"},
    {DialogWord::Underline, u"_Unterstrichen", u"_Underline"},
    {DialogWord::ColourLabel, u"_Farbe:", u"C_olor:"},
};

bool german() {
    const Text& name = locale().name;
    return name.size() >= 2 && (name[0] == u'd' || name[0] == u'D') && (name[1] == u'e' || name[1] == u'E');
}

}  // namespace

Text dialogWord(DialogWord word) {
    const auto it = std::find_if(std::begin(table), std::end(table), [&](const Words& w) { return w.word == word; });
    if (it == std::end(table)) return {};
    return german() ? it->german : it->english;
}

Text plainDialogWord(DialogWord word) {
    Text text = dialogWord(word);
    text.erase(std::remove(text.begin(), text.end(), u'_'), text.end());
    return text;
}

}  // namespace platform::win
