// The page model as a record and back: the page record the label document
// carries, the three forms of one cell, and the renumbering of sub-cells.
#include <array>

#include "platform/base/conversion/Conversions.h"
#include "platform/base/errors/Error.h"
#include "platform/base/text/Strings.h"
#include "src/celleditor/model/kefCell.h"
#include "src/celleditor/model/kefCellEdModuleRtf.h"
#include "src/celleditor/model/kefCellInternal.h"
#include "src/common/Operation.h"
#include "vlkGen/kefFiles.h"
#include "vlkGen/zofStruc.h"

namespace vlkCellEd {

using namespace platform;
using namespace cellrecord;
using vlk::common::Operation;

namespace {

constexpr TextView RecordCell0 = u"CELL0";
constexpr TextView RecordCell0Value = u"CELL0\\Value";

Text pageCellName(Long n) { return u"PageCell" + CStr(n); }

bool recordStartsWith(TextView s, TextView prefix) { return s.substr(0, prefix.size()) == prefix; }

}  // namespace

Text kefCell::cellText(Long index, Long form) {
    switch (form) {
        case 1: return CellStructureOnly(index);
        case 2: return CellStrucContent(index);
        case 3: cleanUp(index); return entry(index).record.write();
        default: return Text();
    }
}

Text kefCell::Cell(Long index, Long pTyp) {
    Text result;
    Operation op = operation(u"Cell");
    op.step([&] { result = cellText(index, pTyp); });
    return result;
}

Text kefCell::CellStructureOnly(Long index) {
    Text result;
    Operation op = operation(u"CellStructureOnly");
    op.step([&] { result = entry(index).record.write(); });
    op.step([&] { writeProperty(struc(), result, RecordCell0, u"CellText", Text()); });
    op.step([&] { writeField(struc(), result, RecordCell0Value, Text()); });
    return result;
}

Text kefCell::CellStrucContent(Long index) {
    Text result;
    if (index < 0) return result;
    Operation op = operation(u"CellStrucContent");
    Text name, value;
    op.step([&] {
        name = logicName(index);
        value = Value(index);
    });
    op.step([&] { writeField(struc(), result, name, CStr(entry(index).cell.CType)); });
    op.step([&] { writeProperty(struc(), result, name, u"CellLogicName", name); });
    op.step([&] { writeProperty(struc(), result, name, u"Value", value); });
    return result;
}

Text kefCell::Serialize(Text& pStructure, Long pCellNo, Long pType, bool iClearMacroElements) {
    Operation op = operation(u"Serialize");
    if (pCellNo >= 0) {
        op.step([&] { writeStruc(struc(), pStructure, pageCellName(pCellNo), cellText(pCellNo, pType)); });
    } else {
        // Into an empty record each cell field is new and lands at the end,
        // so the record is built in one pass; field by field, each write
        // would look the name up in everything written before it.
        const bool onePass = pStructure.empty();
        for (Long i = 0; i < CellCount(); ++i) {
            op.step([&] {
                Text cell = cellText(i, pType);
                if (iClearMacroElements && !cellProperty(i, u"CellPattern").empty()) {
                    switch (entry(i).cell.CType) {
                        case idPic:
                        case idFXText:
                        case idBarCode: writeField(struc(), cell, RecordCell0Value, Text()); break;
                        case idTxt:
                            writeField(struc(), cell, RecordCell0Value,
                                       zzzReplaceTextInRTF(readField(struc(), cell, RecordCell0Value), u" "));
                            break;
                        default: break;
                    }
                }
                const Text name = pageCellName(i + 1);
                if (onePass) {
                    pStructure.reserve(pStructure.size() + cell.size() + 2 * name.size() + 5);
                    pStructure += u'<';
                    pStructure += name;
                    pStructure += u" >";
                    pStructure += cell;
                    pStructure += u"</";
                    pStructure += name;
                    pStructure += u'>';
                } else {
                    writeStruc(struc(), pStructure, name, cell);
                }
            });
        }
        op.step([&] {
            const std::pair<TextView, const Text*> scripts[] = {
                {u"PageScriptStart", &PageScriptStart},
                {u"PageScriptEnd", &PageScriptEnd},
                {u"PageScriptStartAlways", &PageScriptStartAlways},
                {u"PageScriptEndAlways", &PageScriptEndAlways},
            };
            for (const auto& [name, script] : scripts) {
                if (!script->empty()) writeField(struc(), pStructure, name, *script);
            }
        });
    }
    op.step([&] {
        if (!BackGroundPicture.empty()) {
            writeField(struc(), pStructure, u"BackGroundPicture", files().FileUNCName(BackGroundPicture));
        }
    });
    return pStructure;
}

void kefCell::DeSerialize(const Text& pStructure, const Text&) {
    Operation op = operation(u"DeSerialize");
    Text record = pStructure;
    // Entries still here are forgotten without Delete events: the reader
    // has removed their views through Delete first.
    cells_.clear();
    setInternalBatch(true);
    // The record is walked once: each field's name and content as
    // fieldName and readStruc give them, which read the record from its
    // start for every field.
    std::vector<std::pair<Text, Text>> fields;
    op.step([&] { fields = struc().TopLevelFields(record); });
    for (auto& [name, cell] : fields) {
        if (op.left()) break;
        const Text upper = UCase(name);
        if (!recordStartsWith(upper, u"PAGECELL") && !recordStartsWith(upper, u"SHIELD")) continue;
        op.step([&cell = cell, this] { AddCell(std::move(cell), true, false); });
    }
    op.step([&] {
        PageScriptStart = readField(struc(), record, u"PageScriptStart");
        PageScriptStartAlways = readField(struc(), record, u"PageScriptStartAlways");
        PageScriptEnd = readField(struc(), record, u"PageScriptEnd");
        PageScriptEndAlways = readField(struc(), record, u"PageScriptEndAlways");
    });
    op.step([&] { SetOriginalContentAll(); });
    op.step([&] {
        const Text picture = readField(struc(), record, u"BackGroundPicture");
        BackGroundPicture = picture.empty() ? Text() : files().FileUNCName(picture);
    });
    internalBatch_ = false;
    op.step([&] { raiseCellsReorganized(); });
    op.step([&] { zOrderObjects(); });
}

kefCell::Kept kefCell::Keep() const {
    Kept kept;
    kept.cells.reserve(cells_.size());
    for (const Entry& e : cells_) {
        Kept::Cell c{e.cell, e.record, e.cell.Control};
        c.cell.Control.reset();
        kept.cells.push_back(std::move(c));
    }
    kept.scriptStart = PageScriptStart;
    kept.scriptStartAlways = PageScriptStartAlways;
    kept.scriptEnd = PageScriptEnd;
    kept.scriptEndAlways = PageScriptEndAlways;
    kept.backGroundPicture = BackGroundPicture;
    return kept;
}

bool kefCell::HoldsViewsOf(const Kept& kept) const {
    if (kept.cells.size() != cells_.size()) return false;
    for (size_t i = 0; i < cells_.size(); ++i) {
        const ObjectRef view = kept.cells[i].view.lock();
        if (!view || view != cells_[i].cell.Control || kept.cells[i].cell.CType != cells_[i].cell.CType) return false;
    }
    return true;
}

bool kefCell::ResetTo(const Kept& kept) {
    if (!HoldsViewsOf(kept)) return false;
    Operation op = operation(u"ResetTo");
    setInternalBatch(true);
    const auto corners = [&](const vlkGen::detail::Cell& record) {
        std::array<Long, 4> c{};
        for (size_t k = 0; k < 4; ++k) c[k] = wholeNumber(record.corner(vlkGen::detail::Cell::Corner(k)));
        return c;
    };
    for (size_t i = 0; i < cells_.size() && !op.left(); ++i) {
        CellControl& cell = cells_[i].cell;
        const CellControl& was = kept.cells[i].cell;
        const vlkGen::detail::Cell& wasRecord = kept.cells[i].record;
        // The view shows the content, unless the user typed into it (a
        // typed text is in its view only).
        const bool shown = cells_[i].record.write() == wasRecord.write() && !cell.Dirty;
        const vlkGen::detail::Cell before = std::move(cells_[i].record);
        ObjectRef view = cell.Control;
        // Every field a script or the user may have changed (name, script,
        // template index, lock) comes back, not only what the view shows.
        cell = was;
        cell.Control = view;
        cells_[i].record = wasRecord;
        if (shown) continue;
        op.step([&] {
            const auto from = corners(before), to = corners(wasRecord);
            Long typ = cell.CType, at = Long(i);
            if (from != to) {
                Long l = to[0], t = to[1], w = CLng(double(to[2]) - to[0]), h = CLng(double(to[3]) - to[1]);
                bool noRedraw = true, force = false;
                const bool wasBusy = geometryBusy_;
                geometryBusy_ = true;
                events_.raise(&__kefCell::MoveIt, view, typ, at, l, t, w, h, noRedraw, force);
                geometryBusy_ = wasBusy;
            }
            Text value = cellField(Long(i), RecordCell0Value);
            events_.raise(&__kefCell::Change, view, typ, at, value);
        });
    }
    op.step([&] {
        PageScriptStart = kept.scriptStart;
        PageScriptStartAlways = kept.scriptStartAlways;
        PageScriptEnd = kept.scriptEnd;
        PageScriptEndAlways = kept.scriptEndAlways;
        BackGroundPicture = kept.backGroundPicture;
        for (Entry& e : cells_) e.effectiveRect.reset();
    });
    op.step([&] { SetOriginalContentAll(); });
    internalBatch_ = false;
    op.step([&] { raiseCellsReorganized(); });
    op.step([&] { zOrderKept(); });
    return true;
}

Long kefCell::ReOrganize(Text& pString, Long pStartNr) {
    if (pString.empty()) return 0;
    Long running = pStartNr;
    Operation op = operation(u"ReOrganize");
    Long count = 0;
    op.step([&] { count = wholeNumber(readField(struc(), pString, u"CellCount")); });
    for (Long i = 1; i <= count; ++i) {
        op.step([&] {
            const Text name = fieldName(struc(), pString, i);
            const Text upper = UCase(name);
            if (recordStartsWith(upper, u"CELLNAME")) {
                renameField(struc(), pString, name, u"CellName" + CStr(running));
                ++running;
            } else if (upper.size() > 4 && recordStartsWith(upper, u"CELL") && upper[4] >= u'0' && upper[4] <= u'9') {
                const Text wanted = u"CELL" + CStr(running);
                if (upper != wanted) renameField(struc(), pString, name, wanted);
                ++running;
            }
        });
    }
    return running;
}

}  // namespace vlkCellEd
