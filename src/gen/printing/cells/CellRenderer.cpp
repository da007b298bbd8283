// The cell-tree renderer: walks a cell record and its sub-cells onto a
// device context, raising the events through which the caller feeds
// repeated rows, and repeats sub-cells across the parent and across pages.
#include <algorithm>
#include <cstdint>

#include "platform/base/conversion/Conversions.h"
#include "platform/base/errors/Error.h"
#include "platform/base/text/Strings.h"
#include "platform/gdi/Gdi.h"
#include "src/gen/core/modGeneric.h"
#include "src/gen/printing/PrinterEngine.h"
#include "src/gen/printing/PrinterModule.h"
#include "src/gen/printing/cells/CellDrawers.h"
#include "src/gen/printing/cells/PictureCells.h"
#include "src/gen/printing/modules/BorderStyle.h"
#include "src/gen/printing/modules/CellRecord.h"
#include "src/gen/values/ValueConversions.h"

namespace vlkGen {

namespace gdi = platform::gdi;
using detail::AddChecked;
using detail::NegChecked;
using detail::SubChecked;

namespace {

constexpr Long OutOfStackSpace = 28;

bool hasWord(const Text& words, TextView word) {
    size_t pos = 0;
    while (pos < words.size()) {
        size_t end = words.find(u' ', pos);
        if (end == Text::npos) end = words.size();
        if (TextView(words).substr(pos, end - pos) == word) return true;
        pos = end + 1;
    }
    return false;
}

[[noreturn]] void capExceeded(Long cap, TextView what, TextView setting) {
    platform::raise(platform::err::InvalidProcedureCall, Text(kefPrinter::ClassName),
                    u"More than " + platform::CStr(cap) + u" " + Text(what) + u" in one PrintCell (setting " +
                        Text(setting) + u")");
}

}  // namespace

detail::DeviceMapping PrinterEngine::mapping() const {
    detail::DeviceMapping m;
    m.scale = printers().printerScaleFactor;
    m.bitmap = isBitMap;
    m.factorX = bitmapFactorX;
    m.factorY = bitmapFactorY;
    return m;
}

void PrinterEngine::logicalToDevice(gdi::HDC dc, Long& x, Long& y) const {
    detail::LogicalToDevice(dc, x, y, mapping());
}

void PrinterEngine::deviceToLogical(gdi::HDC dc, Long& x, Long& y) const {
    detail::DeviceToLogical(dc, x, y, mapping());
}

Long PrinterEngine::contextFor(Long* pDC) const {
    if (pDC == nullptr) return printer.myHDC;
    if (*pDC == 0) *pDC = printer.myHDC;
    return *pDC;
}

void PrinterEngine::countLevel(Long level) {
    if (level < 0 || static_cast<size_t>(level) >= rowCounters.size())
        platform::raise(platform::err::SubscriptOutOfRange);
    rowCounters[static_cast<size_t>(level)] = AddChecked(rowCounters[static_cast<size_t>(level)], 1);
}

void PrinterEngine::testRepeater(const detail::RenderCell& cell, bool& stop, const Text& repeater) {
    // The handlers get the sub-cell's record as a text of its own, made
    // only when someone listens.
    if (printer.events().count() == 0) return;
    const Text data(cell.text());
    printer.events().raise(&__kefPrinter::TestRepeater, data, stop, repeater, rowCounters);
}

Text PrinterEngine::cellText(const detail::RenderCell& cell, bool noReplace) const {
    const detail::PlaceholderValues values{currentRow, &rowCounters, absoluteRow, printer.DocPageNumber};
    Text text = cell.value();
    detail::ReplacePlaceholders(text, values);
    if (!printer.CellSource.empty() && !noReplace && !text.empty()) {
        Text name = text;
        if (detail::FieldExists(printer.CellSource, name)) {
            text = detail::ReadField(detail::EngineCodec(), printer.CellSource, text);
            detail::ReplacePlaceholders(text, values);
        }
    }
    return text;
}

void PrinterEngine::printCell(CellCall& c) {
    if (contextFor(&c.dc) == 0) return;
    const gdi::HDC dc = gdi::dcFromHandle(c.dc);
    struct Nested {
        Long& depth;
        explicit Nested(Long& d) : depth(d) {
            if (++depth > MaxNesting) {
                --depth;
                platform::raise(OutOfStackSpace);
            }
        }
        ~Nested() { --depth; }
    } nested(nesting);
    struct PictureCacheScope {
        PrinterEngine& engine;
        ~PictureCacheScope() {
            if (engine.nesting == 1) detail::KeepPicturesBetweenCalls(engine);
        }
    } pictureCacheScope{*this};
    if (nesting == 1) {
        repetitions = 0;
        pageSteps = 0;
    }
    if (c.external) {
        if (printer.IDPreset < 0) platform::raise(platform::err::SubscriptOutOfRange);
        if (printer.IDPreset > detail::MaxRowCounterLevel) platform::raise(platform::err::OutOfMemory);
        rowCounters.assign(static_cast<size_t>(printer.IDPreset) + 1, 0);
        c.y1 = NegChecked(c.y1);
        c.y2 = NegChecked(c.y2);
        logicalToDevice(dc, c.x1, c.y1);
        logicalToDevice(dc, c.x2, c.y2);
        absoluteRow = 0;
    }
    const bool handedRepetition = !c.repeater.empty();
    const Long offsetX = gdi::GetDeviceCaps(dc, gdi::PHYSICALOFFSETX);
    const Long offsetY = gdi::GetDeviceCaps(dc, gdi::PHYSICALOFFSETY);
    gdi::RECT drawing{SubChecked(c.x1, offsetX), SubChecked(c.y1, offsetY), SubChecked(c.x2, offsetX),
                      SubChecked(c.y2, offsetY)};
    const Long level = detail::RepeaterLevel(c.repeater);
    if (level > detail::MaxRowCounterLevel) platform::raise(platform::err::OutOfMemory);
    if (level >= 0 && static_cast<size_t>(level) >= rowCounters.size())
        rowCounters.resize(static_cast<size_t>(level) + 1, 0);

    const detail::RenderCell& cell = c.cell;
    Text text = cellText(cell, c.noReplace);
    bool stopped = false;
    if (handedRepetition) {
        printer.events().raise(&__kefPrinter::GetRepeaterData, text, stopped, c.repeater, rowCounters);
        if (stopped) c.repeater.clear();
    }
    if (!stopped) {
        // What the handlers make of the text is what this cell draws; the
        // cell itself stays as read, for its next repetition.
        printer.events().raise(&__kefPrinter::PrePrintCell, text, c.x1, c.y1, c.x2, c.y2, c.repeater);
        Long shiftX = 0, shiftY = 0;
        if (c.mode == ToDevice) {
            drawCell(c, cell, text, drawing, shiftX, shiftY);
        } else if (c.mode == toString) {
            c.printString += text;
        }
        countLevel(level);
        visitSubCells(c, cell, shiftX, shiftY);
    }
    if (c.external) rowCounters.assign(1, 0);
}

void PrinterEngine::drawCell(CellCall& c, const detail::RenderCell& cell, Text& text, gdi::RECT& d, Long& shiftX,
                             Long& shiftY) {
    const gdi::HDC dc = gdi::dcFromHandle(c.dc);
    const Text borderStyle = cell.property(u"BorderStyle");
    if (!borderStyle.empty()) detail::ApplyBorderStyle(dc, borderStyle, d, shiftX, shiftY, mapping());
    const bool framed = c.border || printer.DevCellBorders;
    if (framed) {
        gdi::Rectangle(dc, d.left, d.top, d.right, d.bottom);
        d = {AddChecked(d.left, 1), AddChecked(d.top, 1), SubChecked(d.right, 1), SubChecked(d.bottom, 1)};
    }
    if (!c.noClipping) {
        const gdi::HRGN clip = gdi::CreateRectRgn(0, 0, d.right, d.bottom);
        gdi::SelectClipRgn(dc, clip);
        gdi::DeleteObject(clip);
    }
    if (const CellDrawer draw = FindCellDrawer(platform::LCase(cell.property(u"Type")))) {
        CellDrawing drawing{printer, *this, cell, text, d, c.dc, gdi::RECT{c.x1, c.y1, c.x2, c.y2}};
        draw(drawing);
    }
    if (framed) {
        d = {SubChecked(d.left, 1), SubChecked(d.top, 1), AddChecked(d.right, 1), AddChecked(d.bottom, 1)};
    }
    if (!c.noClipping) gdi::SelectClipRgn(gdi::dcFromHandle(c.dc), nullptr);
}

void PrinterEngine::visitSubCells(CellCall& c, const detail::RenderCell& cell, Long shiftX, Long shiftY) {
    // A page is read as deep as the walk can go from where it was read; a
    // page read elsewhere and printed from deeper has its cut cells met
    // here, where the nesting would have ended the walk.
    if (cell.cut()) platform::raise(OutOfStackSpace);
    const gdi::HDC dc = gdi::dcFromHandle(c.dc);
    bool cancel = false;
    bool testStop = false;
    Long childLx2 = 0, childLy2 = 0;
    for (const detail::RenderCell& entry : cell.cells()) {
        if (cancel) break;

        Long sx1 = entry.corner(u"x1"), sy1 = NegChecked(entry.corner(u"y1"));
        Long sx2 = entry.corner(u"x2"), sy2 = NegChecked(entry.corner(u"y2"));
        logicalToDevice(dc, sx1, sy1);
        logicalToDevice(dc, sx2, sy2);
        const Long moveX = AddChecked(c.x1, shiftX), moveY = AddChecked(c.y1, shiftY);
        sx1 = AddChecked(sx1, moveX);
        sx2 = AddChecked(sx2, moveX);
        sy1 = AddChecked(sy1, moveY);
        sy2 = AddChecked(sy2, moveY);

        Text repeater = entry.placement(u"REPEATER");
        const bool repeated = !repeater.empty();
        currentRow = -1;
        detail::RepeaterWords words;
        if (repeated) {
            words = detail::ParseRepeater(repeater);
            if (words.rowNumbers) currentRow = 0;
        }
        Long remaining = words.count;
        Long stepX = words.dx, stepY = NegChecked(words.dy);
        logicalToDevice(dc, stepX, stepY);
        const bool border = CorrectBool(entry.placement(u"Border"));
        const Text maximize = entry.placement(u"maximize");
        const bool maxX = hasWord(maximize, u"maxx"), maxY = hasWord(maximize, u"maxy");

        for (;;) {
            if (words.rowNumbers) {
                currentRow = AddChecked(currentRow, 1);
                absoluteRow = AddChecked(absoluteRow, 1);
            }
            c.noReplace = CorrectBool(entry.placement(u"noreplace"));
            if (!repeater.empty() && (sx1 < c.x1 || sy1 < c.y1)) {
                c.lx2 = sx2;
                c.ly2 = sy2;
                break;
            }
            if (maxX) sx2 = c.x2;
            if (maxY) sy2 = c.y2;
            if (!repeater.empty() && (int64_t(sx2) > int64_t(c.x2) + 1 || int64_t(sy2) > int64_t(c.y2) + 1 ||
                                      sx2 < sx1 || sy2 < sy1)) {
                c.lx2 = sx2;
                c.ly2 = sy2;
                break;
            }
            testRepeater(entry, testStop, repeater);
            if (testStop) break;
            if (!repeater.empty() && ++repetitions > maxRepetitions)
                capExceeded(maxRepetitions, u"repetitions", u"MaxCellRepetitions");

            Text childString;
            CellCall child{entry,    sx1,         sy1,      sx2,      sy2,    c.dc,        border,      false,
                           repeater, c.noReplace, childLx2, childLy2, c.mode, childString, c.noClipping};
            printCell(child);

            if (repeated) {
                if (repeater.empty()) break;
                c.lx2 = sx2;
                c.ly2 = sy2;
            }
            if (maxX) stepX = SubChecked(childLx2, sx1);
            if (maxY) stepY = SubChecked(childLy2, sy1);
            if (remaining > 0) --remaining;
            if (repeater.empty() || (remaining <= 0 && remaining != -1)) break;
            // Without a count, a step of nothing would repeat in place for
            // ever: such a cell is drawn once.
            if (remaining == -1 && stepX == 0 && stepY == 0 && words.dp == 0) break;
            sx1 = AddChecked(sx1, stepX);
            sx2 = AddChecked(sx2, stepX);
            sy1 = AddChecked(sy1, stepY);
            sy2 = AddChecked(sy2, stepY);
            if (words.dp != 0) {
                if (++pageSteps > maxPageSteps) capExceeded(maxPageSteps, u"page steps", u"MaxPageSteps");
                const Long before = printer.DocPageNumber;
                if (c.mode != ToNirwana) {
                    testRepeater(entry, testStop, repeater);
                    if (testStop) break;
                    printer.PageBreak();
                }
                printer.DocPageNumber = AddChecked(before, words.dp);
                const Text page = platform::CStr(printer.DocPageNumber);
                printer.events().raise(&__kefPrinter::ProgressPage, cancel, page);
                currentRow = 0;
            }
            if (cancel) break;
        }
    }
}

bool kefPrinter::PrintCell(const Text& pCellStruc, Long x1, Long y1, Long x2, Long y2, Long* pDC, bool pBorder,
                           bool pExternal, Text* pRepeater, bool* pNoReplace, Long* lx2, Long* ly2,
                           Long pPrintMode, Text* pbkPrintString, bool pNoClipping) {
    // The record is read once, every level of it, as deep as the walk can
    // still go from here; its own copy keeps the text whole while event
    // handlers run.
    const detail::RenderPage page(pCellStruc, PrinterEngine::MaxNesting - engine_->nesting);
    Long dc = pDC != nullptr ? *pDC : 0;
    Text repeater = pRepeater != nullptr ? *pRepeater : Text();
    bool noReplace = pNoReplace != nullptr && *pNoReplace;
    Long reachedX = lx2 != nullptr ? *lx2 : 0;
    Long reachedY = ly2 != nullptr ? *ly2 : 0;
    Text printString = pbkPrintString != nullptr ? *pbkPrintString : Text();
    PrinterEngine::CellCall call{page.top(), x1,       y1,         x2,          y2,
                                 dc,         pBorder,  pExternal,  repeater,    noReplace,
                                 reachedX,   reachedY, pPrintMode, printString, pNoClipping};
    // The caller's variables take what the walk changed, also when it ends
    // with an error.
    struct WriteBack {
        PrinterEngine::CellCall& call;
        Long* pDC;
        Text* pRepeater;
        bool* pNoReplace;
        Long* lx2;
        Long* ly2;
        Text* pbkPrintString;
        ~WriteBack() {
            if (pDC != nullptr) *pDC = call.dc;
            if (pRepeater != nullptr) *pRepeater = call.repeater;
            if (pNoReplace != nullptr) *pNoReplace = call.noReplace;
            if (lx2 != nullptr) *lx2 = call.lx2;
            if (ly2 != nullptr) *ly2 = call.ly2;
            if (pbkPrintString != nullptr) *pbkPrintString = call.printString;
        }
    } writeBack{call, pDC, pRepeater, pNoReplace, lx2, ly2, pbkPrintString};
    engine_->printCell(call);
    return false;
}

}  // namespace vlkGen
