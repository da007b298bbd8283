#include "vlkData/kefDataGrid.h"

#include <algorithm>
#include <deque>
#include <map>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/base/conversion/Conversions.h"
#include "platform/base/conversion/LocaleSwitches.h"
#include "platform/base/errors/Error.h"
#include "platform/base/text/Strings.h"
#include "platform/base/values/Variant.h"
#include "platform/grid/Grid.h"
#include "platform/grid/RowSort.h"
#include "platform/win/Constants.h"
#include "src/common/Host.h"
#include "src/common/Operation.h"
#include "src/common/kefConstEnums.h"
#include "src/data/core/kefDataModule.h"
#include "src/data/query/ColumnFormat.h"
#include "src/data/query/GridModifications.h"
#include "vlkData/kefHighData.h"
#include "vlkGen/kefGeneric.h"
#include "vlkGen/kefSubclass.h"
#include "vlkGen/zofStruc.h"

namespace vlkData {

using detail::data;
using platform::grid::IGrid;
using vlk::common::Operation;
namespace grid = platform::grid;

namespace {

constexpr char16_t kFS = 2;
constexpr char16_t kRS = 3;
constexpr TextView kGridLoginFailed = u"login failed : ";
constexpr Long kKeyUp = Long(platform::win::WM_KEYUP);
constexpr platform::win::WPARAM kContextMenuKey = 93;
constexpr platform::win::WPARAM kEnterKey = 13;
// Enter that arrives this soon after the focus is taken as the key that
// moved the focus here, not as a choice.
constexpr uint32_t kEnterGraceMs = 100;
// The mouse-over text is broken into lines about this long.
constexpr size_t kMouseLineLength = 70;

// Runs a part whose errors the filler ignores.
template <class F>
void quietly(F&& f) {
    try {
        f();
    } catch (const platform::Error&) {
    }
}

// The rows of a table string and the cells of its widest row, as the grid
// takes them in: rows end with rowEnd, cells with cellEnd, and a last row
// without its end counts too.
struct TableShape {
    Long rows = 0;
    Long cols = 0;
};

TableShape shapeOf(TextView table, char16_t rowEnd, char16_t cellEnd) {
    TableShape shape;
    Long cells = 1;
    for (const char16_t c : table) {
        if (c == rowEnd) {
            ++shape.rows;
            shape.cols = std::max(shape.cols, cells);
            cells = 1;
        } else if (c == cellEnd) {
            ++cells;
        }
    }
    if (!table.empty() && table.back() != rowEnd) {
        ++shape.rows;
        shape.cols = std::max(shape.cols, cells);
    }
    return shape;
}

// Selects the rows row1 to row2 over all columns.
void selectRows(IGrid& g, Long row1, Long row2) {
    g.Row(row1);
    g.Col(0);
    g.RowSel(row2);
    g.ColSel(std::max<Long>(0, g.Cols() - 1));
}

// Puts drawing back as it was and shows the grid as it is now. Switching
// drawing on repaints the whole grid already; a refresh right after it
// would paint the same pixels a second time.
void drawAgain(IGrid& g, bool drawing) {
    const bool switchesOn = drawing && !g.Redraw();
    g.Redraw(drawing);
    if (!switchesOn) g.Refresh();
}

}  // namespace

// The prices, currencies and conversions a walk of price keys met. The same
// prices in the same currencies come back down a long column: each price
// text is read once and each pair of price and currency converted once. A
// filler keeps them from block to block while their context holds.
struct EuroConversions {
    // Currencies found by a number and a small one: open addressing, the
    // entries side by side, so that a look-up costs one fetch. A fill's
    // blocks come between the look-ups and push the table out of the
    // caches; a table of nodes cost several fetches a look-up.
    class Table {
    public:
        struct Slot {
            uint64_t key = 0;
            uint32_t small = 0;
            bool used = false;
            bool flag = false;
            platform::Currency value;
        };
        const Slot* find(uint64_t key, uint32_t small) const {
            if (slots_.empty()) return nullptr;
            for (size_t at = slotOf(key, small);; at = (at + 1) & (slots_.size() - 1)) {
                const Slot& slot = slots_[at];
                if (!slot.used) return nullptr;
                if (slot.key == key && slot.small == small) return &slot;
            }
        }
        // Fetches the slot a look-up starts at, for a look-up soon after.
        void prefetch(uint64_t key, uint32_t small) const {
            if (!slots_.empty()) __builtin_prefetch(&slots_[slotOf(key, small)]);
        }
        void add(uint64_t key, uint32_t small, bool flag, platform::Currency value) {
            if (2 * (count_ + 1) > slots_.size()) grow();
            place(Slot{key, small, true, flag, value});
            ++count_;
        }

    private:
        size_t slotOf(uint64_t key, uint32_t small) const {
            const uint64_t mixed = (key ^ (uint64_t{small} << 56) ^ small) * 0x9E3779B97F4A7C15u;
            return size_t(mixed >> 32) & (slots_.size() - 1);
        }
        void place(const Slot& slot) {
            size_t at = slotOf(slot.key, slot.small);
            while (slots_[at].used) at = (at + 1) & (slots_.size() - 1);
            slots_[at] = slot;
        }
        void grow() {
            std::vector<Slot> old(std::max<size_t>(1024, 2 * slots_.size()));
            old.swap(slots_);
            for (const Slot& slot : old)
                if (slot.used) place(slot);
        }
        std::vector<Slot> slots_;
        size_t count_ = 0;
    };
    struct TextHash {
        using is_transparent = void;
        size_t operator()(TextView text) const { return std::hash<TextView>{}(text); }
    };
    Text context;
    // Price texts of one to eight characters below 128 (as prices are
    // written) are found by their characters packed into a number, the
    // others by their text.
    static bool pack(TextView text, uint64_t& packed) {
        if (text.empty() || text.size() > 8) return false;
        packed = 0;
        for (const char16_t c : text) {
            if (c == 0 || c >= 128) return false;
            packed = packed << 8 | c;
        }
        return true;
    }
    // A short price text and its currency's index: whether the price is
    // above 0 (the flag) and its value in euro when it is.
    Table shortPrices;
    std::unordered_map<Text, platform::Currency, TextHash, std::equal_to<>> prices;
    std::deque<Text> currencies;  // each currency text met, once
    std::unordered_map<TextView, size_t> currencyIndex;
    Table inEuro;  // by the price's raw value and the currency's index
};

namespace {

// What a price sort orders each data row by: its price in euro when it has
// a price above 0, kept as a currency (the grid writes its text only if a
// text key stands beside it), else the text of the info column (info at 0
// or below: none, every key empty). Rows firstRow to lastRow's (row
// firstRow's at 0). `fetchFirst`: the conversions' entries of rows with a
// short price text are fetched in a walk of their own first (a fill's
// block, whose cells are at hand while the conversions are not).
std::vector<Variant> euroKeys(const IGrid& g, vlkGen::kefGeneric& generic, Long col, Long info, Long firstRow,
                              Long lastRow, EuroConversions& met, bool fetchFirst) {
    std::vector<Variant> keys(size_t(std::max<Long>(lastRow - firstRow + 1, 0)));
    if (info <= 0) return keys;
    const Text euro = generic.CurrencyIDEuro();
    const platform::Currency zero;
    // Each is remembered only once worked out: one that raises is not.
    auto priceOf = [&](const Variant& raw) {
        if (raw.isEmpty() || !platform::IsNumeric(raw)) return zero;
        if (raw.type() == platform::VarType::String) return generic.CorrectCur(raw.text());
        return generic.CorrectCur(raw.toText());
    };
    auto indexOf = [&](TextView id) {
        if (const auto known = met.currencyIndex.find(id); known != met.currencyIndex.end()) return known->second;
        met.currencies.emplace_back(id);
        return met.currencyIndex.emplace(met.currencies.back(), met.currencies.size() - 1).first->second;
    };
    // A key column just past the grid's last one (the price the last
    // column, a reply naming more fields than the grid has columns) reads
    // empty, as the empty working column it once fell on read.
    const Long edge = g.Cols();
    const Variant none;
    const Text nothing;
    auto dataAt = [&](const grid::RowCells& cells, Long c) -> const Variant& {
        return c == edge ? none : cells.data(c);
    };
    auto textAt = [&](const grid::RowCells& cells, Long c) -> const Text& {
        return c == edge ? nothing : cells.text(c);
    };
    // Rows whose price is a short text and whose currency a text: their
    // entries are fetched for the whole block first, then found.
    struct Short {
        uint64_t packed = 0;
        uint32_t which = 0;
        bool is = false;
    };
    std::vector<Short> shorts(fetchFirst ? keys.size() : 0);
    const auto fetch = [&](Long r, const grid::RowCells& cells) {
        const Variant& raw = dataAt(cells, col);
        const Variant& currency = dataAt(cells, col + 1);
        if (raw.type() != platform::VarType::String || currency.type() != platform::VarType::String) return;
        Short& row = shorts[size_t(r - firstRow)];
        if (!EuroConversions::pack(raw.text(), row.packed)) return;
        row.which = uint32_t(indexOf(currency.text()));
        row.is = true;
        met.shortPrices.prefetch(row.packed, row.which);
    };
    if (fetchFirst) grid::ForEachDataRow(g, {col, col + 1}, firstRow, lastRow, fetch);
    grid::ForEachDataRow(g, {col, col + 1}, firstRow, lastRow, [&](Long r, const grid::RowCells& cells) {
        const Variant& raw = dataAt(cells, col);
        Variant& key = keys[size_t(r - firstRow)];
        if (const Short row = fetchFirst ? shorts[size_t(r - firstRow)] : Short{}; row.is) {
            if (const EuroConversions::Table::Slot* known = met.shortPrices.find(row.packed, row.which)) {
                key = known->flag ? Variant(known->value) : Variant(textAt(cells, info));
                return;
            }
            const platform::Currency price = priceOf(raw);
            if (!(price > zero)) {
                met.shortPrices.add(row.packed, row.which, false, zero);
                key = Variant(textAt(cells, info));
                return;
            }
            const platform::Currency converted =
                generic.TransformCurrency(price, met.currencies[row.which], euro, true);
            met.shortPrices.add(row.packed, row.which, true, converted);
            key = Variant(converted);
            return;
        }
        platform::Currency price;
        if (raw.type() == platform::VarType::String) {
            const TextView text(raw.text());
            if (const auto known = met.prices.find(text); known != met.prices.end()) {
                price = known->second;
            } else {
                price = priceOf(raw);
                met.prices.emplace(Text(text), price);
            }
        } else {
            price = priceOf(raw);
        }
        if (!(price > zero)) {
            key = Variant(textAt(cells, info));
            return;
        }
        const Variant& currency = dataAt(cells, col + 1);
        const size_t which = currency.type() == platform::VarType::String ? indexOf(currency.text())
                                                                           : indexOf(currency.toText());
        const auto raw64 = uint64_t(price.raw());
        if (const EuroConversions::Table::Slot* known = met.inEuro.find(raw64, uint32_t(which))) {
            key = Variant(known->value);
            return;
        }
        const platform::Currency converted = generic.TransformCurrency(price, met.currencies[which], euro, true);
        met.inEuro.add(raw64, uint32_t(which), true, converted);
        key = Variant(converted);
    });
    return keys;
}

std::vector<Variant> euroKeys(const IGrid& g, vlkGen::kefGeneric& generic, Long col, Long info) {
    EuroConversions met;
    return euroKeys(g, generic, col, info, 1, g.Rows() - 1, met, false);
}

// What the euro keys were worked out with beside the grid's cells: the
// rates, the locale's switches and the currencies "cu1" and "cu2" in a
// currency cell stand for (set again without the table changing).
Text euroKeysContext(vlkGen::kefGeneric& generic) {
    Text context;
    for (const uint64_t count : {generic.CurrencyTableStamp(), platform::localeSwitches()})
        for (int shift = 0; shift < 64; shift += 16) context += char16_t(count >> shift);
    for (const Text& id : {generic.CurrencyIDEuro(), generic.CurrencyIDDefault(), generic.CurrencyIDDefault2()}) {
        context += char16_t(id.size());
        context += id;
    }
    return context;
}

}  // namespace

// The filler's ears on its grid, its query object and the grid's window.
struct kefDataGrid::Sinks : grid::GridEvents, __kefHighData, vlkGen::ISubclass {
    explicit Sinks(kefDataGrid* o) : owner(o) {}
    kefDataGrid* owner;

    void Click() override {
        if (owner) owner->onClick();
    }
    void EnterCell() override {
        if (owner) owner->onClick();
    }
    void DblClick() override {
        if (owner) owner->onDblClick();
    }
    void GotFocus() override {
        if (owner) owner->onGotFocus();
    }
    void MouseUp(platform::Integer& button, platform::Integer&, platform::Single&, platform::Single&) override {
        if (owner) owner->onMouseUp(button);
    }
    void MouseMove(platform::Integer&, platform::Integer&, platform::Single&, platform::Single&) override {
        if (owner) owner->onMouseMove();
    }
    void Scroll() override {
        if (owner) owner->deferredDisplay();
    }
    void BeforeSort(Long, platform::Integer&) override {
        if (owner) owner->beforeSort();
    }
    void AfterSort(Long col, platform::Integer&) override {
        if (owner) owner->afterSort(col);
    }
    void DataCompleted(Text pData, Long) override {
        if (owner) owner->fill(pData);
    }
    platform::win::LRESULT WindowProc(Long hWnd, Long iMsg, platform::win::WPARAM w, platform::win::LPARAM l) override {
        return owner ? owner->WindowProc(hWnd, iMsg, w, l) : 0;
    }
};

kefDataGrid::kefDataGrid() : FillerSettings(true, true), sinks_(std::make_shared<Sinks>(this)) { detail::StartLibrary(); }

kefDataGrid::~kefDataGrid() {
    Terminate();
    sinks_->owner = nullptr;
}

void kefDataGrid::pleaseTerminate() { events_.raise(&__kefDataGrid::PleaseTerminate); }

Text kefDataGrid::columnNameText() const { return platform::Join(names_, Text(1, kFS)); }

Text kefDataGrid::FieldNames() const { return columnNameText(); }

void kefDataGrid::FieldNames(const Text& names) { names_ = platform::Split(names, Text(1, kFS)); }

Text kefDataGrid::rowCells(Long row, TextView separator) const {
    Text out;
    for (Long c = 0; c < grid_->Cols(); ++c) {
        if (c) out += separator;
        out += grid_->TextMatrix(row, c);
    }
    return out;
}

Text kefDataGrid::RowText(Long& pRow) {
    Text out;
    Operation op{ClassName, u"RowText", [this] { pleaseTerminate(); }};
    op.step([&] {
        if (!grid_) return;
        if (pRow == -1) pRow = grid_->Row();
        if (pRow < 0 || grid_->Rows() == 0 || grid_->Cols() == 0) return;
        out = rowCells(pRow, Text(1, kFS));
    });
    return out;
}

Text kefDataGrid::SelectedCells() {
    Text record;
    Operation op{ClassName, u"SelectedCells", [this] { pleaseTerminate(); }};
    auto write = [&](TextView name, const Text& value) {
        Text n(name);
        Long start = 0, end = 0, crypt = -1, code = -1;
        data().struc->WriteField(record, n, value, start, end, crypt, code);
    };
    op.step([&] { write(u"FLDS", FieldNames()); });
    op.step([&] { write(u"Rows", grid_ ? platform::CStr(grid_->SelectedRows()) : Text(u"0")); });
    op.step([&] {
        if (!grid_ || grid_->Rows() < 2 || grid_->Cols() < 1) return;
        // Setting the column alone would collapse the selection to one cell.
        const Long rowSel = grid_->RowSel();
        grid_->Col(0);
        grid_->RowSel(rowSel);
        grid_->ColSel(grid_->Cols() - 1);
        Text rows = grid_->Clip();
        std::replace(rows.begin(), rows.end(), u'\r', kRS);
        std::replace(rows.begin(), rows.end(), u'\t', kFS);
        write(u"RS", rows + kRS);
    });
    return record;
}

Text kefDataGrid::SetRowByValue(const Text& Value, Long Col, bool Pattern) {
    Text result;
    Operation op{ClassName, u"SetRowByValue", [this] { pleaseTerminate(); }};
    op.step([&] {
        if (!grid_) return;
        Text wanted = platform::Trim(Value);
        if (Pattern) wanted = platform::LCase(wanted);
        Long found = 0;
        for (Long r = 1; r < grid_->Rows() && !found; ++r) {
            const Text cell = platform::Trim(grid_->TextMatrix(r, Col));
            if (Pattern ? platform::Like(platform::LCase(cell), wanted) : cell == wanted) found = r;
        }
        if (grid_->Row() != found) grid_->Row(found);
        result = platform::CStr(grid_->Row());
    });
    return result;
}

void kefDataGrid::ShortQuestion(const std::shared_ptr<IGrid>& pGrid, const Text& pQuestion,
                                const Text& pFormatString) {
    Operation op{ClassName, u"ShortQuestion", [this] { pleaseTerminate(); }};
    op.step([&] { SetUp(pGrid, mainWindow_, pFormatString, 100, -1); });
    op.step([&] { StartQuestion(pQuestion, data().gridLogin, true, false); });
    op.step([&] { SetUp(nullptr, mainWindow_, Text(), 0, -1); });
}

Text kefDataGrid::askWithLogin(const Text& question, Long identity, Text& password, bool noEvent) {
    Text reply;
    for (int attempt = 0; attempt < 3; ++attempt) {
        reply = query_->GetDBInformation(question, platform::CStr(identity), password, Text(), noEvent);
        if (!TextView(reply).starts_with(kGridLoginFailed)) return reply;
        const Long why = platform::CLng(platform::Val(TextView(reply).substr(kGridLoginFailed.size())));
        Text& login = data().gridLogin;
        events_.raise(&__kefDataGrid::GetLogIn, login, why);
        password = login;
    }
    return reply;
}

Text kefDataGrid::StartQuestion(const Text& pQuest, const Text& pPass, bool ResetFormatString, bool pPreserve) {
    Text reply;
    if (pQuest.empty()) return reply;
    Operation op{ClassName, u"StartQuestion", [this] { pleaseTerminate(); }};
    op.step([&] {
        if (ResetFormatString) {
            formatString_.clear();
            dataFormat_.clear();
        }
    });
    op.step([&] {
        if (pPreserve) return;
        blocks_.assign(1, Block{});
        lastDisplayed_ = 0;
        if (!grid_) return;
        grid_->Rows(1);
        grid_->Rows(2);
        if (rebuild_) grid_->Cols(1);
        grid_->Refresh();
    });
    if (op.left()) return reply;
    // From here on a failure ends the question quietly.
    quietly([&] {
        endReached_ = false;
        abort_ = false;
        const uint32_t started = vlk::common::host::tickCount();
        if (!query_) return;
        fillDone_ = false;
        lastQuestion_ = pQuest;
        Text password = pPass;
        reply = askWithLogin(pQuest, 1, password, false);
        events_.raise(&__kefDataGrid::DataComplete, Long(vlk::common::host::tickCount() - started));
    });
    return reply;
}

void kefDataGrid::fill(const Text& reply) {
    if (!grid_) return;
    IGrid& g = *grid_;
    Operation op{ClassName, u"DataCompleted", [this] { pleaseTerminate(); }};
    Long row = 0, col = 0, rows = 0, cols = 0;
    bool drawing = false, displayNow = false;
    Long modResult = 0;
    Text format, table;
    // The block is addressed by number: the owner's handlers may add blocks.
    Long blockNumber = -1;
    auto block = [&]() -> const Block* { return blockNumber >= 0 ? &blocks_[size_t(blockNumber)] : nullptr; };
    op.step([&] {
        row = g.Row();
        col = g.Col();
        drawing = g.Redraw();
        g.Redraw(false);
    });
    op.step([&] {
        rows = platform::CLng(platform::Val(detail::readField(reply, u"rows")));
        cols = platform::CLng(platform::Val(detail::readField(reply, u"cols")));
        const Text flds = detail::readField(reply, u"flds");
        format = detail::readField(reply, u"FORMAT");
        if (!flds.empty()) FieldNames(flds);
        if (rows > 0) {
            // The counts are believed only as far as the rows are there: a
            // reply claiming more would grow the grid for nothing.
            const bool clipForm = platform::InStr(lastQuestion_, u" grid ", platform::vbTextCompare) != 0;
            table = detail::readField(reply, u"RS");
            const TableShape held = shapeOf(table, clipForm ? u'\r' : kRS, clipForm ? u'\t' : kFS);
            rows = std::min(rows, held.rows);
            cols = std::min(cols, std::max(held.cols, Long(names_.size())));
        }
        if (rows < interval_) endReached_ = true;
    });
    // A count below 0 is no block either.
    const bool withRows = rows > 0;
    if (!withRows) op.step([&] { dataFormat_ = format; });
    if (withRows) {
        op.step([&] {
            g.Cols(cols);
            if (modifyData_ == 1) names_.push_back(u"Feature");
        });
        op.step([&] {
            if (!dataFormat_.empty()) return;
            dataFormat_ = format;
            if (!dataFormat_.empty()) return;
            const Text names = columnNameText();
            if (names != formatNames_ || formatAnswer_.empty()) {
                Text& login = data().gridLogin;
                if (login.empty()) events_.raise(&__kefDataGrid::GetLogIn, login, Long(0));
                Text password = login;
                // The format question comes back through the fill, which
                // finds no rows there and leaves DataFormat for this step.
                const Text answer = askWithLogin(u"fldformat " + names, 1, password, true);
                dataFormat_ = answer;
                formatNames_ = names;
                formatAnswer_ = answer;
            } else {
                dataFormat_ = formatAnswer_;
            }
        });
        op.step([&] {
            const Long number = Long(blocks_.size()) - 1;
            Block& b = blocks_.back();
            b.table = std::move(table);
            b.rows = rows;
            b.number = number;
            b.first = number > 0 ? blocks_[size_t(number) - 1].last + 1 : 0;
            b.last = b.first + rows - 1;
            b.displayed = false;
            blocks_.emplace_back();
            blockNumber = number;
        });
        op.step([&] {
            if (g.Rows() != 2 || !rebuild_) return;
            g.Cols(cols);
            if (g.Cols() >= 1 && g.Rows() >= 1) {
                selectRows(g, 0, 0);
                Text header = columnNameText();
                vlk::common::PrepClip(header);
                g.Clip(header);
            }
            if (!formatString_.empty()) {
                g.FormatString(formatString_);
            } else if (!dataFormat_.empty()) {
                // Alignment from each code's first character, whatever
                // length the codes before it have.
                vlk::data::ColumnFormatList codes(dataFormat_);
                Text header;
                for (Long c = 0; c < g.Cols(); ++c) {
                    const Text code = codes.next();
                    header += u"|";
                    if (!code.empty()) header += code[0];
                    header += g.TextMatrix(0, c);
                }
                g.FormatString(header.substr(1));
            }
        });
        op.step([&] {
            if (block() && g.Rows() < block()->last + 2) g.Rows(block()->last + 3);
        });
        op.step([&] {
            if (!block()) return;
            const Long first = block()->first;
            displayNow = g.TopRow() >= first || g.RowIsVisible(first) || immediateRefresh_;
            if (displayNow) return;
            g.Row(std::min(row, g.Rows() - 1));
            g.Col(std::min(col, g.Cols() - 1));
            selectRows(g, g.Row(), g.Row());
        });
        if (displayNow) {
            op.step([&] {
                modResult = -1;
                displayBlock(blockNumber, modResult);
                if (g.Rows() <= 2) g.Rows(3);
                if (g.Cols() <= 0) g.Cols(1);
                selectRows(g, 1, 1);
            });
        }
        op.step([&] {
            for (Long c = 0; c < g.Cols(); ++c) {
                const Text caption = g.TextMatrix(0, c);
                if (caption.find(u'_') != Text::npos) g.TextMatrix(0, c, platform::Replace(caption, u"_", u" "));
            }
        });
        op.step([&] {
            // A waiting block keeps the empty rows reserved for it.
            if (!displayNow || modResult < 0 || modResult >= g.Cols()) return;
            Long r = g.Rows() - 1;
            while (r >= 2 && g.TextMatrix(r, modResult).empty()) --r;
            g.Rows(r + 2);
        });
    }
    op.step([&] {
        drawAgain(g, drawing);
        fillDone_ = true;
    });
}

void kefDataGrid::modifyRows(Text& rows, Long& modResult) {
    detail::DataModule& m = data();
    if (modifyData_ == BuildCombinedFeatureColumn || modifyData_ == BuildCombinedAdminFeatureColumns) {
        const detail::ModifiedBlock b = modifyData_ == BuildCombinedFeatureColumn
                                            ? detail::CombinedFeatureColumn(*m.struc, rows)
                                            : detail::CombinedAdminFeatureColumns(*m.struc, *m.generic, rows);
        grid_->Cols(b.columns);
        dataFormat_ = b.dataFormat;
        rows = b.rows;
        if (modifyData_ == BuildCombinedFeatureColumn) modResult = 1;
        return;
    }
    Long cols = grid_->Cols();
    Text names = columnNameText();
    events_.raise(&__kefDataGrid::Modification, rows, modifyData_, cols, names, dataFormat_);
}

void kefDataGrid::displayBlock(Long number, Long& modResult) {
    if (!grid_ || number < 0 || number >= Long(blocks_.size())) return;
    IGrid& g = *grid_;
    Operation op{ClassName, u"DisplayBlock", [this] { pleaseTerminate(); }};
    Long row = 0;
    bool drawing = false;
    op.step([&] {
        row = g.Row();
        drawing = g.Redraw();
        g.Redraw(false);
    });
    op.step([&] {
        const Block& b = blocks_[size_t(number)];
        if (g.Rows() < b.last + 2) g.Rows(b.last + 2);
    });
    if (blocks_[size_t(number)].rows >= 1) {
        Text rows;
        op.step([&] { rows = blocks_[size_t(number)].table; });
        op.step([&] {
            if (modifyData_ > 0) modifyRows(rows, modResult);
        });
        op.step([&] {
            const Block& b = blocks_[size_t(number)];
            selectRows(g, b.first + 1, b.last + 1);
            if (platform::InStr(lastQuestion_, u" grid ", platform::vbTextCompare) == 0)
                vlk::common::PrepClip(rows);
            g.Clip(rows);
            blocks_[size_t(number)].displayed = true;
            // Shown blocks are never shown again: their text goes.
            Text().swap(blocks_[size_t(number)].table);
        });
        op.step([&] {
            // Rows shown before are formatted already: formatting them again
            // would show the same and cost as much as the whole grid.
            const Block& b = blocks_[size_t(number)];
            if (!dataFormat_.empty() && (rebuild_ || reFormat_))
                formatColumns(dataFormat_, false, b.first + 1, b.last + 1);
        });
        op.step([&] { rebuild_ = autoRebuild_; });
        op.step([&] {
            const Block& b = blocks_[size_t(number)];
            keepPriceKeys(b.first + 1, b.last + 1);
        });
        op.step([&] {
            const Long back = std::min(row, g.Rows() - 1);
            selectRows(g, back, back);
            lastDisplayed_ = number;
            events_.raise(&__kefDataGrid::PostDisplay);
        });
    }
    op.step([&] {
        if (drawing) drawAgain(g, true);
    });
}

void kefDataGrid::deferredDisplay() {
    if (!grid_) return;
    quietly([&] {
        IGrid& g = *grid_;
        const Long top = g.TopRow();
        Long below = top;
        while (g.RowIsVisible(below) && below < g.Rows() - 1) ++below;
        for (size_t i = 0; i < blocks_.size(); ++i) {
            if (blocks_[i].displayed) continue;
            if (blocks_[i].first > below) break;
            if (blocks_[i].last < top) continue;
            Long modResult = 0;
            displayBlock(Long(i), modResult);
        }
        g.Refresh();
    });
}

void kefDataGrid::ReformatColumns(const Text& pFormat, bool pNoDataTransformation) {
    formatColumns(pFormat, pNoDataTransformation, 1, -1);
}

void kefDataGrid::formatColumns(const Text& pFormat, bool pNoDataTransformation, Long firstRow, Long lastRow) {
    if (!grid_ || mainWindow_ == 0) return;
    IGrid& g = *grid_;
    const Text format = pFormat.empty() ? dataFormat_ : pFormat;
    const bool drawing = g.Redraw();
    detail::DataModule& m = data();
    // Any failure ends the formatting where it stands.
    quietly([&] {
        g.Redraw(false);
        const Long cols = g.Cols();
        vlk::data::ColumnFormatServices services{*m.generic, m.language};
        vlk::data::ColumnFormatList codes(format);
        const Text hide = platform::LCase(colsToHide_);
        for (Long c = 0; c < cols; ++c) {
            vlk::data::ColumnFormatOptions options;
            options.noDataConversion = pNoDataTransformation;
            options.firstRow = firstRow;
            options.lastRow = lastRow;
            const bool named = c < Long(names_.size());
            if (named && !aliases_[0].first.empty()) {
                for (const auto& [name, caption] : aliases_) {
                    if (platform::equalsNoCase(name, names_[size_t(c)]))
                        options.caption = platform::Replace(caption, u"_", u" ");
                }
            }
            if (named) {
                Text blanked(1, u' ');
                blanked += platform::LCase(names_[size_t(c)]);
                blanked += u' ';
                options.hidden = hide.find(blanked) != Text::npos;
            }
            vlk::data::ApplyColumnFormat(g, c, codes, services, options);
        }
        if (cols > 0) g.AutoSize(0, cols - 1);
        for (Long c = 0; c < cols; ++c)
            g.TextMatrix(0, c, vlk::data::TranslateFromGerman(m.language, g.TextMatrix(0, c)));
    });
    quietly([&] {
        if (drawing) drawAgain(g, true);
    });
}

void kefDataGrid::SetUp(const std::shared_ptr<IGrid>& pGrid, Long pMainWindow, const Text& pFormatString,
                        Long pInterval, Long pReDirector) {
    Operation op{ClassName, u"SetUp", [this] { pleaseTerminate(); }};
    op.step([&] { detachKeys(); });
    op.step([&] {
        query_ = std::make_shared<kefHighData>();
        query_->events().connect(std::static_pointer_cast<__kefHighData>(sinks_));
    });
    op.step([&] {
        grid_ = pGrid;
        if (grid_) gridCookie_ = grid_->events().connect(std::static_pointer_cast<grid::GridEvents>(sinks_));
        mainWindow_ = pMainWindow;
    });
    op.step([&] {
        if (!grid_) return;
        if (!subclass_) subclass_ = std::make_shared<vlkGen::kefSubclass>();
        subclass_->AttachMessage(std::static_pointer_cast<vlkGen::ISubclass>(sinks_), Long(grid_->hWnd()), kKeyUp);
        keyWindow_ = grid_->hWnd();
    });
    op.step([&] {
        if (pReDirector >= 0) redirector_ = pReDirector;
        if (pInterval > 0) interval_ = pInterval;
        if (!pFormatString.empty()) formatString_ = pFormatString;
    });
}

void kefDataGrid::detachKeys() {
    if (grid_ && gridCookie_) grid_->events().disconnect(gridCookie_);
    gridCookie_ = 0;
    if (!keyWindow_ || !subclass_) return;
    const platform::win::HWND window = keyWindow_;
    keyWindow_ = 0;
    subclass_->DetachMessage(std::static_pointer_cast<vlkGen::ISubclass>(sinks_), Long(window), kKeyUp);
}

void kefDataGrid::Terminate() {
    Operation op{ClassName, u"Terminate", [this] { pleaseTerminate(); }};
    op.step([&] { detachKeys(); });
    op.step([&] {
        query_.reset();
        grid_.reset();
    });
}

Text kefDataGrid::TextMatrixByFieldName(Long& pRow, const Text& pFieldName) {
    Text out;
    if (!grid_) return out;
    quietly([&] {
        if (pRow == -1) pRow = grid_->Row();
        for (size_t c = 0; c < names_.size(); ++c) {
            if (platform::equalsNoCase(names_[c], pFieldName)) {
                out = grid_->TextMatrix(pRow, Long(c));
                return;
            }
        }
    });
    return out;
}

Text kefDataGrid::FieldAliases(Long idx, Long idy) const {
    if (idx < 0 || idx > 1 || idy < 0 || idy >= Long(aliases_.size())) return {};
    return idx == 0 ? aliases_[size_t(idy)].first : aliases_[size_t(idy)].second;
}

void kefDataGrid::FieldAliases(Long idx, Long idy, const Text& value) {
    Operation op{ClassName, u"FieldAliases", [this] { pleaseTerminate(); }};
    op.step([&] {
        if (idx < 0 || idx > 1 || idy < 0) platform::raise(9, u"kefDataGrid", u"Subscript out of range");
        if (idy >= Long(aliases_.size())) aliases_.resize(size_t(idy) + 1);
        (idx == 0 ? aliases_[size_t(idy)].first : aliases_[size_t(idy)].second) = value;
    });
}

platform::win::LRESULT kefDataGrid::WindowProc(Long hWnd, Long iMsg, platform::win::WPARAM wParam,
                                               platform::win::LPARAM lParam) {
    platform::win::LRESULT answer = 0;
    if (iMsg != kKeyUp) return answer;
    Operation op{ClassName, u"WindowProc", [this] { pleaseTerminate(); }};
    op.step([&] {
        if (wParam == kContextMenuKey) {
            onMouseUp(2);
            answer = 1;
        } else if (wParam == kEnterKey) {
            if (vlk::common::host::tickCount() - focusTick_ < kEnterGraceMs) return;
            onDblClick();
            answer = 1;
        } else if (subclass_) {
            answer = subclass_->CallOldWindowProc(hWnd, iMsg, wParam, lParam);
        }
    });
    return answer;
}

void kefDataGrid::onClick() {
    if (!grid_) return;
    quietly([&] { events_.raise(&__kefDataGrid::ClickResult, rowCells(grid_->Row(), Text(1, kFS))); });
}

void kefDataGrid::onDblClick() {
    if (!grid_) return;
    Long row = -1;
    const Text text = RowText(row);
    events_.raise(&__kefDataGrid::DblClickResult, text);
}

void kefDataGrid::onMouseUp(Long button) {
    if (!grid_ || button != 2) return;
    Operation op{ClassName, u"MouseUp", [this] { pleaseTerminate(); }};
    op.step([&] {
        const Long row = grid_->Row();
        events_.raise(&__kefDataGrid::RightMouseClick, row, rowCells(row, u"\t"));
    });
}

void kefDataGrid::onMouseMove() {
    if (!grid_ || mouseEventColumn_ <= 0) return;
    quietly([&] {
        const Long row = grid_->MouseRow(), col = grid_->MouseCol();
        if (row == 0 || col == 0) return;
        Text text = grid_->TextMatrix(row, mouseEventColumn_);
        size_t from = kMouseLineLength;
        while (from < text.size()) {
            const size_t blank = text.find(u' ', from);
            if (blank == Text::npos) break;
            text.replace(blank, 1, u"\r\n");
            from = blank + 2 + kMouseLineLength;
        }
        events_.raise(&__kefDataGrid::MouseEvent, text);
    });
}

void kefDataGrid::onGotFocus() { focusTick_ = vlk::common::host::tickCount(); }

void kefDataGrid::beforeSort() {
    if (!grid_) return;
    Operation op{ClassName, u"BeforeSort", [this] { pleaseTerminate(); }};
    op.step([&] {
        if (grid_->Rows() >= 2) grid_->Rows(grid_->Rows() - 1);
    });
}

void kefDataGrid::afterSort(Long col) {
    if (!grid_) return;
    Operation op{ClassName, u"AfterSort", [this] { pleaseTerminate(); }};
    op.step([&] {
        if (col >= 0 && col < Long(names_.size()) && platform::equalsNoCase(names_[size_t(col)], u"VK1"))
            priceSort(col);
    });
    op.step([&] {
        if (grid_->Rows() >= 1) grid_->Rows(grid_->Rows() + 1);
    });
}

Long kefDataGrid::infoColumn() const {
    for (size_t c = 0; c < names_.size(); ++c)
        if (platform::equalsNoCase(names_[c], u"InfoPrice")) return Long(c);
    return -1;
}

void kefDataGrid::keepPriceKeys(Long firstRow, Long lastRow) {
    IGrid& g = *grid_;
    Long col = -1;
    for (size_t c = 0; c < names_.size() && col < 0; ++c)
        if (platform::equalsNoCase(names_[c], u"VK1")) col = Long(c);
    if (col < 0 || col >= g.Cols() || firstRow < 1 || lastRow < firstRow || lastRow >= g.Rows()) return;
    // The rows just shown are at hand now; a header click would otherwise
    // read all the grid's rows back from all over the heap. A block whose
    // keys cannot be worked out (a price that does not convert) leaves the
    // click to work them out, and raise, as it always has.
    quietly([&] {
        grid::WeighColumn(g, col, grid::SortGenericAscending, lastRow);
        vlkGen::kefGeneric& generic = *data().generic;
        const Long info = infoColumn();
        if (!euroConversions_) euroConversions_ = std::make_shared<EuroConversions>();
        EuroConversions& met = *euroConversions_;
        if (Text context = euroKeysContext(generic); context != met.context) {
            met = EuroConversions{};
            met.context = std::move(context);
        }
        std::vector<Variant> keys = euroKeys(g, generic, col, info, firstRow, lastRow, met, true);
        grid::KeepKeysFrom(g, {col, col + 1, info}, euroKeysContext(generic), firstRow, std::move(keys));
    });
}

void kefDataGrid::priceSort(Long col) {
    IGrid& g = *grid_;
    const bool drawing = g.Redraw();
    g.Redraw(false);
    const Long info = infoColumn();
    // The keys are kept by the grid beside its rows, so a header clicked
    // again works them out again only when a price, a currency or an info
    // text changed, rows came, or the rates, default currencies or settings
    // they came from did.
    vlkGen::kefGeneric& generic = *data().generic;
    const std::vector<Long> from{col, col + 1, info};
    const Text context = euroKeysContext(generic);
    if (!grid::KeptKeysHold(g, from, context)) {
        try {
            grid::KeepKeys(g, from, context, euroKeys(g, generic, col, info));
        } catch (...) {
            // A price that cannot be converted leaves the grid as it was, drawn.
            drawAgain(g, drawing);
            throw;
        }
    }
    bool& descending = priceSortDescending_[col];
    const Long how = descending ? grid::SortGenericDescending : grid::SortGenericAscending;
    descending = !descending;
    // The owner's handlers see the current cell pass over a working column
    // of the keys and back, as they always have; only the current row's key
    // is put there, the sort takes the keys themselves.
    const Long work = g.Cols(), rows = g.Rows();
    const bool current = g.Row() >= 1 && g.Row() < rows;
    const Text currentKey = current ? grid::KeptKey(g, g.Row()).toText() : Text();
    g.Cols(work + 1);
    if (current) g.TextMatrix(g.Row(), work, currentKey);
    g.Col(work);
    g.ColSel(work);
    // The keys were worked out before these events and move with the rows:
    // rows a click handler reorders are sorted by their own keys, rows it
    // rewrites by the keys worked out before. A handler that changes the
    // number of rows leaves nothing sorted. One that leaves keys for other
    // rows (a row taken out and one put in) or whose own price sort kept the
    // keys of another column has them worked out again for the rows as they
    // now stand.
    bool sorted = g.Rows() != rows || grid::SortRowsByKeptKeys(g, how, from, context);
    g.Cols(work);
    if (!sorted) {
        try {
            grid::KeepKeys(g, from, context, euroKeys(g, generic, col, info));
        } catch (...) {
            drawAgain(g, drawing);
            throw;
        }
        grid::SortRowsByKeptKeys(g, how, from, context);
    }
    drawAgain(g, drawing);
}

}  // namespace vlkData
