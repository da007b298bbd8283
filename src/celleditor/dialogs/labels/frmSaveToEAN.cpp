// The save dialog on the forms toolkit. Its text boxes are input controls of
// the shared manager while it is loaded (the price box an amount with the
// currency's sign); the pools come from the server into a check-box list.
#include "src/celleditor/dialogs/labels/frmSaveToEAN.h"

#include "platform/base/conversion/Conversions.h"
#include "platform/base/values/Variant.h"
#include "platform/forms/controls/TextBox.h"
#include "src/celleditor/dialogs/parts/CheckBoxList.h"
#include "src/celleditor/dialogs/parts/DialogLayout.h"
#include "src/celleditor/dialogs/parts/DialogParts.h"
#include "src/celleditor/dialogs/parts/WindowServices.h"
#include "src/celleditor/model/ServerCall.h"
#include "src/celleditor/model/kefCellEdModule.h"
#include "src/common/Operation.h"
#include "vlkGen/kefControl.h"
#include "vlkGen/kefGeneric.h"
#include "vlkGen/kefGlobal.h"
#include "vlkGen/kefWindow.h"
#include "vlkGen/zofStruc.h"

namespace vlkCellEd {

namespace forms = platform::forms;
using platform::Integer;
using platform::Variant;
using vlk::common::Operation;

using dialogparts::inputControls;
using dialogparts::objectOf;

namespace {

constexpr char16_t FormName[] = u"frmSaveToEAN";
constexpr char16_t AbortTag[] = u"<abort>";
constexpr char16_t NoPoolMessage[] = u"kein Pool definiert";
constexpr platform::gdi::OLE_COLOR Grey = 0xE0E0E0, White = 0xFFFFFF, Black = 0x000000;
// The system colours of the etched separators.
constexpr platform::gdi::OLE_COLOR InactiveTitle = 0x80000003, WindowWhite = 0x80000005;
// The group frames' captions are blanks: their check boxes stand in for them.
constexpr char16_t GroupCaption[] = u"                                                  ";

}  // namespace

frmSaveToEAN::frmSaveToEAN() : Form(FormName) {
    Caption(u"Preisschild speichern");
    BorderStyle(forms::vbFixedDialog);
    MinButton(false);
    MaxButton(false);
    ShowInTaskbar(false);
    StartUpPosition(forms::vbStartUpOwner);
    BackColor(Grey);
    Width(6690);
    Height(6375);
    // Tab order follows creation: the name first, the buttons last.
    auto label = [&](const Text& name, const Text& text, float left, float top, float width) -> forms::Label& {
        auto& l = add<forms::Label>(name);
        l.Move(left, top, width, 255);
        l.BackStyle(forms::vbTransparent);
        l.Caption(text);
        return l;
    };
    auto box = [&](Integer index, const Text& tag, float top) -> forms::TextBox& {
        auto& b = add<forms::TextBox>(u"txtInfo", nullptr, index);
        b.Move(1800, top, 4560, 315);
        b.Tag(tag);
        return b;
    };
    label(u"Label1", u"&Bezeichnung:", 120, 180, 1600);
    box(0, u"autoselectold", 120);
    label(u"Label2", u"&Format:", 120, 570, 1600);
    box(1, u"", 510);
    for (Integer i : {2, 3}) {
        auto& l = label(u"Label" + platform::CStr(Long(i + 1)), i == 2 ? u"A&utor:" : u"&Preis:", 120, 900, 1600);
        l.Visible(false);
        l.Enabled(false);
        auto& b = box(i, u"", 900);
        b.Visible(false);
        b.Enabled(false);
        if (i == 3) b.Alignment(forms::vbRightJustify);
    }

    auto group = [&](const Text& name, float top) {
        auto& f = add<forms::Frame>(name);
        f.Move(120, top, 6360, 810);
        f.Caption(GroupCaption);
        f.BackColor(Grey);
        f.TabStop(false);
    };
    auto check = [&](const Text& name, const Text& text, float top) -> forms::CheckBox& {
        auto& c = add<forms::CheckBox>(name);
        c.Move(240, top, 4200, 255);
        c.Caption(text);
        c.BackColor(Grey);
        c.Value(forms::vbChecked);
        return c;
    };
    group(u"Frame1", 1020);
    check(u"chkCurrentProduct", u"Preisschild &zum aktuellen Artikel speichern", 1005);
    label(u"Label5", u"A&rtikelbezeichnung :", 240, 1440, 1560).Enabled(false);
    auto& product = add<forms::TextBox>(u"txtProdSearch");
    product.Move(1800, 1380, 3240, 315);
    product.Tag(u"autoselect");
    product.Enabled(false);
    auto& search = add<forms::CommandButton>(u"cmdProdSearch");
    search.Move(5160, 1380, 1200, 315);
    search.Caption(u"S&uchen...");
    search.Visible(false);
    search.Enabled(false);

    group(u"Frame2", 1980);
    check(u"chkChangeOwnPrice", u"&Eigenen Preis anpassen", 1965);
    label(u"Label6", u"Preis speichern :", 240, 2400, 1560);
    auto& price = add<forms::TextBox>(u"txtPriceToSave");
    price.Move(1800, 2340, 1800, 315);
    price.Alignment(forms::vbRightJustify);
    price.Tag(u"w \u20AC autoselect");

    group(u"Frame3", 2940);
    check(u"chkSaveCustomerCode", u"&Kundennummer speichern", 2925);
    label(u"Label7", u"Kundennummer:", 240, 3360, 1560);
    auto& code = add<forms::TextBox>(u"txtCustomerCode");
    code.Move(1800, 3300, 1800, 315);
    code.Alignment(forms::vbRightJustify);
    code.Tag(u"autoselect");

    label(u"lblPriceTagPools", u"Preisschild-Pools:", 120, 3900, 3000);
    auto& pools = add<CheckBoxList>(u"cblPools");
    pools.Move(120, 4170, 6360, 1200);

    // Etched separators above the buttons: a dark line over a white one.
    for (int i = 0; i < 2; ++i) {
        auto& line = add<forms::Label>(i == 0 ? u"linEtchDark" : u"linEtchLight");
        line.Move(120, float(5475 + 15 * i), 6360, 15);
        line.BackColor(i == 0 ? InactiveTitle : WindowWhite);
    }

    auto& save = add<forms::CommandButton>(u"cmdAction", nullptr, 0);
    save.Move(3600, 5640, 1395, 375);
    save.Caption(u"Schild &speichern");
    save.Default(true);
    auto& cancel = add<forms::CommandButton>(u"cmdAction", nullptr, 1);
    cancel.Move(5085, 5640, 1395, 375);
    cancel.Caption(u"&Abbrechen");
    cancel.Cancel(true);
    built_ = true;
}

frmSaveToEAN::~frmSaveToEAN() { unloadAtEnd(*this); }

forms::TextBox& frmSaveToEAN::txtInfo(Integer i) const { return static_cast<forms::TextBox&>(control(u"txtInfo", i)); }
forms::Label& frmSaveToEAN::LabelNo(Integer n) const {
    return static_cast<forms::Label&>(control(u"Label" + platform::CStr(Long(n))));
}
forms::CheckBox& frmSaveToEAN::chkCurrentProduct() const {
    return static_cast<forms::CheckBox&>(control(u"chkCurrentProduct"));
}
forms::TextBox& frmSaveToEAN::txtProdSearch() const { return static_cast<forms::TextBox&>(control(u"txtProdSearch")); }
forms::CommandButton& frmSaveToEAN::cmdProdSearch() const {
    return static_cast<forms::CommandButton&>(control(u"cmdProdSearch"));
}
forms::CheckBox& frmSaveToEAN::chkChangeOwnPrice() const {
    return static_cast<forms::CheckBox&>(control(u"chkChangeOwnPrice"));
}
forms::TextBox& frmSaveToEAN::txtPriceToSave() const {
    return static_cast<forms::TextBox&>(control(u"txtPriceToSave"));
}
forms::CheckBox& frmSaveToEAN::chkSaveCustomerCode() const {
    return static_cast<forms::CheckBox&>(control(u"chkSaveCustomerCode"));
}
forms::TextBox& frmSaveToEAN::txtCustomerCode() const {
    return static_cast<forms::TextBox&>(control(u"txtCustomerCode"));
}
forms::Label& frmSaveToEAN::lblPriceTagPools() const { return static_cast<forms::Label&>(control(u"lblPriceTagPools")); }
CheckBoxList& frmSaveToEAN::cblPools() const { return static_cast<CheckBoxList&>(control(u"cblPools")); }
forms::CommandButton& frmSaveToEAN::cmdAction(Integer i) const {
    return static_cast<forms::CommandButton&>(control(u"cmdAction", i));
}

vlkGen::kefGeneric& frmSaveToEAN::gen() { return mGen ? *mGen : services_.generic(); }

void frmSaveToEAN::caption(forms::Control& control, Long textID) {
    if (!mLanguageText) return;
    const Text text = mLanguageText(textID);
    if (!text.empty()) control.Caption(text);
}

void frmSaveToEAN::Form_Load() {
    Operation op{FormName, u"Form_Load"};
    op.step([&] {
        caption(*this, 3098);
        caption(chkChangeOwnPrice(), 3099);
        caption(cmdAction(0), 3101);
        caption(cmdAction(1), 3100);
        caption(cmdProdSearch(), 3102);
        caption(chkCurrentProduct(), 3103);
        caption(LabelNo(5), 3104);
        for (Integer n = 1; n <= 4; ++n) caption(LabelNo(n), 3104 + n);
    });
    op.step([&] {
        chkChangeOwnPrice().Value(ChangeOwnPriceDefault() ? forms::vbChecked : forms::vbUnchecked);
        ownPriceChanged();
    });
    op.step([&] {
        if (const auto manager = inputControls()) {
            manager->AddAll(shared_from_this());
            registered_ = true;
        }
    });
    op.step([&] {
        const auto window = windowServices();
        const auto global = GenGlobal();
        if (window && global) window->CenterForm(Long(hWnd()), global->GenericHWnd(u"MainWindow"));
    });
    op.step([&] { cblPools().EmptyMessage(NoPoolMessage); });
    // Loaded before it shows, the name box gets the focus as the first in
    // the tab order.
    op.step([&] {
        if (Visible()) txtInfo(0).SetFocus();
    });
}

void frmSaveToEAN::Form_Unload(Integer& /*Cancel*/) {
    Operation op{FormName, u"Form_Unload"};
    // Unregistered on every way out, the close box and the caller's unload
    // alike: the manager must not keep windows that are gone.
    op.step([&] {
        if (!registered_) return;
        registered_ = false;
        const auto self = weak_from_this().lock();
        if (!self) return;
        if (const auto manager = inputControls()) manager->RemoveAllInput(self);
    });
}

bool frmSaveToEAN::ChangeOwnPriceDefault() {
    bool result = false;
    Operation op{FormName, u"ChangeOwnPriceDefault"};
    op.step([&] {
        // A failed question (no reply) never ticks the own price.
        const Text answer = callDataServer(u"property private ChangeOwnPriceDefault");
        result = !answer.empty() && gen().CorrectBool(answer);
    });
    return result;
}

void frmSaveToEAN::PopulatePools(Long iOriginalID) {
    Operation op{FormName, u"PopulatePools"};
    platform::VArray table;
    op.step([&] {
        Text answer = callDataServer(u"pricetagpools " + platform::CStr(iOriginalID));
        if (answer.empty()) return;
        Text names = u"PriceTagPoolName PriceTagPoolID ShareAll ShareExplicitly";
        Variant rows = services_.struc().recarray(answer, names);
        if (rows.isArray()) table = rows.array();
    });
    op.step([&] {
        CheckBoxList& list = cblPools();
        list.PopulateWithArray(table, 0, 2, 1, -1, 3, true);
        // The server closes its list with an empty row.
        const Long last = list.ListUBound();
        if (list.Item(last).Caption().empty()) list.ListUBound(last - 1);
    });
}

void frmSaveToEAN::PriceToSave(Long iCurrencyID, const Text& iValue) {
    Operation op{FormName, u"PriceToSave"};
    const auto manager = inputControls();
    op.step([&] {
        if (manager) manager->CurrencyID(objectOf(txtPriceToSave()), iCurrencyID);
    });
    op.step([&] {
        if (manager && !iValue.empty()) manager->TXTBoxValue(objectOf(txtPriceToSave()), iValue);
        else txtPriceToSave().Text_(iValue);
    });
}

Text frmSaveToEAN::PriceToSave() {
    Text value;
    Operation op{FormName, u"PriceToSave"};
    op.step([&] {
        const auto manager = inputControls();
        value = manager ? manager->TXTBoxValue(objectOf(txtPriceToSave())) : txtPriceToSave().Text_();
    });
    return value;
}

void frmSaveToEAN::currentProductChanged() {
    Operation op{FormName, u"chkCurrentProduct_Click"};
    const bool ticked = chkCurrentProduct().Value() == forms::vbChecked;
    op.step([&] {
        forms::TextBox& product = txtProdSearch();
        product.ForeColor(ticked ? White : Black);
        // Without the current product the user names the product: the box
        // opens for typing.
        product.Enabled(!ticked);
        LabelNo(5).Enabled(!ticked);
        product.Text_(ticked ? mCurrentProductName : Text());
        if (!ticked && Visible()) product.SetFocus();
    });
    op.step([&] {
        chkChangeOwnPrice().Value(ticked && ChangeOwnPriceDefault() ? forms::vbChecked : forms::vbUnchecked);
        chkChangeOwnPrice().Enabled(ticked);
        ownPriceChanged();
    });
}

void frmSaveToEAN::ownPriceChanged() {
    const bool ticked = chkChangeOwnPrice().Value() == forms::vbChecked;
    LabelNo(6).Enabled(ticked);
    txtPriceToSave().Enabled(ticked);
}

void frmSaveToEAN::Control_Click(forms::Control& sender) {
    if (!built_) return;
    const Text& name = sender.Name();
    if (name == u"chkCurrentProduct") {
        currentProductChanged();
    } else if (name == u"chkChangeOwnPrice") {
        Operation op{FormName, u"chkChangeOwnPrice_Click"};
        op.step([&] { ownPriceChanged(); });
    } else if (name == u"cmdAction") {
        Operation op{FormName, u"cmdAction_Click"};
        op.step([&] {
            Tag(sender.Index() == 0 ? txtInfo(0).Text_() : Text(AbortTag));
            // An empty name leaves the dialog open.
            if (!Tag().empty()) Hide();
        });
    }
}

void frmSaveToEAN::Control_LostFocus(forms::Control& sender) {
    if (sender.Name() != u"txtPriceToSave") return;
    Operation op{FormName, u"txtPriceToSave_Validate"};
    op.step([&] {
        if (gen().CorrectDBL(txtPriceToSave().Text_()) == 0) txtPriceToSave().Text_(u"0");
    });
}

}  // namespace vlkCellEd
