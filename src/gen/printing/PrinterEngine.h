#pragma once
// The printer object's private state and its rendering core: the walk of a
// cell tree with its row numbers and counters, the conversions between page
// and device units, and the caps on repetitions and page steps.
#include <cstdint>
#include <vector>

#include "platform/gdi/Types.h"
#include "platform/print/Print.h"
#include "src/gen/printing/modules/Coordinates.h"
#include "vlkGen/kefPrinter.h"

namespace vlkGen {

namespace detail {
class RenderCell;
}  // namespace detail

struct PrinterEngine {
    explicit PrinterEngine(kefPrinter& owner) : printer(owner) {}
    PrinterEngine(const PrinterEngine&) = delete;
    PrinterEngine& operator=(const PrinterEngine&) = delete;

    kefPrinter& printer;

    // "§rownumber§" and "§absrownumber§"; the counters per repetition level
    // ("§idrownumber n§"), rebuilt by each top-level PrintCell.
    Long currentRow = 0;
    Long absoluteRow = 0;
    std::vector<Long> rowCounters = {0};

    // Tenths of a millimetre, set by the picture and effect-text drawers.
    platform::gdi::RECT lastEffectivePrintRect{};

    // Decoded pictures, kept by path, size and modification time and by
    // whether the graphics filter was there to load them, within a memory
    // budget during a top-level PrintCell and a smaller one between calls
    // (PictureCells.cpp).
    struct CachedPicture {
        Text path;
        int64_t size = 0;
        int64_t modified = 0;
        bool filtered = false;
        size_t bytes = 0;
        ObjectRef picture;
    };
    std::vector<CachedPicture> pictureCache;

    bool isBitMap = false;
    double bitmapFactorX = 1.0;
    double bitmapFactorY = 1.0;

    // The host's data folder (where missing pictures are searched) and the
    // euro-font switch of the text drawing, both taken at creation.
    Text dataPath;
    bool useEuroFont = false;

    // The open printer and the context made for it, which only this object
    // deletes; the context a job was started on, until it ends.
    platform::print::HANDLE printerHandle = nullptr;
    platform::gdi::HDC printerDC = nullptr;
    platform::gdi::HDC jobDC = nullptr;

    // HORZRES and VERTRES of the context drawn on.
    Long pagePixelWidth = 0;
    Long pagePixelHeight = 0;

    // One top-level PrintCell draws at most so many repetitions of repeated
    // cells and takes at most so many page steps (library settings), in page
    // or device units alike; the counts start when the outermost call does.
    Long maxRepetitions = 100000;
    Long maxPageSteps = 10000;
    Long repetitions = 0;
    Long pageSteps = 0;

    // Cells nested in the call now. Records nest a few levels; one nested
    // deeper than MaxNesting ends with 28 (out of stack space) before the
    // stack does.
    static constexpr Long MaxNesting = 256;
    Long nesting = 0;

    // The thread's zoom with this object's bitmap factors.
    detail::DeviceMapping mapping() const;
    void logicalToDevice(platform::gdi::HDC dc, Long& x, Long& y) const;
    void deviceToLogical(platform::gdi::HDC dc, Long& x, Long& y) const;

    // The context a member draws on: the caller's, or the object's own
    // (myHDC) when the caller gives 0 or none, which the caller's variable
    // then learns. 0 when there is neither.
    Long contextFor(Long* pDC) const;

    // One PrintCell call; the references are the caller's variables. The
    // cell is one of the page the caller handed in.
    struct CellCall {
        const detail::RenderCell& cell;
        Long x1, y1, x2, y2;
        Long& dc;
        bool border;
        bool external;
        Text& repeater;
        bool& noReplace;
        Long& lx2;
        Long& ly2;
        Long mode;
        Text& printString;
        bool noClipping;
    };
    void printCell(CellCall& call);

private:
    Text cellText(const detail::RenderCell& cell, bool noReplace) const;
    void drawCell(CellCall& call, const detail::RenderCell& cell, Text& text, platform::gdi::RECT& drawing,
                  Long& shiftX, Long& shiftY);
    void visitSubCells(CellCall& call, const detail::RenderCell& cell, Long shiftX, Long shiftY);
    void countLevel(Long level);
    void testRepeater(const detail::RenderCell& cell, bool& stop, const Text& repeater);
};

}  // namespace vlkGen
