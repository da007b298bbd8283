#pragma once
// A refusal or a loss on the label road (a price that is no number, a line
// that fits no cell, a label that must not be printed): shown in a box
// outside silent mode and kept, in every mode, for the host's editor
// question "getlasterror" (EditorState::Refusal).
#include <initializer_list>

#include "src/celleditor/model/TestVisible.h"
#include "vlkCellEd/Api.h"

namespace vlkCellEd {

class IEditorControl;

// Texts of the refusals, in both language tables.
inline constexpr Long kTextFeatureLineLost = 4741;     // a feature line fits no feature cell
inline constexpr Long kTextPriceNoNumber = 4742;       // "setprice" with a price that is no number
inline constexpr Long kTextPrintWithoutPrice = 4743;   // a price cell prints a price of 0
inline constexpr Long kTextParameterNoNumber = 4744;   // a script parameter that is no number
inline constexpr Long kTextSaveFailed = 3056;          // the server did not store the label
inline constexpr Long kTextLabelRefused = 4708;        // a label document that cannot be read
inline constexpr Long kTextFileExists = 4750;          // a silent save onto an existing file
inline constexpr Long kTextLoadFailed = 4751;          // print, export or save of a page whose load failed
inline constexpr Long kTextBarcodeUncodable = 4752;    // a barcode cell whose code cannot be drawn
inline constexpr Long kTextExportFailed = 4753;        // the picture export wrote no file
inline constexpr Long kTextProfileNameTaken = 4754;    // an export profile named like an editor setting

// Records language text iTextID, each "[*]" replaced by the next insert, as
// the question's last refusal and shows it (a warning box captioned
// "Veltmark Brindlet") unless the editor is silent. Answers the message.
VLKCELLED_TEST_VISIBLE Text Refuse(IEditorControl& iEditor, Long iTextID, std::initializer_list<Text> iInserts = {},
                                   bool iShowBox = true);

}  // namespace vlkCellEd
