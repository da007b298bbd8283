// The product's feature grid beside the page: the rows put on top of the
// features, picking rows with the mouse, dragging their texts onto text
// cells, the chooser asked for a feature, the corner mark of the rows the
// owner draws, and the panel's switch between features and pictograms.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/base/conversion/Conversions.h"
#include "platform/base/errors/Error.h"
#include "platform/base/text/Strings.h"
#include "platform/com/Dispatch.h"
#include "platform/forms/controls/PictureBox.h"
#include "platform/forms/form/DragDrop.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/HandleNumbers.h"
#include "platform/grid/Grid.h"
#include "platform/richtext/TextControl.h"
#include "platform/win/Constants.h"
#include "platform/win/messages/Message.h"
#include "platform/win/windows/Window.h"
#include "src/celleditor/documents/DocumentView.h"
#include "src/celleditor/documents/IEditorControl.h"
#include "src/celleditor/documents/LabelDocuments.h"
#include "src/celleditor/model/kefCell.h"
#include "src/celleditor/model/kefCellEdModule.h"
#include "src/common/Operation.h"
#include "vlkCellEd/CellControl.h"
#include "vlkCellEd/OutsideClasses.h"
#include "vlkGen/kefCrypt.h"

namespace vlkCellEd {

namespace forms = platform::forms;
namespace gdi = platform::gdi;
namespace win = platform::win;
using platform::Integer;
using platform::Single;
using vlk::common::Operation;

namespace {

// Columns of the feature grid.
constexpr Long IdColumn = 1;
// The level of a row the server sends: 0 for a heading.
constexpr Long LevelColumn = 1;
constexpr Long ValueColumn = 4;
constexpr Long MarkColumn = 8;
constexpr Long TextColumn = 9;
// The special rows' texts go after this many empty columns, and the data
// rows' texts are indented.
constexpr Long LeadingColumns = 9;
constexpr char16_t Indent[] = u"   ";

// Dimension features by id.
constexpr TextView WidthID = u"21073";
constexpr TextView HeightID = u"18236";
constexpr TextView DepthID = u"26410";

// The heading's look: dark blue bold on light grey.
constexpr Long HeadingForeColor = 0xC00000;  // red 0, green 0, blue 192
constexpr Long HeadingBackColor = 0xE0E0E0;

// Mouse buttons and keys of the grid's events.
constexpr Integer LeftButton = 1;
constexpr Integer ShiftKey = 1, CtrlKey = 2;
// A drag starts after a move of more than this across (twips) that is
// more than 1.5 times the move up or down.
constexpr double DragDistance = 100;
constexpr double DragSlope = 1.5;

// The corner mark: four strokes across the top right corner.
constexpr int MarkStrokes[] = {9, 7, 5, 3};

// Picture box BorderStyle "fixed single".
constexpr Integer SingleBorder = 1;
// Toolbar button states: released and pressed.
constexpr Long ButtonUp = 0, ButtonDown = 2;

// Calls visit with the view index and text control of every text cell of
// the page that has a view and a text control.
void forEachTextControl(IEditorControl& editor,
                        const std::function<void(Long, const std::shared_ptr<platform::richtext::TextControl>&)>& visit) {
    kefCell& cells = editor.PageCell();
    for (Long i = 0; i < cells.CellCount(); ++i) {
        const ObjectRef view = cells.Control(i);
        if (cells.TypeID(i) != idTxt || !view) continue;
        const Long index = platform::com::invoke(view, u"Index", platform::com::VbGet).toLong();
        if (const auto control = editor.RTF(index)) visit(index, control);
    }
}

}  // namespace

void LabelDocuments::ClearFeatureGrid() {
    pending(u"ClearFeatureGrid()");
    // The fixed heading row stays; the product's feature rows go.
    if (const auto grid = editor_.FeatureGrid()) grid->Rows(1);
}

void LabelDocuments::AddSpecialRows(const Text& iHeadOfWGr, const Text& iNameOfColor, const Text& iWarranty) {
    Operation op = operation(u"AddSpecialRows");
    const std::shared_ptr<platform::grid::IGrid> grid = editor_.FeatureGrid();
    if (!grid || grid->Rows() < 2 || grid->Cols() < 2) return;
    Text width, height, depth;
    op.step([&] {
        for (Long row = 0; row < grid->Rows(); ++row) {
            const Text id = platform::LCase(grid->TextMatrix(row, IdColumn));
            Text* dimension = id == WidthID ? &width : id == HeightID ? &height : id == DepthID ? &depth : nullptr;
            if (dimension && grid->Cols() > ValueColumn) *dimension = grid->TextMatrix(row, ValueColumn);
            if (!width.empty() && !height.empty() && !depth.empty()) break;
        }
    });
    const bool w = !width.empty(), h = !height.empty(), d = !depth.empty();
    Text dimensions;
    if (w && h && d) dimensions = text(4701) + width + u" x " + height + u" x " + depth + u" cm";
    else if (w && h) dimensions = text(4702) + width + u" x " + height + u" cm";
    else if (w && d) dimensions = text(4703) + width + u" x " + depth + u" cm";
    else if (h && d) dimensions = text(4704) + height + u" x " + depth + u" cm";
    else if (w) dimensions = text(4705) + width + u" cm";
    else if (h) dimensions = text(4706) + height + u" cm";
    else if (d) dimensions = text(4707) + depth + u" cm";
    if (dimensions.empty() && iWarranty.empty() && iNameOfColor.empty() && iHeadOfWGr.empty()) return;

    bool redraw = true;
    op.step([&] { redraw = grid->Redraw(); });
    op.step([&] { grid->Redraw(false); });
    Long at = 0;
    try {
        at = grid->FixedRows();
    } catch (...) {
        at = 0;
    }
    const Text leading(static_cast<size_t>(LeadingColumns), u'\t');
    Text heading;
    bool added = false;
    auto addRow = [&](const Text& rowText) {
        op.step([&] {
            grid->AddItem(leading + Indent + rowText, at);
            added = true;
        });
    };
    // Each word goes in front of the heading: the first one from its own text.
    auto headWord = [&](Long first, Long joined) {
        heading = heading.empty() ? text(first) : text(joined) + u"/" + heading;
    };
    if (!dimensions.empty()) {
        addRow(dimensions);
        heading = text(2997);
    }
    if (!iWarranty.empty()) {
        if (platform::Val(iWarranty) > 0) addRow(text(3000) + iWarranty + text(3001));
        headWord(2999, 2998);
    }
    if (!iNameOfColor.empty()) {
        addRow(text(3002) + iNameOfColor);
        headWord(3004, 3003);
    }
    if (!iHeadOfWGr.empty()) {
        addRow(iHeadOfWGr);
        headWord(3006, 3005);
    }
    if (added) {
        op.step([&] { grid->AddItem(leading + heading, at); });
        // A grid without the text column has taken the rows without their texts.
        op.step([&] {
            if (grid->Cols() <= TextColumn) return;
            using platform::grid::CellProperty;
            grid->Cell(CellProperty::CellForeColor, at, TextColumn, at, TextColumn, platform::Variant(HeadingForeColor));
            grid->Cell(CellProperty::CellFontBold, at, TextColumn, at, TextColumn, platform::Variant(true));
            grid->Cell(CellProperty::CellBackColor, at, TextColumn, at, TextColumn, platform::Variant(HeadingBackColor));
        });
    }
    op.step([&] { grid->Redraw(redraw); });
}

void LabelDocuments::grdFeature_MouseDown(Integer, Integer Shift, Single X, Single Y) {
    Operation op = operation(u"grdFeature_MouseDown");
    featureDragStartX_ = X;
    featureDragStartY_ = Y;
    const std::shared_ptr<platform::grid::IGrid> grid = editor_.FeatureGrid();
    if (!grid) return;
    op.step([&] {
        const Long row = grid->Row();
        if (row < 0) return;
        if ((Shift & ShiftKey) != 0) {
            if (row != featureAnchorRow_ && featureAnchorRow_ >= 0 && featureAnchorRow_ < grid->Rows()) {
                for (Long r = std::min(row, featureAnchorRow_); r <= std::max(row, featureAnchorRow_); ++r)
                    grid->IsSelected(r, true);
            }
        } else if ((Shift & CtrlKey) != 0) {
            grid->IsSelected(row, !grid->IsSelected(row));
        } else if (!grid->IsSelected(row)) {
            // A press on a picked row keeps the others, so that they drag together.
            for (Long r = 0; r < grid->Rows(); ++r) grid->IsSelected(r, false);
            grid->IsSelected(row, true);
        }
        featureAnchorRow_ = row;
        grid->Refresh();
    });
}

void LabelDocuments::grdFeature_MouseMove(Integer Button, Integer, Single X, Single Y) {
    Operation op = operation(u"grdFeature_MouseMove");
    if (Button != LeftButton) return;
    const double across = std::abs(double(X) - double(featureDragStartX_));
    const double upDown = std::abs(double(Y) - double(featureDragStartY_));
    if (across <= DragSlope * upDown || across <= DragDistance) return;
    op.step([&] {
        if (const auto grid = editor_.FeatureGrid()) forms::OLEDragFromWindow(grid->hWnd());
    });
}

void LabelDocuments::grdFeature_MouseUp(Integer, Integer, Single, Single) {
    featureDragStartX_ = 0;
    featureDragStartY_ = 0;
}

void LabelDocuments::grdFeature_DblClick() {
    Operation op = operation(u"grdFeature_DblClick");
    op.step([&] {
        const std::shared_ptr<ITemplateChooser> chooser = editor_.TemplateChooser(true);
        const std::shared_ptr<platform::grid::IGrid> grid = editor_.FeatureGrid();
        if (!chooser || !grid) return;
        const Long row = grid->Row();
        if (row < 0 || row > grid->Rows() - 1 || grid->Cols() <= 1) return;
        const Text id = grid->TextMatrix(row, IdColumn);
        Long feature = 0;
        if (platform::IsNumeric(platform::Variant(id))) {
            try {
                feature = platform::Variant(id).toLong();
            } catch (const platform::Error&) {
                feature = 0;  // a number beyond 32 bits names no feature
            }
        }
        Text empty;
        chooser->FeatureSelected(feature, empty);
    });
}

void LabelDocuments::grdFeature_DrawCell(Long hDC, Long Row, Long, Long, Long Top, Long Right, Long) {
    Operation op = operation(u"grdFeature_DrawCell");
    if (editor_.LowMemory() || Row <= 0) return;
    op.step([&] {
        const std::shared_ptr<platform::grid::IGrid> grid = editor_.FeatureGrid();
        if (!grid || grid->Rows() < 1 || grid->Cols() < MarkColumn + 1 || Row >= grid->Rows()) return;
        if (!grid->TextMatrix(Row, MarkColumn).empty()) return;
        const auto dc = gdi::dcFromHandle(hDC);
        for (const int k : MarkStrokes) {
            gdi::MoveToEx(dc, int(Right), int(Top) + k, nullptr);
            gdi::LineTo(dc, int(Right) - k, int(Top));
        }
    });
}

void LabelDocuments::grdFeature_OLEStartDrag(forms::DataObject& Data, Long& AllowedEffects) {
    Operation op = operation(u"grdFeature_OLEStartDrag");
    // The text cells show still pictures of themselves and take the drop.
    op.step([&] {
        std::vector<std::shared_ptr<platform::richtext::TextControl>> controls;
        forEachTextControl(editor_, [&](Long index, const std::shared_ptr<platform::richtext::TextControl>& control) {
            // Every text control goes out of the way, used or not.
            controls.push_back(control);
            if (!editor_.RTFUsed(index)) return;
            forms::PictureBox* box = editor_.CellView(index);
            if (!box) return;
            box->Cls();
            box->BorderStyle(SingleBorder);
            box->Visible(true);
            box->Enabled(true);
            const gdi::HDC dc = box->hDC();
            win::SendMessage(control->hWnd(), win::WM_PAINT, reinterpret_cast<win::WPARAM>(dc), 0);
            gdi::RECT r{};
            win::GetWindowRect(box->hWnd(), &r);
            const int shift = editor_.CellFramesShown() ? 1 : 0;
            gdi::BitBlt(dc, shift, shift, r.right - r.left, r.bottom - r.top, dc, 0, 0, gdi::SRCCOPY);
        });
        for (const auto& control : controls) {
            win::ShowWindow(control->hWnd(), win::SW_HIDE);
            win::EnableWindow(control->hWnd(), false);
        }
    });
    Text rows;
    op.step([&] {
        const std::shared_ptr<platform::grid::IGrid> grid = editor_.FeatureGrid();
        // A grid without the text column has no text to drag.
        if (!grid || grid->Cols() <= TextColumn) return;
        for (Long row = 0; row < grid->Rows(); ++row) {
            if (grid->IsSelected(row)) rows += platform::Trim(grid->TextMatrix(row, TextColumn)) + u"\r\n";
        }
    });
    op.step([&] {
        Data.SetData(platform::Variant(Text(DragPayloadPrefix) + services_.crypt().Crypt(rows, true,
                                                                                       Text(DragPayloadKeyName),
                                                                                       vlkGen::deflate)),
                     forms::vbCFText);
        AllowedEffects = forms::vbDropEffectCopy;
    });
}

void LabelDocuments::spreadGridFeatures() {
    const std::shared_ptr<platform::grid::IGrid> grid = editor_.FeatureGrid();
    if (!grid || grid->Cols() <= TextColumn) return;
    Text items;
    for (Long row = 1; row < grid->Rows(); ++row) {
        // Headings have the level 0, the special rows none.
        const Text level = platform::Trim(grid->TextMatrix(row, LevelColumn));
        const Text line = platform::Trim(grid->TextMatrix(row, TextColumn));
        if (level.empty() || level == u"0" || line.empty()) continue;
        Text coded;
        for (char16_t c : line) {
            switch (c) {
            case u'&': coded += u"[[amp]]"; break;
            case u'<': coded += u"[[lt]]"; break;
            case u'>': coded += u"[[gt]]"; break;
            case u'"': coded += u"[[quot]]"; break;
            case u'\'': coded += u"[[apos]]"; break;
            default: coded += c;
            }
        }
        items += u"<Item >" + coded + u"</Item>";
    }
    if (items.empty()) return;
    const Text mapping(FeatureMapping);
    Text values = u"<" + mapping + u" >" + items + u"</" + mapping + u">";
    placeExternalValues(values);
}

void LabelDocuments::grdFeature_OLECompleteDrag(Long&) {
    Operation op = operation(u"grdFeature_OLECompleteDrag");
    op.step([&] { view_.DrawCellFrames(); });
    op.step([&] {
        forEachTextControl(editor_, [&](Long index, const std::shared_ptr<platform::richtext::TextControl>& control) {
            // A control no cell uses stays hidden and disabled.
            const bool used = editor_.RTFUsed(index);
            win::ShowWindow(control->hWnd(), used ? win::SW_SHOW : win::SW_HIDE);
            win::EnableWindow(control->hWnd(), used);
        });
    });
}

void LabelDocuments::ToolbarFeatures_ButtonClick(Long, Long, const Text& iKey) {
    Operation op = operation(u"ToolbarFeatures_ButtonClick");
    const bool features = iKey == u"ShowFeatures";
    if (!features && iKey != u"Marketing") return;
    op.step([&] {
        view_.FeatureButtonStatus(u"ShowFeatures", features ? ButtonDown : ButtonUp);
        view_.FeatureButtonStatus(u"Marketing", features ? ButtonUp : ButtonDown);
        view_.FeatureViewShown(features);
    });
}

}  // namespace vlkCellEd
