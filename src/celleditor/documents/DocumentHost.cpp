#include "src/celleditor/documents/DocumentHost.h"

#include "src/common/Host.h"
#include "src/common/Operation.h"

namespace vlkCellEd {

DocumentHost::~DocumentHost() = default;

ValueAnswer DocumentHost::AskPrice(const Text& iShown, Long iCurrencyID) {
    return questions::askPrice(iShown, iCurrencyID);
}

ValueAnswer DocumentHost::AskParameter(ParameterKind iKind, const Text& iStart, Long iCurrencyID, const Text& iTitle,
                                       const Text& iMessage) {
    return questions::askParameter(iKind, iStart, iCurrencyID, iTitle, iMessage);
}

bool DocumentHost::ShowScriptError(const Text& iReport) { return questions::showScriptError(iReport); }

void DocumentHost::AskSaveToEAN(SaveDialogFields& ioFields) {
    // The dialog's steps run under the save road's handler, as its own
    // procedure.
    vlk::common::Operation op{u"ctlCellEdit", u"saveDialog", [this] { RaisePleaseTerminate(); }};
    questions::askSaveToEAN(
        Dialogs(), [this](Long iTextID) { return privSenderObjectLaguageGetString(iTextID); }, op, ioFields);
}

Long DocumentHost::AskMessageBox(const Text& iText, Long iStyle, const Text& iTitle, Long iTimeOut) {
    return questions::askMessageBox(iText, iStyle, iTitle, iTimeOut);
}

Long DocumentHost::AskPlainBox(const Text& iText, Long iStyle, const Text& iTitle) {
    return vlk::common::host::messageBox(iText, iTitle.empty() ? Text(u"Veltmark Brindlet") : iTitle, iStyle);
}

void DocumentHost::ShowProgress(platform::Integer iSteps) { questions::showProgress(progressWindow_, iSteps); }

void DocumentHost::AdvanceProgress(platform::Integer iDone) { questions::advanceProgress(progressWindow_, iDone); }

void DocumentHost::CloseProgress() { questions::closeProgress(progressWindow_); }

void DocumentHost::ShowPreview(Long iViewWidth, Long iViewHeight, const std::function<void(Long iDC)>& iDraw) {
    vlk::common::Operation op{u"ctlCellEdit", u"preView", [this] { RaisePleaseTerminate(); }};
    questions::showPreview(previewWindow_, iViewWidth, iViewHeight, BrowserEmbedded(), iDraw, op);
}

}  // namespace vlkCellEd
