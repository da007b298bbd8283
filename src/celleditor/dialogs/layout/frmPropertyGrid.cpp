// The property window's grid editing: which rows edit at once, the hints,
// the pick lists and edit buttons, the keys, and the write-back of every
// row into the page model, with the colour dialog and the script editor.
#include <cmath>

#include "platform/base/conversion/Conversions.h"
#include "platform/base/text/Strings.h"
#include "platform/base/values/Variant.h"
#include "platform/com/Dispatch.h"
#include "platform/forms/controls/TextBox.h"
#include "platform/forms/lists/ComboBox.h"
#include "platform/grid/Grid.h"
#include "platform/win/windows/Window.h"
#include "src/celleditor/dialogs/layout/frmProperty.h"
#include "src/celleditor/dialogs/parts/DialogLayout.h"
#include "src/celleditor/dialogs/parts/WindowServices.h"
#include "src/celleditor/dialogs/scripts/frmVBScript.h"
#include "src/celleditor/model/kefCell.h"
#include "src/celleditor/model/kefCellEdModule.h"
#include "src/common/Operation.h"
#include "vlkGen/kefCreator.h"
#include "vlkGen/kefGeneric.h"
#include "vlkGen/kefUserInteraction.h"

namespace vlkCellEd {

using namespace platform;
using platform::grid::IGrid;
using vlk::common::Operation;

namespace {

constexpr char16_t GridComponent[] = u"frmProperty";
constexpr Long GridKindPicture = 0, GridKindText = 1, GridKindBarcode = 3, GridKindEffectText = 4;
constexpr Integer KeyDelete = 46;
constexpr Long GridWhite = 16777215;
// The mark of a macro or mapping cell whose edit a key started.
constexpr char16_t KeyboardMark[] = u"keybrd";

bool isScriptRow(Long row) { return row >= frmProperty::RowScript && row <= frmProperty::RowEndAlways; }

// The item of the edit's list the cell's text is: the grid's chosen item
// when it is that text, else the first item that is (ignoring case); -1
// for none. An edit that Escape ended has its old text back, and so the
// item of that text.
Long chosenItem(const IGrid& grid, const Text& text) {
    if (grid.ComboIndex() >= 0 && equalsNoCase(grid.ComboItem(), text)) return grid.ComboIndex();
    for (Long i = 0; i < grid.ComboCount(); ++i)
        if (equalsNoCase(grid.ComboItem(i), text)) return i;
    return -1;
}

}  // namespace

struct frmProperty::GridSink : platform::grid::GridEvents {
    explicit GridSink(frmProperty& w) : window(w) {}
    frmProperty& window;
    void SelChange() override { window.grdProperty_SelChange(); }
    void BeforeEdit(Long row, Long col, bool& cancel) override { window.grdProperty_BeforeEdit(row, col, cancel); }
    void KeyDown(Integer& keyCode, Integer shift) override { window.grdProperty_KeyDown(keyCode, shift); }
    void ChangeEdit() override { window.grdProperty_ChangeEdit(); }
    void AfterEdit(Long row, Long col) override { window.grdProperty_AfterEdit(row, col); }
    void CellButtonClick(Long row, Long col) override { window.grdProperty_CellButtonClick(row, col); }
};

struct frmProperty::ScriptSink : frmVBScriptEvents {
    explicit ScriptSink(frmProperty& w) : window(w) {}
    frmProperty& window;
    void Validate(Text& iScript, ObjectRef& scrHost) override {
        Operation op{GridComponent, u"mScriptEditForm_Validate"};
        op.step([&] { window.Events.raise(&frmPropertyEvents::ValidateScript, iScript, scrHost); });
    }
    void Test(Text& iScript, ObjectRef& scrHost) override {
        Operation op{GridComponent, u"mScriptEditForm_Test"};
        op.step([&] {
            Long index = window.cellIndex_;
            window.Events.raise(&frmPropertyEvents::TestScript, iScript, scrHost, index);
        });
    }
};

void frmProperty::connectGrid() {
    gridSink_ = std::make_shared<GridSink>(*this);
    grdProperty().events().connect(gridSink_);
}

bool frmProperty::marked(Long row) const {
    return grdProperty().Cell(platform::grid::CellData, row, 1).toText() == KeyboardMark;
}

// ---------------------------------------------------------------- selecting and editing

void frmProperty::grdProperty_SelChange() {
    if (filling_) return;
    Operation op{GridComponent, u"grdProperty_SelChange"};
    IGrid& grid = grdProperty();
    const Long row = grid.Row();
    op.step([&] {
        if (row == RowTranspColor || row == RowBackColor || isScriptRow(row)) return;
        grid.EditCell();
        // The values are typed from the right, as numbers are.
        const win::HWND editor = win::FindWindowEx(grid.hWnd(), 0, Text(platform::grid::kCellEditorClass), Text());
        if (editor)
            win::SetWindowLong(editor, win::GWL_EXSTYLE, win::GetWindowLong(editor, win::GWL_EXSTYLE) | win::WS_EX_RIGHT);
    });
    op.step([&] {
        Text hint;
        const Text position = text(3087, u"die \u00A7 des Feldes in mm");
        switch (row) {
        case RowName: hint = text(3262, u"der interne Name dieses Feldes (frei w\u00E4hlbar)"); break;
        case RowLeft: hint = Replace(position, u"\u00A7", text(3257, u"linke Position")); break;
        case RowTop: hint = Replace(position, u"\u00A7", text(3258, u"obere Position")); break;
        case RowWidth: hint = Replace(position, u"\u00A7", text(3231, u"Breite")); break;
        case RowHeight: hint = Replace(position, u"\u00A7", text(3232, u"H\u00F6he")); break;
        case RowVisible: hint = text(3259, u"hiermit k\u00F6nnen Felder ausgeblendet werden"); break;
        case RowValue:
            hint = text(3260, u"Der Wert von Textfeldern kann hier wegen ihrer Formatierung nicht angezeigt werden.");
            break;
        case RowMacro:
            hint = text(3261, u"hier kann ein Ausdruck eingetragen werden, der vom Programm ersetzt wird "
                              u"(siehe Dokumentation)");
            break;
        default: break;
        }
        lblHint().Caption(hint);
    });
}

void frmProperty::grdProperty_BeforeEdit(Long row, Long col, bool& cancel) {
    Operation op{GridComponent, u"grdProperty_BeforeEdit"};
    IGrid& grid = grdProperty();
    op.step([&] { grid.ComboList({}); });
    op.step([&] {
        // Nothing filled yet, and the type and the labels are no values.
        if (grid.TextMatrix(0, 0).empty() || row == RowType || col == 0) cancel = true;
    });
    if (cancel) return;
    op.step([&] {
        Text list;
        auto item = [&](Long number, const Text& name) { list += u"|#" + CStr(number) + u";" + name; };
        switch (row) {
        case RowMacro:
            for (size_t i = 0; i < patterns_.size(); ++i) item(Long(i), patterns_[i].first);
            break;
        case RowAlign:
            for (size_t n = 0; n < alignNames_.size(); ++n)
                if (!alignNames_[n].empty()) item(Long(n), alignNames_[n]);
            break;
        case RowRatio: list = u"beibehalten|anpassen"; break;
        case RowTranspColor:
        case RowBackColor: list = u"..."; break;
        case RowMapping:
            for (size_t i = 0; i < mappingNames_.size(); ++i) item(Long(i), mappingNames_[i]);
            break;
        default:
            if (isScriptRow(row) && !marked(row)) list = u"...";
            break;
        }
        grid.ComboList(list);
    });
}

void frmProperty::grdProperty_KeyDown(Integer& keyCode, Integer /*shift*/) {
    Operation op{GridComponent, u"grdProperty_KeyDown"};
    IGrid& grid = grdProperty();
    op.step([&] {
        const Long row = grid.Row();
        if ((row == RowTranspColor || row == RowBackColor) && keyCode == KeyDelete) {
            grid.Cell(platform::grid::CellBackColor, row, 1, row, 1, Variant(GridWhite));
            sh_->CellProperty(cellIndex_, row == RowTranspColor ? u"TranspColor" : u"BackColor", {});
        } else if (row == RowMacro || row == RowMapping) {
            grid.Cell(platform::grid::CellData, row, 1, row, 1, Variant(Text(KeyboardMark)));
            grid.ComboList({});
            grid.EditCell();
        }
    });
}

void frmProperty::grdProperty_ChangeEdit() {
    if (filling_) return;
    Operation op{GridComponent, u"grdProperty_ChangeEdit"};
    IGrid& grid = grdProperty();
    op.step([&] {
        const Long row = grid.Row();
        if (row != RowMacro && row != RowAlign && row != RowMapping) return;
        if (marked(row)) return;
        // A choice in the list takes effect before the edit ends.
        grid.TextMatrix(row, 1, grid.EditText());
        writeBack(row);
    });
}

void frmProperty::grdProperty_AfterEdit(Long row, Long /*col*/) {
    if (filling_) return;
    writeBack(row);
}

// ---------------------------------------------------------------- write-back

void frmProperty::writeBack(Long row) {
    Operation op{GridComponent, u"grdProperty_AfterEdit"};
    IGrid& grid = grdProperty();
    Text value;
    op.step([&] { value = grid.TextMatrix(row, 1); });
    auto& generic = services_.generic();
    switch (row) {
    case RowName:
        op.step([&] { sh_->LogicName(cellIndex_, value); });
        op.step([&] { grid.TextMatrix(RowName, 1, sh_->LogicName(cellIndex_)); });
        op.step([&] {
            // The editor learns the new name by a pick of the page and one
            // of the element again.
            platform::forms::ComboBox& list = kefCombo1();
            if (list.ListCount() == 0) return;
            const Integer before = list.ListIndex();
            list.ListIndex(0);
            list.ListIndex(before);
        });
        break;
    case RowLeft:
    case RowTop:
    case RowWidth:
    case RowHeight: op.step([&] { writeGeometry(); }); break;
    case RowVisible: op.step([&] { sh_->Visible(cellIndex_, generic.CorrectBool(value)); }); break;
    case RowValue:
        op.step([&] {
            if (cellType_ == GridKindPicture) {
                if (value != text(3785, u"Artikelbild")) sh_->Value(cellIndex_, true, value);
            } else if (cellType_ == GridKindBarcode || cellType_ == GridKindEffectText) {
                sh_->Value(cellIndex_, true, value);
            }
        });
        break;
    case RowMacro: op.step([&] { writeMacro(); }); break;
    case RowAlign: op.step([&] { sh_->CellProperty(cellIndex_, u"align", CStr(AlignmentNameToNumber(value))); }); break;
    case RowRatio:
        op.step([&] {
            sh_->CellProperty(cellIndex_, u"FixRatio", TrueFalseString(generic.CorrectBool(FixRatio(value, false))));
        });
        break;
    case RowAngle: op.step([&] { sh_->CellProperty(cellIndex_, u"Angle", value); }); break;
    case RowTranspColor:
    case RowBackColor:
        // The colour cells hold no text: only a typed colour replaces the
        // chosen one, an edit left empty keeps it.
        op.step([&] {
            if (!value.empty())
                sh_->CellProperty(cellIndex_, row == RowTranspColor ? u"TranspColor" : u"BackColor", value);
        });
        break;
    case RowScript: op.step([&] { sh_->VBScript(cellIndex_, value); }); break;
    case RowStartScript:
    case RowEndScript:
    case RowStartAlways:
    case RowEndAlways: op.step([&] { pageScript(row, value); }); break;
    case RowMapping: op.step([&] { writeMapping(); }); break;
    default: break;
    }
}

void frmProperty::writeGeometry() {
    IGrid& grid = grdProperty();
    auto& generic = services_.generic();
    Long values[4] = {};
    // CLng rounds halves to the even number and refuses (6) what lies
    // beyond 32 bits, before the element moves.
    for (Long i = 0; i < 4; ++i) values[i] = CLng(generic.CorrectDBL(grid.TextMatrix(RowLeft + i, 1)) * 10);
    sh_->move(cellIndex_, values[0], values[1], values[2], values[3], true, 15);
}

void frmProperty::writeMacro() {
    Operation op{GridComponent, u"grdProperty_AfterEdit"};
    IGrid& grid = grdProperty();
    Text name;
    op.step([&] { grid.Cell(platform::grid::CellData, RowMacro, 1, RowMacro, 1, Variant(Text())); });
    op.step([&] {
        name = grid.TextMatrix(RowMacro, 1);
        if (!grid.ComboList().empty()) {
            const Long item = chosenItem(grid, name);
            if (item >= 0) name = grid.ComboItem(item);
        }
        name = PatternToName(name);
        grid.TextMatrix(RowMacro, 1, name);
    });
    op.step([&] {
        Text source;
        if (cellType_ == GridKindPicture) source = equalsNoCase(name, text(3785, u"Artikelbild")) ? u"event" : u"file";
        sh_->CellProperty(cellIndex_, u"source", source);
    });
    op.step([&] { sh_->Pattern(cellIndex_, NameToPattern(name)); });
    op.step([&] { ShowHideValue(); });
}

void frmProperty::writeMapping() {
    Operation op{GridComponent, u"grdProperty_AfterEdit"};
    IGrid& grid = grdProperty();
    Text mapping = grid.TextMatrix(RowMapping, 1);
    try {
        const Long item = chosenItem(grid, mapping);
        mapping = item < 0 ? Text() : MappingName(grid.ComboItem(item));
    } catch (const platform::Error&) {  // left as it is
    }
    op.step([&] { grid.TextMatrix(RowMapping, 1, mapping); });
    op.step([&] { sh_->Mapping(cellIndex_, mapping); });
}

Text frmProperty::pageScript(Long row) const {
    switch (row) {
    case RowStartScript: return sh_->PageScriptStart;
    case RowEndScript: return sh_->PageScriptEnd;
    case RowStartAlways: return sh_->PageScriptStartAlways;
    case RowEndAlways: return sh_->PageScriptEndAlways;
    default: return sh_->VBScript(cellIndex_);
    }
}

void frmProperty::pageScript(Long row, const Text& script) {
    switch (row) {
    case RowStartScript: sh_->PageScriptStart = script; break;
    case RowEndScript: sh_->PageScriptEnd = script; break;
    case RowStartAlways: sh_->PageScriptStartAlways = script; break;
    case RowEndAlways: sh_->PageScriptEndAlways = script; break;
    default: sh_->VBScript(cellIndex_, script); break;
    }
}

// ---------------------------------------------------------------- edit buttons

void frmProperty::grdProperty_CellButtonClick(Long /*row*/, Long /*col*/) {
    Operation op{GridComponent, u"grdProperty_CellButtonClick"};
    Long row = 0;
    op.step([&] { row = grdProperty().Row(); });
    if (row == RowBackColor) {
        if (cellType_ == GridKindText) op.step([&] { pickColour(row, u"BackColor"); });
    } else if (row == RowTranspColor) {
        if (cellType_ == GridKindPicture) op.step([&] { pickColour(row, u"TranspColor"); });
    } else if (isScriptRow(row)) {
        op.step([&] { editScript(row); });
    }
}

void frmProperty::pickColour(Long row, const Text& property) {
    Long kind = vlkGen::OTA_USR;
    auto dialogs = com::queryInterface<vlkGen::kefUserInteraction>(GenCreator()->GetNewObject(kind));
    if (!dialogs) raise(err::ObjectVariableNotSet, GridComponent);
    Long colour = CLng(services_.generic().CorrectDBL(sh_->CellProperty(cellIndex_, property)));
    if (!dialogs->DialogColor(Long(hWnd()), colour)) return;
    sh_->CellProperty(cellIndex_, property, CStr(colour));
    grdProperty().Cell(platform::grid::CellBackColor, row, 1, row, 1, Variant(colour));
}

void frmProperty::editScript(Long row) {
    Operation op{GridComponent, u"grdProperty_CellButtonClick"};
    scriptEditForm_ = std::make_shared<frmVBScript>();
    scriptSink_ = std::make_shared<ScriptSink>(*this);
    scriptEditForm_->Events.connect(scriptSink_);
    op.step([&] { scriptEditForm_->txtScript().Text_(pageScript(row)); });
    op.step([&] { scriptEditForm_->Show(platform::forms::vbModal); });
    op.step([&] {
        if (scriptEditForm_->Command != 1) return;
        const Text script = scriptEditForm_->txtScript().Text_();
        pageScript(row, script);
        grdProperty().TextMatrix(row, 1, script);
    });
    // The editor goes whatever happened above.
    unloadAtEnd(*scriptEditForm_);
    scriptEditForm_.reset();
    scriptSink_.reset();
}

}  // namespace vlkCellEd
