#pragma once
// A test driver for the grid: the view's height, the user's mouse, keys,
// focus and scrolling through the window core's queue, and what the grid
// repainted.
#include "platform/base/Api.h"

#include <functional>
#include <utility>
#include <vector>

#include "platform/grid/Grid.h"

PLATFORM_API_BEGIN

#ifdef VLK_TESTING
namespace platform::grid::testing {

// Sizes the grid's window so that its client area holds exactly `rows`
// rows, the header row included.
void SetViewRows(IGrid& grid, Long rows);
// The centre of a cell on the screen (the grid's window and its top-level
// window must show for input to reach it).
win::POINT CellPoint(const IGrid& grid, Long row, Long col);

// Input as the user gives it; each call handles what it queued (DoEvents)
// before it returns.
void MoveMouse(IGrid& grid, Long row, Long col);
void Click(IGrid& grid, Long row, Long col);
void DoubleClick(IGrid& grid, Long row, Long col);
void RightClick(IGrid& grid, Long row, Long col);
// A left click on the header of the column, which sorts it.
void ClickHeader(IGrid& grid, Long col);
// The grid's window takes the focus.
void Focus(IGrid& grid);
// A key pressed and released on the window that has the focus.
void PressKey(int virtualKey);
// The scroll bar's thumb dragged so that `topRow` is the first row below
// the header.
void ScrollTo(IGrid& grid, Long topRow);

// WM_PAINT messages the grid's window has handled.
Long Repaints(const IGrid& grid);
// Off: the window's paints draw the whole grid straight into the window,
// keeping no picture of it.
void KeepPicture(IGrid& grid, bool on);
// The cells the window's last paint drew into the kept picture; -1 when it
// drew straight into the window.
Long CellsRepainted(IGrid& grid);

// Whether AutoSize measures every text of the columns it fits instead of
// leaving unmeasured the texts whose width bound shows they are not the
// widest (off by default).
void MeasureEveryText(IGrid& grid, bool on);
// The width bound AutoSize takes for a text that has one, given the text
// and its width, in place of the text's own bound (so a test can make
// bounds too low); an empty function gives back the texts' own bounds.
void TakeBounds(IGrid& grid, std::function<int(const Text& text, int width)> bound);
// The column's cells AutoSize left unmeasured with a width bound.
Long BoundedCells(const IGrid& grid, Long col);
// Each cell's text in the column measured as AutoSize measures it, and the
// width bound AutoSize would take for it (-1: none), by row.
std::vector<std::pair<int, int>> WidthsAndBounds(IGrid& grid, Long col);

}  // namespace platform::grid::testing
#endif  // VLK_TESTING

PLATFORM_API_END
