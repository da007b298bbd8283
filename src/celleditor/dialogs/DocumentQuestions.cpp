#include "src/celleditor/dialogs/DocumentQuestions.h"

#include <memory>

#include "platform/base/conversion/Conversions.h"
#include "platform/base/conversion/Locale.h"
#include "platform/base/text/Strings.h"
#include "platform/forms/Forms.h"
#include "platform/forms/controls/PictureBox.h"
#include "platform/forms/controls/TextBox.h"
#include "platform/win/messages/Message.h"
#include "src/celleditor/dialogs/EditorDialogs.h"
#include "src/celleditor/dialogs/export/frmVorschau.h"
#include "src/celleditor/dialogs/labels/SaveDialogFields.h"
#include "src/celleditor/dialogs/labels/frmLoadPictograms.h"
#include "src/celleditor/dialogs/labels/frmPrice.h"
#include "src/celleditor/dialogs/labels/frmSaveToEAN.h"
#include "src/celleditor/dialogs/parts/CheckBoxList.h"
#include "src/celleditor/dialogs/parts/WindowServices.h"
#include "src/celleditor/dialogs/scripts/frmScriptError.h"
#include "src/celleditor/model/LibraryServices.h"
#include "src/common/Operation.h"
#include "src/gen/printing/modules/Coordinates.h"
#include "vlkGen/kefGeneric.h"
#include "vlkGen/kefUserInteraction.h"

namespace vlkCellEd::questions {

namespace forms = platform::forms;

namespace {

constexpr char16_t AbortAnswer[] = u"<abort>";

bool isAbort(const Text& answer) { return answer.empty() || platform::equalsNoCase(answer, AbortAnswer); }

}  // namespace

ValueAnswer askPrice(const Text& iShown, Long iCurrencyID) {
    auto dialog = std::make_shared<frmPrice>();
    Long currency = iCurrencyID;
    Text title;
    ValueAnswer answer;
    answer.value = dialog->GetPrice(iShown, currency, title, {});
    answer.cancelled = dialog->CancelPressed;
    dialog->Unload();
    return answer;
}

ValueAnswer askParameter(ParameterKind iKind, const Text& iStart, Long iCurrencyID, const Text& iTitle,
                         const Text& iMessage) {
    auto dialog = std::make_shared<frmPrice>();
    // The window's Tag picks its mode, the field's Tag how it takes input.
    switch (iKind) {
        case ParameterKind::Number:
            dialog->Tag(u"1");
            dialog->txtPrice().Tag(u"& 0 autoselect");
            break;
        case ParameterKind::Amount: dialog->Tag(u"2"); break;
        case ParameterKind::Text:
            dialog->Tag(u"0");
            dialog->txtPrice().Tag(u"autoselect");
            break;
    }
    Long currency = iCurrencyID;
    Text title = iTitle;
    ValueAnswer answer;
    answer.value = dialog->GetPrice(iStart, currency, title, iMessage);
    answer.cancelled = dialog->CancelPressed;
    dialog->Unload();
    return answer;
}

bool showScriptError(const Text& iReport) {
    auto window = std::make_shared<frmScriptError>();
    window->Load();
    window->txtError().Text_(iReport);
    window->Show(forms::vbModal);
    const bool reset = window->Tag() == u"ok";
    window->Unload();
    return reset;
}

void askSaveToEAN(EditorDialogs& iDialogs, const std::function<Text(Long)>& iLanguage, vlk::common::Operation& iOp,
                  SaveDialogFields& ioFields) {
    ioFields.tag = AbortAnswer;
    // A new dialog for every save.
    iDialogs.Release(u"frmSaveToEAN");
    const auto dialog = std::dynamic_pointer_cast<frmSaveToEAN>(iDialogs.Create(u"frmSaveToEAN"));
    if (!dialog) return;
    LibraryServices services;
    iOp.step([&] {
        dialog->mGen = &services.generic();
        dialog->mLanguageText = iLanguage;
        dialog->Load();
    });
    iOp.step([&] {
        const Text* info[] = {&ioFields.name, &ioFields.format, &ioFields.author, &ioFields.priceText};
        for (int i = 0; i < 4; ++i) dialog->txtInfo(platform::Integer(i)).Text_(*info[i]);
        dialog->txtProdSearch().Text_(ioFields.productName);
        dialog->mCurrentProductName = ioFields.currentProductName;
        dialog->chkCurrentProduct().Value(ioFields.currentProduct ? forms::vbChecked : forms::vbUnchecked);
        dialog->chkCurrentProduct().Enabled(ioFields.currentProduct);
    });
    bool ownPrice = false;
    iOp.step([&] {
        forms::CheckBox& box = dialog->chkChangeOwnPrice();
        box.Caption(ioFields.ownPriceCaption);
        box.Enabled(ioFields.ownPriceEnabled);
        ownPrice = ioFields.ownPriceEnabled && dialog->ChangeOwnPriceDefault();
        box.Value(ownPrice ? forms::vbChecked : forms::vbUnchecked);
        dialog->LabelNo(6).Enabled(ownPrice);
    });
    iOp.step([&] {
        CheckBoxList& pools = dialog->cblPools();
        if (ioFields.clearPools) {
            for (Long i = 0; i <= pools.ListUBound(); ++i) pools.Item(i).Value(forms::vbUnchecked);
        }
        dialog->PopulatePools(ioFields.loadedLabelID);
    });
    iOp.step([&] {
        dialog->txtPriceToSave().Enabled(ownPrice);
        dialog->PriceToSave(
            ioFields.currencyID,
            ownPrice ? platform::formatCurrency(ioFields.ownPriceAmount, platform::Locale::english()) : Text());
        dialog->txtCustomerCode().Text_(ioFields.customerCode);
    });
    if (iOp.left()) {
        iDialogs.Release(u"frmSaveToEAN");
        return;
    }
    ioFields.tag.clear();
    iOp.step([&] { dialog->Show(forms::vbModal); });
    iOp.step([&] {
        ioFields.tag = dialog->Tag();
        if (isAbort(ioFields.tag)) return;
        Text* info[] = {&ioFields.name, &ioFields.format, &ioFields.author, &ioFields.priceText};
        for (int i = 0; i < 4; ++i) *info[i] = dialog->txtInfo(platform::Integer(i)).Text_();
        ioFields.currentProduct = dialog->chkCurrentProduct().Value() == forms::vbChecked;
        ioFields.productName = dialog->txtProdSearch().Text_();
        ioFields.ownPrice = dialog->chkChangeOwnPrice().Value() == forms::vbChecked;
        ioFields.saveCustomerCode = dialog->chkSaveCustomerCode().Value() == forms::vbChecked;
        ioFields.customerCode = dialog->txtCustomerCode().Text_();
        ioFields.ownPriceAmount = services.generic().CorrectCur(dialog->PriceToSave());
        ioFields.poolIDs.clear();
        CheckBoxList& pools = dialog->cblPools();
        for (Long i = 0; i <= pools.ListUBound(); ++i) {
            forms::CheckBox& box = pools.Item(i);
            if (box.Value() == forms::vbChecked) ioFields.poolIDs.push_back(box.Tag());
        }
    });
    if (iOp.left() && ioFields.tag.empty()) ioFields.tag = AbortAnswer;
    iDialogs.Release(u"frmSaveToEAN");
}

Long askMessageBox(const Text& iText, Long iStyle, const Text& iTitle, Long iTimeOut) {
    LibraryServices services;
    return services.userInteraction().MessageBox(iText, iStyle, iTitle, iTimeOut);
}

Long defaultMessageAnswer(Long iStyle) {
    const Long defaultBits = iStyle & vlkGen::msgDefaultRetryNo;
    const bool yesNo = (iStyle & vlkGen::msgYesNo) != 0;
    if (defaultBits == vlkGen::msgDefaultAbort) return vlkGen::msgResultAbort;
    if (defaultBits == vlkGen::msgDefaultRetryNo) return yesNo ? vlkGen::msgResultNo : vlkGen::msgResultRetry;
    if (iStyle & vlkGen::msgIgnore) return vlkGen::msgResultIgnore;
    return yesNo ? vlkGen::msgResultYes : vlkGen::msgResultOk;
}

frmLoadPictograms& progressWindow(std::shared_ptr<frmLoadPictograms>& ioWindow) {
    if (!ioWindow) ioWindow = std::make_shared<frmLoadPictograms>();
    return *ioWindow;
}

void showProgress(std::shared_ptr<frmLoadPictograms>& ioWindow, platform::Integer iSteps) {
    frmLoadPictograms& window = progressWindow(ioWindow);
    window.MaxValue(iSteps);
    window.MinValue(0);
    window.SetValue(0);
    window.Show(forms::vbModeless);
    platform::win::DoEvents();
}

void advanceProgress(std::shared_ptr<frmLoadPictograms>& ioWindow, platform::Integer iDone) {
    progressWindow(ioWindow).SetValue(iDone);
}

void closeProgress(std::shared_ptr<frmLoadPictograms>& ioWindow) { progressWindow(ioWindow).Hide(); }

void showPreview(std::shared_ptr<frmVorschau>& ioWindow, Long iViewWidth, Long iViewHeight, bool iModal,
                 const std::function<void(Long iDC)>& iDraw, vlk::common::Operation& iOp) {
    iOp.step([&] {
        if (!ioWindow) ioWindow = std::make_shared<frmVorschau>(hostLanguage());
        ioWindow->Load();
        ioWindow->Cls();
    });
    iOp.step([&] { FitPreviewToPageView(*ioWindow, iViewWidth, iViewHeight); });
    iOp.step([&] {
        ioWindow->picPreview.Cls();
        iDraw(vlkGen::detail::LongFromDc(ioWindow->picPreview.hDC()));
    });
    iOp.step([&] { ioWindow->Show(iModal ? forms::vbModal : forms::vbModeless); });
}

}  // namespace vlkCellEd::questions
