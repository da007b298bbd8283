// The script editor window on the forms toolkit. The syntax check runs on
// the 100 ms timer but compares whole seconds of the date clock, so a
// script is checked once, in the first tick after the clock has passed into
// a later second than its last change.
#include "src/celleditor/dialogs/scripts/frmVBScript.h"

#include <algorithm>

#include "platform/base/text/Strings.h"
#include "platform/base/values/Variant.h"
#include "platform/com/Dispatch.h"
#include "platform/forms/bars/Bars.h"
#include "platform/forms/controls/TextBox.h"
#include "platform/forms/form/Menu.h"
#include "platform/gdi/text/StdFont.h"
#include "src/celleditor/dialogs/parts/WindowServices.h"
#include "src/celleditor/dialogs/scripts/frmUserVariable.h"
#include "src/celleditor/model/kefCellEdModule.h"
#include "src/common/Operation.h"
#include "vlkCellEd/clsVBA.h"
#include "vlkGen/kefGlobal.h"
#include "vlkGen/kefUserInteraction.h"
#include "vlkGen/kefWindow.h"

namespace vlkCellEd {

namespace forms = platform::forms;
namespace com = platform::com;
using platform::Integer;
using platform::Long;
using platform::ObjectRef;
using platform::Variant;
using vlk::common::Operation;

namespace {

constexpr platform::gdi::OLE_COLOR ScriptWindowColour = 0xE0E0E0;
constexpr platform::gdi::OLE_COLOR MessageColour = 0xC0FFFF;
constexpr char16_t CrLf[] = u"\r\n";
// Input field, OK as default, abort.
constexpr Long PromptStyle = 1160;

Variant member(const ObjectRef& object, const char16_t* name) {
    return com::invoke(object, name, com::VbGet, com::Args{});
}

}  // namespace

frmVBScript::frmVBScript() : Form(u"frmVBScript") {
    Caption(u"Skript-Editor");
    BorderStyle(forms::vbSizable);
    StartUpPosition(forms::vbStartUpOwner);
    BackColor(ScriptWindowColour);
    Width(6225);
    Height(4035);
    auto& script = add<forms::TextBox>(u"txtScript");
    script.Move(90, 30, 6105, 2835);
    script.MultiLine(true);
    auto& line = add<forms::Frame>(u"fraHorSep");
    line.Move(-60, 2940, 6360, 135);
    line.BackColor(ScriptWindowColour);
    line.TabStop(false);
    auto& message = add<forms::Label>(u"lblMessage");
    message.Move(30, 3150, 3285, 495);
    message.BorderStyle(1);
    message.BackColor(MessageColour);
    message.Font()->Name(u"Tahoma");
    message.Font()->Size(platform::Currency::fromRaw(67500));
    message.Visible(false);
    auto& ok = add<forms::CommandButton>(u"btnUpdate");
    ok.Move(3390, 3210, 1395, 405);
    ok.Caption(u"&OK");
    auto& abort = add<forms::CommandButton>(u"btnAbort");
    abort.Move(4875, 3210, 1245, 405);
    abort.Caption(u"&Abbrechen");
    abort.Cancel(true);
    auto& status = add<forms::StatusBar>(u"stbStatus");
    status.Move(0, 3780, 6225, 255);
    auto& timer = add<forms::Timer>(u"tmrSyntax");
    timer.Interval(100);
    timer.Enabled(true);

    auto& predefined = forms::AddMenu(*this, u"mnuPredefined");
    predefined.Caption(u"&Vorlagen");
    forms::AddMenu(*this, u"mnuPredefItems", &predefined, 0);
    forms::AddMenu(*this, u"menSep0", &predefined).Caption(u"-");
    forms::AddMenu(*this, u"menUserVariable", &predefined).Caption(u"Benutzer-Variable");
    auto& infos = forms::AddMenu(*this, u"mnuInfos");
    infos.Caption(u"&Informationen");
    forms::AddMenu(*this, u"mnuInfo", &infos, 0);
    forms::AddMenu(*this, u"mnuTest").Caption(u"Ausf\u00FChr&en");
}

forms::TextBox& frmVBScript::txtScript() {
    Load();
    return static_cast<forms::TextBox&>(control(u"txtScript"));
}
forms::Label& frmVBScript::lblMessage() const { return static_cast<forms::Label&>(control(u"lblMessage")); }
forms::StatusBar& frmVBScript::stbStatus() const { return static_cast<forms::StatusBar&>(control(u"stbStatus")); }
forms::Menu& frmVBScript::mnuPredefined() const { return static_cast<forms::Menu&>(control(u"mnuPredefined")); }
forms::Menu& frmVBScript::mnuInfos() const { return static_cast<forms::Menu&>(control(u"mnuInfos")); }

void frmVBScript::Form_Load() {
    Operation op{u"frmVBScript", u"Form_Load"};
    Text decimal, thousands;
    op.step([&] {
        const clsVBA vba;
        decimal = vba.DecimalSeparator();
        thousands = vba.ThousandSeparator();
    });
    op.step([&] { windowServices()->FormPosLoad(shared_from_this()); });
    op.step([&] {
        for (const MenuSnippet& item : PredefinedItems) AddPredefScript(u"mnuPredefItems", item.caption, item.code);

        // The price formats: the locale's own pair, then the pairs of the
        // separators the locale does not use as its decimal point.
        const auto global = GenGlobal();
        if (!global) platform::raise(platform::err::ObjectVariableNotSet, u"frmVBScript");
        struct PriceFormat {
            const char16_t* caption;  // after n and the thousands separator
            const char16_t* suffix;
            const char16_t* skipWhenDecimal;
        };
        const PriceFormat formats[] = {
            {u"[*]-) ", u"-", nullptr},   {u"[*]00)", u"00", nullptr},   {u",-) ", u",-", u","},
            {u",00)", u",00", u","},      {u".-) ", u".-", u"."},        {u".00)", u".00", u"."},
        };
        Long n = 0;
        for (const PriceFormat& f : formats) {
            if (f.skipWhenDecimal && decimal == f.skipWhenDecimal) continue;
            platform::VArray values(platform::VarType::Variant, {{0, 3}});
            values[0] = Variant(n);
            values[1] = Variant(thousands);
            values[2] = Variant(decimal);
            const Text caption = global->sprintf(Text(u"Format &[*] (5[*]000") + f.caption, values);
            AddPredefScript(u"mnuPredefItems", caption,
                            Text(u"VBA.PriceFormat( [Expression] , \"") + f.suffix + u"\")");
            ++n;
        }
        AddPredefScript(u"mnuPredefItems", u"Standard W\u00E4hrungs-Zeichen", u"VBA.CurrencySign");

        for (const MenuSnippet& item : InformationItems) AddPredefScript(u"mnuInfo", item.caption, item.code);
    });
}

void frmVBScript::Form_Unload(Integer&) {
    Operation op{u"frmVBScript", u"Form_Unload"};
    op.step([&] { windowServices()->FormPosSave(shared_from_this()); });
}

void frmVBScript::Form_Resize() {
    // A window made too small for its controls keeps them where they were.
    try {
        const double h = control(u"btnUpdate").Height();
        const double s = control(u"fraHorSep").Height();
        const double b = stbStatus().Height();
        const double width = ScaleWidth(), height = ScaleHeight();
        forms::Control& line = control(u"fraHorSep");
        forms::Control& ok = control(u"btnUpdate");
        forms::Control& abort = control(u"btnAbort");
        const double top = height - 1.5 * h - s - b;
        line.Move(-50, top, width + 100);
        control(u"txtScript").Move(s, s, width - 2 * s, top - 2 * s);
        ok.Move(width - abort.Width() - ok.Width() - 0.5 * h, top + s + 0.25 * h);
        abort.Move(ok.Left() + ok.Width() + 0.25 * h, ok.Top());
        lblMessage().Move(s, top + 1.5 * s, ok.Left() - 2 * s);
    } catch (const platform::Error&) {
    }
}

void frmVBScript::AddPredefScript(const Text& name, const Text& caption, const Text& code) {
    Operation op{u"frmVBScript", u"AddPredefScript"};
    op.step([&] {
        forms::Control* item = &control(name, 0);
        if (!item->Caption().empty()) {
            Integer count = 0;
            for (forms::Control* c : allControls())
                if (c->Name() == name) ++count;
            item = &LoadElement(name, count);
            item->Visible(true);
        }
        item->Caption(caption);
        item->Tag(platform::Replace(code, u"{cr}", CrLf));
    });
}

void frmVBScript::AddCodeSnippet(const Text& code) {
    Operation op{u"frmVBScript", u"AddCodeSnippet"};
    op.step([&] {
        forms::TextBox& box = txtScript();
        if (box.SelLength() == 0) {
            box.SelText(code);
            return;
        }
        Text result = code;
        Text answer = box.SelText();
        const auto ui = userInteractionServices();
        size_t from = 0;
        for (;;) {
            const size_t open = result.find(u'[', from);
            if (open == Text::npos) break;
            const size_t close = result.find(u']', open + 1);
            if (close == Text::npos) break;
            const Text placeholder = result.substr(open, close - open + 1);
            if (ui->MessageBox(u"Parameter " + placeholder, PromptStyle, u"Parameter", 0, false, answer) != 1) break;
            const Text entered = ui->LastTextEntered;
            // The answer goes where the placeholder was asked, even when an
            // earlier answer holds the same bracketed text.
            result.replace(open, placeholder.size(), entered);
            from = open + entered.size();
            answer.clear();
            const size_t nextOpen = result.find(u'[', from);
            const size_t nextClose = nextOpen == Text::npos ? Text::npos : result.find(u']', nextOpen + 1);
            if (nextClose != Text::npos) answer = result.substr(nextOpen, nextClose - nextOpen + 1);
        }
        box.SelText(result);
    });
}

void frmVBScript::Control_Click(forms::Control& sender) {
    const Text& name = sender.Name();
    if (name == u"btnUpdate") {
        Command = 1;
        Hide();
    } else if (name == u"btnAbort") {
        Hide();
    } else if (name == u"mnuPredefItems" || name == u"mnuInfo") {
        AddCodeSnippet(sender.Tag());
    } else if (name == u"menUserVariable") {
        Operation op{u"frmVBScript", u"menUserVariable_Click"};
        op.step([&] {
            const Text line = std::make_shared<frmUserVariable>()->CreateDefinition();
            if (line.empty()) return;
            forms::TextBox& box = txtScript();
            box.Text_(line + CrLf + box.Text_());
        });
    } else if (name == u"mnuTest") {
        Operation op{u"frmVBScript", u"mnuTest_Click"};
        op.step([&] {
            Text script = txtScript().Text_();
            ObjectRef none;
            Events.raise(&frmVBScriptEvents::Test, script, none);
        });
    }
}

void frmVBScript::Control_Change(forms::Control& sender) {
    if (sender.Name() == u"txtScript") lastChange_ = platform::Now();
}

void frmVBScript::Timer_Timer(forms::Control& sender) {
    if (sender.Name() == u"tmrSyntax") tick();
}

void frmVBScript::tick() {
    Operation op{u"frmVBScript", u"tmrSyntax_Timer"};
    op.step([&] {
        forms::TextBox& box = txtScript();
        const Text before = box.Text_().substr(0, size_t(std::max<Long>(box.SelStart(), 0)));
        Long line = 0;
        size_t lineStart = 0;
        for (size_t at = before.find(CrLf); at != Text::npos; at = before.find(CrLf, at + 2)) {
            ++line;
            lineStart = at + 2;
        }
        const Long column = Long(before.size() - lineStart);
        stbStatus().Panels().Item(1)->Text_(Variant(line).toText() + u" \\ " + Variant(column).toText());
    });
    if (platform::DateDiff(u"s", lastChange_, platform::Now()) <= 0) return;
    if (checked_.value() == lastChange_.value()) return;
    checkSyntax();
    // Counted as checked even when the owner's answer could not be read, so
    // a failing owner is reported once per change, not on every tick.
    checked_ = lastChange_;
}

void frmVBScript::checkSyntax() {
    Operation op{u"frmVBScript", u"tmrSyntax_Timer"};
    op.step([&] {
        Text script = txtScript().Text_();
        ObjectRef host;
        Events.raise(&frmVBScriptEvents::Validate, script, host);
        const ObjectRef error = member(host, u"Error").toObject();
        const Long number = member(error, u"Number").toLong();
        forms::Label& message = lblMessage();
        message.Caption(member(error, u"Description").toText() + u" [" + member(error, u"Line").toText() + u"/" +
                        member(error, u"Column").toText() + u"]");
        message.Visible(number != 0);
    });
}

}  // namespace vlkCellEd
