#pragma once
// A refusal or a loss on the label road (a price that is no number, a line
// that fits no cell, a label that must not be printed): shown in a box
// outside silent mode and kept, in every mode, in the refusals of the
// host's series that the editor question "getlasterror" lists
// (EditorState::SeriesRefusals).
#include <cstddef>
#include <initializer_list>
#include <vector>

#include "src/celleditor/model/TestVisible.h"
#include "vlkCellEd/Api.h"

namespace vlkCellEd {

class DocumentHost;
struct EditorState;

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
inline constexpr Long kTextTextCut = 4755;             // a text cell's text does not fit it whole
inline constexpr Long kTextFileMissing = 4760;         // a silent load of a label file that is not there
// A host's silent series neither prints, exports nor stores a label...
inline constexpr Long kTextLabelEmpty = 4761;          // ...without cells
inline constexpr Long kTextProductUnknown = 4762;      // ...of a product the server does not know
inline constexpr Long kTextPlaceholder = 4763;         // ...with a text cell still showing "Text:"
inline constexpr Long kTextNoPrice = 4764;             // ...whose price cell would show 0
inline constexpr Long kTextBarcodeWithheld = 4765;     // ...with a barcode its symbology cannot carry
inline constexpr Long kTextPriceOtherCurrency = 4766;  // "setprice" with a price word of another currency
inline constexpr Long kTextPriceNegative = 4767;       // "setprice" with a negative price
inline constexpr Long kTextScriptFailed = 4768;        // a script error in a silent series
inline constexpr Long kTextPictureMissing = 4769;      // a picture file a silent print goes on without
inline constexpr Long kTextExportChecks = 4770;        // the export dialog's check failed in silent mode

// Records language text iTextID, each "[*]" replaced by the next insert, as
// the series' next refusal and shows it (a warning box captioned
// "Veltmark Brindlet") unless the state is silent. Answers the message.
VLKCELLED_TEST_VISIBLE Text Refuse(DocumentHost& iHost, EditorState& iState, Long iTextID,
                                   std::initializer_list<Text> iInserts = {}, bool iShowBox = true);

// Records one refusal of text iTextID for each insert, in order, and shows
// them together in one box unless the state is silent.
VLKCELLED_TEST_VISIBLE void RefuseEach(DocumentHost& iHost, EditorState& iState, Long iTextID,
                                       const std::vector<Text>& iInserts);

// Whether a label file or stored label was refused (missing or unreadable)
// since the series had iRefusalsBefore refusals.
VLKCELLED_TEST_VISIBLE bool OpenRefused(const EditorState& iState, size_t iRefusalsBefore);

}  // namespace vlkCellEd
