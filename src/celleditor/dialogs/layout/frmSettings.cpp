// The bullet settings window on the forms toolkit.
#include "src/celleditor/dialogs/layout/frmSettings.h"

#include <cmath>

#include "platform/base/conversion/Conversions.h"
#include "platform/base/values/Variant.h"
#include "platform/forms/controls/PictureBox.h"
#include "platform/forms/controls/TextBox.h"
#include "platform/forms/controls/VlkCtrls.h"
#include "platform/forms/lists/ComboBox.h"
#include "platform/gdi/text/StdFont.h"
#include "src/celleditor/dialogs/parts/DialogParts.h"
#include "src/celleditor/dialogs/parts/WindowServices.h"
#include "src/celleditor/model/RecordAccess.h"
#include "src/celleditor/model/kefCellEdModule.h"
#include "src/common/Operation.h"
#include "vlkGen/kefControl.h"
#include "vlkGen/kefGlobal.h"
#include "vlkGen/kefUserInteraction.h"
#include "vlkGen/kefWindow.h"

namespace vlkCellEd {

using namespace platform;
using namespace platform::forms;
using namespace dialogparts;

namespace {

constexpr char16_t SettingsComponent[] = u"frmSettings";
constexpr char16_t Bullet[] = u"FeatureBullet";
constexpr char16_t StandardSize[] = u"[Standard]";
constexpr gdi::OLE_COLOR SettingsGrey = 0x00E0E0E0;

}  // namespace

frmSettings::frmSettings() : Form(u"frmSettings") {
    Caption(u"Aufz\u00E4hlungszeichen");
    BorderStyle(vbFixedDialog);
    ControlBox(false);
    MinButton(false);
    MaxButton(false);
    ShowInTaskbar(false);
    BackColor(SettingsGrey);
    Width(5145);
    Height(3630);

    auto& frame = placed(add<Frame>(u"fraGrouping", nullptr, 1), 120, 120, 4815, 2295);
    frame.BackColor(SettingsGrey);
    auto& use = placed(add<CheckBox>(u"chkFeatureBullets"), 240, 105, 2775, 255, u"Au&fz\u00E4hlungszeichen aktivieren");
    use.BackColor(SettingsGrey);
    auto& label = placed(add<Label>(u"lblText", &frame), 120, 390, 1335, 195, u"&Text :");
    label.BackStyle(vbTransparent);
    placed(add<TextBox>(u"txtCharacters", &frame), 1560, 360, 3135, 285);
    auto check = [&](const Text& name, Integer index, Single left, Single top, Single width, const Text& caption) {
        auto& c = placed(add<CheckBox>(name, &frame, index), left, top, width, 255, caption);
        c.BackColor(SettingsGrey);
        return &c;
    };
    check(u"chkSetFontName", 0, 120, 750, 1395, u"&Schrift-Art:")
        ->ToolTipText(u"Aktivieren Sie diese Option, um den Schrift-Namen festzulegen");
    auto& fonts = placed(add<kefComboList>(u"kefComboList1", &frame), 1560, 720, 3135, 315);
    fonts.Sorted(true);
    fonts.Tag(u"-s");
    check(u"chkSetFontName", 1, 120, 1140, 1395, u"Schrift-&Gr\u00F6\u00DFe:")
        ->ToolTipText(u"Aktivieren Sie diese Option, um die Schrift-Gr\u00F6\u00DFe festzulegen");
    auto& sizes = placed(add<ComboBox>(u"cmbSize", &frame), 1560, 1110, 1215, 315);
    sizes.Tag(u"-s");
    check(u"chkSetFontName", 2, 120, 1530, 1395, u"Schrift-F&arbe:");
    auto& colour = placed(add<PictureBox>(u"picColor", &frame), 1560, 1530, 495, 255);
    colour.BackColor(0);
    // The four styles share the frame's width by the length of their words,
    // each clear of the next and of the frame's edge.
    check(u"chkValue", 0, 120, 1920, 840, u"Kurs&iv");
    check(u"chkValue", 1, 1020, 1920, 660, u"&Fett");
    check(u"chkValue", 2, 1740, 1920, 1620, u"Durchgest&richen");
    check(u"chkValue", 3, 3420, 1920, 1335, u"&Unterstrichen");

    // Three lines: the sentence after "Hinweis:" wraps once.
    auto& hint = placed(add<Label>(u"lblHint"), 120, 2520, 3255, 660,
                        u"Hinweis:\\nManuelles Einf\u00FCgen des Aufz\u00E4hlungszeichen mit 'Strg + B'");
    hint.BackStyle(vbTransparent);
    hint.WordWrap(true);
    auto& line = placed(add<Frame>(u"fraSeparator"), 120, 2460, 4815, 30);
    line.TabStop(false);
    auto& ok = placed(add<CommandButton>(u"btnUpdate"), 3480, 2640, 1455, 375, u"&OK");
    ok.Default(true);
    ok.Cancel(true);
    placed(add<CommandButton>(u"btnAbort"), 3480, 3060, 1455, 375, u"&Abbrechen");
}

frmSettings::~frmSettings() = default;

CheckBox& frmSettings::chkFeatureBullets() const { return static_cast<CheckBox&>(control(u"chkFeatureBullets")); }
CheckBox& frmSettings::chkSetFontName(Integer index) const {
    return static_cast<CheckBox&>(control(u"chkSetFontName", index));
}
CheckBox& frmSettings::chkValue(Integer index) const { return static_cast<CheckBox&>(control(u"chkValue", index)); }
TextBox& frmSettings::txtCharacters() const { return static_cast<TextBox&>(control(u"txtCharacters")); }
kefComboList& frmSettings::kefComboList1() const { return static_cast<kefComboList&>(control(u"kefComboList1")); }
ComboBox& frmSettings::cmbSize() const { return static_cast<ComboBox&>(control(u"cmbSize")); }
PictureBox& frmSettings::picColor() const { return static_cast<PictureBox&>(control(u"picColor")); }
Label& frmSettings::lblHint() const { return static_cast<Label&>(control(u"lblHint")); }

void frmSettings::Form_Load() {
    vlk::common::Operation op{SettingsComponent, u"Form_Load"};
    op.step([&] {
        if (const auto manager = inputControls()) manager->AddAll(objectOf(*this));
    });
    op.step([&] {
        const auto window = windowServices();
        window->CenterForm(Long(hWnd()));
        window->FormPosLoad(objectOf(*this));
    });
    op.step([&] {
        prepareFontList(kefComboList1());
    });
    op.step([&] {
        cmbSize().Clear();
        cmbSize().AddItem(StandardSize);
        addFontSizes(cmbSize());
    });
    op.step([&] { lblHint().Caption(GenGlobal()->sprintf(lblHint().Caption(), VArray())); });
}

void frmSettings::Form_Unload(Integer& /*cancel*/) {
    vlk::common::Operation op{SettingsComponent, u"Form_Unload"};
    op.step([&] {
        if (const auto manager = inputControls()) manager->RemoveAllInput(objectOf(*this));
    });
}

void frmSettings::ShowDialog(Text& ioCellDef) {
    vlk::common::Operation op{SettingsComponent, u"ShowDialog"};
    auto& codec = services_.struc();
    Text fontName, size, colour;
    auto prop = [&](TextView name) { return records::property(codec, ioCellDef, Bullet, name); };
    auto checked = [](CheckBox& box) { return box.Value() == vbChecked; };
    auto tick = [](CheckBox& box, bool on) { box.Value(on ? vbChecked : vbUnchecked); };
    op.step([&] { Load(); });
    op.step([&] { tick(chkFeatureBullets(), records::propertyBool(codec, ioCellDef, Bullet, u"Use")); });
    op.step([&] {
        size = prop(u"Size");
        cmbSize().Text_(CStr(records::propertyNumber(codec, ioCellDef, Bullet, u"Size")));
    });
    op.step([&] {
        // A font this system lacks stays in the list's field, so that it is
        // written back as it was.
        fontName = prop(u"FontName");
        kefComboList& fonts = kefComboList1();
        fonts.ListIndex(-1);
        for (Integer i = 0; i < fonts.ListCount(); ++i)
            if (fonts.List(i) == fontName) return fonts.ListIndex(i);
        fonts.Text_(fontName);
    });
    op.step([&] {
        colour = prop(u"FontColor");
        picColor().BackColor(gdi::OLE_COLOR(Long(std::llround(
            records::propertyNumber(codec, ioCellDef, Bullet, u"FontColor")))));
    });
    op.step([&] {
        tick(chkSetFontName(0), !fontName.empty());
        tick(chkSetFontName(1), !size.empty());
        tick(chkSetFontName(2), !colour.empty());
    });
    op.step([&] { txtCharacters().Text_(prop(u"Characters")); });
    op.step([&] {
        const char16_t* styles[] = {u"FontItalic", u"FontBold", u"FontStrike", u"FontUnderLine"};
        for (Integer i = 0; i < 4; ++i) tick(chkValue(i), records::propertyBool(codec, ioCellDef, Bullet, styles[i]));
    });
    op.step([&] { enableSettings(); });
    Tag({});
    op.step([&] {
        if (!LogoutMode()) Show(vbModal);
    });
    if (Tag() != u"update") return;

    auto write = [&](TextView name, const Text& value) {
        op.step([&] { records::writeProperty(codec, ioCellDef, Bullet, name, value); });
    };
    op.step([&] { records::writeField(codec, ioCellDef, Bullet, {}); });
    // "[Standard]" is the line's own size: the editor reads any other
    // text as a number.
    const Text sizeText = cmbSize().Text_() == StandardSize ? Text() : cmbSize().Text_();
    write(u"Use", checkText(checked(chkFeatureBullets())));
    write(u"Size", sizeText);
    write(u"FontName", kefComboList1().Text_());
    write(u"Characters", txtCharacters().Text_());
    write(u"FontColor", CStr(Long(picColor().BackColor())));
    if (!checked(chkSetFontName(0))) write(u"FontName", {});
    if (!checked(chkSetFontName(1))) write(u"Size", {});
    if (!checked(chkSetFontName(2))) write(u"FontColor", {});
    write(u"FontItalic", checkText(checked(chkValue(0))));
    write(u"FontBold", checkText(checked(chkValue(1))));
    write(u"FontStrike", checkText(checked(chkValue(2))));
    write(u"FontUnderLine", checkText(checked(chkValue(3))));
}

void frmSettings::enableSettings() {
    const bool on = chkFeatureBullets().Value() == vbChecked;
    txtCharacters().Enabled(on);
    for (Integer i = 0; i < 3; ++i) chkSetFontName(i).Enabled(on);
    picColor().Enabled(on);
    for (Integer i = 0; i < 4; ++i) chkValue(i).Enabled(on);
    kefComboList1().Enabled(on);
    cmbSize().Enabled(on);
}

void frmSettings::showCharactersInFont() {
    const Text name = kefComboList1().Text_();
    if (name.empty()) return;
    try {
        auto font = txtCharacters().Font() ? txtCharacters().Font()->Clone() : std::make_shared<gdi::StdFont>();
        font->Name(name);
        txtCharacters().Font(font);
    } catch (const Error&) {
        // A font that cannot be set leaves the box as it was.
    }
}

void frmSettings::Control_Click(Control& sender) {
    const Text name = sender.Name();
    vlk::common::Operation op{SettingsComponent, name + u"_Click"};
    op.step([&] {
        if (name == u"btnUpdate") {
            Tag(u"update");
            Hide();
        } else if (name == u"btnAbort") {
            Hide();
        } else if (name == u"chkFeatureBullets") {
            enableSettings();
        } else if (name == u"cmbSize") {
            chkSetFontName(1).Value(cmbSize().Text_().empty() ? vbUnchecked : vbChecked);
        } else if (name == u"kefComboList1") {
            showCharactersInFont();
        } else if (name == u"picColor") {
            Long colour = Long(picColor().BackColor());
            if (userInteractionServices()->DialogColor(Long(hWnd()), colour))
                picColor().BackColor(gdi::OLE_COLOR(colour));
        }
    });
}

void frmSettings::Control_Change(Control& sender) {
    const Text name = sender.Name();
    vlk::common::Operation op{SettingsComponent, name + u"_Change"};
    op.step([&] {
        if (name == u"cmbSize") {
            chkSetFontName(1).Value(cmbSize().Text_().empty() ? vbUnchecked : vbChecked);
        } else if (name == u"kefComboList1") {
            showCharactersInFont();
            chkSetFontName(0).Value(kefComboList1().Text_().empty() ? vbUnchecked : vbChecked);
        }
    });
}

}  // namespace vlkCellEd
