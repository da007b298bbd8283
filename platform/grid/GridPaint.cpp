// The grid's drawing (cells, pictures, texts, selection, grid lines and the
// owner's DrawCell), its row and cell geometry by name, the rows added from
// tab-separated text and the rows picked one by one.
#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "platform/base/conversion/Conversions.h"
#include "platform/base/errors/Error.h"
#include "platform/gdi/Gdi.h"
#include "platform/grid/GridInternal.h"
#include "platform/imaging/StdPicture.h"
#include "platform/win/messages/Input.h"
#include "platform/win/painting/PaintMarks.h"
#include "platform/win/windows/Window.h"

namespace platform::grid {

namespace {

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

// Answers false unless the picture's pixels are sure to lie inside the
// room and to depend on nothing but the picture: a metafile plays without
// a clip to its frame, and a monochrome bitmap takes its colours from the
// context's text and back colours, which earlier cells have set.
bool drawPicture(gdi::HDC dc, const ObjectRef& ref, Long alignment, const gdi::RECT& room) {
    const imaging::StdPicture* picture = imaging::PictureOf(ref);
    if (!picture || picture->picture().empty()) return true;
    const gdi::Picture& drawn = picture->picture();
    bool alone = drawn.kind == gdi::PictureKind::Icon;
    if (drawn.kind == gdi::PictureKind::Bitmap) {
        gdi::BITMAP bits{};
        alone = gdi::GetObject(reinterpret_cast<gdi::HGDIOBJ>(drawn.handle), &bits) != 0 && bits.bmBitsPixel != 1;
    }
    const int width = room.right - room.left, height = room.bottom - room.top;
    if (alignment == kPictureStretch) {
        picture->Render(dc, room.left, room.top, width, height);
        return alone;
    }
    const int cx = static_cast<int>(gdi::HimetricToPixels(picture->Width(), 96));
    const int cy = static_cast<int>(gdi::HimetricToPixels(picture->Height(), 96));
    // Across: alignment / 3 is 0 left, 1 centre, 2 right; up and down the rest.
    const int x = place(room.left, width, cx, across(alignment)), y = place(room.top, height, cy, upDown(alignment));
    picture->Render(dc, x, y, cx, cy);
    return alone && x >= room.left && y >= room.top && x + cx <= room.right && y + cy <= room.bottom;
}

}  // namespace

Long GridModel::RowHeight(Long row) const {
    checkRow(row);
    return (rowHidden(row) ? 0 : kRowHeightPx) * win::TwipsPerPixelY();
}

void GridModel::GridLineWidth(Long pixels) {
    if (pixels < 0 || pixels > kMaxGridLineWidth) raise(380);
    gridLineWidth_ = pixels;
    changed();
}

void GridModel::OwnerDraw(Long mode) {
    if (mode < 0) raise(380);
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
    cells_.emplace(cells_.begin() + static_cast<std::ptrdiff_t>(at));
    rowFlags_.insert(rowFlags_.begin() + static_cast<std::ptrdiff_t>(at), char{0});
    size_t col = 0;
    for (size_t start = 0; col < columns_.size(); ++col) {
        const size_t tab = item.find(u'\t', start);
        cellToWrite(at, col).text = item.substr(start, tab == Text::npos ? Text::npos : tab - start);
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

// What decides a cell's pixels besides its place: its colours after the
// selection and its alignment before "general" is worked out from the text.
struct GridModel::CellLook {
    const GridCell* cell;
    gdi::COLORREF back;
    gdi::COLORREF fore;
    Long alignment;
};

// A picture of the client area, and what decided each of its cells.
struct GridModel::PaintPicture {
    // A drawn row (its top and bottom) or column (its left and right).
    using Span = PaintSpan;
    // Where the cells lie: the same layout draws the same cells at the
    // same places, in the same order, over the same background.
    struct Layout {
        int width = 0, height = 0;
        Long line = 0;
        std::vector<Span> rows, cols;
        bool operator==(const Layout&) const = default;
    };
    struct Record {
        Text text;
        gdi::COLORREF back = 0, fore = 0;
        Long alignment = 0;
        unsigned char style = 0;
        bool picture = false;
        static unsigned char styleOf(const GridCell& c) {
            return static_cast<unsigned char>(c.bold | c.italic << 1 | c.underline << 2);
        }
        bool shows(const CellLook& look) const {
            const GridCell& c = *look.cell;
            return back == look.back && fore == look.fore && alignment == look.alignment && style == styleOf(c) &&
                   picture == bool(c.extras().picture) && text == c.text;
        }
        void take(const CellLook& look) {
            const GridCell& c = *look.cell;
            back = look.back;
            fore = look.fore;
            alignment = look.alignment;
            style = styleOf(c);
            picture = bool(c.extras().picture);
            if (text != c.text) text = c.text;
        }
    };

    // The picture's context, made for the client size.
    bool picture(gdi::HDC like, int w, int h) {
        if (dc && w == width && h == height) return true;
        dropPicture();
        dc = gdi::CreateCompatibleDC(like);
        bitmap = dc ? gdi::CreateCompatibleBitmap(like, w, h) : nullptr;
        if (!bitmap) {
            dropPicture();
            return false;
        }
        oldBitmap = gdi::SelectObject(dc, bitmap);
        width = w;
        height = h;
        return true;
    }
    void dropPicture() {
        if (dc) {
            ownFont();
            if (oldBitmap) gdi::SelectObject(dc, oldBitmap);
            gdi::DeleteDC(dc);
        }
        if (bitmap) gdi::DeleteObject(bitmap);
        dc = nullptr;
        bitmap = nullptr;
        oldBitmap = nullptr;
        width = height = 0;
        reusable = false;
        selectedFont = nullptr;
        textColour.reset();
        transparent = false;
    }
    void ownFont() {
        if (!selectedFont) return;
        gdi::SelectObject(dc, dcFont);
        selectedFont = nullptr;
    }

    gdi::HDC dc = nullptr;
    gdi::HBITMAP bitmap = nullptr;
    gdi::HGDIOBJ oldBitmap = nullptr;
    int width = 0, height = 0;
    // The layout the picture was drawn with.
    Layout layout;
    std::vector<Record> records;  // the drawn cells, row by row
    // The picture holds exactly what a whole redraw would draw, and no
    // cell's drawing reached past its rectangle.
    bool reusable = false;
    // What the picture's context holds: a grid font selected in place of
    // its own (none), its text colour (none: not known) and mode.
    gdi::HFONT selectedFont = nullptr;
    gdi::HGDIOBJ dcFont = nullptr;
    std::optional<gdi::COLORREF> textColour;
    bool transparent = false;
};

// The picture shown last is the kept object's own; the one before it waits
// beside it, for a paint that shows what that one shows (a header clicked
// again turns the order back, a page scrolled back) and needs no cell
// drawn: the two change places.
struct GridModel::PaintKept : PaintPicture {
    PaintKept() = default;
    PaintKept(const PaintKept&) = delete;
    PaintKept& operator=(const PaintKept&) = delete;
    ~PaintKept() {
        dropPicture();
        before.dropPicture();
        for (gdi::HFONT font : fonts)
            if (font) gdi::DeleteObject(font);
        for (const auto& [colour, brush] : brushes) gdi::DeleteObject(brush);
    }

    // The grid's font in each style (bold + 2 italic + 4 underline), made
    // when first drawn with.
    gdi::HFONT font(bool bold, bool italic, bool underline) {
        gdi::HFONT& f = fonts[size_t(bold) + 2 * size_t(italic) + 4 * size_t(underline)];
        if (!f) f = createGridFont(bold, italic, underline);
        return f;
    }
    void fill(gdi::HDC dc, const gdi::RECT& r, gdi::COLORREF colour) {
        if (r.right <= r.left || r.bottom <= r.top) return;
        gdi::FillRect(dc, &r, brush(colour));
    }
    gdi::HBRUSH brush(gdi::COLORREF colour) {
        for (const auto& [c, b] : brushes)
            if (c == colour) return b;
        // A grid of many cell colours starts over now and then rather than
        // holding a brush for each.
        if (brushes.size() >= kMaxBrushes) {
            for (const auto& [c, b] : brushes) gdi::DeleteObject(b);
            brushes.clear();
        }
        brushes.emplace_back(colour, gdi::CreateSolidBrush(colour));
        return brushes.back().second;
    }
    void swapPictures() { std::swap(static_cast<PaintPicture&>(*this), before); }
    void forget() {
        reusable = false;
        before.reusable = false;
    }

    static constexpr size_t kMaxBrushes = 64;
    std::array<gdi::HFONT, 8> fonts{};
    std::vector<std::pair<gdi::COLORREF, gdi::HBRUSH>> brushes;

    // The picture painted before the one shown (no context while no paint
    // has turned to it).
    PaintPicture before;
    // The layout being worked out.
    Layout next;
    std::vector<CellLook> looks;  // the cells' looks, one paint's
    bool on = true;
    // While a whole draw of the picture has left every cell not drawn yet
    // in the white it started from: white cells need no fill.
    bool stillWhite = false;
    // While a whole draw leaves the grid lines to one fill per row and
    // column once every cell is drawn.
    bool linesLater = false;
    // The window core's mark of the last paint that copied the picture into
    // the window whole (or all it changed, over pixels that held it before);
    // 0 when the last paint drew straight into the window.
    std::uint64_t shownMark = 0;
#ifdef VLK_TESTING
    Long drawnCells = 0;  // by the last paint; -1 straight into the window
#endif
};

void GridModel::PaintKeptDeleter::operator()(PaintKept* kept) const { delete kept; }

GridModel::PaintKept& GridModel::kept() {
    if (!kept_) kept_.reset(new PaintKept);
    return *kept_;
}

void GridModel::forgetPicture() {
    if (kept_) kept_->forget();
}

#ifdef VLK_TESTING
void GridModel::keepPicture(bool on) {
    kept().on = on;
    kept().forget();
}

Long GridModel::drawnCells() { return kept().drawnCells; }
#endif

GridModel::CellLook GridModel::lookOf(Long row, Long col) const {
    const GridCell& c = cellToRead(static_cast<size_t>(row), static_cast<size_t>(col));
    const CellExtras& x = c.extras();
    const bool fixed = row == 0 || col < fixedCols_;
    CellLook look{&c, x.backColor.value_or(fixed ? gdi::GetSysColor(gdi::COLOR_BTNFACE) : kDefaultBackColor),
                  x.foreColor.value_or(kDefaultForeColor),
                  x.alignment.value_or(columns_[static_cast<size_t>(col)].alignment)};
    if (drawnSelected(row, col)) {
        look.back = gdi::GetSysColor(gdi::COLOR_HIGHLIGHT);
        look.fore = gdi::GetSysColor(gdi::COLOR_HIGHLIGHTTEXT);
    }
    return look;
}

bool GridModel::drawLook(gdi::HDC dc, const CellLook& look, const gdi::RECT& r) {
    PaintKept& k = kept();
    const GridCell& c = *look.cell;
    const int line = static_cast<int>(gridLineWidth_);
    const gdi::RECT inside{r.left, r.top, std::max(r.left, r.right - line), std::max(r.top, r.bottom - line)};
    bool spilled = false;
    if (!k.stillWhite || look.back != kDefaultBackColor) k.fill(dc, inside, look.back);
    // On the kept picture's own context the font, text colour and mode
    // are set only when they change from cell to cell (a picture finds the
    // context's own font, as it would after a text put it back).
    const bool own = dc == k.dc;
    if (const CellExtras& x = c.extras(); x.picture) {
        if (own) k.ownFont();
        spilled = !drawPicture(dc, x.picture, x.pictureAlignment, inside);
    }
    if (!c.text.empty()) {
        const gdi::HFONT font = k.font(c.bold, c.italic, c.underline);
        gdi::HGDIOBJ oldFont = nullptr;
        if (!own) {
            oldFont = gdi::SelectObject(dc, font);
        } else if (k.selectedFont != font) {
            gdi::HGDIOBJ before = gdi::SelectObject(dc, font);
            if (!k.selectedFont) k.dcFont = before;
            k.selectedFont = font;
        }
        if (!own || k.textColour != look.fore) gdi::SetTextColor(dc, look.fore);
        if (!own || !k.transparent) gdi::SetBkMode(dc, gdi::TRANSPARENT);
        if (own) {
            k.textColour = look.fore;
            k.transparent = true;
        }
        gdi::RECT text{inside.left + kCellPaddingPx, inside.top, inside.right - kCellPaddingPx, inside.bottom};
        gdi::DrawText(dc, c.text, &text, textFormat(effectiveAlignment(look.alignment, c.text)));
        if (!own) gdi::SelectObject(dc, oldFont);
        // Narrower than its padding, the text's clip turns inside out and
        // reaches into the neighbours.
        if (text.right < text.left) spilled = true;
    }
    if (line > 0 && !k.linesLater) {
        k.fill(dc, {inside.right, r.top, r.right, r.bottom}, kGridLineColor);
        k.fill(dc, {r.left, inside.bottom, inside.right, r.bottom}, kGridLineColor);
    }
    return spilled;
}

void GridModel::drawCell(gdi::HDC dc, Long row, Long col, const gdi::RECT& r) {
    drawLook(dc, lookOf(row, col), r);
    if (ownerDraw_ != 0) {
        // The owner is told the whole cell but draws only inside its grid
        // lines: a mark at its right or bottom edge would otherwise cut the
        // lines and reach past the last column onto the background.
        const int line = static_cast<int>(gridLineWidth_);
        const int saved = gdi::SaveDC(dc);
        gdi::IntersectClipRect(dc, r.left, r.top, std::max(r.left, r.right - line), std::max(r.top, r.bottom - line));
        events_.raise(&GridEvents::DrawCell, Long(uint32_t(reinterpret_cast<uintptr_t>(dc))), row, col,
                      static_cast<Long>(r.left), static_cast<Long>(r.top), static_cast<Long>(r.right),
                      static_cast<Long>(r.bottom));
        gdi::RestoreDC(dc, saved);
    }
}

void GridModel::DrawInto(gdi::HDC dc) {
    gdi::RECT client{};
    if (!dc || !hwnd_ || !win::GetClientRect(hwnd_, &client)) return;
    // A DrawCell handler may close the window, which frees the kept fonts
    // and brushes; the cells drawn after it make new ones, freed here.
    struct Leave {
        GridModel& grid;
        ~Leave() {
            if (!grid.hwnd_) grid.releaseKept();
        }
    } leave{*this};
    kept().fill(dc, client, kDefaultBackColor);
    std::vector<PaintSpan> rows, cols;
    visibleSpans(client, rows, cols);
    for (const PaintSpan& row : rows) {
        for (const PaintSpan& col : cols) {
            // A DrawCell handler may have shrunk the grid below any cell
            // still to come, not only the one it was drawn for.
            if (row.index >= Rows() || col.index >= Cols()) return;
            drawCell(dc, row.index, col.index, gdi::RECT{col.start, row.start, col.end, row.end});
        }
    }
}

void GridModel::visibleSpans(const gdi::RECT& client, std::vector<PaintSpan>& rows,
                             std::vector<PaintSpan>& cols) const {
    rows.clear();
    cols.clear();
    if (Rows() == 0 || Cols() == 0) return;
    int left = 0;
    for (Long col = 0; col < Cols(); ++col) {
        const GridColumn& column = columns_[static_cast<size_t>(col)];
        if (column.hidden) continue;
        if (left >= client.right) break;
        cols.push_back(PaintSpan{col, left, left + column.widthPx});
        left += column.widthPx;
    }
    if (!rowHidden(0)) rows.push_back(PaintSpan{0, 0, kRowHeightPx});
    int top = headerHeight();
    for (Long row = topRow_; row < Rows() && top < client.bottom; ++row) {
        if (rowHidden(row)) continue;
        rows.push_back(PaintSpan{row, top, top + kRowHeightPx});
        top += kRowHeightPx;
    }
}

// Most repaints during a fill change nothing that shows (the new rows lie
// below the client area), so the grid keeps the picture it painted and
// redraws only the cells whose look changed; the layout changing redraws
// it all, unless the picture painted before shows it (a sort turned back, a
// page scrolled back). The owner's DrawCell may draw anything anywhere, so its grids
// draw as ever, straight into the window.
void GridModel::paintWindow(gdi::HDC target) {
    PaintKept& k = kept();
    gdi::RECT client{};
    if (!target || !hwnd_ || !win::GetClientRect(hwnd_, &client)) return;
    if (ownerDraw_ != 0 || !k.on || !k.picture(target, client.right, client.bottom)) {
        k.forget();
        k.shownMark = 0;
#ifdef VLK_TESTING
        k.drawnCells = -1;
#endif
        DrawInto(target);
        return;
    }
    using Span = PaintKept::Span;
    PaintKept::Layout& now = k.next;
    now.width = client.right;
    now.height = client.bottom;
    now.line = gridLineWidth_;
    visibleSpans(client, now.rows, now.cols);
    // The box of the cells a partial draw redrew.
    gdi::RECT redrawn{};
    // Every cell's look, worked out once for this paint.
    std::vector<CellLook>& looks = k.looks;
    looks.clear();
    for (const Span& row : now.rows) {
        for (const Span& col : now.cols) {
            CellLook look = lookOf(row.index, col.index);
            // The side "general" puts a text on follows the locale.
            look.alignment = effectiveAlignment(look.alignment, look.cell->text);
            looks.push_back(look);
        }
    }
    const auto shownIn = [&](const PaintPicture& picture, size_t i) {
        return !looks[i].cell->extras().picture && picture.records[i].shows(looks[i]);
    };
    const auto unchanged = [&](size_t i) { return shownIn(k, i); };
    const auto changesIn = [&](const PaintPicture& picture) {
        size_t changes = 0;
        for (size_t i = 0; i < looks.size(); ++i) changes += !shownIn(picture, i);
        return changes;
    };
    // The grid lines of a whole draw: each cell's lie at its right and
    // bottom edges, inside its own rectangle, so that where no cell reached
    // past its rectangle those of a row make one strip along its bottom and
    // those of a column one strip down its right side, over rows that
    // follow each other without a gap.
    const auto drawLines = [&] {
        const int line = static_cast<int>(gridLineWidth_);
        const std::vector<Span>& rows = k.layout.rows;
        const std::vector<Span>& cols = k.layout.cols;
        if (line <= 0 || rows.empty() || cols.empty()) return;
        for (const Span& row : rows)
            k.fill(k.dc, {cols.front().start, std::max(row.start, row.end - line), cols.back().end, row.end},
                   kGridLineColor);
        for (size_t first = 0, last = 0; first < rows.size(); first = last) {
            for (last = first + 1; last < rows.size() && rows[last].start == rows[last - 1].end;) ++last;
            for (const Span& col : cols)
                k.fill(k.dc, {std::max(col.start, col.end - line), rows[first].start, col.end, rows[last - 1].end},
                       kGridLineColor);
        }
    };
    // Columns lie side by side without a gap, as visibleSpans lays them.
    const auto linesInOne = [&] {
        for (size_t c = 1; c < k.layout.cols.size(); ++c)
            if (k.layout.cols[c].start != k.layout.cols[c - 1].end) return false;
        return true;
    };
    // Answers whether a cell drawn may have reached past its rectangle or
    // taken pixels from what was drawn before it. A whole draw may leave
    // the grid lines to drawLines (`linesLater`).
    std::function<bool(bool, bool)> draw = [&](bool partial, bool linesLater) {
        if (!partial) {
            // As a fresh context starts, so that what a cell takes from the
            // context's state is what a whole DrawInto leaves there.
            gdi::SetTextColor(k.dc, 0);
            gdi::SetBkColor(k.dc, 0xFFFFFF);
            gdi::SetBkMode(k.dc, gdi::OPAQUE);
            k.ownFont();
            k.textColour = 0;
            k.transparent = false;
            k.fill(k.dc, client, kDefaultBackColor);
            k.records.resize(looks.size());
        }
        bool spilled = false;
        size_t i = 0;
#ifdef VLK_TESTING
        k.drawnCells = 0;
#endif
        for (const Span& row : k.layout.rows) {
            for (const Span& col : k.layout.cols) {
                const size_t at = i++;
                if (partial && unchanged(at)) continue;
                const CellLook& look = looks[at];
                PaintKept::Record& record = k.records[at];
                record.take(look);
#ifdef VLK_TESTING
                ++k.drawnCells;
#endif
                const gdi::RECT cell{col.start, row.start, col.end, row.end};
                gdi::UnionRect(&redrawn, &redrawn, &cell);
                // A cell that spilled may have drawn on those after it.
                k.stillWhite = !partial && !spilled;
                k.linesLater = linesLater;
                spilled = drawLook(k.dc, look, cell) || spilled;
                k.stillWhite = false;
                k.linesLater = false;
            }
        }
        if (linesLater) {
            // A cell that reached past its rectangle may lie where lines
            // drawn cell by cell would have been drawn before it.
            if (spilled) return draw(false, false);
            drawLines();
        }
        return spilled;
    };
    // Where the window still shows the picture as the last paint copied
    // it, a partial draw copies only the box of the cells it redrew (none
    // while a fill adds rows below the client area).
    const std::uint64_t shown = win::ShownPaintMark(target);
    const bool windowHolds = k.shownMark != 0 && shown == k.shownMark;
    // A picture is drawn again cell by cell where it has the layout and
    // most of its cells show as they should; otherwise whole, from one
    // white fill that white cells then keep instead of filling each cell
    // again (the pixels are the same).
    const auto mostlyShows = [&](const PaintPicture& picture) {
        return picture.reusable && picture.layout == now && 2 * changesIn(picture) <= looks.size();
    };
    bool partial = mostlyShows(k);
    // Whether this paint draws on the picture painted before the one shown.
    bool turned = false;
    if (!partial && k.reusable) {
        // Most cells changed (the rows sorted, scrolled by a page): the
        // picture before may show them already (the order turned back, the
        // page scrolled back). Either way the picture shown is kept as the
        // one before, and this paint draws on the other.
        partial = mostlyShows(k.before);
        k.swapPictures();
        turned = k.picture(target, client.right, client.bottom);
        if (!turned) {
            k.swapPictures();
            k.before.dropPicture();
            partial = false;
        }
    }
    std::swap(k.layout, now);
    const bool linesLater = gridLineWidth_ > 0 && linesInOne();
    bool spilled = draw(partial, !partial && linesLater);
    // The window shows the picture this one changed places with.
    const bool copyRedrawn = partial && !spilled && windowHolds && !turned;
    // A spill lies on neighbours this paint kept, which a whole redraw
    // would have painted over after it.
    if (partial && spilled) spilled = draw(false, linesLater);
    k.reusable = !spilled;
    if (!copyRedrawn) redrawn = client;
    // The context's own font back, before any font is let go.
    k.ownFont();
    if (!gdi::IsRectEmpty(&redrawn))
        gdi::BitBlt(target, redrawn.left, redrawn.top, redrawn.right - redrawn.left, redrawn.bottom - redrawn.top,
                    k.dc, redrawn.left, redrawn.top, gdi::SRCCOPY);
    k.shownMark = win::PaintMark(target);
}

void fillRect(gdi::HDC dc, const gdi::RECT& r, gdi::COLORREF color) {
    if (r.right <= r.left || r.bottom <= r.top) return;
    const gdi::HBRUSH brush = gdi::CreateSolidBrush(color);
    gdi::FillRect(dc, &r, brush);
    gdi::DeleteObject(brush);
}

}  // namespace platform::grid
