// The element property window on the forms toolkit: the window and its
// life, the element list, the lists behind the grid and their conversions,
// and the filling of the grid. The grid's editing is frmPropertyGrid.cpp.
#include "src/celleditor/dialogs/layout/frmProperty.h"

#include <initializer_list>
#include <tuple>

#include "platform/base/conversion/Conversions.h"
#include "platform/base/text/Strings.h"
#include "platform/base/values/Variant.h"
#include "platform/com/Dispatch.h"
#include "platform/forms/hosted/ObjectWindowControl.h"
#include "platform/forms/lists/ComboBox.h"
#include "platform/grid/Grid.h"
#include "src/celleditor/dialogs/parts/DialogLayout.h"
#include "src/celleditor/dialogs/parts/DialogParts.h"
#include "src/celleditor/dialogs/parts/WindowServices.h"
#include "src/celleditor/dialogs/scripts/frmVBScript.h"
#include "src/celleditor/model/kefCell.h"
#include "src/celleditor/model/kefCellEdModule.h"
#include "src/common/Operation.h"
#include "vlkGen/kefControl.h"
#include "vlkGen/kefGeneric.h"
#include "vlkGen/kefGlobal.h"
#include "vlkGen/kefWindow.h"

namespace vlkCellEd {

using namespace platform;
using namespace platform::forms;
using platform::grid::IGrid;
using vlk::common::Operation;

namespace {

constexpr char16_t PropertyComponent[] = u"frmProperty";
constexpr gdi::OLE_COLOR Grey = 0x00E0E0E0;
constexpr Long White = 16777215;
// The unload modes that end the window: code, and an owner going.
constexpr Integer vbFormMDIForm = 4, vbFormOwner = 5;

// Kinds of CellType (vlkCellEd/CellControl.h) the window tells apart.
constexpr Long KindPicture = 0, KindText = 1, KindBarcode = 3, KindEffectText = 4, KindPage = 5;

constexpr unsigned kindBit(Long kind) { return 1u << kind; }
constexpr unsigned AllKinds = 0, TextKinds = kindBit(KindText) | kindBit(KindEffectText);

// The macro list: display name (a language text or a fixed text), pattern
// and the kinds that offer it.
struct MacroEntry {
    Long textID;  // 0: the fixed name
    const char16_t* name;
    const char16_t* pattern;
    unsigned kinds;  // AllKinds: every kind
};

}  // namespace

frmProperty::frmProperty(platform::ObjectRef language) : Form(u"frmProperty"), language_(std::move(language)) {
    Caption(u"Eigenschaften");
    BorderStyle(vbSizableToolWindow);
    MinButton(false);
    MaxButton(false);
    ShowInTaskbar(false);
    BackColor(Grey);
    Width(2955);
    Height(3945);
    auto& list = placed(add<ComboBox>(u"kefCombo1"), 30, 60, 2895, 315);
    list.Style(vbComboDropdownList);
    placed(add<GridView>(u"grdProperty"), 30, 450, 2895, 2475);
    auto& hint = placed(add<Label>(u"lblHint"), 30, 2970, 2895, 945);
    hint.BorderStyle(1);
    hint.BackColor(Grey);
    hint.WordWrap(true);

    IGrid& grid = grdProperty();
    grid.Cols(2);
    grid.Rows(RowCount);
    grid.ColDataType(1, platform::grid::kColumnTypeByteText);
    // Column 0 holds the labels; the values are edited in column 1 only.
    grid.FixedCols(1);
    grid.Editable(platform::grid::kEditKeyboardMouse);
    grid.ColWidth(0, 1245);
    grid.ColWidth(1, 1590);
    connectGrid();
}

frmProperty::~frmProperty() { unloadAtEnd(*this); }

ComboBox& frmProperty::kefCombo1() const { return static_cast<ComboBox&>(control(u"kefCombo1")); }
IGrid& frmProperty::grdProperty() const { return static_cast<GridView&>(control(u"grdProperty")).grid(); }
Label& frmProperty::lblHint() const { return static_cast<Label&>(control(u"lblHint")); }

Text frmProperty::text(Long iID, const char16_t* designed) const {
    return languageText(language_ ? language_ : hostLanguage(), iID, designed);
}

// ---------------------------------------------------------------- life

void frmProperty::Form_Load() {
    Operation op{PropertyComponent, u"Form_Load"};
    op.step([&] { Caption(text(3086, u"Eigenschaften")); });
    op.step([&] {
        if (const auto manager = dialogparts::inputControls()) manager->AddAll(dialogparts::objectOf(*this));
    });
    op.step([&] { windowServices()->FormPosLoad(shared_from_this()); });
}

void frmProperty::Form_Activate() {
    Operation op{PropertyComponent, u"Form_Activate"};
    op.step([&] {
        const auto window = windowServices();
        if (!window) return;
        const auto global = GenGlobal();
        // Without a registered main window the owner the editor handed
        // (MainWin) keeps the window above the editor.
        Long owner = global ? global->GenericHWnd(u"MainWindow") : 0;
        if (owner == 0) owner = mainWin_;
        window->WindowTopmost(Long(hWnd()), vlkGen::TopMostWindow, owner);
    });
    patternsType_ = -777;
}

void frmProperty::Form_QueryUnload(Integer& Cancel, Integer UnloadMode) {
    // Code ends the window (Terminate, then the editor's unload), and so
    // does its owner going; the user and the system only hide it.
    if (UnloadMode == vbFormCode || UnloadMode == vbFormMDIForm || UnloadMode == vbFormOwner) return;
    Operation op{PropertyComponent, u"Form_QueryUnload"};
    op.step([&] {
        if (const auto window = windowServices()) window->WindowTopmost(Long(hWnd()), vlkGen::NotTopMost, 0);
    });
    op.step([&] { Hide(); });
    Cancel = 1;
}

void frmProperty::Terminate() {
    Operation op{PropertyComponent, u"Terminate"};
    // A window never shown has no place and no registered controls.
    if (loaded()) {
        op.step([&] { windowServices()->FormPosSave(shared_from_this()); });
        op.step([&] {
            if (const auto manager = dialogparts::inputControls())
                manager->RemoveAllInput(dialogparts::objectOf(*this));
        });
    }
    sh_.reset();
}

void frmProperty::Form_Resize() {
    // A window made too small for its controls leaves them where they are.
    try {
        const Single w = ScaleWidth() - 60;
        ComboBox& list = kefCombo1();
        list.Move(30, 30, w);
        Label& hint = lblHint();
        const Single hintTop = ScaleHeight() - hint.Height() - 30;
        hint.Move(30, hintTop, w);
        control(u"grdProperty").Move(30, 450, w, hintTop - 450 - 30);
    } catch (const platform::Error&) {
    }
}

// ---------------------------------------------------------------- element list

void frmProperty::AddCtrl(const Text& pName, Long pCtrlIndex, Long /*pIconIndex*/) {
    Operation op{PropertyComponent, u"AddCtrl"};
    op.step([&] {
        ComboBox& list = kefCombo1();
        list.AddItem(pName);
        list.ItemData(list.NewIndex(), pCtrlIndex);
    });
}

void frmProperty::Clear() {
    Operation op{PropertyComponent, u"Clear"};
    op.step([&] { kefCombo1().Clear(); });
    op.step([&] { clearGrid(); });
    lastContent_.clear();
    filledIndex_ = -1;
}

void frmProperty::CtrlIndex(Long pNewIndex) {
    Operation op{PropertyComponent, u"CtrlIndex"};
    op.step([&] {
        ComboBox& list = kefCombo1();
        for (Integer i = 0; i < list.ListCount(); ++i) {
            if (list.ItemData(i) == pNewIndex) return list.ListIndex(i);
        }
        list.ListIndex(-1);
    });
}

void frmProperty::ListIndex(Long pNewIndex) {
    Operation op{PropertyComponent, u"ListIndex"};
    op.step([&] { kefCombo1().ListIndex(Integer(pNewIndex)); });
}

Long frmProperty::ListCount() const { return kefCombo1().ListCount(); }

void frmProperty::listPicked() {
    Operation op{PropertyComponent, u"kefCombo1_Click"};
    lastContent_.clear();
    filledIndex_ = -1;
    op.step([&] {
        ComboBox& list = kefCombo1();
        if (list.ListIndex() < 0) return;
        Long index = list.ItemData(list.ListIndex());
        Events.raise(&frmPropertyEvents::SelectionChanged, index);
    });
}

void frmProperty::Control_Click(Control& sender) {
    if (sender.Name() == u"kefCombo1") listPicked();
}

void frmProperty::Control_Change(Control& sender) {
    if (sender.Name() == u"kefCombo1") listPicked();
}

// ---------------------------------------------------------------- lists

void frmProperty::AddPattern(const Text& name, const Text& pattern, bool add) {
    if (add) patterns_.emplace_back(Trim(name), Trim(pattern));
}

void frmProperty::InitPatterns(Long& kind) {
    if (kind == patternsType_) return;
    Operation op{PropertyComponent, u"InitPatterns"};
    static constexpr MacroEntry Macros[] = {
        {0, u"", u"", AllKinds},
        {4772, u"Preis 1", u"= currency data price format * cur1 strformat #,##0.00", TextKinds},
        {4773, u"Preis 2", u"= currency data price format * cur2 strformat #,##0.00", TextKinds},
        {3772, u"Preis 1.W\u00E4hrung", u"= currency data price format * cur1", TextKinds},
        {3773, u"Preis 2.W\u00E4hrung", u"= currency data price format * cur2", TextKinds},
        {3774, u"Preis 1.W\u00E4hrung kurz", u"= currency data price format * cur1 ,-", TextKinds},
        {3775, u"Preis 2.W\u00E4hrung kurz", u"= currency data price format * cur2 ,-", TextKinds},
        {3779, u"Marke", u"= NameOfTradeMark", TextKinds},
        {3780, u"Warengruppe", u"= HeadOfWGr", TextKinds},
        {3781, u"Bezeichnung1", u"= NameOfProduct1", TextKinds},
        {3782, u"EAN", u"= ZADUzavidev1", TextKinds | kindBit(KindBarcode)},
        {3783, u"Marke und Name", u"= NameOfTradeMark NameOfProduct1", TextKinds},
        {3784, u"Markenlogo", u"= NameOfTradeMark TMLogo", kindBit(KindPicture)},
        {3785, u"Artikelbild", u"= ean productpicture", kindBit(KindPicture)},
        {0, u"H\u00E4ndler-Logo", u"= DealerLogo", kindBit(KindPicture)},
    };
    op.step([&] {
        patterns_.clear();
        for (const MacroEntry& m : Macros) {
            const bool offered = m.kinds == AllKinds || (kind >= 0 && kind < 32 && (m.kinds & kindBit(kind)) != 0);
            if (!offered) continue;
            AddPattern(m.textID ? text(m.textID, m.name) : Text(m.name), m.pattern, true);
        }
        for (Long n = 1; n <= 10; ++n) {
            const Text digits = CStr(n);
            AddPattern(u"Piktogramm" + (n < 10 ? u"0" + digits : digits), u"= Pictogram" + digits, kind == KindPicture);
        }
        for (Long n = 1; n <= 5; ++n) {
            const Text name = u"Features0" + CStr(n);
            AddPattern(name, u"= " + name, kind == KindText);
        }
    });
    op.step([&] {
        // Number, text and its German wording; the other numbers have no name.
        static constexpr std::tuple<Long, Long, const char16_t*> Named[] = {
            {0, 3762, u"Standard"},           {5, 3763, u"links / oben"},       {6, 3764, u"rechts / oben"},
            {7, 3765, u"zentriert / oben"},   {9, 3766, u"links / unten "},     {10, 3767, u"rechts / unten "},
            {11, 3768, u"zentriert / unten "}, {13, 3769, u"links / zentriert"}, {14, 3770, u"rechts / zentriert"},
            {15, 3771, u"zentriert/ zentriert"}};
        alignNames_.assign(16, Text());
        for (const auto& [number, id, designed] : Named) alignNames_[size_t(number)] = text(id, designed);
        patternsType_ = kind;
    });
    op.step([&] {
        mappingNames_ = {u"", u"Brand", u"BrandTxt", u"FeatureTxt", u"Price", u"Product", u"ProductGroup",
                         u"ProductPicture"};
        for (Long n = 1; n <= 10; ++n) mappingNames_.push_back(u"UserDefined" + Text(n < 10 ? u"0" : u"") + CStr(n));
        mappingNames_.push_back(u"UserProductCode");
    });
}

Text frmProperty::PatternToName(const Text& iPattern) const {
    for (const auto& [name, pattern] : patterns_)
        if (equalsNoCase(name, iPattern) || equalsNoCase(pattern, iPattern)) return name;
    return iPattern;
}

Text frmProperty::NameToPattern(const Text& iPattern) const {
    for (const auto& [name, pattern] : patterns_)
        if (equalsNoCase(name, iPattern) || equalsNoCase(pattern, iPattern)) return pattern;
    return iPattern;
}

Text frmProperty::AlignmentNumberToName(const Text& iNumber) const {
    if (iNumber.empty() || !IsNumeric(Variant(iNumber))) return iNumber;
    const double value = CDbl(Variant(iNumber));
    if (value < 0 || value > 15) return iNumber;
    return alignNames_[size_t(CLng(value))];
}

Long frmProperty::AlignmentNameToNumber(const Text& iName) const {
    // The numbers without a name are no choice: an empty text is no name.
    if (iName.empty()) return 0;
    for (size_t n = 0; n < alignNames_.size(); ++n)
        if (equalsNoCase(alignNames_[n], iName)) return Long(n);
    return 0;
}

Text frmProperty::MappingName(const Text& iName) const {
    for (const Text& name : mappingNames_)
        if (equalsNoCase(name, iName)) return name;
    return {};
}

Text frmProperty::FixRatio(const Text& iText, bool iForDisplay) {
    if (iForDisplay) return services_.generic().CorrectBool(iText) ? Text(u"beibehalten") : Text(u"anpassen");
    if (iText == u"beibehalten") return u"True";
    if (iText == u"anpassen") return u"False";
    return {};
}

void frmProperty::ShowHideValue() {
    if (cellType_ != KindPicture) return;
    Operation op{PropertyComponent, u"ShowHideValue"};
    op.step([&] {
        const bool product = equalsNoCase(PatternToName(sh_->Pattern(cellIndex_)), text(3785, u"Artikelbild")) ||
                             Like(LCase(sh_->Value(cellIndex_)), u"*\\bild_*\\#####\\*");
        grdProperty().RowHidden(RowValue, product);
    });
}

// ---------------------------------------------------------------- filling

void frmProperty::clearGrid() {
    // An edit the clearing closes belongs to what is being replaced.
    const bool was = filling_;
    filling_ = true;
    struct Restore {
        bool& flag;
        bool value;
        ~Restore() { flag = value; }
    } restore{filling_, was};
    grdProperty().Clear();
}

void frmProperty::FillProperty(const ObjectRef& ctl, Long& /*pChanging*/, Long& piCell, Long& typid, Long& lLeft,
                               Long& lTop, Long& lWidth, Long& lHeight) {
    if (!Visible()) return;
    Operation op{PropertyComponent, u"FillProperty"};
    op.step([&] { cellIndex_ = piCell >= 0 ? piCell : (ctl ? sh_->CellIndex(ctl, {}) : -1); });
    bool unchanged = false;
    op.step([&] {
        const bool noGeometry = lLeft < 0 && lTop < 0 && lWidth < 0 && lHeight < 0;
        // The content alone does not name the element: a line's is empty,
        // as the content kept after a clearing is, and two lines have the
        // same; so the grid counts as unchanged only for the element it
        // was filled for.
        unchanged = (noGeometry && cellIndex_ != -1 && cellIndex_ == filledIndex_ &&
                     sh_->CellStrucContent(cellIndex_) == lastContent_) ||
                    sh_->InternalBatch();
    });
    if (!unchanged) {
        op.step([&] {
            if (typid < 0) typid = sh_->TypeID(cellIndex_);
        });
        op.step([&] {
            const bool anyMissing = lLeft == -1 || lTop == -1 || lWidth == -1 || lHeight == -1;
            if (anyMissing && cellIndex_ >= 0) sh_->CellProperties(cellIndex_, lLeft, lTop, lWidth, lHeight);
        });
        op.step([&] { fillRows(ctl, typid, lLeft, lTop, lWidth, lHeight); });
    }
    op.step([&] {
        lastContent_ = sh_->CellStrucContent(cellIndex_);
        filledIndex_ = cellIndex_;
    });
}

void frmProperty::fillRows(const ObjectRef& ctl, Long typid, Long left, Long top, Long width, Long height) {
    Operation op{PropertyComponent, u"FillProperty"};
    IGrid& grid = grdProperty();
    auto row = [&](Long r, const Text& label, const Text& value) {
        grid.TextMatrix(r, 0, label);
        grid.TextMatrix(r, 1, value);
    };
    auto show = [&](std::initializer_list<Long> rows, bool shown) {
        for (Long r : rows) grid.RowHidden(r, !shown);
    };
    auto colour = [&](Long r, const Text& property, Long whenEmpty) {
        const Text value = sh_->CellProperty(cellIndex_, property);
        const Long c = value.empty() ? whenEmpty : CLng(services_.generic().CorrectDBL(value));
        grid.Cell(platform::grid::CellBackColor, r, 1, r, 1, Variant(c));
    };
    op.step([&] {
        clearGrid();
        grid.ColDataType(1, platform::grid::kColumnTypeByteText);
        grid.Rows(RowCount);
        const Long geometry[4] = {left, top, width, height};
        const std::pair<Long, const char16_t*> labels[4] = {
            {3704, u"Links"}, {3705, u"Oben"}, {3706, u"Breite"}, {3707, u"H\u00F6he"}};
        for (Long i = 0; i < 4; ++i) {
            row(RowLeft + i, text(labels[i].first, labels[i].second), CStr(double(geometry[i]) / 10));
            grid.Cell(platform::grid::CellAlignment, RowLeft + i, 1, RowLeft + i, 1,
                      Variant(Long(platform::grid::AlignLeftCenter)));
        }
    });
    op.step([&] {
        show({RowVisible, RowAngle, RowStartScript, RowEndScript, RowStartAlways, RowEndAlways, RowBackColor}, false);
        show({RowType, RowName, RowLeft, RowTop, RowWidth, RowHeight, RowMacro, RowScript, RowMapping}, true);
    });
    op.step([&] {
        cellType_ = typid;
        InitPatterns(cellType_);
    });
    op.step([&] {
        switch (typid) {
        case KindPicture:
            row(RowValue, text(3708, u"Dateiname"), sh_->Value(cellIndex_));
            row(RowAlign, text(3711, u"Ausrichtung"), AlignmentNumberToName(sh_->CellProperty(cellIndex_, u"align")));
            row(RowRatio, u"Seiten-Verh\u00E4ltnis", FixRatio(sh_->CellProperty(cellIndex_, u"fixratio"), true));
            row(RowTranspColor, u"Tranzp.Farbe", {});
            colour(RowTranspColor, u"TranspColor", 0);
            show({RowValue, RowAlign, RowRatio, RowTranspColor}, true);
            show({RowBackColor}, false);
            ShowHideValue();
            break;
        case KindText:
            row(RowBackColor, u"Hintergrundfarbe (Bildschirm)", {});
            colour(RowBackColor, u"BackColor", White);
            show({RowBackColor}, true);
            show({RowValue, RowAlign, RowRatio, RowTranspColor}, false);
            break;
        case KindBarcode:
            row(RowValue, text(3715, u"Wert"), sh_->Value(cellIndex_));
            show({RowValue}, true);
            show({RowAlign, RowRatio, RowTranspColor, RowBackColor}, false);
            break;
        case KindEffectText:
            row(RowValue, u"Text", sh_->Value(cellIndex_));
            row(RowAngle, u"Winkel", sh_->CellProperty(cellIndex_, u"Angle"));
            show({RowValue}, true);
            show({RowAlign, RowRatio, RowTranspColor, RowBackColor}, false);
            break;
        case KindPage:
            show({RowStartScript, RowEndScript, RowStartAlways, RowEndAlways}, true);
            for (Long r = RowName; r <= RowScript; ++r) grid.RowHidden(r, true);
            show({RowMapping, RowBackColor}, false);
            break;
        default: show({RowValue, RowAlign, RowRatio, RowTranspColor, RowBackColor}, false); break;
        }
    });
    if (cellIndex_ < 0) {
        op.step([&] {
            row(RowType, text(3717, u"Typ"), u"Seite");
            row(RowStartScript, u"Start Script", sh_->PageScriptStart);
            row(RowEndScript, u"End Script", sh_->PageScriptEnd);
            row(RowStartAlways, u"Start Script (always)", sh_->PageScriptStartAlways);
            row(RowEndAlways, u"End Script (always)", sh_->PageScriptEndAlways);
        });
    } else {
        op.step([&] {
            const Text visible = ctl ? CStr(com::invoke(ctl, u"Visible", com::VbGet)) : TrueFalseString(sh_->Visible(cellIndex_));
            row(RowVisible, text(3716, u"Sichtbar"), visible);
        });
        op.step([&] { row(RowType, text(3717, u"Typ"), sh_->CellTypeNames(typid)); });
        op.step([&] { row(RowName, text(3718, u"Name"), sh_->LogicName(cellIndex_)); });
        op.step([&] { row(RowMacro, text(3719, u"Makro"), PatternToName(sh_->Pattern(cellIndex_))); });
        op.step([&] { row(RowScript, u"Script", sh_->VBScript(cellIndex_)); });
        op.step([&] { row(RowMapping, u"Mapping", sh_->Mapping(cellIndex_)); });
    }
    op.step([&] { grid.Refresh(); });
}

// ---------------------------------------------------------------- by name

const com::DispatchTable* frmProperty::dispatchTable() const noexcept {
    using namespace platform::com;
    using C = frmProperty;
    static const DispatchTable table = [](const DispatchTable& form) {
        auto all = form.members();
        const std::initializer_list<Member<C>> own = {
            {u"Terminate", VbMethod, [](C& c) { c.Terminate(); }},
            {u"Clear", VbMethod, [](C& c) { c.Clear(); }},
            {u"AddCtrl", VbMethod,
             [](C& c, Args a) { c.AddCtrl(a[0].toText(), a[1].toLong(), a[2].isMissing() ? 0 : a[2].toLong()); }, 2,
             {Variant::missing()}},
            {u"CtrlIndex", VbLet, [](C& c, Args a) { c.CtrlIndex(a[0].toLong()); }, 1},
            {u"ListIndex", VbLet, [](C& c, Args a) { c.ListIndex(a[0].toLong()); }, 1},
            {u"ListCount", VbGet, [](C& c) { return c.ListCount(); }},
            {u"MainWin", VbGet, [](C& c) { return c.MainWin(); }},
            {u"MainWin", VbLet, [](C& c, Args a) { c.MainWin(a[0].toLong()); }, 1},
            {u"TrueFalseString", VbMethod, [](C&, Args a) { return TrueFalseString(a[0].toBool()); }, 1},
            // Late-bound callers hand values; what the window changes in
            // its by-reference arguments stays with it.
            {u"FillProperty", VbMethod,
             [](C& c, Args a) {
                 Long mode = a[1].toLong(), index = a[2].toLong(), kind = a[3].toLong(), left = a[4].toLong(),
                      top = a[5].toLong(), width = a[6].toLong(), height = a[7].toLong();
                 c.FillProperty(a[0].toObject(), mode, index, kind, left, top, width, height);
             },
             8},
        };
        all.insert(all.end(), own.begin(), own.end());
        return DispatchTable(u"frmProperty", std::move(all));
    }(*Form::dispatchTable());
    return &table;
}

}  // namespace vlkCellEd
