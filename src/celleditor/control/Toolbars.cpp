// The main button bar (its set-up and its clicks, which run editor
// commands) and the context bar that follows the current cell.
#include <cmath>

#include "platform/base/Strings.h"
#include "platform/forms/ComboBox.h"
#include "platform/forms/ImageList.h"
#include "platform/forms/PictureBox.h"
#include "platform/forms/RtfBar.h"
#include "platform/win/Message.h"
#include "platform/win/Window.h"
#include "src/celleditor/control/BarClickSink.h"
#include "src/celleditor/control/IgnoringErrors.h"
#include "src/celleditor/control/ctlCellEdit.h"
#include "src/celleditor/model/UserRights.h"
#include "src/celleditor/model/kefCell.h"
#include "src/common/Operation.h"
#include "vlkCellEd/CellControl.h"
#include "vlkGen/kefCoolBar.h"
#include "vlkRights/RightsEnums.h"

namespace vlkCellEd {

using namespace platform;
using namespace platform::forms;
using vlk::common::Operation;

namespace {

Long windowHeight(const Control& c) {
    win::RECT r{};
    win::GetWindowRect(c.hWnd(), &r);
    return r.bottom - r.top;
}

}  // namespace

void ctlCellEdit::initMainBar() {
    Operation op{ClassName, u"initToolBars", [this] { raisePleaseTerminate(); }};
    auto bar = mainBar();
    if (!bar) return;
    op.step([&] {
        bar->PaintSolid = true;
        bar->Setup(picToolbar->shared_from_this(), imlToolbar->shared_from_this());
        bar->AutoShrink = true;
        bar->RePaintBar();
    });
    op.step([&] { bar->ButtonHidden(Variant(Text(u"layout1")), true); });
    op.step([&] { bar->AddButton(u"-Zoom:", 0, 0, u"rezoom", Long(intptr_t(cmbPageZoom->hWnd()))); });
    op.step([&] { bar->AddButton(privSenderObjectLaguageGetString(3249), 1, 0, u"layout", 0, 8); });
    op.step([&] {
        bar->ButtonHidden(Variant(Text(u"exporttopicture")), false);
        const bool write = UserHoldsRight(vlkRights::RightCellEditorPlugIn, vlkRights::AccessWrite) ||
                           UserHoldsRight(vlkRights::RightSaveLabelTemplates, vlkRights::AccessWrite);
        bar->ButtonHidden(Variant(Text(u"page save : menu")), !write);
    });
    op.step([&] { bar->AddButton(u"AllToPrintList", 0, 0, u"AllToPrintList", 0, 4); });
    op.step([&] {
        if (!mainBarSink_) mainBarSink_ = std::make_shared<BarClickSink>(*this, &ctlCellEdit::Toolbar1_ButtonClick);
        bar->events().connect(mainBarSink_);
    });
    op.step([&] { win::DoEvents(); });
}

// A click while the command of an earlier one still runs (from a message
// box of it, say) is dropped: the bar would run commands inside each other.
void ctlCellEdit::Toolbar1_ButtonClick(Long& /*Index*/, Long& /*State*/, Text& Command) {
    if (mainBarBusy_) {
        ++mainBarClicksIgnored_;
        return;
    }
    mainBarBusy_ = true;
    struct Release {
        bool& flag;
        ~Release() { flag = false; }
    } release{mainBarBusy_};
    Operation op{ClassName, u"Toolbar1_ButtonClick", [this] { raisePleaseTerminate(); }};
    const Text command = Command;
    ObjectRef none;
    op.step([&] { Action(command, none, Text()); });
}

void ctlCellEdit::ShowToolBar() {
    Operation op{ClassName, u"ShowToolBar", [this] { raisePleaseTerminate(); }};
    Long kind = 9;
    op.step([&] {
        if (!currentCell_) return;
        const Long index = pageCell_ ? pageCell_->CellIndex(currentCell_, Text()) : -1;
        kind = index >= 0 ? pageCell_->TypeID(index) : 0;
    });
    const Long last = designMode_ ? 9 : 8;
    auto box = [&](Long i) -> Control* {
        for (Control* c : allControls())
            if (c->Name() == u"picTB3" && c->isArrayElement() && c->Index() == i) return c;
        return nullptr;
    };
    op.step([&] {
        if (Control* page = box(9)) page->Visible(false);
    });
    if (kind == idTxt) {
        op.step([&] {
            for (Long i = 0; i <= last; ++i)
                if (Control* c = box(i)) c->Visible(false);
        });
        op.step([&] { kefRTFBar1->Visible(true); });
    } else {
        op.step([&] { kefRTFBar1->Visible(false); });
        op.step([&] {
            for (Long i = 0; i <= last; ++i)
                if (Control* c = box(i)) c->Visible(i == kind);
        });
    }
    op.step([&] {
        auto tools = std::dynamic_pointer_cast<vlkGen::kefCoolBar>(toolbars_[1]);
        if (!tools) return;
        tools->PosOffsetLeft = windowHeight(*picToolbar) + windowHeight(*kefRTFBar1);
        tools->RePaintBar();
    });
}

}  // namespace vlkCellEd
