// The grid filler filling 20,000 rows of 12 columns (prices, currencies,
// row tags) from the fake server as 100 questions of 200 rows, every block
// shown at once and formatted, twenty times, beside a plain split of the
// same table strings into a vector of rows; the first price-sort click on
// "VK1" of twenty freshly filled grids and later clicks on one grid,
// beside std::stable_sort of the same euro keys. Last a reply claiming
// 20,000,000 rows with one row present.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "bench/data/BenchServer.h"
#include "platform/base/text/Text.h"
#include "platform/grid/Grid.h"
#include "platform/grid/Testing.h"
#include "platform/win/messages/Message.h"
#include "platform/win/windows/Window.h"
#include "tests/fakeserver/QueryModule.h"
#include "tests/support/GridFillTable.h"
#include "vlkData/kefCreator.h"
#include "vlkData/kefDataGrid.h"

namespace {

using vlk::fakeserver::QueryModule;
using Clock = std::chrono::steady_clock;
namespace win = platform::win;

constexpr size_t kQuestions = 100;
constexpr size_t kBlock = 200;
static_assert(kQuestions * kBlock == vlk::testsupport::kGridFillRows);

using vlk::testsupport::gridFillRow;

struct Environment {
    Environment() : bench("vlkgridbench") {
        QueryModule::Table t{vlk::testsupport::gridFillNames(), {}, vlk::testsupport::gridFillFormat()};
        for (size_t i = 0; i < kQuestions * kBlock; ++i) t.rows.push_back(gridFillRow(i));
        for (size_t q = 0; q < kQuestions; ++q) {
            QueryModule::Table part{t.names, {}, t.format};
            std::string rs;
            for (size_t i = q * kBlock; i < (q + 1) * kBlock; ++i) {
                part.rows.push_back(t.rows[i]);
                for (size_t c = 0; c < t.rows[i].size(); ++c) rs += (c ? "\x02" : "") + t.rows[i][c];
                rs += '\x03';
            }
            tables.push_back(std::move(rs));
            bench.rpc().answer("artikel " + std::to_string(q), QueryModule::tableBlocks(part, kBlock));
        }
        std::string claim = QueryModule::tableReply({t.names, {t.rows[0]}, t.format});
        const std::string rowsField = "<rows CODE=\"L\" >1<";
        claim.replace(claim.find(rowsField), rowsField.size(), "<rows CODE=\"L\" >20000000<");
        bench.rpc().answer("claims",
                           vlk::fakeserver::RpcReply{.payload = claim, .form = vlk::fakeserver::ReplyForm::Packed});
        creator = std::make_shared<vlkData::kefCreator>();
        win::WNDCLASS wc;
        wc.lpszClassName = u"GridBenchParent";
        win::RegisterClass(wc);
        parent = win::CreateWindowEx(0, u"GridBenchParent", u"", win::WS_POPUP | win::WS_VISIBLE, 0, 0, 800, 600, 0, 0);
    }
    // A new grid filled with all the questions; the time to the first
    // displayed block is added to `firstBlock`.
    std::pair<std::shared_ptr<platform::grid::IGrid>, std::shared_ptr<vlkData::kefDataGrid>> fill(
        double& firstBlock) {
        auto grid = platform::grid::CreateGrid(parent, 0, 0, 780, 580);
        auto filler = std::make_shared<vlkData::kefDataGrid>();
        struct First : vlkData::__kefDataGrid {
            Clock::time_point at{};
            void PostDisplay() override {
                if (at == Clock::time_point{}) at = Clock::now();
            }
        };
        auto first = std::make_shared<First>();
        filler->events().connect(first);
        filler->SetUp(grid, 1);
        filler->ImmidiateRefresh(true);
        const auto start = Clock::now();
        for (size_t q = 0; q < kQuestions; ++q)
            filler->StartQuestion(platform::fromUtf8("artikel " + std::to_string(q)), {}, false, q > 0);
        firstBlock += std::chrono::duration<double>(first->at - start).count();
        return {grid, filler};
    }

    vlkdatabench::BenchServer bench;
    std::shared_ptr<vlkData::kefCreator> creator;
    std::vector<std::string> tables;
    win::HWND parent = 0;
};

Environment& env() {
    static Environment e;
    return e;
}

void BM_GridFill(benchmark::State& state) {
    Environment& e = env();
    double firstBlock = 0;
    long rows = 0, repaints = 0;
    for (auto _ : state) {
        auto [grid, filler] = e.fill(firstBlock);
        rows = grid->Rows();
        repaints = platform::grid::testing::Repaints(*grid);
        filler->Terminate();
    }
    state.counters["rows"] = double(rows);
    state.counters["repaints"] = double(repaints);
    state.counters["first_block_ms"] = 1000 * firstBlock / double(state.iterations());
}

// The peer: the same 100 table strings split into rows of cells.
void BM_PlainSplit(benchmark::State& state) {
    Environment& e = env();
    for (auto _ : state) {
        std::vector<std::vector<std::string>> rows;
        for (const std::string& table : e.tables) {
            size_t start = 0;
            while (start < table.size()) {
                const size_t end = table.find('\x03', start);
                std::vector<std::string> cells;
                size_t from = start;
                for (size_t at; (at = table.find('\x02', from)) < end; from = at + 1)
                    cells.push_back(table.substr(from, at - from));
                cells.push_back(table.substr(from, end - from));
                rows.push_back(std::move(cells));
                start = end + 1;
            }
        }
        benchmark::DoNotOptimize(rows.data());
    }
}

// The first header click on a freshly filled grid (the fill not timed):
// every price and currency is read and converted and the keys worked out.
// Each repetition is one click, so the report's median is that of the
// repetitions' first clicks. The grid clicked has been shown at its size
// and painted, as a grid a user clicks has: its size set just before the
// click left that paint (the window's new context, the picture made anew,
// every cell shaped) to the click's own repaint.
void BM_FirstPriceClick(benchmark::State& state) {
    Environment& e = env();
    for (auto _ : state) {
        state.PauseTiming();
        double ignored = 0;
        auto [grid, filler] = e.fill(ignored);
        platform::grid::testing::SetViewRows(*grid, 20);
        win::DoEvents();
        state.ResumeTiming();
        platform::grid::testing::ClickHeader(*grid, 2);
        state.PauseTiming();
        filler->Terminate();
        grid.reset();
        state.ResumeTiming();
    }
}

void BM_PriceSort(benchmark::State& state) {
    Environment& e = env();
    double ignored = 0;
    auto [grid, filler] = e.fill(ignored);
    platform::grid::testing::SetViewRows(*grid, 20);
    win::DoEvents();
    // The first click works out the keys; later ones find them kept.
    std::vector<double> clicks;
    for (auto _ : state) {
        const auto start = Clock::now();
        platform::grid::testing::ClickHeader(*grid, 2);
        clicks.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    filler->Terminate();
    if (clicks.size() < 2) return;
    state.counters["first_click_ms"] = clicks.front();
    // The second click shows rows never drawn before, as the first does;
    // later ones turn the order back.
    state.counters["second_click_ms"] = clicks[1];
    std::vector<double> later(clicks.begin() + 1, clicks.end());
    std::nth_element(later.begin(), later.begin() + std::ptrdiff_t(later.size() / 2), later.end());
    state.counters["later_click_ms"] = later[later.size() / 2];
}

// The peer: the euro keys of the same rows sorted stably as numbers.
void BM_StableSortKeys(benchmark::State& state) {
    std::vector<std::pair<double, size_t>> keys;
    for (size_t i = 0; i < kQuestions * kBlock; ++i) {
        const std::vector<std::string> r = gridFillRow(i);
        double price = 0;
        std::from_chars(r[2].data(), r[2].data() + r[2].size(), price);
        keys.emplace_back(r[3] == "1" ? price / 13.7603 : price, i);
    }
    bool descending = false;
    for (auto _ : state) {
        auto sorted = keys;
        std::stable_sort(sorted.begin(), sorted.end(), [&](const auto& a, const auto& b) {
            return descending ? a.first > b.first : a.first < b.first;
        });
        descending = !descending;
        benchmark::DoNotOptimize(sorted.data());
    }
}

// One reply that claims 20,000,000 rows and holds one.
void BM_ClaimedRows(benchmark::State& state) {
    Environment& e = env();
    long rows = 0;
    for (auto _ : state) {
        auto grid = platform::grid::CreateGrid(e.parent, 0, 0, 780, 580);
        auto filler = std::make_shared<vlkData::kefDataGrid>();
        filler->SetUp(grid, 1);
        filler->StartQuestion(u"claims");
        rows = grid->Rows();
        filler->Terminate();
    }
    state.counters["rows"] = double(rows);
}

// Twenty fills each, so that no single fill decides.
BENCHMARK(BM_GridFill)->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainSplit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstPriceClick)->Iterations(1)->Repetitions(20)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PriceSort)->Iterations(4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StableSortKeys)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClaimedRows)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
