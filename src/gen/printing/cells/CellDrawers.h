#pragma once
// The drawers of the cell types. The renderer hands each cell it draws to
// the drawer its lower-case Type names; a type without a drawer draws
// nothing itself, while its frame, border style and sub-cells are handled.
#include "platform/base/text/Text.h"
#include "platform/gdi/Types.h"

namespace vlkGen {

class kefPrinter;
struct PrinterEngine;
namespace detail {
class RenderCell;
}  // namespace detail

struct CellDrawing {
    kefPrinter& printer;
    PrinterEngine& engine;
    const detail::RenderCell& record;  // the cell, one of the page the renderer walks
    platform::Text& text;          // after placeholders and binding; a drawer may change it
    // Device units relative to the printable area, after the border style
    // and the frame.
    platform::gdi::RECT& rect;
    platform::Long& dc;
    // The renderer's own corners, from the paper's corner, as PrePrintCell
    // left them.
    platform::gdi::RECT cell;
};

using CellDrawer = void (*)(CellDrawing&);

// The drawer of a cell type (lower case); nullptr when there is none.
CellDrawer FindCellDrawer(platform::TextView type);

void DrawTextCell(CellDrawing& d);
void DrawVariableCell(CellDrawing& d);
void DrawTextOutlineCell(CellDrawing& d);
void DrawRtfCell(CellDrawing& d);
void DrawBarcodeCell(CellDrawing& d);
void DrawRectangleCell(CellDrawing& d);
void DrawLineCell(CellDrawing& d);
void DrawGridCell(CellDrawing& d);
void DrawPictureCell(CellDrawing& d);

}  // namespace vlkGen
