#pragma once
// The questions a label document puts to its user, asked as the editor asks
// them: each opens its window or box, waits until the user has left it and
// hands back the answer. The document's host port (DocumentHost) answers
// with these unless nobody sits at the host; the documents themselves make
// none of these windows.
#include <functional>
#include <memory>

#include "platform/base/values/Values.h"
#include "src/celleditor/model/TestVisible.h"

namespace vlk::common {
class Operation;
}

namespace vlkCellEd {

using platform::Long;
using platform::Text;

class EditorDialogs;
class frmLoadPictograms;
class frmVorschau;
struct SaveDialogFields;

// What the user typed into a window of one value, or that they cancelled.
struct ValueAnswer {
    Text value;
    bool cancelled = true;
};

// A page script's parameter by the end of its key: a free text, a number
// ("&]") or an amount of money ("$]").
enum class ParameterKind { Text, Number, Amount };

namespace questions {

// The price window over iShown in the currency iCurrencyID: the price typed
// in the user's notation ("0" for nothing).
VLKCELLED_TEST_VISIBLE ValueAnswer askPrice(const Text& iShown, Long iCurrencyID);
// The same window over a parameter's value of kind iKind, starting from
// iStart (an amount in the currency iCurrencyID), captioned iTitle;
// iMessage holds the explanation and, after a "|", the field's label.
VLKCELLED_TEST_VISIBLE ValueAnswer askParameter(ParameterKind iKind, const Text& iStart, Long iCurrencyID,
                                                const Text& iTitle, const Text& iMessage);
// The script error window with the report; true when the user chose OK.
VLKCELLED_TEST_VISIBLE bool showScriptError(const Text& iReport);
// The save dialog (the host's "frmSaveToEAN", made anew) filled from
// ioFields and read back into them once closed; tag "<abort>" when the
// dialog could not be had or was left. Each part runs as a step of iOp;
// iLanguage gives the numbered captions.
VLKCELLED_TEST_VISIBLE void askSaveToEAN(EditorDialogs& iDialogs, const std::function<Text(Long)>& iLanguage,
                                         vlk::common::Operation& iOp, SaveDialogFields& ioFields);
// The library's message box: iText under iTitle, buttons and icon by the
// library's box styles (vlkGen::msg…), closing by itself after iTimeOut
// seconds (0: never); the button pressed (vlkGen::msgResult…).
VLKCELLED_TEST_VISIBLE Long askMessageBox(const Text& iText, Long iStyle, const Text& iTitle, Long iTimeOut);
// The answer of a box nobody presses a button of: its default button's.
VLKCELLED_TEST_VISIBLE Long defaultMessageAnswer(Long iStyle);

// The progress window of placing pictograms on the panel, kept in ioWindow
// and made there on first use.
VLKCELLED_TEST_VISIBLE frmLoadPictograms& progressWindow(std::shared_ptr<frmLoadPictograms>& ioWindow);
// Shown without holding up its caller at 0 of iSteps; moved to iDone;
// hidden. Each lets pending window messages be handled.
VLKCELLED_TEST_VISIBLE void showProgress(std::shared_ptr<frmLoadPictograms>& ioWindow, platform::Integer iSteps);
VLKCELLED_TEST_VISIBLE void advanceProgress(std::shared_ptr<frmLoadPictograms>& ioWindow, platform::Integer iDone);
VLKCELLED_TEST_VISIBLE void closeProgress(std::shared_ptr<frmLoadPictograms>& ioWindow);

// The preview window, kept in ioWindow and made there on first use: fitted
// to a page view of iViewWidth x iViewHeight and cleared, the page drawn
// into its picture's device context by iDraw, then shown, modally when
// iModal, else without holding up its caller. Each part runs as a step of
// iOp.
VLKCELLED_TEST_VISIBLE void showPreview(std::shared_ptr<frmVorschau>& ioWindow, Long iViewWidth, Long iViewHeight,
                                        bool iModal, const std::function<void(Long iDC)>& iDraw,
                                        vlk::common::Operation& iOp);

}  // namespace questions

}  // namespace vlkCellEd
