#pragma once
// The ink of the feature grid's corner mark: black pixels in the top right
// ten by ten pixels of a cell, as the grid draws itself into a memory
// context. The cell's place comes from the grid, read before drawing with
// the current cell put back, so the current cell draws as it was.
#include "platform/gdi/Gdi.h"
#include "platform/grid/Grid.h"

namespace celledtest {

inline int cornerInk(platform::grid::IGrid& grid, platform::Long row, platform::Long col) {
    namespace gdi = platform::gdi;
    const platform::Long oldRow = grid.Row(), oldCol = grid.Col();
    grid.Row(row);
    grid.Col(col);
    const int top = int(grid.CellTop() / 15), right = int((grid.CellLeft() + grid.CellWidth()) / 15);
    grid.Col(oldCol);
    grid.Row(oldRow);
    gdi::HDC screen = gdi::GetDC(nullptr);
    gdi::HDC dc = gdi::CreateCompatibleDC(screen);
    gdi::HBITMAP bm = gdi::CreateCompatibleBitmap(screen, right + 10, top + 20);
    gdi::ReleaseDC(nullptr, screen);
    gdi::HGDIOBJ old = gdi::SelectObject(dc, bm);
    grid.DrawInto(dc);
    int ink = 0;
    for (int y = top; y < top + 10; ++y)
        for (int x = right - 10; x < right; ++x) ink += (gdi::GetPixel(dc, x, y) & 0xFFFFFF) == 0;
    gdi::SelectObject(dc, old);
    gdi::DeleteObject(bm);
    gdi::DeleteDC(dc);
    return ink;
}

}  // namespace celledtest
