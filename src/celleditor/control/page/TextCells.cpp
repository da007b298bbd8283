// Text cells edited in place: each text cell's text control (an element of
// RTF) lies inside its cell view, twice as high, and shows the cell's RTF;
// the user's edits mark the cell dirty so that the model reads the control
// back. The controls' windows are subclassed for WM_PAINT so that the frame
// is drawn over what the control painted.
#include <algorithm>

#include "platform/com/Dispatch.h"
#include "platform/forms/bars/RtfBar.h"
#include "platform/forms/controls/PictureBox.h"
#include "platform/forms/hosted/ObjectWindowControl.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/HandleNumbers.h"
#include "platform/richtext/TextControl.h"
#include "platform/win/messages/Message.h"
#include "platform/win/painting/Paint.h"
#include "platform/win/windows/Window.h"
#include "src/celleditor/control/IgnoringErrors.h"
#include "src/celleditor/control/ctlCellEdit.h"
#include "src/celleditor/model/kefCell.h"
#include "src/celleditor/rtfprinter/RtfControl.h"
#include "src/common/Operation.h"
#include "vlkCellEd/vlkRTFPrinter.h"
#include "vlkGen/kefSubclass.h"

namespace vlkCellEd {

using namespace platform;
using namespace platform::forms;
using vlk::common::Operation;
namespace rt = platform::richtext;

// The events of one element of RTF, passed on with the element's index.
class RtfEventsSink : public rt::TextControlEvents {
public:
    RtfEventsSink(ctlCellEdit& editor, Integer index, const std::shared_ptr<rt::TextControl>& control)
        : editor_(editor), index_(index), control_(control) {}
    // Compared by owner, without taking the control: every sink is asked
    // for each text cell made, and a control has an owner of its own.
    bool serves(const std::shared_ptr<rt::TextControl>& control) const {
        return control && !control_.owner_before(control) && !control.owner_before(control_) && !control_.expired();
    }
    bool expired() const { return control_.expired(); }

    void GotFocus() override { editor_.RTF_GotFocus(index_); }
    void Change() override { editor_.RTF_Change(index_); }
    void KeyDown(Integer& keyCode, Integer& shift) override { editor_.RTF_KeyDown(index_, keyCode, shift); }
    void MouseDown(Integer& button, Integer& shift, Single& x, Single& y) override {
        editor_.RTF_MouseDown(index_, button, shift, x, y);
    }
    void MouseUp(Integer& button, Integer& shift, Single& x, Single& y) override {
        editor_.RTF_MouseUp(index_, button, shift, x, y);
    }
    void Click() override { editor_.RTF_Click(index_); }
    void Error(Integer&, Text&, Long&, Text&, Text&, Long&, bool& cancelDisplay) override {
        if (index_ < 0) editor_.RtfFormater_Error(cancelDisplay);
        else editor_.RTF_Error(index_, cancelDisplay);
    }

private:
    ctlCellEdit& editor_;
    Integer index_;  // -1 for RtfFormater
    std::weak_ptr<rt::TextControl> control_;
};

// The editor as client of the window subclassing: the control paints first,
// then the frame goes over it.
class TextViewFrames : public vlkGen::ISubclass {
public:
    explicit TextViewFrames(ctlCellEdit& editor) : editor_(editor) {}
    vlkGen::EMsgResponse MsgResponse() override { return vlkGen::emrPreprocess; }
    void MsgResponse(vlkGen::EMsgResponse) override {}
    win::LRESULT WindowProc(Long hWnd, Long iMsg, win::WPARAM wParam, win::LPARAM lParam) override {
        return editor_.WindowProc(hWnd, iMsg, Long(wParam), Long(lParam));
    }

private:
    ctlCellEdit& editor_;
};

// The format bar's bullet questions, and its formatting of the current text
// cell, which the model reads back only from a dirty cell.
class FormatBarSink : public kefRTFBarEvents {
public:
    explicit FormatBarSink(ctlCellEdit& editor) : editor_(editor) {}
    void GetBulletState2(bool& state, Long hWnd) override { editor_.kefRTFBar1_GetBulletState2(state, hWnd); }
    void ToggleBulletState2(bool& state, Long hWnd) override { editor_.kefRTFBar1_ToggleBulletState2(state, hWnd); }
    void Formatted(Long hWnd) override {
        Operation op{ctlCellEdit::ClassName, u"kefRTFBar1_Formatted", [this] { editor_.RaisePleaseTerminate(); }};
        op.step([&] {
            if (hWnd == 0 || hWnd != editor_.CurrentTextHandle() || !editor_.CurrentCell()) return;
            kefCell& model = editor_.PageCell();
            const Long cell = model.CellIndex(editor_.CurrentCell(), Text());
            if (cell >= 0 && !model.CellObject(cell).NoManualEdit) model.Dirty(cell, true);
        });
    }

private:
    ctlCellEdit& editor_;
};

TextControlView* ctlCellEdit::rtfView(Long iIndex) {
    return &dynamic_cast<TextControlView&>(control(u"RTF", Integer(iIndex)));
}

void ctlCellEdit::placeTextView(Long iIndex) {
    auto& view = dynamic_cast<PictureBox&>(control(u"picCell", Integer(iIndex)));
    TextControlView* text = rtfView(iIndex);
    text->Move(0, Single(0), view.ScaleWidth(), Single(view.ScaleHeight() * 2));
    // Twice as high for typing, the text still shows only the lines that
    // fit the cell whole, as the print cuts it.
    win::RECT box{};
    win::GetClientRect(view.hWnd(), &box);
    text->textControl().setShownHeight(std::max(0, int(box.bottom - box.top)));
}

void ctlCellEdit::connectRtfEvents(Long iIndex) {
    auto control = iIndex < 0 ? RtfFormaterView->textControlRef() : rtfView(iIndex)->textControlRef();
    // The sinks of unloaded elements serve nothing any more.
    std::erase_if(rtfSinks_, [](const auto& sink) { return sink->expired(); });
    for (const auto& sink : rtfSinks_) {
        if (sink->serves(control)) return;
    }
    auto sink = std::make_shared<RtfEventsSink>(*this, Integer(iIndex), control);
    control->events().connect(sink);
    rtfSinks_.push_back(std::move(sink));
}

void ctlCellEdit::initFormatBar() {
    Operation op{ClassName, u"initFormatBar", [this] { raisePleaseTerminate(); }};
    op.step([&] {
        if (!barSink_) barSink_ = std::make_shared<FormatBarSink>(*this);
        kefRTFBar1->events().connect(barSink_);
    });
    op.step([&] { connectRtfEvents(-1); });
    op.step([&] {
        kefRTFBar1->Visible(false);
        kefRTFBar1->FlatButtons(true);
        kefRTFBar1->Setup();
        kefRTFBar1->ElementGroup(kefRTFBar::GroupFontName, false);
        kefRTFBar1->ElementGroup(512, false);
        kefRTFBar1->ElementGroup(kefRTFBar::GroupBullets, true);
        kefRTFBar1->ElementGroup(64, false);
    });
}

// ---------------------------------------------------------------- the elements

void ctlCellEdit::LoadRTF(Long iIndex) {
    Operation op{ClassName, u"LoadRTF", [this] { raisePleaseTerminate(); }};
    const size_t at = size_t(iIndex);
    op.step([&] {
        if (iIndex < 0) raise(err::SubscriptOutOfRange, Text(ClassName));
        if (rtfTable_.size() <= at) rtfTable_.resize(at + 1, 0);
    });
    if (op.left()) return;
    op.step([&] {
        if (rtfTable_[at] != 0) return;
        // An element loaded already (0 to 15 always) is taken as it is.
        ignoringErrors([&] { LoadElement(u"RTF", Integer(iIndex)); });
        rtfView(iIndex)->Container(&control(u"picCell", Integer(iIndex)));
    });
    op.step([&] { rtfTable_[at] = -1; });
    op.step([&] { connectRtfEvents(iIndex); });
    op.step([&] { rtfView(iIndex)->textControl().setEditMode(designMode_ && !writeMode_ ? rt::kReadOnly : rt::kEditable); });
    op.step([&] {
        if (!framesClient_) framesClient_ = vlkGen::MakeSubclassClient<TextViewFrames>(*this);
        if (!subclass_) subclass_ = std::make_shared<vlkGen::kefSubclass>();
        auto& subclass = static_cast<vlkGen::kefSubclass&>(*subclass_);
        const Long window = Long(rtfView(iIndex)->hWnd());
        if (!subclass.IsAttached(framesClient_, window, win::WM_PAINT))
            subclass.AttachMessage(framesClient_, window, win::WM_PAINT);
    });
}

void ctlCellEdit::applyTextEditModes() {
    const Long mode = designMode_ && !writeMode_ ? rt::kReadOnly : rt::kEditable;
    for (Control* c : allControls()) {
        if (c->Name() == u"RTF" && c->isArrayElement()) static_cast<TextControlView*>(c)->textControl().setEditMode(mode);
    }
}

void ctlCellEdit::UNLoadRTF(Long iIndex, bool iAll) {
    // Every step is passed over on failure: releasing a partly set-up
    // control always completes.
    const size_t at = size_t(iIndex);
    if (iIndex < 0) return;
    ignoringErrors([&] {
        if (rtfTable_.size() <= at) rtfTable_.resize(at + 1, 0);
    });
    ignoringErrors([&] { rtfView(iIndex)->Visible(false); });
    ignoringErrors([&] {
        if (!subclass_ || !framesClient_) return;
        static_cast<vlkGen::kefSubclass&>(*subclass_)
            .DetachMessage(framesClient_, Long(rtfView(iIndex)->hWnd()), win::WM_PAINT);
    });
    ignoringErrors([&] { kefRTFBar1->TextControl(nullptr); });
    ignoringErrors([&] { rtfView(iIndex)->textControl().setText(u""); });
    if (iAll) ignoringErrors([&] { UnloadElement(u"RTF", Integer(iIndex)); });
    ignoringErrors([&] { rtfView(iIndex)->Container(this); });
    ignoringErrors([&] { rtfTable_.at(at) = 0; });
}

ObjectRef ctlCellEdit::mRTF(const Variant& iIndex) {
    ObjectRef result;
    Operation op{ClassName, u"mRTF", [this] { raisePleaseTerminate(); }};
    op.step([&] { result = rtfView(iIndex.toLong())->shared_from_this(); });
    return result;
}

ObjectRef ctlCellEdit::mOrgRTF(const Variant& iIndex) {
    ObjectRef result;
    Operation op{ClassName, u"mOrgRTF", [this] { raisePleaseTerminate(); }};
    op.step([&] { result = rtfView(iIndex.toLong())->shared_from_this(); });
    return result;
}

// ---------------------------------------------------------------- RTF in and out

Text ctlCellEdit::TextRTF(TextControl& iControl) {
    Text result;
    Operation op{ClassName, u"TextRTF", [this] { raisePleaseTerminate(); }};
    op.step([&] {
        auto printer = std::dynamic_pointer_cast<vlkRTFPrinter>(rtfPrinter_);
        result = GetControlRTF(iControl, printer ? printer->TXTextControlMajorVersion : 0);
    });
    return result;
}

void ctlCellEdit::TextRTF(TextControl& iControl, const Text& iRTF) {
    Operation op{ClassName, u"TextRTF", [this] { raisePleaseTerminate(); }};
    auto printer = std::dynamic_pointer_cast<vlkRTFPrinter>(rtfPrinter_);
    const Long version = printer ? printer->TXTextControlMajorVersion : 0;
    op.step([&] { SetControlRTF(iControl, iRTF, version); });
    // A price cell added while the whole page goes to the print list takes
    // the list's price.
    if (!AllToPrintList() || !PriceCellFlag()) return;
    op.step([&] {
        // The price point replaces the text the cell shows, in the cell's
        // own format: the rich text itself would give the price the digits
        // of its control words ("\fs112" and the colour table).
        Text shown = iControl.text();
        iControl.setSelStart(0);
        iControl.setSelLength(-1);
        iControl.setSelText(documents_->ChangePrice(shown));
    });
}

// ---------------------------------------------------------------- the controls' events

void ctlCellEdit::RTF_GotFocus(Integer Index) {
    Operation op{ClassName, u"RTF_GotFocus", [this] { raisePleaseTerminate(); }};
    op.step([&] {
        const Long cell = pageCell_->CellIndex(control(u"picCell", Index).shared_from_this(), Text());
        rtfView(Index)->Enabled(!pageCell_->CellObject(cell).NoManualEdit);
    });
}

void ctlCellEdit::RTF_Change(Integer Index) {
    Operation op{ClassName, u"RTF_Change", [this] { raisePleaseTerminate(); }};
    Long cell = -1;
    bool readOnly = false;
    op.step([&] {
        cell = pageCell_->CellIndex(control(u"picCell", Index).shared_from_this(), Text());
        readOnly = pageCell_->CellObject(cell).NoManualEdit;
    });
    if (op.left() || cell < 0) return;
    if (readOnly) {
        op.step([&] { pageCell_->Value(cell, true, pageCell_->Value(cell)); });
        op.step([&] { pageCell_->RedrawCell(cell, true); });
        op.step([&] { rtfView(Index)->Enabled(false); });
        return;
    }
    // Shown before the cell turns dirty: the bar's bullet question reads a
    // dirty cell back, which would leave no edit for the model to collect.
    op.step([&] { kefRTFBar1->UpdateState(); });
    op.step([&] { pageCell_->Dirty(cell, true); });
    if (designMode_) return;
    rt::TextControl& text = rtfView(Index)->textControl();
    if (!text.text().empty()) return;
    // An emptied cell keeps the formatting of its original content.
    op.step([&] { pageCell_->Value(cell, true, pageCell_->OriginalContent(cell)); });
    op.step([&] { text.setText(u""); });
    op.step([&] { pageCell_->Value(cell, true, text.rtfSelText()); });
}

void ctlCellEdit::RTF_KeyDown(Integer Index, Integer& KeyCode, Integer Shift) {
    Operation op{ClassName, u"RTF_KeyDown", [this] { raisePleaseTerminate(); }};
    rt::TextControl* text = nullptr;
    op.step([&] { text = &rtfView(Index)->textControl(); });
    if (!text) return;
    if (KeyCode == 65 && Shift == vbCtrlMask) {
        op.step([&] {
            text->setSelStart(0);
            text->setSelLength(-1);
            KeyCode = 0;
        });
    } else if (KeyCode == 66 && Shift == vbCtrlMask) {
        op.step([&] {
            const Long cell = pageCell_->CellIndex(control(u"picCell", Index).shared_from_this(), Text());
            if (zzzAddBullet(*text, cell) > 0) pageCell_->Dirty(cell, true);
            KeyCode = 0;
        });
    } else if (KeyCode == 66 && Shift == (vbCtrlMask | vbShiftMask)) {
        op.step([&] {
            KeyCode = 0;
            ObjectRef none;
            Action(u"bulletsettings", none, Text());
        });
    }
    // A read-only control leaves the keys to its cell: they move, size or
    // delete it.
    op.step([&] {
        if (text->editMode() == rt::kReadOnly) Control_KeyDown(control(u"picCell", Index), KeyCode, Shift);
    });
    // Caret keys move the selection only after this event.
    if (KeyCode >= win::VK_PRIOR && KeyCode <= win::VK_DOWN) op.step([&] { kefRTFBar1->UpdateStateSoon(); });
}

void ctlCellEdit::RTF_MouseDown(Integer Index, Integer Button, Integer Shift, Single X, Single Y) {
    Operation op{ClassName, u"RTF_MouseDown", [this] { raisePleaseTerminate(); }};
    op.step([&] { picCell_MouseDown(Index, Button, Shift, X, Y); });
}

void ctlCellEdit::RTF_MouseUp(Integer Index, Integer Button, Integer Shift, Single X, Single Y) {
    Operation op{ClassName, u"RTF_MouseUp", [this] { raisePleaseTerminate(); }};
    op.step([&] { picCell_MouseUp(Index, Button, Shift, X, Y); });
    op.step([&] { kefRTFBar1->UpdateState(); });
}

void ctlCellEdit::RTF_Click(Integer Index) {
    Operation op{ClassName, u"RTF_Click", [this] { raisePleaseTerminate(); }};
    op.step([&] { CellDive(control(u"picCell", Index).shared_from_this()); });
}

void ctlCellEdit::RTF_Error(Integer /*Index*/, bool& CancelDisplay) { CancelDisplay = true; }
void ctlCellEdit::RtfFormater_Error(bool& CancelDisplay) { CancelDisplay = true; }

// ---------------------------------------------------------------- frames

Long ctlCellEdit::WindowProc(Long hWnd, Long iMsg, Long /*wParam*/, Long /*lParam*/) {
    if (iMsg == Long(win::WM_PAINT) && (designMode_ || framesShown_)) PaintBorder(hWnd, 0);
    return 0;
}

void ctlCellEdit::PaintBorder(Long iWnd, Long iDC) {
    Operation op{ClassName, u"PaintBorder", [this] { raisePleaseTerminate(); }};
    const win::HWND window = win::HWND(iWnd);
    gdi::HDC dc = gdi::dcFromHandle(iDC);
    gdi::HDC own = nullptr;
    op.step([&] {
        if (!dc) dc = own = win::GetDC(window);
    });
    gdi::RECT r{};
    op.step([&] {
        const Text className = win::GetClassName(window).substr(0, 200);
        win::GetClientRect(window, &r);
        // The text view is twice as high as its cell view: the frame follows
        // the cell view.
        if (className == rt::kTextControlClass) {
            gdi::RECT parent{};
            win::GetClientRect(win::GetParent(window), &parent);
            r.bottom = parent.bottom - 2;
        }
    });
    op.step([&] {
        if (!dc) return;
        const gdi::POINT outline[] = {{r.left, r.top},
                                      {r.right - 1, r.top},
                                      {r.right - 1, r.bottom - 1},
                                      {r.left, r.bottom - 1},
                                      {r.left, r.top}};
        gdi::Polyline(dc, outline, 5);
    });
    if (own) win::ReleaseDC(window, own);
}

void ctlCellEdit::CtrlBorderAll() {
    Operation op{ClassName, u"CtrlBorderAll", [this] { raisePleaseTerminate(); }};
    if (!pageCell_) return;
    pageCell_->setInternalBatch(true);
    for (Control* c : allControls()) {
        if (c->Name() != u"RTF" || !c->isArrayElement()) continue;
        op.step([&] { c->Refresh(); });
    }
    pageCell_->setInternalBatch(false);
}

// ---------------------------------------------------------------- the format bar

void ctlCellEdit::formatLeiste(bool iOn) {
    Operation op{ClassName, u"formatLeiste", [this] { raisePleaseTerminate(); }};
    if (state_.LoadingLabel) return;
    op.step([&] {
        if (!currentCell_) {
            kefRTFBar1->TextControl(nullptr);
            return;
        }
        const Long cell = pageCell_ ? pageCell_->CellIndex(currentCell_, Text()) : -1;
        if (iOn && cell >= 0 && pageCell_->TypeID(cell) == idTxt) {
            TextControlView* view = rtfView(com::invoke(currentCell_, u"Index", com::VbGet).toLong());
            view->Visible(true);
            kefRTFBar1->TextControl(view->textControlRef());
        } else {
            kefRTFBar1->TextControl(nullptr);
        }
    });
}

// ---------------------------------------------------------------- cell sets

void ctlCellEdit::resetTextSource(Long iCellIndex) {
    const Long index = com::invoke(pageCell_->Control(iCellIndex), u"Index", com::VbGet).toLong();
    rt::TextControl& text = rtfView(index)->textControl();
    const win::HWND window = text.hWnd();
    const win::LRESULT format = win::SendMessage(window, rt::TCM_GETFORMAT, 0, 0);
    text.setSelStart(0);
    text.setSelLength(-1);
    text.setSelText(u"Text:");
    win::SendMessage(window, rt::TCM_SETFORMAT, win::WPARAM(format), 0);
    // Member calls raise no Change: the model reads the control back only
    // from a dirty cell.
    pageCell_->Dirty(iCellIndex, true);
}

}  // namespace vlkCellEd
