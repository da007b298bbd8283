// The effect-text properties window on the forms toolkit. Its boxes are
// input controls of the shared manager (number boxes with bounds), its
// colour boxes are picture boxes whose BackColor is the colour.
#include "src/celleditor/dialogs/layout/frmFXTextProperties.h"

#include <cmath>

#include "platform/base/conversion/Conversions.h"
#include "platform/base/values/Variant.h"
#include "platform/forms/bars/Bars.h"
#include "platform/forms/controls/PictureBox.h"
#include "platform/forms/controls/TextBox.h"
#include "platform/forms/controls/VlkCtrls.h"
#include "platform/forms/lists/ComboBox.h"
#include "platform/gdi/text/StdFont.h"
#include "src/celleditor/dialogs/parts/DialogParts.h"
#include "src/celleditor/dialogs/parts/GalleryChooser.h"
#include "src/celleditor/dialogs/parts/WindowServices.h"
#include "src/celleditor/model/RecordAccess.h"
#include "src/celleditor/model/kefCellEdModule.h"
#include "src/common/Operation.h"
#include "src/gen/registry/vlkRegistry.h"
#include "vlkGen/kefControl.h"
#include "vlkGen/kefGeneric.h"
#include "vlkGen/kefGlobal.h"
#include "vlkGen/kefUserInteraction.h"

namespace vlkCellEd {

using namespace platform;
using namespace platform::forms;
using namespace dialogparts;

namespace {

constexpr char16_t Component[] = u"frmFXTextProperties";
constexpr char16_t Value[] = u"VALUE";
constexpr char16_t BackPicture[] = u"BackGroundPicture";
constexpr char16_t FrontPicture[] = u"FrontPicture";
constexpr gdi::OLE_COLOR Grey = 0x00E0E0E0, White = 0x00FFFFFF;
constexpr Integer KeyA = 65;
// Alignment codes of the nine options, column by column from the top left.
constexpr Integer AlignCodes[9] = {5, 13, 9, 7, 15, 11, 6, 14, 10};
constexpr Integer ScrolledBoxes[] = {10, 13, 16, 17, 20, 28, 30};

bool isScrolledBox(Integer index) {
    for (Integer i : ScrolledBoxes)
        if (i == index) return true;
    return false;
}

bool isNumber(const Text& text) { return !text.empty() && IsNumeric(Variant(text)); }
bool isSign(const Text& text) { return text == u"-" || text == u"+" || text == u"."; }
// A size the engine reads: points, or a share of the fitted size ("50%").
bool isSize(const Text& text) {
    if (isNumber(text)) return true;
    return text.size() > 1 && text.back() == u'%' && isNumber(text.substr(0, text.size() - 1));
}
Text colourText(gdi::OLE_COLOR c) { return CStr(Long(c)); }

}  // namespace

frmFXTextProperties::frmFXTextProperties() : Form(u"frmFXTextProperties") {
    Caption(u"Effekt-Text Eigenschaften");
    BorderStyle(vbFixedDialog);
    MinButton(false);
    MaxButton(false);
    ShowInTaskbar(false);
    StartUpPosition(vbStartUpOwner);
    BackColor(Grey);
    KeyPreview(true);
    Width(8295);
    Height(6135);
    build();
    built_ = true;
}

frmFXTextProperties::~frmFXTextProperties() = default;

void frmFXTextProperties::build() {
    auto label = [&](Control* in, Single left, Single top, Single width, const Text& caption) {
        Label& l = placed(add<Label>(u"lblCaption" + CStr(Long(allControls().size())), in), left, top, width, 195,
                          caption);
        l.BackStyle(vbTransparent);
    };
    auto box = [&](Integer index, Control* in, Single left, Single top, Single width, const Text& tag,
                   const Text& text) {
        TextBox& b = placed(add<TextBox>(u"txtValue", in, index), left, top, width, 285);
        b.Tag(tag);
        b.Text_(text);
        return &b;
    };
    auto bar = [&](Integer index, Control* in, Single left, Single top, Integer min, Integer max, Integer value) {
        HScrollBar& s = placed(add<HScrollBar>(u"hscScrollValue", in, index), left, top, 1575, 255);
        s.Min(min);
        s.Max(max);
        s.Value(value);
        s.SmallChange(1);
        s.LargeChange(10);
    };
    auto check = [&](Integer index, Control* in, Single left, Single top, Single width, const Text& caption) {
        CheckBox& c = placed(add<CheckBox>(u"chkValue", in, index), left, top, width, 255, caption);
        c.BackColor(Grey);
    };
    auto colour = [&](Integer index, Control* in, Single left, Single top) {
        PictureBox& p = placed(add<PictureBox>(u"picColor", in, index), left, top, 495, 255);
        p.BackColor(0);
    };
    auto frame = [&](Integer index, Control* in, Single left, Single top, Single width, Single height,
                     const Text& caption) {
        Frame& f = placed(add<Frame>(u"frmFrame", in, index), left, top, width, height, caption);
        f.BackColor(Grey);
        return &f;
    };

    label(nullptr, 120, 165, 855, u"&Text :");
    TextBox* text = box(0, nullptr, 1080, 120, 7095, {}, {});
    auto bold = std::make_shared<gdi::StdFont>();
    bold->Name(u"MS Sans Serif");
    bold->Size(Currency::fromDouble(8.25));
    bold->Bold(true);
    text->Font(bold);

    // The left column: the font, then the special effects with the shadow.
    Frame* font = frame(1, nullptr, 120, 600, 3975, 2820, u"Schrift");
    label(font, 120, 300, 1215, u"&Schrift-Art:");
    auto& fonts = placed(add<kefComboList>(u"kefComboList1", font), 1440, 240, 2415, 315);
    fonts.Sorted(true);
    fonts.Tag(u"-s");
    check(0, font, 120, 660, 1320, u"Schrift-Gr\u00F6\u00DFe:");
    auto& sizes = placed(add<ComboBox>(u"cmbSize", font), 1440, 630, 1095, 315);
    sizes.Tag(u"-s");
    check(8, font, 120, 1020, 1200, u"Kurs&iv");
    // The second column of styles stands a little right of the boxes'
    // column, so that "Durchgestrichen" shows whole.
    check(9, font, 1605, 1020, 1200, u"Fett");
    check(11, font, 120, 1320, 1470, u"Durchgest&richen");
    check(12, font, 1605, 1320, 1560, u"&Unterstrichen");
    check(3, font, 120, 1680, 1320, u"ge&f\u00FCllt mit:");
    colour(4, font, 1440, 1680);
    check(14, font, 120, 2040, 2400, u"F&\u00FCllung alternierend");
    check(27, font, 120, 2400, 1320, u"Transp.-Farbe:");
    colour(27, font, 1440, 2400);

    Frame* special = frame(2, nullptr, 120, 3480, 3975, 2880, u"Spezial");
    label(special, 120, 300, 1215, u"&Winkel :");
    box(10, special, 1440, 270, 615, u"autoselect & 0 3 0 360 -360", u"0");
    bar(10, special, 2160, 285, -360, 360, 0);
    label(special, 120, 630, 1215, u"Laufweite [%]:");
    box(28, special, 1440, 600, 615, u"autoselect & 0 3 100 400 1", u"100");
    bar(28, special, 2160, 615, 1, 400, 100);
    Frame* shadow = frame(3, special, 60, 960, 3855, 1860, u" S&chatten");
    check(15, shadow, 840, 0, 345, u"&c");
    label(shadow, 120, 300, 1215, u"Gr\u00F6&\u00DFe [%]:");
    box(30, shadow, 1380, 270, 615, u"autoselect & 0 9 0 200 -100", u"10");
    bar(30, shadow, 2100, 285, -100, 200, 10);
    label(shadow, 120, 600, 1215, u"Rahmen:");
    box(20, shadow, 1380, 570, 615, u"autoselect & 0 9 0 2000 0", u"0");
    bar(20, shadow, 2100, 585, 0, 2000, 0);
    label(shadow, 120, 900, 1215, u"Delta &X:");
    box(16, shadow, 1380, 870, 615, u"autoselect & 0 9 0 2000 -2000", u"10");
    bar(16, shadow, 2100, 885, -2000, 2000, 10);
    label(shadow, 120, 1200, 1215, u"Delta &Y:");
    box(17, shadow, 1380, 1170, 615, u"autoselect & 0 9 0 2000 -2000", u"10");
    bar(17, shadow, 2100, 1185, -2000, 2000, 10);
    // It ends where the colour box begins, a pixel short of the designer's
    // 1095 twips, which reached under the box.
    label(shadow, 120, 1530, 1080, u"g&ef\u00FCllt mit:");
    colour(18, shadow, 1200, 1500);
    label(shadow, 1800, 1530, 1335, u"Rah&men-Farbe:");
    colour(19, shadow, 3240, 1500);

    // The right column: outline, alignment, the two pictures, the colour of
    // the off-screen drawing.
    Frame* outline = frame(0, nullptr, 4215, 600, 3975, 1500, u"Schrift-Rahmen");
    check(5, outline, 120, 240, 2400, u"Rahmen &zeichnen");
    check(7, outline, 120, 540, 3000, u"Rahmen &hinter der Schrift");
    label(outline, 120, 870, 1215, u"Rahmen-F&arbe:");
    colour(6, outline, 1440, 840);
    label(outline, 120, 1170, 1215, u"&Pinsel-Gr\u00F6\u00DFe :");
    box(13, outline, 1440, 1140, 615, u"autoselect & 0 9 0 2000 0", u"0");
    bar(13, outline, 2160, 1155, 0, 2000, 0);

    Frame* align = frame(6, nullptr, 4215, 2160, 3975, 1080, u"Ausrichtung");
    for (Integer i = 0; i < 9; ++i) {
        auto& option = placed(add<OptionButton>(u"optAlign", align, i), 1200 + 600 * (i / 3), 240 + 255 * (i % 3),
                              255, 255);
        option.Tag(CStr(Long(AlignCodes[i])));
        option.BackColor(Grey);
    }
    optAlign(4).Value(true);

    for (Integer picture : {0, 1}) {
        Frame* f = frame(4 + picture, nullptr, 4215, 3300 + 1080 * picture, 3975, 1020,
                         picture == 0 ? u"Hintergrund-Bild" : u"Vordergrund-Bild");
        box(21 + picture, f, 120, 240, 3135, {}, {});
        placed(add<CommandButton>(u"btnFile", f, 21 + picture), 3315, 240, 495, 285, u"...");
        // A crowded row: the label starts a little left and the colour box
        // a little right of the column above, so that each caption shows whole.
        label(f, 60, 630, 1185, u"\u00DCberzeichnung:");
        box(23 + picture, f, 1260, 600, 495, u"autoselect & 0 9 0 100 -100", u"0");
        label(f, 1800, 630, 195, u"%");
        check(25 + picture, f, 2010, 630, 1350, u"Transp.-Farbe:");
        colour(25 + picture, f, 3375, 600);
    }
    auto& backLabel = placed(add<Label>(u"lblBackColor"), 4335, 5520, 1575, 195, u"Hintergrund-Farbe :");
    backLabel.BackStyle(vbTransparent);
    colour(0, nullptr, 6000, 5490);

    auto& line = placed(add<Frame>(u"fraSeparator"), 120, 6495, 8055, 135);
    line.BackColor(Grey);
    line.TabStop(false);
    auto& ok = placed(add<CommandButton>(u"btnUpdate"), 6975, 6765, 1215, 375, u"&OK");
    ok.Cancel(true);
}

TextBox& frmFXTextProperties::txtValue(Integer index) const {
    return static_cast<TextBox&>(control(u"txtValue", index));
}
CheckBox& frmFXTextProperties::chkValue(Integer index) const {
    return static_cast<CheckBox&>(control(u"chkValue", index));
}
PictureBox& frmFXTextProperties::picColor(Integer index) const {
    return static_cast<PictureBox&>(control(u"picColor", index));
}
HScrollBar& frmFXTextProperties::hscScrollValue(Integer index) const {
    return static_cast<HScrollBar&>(control(u"hscScrollValue", index));
}
OptionButton& frmFXTextProperties::optAlign(Integer index) const {
    return static_cast<OptionButton&>(control(u"optAlign", index));
}
Frame& frmFXTextProperties::frmFrame(Integer index) const { return static_cast<Frame&>(control(u"frmFrame", index)); }
ComboBox& frmFXTextProperties::cmbSize() const { return static_cast<ComboBox&>(control(u"cmbSize")); }
kefComboList& frmFXTextProperties::kefComboList1() const {
    return static_cast<kefComboList&>(control(u"kefComboList1"));
}
CommandButton& frmFXTextProperties::btnUpdate() const { return static_cast<CommandButton&>(control(u"btnUpdate")); }
Frame& frmFXTextProperties::fraSeparator() const { return static_cast<Frame&>(control(u"fraSeparator")); }
Label& frmFXTextProperties::lblBackColor() const { return static_cast<Label&>(control(u"lblBackColor")); }

// ---------------------------------------------------------------- life

void frmFXTextProperties::Form_Load() {
    vlk::common::Operation op{Component, u"Form_Load"};
    op.step([&] { backColour_ = GenRegistry()->ValueLong(u"PrintAlternativeDC", 0) == 3; });
    loaded_ = false;
    op.step([&] {
        prepareFontList(kefComboList1());
    });
    op.step([&] {
        if (const auto manager = inputControls()) manager->AddAll(objectOf(*this));
    });
    op.step([&] {
        cmbSize().Clear();
        addFontSizes(cmbSize());
        loaded_ = true;
    });
    op.step([&] {
        const bool show = GenRegistry()->ValueBoolean(u"ShowGUITranspCol", false, CellEdKey);
        chkValue(27).Visible(show);
        picColor(27).Visible(show);
    });
    op.step([&] {
        picColor(0).Visible(backColour_);
        lblBackColor().Visible(backColour_);
    });
}

void frmFXTextProperties::Form_Unload(Integer& /*cancel*/) {
    vlk::common::Operation op{Component, u"Form_Unload"};
    op.step([&] {
        if (const auto manager = inputControls()) manager->RemoveAllInput(objectOf(*this));
    });
    loaded_ = false;
    updates_ = false;
}

// ---------------------------------------------------------------- cell text

void frmFXTextProperties::selectInList(ComboBox& list, const Text& text) {
    if (text.empty()) return list.ListIndex(-1);
    if (text == list.Text_()) return;
    for (Integer i = 0; i < list.ListCount(); ++i)
        if (list.List(i) == text) return list.ListIndex(i);
    list.Text_(text);
}

void frmFXTextProperties::GetFromCell(Text& pCellStruc) {
    updates_ = false;
    vlk::common::Operation op{Component, u"GetFromCell"};
    auto& codec = services_.struc();
    Text cell = pCellStruc;
    auto prop = [&](TextView name) { return records::property(codec, cell, Value, name); };
    auto flagOf = [&](TextView name) { return records::propertyBool(codec, cell, Value, name) ? vbChecked : vbUnchecked; };
    auto number = [&](TextView path, TextView name) { return records::propertyNumber(codec, cell, path, name); };
    auto numberText = [&](TextView name) { return CStr(number(Value, name)); };
    auto colour = [&](TextView path, TextView name) { return gdi::OLE_COLOR(Long(std::llround(number(path, name)))); };
    // A colour that may be missing: its check box, and white for none.
    auto optionalColour = [&](TextView path, TextView name, Integer index) {
        const bool set = !records::property(codec, cell, path, name).empty();
        chkValue(index).Value(set ? vbChecked : vbUnchecked);
        picColor(index).BackColor(set ? colour(path, name) : White);
    };
    op.step([&] { txtValue(0).Text_(records::field(codec, cell, Value)); });
    op.step([&] { selectInList(kefComboList1(), prop(u"Name")); });
    op.step([&] {
        const Text size = prop(u"SIZE");
        const bool set = isSize(size);
        chkValue(0).Value(set ? vbChecked : vbUnchecked);
        cmbSize().Enabled(set);
        if (set) selectInList(cmbSize(), size);
    });
    op.step([&] { chkValue(3).Value(flagOf(u"Filled")); });
    op.step([&] { picColor(4).BackColor(colour(Value, u"FillColor")); });
    // Only a stored 1 is alternating: the engine fills by winding otherwise.
    op.step([&] { chkValue(14).Value(number(Value, u"FillMode") == 1 ? vbChecked : vbUnchecked); });
    op.step([&] { chkValue(5).Value(flagOf(u"Outlined")); });
    op.step([&] { picColor(6).BackColor(colour(Value, u"OutlineColor")); });
    op.step([&] { chkValue(7).Value(flagOf(u"OutlineBehind")); });
    op.step([&] { txtValue(13).Text_(numberText(u"PenWidth")); });
    op.step([&] { chkValue(8).Value(flagOf(u"Italic")); });
    op.step([&] { chkValue(9).Value(flagOf(u"Bold")); });
    op.step([&] { chkValue(11).Value(flagOf(u"Strikethrough")); });
    op.step([&] { chkValue(12).Value(flagOf(u"Underline")); });
    op.step([&] { txtValue(10).Text_(numberText(u"Angle")); });
    op.step([&] {
        const bool missing = prop(u"FontWidth").empty();
        txtValue(28).Text_(missing ? Text(u"100") : CStr(number(Value, u"FontWidth") * 100));
    });
    op.step([&] { chkValue(15).Value(flagOf(u"Shadow")); });
    op.step([&] { txtValue(30).Text_(numberText(u"ShadowExtend")); });
    op.step([&] { txtValue(16).Text_(numberText(u"ShadowDX")); });
    op.step([&] { txtValue(17).Text_(numberText(u"ShadowDY")); });
    op.step([&] { txtValue(20).Text_(numberText(u"ShadowPenWidth")); });
    op.step([&] { picColor(18).BackColor(colour(Value, u"ShadowFillColor")); });
    op.step([&] { picColor(19).BackColor(colour(Value, u"ShadowOutlineColor")); });
    op.step([&] {
        const Long code = Long(std::llround(number(Value, u"Align")));
        const Long across = code & 3, upDown = code & 12;
        const Integer column = across == 1 ? 0 : across == 2 ? 2 : 1;
        const Integer row = upDown == 4 ? 0 : upDown == 8 ? 2 : 1;
        optAlign(Integer(column * 3 + row)).Value(true);
    });
    op.step([&] { picColor(0).BackColor(colour(Value, u"BackColor3")); });
    op.step([&] { optionalColour(Value, u"PicBoxTranspColor", 27); });
    for (Integer picture : {0, 1}) {
        const Text path = Text(picture == 0 ? BackPicture : FrontPicture) + u"\\Value";
        op.step([&] { txtValue(21 + picture).Text_(records::field(codec, cell, path)); });
        op.step([&] {
            const bool missing = records::property(codec, cell, path, u"Extend").empty();
            txtValue(23 + picture).Text_(missing ? Text(u"0") : CStr((number(path, u"Extend") - 1) * 100));
        });
        op.step([&] { optionalColour(path, u"TranspColor", 25 + picture); });
    }
    updates_ = true;
}

void frmFXTextProperties::SetToCell(Text& pCellStruc) {
    if (!loaded_) return;
    updates_ = false;
    vlk::common::Operation op{Component, u"SetToCell"};
    auto& codec = services_.struc();
    auto& generic = services_.generic();
    auto write = [&](TextView name, const Text& value) {
        op.step([&] { records::writeProperty(codec, pCellStruc, Value, name, value); });
    };
    auto checked = [&](Integer index) { return chkValue(index).Value() == vbChecked; };
    auto box = [&](Integer index) { return txtValue(index).Text_(); };
    auto boxNumber = [&](Integer index) { return generic.CorrectDBL(box(index), -1); };

    op.step([&] { records::writeField(codec, pCellStruc, Value, box(0)); });
    write(u"Name", kefComboList1().Text_());
    write(u"SIZE", checked(0) ? cmbSize().Text_() : Text());
    write(u"Filled", checkText(checked(3)));
    write(u"FillColor", colourText(picColor(4).BackColor()));
    write(u"Outlined", checkText(checked(5)));
    write(u"OutlineColor", colourText(picColor(6).BackColor()));
    write(u"OutlineBehind", checkText(checked(7)));
    write(u"Italic", checkText(checked(8)));
    write(u"Angle", box(10));
    write(u"Strikethrough", checkText(checked(11)));
    write(u"Underline", checkText(checked(12)));
    write(u"PenWidth", box(13));
    write(u"FillMode", checked(14) ? Text(u"1") : Text(u"2"));
    write(u"Shadow", checkText(checked(15)));
    write(u"ShadowDX", box(16));
    write(u"ShadowDY", box(17));
    write(u"ShadowFillColor", colourText(picColor(18).BackColor()));
    write(u"ShadowOutlineColor", colourText(picColor(19).BackColor()));
    write(u"ShadowPenWidth", box(20));
    write(u"Align", CStr(Long(alignCode())));

    const Text paths[2] = {Text(BackPicture) + u"\\Value", Text(FrontPicture) + u"\\Value"};
    op.step([&] { records::writeField(codec, pCellStruc, BackPicture, {}); });
    op.step([&] { records::writeField(codec, pCellStruc, FrontPicture, {}); });
    for (Integer picture : {0, 1})
        op.step([&] { records::writeField(codec, pCellStruc, paths[picture], box(21 + picture)); });
    for (Integer picture : {0, 1})
        op.step([&] {
            records::writeProperty(codec, pCellStruc, paths[picture], u"Extend", CStr(boxNumber(23 + picture) / 100 + 1));
        });
    for (Integer picture : {0, 1})
        op.step([&] {
            const Text colour = checked(25 + picture) ? colourText(picColor(25 + picture).BackColor()) : Text();
            records::writeProperty(codec, pCellStruc, paths[picture], u"TranspColor", colour);
        });
    for (Integer picture : {0, 1}) {
        static constexpr std::pair<const char16_t*, const char16_t*> Fixed[] = {
            {u"type", u"picture"}, {u"source", u"file"},     {u"x0", u"0"},        {u"y0", u"0"},   {u"dx", u"-1"},
            {u"dy", u"-1"},        {u"FixRatio", u"False"}, {u"Stretch", u"True"}, {u"Align", u"15"}};
        for (const auto& [name, value] : Fixed)
            op.step([&, name = name, value = value] {
                records::writeProperty(codec, pCellStruc, paths[picture], name, value);
            });
    }
    if (backColour_) write(u"BackColor3", colourText(picColor(0).BackColor()));
    write(u"PicBoxTranspColor", checked(27) ? colourText(picColor(27).BackColor()) : Text());
    write(u"FontWidth", CStr(boxNumber(28) / 100));
    write(u"Bold", checkText(checked(9)));
    write(u"FontWeight", {});
    write(u"ShadowExtend", box(30));
    updates_ = true;
}

Integer frmFXTextProperties::alignCode() const {
    for (Integer i = 0; i < 9; ++i)
        if (optAlign(i).Value()) return AlignCodes[i];
    return 0;
}

// ---------------------------------------------------------------- layout

void frmFXTextProperties::DesignMode(bool value) {
    vlk::common::Operation op{Component, u"DesignMode"};
    op.step([&] {
        const Single s = fraSeparator().Height();
        const Single borderWidth = Width() - ScaleWidth(), borderHeight = Height() - ScaleHeight();
        for (Integer index : {0, 2, 4, 5}) frmFrame(index).Visible(value);
        const Frame& font = frmFrame(1);
        Frame& line = fraSeparator();
        if (value) {
            const Frame& special = frmFrame(2);
            line.Top(special.Top() + special.Height() + s + (backColour_ ? lblBackColor().Height() : 0));
            Width(frmFrame(0).Width() + font.Width() + 3 * font.Left() + borderWidth);
        } else {
            line.Top(font.Top() + font.Height() + s);
            Width(font.Width() + 2 * font.Left() + borderWidth);
        }
        line.Width(ScaleWidth() - 2 * font.Left());
        CommandButton& ok = btnUpdate();
        ok.Top(line.Top() + 2 * s);
        Height(borderHeight + ok.Top() + ok.Height() + s);
        ok.Left(ScaleWidth() - ok.Width() - font.Left());
    });
}

// ---------------------------------------------------------------- handlers

void frmFXTextProperties::changed(Integer index) {
    // The design values set while the controls are made are no changes.
    if (inChange_ || !built_) return;
    inChange_ = true;
    vlk::common::Operation op{Component, u"txtValue_Change"};
    op.step([&] {
        if (index != 23 && index != 24) return;
        TextBox& box = txtValue(index);
        if (isNumber(box.Text_()) || isSign(box.Text_())) return;
        box.Text_(u"0");
        box.SelStart(0);
        box.SelLength(1);
    });
    op.step([&] {
        if (!isScrolledBox(index)) return;
        TextBox& box = txtValue(index);
        HScrollBar& bar = hscScrollValue(index);
        const Text text = box.Text_();
        if (isNumber(text)) {
            const double v = CDbl(Variant(text));
            if (v > bar.Max()) box.Text_(CStr(Long(bar.Max())));
            if (v < bar.Min()) box.Text_(CStr(Long(bar.Min())));
        } else if (!isSign(text)) {
            box.Text_(CStr(Long(bar.Min())));
        }
        if (isNumber(box.Text_())) bar.Value(Integer(std::nearbyint(CDbl(Variant(box.Text_())))));
        if (box.Text_() == u"0") {
            box.SelStart(0);
            box.SelLength(1);
        }
    });
    op.step([&] {
        if (index == 0) cmbSize().Enabled(chkValue(0).Value() == vbChecked);
    });
    op.step([&] {
        if (updates_) Events.raise(&frmFXTextPropertiesEvents::Update);
    });
    inChange_ = false;
}

void frmFXTextProperties::scrolled(Integer index) {
    // A bar moved by its box's own handler leaves the box as typed.
    if (inScroll_ || inChange_ || !built_) return;
    inScroll_ = true;
    vlk::common::Operation op{Component, u"hscScrollValue_Change"};
    op.step([&] { txtValue(index).Text_(CStr(Long(hscScrollValue(index).Value()))); });
    inScroll_ = false;
}

void frmFXTextProperties::pickColor(Integer index) {
    vlk::common::Operation op{Component, u"picColor_Click"};
    op.step([&] {
        PictureBox& box = picColor(index);
        Long colour = Long(box.BackColor());
        if (userInteractionServices()->DialogColor(Long(hWnd()), colour)) box.BackColor(gdi::OLE_COLOR(colour));
    });
    changed(-1);
}

void frmFXTextProperties::choosePicture(Integer index) {
    Text path;
    if (ChooseGalleryPicture(Long(hWnd()), path)) txtValue(index).Text_(path);
}

void frmFXTextProperties::Control_Click(Control& sender) {
    const Text name = sender.Name();
    if (name == u"btnUpdate") {
        Events.raise(&frmFXTextPropertiesEvents::Update);
        Hide();
    } else if (name == u"picColor") {
        pickColor(sender.Index());
    } else if (name == u"btnFile") {
        choosePicture(sender.Index());
    } else if (name == u"chkValue") {
        changed(sender.Index());
    } else if (name == u"kefComboList1" || name == u"cmbSize") {
        // A pick shows its entry in the list's field first: that Change
        // already ran the handler, so the pick's Click is the same change.
        if (changedList_ == &sender) {
            changedList_ = nullptr;
            return;
        }
        changed(0);
    } else if (name == u"optAlign") {
        changed(0);
    } else if (name == u"hscScrollValue") {
        scrolled(sender.Index());
    }
}

void frmFXTextProperties::Control_Change(Control& sender) {
    const Text name = sender.Name();
    if (name == u"txtValue") {
        changed(sender.Index());
    } else if (name == u"kefComboList1" || name == u"cmbSize") {
        changedList_ = &sender;
        changed(0);
    } else if (name == u"hscScrollValue") {
        scrolled(sender.Index());
    }
}

// A frame raises no Click here: a left button released on the shadow
// frame is the click that toggles its check box.
void frmFXTextProperties::Control_MouseUp(Control& sender, Integer button, Integer /*shift*/, Single /*x*/,
                                          Single /*y*/) {
    if (button != vbLeftButton || sender.Name() != u"frmFrame" || sender.Index() != 3) return;
    CheckBox& shadow = chkValue(15);
    shadow.Value(shadow.Value() == vbChecked ? vbUnchecked : vbChecked);
}

void frmFXTextProperties::Control_Scroll(Control& sender) {
    if (sender.Name() == u"hscScrollValue") scrolled(sender.Index());
}

void frmFXTextProperties::Control_KeyDown(Control& sender, Integer& keyCode, Integer shift) {
    if (&sender != this || keyCode != KeyA || (shift & vbCtrlMask) == 0) return;
    keyCode = 0;
    pickColor(6);
}

}  // namespace vlkCellEd
