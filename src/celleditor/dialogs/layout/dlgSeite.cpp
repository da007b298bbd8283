// The page format dialog on the forms toolkit. The three tab pages are
// picture boxes holding their controls; the tab strip shows the selected
// one. The sizes of the size list are kept as named data items of the list
// in the shared input-control manager, under each entry's caption.
#include "src/celleditor/dialogs/layout/dlgSeite.h"

#include <cmath>

#include "platform/base/conversion/Conversions.h"
#include "platform/base/conversion/Locale.h"
#include "platform/com/Factory.h"
#include "platform/forms/controls/PictureBox.h"
#include "platform/forms/controls/TextBox.h"
#include "platform/forms/controls/VlkCtrls.h"
#include "platform/forms/lists/ComboBox.h"
#include "platform/win/messages/Input.h"
#include "src/celleditor/dialogs/parts/DialogParts.h"
#include "src/celleditor/dialogs/parts/GalleryChooser.h"
#include "src/celleditor/dialogs/parts/WindowServices.h"
#include "src/celleditor/model/kefCellEdModule.h"
#include "src/common/Operation.h"
#include "src/common/kefConstEnums.h"
#include "src/gen/printing/modules/Coordinates.h"
#include "vlkGen/kefControl.h"
#include "vlkGen/kefFiles.h"
#include "vlkGen/kefGeneric.h"
#include "vlkGen/kefGlobal.h"
#include "vlkGen/kefUserInteraction.h"
#include "vlkGen/kefWindow.h"

namespace vlkCellEd {

using namespace platform;
using namespace platform::forms;
using dialogparts::inputControls;
using dialogparts::objectOf;
using vlk::common::Operation;

namespace {

constexpr char16_t Component[] = u"dlgSeite";
constexpr gdi::OLE_COLOR PageWindowColour = 0x00E0E0E0;
constexpr char16_t MarginInput[] = u"autoselect W cm 0 0 2";
constexpr char16_t FilterClass[] = u"vlkGFLLead.kefGFLead";
constexpr Long YesAnswer = 6;
// Yes and no, yes the default, no icon.
constexpr Long FitQuestionStyle = 192;
constexpr double SuggestionFactor = 0.0233;

// The named sizes in list order: the caption's text number (0: the caption
// as it stands) and the width and height in portrait order.
struct NamedSize {
    Long text;
    const char16_t* caption;
    const char16_t* size;
};
constexpr NamedSize NamedSizes[] = {
    {0, u"DIN A0", u"841,1189"},
    {0, u"DIN A1", u"594,841"},
    {0, u"DIN A2", u"420,594"},
    {0, u"DIN A3", u"297,420"},
    {0, u"DIN A4", u"210,297"},
    {0, u"DIN A5", u"148.5,210"},
    {0, u"DIN A6", u"105,148.5"},
    {3136, u"Aufsteller, gro\u00DF", u"120,240"},
    {3137, u"Aufsteller, mittel", u"80,160"},
    {3138, u"Aufsteller, klein", u"45,74"},
    {3139, u"Aufsteller  7,6 x 10,5", u"76,105"},
    {3140, u"Aufsteller  8   x 19  ", u"80,190"},
    {3141, u"Regalschild 4,6 x  7,4", u"46,74"},
    {3142, u"Regalschild 4,6 x 10,5", u"46,105"},
    {3143, u"Regalschild 4,6 x 21  ", u"46,210"},
    {0, u"Lumivane: (16:9)", u"480,270"},
    {0, u"Lumivane: (4:3)", u"480,360"},
    {3144, u"Benutzer", u""},
};

// Tab positions and the pages they show.
constexpr Integer TabPages[3] = {0, 2, 1};
constexpr Long TabTexts[3] = {3145, 3146, 3147};
constexpr const char16_t* TabCaptions[3] = {u"Schild-Format", u"Layout", u"Information"};
constexpr Long TabStripSetting = 22;

// The box of each margin side.
constexpr Integer MarginBoxes[5] = {4, 1, 3, 0, 2};

// A machine number text ("." as the decimal point) for the input manager.
Text machineNumber(double value) { return formatFloat(value, 15, Locale::english()); }

long roundEven(double value) { return std::lround(std::nearbyint(value)); }

}  // namespace

dlgSeite::dlgSeite(ObjectRef language) : Form(u"dlgSeite"), language_(std::move(language)) {
    vlk::common::TrackInstance({}, 1, u"dlgSeite");
    Caption(u"Schild-Format");
    BorderStyle(vbFixedDialog);
    ControlBox(false);
    MinButton(false);
    MaxButton(false);
    ShowInTaskbar(false);
    StartUpPosition(vbStartUpOwner);
    BackColor(PageWindowColour);
    Width(7890);
    Height(4665);
    build();
    built_ = true;
}

dlgSeite::~dlgSeite() {
    vlk::common::TrackInstance({}, -1, u"dlgSeite");
    unloadAtEnd(*this);
}

void dlgSeite::build() {
    auto& preview = placed(add<kefPreview>(u"kefPreview1"), 60, 60, 3285, 3765);
    preview.BorderStyle(2);
    preview.BackColor(8421504);
    preview.PageColor(16777215);

    PictureBox* pages[3];
    for (Integer i = 0; i < 3; ++i) {
        pages[i] = &placed(add<PictureBox>(u"picTab", nullptr, i), 3420, 60, 4365, 3765);
        pages[i]->BorderStyle(0);
        pages[i]->BackColor(PageWindowColour);
    }
    placed(add<kefTAB>(u"kefTAB1"), 3420, 60, 4365, 315);

    auto label = [&](const Text& name, Integer index, Control* in, Single left, Single top, Single width,
                     const Text& caption) {
        Label& l = placed(add<Label>(name, in, index), left, top, width, 255, caption);
        l.BackStyle(vbTransparent);
    };
    auto frame = [&](const Text& name, Control* in, Single left, Single top, Single width, Single height,
                     const Text& caption) -> Frame& {
        Frame& f = placed(add<Frame>(name, in), left, top, width, height, caption);
        f.BackColor(PageWindowColour);
        return f;
    };
    auto check = [&](const Text& name, Control* in, Single left, Single top, Single width,
                     const Text& caption) -> CheckBox& {
        CheckBox& c = placed(add<CheckBox>(name, in), left, top, width, 255, caption);
        c.BackColor(PageWindowColour);
        return c;
    };

    // Page 0: the size and the orientation.
    Frame& size = frame(u"Frame6", pages[0], 120, 420, 4125, 1815, u"Schild&gr\u00F6\u00DFe:");
    label(u"Label1", 4, &size, 120, 300, 3855, u"&Format-Bezeichnung :");
    auto& list = placed(add<ComboBox>(u"cmbPaperSize", &size), 120, 570, 3855, 315);
    list.Style(vbComboDropdownList);
    label(u"Label1", 0, &size, 120, 1020, 915, u"Breite");
    placed(add<TextBox>(u"txtWidth", &size), 1080, 990, 1095, 285).Text_(u"210");
    label(u"Label1", 2, &size, 2280, 1020, 495, u"mm");
    label(u"Label1", 1, &size, 120, 1380, 915, u"&H\u00F6he:");
    placed(add<TextBox>(u"txtHeight", &size), 1080, 1350, 1095, 285).Text_(u"297");
    label(u"Label1", 3, &size, 2280, 1380, 495, u"mm");
    Frame& orientation = frame(u"Frame3", pages[0], 120, 2340, 4125, 1095, u"&Orientierung");
    auto& portrait = placed(add<OptionButton>(u"Option5", &orientation), 120, 300, 3000, 255, u"Ho&chformat");
    portrait.BackColor(PageWindowColour);
    placed(add<OptionButton>(u"Option6", &orientation), 120, 660, 3000, 255, u"&Querformat")
        .BackColor(PageWindowColour);
    portrait.Value(true);

    // Page 2 (the "Layout" tab): the background picture and the frame zone.
    Frame& background = frame(u"Frame2", pages[2], 120, 420, 4125, 675, u"&Hintergrund-Bild");
    placed(add<TextBox>(u"txtBackGround", &background), 120, 270, 3375, 285);
    placed(add<CommandButton>(u"btnSelectBackGround", &background), 3600, 270, 405, 285, u"...");
    Frame& zone = frame(u"Frame1", pages[2], 120, 1170, 4125, 1455, {});
    check(u"chkFrameZone", pages[2], 240, 1140, 1575, u"&Rahmenzone");
    auto margin = [&](Integer index, Control* in, Single left, Single top) {
        TextBox& box = placed(add<TextBox>(u"txtNonPrintArea", in, index), left, top, 855, 285);
        box.Tag(MarginInput);
    };
    placed(add<Label>(u"Shape1", &zone), 1140, 600, 615, 495).BorderStyle(1);
    margin(0, &zone, 180, 690);
    margin(1, &zone, 1020, 270);
    margin(2, &zone, 1860, 690);
    margin(3, &zone, 1020, 1110);
    check(u"chkAutoAdjust", &zone, 2880, 300, 1155, u"a&utomatisch");
    placed(add<CommandButton>(u"btnCalculateOptimalFrame", &zone), 2880, 630, 1155, 315, u"&Vorschlag");
    placed(add<CommandButton>(u"btnGetMinimumSize", &zone), 2880, 1020, 1155, 315, u"&Minimum (Drucker)");
    Frame& fit = frame(u"Frame4", pages[2], 120, 2700, 4125, 975, u"Abst\u00E4nde an&passen");
    label(u"Label3", -1, &fit, 120, 300, 1935, u"Rahmen zu &Elementen :");
    margin(4, &fit, 2100, 270);
    placed(add<CommandButton>(u"btnSetMaximumSize", &fit), 2880, 570, 1155, 315, u"A&npassen");
    CheckBox& frameFlag = check(u"chkFrame", &fit, 120, 630, 2400, u"&Rahmen / Hintergrund");
    frameFlag.Visible(false);

    // Page 1 (the "Information" tab): the page name and the author.
    Frame& info = frame(u"Frame5", pages[1], 120, 420, 4125, 1335, u"Erstellungs-Informationen");
    label(u"Label2", 0, &info, 120, 330, 1455, u"Seiten-&Name :");
    placed(add<TextBox>(u"txtName", &info), 1620, 300, 2385, 285);
    label(u"Label2", 1, &info, 120, 750, 1455, u"&Autor :");
    placed(add<TextBox>(u"txtAuthor", &info), 1620, 720, 2385, 285);

    placed(add<CommandButton>(u"Command1"), 3420, 3900, 1335, 345, u"\u00DC&bernehmen");
    placed(add<CommandButton>(u"OKButton"), 4935, 3900, 1335, 345, u"&Ok");
    auto& cancel = placed(add<CommandButton>(u"CancelButton"), 6450, 3900, 1335, 345, u"&Abbrechen");
    cancel.Cancel(true);
}

kefPreview& dlgSeite::kefPreview1() const { return static_cast<kefPreview&>(control(u"kefPreview1")); }
kefTAB& dlgSeite::kefTAB1() const { return static_cast<kefTAB&>(control(u"kefTAB1")); }
PictureBox& dlgSeite::picTab(Integer index) const { return static_cast<PictureBox&>(control(u"picTab", index)); }
ComboBox& dlgSeite::cmbPaperSize() const { return static_cast<ComboBox&>(control(u"cmbPaperSize")); }
TextBox& dlgSeite::txtWidth() const { return static_cast<TextBox&>(control(u"txtWidth")); }
TextBox& dlgSeite::txtHeight() const { return static_cast<TextBox&>(control(u"txtHeight")); }
OptionButton& dlgSeite::Option5() const { return static_cast<OptionButton&>(control(u"Option5")); }
OptionButton& dlgSeite::Option6() const { return static_cast<OptionButton&>(control(u"Option6")); }
TextBox& dlgSeite::txtBackGround() const { return static_cast<TextBox&>(control(u"txtBackGround")); }
CommandButton& dlgSeite::btnSelectBackGround() const {
    return static_cast<CommandButton&>(control(u"btnSelectBackGround"));
}
CheckBox& dlgSeite::chkFrameZone() const { return static_cast<CheckBox&>(control(u"chkFrameZone")); }
TextBox& dlgSeite::txtNonPrintArea(Integer index) const {
    return static_cast<TextBox&>(control(u"txtNonPrintArea", index));
}
CheckBox& dlgSeite::chkAutoAdjust() const { return static_cast<CheckBox&>(control(u"chkAutoAdjust")); }
CommandButton& dlgSeite::btnCalculateOptimalFrame() const {
    return static_cast<CommandButton&>(control(u"btnCalculateOptimalFrame"));
}
CommandButton& dlgSeite::btnGetMinimumSize() const {
    return static_cast<CommandButton&>(control(u"btnGetMinimumSize"));
}
CommandButton& dlgSeite::btnSetMaximumSize() const {
    return static_cast<CommandButton&>(control(u"btnSetMaximumSize"));
}
CheckBox& dlgSeite::chkFrame() const { return static_cast<CheckBox&>(control(u"chkFrame")); }
TextBox& dlgSeite::txtName() const { return static_cast<TextBox&>(control(u"txtName")); }
TextBox& dlgSeite::txtAuthor() const { return static_cast<TextBox&>(control(u"txtAuthor")); }
CommandButton& dlgSeite::OKButton() const { return static_cast<CommandButton&>(control(u"OKButton")); }
CommandButton& dlgSeite::Command1() const { return static_cast<CommandButton&>(control(u"Command1")); }
CommandButton& dlgSeite::CancelButton() const { return static_cast<CommandButton&>(control(u"CancelButton")); }

// ---------------------------------------------------------------- life

void dlgSeite::Form_Load() {
    Operation op{Component, u"Form_Load"};
    op.step([&] { loadCaptions(); });
    op.step([&] {
        if (const auto manager = inputControls()) manager->AddAll(objectOf(*this));
    });
    op.step([&] { fillSizes(); });
    op.step([&] { PageName({}); });
    op.step([&] { windowServices()->FormPosLoad(shared_from_this()); });
    op.step([&] { buildTabs(); });
    // The tabs lie over the top of the pages, which leave that room free;
    // the pages' windows, made first, would hide them.
    op.step([&] { kefTAB1().ZOrder(); });
}

void dlgSeite::loadCaptions() {
    const ObjectRef language = language_ ? language_ : hostLanguage();
    auto caption = [&](Control& c, Long id) { c.Caption(languageText(language, id, c.Caption())); };
    Caption(languageText(language, 3109, Caption()));
    caption(control(u"Frame6"), 3127);
    caption(control(u"Label1", 4), 3128);
    caption(control(u"Label1", 0), 3231);
    caption(control(u"Label1", 1), 3130);
    caption(control(u"Frame3"), 3131);
    caption(Option5(), 3133);
    caption(Option6(), 3132);
    caption(control(u"Frame2"), 3117);
    caption(chkFrameZone(), 3118);
    caption(btnCalculateOptimalFrame(), 3119);
    caption(btnGetMinimumSize(), 3123);
    caption(control(u"Frame4"), 3113);
    caption(control(u"Label3"), 3115);
    caption(btnSetMaximumSize(), 3114);
    caption(control(u"Frame5"), 3124);
    caption(control(u"Label2", 0), 3125);
    caption(control(u"Label2", 1), 3126);
    caption(OKButton(), 3112);
    caption(Command1(), 3110);
    caption(CancelButton(), 3111);
    unnamed_ = languageText(language, 3702, u"<unbenannt>");
}

void dlgSeite::fillSizes() {
    const ObjectRef language = language_ ? language_ : hostLanguage();
    const auto manager = inputControls();
    ComboBox& list = cmbPaperSize();
    list.Clear();
    for (const NamedSize& entry : NamedSizes) {
        const Text caption = entry.text ? languageText(language, entry.text, entry.caption) : Text(entry.caption);
        list.AddItem(caption);
        if (manager) manager->ItemData(objectOf(list), caption, entry.size);
    }
}

void dlgSeite::buildTabs() {
    const ObjectRef language = language_ ? language_ : hostLanguage();
    kefTAB& tabs = kefTAB1();
    tabs.Clear();
    tabs.Options(TabStripSetting);
    for (Integer position = 0; position < 3; ++position)
        tabs.Add(languageText(language, TabTexts[position], TabCaptions[position]), &picTab(TabPages[position]), {});
    tabs.SelectedIndex(0);
}

void dlgSeite::Form_Activate() {
    Operation op{Component, u"Form_Activate"};
    op.step([&] {
        const auto global = GenGlobal();
        windowServices()->WindowTopmost(Long(hWnd()), vlkGen::TopMostWindow,
                                        global ? global->GenericHWnd(u"MainWindow") : 0);
    });
}

void dlgSeite::releaseTopmost() { windowServices()->WindowTopmost(Long(hWnd()), vlkGen::NotTopMost, 0); }

void dlgSeite::Form_QueryUnload(Integer& /*cancel*/, Integer /*unloadMode*/) {
    Operation op{Component, u"Form_QueryUnload"};
    op.step([&] { releaseTopmost(); });
    op.step([&] {
        if (const auto manager = inputControls()) manager->RemoveAllInput(objectOf(*this));
    });
}

void dlgSeite::Form_Unload(Integer& /*cancel*/) {
    Operation op{Component, u"Form_Unload"};
    op.step([&] { windowServices()->FormPosSave(shared_from_this()); });
    op.step([&] {
        if (const auto manager = inputControls()) manager->RemoveAllInput(objectOf(*this));
    });
}

// ---------------------------------------------------------------- members

void dlgSeite::init(double width, double height, Long frame, bool hochFormat, bool iAutoAdjustFrame) {
    Operation op{Component, u"init"};
    // The editor reads the hidden check box back into the page's frame
    // flag: it must come back as it went in.
    op.step([&] { chkFrame().Value(frame != 0 ? vbChecked : vbUnchecked); });
    op.step([&] {
        autoAdjust_ = iAutoAdjustFrame;
        const Integer wanted = iAutoAdjustFrame ? vbChecked : vbUnchecked;
        // A changed value raises the click itself.
        if (chkAutoAdjust().Value() == wanted) {
            autoAdjustClicked();
        } else {
            chkAutoAdjust().Value(wanted);
        }
    });
    op.step([&] { (hochFormat ? Option5() : Option6()).Value(true); });
    op.step([&] { txtHeight().Text_(CStr(height)); });
    op.step([&] { txtWidth().Text_(CStr(width)); });
}

Text dlgSeite::PageName() const {
    const Text name = txtName().Text_();
    return name == unnamed_ ? Text() : name;
}

void dlgSeite::PageName(const Text& value) {
    if (unnamed_.empty()) unnamed_ = languageText(language_ ? language_ : hostLanguage(), 3702, u"<unbenannt>");
    txtName().Text_(value.empty() ? unnamed_ : value);
}

Text dlgSeite::Author() const { return txtAuthor().Text_(); }
void dlgSeite::Author(const Text& value) { txtAuthor().Text_(value); }

void dlgSeite::TabHidden(Integer pindex, bool value) {
    Operation op{Component, u"TabHidden"};
    op.step([&] { kefTAB1().TabHidden(pindex, value); });
    op.step([&] { kefTAB1().Arrange(); });
}

Long dlgSeite::Margin(Integer side) const {
    if (side < 0 || side > 4) raise(err::SubscriptOutOfRange, Component);
    if (chkFrameZone().Value() != vbChecked) return 0;
    const double cm = services_.generic().CorrectDBL(
        txtNonPrintArea(MarginBoxes[side]).Text_(), -1);
    return Long(roundEven(cm * 100));
}

void dlgSeite::Margin(Integer side, Long value) {
    if (side < 0 || side > 4) raise(err::SubscriptOutOfRange, Component);
    TextBox& box = txtNonPrintArea(MarginBoxes[side]);
    const auto manager = inputControls();
    if (manager) {
        manager->TXTBoxValue(objectOf(box), machineNumber(value / 100.0));
    } else {
        box.Text_(CStr(value / 100.0));
    }
}

// ---------------------------------------------------------------- sizes

Text dlgSeite::GetSizeString(bool reversed) const {
    auto& generic = services_.generic();
    const Text width = generic.CorrectValue(txtWidth().Text_(), -1);
    const Text height = generic.CorrectValue(txtHeight().Text_(), -1);
    const bool widthFirst = Option5().Value() != reversed;
    return widthFirst ? width + u"," + height : height + u"," + width;
}

Text dlgSeite::sizeTextOf(Integer entry) const {
    ComboBox& list = cmbPaperSize();
    if (entry < 0 || entry >= list.ListCount()) return {};
    const auto manager = inputControls();
    return manager ? manager->ItemData(objectOf(list), list.List(entry)) : Text();
}

void dlgSeite::ResolveTXT() {
    if (busy_ || !built_) return;
    Operation op{Component, u"ResolveTXT"};
    ComboBox& list = cmbPaperSize();
    const Integer last = list.ListCount() - 1;
    Integer found = -1;
    bool otherOrder = false;
    op.step([&] {
        const Text size = GetSizeString(false);
        for (Integer i = 0; i < list.ListCount() && found < 0; ++i)
            if (sizeTextOf(i) == size) found = i;
        if (found < 0) {
            const Text turned = GetSizeString(true);
            for (Integer i = 0; i < list.ListCount() && found < 0; ++i)
                if (sizeTextOf(i) == turned) found = i;
            otherOrder = found >= 0;
        }
        if (found < 0) found = last;
    });
    busy_ = true;
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{busy_};
    op.step([&] { list.ListIndex(found); });
    op.step([&] {
        bool portrait;
        if (otherOrder) {
            portrait = !Option5().Value();
        } else {
            auto& generic = services_.generic();
            portrait = generic.CorrectDBL(txtWidth().Text_(), -1) < generic.CorrectDBL(txtHeight().Text_(), -1);
        }
        (portrait ? Option5() : Option6()).Value(true);
    });
    op.step([&] { list.ListIndex(found); });
    op.step([&] {
        if (autoAdjust_) calculateOptimalFrame();
    });
    busy_ = false;
    op.step([&] { drawPreview(); });
}

void dlgSeite::drawPreview() {
    auto& generic = services_.generic();
    const double width = generic.CorrectDBL(txtWidth().Text_(), -1);
    const double height = generic.CorrectDBL(txtHeight().Text_(), -1);
    // A page without a size has nothing to scale the picture and the frame
    // to; the preview shows no page for it.
    auto usable = [](double side) { return side > 0 && std::isfinite(Single(side)); };
    const bool sized = usable(width) && usable(height);
    kefPreview& preview = kefPreview1();
    preview.PageHeight(sized ? Single(height) : 0);
    preview.PageWidth(sized ? Single(width) : 0);
    const auto box = preview.DrawBox();
    if (!box) return;
    box->Cls();
    if (!sized) return;
    double left = 0, top = 0, right = 0, bottom = 0;
    const bool zone = chkFrameZone().Value() == vbChecked;
    if (zone) {
        left = generic.CorrectDBL(txtNonPrintArea(0).Text_(), -1) * 10;
        top = generic.CorrectDBL(txtNonPrintArea(1).Text_(), -1) * 10;
        right = generic.CorrectDBL(txtNonPrintArea(2).Text_(), -1) * 10;
        bottom = generic.CorrectDBL(txtNonPrintArea(3).Text_(), -1) * 10;
    }
    const Text path = txtBackGround().Text_();
    if (!path.empty()) {
        PaintBackGrPic(path, *box, left, top, right, bottom, width, height);
        box->Refresh();
    }
    if (zone) box->Line(Single(left), Single(top), Single(width - right), Single(height - bottom), 0, u"B");
}

Text dlgSeite::foundBackground(const Text& path) {
    auto& files = services_.files();
    if (files.FileExist(path)) return path;
    const auto host = HostFor(nullptr);
    if (!host) return {};
    for (const char16_t* name : {u"userlogo", u"userlogouser"}) {
        Text folderName = name;
        const Text folder = host->NamedPath(folderName);
        if (folder.empty()) continue;
        const Text joined = files.PathName(folder, path);
        if (files.FileExist(joined)) return joined;
    }
    return {};
}

void dlgSeite::PaintBackGrPic(const Text& path, PictureBox& box, double left, double top, double right,
                              double bottom, double width, double height) {
    Operation op{Component, u"PaintBackGrPic"};
    const auto screen = TheScreen();
    screen->MousePointer(win::vbHourglass);
    Text file;
    op.step([&] { file = foundBackground(path); });
    if (!file.empty()) {
        const gdi::SIZE client = box.clientSize();
        const double W = client.cx, H = client.cy;
        const Long x1 = Long(roundEven(W * left / width));
        const Long y1 = Long(roundEven(H * top / height));
        const Long x2 = Long(roundEven(W - W * right / width));
        const Long y2 = Long(roundEven(H - H * bottom / height));
        std::shared_ptr<vlkGen::IStdGraphFilter> filter;
        op.step([&] {
            filter = com::queryInterface<vlkGen::IStdGraphFilter>(com::CreateObject(FilterClass));
            if (!filter) raise(err::TypeMismatch, Component);
        });
        ObjectRef picture;
        op.step([&] {
            if (!filter) return;
            Long none = 0;
            picture = filter->LoadPicture(file, &none);
        });
        op.step([&] {
            if (filter && picture)
                filter->PrintToDC(vlkGen::detail::LongFromDc(box.hDC()), x1, y1, x2 - x1, y2 - y1, picture);
        });
        op.step([&] {
            if (filter) filter->Terminate();
        });
    }
    screen->MousePointer(win::vbDefault);
}

void dlgSeite::sizeChosen() {
    if (busy_ || !built_) return;
    Operation op{Component, u"cmbPaperSize_Click"};
    ComboBox& list = cmbPaperSize();
    Text size;
    op.step([&] { size = sizeTextOf(list.ListIndex()); });
    busy_ = true;
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{busy_};
    auto& generic = services_.generic();
    const bool portrait = Option5().Value();
    auto write = [](TextBox& box, const Text& text) {
        if (box.Text_() != text) box.Text_(text);
    };
    op.step([&] {
        if (size.empty()) {
            // The user's own size: the orientation decides which side is
            // the longer one.
            const long h = roundEven(generic.CorrectDBL(txtHeight().Text_(), -1) * 10);
            const long w = roundEven(generic.CorrectDBL(txtWidth().Text_(), -1) * 10);
            const long small = std::min(h, w), large = std::max(h, w);
            write(txtWidth(), CStr((portrait ? small : large) / 10.0));
            write(txtHeight(), CStr((portrait ? large : small) / 10.0));
            return;
        }
        const size_t comma = size.find(u',');
        const Text first = CStr(generic.CorrectDBL(size.substr(0, comma), -1));
        const Text second = comma == Text::npos ? Text(u"0") : CStr(generic.CorrectDBL(size.substr(comma + 1), -1));
        write(portrait ? txtWidth() : txtHeight(), first);
        write(portrait ? txtHeight() : txtWidth(), second);
    });
    busy_ = false;
    ResolveTXT();
}

// ---------------------------------------------------------------- frame zone

template <class Body>
void dlgSeite::writingMargins(Body&& body) {
    if (busy_) return body();
    busy_ = true;
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{busy_};
    body();
    busy_ = false;
    ResolveTXT();
}

void dlgSeite::calculateOptimalFrame() {
    Operation op{Component, u"btnCalculateOptimalFrame_Click"};
    op.step([&] {
        auto& generic = services_.generic();
        const double sum = generic.CorrectDBL(txtHeight().Text_(), -1) + generic.CorrectDBL(txtWidth().Text_(), -1);
        const Long margin = Long(roundEven(sum * SuggestionFactor) * 10);
        writingMargins([&] {
            for (Integer side : {SideLeft, SideTop, SideRight, SideBottom}) Margin(side, margin);
        });
    });
}

void dlgSeite::getMinimumSize() {
    Operation op{Component, u"btnGetMinimumSize_Click"};
    op.step([&] {
        Long left = Margin(SideLeft), top = Margin(SideTop), right = Margin(SideRight), bottom = Margin(SideBottom);
        Events.raise(&dlgSeiteEvents::GetSizes, left, top, right, bottom);
        writingMargins([&] {
            Margin(SideLeft, left);
            Margin(SideTop, top);
            Margin(SideRight, right);
            Margin(SideBottom, bottom);
        });
    });
}

void dlgSeite::setMaximumSize() {
    Operation op{Component, u"btnSetMaximumSize_Click"};
    op.step([&] {
        const ObjectRef language = language_ ? language_ : hostLanguage();
        const Text question = languageText(
            language, 3134,
            u"Diese Funktion pa\u00DFt automatisch Position und Gr\u00F6\u00DFe der einzelnen Schildelemente an. "
            u"Wollen Sie diese Anpassung jetzt durchf\u00FChren?");
        const Text title = languageText(language, 3135, u"Hinweis");
        const Long answer = userInteractionServices()->MessageBox(question, FitQuestionStyle, title, 0, false);
        if (answer != YesAnswer) return;
        Long left = Margin(SideLeft), top = Margin(SideTop), right = Margin(SideRight), bottom = Margin(SideBottom),
             distance = Margin(SideDistance);
        Events.raise(&dlgSeiteEvents::SetSizes, left, top, right, bottom, distance);
    });
}

void dlgSeite::frameZoneClicked() {
    Operation op{Component, u"chkFrameZone_Click"};
    op.step([&] {
        const bool on = chkFrameZone().Value() == vbChecked;
        for (Integer i = 0; i < 5; ++i) txtNonPrintArea(i).Enabled(on);
    });
    ResolveTXT();
}

void dlgSeite::autoAdjustClicked() {
    Operation op{Component, u"chkAutoAdjust_Click"};
    op.step([&] {
        const bool manual = chkAutoAdjust().Value() != vbChecked;
        for (Integer i = 0; i < 4; ++i) txtNonPrintArea(i).Enabled(manual);
        btnCalculateOptimalFrame().Enabled(manual);
        btnGetMinimumSize().Enabled(manual);
        autoAdjust_ = !manual;
        if (manual) calculateOptimalFrame();
    });
}

void dlgSeite::selectBackground() {
    const auto screen = TheScreen();
    screen->MousePointer(win::vbHourglass);
    Long mainWindow = 0;
    {
        Operation op{Component, u"btnSelectBackGround_Click"};
        op.step([&] {
            if (const auto host = HostFor(nullptr)) host->AskForWindowObject(mainWindow);
        });
    }
    Text path;
    if (ChooseGalleryPicture(mainWindow, path) && !path.empty()) {
        Operation op{Component, u"btnSelectBackGround_Click"};
        op.step([&] { txtBackGround().Text_(path); });
    }
    screen->MousePointer(win::vbDefault);
}

// ---------------------------------------------------------------- handlers

void dlgSeite::Control_Click(Control& sender) {
    const Text name = sender.Name();
    if (name == u"cmbPaperSize" || name == u"Option5" || name == u"Option6") {
        sizeChosen();
    } else if (name == u"chkFrameZone") {
        frameZoneClicked();
    } else if (name == u"chkAutoAdjust") {
        autoAdjustClicked();
    } else if (name == u"btnCalculateOptimalFrame") {
        calculateOptimalFrame();
    } else if (name == u"btnGetMinimumSize") {
        getMinimumSize();
    } else if (name == u"btnSetMaximumSize") {
        setMaximumSize();
    } else if (name == u"btnSelectBackGround") {
        selectBackground();
    } else if (name == u"OKButton") {
        Operation op{Component, u"OKButton_Click"};
        op.step([&] { releaseTopmost(); });
        op.step([&] { Hide(); });
        op.step([&] {
            Long all = -1;
            Events.raise(&dlgSeiteEvents::SetProperties, all);
        });
    } else if (name == u"Command1") {
        Operation op{Component, u"Command1_Click"};
        op.step([&] {
            Long all = -1;
            Events.raise(&dlgSeiteEvents::SetProperties, all);
        });
    } else if (name == u"CancelButton") {
        Operation op{Component, u"CancelButton_Click"};
        op.step([&] { releaseTopmost(); });
        op.step([&] { Hide(); });
    }
}

void dlgSeite::Control_Change(Control& sender) {
    const Text name = sender.Name();
    if (name == u"txtWidth" || name == u"txtHeight" || name == u"txtNonPrintArea" || name == u"txtBackGround") {
        ResolveTXT();
    } else if (name == u"cmbPaperSize") {
        sizeChosen();
    }
}

}  // namespace vlkCellEd
