// The page model's changes: cells added, made, removed, re-stacked and
// redrawn, and the view's newer content taken back.
#include <algorithm>

#include "platform/base/conversion/Conversions.h"
#include "platform/base/conversion/Digits.h"
#include "platform/base/errors/Error.h"
#include "platform/base/text/Strings.h"
#include "platform/com/Dispatch.h"
#include "src/celleditor/model/kefCell.h"
#include "src/celleditor/model/kefCellInternal.h"
#include "src/common/Operation.h"
#include "vlkGen/kefPrinter.h"
#include "vlkGen/zofStruc.h"

namespace vlkCellEd {

using namespace platform;
using namespace cellrecord;
using vlk::common::Operation;
namespace com = platform::com;

namespace {

// A cell's text arrives under a field name of its own; AddCell renames that field to this one, so
// the fixed paths below it find their data whatever the cell was called.
constexpr TextView ChangeCell0 = u"CELL0";
constexpr TextView ChangeCell0Value = u"CELL0\\Value";

using platform::decimal;

}  // namespace

void kefCell::raiseCellsReorganized() { events_.raise(&__kefCell::CellsReorganized); }

// Appends one cell at the end of the list, which is also the top of the stack. The text is parsed
// once into a typed record, the entry is filled from it, and then the view is brought up through
// events: AddNew creates it, MoveIt places it, Change gives it its value and SelectCell selects
// it. Stacking comes last, since it needs the control that AddNew handed back.
void kefCell::AddCell(Text iCell, bool iSetTemplateIndex, bool iReadOnly) {
    Operation op = operation(u"AddCell");
    // The old state is kept and put back instead of cleared, so a caller that has already set the
    // flag still finds it set afterwards.
    const bool wasBusy = geometryBusy_;
    geometryBusy_ = true;
    const Long at = CellCount();
    cells_.emplace_back();
    Long kind = idNothing, left = 0, top = 0, cellWidth = 0, cellHeight = 0;
    Text name, passedValue;
    // The record is read here, once; the model reads and writes the typed
    // cell from now on.
    vlkGen::detail::Cell record;
    op.step([&] {
        // iCell is this method's own copy, so renaming its first field leaves the caller's text as
        // it was. A cell named CELL7, say, is read as CELL0 from here on.
        const Text own = fieldName(struc(), iCell, 1);
        if (own.empty()) raise(err::InvalidProcedureCall, Text(ClassName), u"the cell text holds no cell");
        renameField(struc(), iCell, own, ChangeCell0);
    });
    op.step([&] { record = vlkGen::detail::Cell(iCell); });
    op.step([&] { kind = wholeNumber(record.kind()); });
    op.step([&] {
        using C = vlkGen::detail::Cell;
        left = wholeNumber(record.corner(C::X1));
        top = wholeNumber(record.corner(C::Y1));
        // The record holds corners, the events want sizes: X1 = 100 and X2 = 350 give a width of
        // 250. Subtracting in double keeps two far-apart corners from overflowing Long before CLng
        // converts the result.
        cellWidth = CLng(double(wholeNumber(record.corner(C::X2))) - left);
        cellHeight = CLng(double(wholeNumber(record.corner(C::Y2))) - top);
    });
    op.step([&] { name = record.property(u"CellLogicName"); });
    op.step([&] {
        // The price flag is raised only while AllToPrintList is on and the pattern contains this
        // phrase, in upper or lower case. It covers this one cell's events and is taken back at
        // the end of the method.
        if (AllToPrintList() && InStr(record.property(u"CellPattern"), u"= currency data price", vbTextCompare) > 0) {
            SetPriceCellFlag(true);
        }
    });
    op.step([&] {
        Entry& e = entry(at);
        CellControl& cell = e.cell;
        cell.CellName = Text(ChangeCell0);
        cell.Dirty = false;
        cell.CType = static_cast<CellType>(kind);
        // A template cell remembers the position it was added at; -1 marks a cell without one.
        cell.TemplateIndex = iSetTemplateIndex ? at : -1;
        cell.NoManualEdit = iReadOnly;
        cell.VBScript = readField(struc(), iCell, u"CELL0\\Script");
        // The record is moved away here, so everything needed from it (kind, corners, name) has to
        // be read in the steps above. The value read that follows goes through the entry.
        e.record = std::move(record);
    });
    op.step([&] { passedValue = cellField(at, ChangeCell0Value); });
    op.step([&] {
        if (kind == idPic) writeValue(at, false, passedValue);
    });
    ObjectRef control;
    op.step([&] {
        Long typ = kind, index = at;
        // The handler hands the new view back through control. The entry is looked up again
        // afterwards instead of being held by reference, because a handler that changes the list
        // could leave such a reference dangling.
        events_.raise(&__kefCell::AddNew, control, typ, index, name);
        entry(at).cell.Control = control;
    });
    op.step([&] {
        // Each event gets fresh copies of its arguments, so what a handler writes into them does
        // not reach the next event. The view is placed with noRedraw set; its value arrives only
        // with the Change that follows.
        Long typ = kind, index = at, l = left, t = top, w = cellWidth, h = cellHeight;
        bool noRedraw = true, force = false;
        events_.raise(&__kefCell::MoveIt, control, typ, index, l, t, w, h, noRedraw, force);
    });
    op.step([&] {
        Long typ = kind, index = at;
        Text value = passedValue;
        events_.raise(&__kefCell::Change, control, typ, index, value);
    });
    op.step([&] {
        Long typ = kind, index = at;
        events_.raise(&__kefCell::SelectCell, control, typ, index);
    });
    geometryBusy_ = wasBusy;
    SetPriceCellFlag(false);
    op.step([&] { zOrderAppended(); });
}

// Builds the text of a new cell and returns it; the list of cells is not touched. An empty pName
// is filled with a generated name for the caller to see. A type outside the switch returns an
// empty text.
Text kefCell::Create(Long pCellTypeID, const Text& pPattern, Long pLeft, Long pTop, Long pWidth, Long pHeight,
                     Text& pName, const Text& pValue, const Text&, Long, bool) {
    Text main;
    Operation op = operation(u"Create");
    op.step([&] {
        if (pName.empty()) {
            Long count = -1;
            pName = cellNameForTypeID(pCellTypeID, count);
        }
    });
    Text record;
    bool known = true;
    op.step([&] {
        if (!prt) raise(err::ObjectVariableNotSet);
        // Only pictures and texts take their content from pValue; lines, bar codes and effect
        // texts start from fixed content. The bar code gets twelve digits, an EAN-13 number
        // without its check digit. idCELL leaves the record empty on purpose of the case and still
        // goes on to CellAdd, unlike an unknown type.
        switch (pCellTypeID) {
            case idPic:
                record = prt->CellPicture(pValue, -1, -1, 0, 0, vlkGen::CPSFile, true, true,
                                          vlkGen::hcaCenter | vlkGen::vcaCenter);
                break;
            case idTxt: record = prt->CellTextRTF(pValue); break;
            case idLine: record = prt->CellLine(0, vlkGen::light, vlkGen::SOLID, 0, 0, -1, -1); break;
            case idBarCode: record = prt->CellBarCode(u"012345678901", vlkGen::EAN13, -1); break;
            case idFXText: {
                Text font = u"Tahoma";
                record = prt->CellTextOutline(u"Effekt", &font, 0, 0, true, 0, true, 255, true, true, false,
                                              false, 0, false, 1, true, 0, 0, 7, -7);
                break;
            }
            case idCELL: break;
            default: known = false; break;
        }
    });
    if (!known) return main;
    Text element;
    op.step([&] {
        // CellAdd takes corners, not sizes: left 100 and width 50 give a right edge of 150, added
        // in double so the sum cannot overflow Long. The name it returns is the path the property
        // writes below build on.
        element = prt->CellAdd(main, record, pLeft, pTop, CLng(double(pLeft) + pWidth), CLng(double(pTop) + pHeight));
    });
    op.step([&] {
        if (pCellTypeID == idFXText) writeProperty(struc(), main, element + u"\\Value", u"PicBoxTranspColor", u"32896");
    });
    op.step([&] { writeProperty(struc(), main, element, u"CellType", decimal(pCellTypeID)); });
    op.step([&] { writeProperty(struc(), main, element, u"CellVisible", u"True"); });
    op.step([&] { writeProperty(struc(), main, element, u"CellPattern", pPattern); });
    return main;
}

void kefCell::Delete(Long pCellIndex, bool pSendReorganized) {
    Operation op = operation(u"Delete");
    // Taking the top view away leaves the others stacked as they stand:
    // when that is as the last restack left them, they are not restacked
    // again (zOrderKept). Restacking every view for each deleted cell made
    // closing a label, last cell first, quadratic in its cells. (A cell
    // below others is restacked as ever: windows raised since, the cell
    // frame say, go below the views again.)
    const bool topTaken = pCellIndex >= 0 && size_t(pCellIndex) + 1 == cells_.size() &&
                          stacked_.size() == cells_.size() && stacked_.back() == cells_.back().cell.Control;
    op.step([&] {
        ObjectRef control = entry(pCellIndex).cell.Control;
        Long typ = entry(pCellIndex).cell.CType, at = pCellIndex;
        // The event comes before the entry is erased, while the index still names this cell and
        // its control can be passed along.
        events_.raise(&__kefCell::Delete, control, typ, at);
        entry(pCellIndex).cell.Control = control;
    });
    op.step([&] {
        // erase checks no bounds itself, so the step relies on entry() to fail first for an index
        // outside the list; the rotations below do the same.
        entry(pCellIndex);
        cells_.erase(cells_.begin() + pCellIndex);
        // Keeps stacked_ in line with the shortened list, so that zOrderKept finds them equal.
        // With three cells, deleting index 2 pops the last view; deleting index 1 leaves three
        // stacked views against two cells, which leads to a full restack.
        if (topTaken) stacked_.pop_back();
    });
    op.step([&] {
        if (pSendReorganized && !internalBatch_) raiseCellsReorganized();
    });
    op.step([&] { zOrderKept(); });
}

// List order is stacking order, with the last cell on top. The rotation moves the cell to the end
// and the ones after it down by one: A B C D with index 1 becomes A C D B, so indexes held from
// before no longer fit.
void kefCell::BringToFront(Long index) {
    Operation op = operation(u"BringToFront");
    op.step([&] {
        entry(index);
        std::rotate(cells_.begin() + index, cells_.begin() + index + 1, cells_.end());
    });
    op.step([&] { zOrderObjects(); });
}

// The mirror of BringToFront: A B C D with index 2 becomes C A B D. Cells behind the moved one
// keep their index.
void kefCell::BringToBack(Long index) {
    Operation op = operation(u"BringToBack");
    op.step([&] {
        entry(index);
        std::rotate(cells_.begin(), cells_.begin() + index, cells_.begin() + index + 1);
    });
    op.step([&] { zOrderObjects(); });
}

void kefCell::ZOrderObjects() {
    Operation op = operation(u"ZOrderObjects");
    op.step([&] { zOrderObjects(); });
}

// Brings each view to the front in list order, which leaves the last cell on top, and records the
// result in stacked_. The quick paths in zOrderAppended and zOrderKept compare against that
// record.
void kefCell::zOrderObjects() {
    Operation op = operation(u"ZOrderObjects");
    stacked_.clear();
    bool complete = true;
    // Each control is its own step: a cell without a view is reported and,
    // when the answer is to go on, the next one is stacked.
    for (Long i = 0; i < CellCount(); ++i) {
        const bool done = op.step([&] {
            const ObjectRef control = entry(i).cell.Control;
            com::invoke(control, u"ZOrder", com::VbMethod, {Variant(Long(0))});
            stacked_.push_back(control);
        });
        complete = complete && done;
    }
    // A stack with gaps must not pass for a finished one. The empty record no longer matches a
    // list with cells, so the next zOrderKept restacks them all.
    if (!complete) stacked_.clear();
    op.step([&] { events_.raise(&__kefCell::ZOrdered); });
}

void kefCell::zOrderAppended() {
    // Bringing every view to the top in list order leaves those that stand
    // as the last restack left them where they are, with the new one above
    // them; restacking all of them made loading a label quadratic in its
    // cells, each restack weighing every view's region.
    const Long last = CellCount() - 1;
    // The new cell is already in the list, so stacked_ must be exactly one shorter and match every
    // cell before it. With three stacked views and four cells, only the fourth is brought to the
    // front.
    bool inPlace = last >= 0 && stacked_.size() == size_t(last);
    for (Long i = 0; inPlace && i < last; ++i) inPlace = stacked_[size_t(i)] == entry(i).cell.Control;
    // A new cell without a view also takes the full road, where its own step reports it.
    if (!inPlace || !entry(last).cell.Control) {
        zOrderObjects();
        return;
    }
    Operation op = operation(u"ZOrderObjects");
    const ObjectRef control = entry(last).cell.Control;
    if (op.step([&] { com::invoke(control, u"ZOrder", com::VbMethod, {Variant(Long(0))}); }))
        stacked_.push_back(control);
    else
        stacked_.clear();
    op.step([&] { events_.raise(&__kefCell::ZOrdered); });
}

// Used after a deletion. If the remaining views still stand in list order, none is moved and only
// ZOrdered is raised; otherwise zOrderObjects restacks them and raises the event itself, hence the
// early return.
void kefCell::zOrderKept() {
    bool inPlace = stacked_.size() == cells_.size();
    for (size_t i = 0; inPlace && i < cells_.size(); ++i) inPlace = stacked_[i] == cells_[i].cell.Control;
    if (!inPlace) {
        zOrderObjects();
        return;
    }
    Operation op = operation(u"ZOrderObjects");
    op.step([&] { events_.raise(&__kefCell::ZOrdered); });
}

void kefCell::RedrawCell(Long pCellIndex, bool iForce) {
    Operation op = operation(u"RedrawCell");
    Long left = 0, top = 0, cellWidth = 0, cellHeight = 0;
    op.step([&] {
        // The size is rounded from the unrounded corners: X1 = 10.4 and X2 = 20.6 give left 10 and
        // width 10, where rounding the corners first would give 11.
        const double x1 = Val(cellProperty(pCellIndex, u"X1")), y1 = Val(cellProperty(pCellIndex, u"Y1"));
        const double x2 = Val(cellProperty(pCellIndex, u"X2")), y2 = Val(cellProperty(pCellIndex, u"Y2"));
        left = CLng(x1);
        top = CLng(y1);
        cellWidth = CLng(x2 - x1);
        cellHeight = CLng(y2 - y1);
    });
    const bool wasBusy = geometryBusy_;
    geometryBusy_ = true;
    op.step([&] {
        ObjectRef control = entry(pCellIndex).cell.Control;
        // The view keeps the size it last painted in Tag; without it the
        // view paints again.
        if (iForce) com::invoke(control, u"Tag", com::VbLet, {Variant(Text())});
        Long typ = entry(pCellIndex).cell.CType, at = pCellIndex;
        // Unlike the MoveIt in AddCell, this one leaves painting on.
        bool noRedraw = false, force = iForce;
        events_.raise(&__kefCell::MoveIt, control, typ, at, left, top, cellWidth, cellHeight, noRedraw, force);
        entry(pCellIndex).cell.Control = control;
    });
    geometryBusy_ = wasBusy;
}

// Fetches the value from the view through ReadId and writes it to the model, but only for a cell
// marked Dirty; otherwise no event is raised. It has no Operation of its own, so an error travels
// to the caller's step, as in CleanUp.
void kefCell::cleanUp(Long index) {
    if (!entry(index).cell.Dirty) return;
    ObjectRef control = entry(index).cell.Control;
    Long typ = entry(index).cell.CType, at = index;
    Text value;
    events_.raise(&__kefCell::ReadId, control, typ, at, value);
    entry(index).cell.Control = control;
    writeValue(index, false, value);
}

void kefCell::CleanUp(Long pCellIndex) {
    Operation op = operation(u"CleanUp");
    op.step([&] { cleanUp(pCellIndex); });
}

// The text comes from the rich text control that a handler of QueryRTFControl supplies. Without
// one the result is empty.
Text kefCell::PlainText(Long iCellIndex) {
    Text result;
    Operation op = operation(u"Text");
    op.step([&] {
        Long at = iCellIndex;
        ObjectRef control;
        events_.raise(&__kefCell::QueryRTFControl, at, control);
        if (control) result = com::invoke(control, u"Text", com::VbGet).toText();
    });
    return result;
}

// The old pattern has to be read before the new one is written. PatternChanged is raised only when
// the two differ, UpdatePattern even for an equal pattern, and both come after the write, so
// handlers find the new pattern in the cell.
void kefCell::Pattern(Long index, const Text& value) {
    Operation op = operation(u"Pattern");
    Text old;
    bool differs = false;
    op.step([&] {
        old = cellProperty(index, u"CellPattern");
        differs = old != value;
    });
    op.step([&] { writeCellProperty(index, u"CellPattern", value); });
    op.step([&] {
        if (!differs) return;
        ObjectRef control = entry(index).cell.Control;
        Long typ = entry(index).cell.CType, at = index;
        Text newPattern = value;
        events_.raise(&__kefCell::PatternChanged, control, typ, at, old, newPattern);
        entry(index).cell.Control = control;
    });
    op.step([&] {
        ObjectRef control = entry(index).cell.Control;
        Long typ = entry(index).cell.CType, at = index;
        Text pattern = value;
        events_.raise(&__kefCell::UpdatePattern, control, typ, at, pattern);
        entry(index).cell.Control = control;
    });
}

// stacked_ holds references to the same views as the entries, so both must let go before a view
// can be released. With prt gone, Create raises ObjectVariableNotSet.
void kefCell::Terminate() {
    // Errors are of no interest here: the references go whatever happens.
    for (Entry& e : cells_) e.cell.Control.reset();
    stacked_.clear();
    prt.reset();
}

}  // namespace vlkCellEd
