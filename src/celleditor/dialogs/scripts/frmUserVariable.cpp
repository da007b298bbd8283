// The script parameter window on the forms toolkit. The header line it
// builds is read back by the script runner up to the first "]" and split at
// "|", so a name or default holding either, or a prompt holding "]", is
// refused while the window is still open.
#include "src/celleditor/dialogs/scripts/frmUserVariable.h"

#include "platform/base/values/Variant.h"
#include "platform/forms/controls/TextBox.h"
#include "platform/win/Constants.h"
#include "platform/win/dialogs/Dialogs.h"
#include "src/celleditor/model/kefCellEdModule.h"
#include "src/common/Operation.h"
#include "vlkGen/kefGlobal.h"

namespace vlkCellEd {

namespace forms = platform::forms;
namespace win = platform::win;
using platform::Integer;
using vlk::common::Operation;

namespace {

constexpr platform::gdi::OLE_COLOR VariableWindowColour = 0xE0E0E0;
constexpr char16_t Caption_[] = u"Benutzer-Variable";
constexpr char16_t NameOrDefaultRefused[] =
    u"Variablen-Name und Default-Wert d\u00FCrfen die Zeichen \"]\" und \"|\" nicht enthalten.";
constexpr char16_t PromptRefused[] = u"Der Abfrage-Dialog-Text darf das Zeichen \"]\" nicht enthalten.";

}  // namespace

frmUserVariable::frmUserVariable() : Form(u"frmUserVariable") {
    Caption(Caption_);
    BorderStyle(forms::vbSizable);
    StartUpPosition(forms::vbStartUpOwner);
    BackColor(VariableWindowColour);
    Width(5310);
    Height(3645);
    // Tab order follows creation: the three boxes, the kinds, OK, cancel.
    struct Row {
        const char16_t* box;
        const char16_t* caption;
        const char16_t* text;
    } rows[] = {{u"txtName", u"Variablen-Name", u"Variable"},
                {u"txtDefault", u"Default-Wert", u""},
                {u"txtMessage", u"Abfrage-Dialog-Text", u""}};
    Integer index = 0;
    for (const Row& r : rows) {
        auto& label = add<forms::Label>(u"lblInfo", nullptr, index);
        label.Move(120, 180 + index * 420, 1695, 255);
        label.BackStyle(forms::vbTransparent);
        label.Caption(r.caption);
        auto& box = add<forms::TextBox>(r.box);
        box.Move(1920, 120 + index * 420, 3150, 315);
        box.Text_(r.text);
        ++index;
    }
    auto& kind = add<forms::Label>(u"lblInfo", nullptr, 3);
    kind.Move(120, 1440, 1695, 255);
    kind.BackStyle(forms::vbTransparent);
    kind.Caption(u"Variablen-Typ");
    const char16_t* kinds[] = {u"Text", u"Numerisch", u"W\u00E4hrung"};
    for (Integer i = 0; i < 3; ++i) {
        auto& option = add<forms::OptionButton>(u"optVarType", nullptr, i);
        // "Numerisch" needs a pixel more than the others; the next button
        // leaves that room.
        option.Move(1920 + i * 1080, 1410, i == 1 ? 1065 : 1035, 255);
        option.BackColor(VariableWindowColour);
        option.Caption(kinds[i]);
    }
    optVarType(0).Value(true);
    auto& line = add<forms::Frame>(u"Frame1");
    line.Move(120, 2460, 4950, 30);
    line.TabStop(false);
    auto& ok = add<forms::CommandButton>(u"OKButton");
    ok.Move(2640, 2640, 1215, 375);
    ok.Caption(u"&Ok");
    ok.Default(true);
    auto& cancel = add<forms::CommandButton>(u"CancelButton");
    cancel.Move(3870, 2640, 1215, 375);
    cancel.Caption(u"&Abbrechen");
    cancel.Cancel(true);
}

forms::TextBox& frmUserVariable::txtName() const { return static_cast<forms::TextBox&>(control(u"txtName")); }
forms::TextBox& frmUserVariable::txtDefault() const { return static_cast<forms::TextBox&>(control(u"txtDefault")); }
forms::TextBox& frmUserVariable::txtMessage() const { return static_cast<forms::TextBox&>(control(u"txtMessage")); }
forms::OptionButton& frmUserVariable::optVarType(Integer index) const {
    return static_cast<forms::OptionButton&>(control(u"optVarType", index));
}

Text frmUserVariable::zzzType() const {
    if (optVarType(1).Value()) return u"&";
    if (optVarType(2).Value()) return u"$";
    return {};
}

Text frmUserVariable::refusal() const {
    for (const Text& t : {txtName().Text_(), txtDefault().Text_()})
        if (t.find_first_of(u"]|") != Text::npos) return NameOrDefaultRefused;
    if (txtMessage().Text_().find(u']') != Text::npos) return PromptRefused;
    return {};
}

Text frmUserVariable::CreateDefinition() {
    Text result;
    Operation op{u"frmUserVariable", u"CreateDefinition"};
    cancelled_ = false;
    op.step([&] { Show(forms::vbModal); });
    if (!cancelled_) {
        op.step([&] {
            const Text name = txtName().Text_();
            Text prompt = txtMessage().Text_();
            if (optVarType(2).Value()) prompt += u"|" + name;
            const auto global = GenGlobal();
            if (!global) platform::raise(platform::err::ObjectVariableNotSet, u"frmUserVariable");
            platform::VArray values(platform::VarType::Variant, {{0, 4}});
            values[0] = platform::Variant(name);
            values[1] = platform::Variant(zzzType());
            values[2] = platform::Variant(txtDefault().Text_());
            values[3] = platform::Variant(prompt);
            result = global->sprintf(u"\\[[*][*]|[*]|[*]]", values);
        });
    }
    op.step([&] { Unload(); });
    return result;
}

void frmUserVariable::Control_Click(forms::Control& sender) {
    if (sender.Name() == u"OKButton") {
        const Text why = refusal();
        if (!why.empty()) {
            win::MessageBox(hWnd(), why, Caption_, win::MB_OK | win::MB_ICONEXCLAMATION);
            return;
        }
        Hide();
    } else if (sender.Name() == u"CancelButton") {
        cancelled_ = true;
        Hide();
    }
}

void frmUserVariable::Form_QueryUnload(Integer&, Integer unloadMode) {
    // The close box is cancel: it must not hand back what was typed.
    if (unloadMode == forms::vbFormControlMenu) cancelled_ = true;
}

}  // namespace vlkCellEd
