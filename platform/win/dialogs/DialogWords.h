#pragma once
// The words of the dialogs the platform draws itself (the message box's
// buttons, the print, file, entry, font and colour dialogs), in the
// program's language: the language of the process-wide Locale, German
// unless the program switches it. Words a button or label carries keep
// the toolkit's mnemonic mark "_" before their access key.
#include "platform/base/Api.h"
#include "platform/base/text/Text.h"

PLATFORM_API_BEGIN

namespace platform::win {

enum class DialogWord {
    Ok,
    Cancel,
    Yes,
    No,
    Abort,
    Retry,
    Ignore,
    // The print dialog.
    PrintTitle,
    PrintSetupTitle,
    PrintButton,
    Printer,
    PrinterName,
    PrinterType,
    PrinterWhere,
    Paper,
    PaperSize,
    Portrait,
    Landscape,
    PrintRange,
    AllPages,
    Selection,
    Pages,
    PagesFrom,
    PagesTo,
    Copies,
    NumberOfCopies,
    // The file dialogs.
    OpenTitle,
    SaveAsTitle,
    OpenButton,
    SaveButton,
    SelectButton,
    AlreadyExists,
    ReplaceIt,
    // The files layer's questions before it deletes or replaces a file;
    // "%1" stands for the file's name.
    DeleteFileTitle,
    DeleteFileQuestion,
    TrashFileQuestion,
    ReplaceFileTitle,
    ReplaceFileQuestion,
    // The entry dialogs.
    UserName,
    Password,
    // The font and colour dialogs.
    FontTitle,
    ColourTitle,
    Strikeout,
    Underline,
    ColourLabel,
};

// The word in the language of the current Locale (English for every
// language but German).
Text dialogWord(DialogWord word);

// The word without its mnemonic mark, as a title or a heading shows it.
Text plainDialogWord(DialogWord word);

}  // namespace platform::win

PLATFORM_API_END
