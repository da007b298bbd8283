// The grid's drawing (cells, pictures, texts, selection, grid lines and the
// owner's DrawCell), its row and cell geometry by name, the rows added from
// tab-separated text and the rows picked one by one.
#include <algorithm>
#include <cstdint>
#include <memory>

#include "platform/base/Conversions.h"
#include "platform/base/Error.h"
#include "platform/gdi/Gdi.h"
#include "platform/grid/GridInternal.h"
#include "platform/imaging/StdPicture.h"
#include "platform/win/Input.h"
#include "platform/win/Window.h"

namespace platform::grid {

namespace {

[[noreturn]] void invalidValue() { raise(380); }

// An alignment's horizontal part: 0 left, 1 centre, 2 right; and its
// vertical part: 0 top, 1 centre, 2 bottom.
int across(Long alignment) { return static_cast<int>(alignment / 3); }
int upDown(Long alignment) { return static_cast<int>(alignment % 3); }

int place(int start, int room, int size, int part) {
    switch (part) {
    case 1: return start + (room - size) / 2;
    case 2: return start + room - size;
    default: return start;
    }
}

// "General" puts numbers right and other texts left, centred up and down.
Long effectiveAlignment(Long alignment, const Text& text) {
    if (alignment != AlignGeneral) return alignment;
    return IsNumeric(Variant(text)) ? AlignRightCenter : AlignLeftCenter;
}

gdi::UINT textFormat(Long alignment) {
    gdi::UINT format = gdi::DT_SINGLELINE | gdi::DT_NOPREFIX;
    switch (across(alignment)) {
    case 1: format |= gdi::DT_CENTER; break;
    case 2: format |= gdi::DT_RIGHT; break;
    default: break;
    }
    switch (upDown(alignment)) {
    case 1: format |= gdi::DT_VCENTER; break;
    case 2: format |= gdi::DT_BOTTOM; break;
    default: break;
    }
    return format;
}

void drawPicture(gdi::HDC dc, const ObjectRef& ref, Long alignment, const gdi::RECT& room) {
    const imaging::StdPicture* picture = imaging::PictureOf(ref);
    if (!picture || picture->picture().empty()) return;
    const int width = room.right - room.left, height = room.bottom - room.top;
    if (alignment == kPictureStretch) {
        picture->Render(dc, room.left, room.top, width, height);
        return;
    }
    const int cx = static_cast<int>(gdi::HimetricToPixels(picture->Width(), 96));
    const int cy = static_cast<int>(gdi::HimetricToPixels(picture->Height(), 96));
    // Across: alignment / 3 is 0 left, 1 centre, 2 right; up and down the rest.
    picture->Render(dc, place(room.left, width, cx, across(alignment)), place(room.top, height, cy, upDown(alignment)),
                    cx, cy);
}

}  // namespace

Long GridModel::RowHeight(Long row) const {
    checkRow(row);
    return (rowHidden(row) ? 0 : kRowHeightPx) * win::TwipsPerPixelY();
}

void GridModel::GridLineWidth(Long pixels) {
    if (pixels < 0 || pixels > kMaxGridLineWidth) invalidValue();
    gridLineWidth_ = pixels;
    changed();
}

void GridModel::OwnerDraw(Long mode) {
    if (mode < 0) invalidValue();
    ownerDraw_ = mode;
    changed();
}

Long GridModel::CellLeft() const { return cellRect(row_, col_).left * win::TwipsPerPixelX(); }
Long GridModel::CellTop() const { return cellRect(row_, col_).top * win::TwipsPerPixelY(); }
Long GridModel::CellWidth() const {
    const gdi::RECT r = cellRect(row_, col_);
    return (r.right - r.left) * win::TwipsPerPixelX();
}
Long GridModel::CellHeight() const {
    const gdi::RECT r = cellRect(row_, col_);
    return (r.bottom - r.top) * win::TwipsPerPixelY();
}

// ------------------------------------------------------------ rows

void GridModel::AddItem(const Text& item, Long index) {
    if (index < 0) index = Rows();
    if (index < 1 || index > Rows()) raise(381, {}, u"Subscript out of range");
    checkSize(Rows() + 1, Cols());
    finishEdit(true, true);
    keptRowInserted();
    const auto at = static_cast<size_t>(index);
    // AutoSize's lists of changed rows follow the rows that move down.
    for (GridColumn& column : columns_)
        for (Long& row : column.changedRows)
            if (row >= index) ++row;
    std::vector<GridCell> cells(columns_.size());
    if (cells.capacity() <= columns_.size()) cells.reserve(columns_.size() + 1);
    cells_.insert(cells_.begin() + static_cast<std::ptrdiff_t>(at), std::move(cells));
    rowFlags_.insert(rowFlags_.begin() + static_cast<std::ptrdiff_t>(at), char{0});
    size_t col = 0;
    for (size_t start = 0; col < columns_.size(); ++col) {
        const size_t tab = item.find(u'\t', start);
        cells_[at][col].text = item.substr(start, tab == Text::npos ? Text::npos : tab - start);
        textChanged(at, col);
        if (tab == Text::npos) break;
        start = tab + 1;
    }
    changed();
}

bool GridModel::IsSelected(Long row) const {
    checkRow(row);
    return (rowFlags_[static_cast<size_t>(row)] & kRowSelected) != 0;
}

void GridModel::IsSelected(Long row, bool selected) {
    checkRow(row);
    char& flags = rowFlags_[static_cast<size_t>(row)];
    flags = static_cast<char>(selected ? flags | kRowSelected : flags & ~kRowSelected);
    changed();
}

// ------------------------------------------------------------ drawing

bool GridModel::drawnSelected(Long row, Long col) const {
    if (row == 0 || col < fixedCols_) return false;
    if ((rowFlags_[static_cast<size_t>(row)] & kRowSelected) != 0) return true;
    // The current cell alone is not shown as a selection.
    if (row_ == rowSel_ && col_ == colSel_) return false;
    return row >= std::min(row_, rowSel_) && row <= std::max(row_, rowSel_) && col >= std::min(col_, colSel_) &&
           col <= std::max(col_, colSel_);
}

void GridModel::drawCell(gdi::HDC dc, Long row, Long col, const gdi::RECT& r) {
    const GridCell& c = cells_[static_cast<size_t>(row)][static_cast<size_t>(col)];
    const bool fixed = row == 0 || col < fixedCols_;
    const bool selected = drawnSelected(row, col);
    const int line = static_cast<int>(gridLineWidth_);
    const gdi::RECT inside{r.left, r.top, std::max(r.left, r.right - line), std::max(r.top, r.bottom - line)};
    gdi::COLORREF back = c.backColor.value_or(fixed ? gdi::GetSysColor(gdi::COLOR_BTNFACE) : kDefaultBackColor);
    gdi::COLORREF fore = c.foreColor.value_or(kDefaultForeColor);
    if (selected) {
        back = gdi::GetSysColor(gdi::COLOR_HIGHLIGHT);
        fore = gdi::GetSysColor(gdi::COLOR_HIGHLIGHTTEXT);
    }
    fillRect(dc, inside, back);
    if (c.picture) drawPicture(dc, c.picture, c.pictureAlignment, inside);
    if (!c.text.empty()) {
        gdi::HFONT font = createGridFont(c.bold, c.italic, c.underline);
        gdi::HGDIOBJ oldFont = gdi::SelectObject(dc, font);
        gdi::SetTextColor(dc, fore);
        gdi::SetBkMode(dc, gdi::TRANSPARENT);
        gdi::RECT text{inside.left + kCellPaddingPx, inside.top, inside.right - kCellPaddingPx, inside.bottom};
        const Long alignment = effectiveAlignment(c.alignment.value_or(columns_[static_cast<size_t>(col)].alignment), c.text);
        gdi::DrawText(dc, c.text, &text, textFormat(alignment));
        gdi::SelectObject(dc, oldFont);
        gdi::DeleteObject(font);
    }
    if (line > 0) {
        fillRect(dc, {inside.right, r.top, r.right, r.bottom}, kGridLineColor);
        fillRect(dc, {r.left, inside.bottom, inside.right, r.bottom}, kGridLineColor);
    }
    if (ownerDraw_ != 0) {
        events_.raise(&GridEvents::DrawCell, Long(uint32_t(reinterpret_cast<uintptr_t>(dc))), row, col,
                      static_cast<Long>(r.left), static_cast<Long>(r.top), static_cast<Long>(r.right),
                      static_cast<Long>(r.bottom));
    }
}

void GridModel::DrawInto(gdi::HDC dc) {
    gdi::RECT client{};
    if (!dc || !hwnd_ || !win::GetClientRect(hwnd_, &client)) return;
    fillRect(dc, client, kDefaultBackColor);
    auto drawRow = [&](Long row) {
        for (Long col = 0; col < Cols(); ++col) {
            if (columns_[static_cast<size_t>(col)].hidden) continue;
            const gdi::RECT r = cellRect(row, col);
            if (r.left >= client.right) break;
            drawCell(dc, row, col, r);
            // A DrawCell handler may have shrunk the grid.
            if (row >= Rows() || col >= Cols()) return false;
        }
        return true;
    };
    if (Rows() == 0 || Cols() == 0 || (!rowHidden(0) && !drawRow(0))) return;
    for (Long row = topRow_; row < Rows(); ++row) {
        if (rowHidden(row)) continue;
        if (cellRect(row, 0).top >= client.bottom) break;
        if (!drawRow(row)) return;
    }
}

void fillRect(gdi::HDC dc, const gdi::RECT& r, gdi::COLORREF color) {
    if (r.right <= r.left || r.bottom <= r.top) return;
    const gdi::HBRUSH brush = gdi::CreateSolidBrush(color);
    gdi::FillRect(dc, &r, brush);
    gdi::DeleteObject(brush);
}

}  // namespace platform::grid
