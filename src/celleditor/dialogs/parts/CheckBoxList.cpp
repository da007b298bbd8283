// The check-box list on the forms toolkit: box i stands at i box heights
// inside the container, which the scroll bar moves so that the box of its
// value stands at the top.
#include "src/celleditor/dialogs/parts/CheckBoxList.h"

#include <algorithm>

#include "platform/base/conversion/Conversions.h"
#include "platform/base/text/Strings.h"
#include "platform/base/values/Variant.h"
#include "platform/forms/bars/Bars.h"

namespace vlkCellEd {

namespace forms = platform::forms;
using platform::Integer;
using platform::Variant;

namespace {

constexpr char16_t BoxName[] = u"chkCheckBox";
constexpr Long BoxHeight = 255, BoxLeft = 30, ScrollWidth = 255, BoxMargin = 60;
constexpr platform::gdi::OLE_COLOR ListWindowColour = 0x80000005;

// A cell reads as true when it is a number other than 0 or a text the
// runtime reads as true.
bool readsTrue(const Variant& cell) {
    const Text text = platform::Trim(cell.toText());
    if (text.empty()) return false;
    if (platform::IsNumeric(Variant(text))) return platform::CDbl(Variant(text)) != 0;
    return platform::equalsNoCase(text, u"True");
}

}  // namespace

CheckBoxList::CheckBoxList() : UserControl(u"CheckBoxList") {
    BackColor(ListWindowColour);
    Move(0, 0, 3000, 1500);
    fraContainer_ = &add<forms::Frame>(u"fraContainer");
    fraContainer_->BorderStyle(0);
    fraContainer_->BackColor(ListWindowColour);
    fraContainer_->Move(0, 0, 3000 - ScrollWidth, BoxHeight);
    auto& box = add<forms::CheckBox>(BoxName, fraContainer_, 0);
    box.Move(BoxLeft, 0, 3000 - ScrollWidth - BoxMargin, BoxHeight);
    box.BackColor(ListWindowColour);
    vscScroll_ = &add<forms::VScrollBar>(u"vscScroll");
    vscScroll_->Move(3000 - ScrollWidth, 0, ScrollWidth, 1500);
    vscScroll_->Max(0);
    lblEmptyMessage_ = &add<forms::Label>(u"lblEmptyMessage");
    lblEmptyMessage_->Alignment(forms::vbCenter);
    lblEmptyMessage_->BackStyle(forms::vbTransparent);
    lblEmptyMessage_->AutoSize(true);
    lblEmptyMessage_->Visible(false);
}

CheckBoxList::~CheckBoxList() = default;

forms::CheckBox& CheckBoxList::Item(Long iIndex) const {
    return static_cast<forms::CheckBox&>(control(BoxName, Integer(iIndex)));
}

Long CheckBoxList::boxHeight() const { return std::max<Long>(1, Long(Item(0).Height())); }

Long CheckBoxList::ListUBound() const { return vscScroll_->Max(); }

void CheckBoxList::ListUBound(Long iValue) {
    const auto boxes = controlArray(BoxName)->elements();
    const Long height = boxHeight();
    for (Long i = 1; i <= iValue; ++i) {
        try {
            forms::Control* box = nullptr;
            for (forms::Control* b : boxes) {
                if (b->Index() == i) box = b;
            }
            if (!box) box = &LoadElement(BoxName, Integer(i));
            box->Top(float(i * height));
            box->Visible(true);
        } catch (...) {
            // A box that cannot be made or placed is passed over.
        }
    }
    for (forms::Control* b : controlArray(BoxName)->elements()) {
        if (b->Index() > iValue && b->Index() > 0) {
            try {
                UnloadElement(BoxName, b->Index());
            } catch (...) {
            }
        }
    }
    fraContainer_->Height(float((std::max<Long>(iValue, 0) + 1) * height));
    vscScroll_->Max(Integer(std::max<Long>(iValue, 0)));
}

void CheckBoxList::PopulateWithArray(const platform::VArray& iStrArray, Long iCaptionID, Long iValueID, Long iDataID,
                                     Long iToolTipID, Long iRowDisabled, bool iSuppressEmptyEntries) {
    Long last = -1;
    try {
        if (iStrArray.dimensions() >= 1) last = iStrArray.ubound(1);
    } catch (...) {
        last = -1;
    }
    ListUBound(last);
    populating_ = true;
    Long filled = 0;
    bool onlyRowBlank = false;
    for (Long r = 0; r <= last; ++r) {
        auto cell = [&](Long c) { return iStrArray.at({r, c}); };
        const bool blank = iCaptionID >= 0 && platform::Trim(cell(iCaptionID).toText()).empty();
        if (last == 0 && blank) onlyRowBlank = true;
        if (iSuppressEmptyEntries && blank) continue;
        forms::CheckBox& box = Item(r);
        if (iCaptionID >= 0) box.Caption(cell(iCaptionID).toText());
        if (iValueID >= 0) box.Value(readsTrue(cell(iValueID)) ? forms::vbChecked : forms::vbUnchecked);
        if (iDataID >= 0) box.Tag(cell(iDataID).toText());
        if (iToolTipID >= 0) box.ToolTipText(cell(iToolTipID).toText());
        if (iRowDisabled >= 0) box.Enabled(readsTrue(cell(iRowDisabled)));
        ++filled;
    }
    ListUBound(filled);
    populating_ = false;
    const bool empty = last < 0 || filled == 0 || onlyRowBlank;
    if (empty && !emptyMessage_.empty()) {
        lblEmptyMessage_->Caption(emptyMessage_);
        lblEmptyMessage_->Left((ScaleWidth() - lblEmptyMessage_->Width()) / 2);
        lblEmptyMessage_->Top((ScaleHeight() - lblEmptyMessage_->Height()) / 3);
        lblEmptyMessage_->Visible(true);
        fraContainer_->Visible(false);
        vscScroll_->Visible(false);
    } else {
        lblEmptyMessage_->Visible(false);
        fraContainer_->Visible(true);
        vscScroll_->Visible(true);
    }
}

void CheckBoxList::scrollTo() { fraContainer_->Top(float(-Long(vscScroll_->Value()) * boxHeight())); }

void CheckBoxList::Control_Change(forms::Control& sender) {
    if (&sender == vscScroll_) scrollTo();
}

void CheckBoxList::Control_Scroll(forms::Control& sender) {
    if (&sender == vscScroll_) scrollTo();
}

void CheckBoxList::Control_Click(forms::Control& sender) {
    if (sender.Name() != BoxName || populating_ || !CheckChange) return;
    auto& box = static_cast<forms::CheckBox&>(sender);
    CheckChange(Long(box.Index()), box.Value() == forms::vbChecked, box, box.Tag());
}

void CheckBoxList::UserControl_Resize() {
    const float width = std::max<float>(0, ScaleWidth() - ScrollWidth);
    fraContainer_->Width(width);
    vscScroll_->Move(width, 0, ScrollWidth, ScaleHeight());
    for (forms::Control* b : controlArray(BoxName)->elements()) b->Width(std::max<float>(0, width - BoxMargin));
}

}  // namespace vlkCellEd
