#include "src/gen/ui/interaction/frmMessageIncremental.h"

#include <cstdlib>

#include "platform/forms/lists/ComboBox.h"
#include "platform/forms/lists/ListBox.h"
#include "src/gen/core/modGeneric.h"
#include "src/gen/ports/SharedObjects.h"
#include "vlkGen/kefUserInteraction.h"
#include "vlkGen/kefWindow.h"

namespace vlkGen {

namespace forms = platform::forms;

namespace {
// Window, check box, OK, Retry, Cancel.
constexpr Long CollectingCaptions[5] = {3467, 3468, 3471, 3470, 3469};
constexpr Long ListHeight = 2205;
}  // namespace

frmMessageIncremental::frmMessageIncremental() : MessageWindow(u"frmMessageIncremental", CollectingCaptions) {
    BorderStyle(forms::vbSizable);
    ShowInTaskbar(true);
    add<forms::ListBox>(u"lstErrors").Height(ListHeight);
    auto& typed = add<forms::ComboBox>(u"cmbUserInput");
    typed.Style(forms::vbComboSimple);
    typed.Move(60, 0, 3285, ListHeight);
    typed.Visible(false);
}

void frmMessageIncremental::PlaceLists() {
    auto& list = control(u"lstErrors");
    auto& typed = control(u"cmbUserInput");
    const auto top = static_cast<platform::Single>(belowButtons());
    typed.Top(top);
    if (request().style & msgSaveUserInput) {
        typed.Visible(true);
        list.Move(3390, top, static_cast<platform::Single>(innerWidth_ - 3360), ListHeight);
    } else {
        typed.Visible(false);
        list.Move(60, top, static_cast<platform::Single>(innerWidth_ - 90), ListHeight);
    }
    innerSize(innerWidth_, belowButtons() + ListHeight + 60);
}

Long frmMessageIncremental::AddMsg(const Text& text) {
    auto& list = static_cast<forms::ListBox&>(control(u"lstErrors"));
    list.AddItem(text);
    ++counter_;
    list.ItemData(list.NewIndex(), counter_);
    list.ListIndex(list.NewIndex());
    return counter_;
}

platform::Integer frmMessageIncremental::entryOf(Long number) const {
    auto& list = static_cast<forms::ListBox&>(control(u"lstErrors"));
    for (platform::Integer i = 0; i < list.ListCount(); ++i) {
        if (list.ItemData(i) == number) return i;
    }
    return -1;
}

void frmMessageIncremental::press(const Text& word) {
    auto& list = static_cast<forms::ListBox&>(control(u"lstErrors"));
    const platform::Integer at = list.ListIndex();
    if (at < 0) return;
    list.List(at, word);
    list.ItemData(at, -std::labs(list.ItemData(at)));
}

void frmMessageIncremental::answerMessage(Long n, const Text& word) {
    const platform::Integer at = entryOf(n);
    if (at < 0) return;
    static_cast<forms::ListBox&>(control(u"lstErrors")).ListIndex(at);
    press(word);
}

bool frmMessageIncremental::answered(Long n) const { return entryOf(-n) >= 0; }

Text frmMessageIncremental::takeAnswer(Long n) {
    const platform::Integer at = entryOf(-n);
    if (at < 0) return {};
    auto& list = static_cast<forms::ListBox&>(control(u"lstErrors"));
    Text word = list.List(at);
    list.RemoveItem(at);
    if (list.ListCount() > 0) {
        list.ListIndex(0);
    } else {
        Hide();
        static_cast<forms::ComboBox&>(control(u"cmbUserInput")).Clear();
    }
    return word;
}

void frmMessageIncremental::Form_Activate() {
    auto window = WindowOrNew();
    if (request().topMost && hWnd()) window->WindowTopmost(static_cast<Long>(hWnd()), TopMostSystem);
    if (hWnd()) window->CenterForm(static_cast<Long>(hWnd()));
}

// The newest request's default button holds, whatever an older one set.
void frmMessageIncremental::Form_Paint() { applyDefaultButton(); }

void frmMessageIncremental::Form_Unload(Integer& /*Cancel*/) {
    static_cast<forms::ListBox&>(control(u"lstErrors")).Clear();
    static_cast<forms::ComboBox&>(control(u"cmbUserInput")).Clear();
    counter_ = 0;
}

void frmMessageIncremental::Control_Click(forms::Control& sender) {
    if (sender.Name() == u"lstErrors") {
        auto& list = static_cast<forms::ListBox&>(sender);
        if (list.ListIndex() >= 0) control(u"lblMessage").Caption(list.List(list.ListIndex()));
        return;
    }
    MessageWindow::Control_Click(sender);
}

void frmMessageIncremental::Control_KeyPress(forms::Control& sender, Integer& KeyAscii) {
    if (sender.Name() == u"cmbUserInput" && KeyAscii == 13) {
        auto& typed = static_cast<forms::ComboBox&>(sender);
        typed.AddItem(typed.Text_());
        typed.Text_(Text());
        KeyAscii = 0;
        return;
    }
    MessageWindow::Control_KeyPress(sender, KeyAscii);
}

}  // namespace vlkGen
