// The grid's model: cells, columns, the current cell and selection, the
// clip text, the header format string and sorting.
#include "platform/grid/GridInternal.h"

#include <algorithm>
#include <memory>
#include <numeric>

#include "platform/base/Conversions.h"
#include "platform/base/Error.h"
#include "platform/base/Strings.h"
#include "platform/gdi/Gdi.h"
#include "platform/win/Input.h"
#include "platform/win/Message.h"
#include "platform/win/Paint.h"
#include "platform/win/Window.h"

namespace platform::grid {

namespace {

constexpr Long kInvalidValue = 380;
constexpr Long kOutOfRange = 381;

[[noreturn]] void outOfRange() { raise(kOutOfRange, {}, u"Subscript out of range"); }
[[noreturn]] void invalidValue() { raise(kInvalidValue); }

struct Range {
    Long top, left, bottom, right;
};

Range ordered(Long row1, Long col1, Long row2, Long col2) {
    return {std::min(row1, row2), std::min(col1, col2), std::max(row1, row2), std::max(col1, col2)};
}

// -1, 0 or 1 for two cells under one sort setting; descending settings are
// turned round by the caller.
int compareCells(const Text& a, const Text& b, Long how) {
    switch (how) {
    case SortGenericAscending:
    case SortGenericDescending: {
        const auto x = tryTextToDouble(a);
        const auto y = tryTextToDouble(b);
        if (x && y) return *x < *y ? -1 : (*x > *y ? 1 : 0);
        return StrComp(a, b, vbTextCompare);
    }
    case SortNumericAscending:
    case SortNumericDescending: {
        const double x = tryTextToDouble(a).value_or(0);
        const double y = tryTextToDouble(b).value_or(0);
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    case SortStringNoCaseAscending:
    case SortStringNoCaseDescending: return StrComp(a, b, vbTextCompare);
    case SortStringAscending:
    case SortStringDescending: return StrComp(a, b, vbBinaryCompare);
    default: return 0;
    }
}

bool descending(Long how) {
    return how == SortGenericDescending || how == SortNumericDescending || how == SortStringNoCaseDescending ||
           how == SortStringDescending;
}

struct DcDeleter {
    void operator()(gdi::HDC dc) const { gdi::DeleteDC(dc); }
};
struct FontDeleter {
    void operator()(gdi::HFONT font) const { gdi::DeleteObject(font); }
};
using DcHandle = std::unique_ptr<std::remove_pointer_t<gdi::HDC>, DcDeleter>;
using FontHandle = std::unique_ptr<std::remove_pointer_t<gdi::HFONT>, FontDeleter>;

// The grid's font: 8 points at 96 dpi in the classic dialog face.
FontHandle gridFont(bool bold, bool italic) {
    gdi::LOGFONT lf;
    lf.lfHeight = -11;
    lf.lfWeight = bold ? gdi::FW_BOLD : gdi::FW_NORMAL;
    lf.lfItalic = italic ? 1 : 0;
    lf.lfFaceName = u"MS Sans Serif";
    return FontHandle(gdi::CreateFontIndirect(&lf));
}

}  // namespace

GridModel::~GridModel() {
    if (hwnd_ && win::IsWindow(hwnd_)) win::DestroyWindow(hwnd_);
}

GridModel& modelOf(IGrid& grid) { return dynamic_cast<GridModel&>(grid); }
const GridModel& modelOf(const IGrid& grid) { return dynamic_cast<const GridModel&>(grid); }

ObjectRef GridObject(const std::shared_ptr<IGrid>& grid) {
    return std::dynamic_pointer_cast<com::Object>(grid);
}

// ------------------------------------------------------------ access

void GridModel::checkRow(Long row) const {
    if (row < 0 || row >= Rows()) outOfRange();
}

void GridModel::checkCol(Long col) const {
    if (col < 0 || col >= Cols()) outOfRange();
}

const GridColumn& GridModel::column(Long col) const {
    checkCol(col);
    return columns_[static_cast<size_t>(col)];
}

GridColumn& GridModel::column(Long col) {
    checkCol(col);
    return columns_[static_cast<size_t>(col)];
}

const GridCell& GridModel::cell(Long row, Long col) const {
    checkRow(row);
    checkCol(col);
    return cells_[static_cast<size_t>(row)][static_cast<size_t>(col)];
}

GridCell& GridModel::cell(Long row, Long col) {
    checkRow(row);
    checkCol(col);
    return cells_[static_cast<size_t>(row)][static_cast<size_t>(col)];
}

void GridModel::changed() {
    if (redraw_ && hwnd_) win::InvalidateRect(hwnd_, nullptr, true);
}

// ------------------------------------------------------------ size

void GridModel::Rows(Long rows) {
    if (rows < 0) invalidValue();
    const Long oldRow = row_, oldCol = col_;
    cells_.resize(static_cast<size_t>(rows), std::vector<GridCell>(columns_.size()));
    // A grid without rows keeps row 0 as its current one, as it keeps
    // column 0 without columns.
    const Long last = std::max<Long>(rows - 1, 0);
    row_ = std::min(row_, last);
    rowSel_ = std::min(rowSel_, last);
    changed();
    setTop(topRow_);
    raiseEnterCellIfMoved(oldRow, oldCol);
}

void GridModel::Cols(Long cols) {
    if (cols < 0) invalidValue();
    const Long oldRow = row_, oldCol = col_;
    columns_.resize(static_cast<size_t>(cols), GridColumn{.widthPx = kDefaultColumnWidthPx});
    for (auto& row : cells_) row.resize(static_cast<size_t>(cols));
    col_ = std::clamp<Long>(col_, 0, std::max<Long>(cols - 1, 0));
    colSel_ = std::clamp<Long>(colSel_, 0, std::max<Long>(cols - 1, 0));
    changed();
    raiseEnterCellIfMoved(oldRow, oldCol);
}

// ------------------------------------------------------------ current cell and selection

void GridModel::raiseEnterCellIfMoved(Long oldRow, Long oldCol) {
    if (row_ != oldRow || col_ != oldCol) events_.raise(&GridEvents::EnterCell);
}

void GridModel::setCurrent(Long row, Long col) {
    const Long oldRow = row_, oldCol = col_;
    row_ = rowSel_ = row;
    col_ = colSel_ = col;
    changed();
    raiseEnterCellIfMoved(oldRow, oldCol);
}

void GridModel::Row(Long row) {
    checkRow(row);
    setCurrent(row, col_);
}

void GridModel::Col(Long col) {
    checkCol(col);
    setCurrent(row_, col);
}

void GridModel::RowSel(Long row) {
    checkRow(row);
    rowSel_ = row;
    changed();
}

void GridModel::ColSel(Long col) {
    checkCol(col);
    colSel_ = col;
    changed();
}

Long GridModel::SelectedRows() const {
    if (Rows() == 0) return 0;
    return std::abs(rowSel_ - row_) + 1;
}

// ------------------------------------------------------------ scrolling and drawing

Long GridModel::pageRows() const {
    gdi::RECT client{};
    if (!hwnd_ || !win::GetClientRect(hwnd_, &client)) return 0;
    return std::max(0, (client.bottom - kRowHeightPx) / kRowHeightPx);
}

Long GridModel::maxTopRow() const {
    return std::max<Long>(1, Rows() - std::max<Long>(pageRows(), 1));
}

void GridModel::setTop(Long row) {
    const Long top = std::clamp<Long>(row, 1, maxTopRow());
    if (top == topRow_) return;
    topRow_ = top;
    changed();
    events_.raise(&GridEvents::Scroll);
}

void GridModel::TopRow(Long row) {
    if (row < 0) invalidValue();
    setTop(row);
}

void GridModel::keepRowInView(Long row) {
    if (row < 1) return;
    if (row < topRow_) {
        setTop(row);
    } else if (const Long page = std::max<Long>(pageRows(), 1); row >= topRow_ + page) {
        setTop(row - page + 1);
    }
}

bool GridModel::RowIsVisible(Long row) const {
    if (row < 0 || row >= Rows() || (row > 0 && row < topRow_)) return false;
    gdi::RECT client{};
    if (!hwnd_ || !win::GetClientRect(hwnd_, &client)) return false;
    const long top = row == 0 ? 0 : kRowHeightPx + static_cast<long>(row - topRow_) * kRowHeightPx;
    return top < client.bottom;
}

void GridModel::Redraw(bool on) {
    if (on == redraw_) return;
    redraw_ = on;
    if (!hwnd_ || !win::IsWindow(hwnd_)) return;
    // The window core holds back every update while drawing is off, and
    // invalidates the whole window when it is switched on again.
    win::SendMessage(hwnd_, win::WM_SETREDRAW, on ? 1 : 0, 0);
    if (on) win::UpdateWindow(hwnd_);
}

void GridModel::Refresh() {
    if (!redraw_ || !hwnd_) return;
    win::InvalidateRect(hwnd_, nullptr, true);
    win::UpdateWindow(hwnd_);
}

// ------------------------------------------------------------ texts

Text GridModel::TextMatrix(Long row, Long col) const { return cell(row, col).text; }

void GridModel::TextMatrix(Long row, Long col, const Text& text) {
    cell(row, col).text = text;
    changed();
}

Text GridModel::Clip() const {
    if (Rows() == 0 || Cols() == 0) return {};
    const Range r = ordered(row_, col_, rowSel_, colSel_);
    Text clip;
    for (Long row = r.top; row <= r.bottom; ++row) {
        if (row > r.top) clip += u'\r';
        for (Long col = r.left; col <= r.right; ++col) {
            if (col > r.left) clip += u'\t';
            clip += cell(row, col).text;
        }
    }
    return clip;
}

void GridModel::Clip(const Text& text) {
    if (Rows() == 0 || Cols() == 0) return;
    const Range r = ordered(row_, col_, rowSel_, colSel_);
    std::vector<Text> lines = Split(text, u"\r");
    if (!lines.empty() && lines.back().empty()) lines.pop_back();
    for (size_t i = 0; i < lines.size() && r.top + static_cast<Long>(i) <= r.bottom; ++i) {
        const std::vector<Text> parts = Split(lines[i], u"\t");
        for (size_t j = 0; j < parts.size() && r.left + static_cast<Long>(j) <= r.right; ++j) {
            cells_[static_cast<size_t>(r.top) + i][static_cast<size_t>(r.left) + j].text = parts[j];
        }
    }
    changed();
}

void GridModel::FormatString(const Text& format) {
    const std::vector<Text> parts = Split(format, u"|");
    formatString_ = format;
    Cols(static_cast<Long>(parts.size()));
    if (Rows() == 0) Rows(1);
    for (size_t c = 0; c < parts.size(); ++c) {
        Text header = parts[c];
        if (!header.empty()) {
            const Long alignment = header[0] == u'<'   ? AlignLeftCenter
                                   : header[0] == u'^' ? AlignCenterCenter
                                   : header[0] == u'>' ? AlignRightCenter
                                                       : -1;
            if (alignment >= 0) {
                columns_[c].alignment = alignment;
                header.erase(0, 1);
            }
        }
        cells_[0][c].text = std::move(header);
    }
    changed();
}

// ------------------------------------------------------------ cell properties

Variant GridModel::Cell(CellProperty what, Long row1, Long col1, Long row2, Long col2) const {
    if (row2 >= 0) checkRow(row2);
    if (col2 >= 0) checkCol(col2);
    const GridCell& c = cell(row1, col1);
    switch (what) {
    case CellText: return Variant(c.text);
    case CellBackColor: return Variant(static_cast<Long>(c.backColor.value_or(kDefaultBackColor)));
    case CellForeColor: return Variant(static_cast<Long>(c.foreColor.value_or(kDefaultForeColor)));
    case CellFontBold: return Variant(c.bold);
    case CellFontItalic: return Variant(c.italic);
    case CellData: return c.data;
    }
    invalidValue();
}

void GridModel::Cell(CellProperty what, Long row1, Long col1, Long row2, Long col2, const Variant& value) {
    checkRow(row1);
    checkCol(col1);
    if (row2 < 0) row2 = row1;
    if (col2 < 0) col2 = col1;
    checkRow(row2);
    checkCol(col2);
    const Range r = ordered(row1, col1, row2, col2);
    // Converted once, before any cell changes, so a bad value changes none.
    Text text;
    Long number = 0;
    bool flag = false;
    switch (what) {
    case CellText: text = value.toText(); break;
    case CellBackColor:
    case CellForeColor: number = value.toLong(); break;
    case CellFontBold:
    case CellFontItalic: flag = value.toBool(); break;
    case CellData: break;
    default: invalidValue();
    }
    for (Long row = r.top; row <= r.bottom; ++row) {
        for (Long col = r.left; col <= r.right; ++col) {
            GridCell& c = cells_[static_cast<size_t>(row)][static_cast<size_t>(col)];
            switch (what) {
            case CellText: c.text = text; break;
            case CellBackColor: c.backColor = static_cast<gdi::COLORREF>(number); break;
            case CellForeColor: c.foreColor = static_cast<gdi::COLORREF>(number); break;
            case CellFontBold: c.bold = flag; break;
            case CellFontItalic: c.italic = flag; break;
            case CellData: c.data = value; break;
            }
        }
    }
    changed();
}

// ------------------------------------------------------------ columns

void GridModel::ColAlignment(Long col, Long alignment) {
    GridColumn& c = column(col);
    if (alignment < AlignLeftTop || alignment > AlignGeneral) invalidValue();
    c.alignment = alignment;
    changed();
}

void GridModel::ColDataType(Long col, Long type) {
    column(col).dataType = type;
}

void GridModel::ColHidden(Long col, bool hidden) {
    column(col).hidden = hidden;
    changed();
}

void GridModel::ColSort(Long col, Long sort) {
    GridColumn& c = column(col);
    if (sort < SortNone || sort > SortUseColSort) invalidValue();
    c.sort = sort;
}

Long GridModel::ColWidth(Long col) const { return column(col).widthPx * win::TwipsPerPixelX(); }

void GridModel::ColWidth(Long col, Long twips) {
    GridColumn& c = column(col);
    if (twips < 0) invalidValue();
    c.widthPx = twips / win::TwipsPerPixelX();
    changed();
}

void GridModel::AutoSize(Long col1, Long col2) {
    checkCol(col1);
    if (col2 < 0) col2 = col1;
    checkCol(col2);
    DcHandle dc(gdi::CreateCompatibleDC(nullptr));
    if (!dc) return;
    FontHandle fonts[4] = {gridFont(false, false), gridFont(true, false), gridFont(false, true),
                           gridFont(true, true)};
    for (Long col = std::min(col1, col2); col <= std::max(col1, col2); ++col) {
        int widest = 0;
        for (const auto& row : cells_) {
            const GridCell& c = row[static_cast<size_t>(col)];
            if (c.text.empty()) continue;
            gdi::SelectObject(dc.get(), fonts[(c.bold ? 1 : 0) + (c.italic ? 2 : 0)].get());
            gdi::SIZE size{};
            if (gdi::GetTextExtentPoint32(dc.get(), c.text, &size)) widest = std::max(widest, size.cx);
        }
        columns_[static_cast<size_t>(col)].widthPx = widest + 2 * kCellPaddingPx;
    }
    // The context goes before the fonts it has selected are deleted.
    gdi::SelectObject(dc.get(), gdi::GetStockObject(gdi::SYSTEM_FONT));
    changed();
}

// ------------------------------------------------------------ sorting

void GridModel::sortRows(const std::vector<std::pair<Long, Long>>& keys) {
    if (Rows() <= 2 || keys.empty()) return;
    std::vector<size_t> order(cells_.size() - 1);
    std::iota(order.begin(), order.end(), size_t{1});
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        for (const auto& [col, how] : keys) {
            const auto c = static_cast<size_t>(col);
            int r = compareCells(cells_[a][c].text, cells_[b][c].text, how);
            if (descending(how)) r = -r;
            if (r != 0) return r < 0;
        }
        return false;
    });
    std::vector<std::vector<GridCell>> sorted;
    sorted.reserve(cells_.size());
    sorted.push_back(std::move(cells_[0]));
    for (size_t from : order) sorted.push_back(std::move(cells_[from]));
    cells_ = std::move(sorted);
    changed();
}

void GridModel::Sort(Long how) {
    if (how < SortNone || how > SortUseColSort) invalidValue();
    if (Cols() == 0) return;
    std::vector<std::pair<Long, Long>> keys;
    for (Long col = std::min(col_, colSel_); col <= std::max(col_, colSel_); ++col) {
        const Long setting = how == SortUseColSort ? columns_[static_cast<size_t>(col)].sort : how;
        if (setting != SortNone && setting != SortCustom && setting != SortUseColSort) keys.emplace_back(col, setting);
    }
    sortRows(keys);
}

}  // namespace platform::grid
