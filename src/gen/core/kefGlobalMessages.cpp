// kefGlobal's notices and error texts: the standard notices, the texts of
// the library's error codes and the system's error texts.
#include "platform/system/SystemError.h"
#include "platform/win/Constants.h"
#include "platform/win/dialogs/Dialogs.h"
#include "src/gen/core/modGeneric.h"
#include "src/gen/ports/Language.h"
#include "vlkGen/kefGlobal.h"

namespace vlkGen {

namespace {

// The language text of each error code; a facility's base is its "OK".
struct ErrorText {
    // The key of the search. The first row with this code wins, so a second row for the same code
    // would have no effect.
    Long code;
    // Number of the text in the language library, not the text itself. It must not be 0, which the
    // search uses for "not found".
    Long textNumber;
};

// Shared by the OK codes of the facilities.
constexpr Long AllRightText = 3493;
// The last resort of ErrorMessage, when neither the table nor the system has a text.
constexpr Long NoDescriptionText = 3494;

// A new error code needs a row here to get a text of its own; without one ErrorMessage asks the
// system about the number. The order of the rows does not matter as long as the codes differ.
constexpr ErrorText ErrorTexts[] = {
    {bkTAOK, AllRightText},
    {bkSecOK, AllRightText},
    {bkPIOK, AllRightText},
    {bkFileok, AllRightText},
    {bkPrinterOK, AllRightText},
    {bkGraphFilterOK, AllRightText},
    {bkDBOK, AllRightText},
    {bkControlsOK, AllRightText},
    {bkTAConnectionOld, 3593},
    {bkTAConnectionUnknown, 3595},
    {bkTAConnectionPasswordInvalid, 3594},
    {bkTAUnknownCommand, 3596},
    {bkTACommandIncomplete, 3597},
    {bkTANoTempEAN, 3598},
    {bkTANoIdentity, 3599},
    {bkTASQLSyntaxError, 3600},
    {bkTASQLGenericError, 3601},
    {bkTAInsufficientData, 3602},
    {bkTAAdministratorNeeded, 3603},
    {bkTACommandNotImplemented, 3604},
    {bkTAIncompatibleDateTime, 3605},
    {bkTANeedsNewEAN, 3606},
    {bkSecConnectionOld, 3610},
    {bkSecConnectionUnknown, 3611},
    {bkSecConnectionPasswordInvalid, 3612},
    {bkSecUserUIDInvalid, 3613},
    {bkSecUserPWDInvalid, 3614},
    {bkSecUserDeactivated, 3615},
    {bkSecSQLError, 3617},
    {bkPIUnknownObject, 3607},
    {bkPIPluggingError, 3608},
    {bkPINotCreatable, 3609},
    {bkFilePathNameConflict, 3624},
    {bkPrinterNoDC, 3625},
    {bkGraphFilterGenericPictureLoadFail, 3626},
    {bkDBConfigError, 3627},
    {bkDBSQLError, 3629},
    {bkDBADOError, 3628},
    {bkDBDatabaseNotFound, 3633},
    {bkDBDatabasePathNotAvialble, 3634},
    {bkDBDatabaseCorrupt, 3635},
    {bkDBDatabaseVersionInvalid, 3636},
    {bkDBDatabaseRebuildFailed, 3630},
    {bkDBDatabaseNotExclusive, 3631},
    {bkDBDatabaseNotShareable, 3632},
    {bkControlsControlNotFoundREPLACE, 3637},
};

// Searches row by row and returns 0 for a code that is not in the table. bkTASQLSyntaxError, for
// example, gives 3600.
Long textNumberOf(Long code) {
    for (const ErrorText& e : ErrorTexts) {
        if (e.code == code) return e.textNumber;
    }
    return 0;
}

}  // namespace

// Picks a fixed German text and shows it in a box with an OK button. The texts are part of the
// code and do not go through the language library, so this works without one.
void kefGlobal::DisplayStandardMessage(StandardMessages iMessageID) {
    Text notice;
    switch (iMessageID) {
        case DescriptionPriceInformation:
            notice = u"Es existiert nicht zu allen angezeigten Artikeln ein UVP (unverbindliche Preisempfehlung des "
                     u"Herstellers).\r\n"
                     u"Die Preis-Orientierung soll Ihnen helfen, das Produkt dennoch preislich einschätzen zu "
                     u"können.\r\n"
                     u"Sie sollten die Preis-Orientierung jedoch nur als Anhaltspunkt verwenden, da die hier "
                     u"angezeigten Preise am Markt erhoben wurden oder aus anderen Ländern stammen können.";
            break;
        case DescriptionInfoProducts:
            notice = u"Das angezeigte Produkt ist ein Info-Artikel, d.h. die Informationen wurden für ein anderes "
                     u"Land redaktionell bearbeitet.\r\n"
                     u"HINWEIS: Es ist nicht sichergestellt, dass dieser Artikel bei einem lokalen Lieferanten "
                     u"erhältlich ist.";
            break;
        case DescriptionAccessDeniedBecauseOfUserRights:
            notice = u"Diese Funktion kann aufgrund von fehlenden Benutzer-Rechten nicht durchgeführt werden.\r\n"
                     u"Bitte wenden Sie sich an Ihren Administrator, um Ihre Benutzer-Rechte entsprechend "
                     u"anzupassen.";
            break;
        default:
            // An unknown number leaves before the box, which would otherwise appear empty.
            return;
    }
    // The first argument is the owner window; 0 means the box has none.
    platform::win::MessageBox(0, notice, u"HINWEIS", platform::win::MB_OK);
}

// Tries three sources in turn: the library's own table, the system's text for the same number, and
// the general "no description" text. The next one is asked only while the text is still empty.
Text kefGlobal::ErrorMessage(Long pErrorNumber) {
    // Without a language library the error reaches the caller.
    if (!SharedLanguage()) platform::raise(platform::err::ObjectVariableNotSet);
    const Long number = textNumberOf(pErrorNumber);
    // A known code whose language text is empty also falls through to the system's text, just like
    // an unknown code.
    Text text = number != 0 ? LanguageText(number) : Text();
    if (text.empty()) text = GetSystemErrorString(pErrorNumber);
    if (text.empty()) text = LanguageText(NoDescriptionText);
    return text;
}

// Serves both as the second source of ErrorMessage and as a method of its own, which needs no
// language library.
Text kefGlobal::GetSystemErrorString(Long LastErrorValue) {
    return platform::system::systemErrorText(LastErrorValue);
}

}  // namespace vlkGen
