#pragma once
// The grid's model, shared by the grid's sources and its test driver.
#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/com/Dispatch.h"
#include "platform/gdi/Types.h"
#include "platform/grid/Grid.h"
#include "platform/grid/RowSort.h"

namespace platform::grid {

// Geometry in client pixels: the header row at the top, then the rows from
// TopRow; columns side by side from the left, hidden ones taking no room.
inline constexpr int kRowHeightPx = 17;
inline constexpr int kDefaultColumnWidthPx = 64;
inline constexpr int kCellPaddingPx = 3;  // each side of a cell's text
inline constexpr gdi::COLORREF kDefaultForeColor = 0x000000;
inline constexpr gdi::COLORREF kDefaultBackColor = 0xFFFFFF;

inline constexpr gdi::COLORREF kGridLineColor = 0xC0C0C0;
inline constexpr Long kDefaultPictureAlignment = AlignLeftCenter;
inline constexpr Long kPictureStretch = 9;
inline constexpr Long kMaxGridLineWidth = 32;

// The grid's font (8 points at 96 dpi in the classic dialog face); the
// caller deletes it.
gdi::HFONT createGridFont(bool bold, bool italic, bool underline = false);

// Fills a rectangle (nothing when it is empty) with a solid colour.
void fillRect(gdi::HDC dc, const gdi::RECT& r, gdi::COLORREF color);

// What a row carries beside its cells; the flags move with the row.
inline constexpr char kRowHidden = 1;
inline constexpr char kRowSelected = 2;

// What few cells carry beside their text and font: kept aside, so that
// the cells of a large table hold a text, its width, the font flags and an
// empty pointer.
struct CellExtras {
    Variant data;
    std::optional<gdi::COLORREF> foreColor;
    std::optional<gdi::COLORREF> backColor;
    std::optional<Long> alignment;
    ObjectRef picture;
    Long pictureAlignment = kDefaultPictureAlignment;
};

struct GridCell {
    Text text;
    // The text's width in its font when AutoSize last measured it (0 for an
    // empty text), kUnmeasured while the cell waits in its column's list
    // of changed rows, or boundedMark(bound) when AutoSize left it
    // unmeasured because a bound of its width was no more than the widest
    // text it measured in the column.
    int textWidthPx = 0;
    // In the room the text and the width leave before the pointer.
    bool bold = false;
    bool italic = false;
    bool underline = false;

    // The cell's other settings, the defaults when it has none of its own.
    const CellExtras& extras() const { return extras_ ? *extras_ : kNone; }
    const CellExtras* ownExtras() const { return extras_.get(); }
    CellExtras& extrasToWrite() {
        if (!extras_) extras_ = std::make_unique<CellExtras>();
        return *extras_;
    }

private:
    static const CellExtras kNone;
    std::unique_ptr<CellExtras> extras_;
};
inline constexpr int kUnmeasured = -1;
inline constexpr int boundedMark(int bound) { return -2 - bound; }
inline constexpr bool isBounded(int textWidthPx) { return textWidthPx <= -2; }
inline constexpr int boundOf(int textWidthPx) { return -2 - textWidthPx; }
inline constexpr size_t kMaxKnownWidths = 65536;

// The widths of texts measured in one font. The texts lie side by side and
// a flat table of their places finds them, so a look-up touches a slot and
// a text, not a chain of nodes: AutoSize looks up every cell it fits.
class KnownWidths {
public:
    const int* find(const Text& text, size_t hash) const;
    // Forgets every text first when it holds kMaxKnownWidths.
    void add(const Text& text, size_t hash, int width);

private:
    struct Entry {
        Text text;
        size_t hash;
        int width;
    };
    // A slot holds the high half of its text's hash beside the entry's
    // index + 1 (0 is free), so a probe passes other texts' slots without
    // reading their entries.
    static constexpr uint64_t kTagMask = 0xFFFFFFFF00000000u;
    static uint64_t tagOf(size_t hash) { return uint64_t(hash) & kTagMask; }
    void place(size_t hash, size_t entry);
    std::vector<Entry> entries_;
    std::vector<uint64_t> slots_;
};

// What the cells of one column (or a caller's keys) weigh under one sort
// setting, worked out once per sort and kept for the next sort by the same
// cells: for one setting (the direction left out), data type and regional
// setting. The arrays lie apart, so a sort reads and moves only what it
// needs. With every key a number, each one's place among the distinct
// numbers stands for it (equal numbers, 0 and -0 too, share one), and a
// sort counts places instead of comparing: 4 bytes a row. Otherwise each
// key's number, when it reads as one (always for the numeric settings,
// never for the text settings), and its text as bytes in the setting's
// text order.
struct KeptSortKeys {
    Long kind = -1;  // -1: none kept
    Long dataType = 0;
    uint64_t locale = 0;
    int year = 0;          // the clock's year for a date column's keys
    bool numbers = false;  // every key a number: `place` holds them
    // Worked out from the numbers when a sort needs them: empty while keys
    // of more rows joined the ones placed last.
    std::vector<uint32_t> place;
    uint32_t places = 0;
    // No text reads as NaN, so NaN stands for a key without a number.
    // Empty for the text settings. Kept beside the places, so that keys of
    // more rows can join them.
    std::vector<double> number;
    // Empty when every key is a number.
    std::vector<std::string> text;
    size_t size() const { return std::max({place.size(), number.size(), text.size()}); }
    // Hands each array that lies beside the rows to f, so that rows taken
    // out, cut or moved take them all along.
    template <class F>
    void eachRowArray(const F& f) {
        f(place);
        f(number);
        f(text);
    }
};

struct GridColumn {
    Long alignment = AlignGeneral;
    Long dataType = kColumnTypeText;
    bool hidden = false;
    Long sort = SortNone;
    // Taken from the grid's count of changes whenever a cell below the
    // header changes its text or data, so keys worked out from the column
    // stay valid while it stays the same.
    uint64_t changes = 0;
    KeptSortKeys sortKeys;  // valid while sortKeysAt == changes
    uint64_t sortKeysAt = 0;
    int widthPx = kDefaultColumnWidthPx;
    // What AutoSize knows of the column's texts: how many cells measured
    // each width (empty ones left out), and the rows whose cells changed
    // since it measured them. So fitting a column measures only what
    // changed, however many rows there are.
    std::map<int, Long> textWidths;
    std::vector<Long> changedRows;
    // No less than the bound of any cell of the column left bounded (-1:
    // none). A bounded cell whose text changes leaves its bound here until
    // AutoSize next finds this above the widest width and looks at the
    // bounded cells again.
    int boundedMax = -1;
};

// The list of an edit: its items, their data, whether typed text counts,
// and the chosen item. It outlives its edit, for AfterEdit's handlers.
struct GridComboList {
    std::vector<Text> items;
    std::vector<Long> data;
    bool takesText = true;
    bool button = false;  // "...": an edit button, no items
    Long index = -1;
    static GridComboList parse(const Text& list);
    Long find(const Text& text) const;  // the first item equal ignoring case, -1
};

// An open cell edit.
struct GridEdit {
    Long row = 0, col = 0;
    Text text, oldText;
    bool replaceOnType = true;  // the whole text is selected: typing replaces it
};

// The texts' widths and width bounds AutoSize asks for (Grid.cpp).
class GridTextMeasurer;
struct GridTextMeasurerRelease {
    void operator()(GridTextMeasurer* measurer) const noexcept;
};

class GridModel final : public com::Object, public IGrid {
public:
    struct Token {};
    explicit GridModel(Token) {}
    ~GridModel() override;

    // The window is made after the object, so that its data can point back.
    void attachWindow(win::HWND hwnd) { hwnd_ = hwnd; }

    const com::DispatchTable* dispatchTable() const noexcept override;
    Text typeName() const override { return Text(kGridTypeName); }

    com::EventSource<GridEvents>& events() override { return events_; }

    Long Rows() const override { return static_cast<Long>(cells_.size()); }
    void Rows(Long rows) override;
    Long Cols() const override { return static_cast<Long>(columns_.size()); }
    void Cols(Long cols) override;
    Long FixedCols() const override { return fixedCols_; }
    void FixedCols(Long cols) override;
    Long Row() const override { return row_; }
    void Row(Long row) override;
    Long Col() const override { return col_; }
    void Col(Long col) override;
    Long RowSel() const override { return rowSel_; }
    void RowSel(Long row) override;
    Long ColSel() const override { return colSel_; }
    void ColSel(Long col) override;
    Long TopRow() const override { return topRow_; }
    void TopRow(Long row) override;
    bool Redraw() const override { return redraw_; }
    void Redraw(bool on) override;
    void Refresh() override;
    Text TextMatrix(Long row, Long col) const override;
    void TextMatrix(Long row, Long col, const Text& text) override;
    Text Clip() const override;
    void Clip(const Text& text) override;
    Text FormatString() const override { return formatString_; }
    void FormatString(const Text& format) override;
    Variant Cell(CellProperty what, Long row1, Long col1, Long row2 = -1, Long col2 = -1) const override;
    void Cell(CellProperty what, Long row1, Long col1, Long row2, Long col2, const Variant& value) override;
    Long ColAlignment(Long col) const override { return column(col).alignment; }
    void ColAlignment(Long col, Long alignment) override;
    Long ColDataType(Long col) const override { return column(col).dataType; }
    void ColDataType(Long col, Long type) override;
    bool ColHidden(Long col) const override { return column(col).hidden; }
    void ColHidden(Long col, bool hidden) override;
    Long ColSort(Long col) const override { return column(col).sort; }
    void ColSort(Long col, Long sort) override;
    Long ColWidth(Long col) const override;
    void ColWidth(Long col, Long twips) override;
    void AutoSize(Long col1, Long col2 = -1) override;
    bool RowIsVisible(Long row) const override;
    Long MouseRow() const override { return mouseRow_; }
    Long MouseCol() const override { return mouseCol_; }
    Long SelectedRows() const override;
    win::HWND hWnd() const override { return hwnd_; }
    void Sort(Long how) override;
    void Clear() override;
    void RemoveItem(Long row) override;
    bool RowHidden(Long row) const override;
    void RowHidden(Long row, bool hidden) override;
    Long Editable() const override { return editable_; }
    void Editable(Long mode) override;
    void EditCell() override;
    bool editing() const override { return edit_.has_value(); }
    Text EditText() const override;
    void EditText(const Text& text) override;
    Text ComboList() const override { return comboList_; }
    void ComboList(const Text& list) override { comboList_ = list; }
    Long ComboIndex() const override { return combo_.index; }
    void ComboIndex(Long index) override;
    Long ComboCount() const override { return static_cast<Long>(combo_.items.size()); }
    Text ComboItem(Long index = -1) const override;
    Long ComboData(Long index = -1) const override;
    Long FixedRows() const override { return 1; }
    Long RowHeight(Long row) const override;
    Long GridLineWidth() const override { return gridLineWidth_; }
    void GridLineWidth(Long pixels) override;
    Long OwnerDraw() const override { return ownerDraw_; }
    void OwnerDraw(Long mode) override;
    void DrawInto(gdi::HDC dc) override;
    Long CellLeft() const override;
    Long CellTop() const override;
    Long CellWidth() const override;
    Long CellHeight() const override;
    void AddItem(const Text& item, Long index = -1) override;
    bool IsSelected(Long row) const override;
    void IsSelected(Long row, bool selected) override;

    // The editor's window (GridEdit.cpp): its messages, where it lies, its
    // button.
    win::LRESULT editorMessage(win::HWND hwnd, win::UINT message, win::WPARAM wParam, win::LPARAM lParam);
    win::HWND editorWindow() const { return editor_; }
    gdi::RECT editorButton() const;  // in the editor's client pixels; empty without
    // The edit's items dropped below the cell (the editor's button opens
    // and closes it; a press on an item chooses it).
    void dropItems(bool open);
    bool itemsDropped() const;

    // The window's side (GridWindow.cpp).
    win::LRESULT handleMessage(win::UINT message, win::WPARAM wParam, win::LPARAM lParam);
    // The row and column at a client point, -1 each where there is none.
    std::pair<Long, Long> cellAt(int x, int y) const;
    // A cell's rectangle in client pixels (empty for a hidden column).
    gdi::RECT cellRect(Long row, Long col) const;
    // Rows below the header that fit the client area whole.
    Long pageRows() const;
    Long repaints() const { return repaints_; }

private:
    const GridColumn& column(Long col) const;
    GridColumn& column(Long col);
    const GridCell& cell(Long row, Long col) const;
    GridCell& cell(Long row, Long col);
    // A row holds cells up to the last one written, no further than the
    // last column: the cells past its end read as empty ones. So new rows
    // and columns cost no cell until one is written, and a column added
    // and dropped again touches only the rows written in it. Unchecked.
    const GridCell& cellToRead(size_t row, size_t col) const {
        const GridCell* held = heldCell(row, col);
        return held ? *held : kEmptyCell;
    }
    // The cell a row holds there, or none (for reading ahead). Unchecked row.
    const GridCell* heldCell(size_t row, size_t col) const {
        const std::vector<GridCell>& cells = cells_[row];
        return col < cells.size() ? &cells[col] : nullptr;
    }
    GridCell& cellToWrite(size_t row, size_t col) {
        std::vector<GridCell>& cells = cells_[row];
        if (col >= cells.size()) growRow(cells);
        return cells[col];
    }
    void growRow(std::vector<GridCell>& cells) const;
    static const GridCell kEmptyCell;
    void checkRow(Long row) const;
    void checkCol(Long col) const;

    // Moves the current cell (and collapses the selection onto it); raises
    // EnterCell when the cell changed, then SelChange when the selection did.
    void setCurrent(Long row, Long col);
    void raiseEnterCellIfMoved(Long oldRow, Long oldCol);
    struct Selection {
        Long row, col, rowSel, colSel;
        bool operator==(const Selection&) const = default;
    };
    Selection selection() const { return {row_, col_, rowSel_, colSel_}; }
    void raiseSelChangeIfMoved(const Selection& before);
    // Editing (GridEdit.cpp): opening an edit of a cell (BeforeEdit first),
    // typing into it, and closing it (keep: the editor's text goes into the
    // cell; else the old text). takeFocus gives the focus back to the grid
    // when the editor had it.
    void startEdit(Long row, Long col, std::optional<char16_t> first);
    void typeIntoEditor(char16_t ch);
    void chooseItem(Long index);
    void finishEdit(bool keep, bool takeFocus);
    void placeEditor();
    void setTop(Long row);
    Long maxTopRow() const;
    void keepRowInView(Long row);
    // Sorts rows 1 and on by the key columns, each with its sort setting.
    void sortRows(const std::vector<std::pair<Long, Long>>& keys);
public:
    // Sorts rows 1 and on as sortRows sorts a text column holding `texts`
    // (row i + 1's at i), without the column (RowSort.h).
    void sortRowsByTexts(const std::vector<Text>& texts, Long how);
    void forEachDataRow(const std::vector<Long>& reads, const std::function<void(Long, const RowCells&)>& visit) const;

private:
    // Puts the rows in `order` (the row that goes to i + 1 at i), their
    // flags, AutoSize's waiting rows and the kept sort keys with them, all
    // by one walk of the order's cycles.
    void moveRows(const std::vector<uint32_t>& order);

public:
    // Keys a caller worked out from some columns' cells (RowSort.h).
    bool keptKeysHold(const std::vector<Long>& columns, const Text& context) const;
    const Variant& keptKey(Long row) const;
    void keepKeys(const std::vector<Long>& columns, const Text& context, std::vector<Variant> keys);
    bool sortRowsByKeptKeys(Long how);
    bool keptKeysAreFor(const std::vector<Long>& columns, const Text& context) const {
        return keptKeys_ && keptKeys_->columns == columns && keptKeys_->context == context;
    }

private:
    // Cells below the header changed their text or data, anywhere in the
    // column.
    void cellChanged(size_t col) { columns_[col].changes = ++changeCount_; }
    // Row `row`'s cell changed. A row past every key kept from the column
    // (a block being filled in below the rows weighed) leaves those keys
    // holding: keys for the rows past them may join them later.
    void cellChanged(size_t row, size_t col) {
        if (row <= keyedRows(col)) cellChanged(col);
    }
    size_t keyedRows(size_t col) const;
    // The column's keys for `how` for rows 1 to `rows`, worked out from its
    // cells unless kept; keys kept for fewer rows under the same settings
    // are kept and only the rows past them weighed. Numbers are placed
    // (KeptSortKeys) only `forSort`.
    const KeptSortKeys& columnKeys(size_t col, Long how, size_t rows, bool forSort);
    const KeptSortKeys& columnKeys(size_t col, Long how) { return columnKeys(col, how, cells_.size() - 1, true); }

public:
    // RowSort.h's WeighColumn and KeepKeysFrom.
    void weighColumn(Long col, Long how, Long lastRow);
    bool keepKeysFrom(const std::vector<Long>& columns, const Text& context, Long firstRow, std::vector<Variant> keys);
    void forEachDataRow(const std::vector<Long>& reads, const std::function<void(Long, const RowCells&)>& visit,
                        Long firstRow, Long lastRow) const;

private:
    // Row `row` went (the rows below moved up); every row from `row` on
    // went; a row came in between (every kept key goes).
    void keptRowRemoved(size_t row);
    void keptRowsCut(size_t row);
    void keptRowInserted();
    uint64_t changeCount_ = 0;
    struct KeptKeys {
        std::vector<Long> columns;
        std::vector<uint64_t> changes;  // of the columns when kept; 0 for one outside
        Text context;
        // The keys stay where they were handed in; each row's place among
        // them moves with the row (4 bytes a row to move, not a key).
        std::vector<Variant> keys;
        std::vector<uint32_t> at;  // row i + 1's key is keys[at[i]]
        KeptSortKeys weights;      // in the keys' order
    };
    std::optional<KeptKeys> keptKeys_;
    // Raises 7 when a grid of that size would hold more cells than allowed.
    static void checkSize(Long rows, Long cols);
    // Fits a column to its widest text: measures the cells waiting, except
    // those whose width bound is no more than the widest text measured,
    // and then the bounded ones whose bound the widest no longer covers.
    void fitColumn(size_t col, GridTextMeasurer& measurer);
    // A fitted column's width: its widest text with the padding on both
    // sides and the grid line at its right edge, which a cell draws inside
    // its own width.
    int fittedWidth(int widestText) const { return widestText + 2 * kCellPaddingPx + static_cast<int>(gridLineWidth_); }
    // A cell's text or font changed: its measured width no longer counts.
    void textChanged(size_t row, size_t col);
    // Drops what AutoSize knew of the rows from `row` on, before they go.
    void forgetRowsFrom(size_t row);
    void changed();  // the window shows the change when drawing is on

    // Input (GridWindow.cpp).
    void mouseButton(win::UINT message, win::WPARAM keys, int x, int y);
    void headerClick(Long col);
    void key(int virtualKey);
    void verticalScroll(int request, int position);

    win::HWND hwnd_ = 0;
    // Each row's cells (see cellToRead).
    std::vector<std::vector<GridCell>> cells_ = std::vector<std::vector<GridCell>>(2);
    std::vector<GridColumn> columns_ = std::vector<GridColumn>(2);
    Long row_ = 1, col_ = 0, rowSel_ = 1, colSel_ = 0;
    Long topRow_ = 1;
    Long fixedCols_ = 0;
    // Whether the user may make the cell current or edit it.
    bool isDataCell(Long row, Long col) const { return row >= 1 && row < Rows() && col >= fixedCols_ && col < Cols(); }
    bool redraw_ = true;
    Text formatString_;
    Long mouseRow_ = -1, mouseCol_ = -1;
    Long repaints_ = 0;
    // The column the last header click sorted, and its order.
    Long headerSortCol_ = -1;
    Integer headerSortOrder_ = 0;
    // The widths AutoSize measured, by text and font (bold + 2 x italic):
    // an equal text in another cell is not measured again. Emptied when
    // it holds kMaxKnownWidths.
    std::array<KnownWidths, 4> knownWidths_;
    // The fonts (plain, bold, italic, both) whose width bounds AutoSize no
    // longer takes: a text it measured came out wider than its bound.
    std::array<bool, 4> boundsTooLow_{};
    // AutoSize's context, fonts and width bounds, made by its first call
    // and kept for the next: a fill fits its columns after every block.
    std::unique_ptr<GridTextMeasurer, GridTextMeasurerRelease> measurer_;
#ifdef VLK_TESTING
public:
    // AutoSize measures every text, bounding none (so tests compare).
    bool measureEveryText_ = false;
    // When set, gives the width bound AutoSize takes for a text from the
    // text and its width, in place of the text's own bound.
    std::function<int(const Text&, int)> boundsForTests_;
    bool boundedCell(Long row, Long col) const { return isBounded(cell(row, col).textWidthPx); }
    std::vector<std::pair<int, int>> widthsAndBounds(Long col);

private:
#endif
    // A double click's button-up is no click.
    bool afterDoubleClick_ = false;
    // Where the left button went down, for a header click.
    Long pressedRow_ = -1, pressedCol_ = -1;
    // kRowHidden and kRowSelected of each row.
    std::vector<char> rowFlags_ = std::vector<char>(2, 0);
    bool rowHidden(Long row) const { return (rowFlags_[static_cast<size_t>(row)] & kRowHidden) != 0; }
    // Rows flagged hidden, kept as the flags change: hit testing and
    // painting ask for every cell whether any row is hidden.
    Long hiddenRows_ = 0;
    bool anyRowHidden() const { return hiddenRows_ > 0; }
    // A hidden header row takes no room either.
    int headerHeight() const { return !rowFlags_.empty() && rowHidden(0) ? 0 : kRowHeightPx; }
    Long gridLineWidth_ = 1;
    Long ownerDraw_ = 0;
    // Drawing (GridPaint.cpp): one cell, and whether it shows selected.
    void drawCell(gdi::HDC dc, Long row, Long col, const gdi::RECT& r);
    bool drawnSelected(Long row, Long col) const;
    // What decides a cell's pixels, and drawing it so.
    struct CellLook;
    CellLook lookOf(Long row, Long col) const;
    // True when the drawing may have reached past the cell's rectangle or
    // taken colours the context held from earlier drawing.
    bool drawLook(gdi::HDC dc, const CellLook& look, const gdi::RECT& r);
    // A drawn row or column: its index and where it starts and ends.
    struct PaintSpan {
        Long index;
        int start, end;
        bool operator==(const PaintSpan&) const = default;
    };
    // The rows and columns a paint of the client area draws, in drawing
    // order: one walk for DrawInto and the kept picture alike.
    void visibleSpans(const gdi::RECT& client, std::vector<PaintSpan>& rows, std::vector<PaintSpan>& cols) const;
    // A WM_PAINT: the kept picture brought up to date, cell by cell where
    // the layout stayed, then copied to the window.
    void paintWindow(gdi::HDC dc);
    // The drawing's kept objects: the cells' fonts and brushes, and the
    // picture of the client area painted last with what decided each cell,
    // beside the one painted before it. Released with the grid or its window.
    struct PaintPicture;
    struct PaintKept;
    struct PaintKeptDeleter {
        void operator()(PaintKept* kept) const;
    };
    PaintKept& kept();
    void releaseKept() { kept_.reset(); }
    // The next paint draws the whole picture again.
    void forgetPicture();
    std::unique_ptr<PaintKept, PaintKeptDeleter> kept_;
#ifdef VLK_TESTING
public:
    // Off: every WM_PAINT draws the whole grid straight into the window.
    void keepPicture(bool on);
    // The cells the last WM_PAINT drew into the picture; -1 straight.
    Long drawnCells();
private:
#endif
    Long editable_ = kEditNone;
    Text comboList_;
    GridComboList combo_;
    std::optional<GridEdit> edit_;
    win::HWND editor_ = 0;  // made at the first edit, hidden between edits
    win::HWND dropped_ = 0;  // the dropped items, made when first dropped
    win::LRESULT droppedMessage(win::HWND hwnd, win::UINT message, win::WPARAM wParam, win::LPARAM lParam);
    com::EventSource<GridEvents> events_;
};

// The model behind a grid handed out by CreateGrid.
GridModel& modelOf(IGrid& grid);
const GridModel& modelOf(const IGrid& grid);

}  // namespace platform::grid
