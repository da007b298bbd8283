// The grid filler against replies that claim more than they hold, grids
// beyond the cell limit, and blocks formatted one at a time: the grid after
// a fill is the grid a whole reformat gives, and the heap stays small.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/base/Error.h"
#include "platform/base/Strings.h"
#include "platform/base/Variant.h"
#include "platform/grid/Grid.h"
#include "platform/grid/Testing.h"
#include "platform/win/Dialogs.h"
#include "platform/win/Message.h"
#include "platform/win/Testing.h"
#include "src/data/query/TestHooks.h"
#include "tests/data/query/GridFillScene.h"
#include "tests/data/query/QueryServerFixture.h"
#include "tests/fakeserver/QueryModule.h"
#include "tests/support/ErrorNumber.h"
#include "tests/support/HeapPeak.h"

namespace vlkdatatest {
namespace {

using vlk::fakeserver::QueryModule;
using vlk::fakeserver::ReplyForm;
using vlk::fakeserver::RpcReply;
namespace drive = platform::grid::testing;
using vlk::testsupport::kSanitized;
using vlk::testsupport::peakHeapOf;

constexpr size_t kHeapBound = 100 * 1000 * 1000;

class GridBoundsTest : public GridFillTest {
protected:
    void TearDown() override {
        platform::grid::SetMaxCells(0);
        GridFillTest::TearDown();
    }
    // The reply with one field's value replaced.
    static std::string claiming(std::string reply, const std::string& name, const std::string& value) {
        const std::string open = "<" + name + " CODE=\"L\" >";
        const size_t from = reply.find(open) + open.size();
        return reply.replace(from, reply.find('<', from) - from, value);
    }
    void answer(const std::string& question, std::string payload) {
        rpc().answer(question, RpcReply{.payload = std::move(payload), .form = ReplyForm::Packed});
    }
};

TEST_F(GridBoundsTest, ClaimedCountsBeyondTheRowsHeldGrowNothing) {
    const std::string one = QueryModule::tableReply(items(1));
    const std::string three = QueryModule::tableReply(items(3));
    // The same three rows as the clip text they become.
    std::string clip = claiming(three, "RS", "item0\tE\tt\ritem1\tE\tt\ritem2\tE\tt\r");
    answer("claims rows", claiming(one, "rows", "20000000"));
    answer("claims columns", claiming(one, "cols", "5000000"));
    answer("claims both", claiming(claiming(one, "rows", "2147483647"), "cols", "2147483647"));
    answer("claims less", claiming(three, "rows", "2"));
    answer("list grid claims rows", claiming(clip, "rows", "20000000"));
    answer("claims rows without any", claiming(claiming(one, "RS", ""), "rows", "20000000"));
    struct Case {
        const char* question;
        Long rows, cols;
        const char* lastItem;
    } cases[] = {
        {"claims rows", 3, 3, "item0"},
        {"claims columns", 3, 3, "item0"},
        {"claims both", 3, 3, "item0"},
        {"claims less", 4, 3, "item1"},  // rows beyond the claim stay out, as always
        {"list grid claims rows", 5, 3, "item2"},
        {"claims rows without any", 2, 1, ""},  // a reply without rows
    };
    for (const Case& c : cases) {
        onFreshThread([&] {
            Scene s(1);
            const auto peak = peakHeapOf([&] { s.filler->StartQuestion(u16(c.question)); });
            ASSERT_EQ(peak.has_value(), kSanitized) << "the allocator keeps statistics under the sanitizers";
            if (peak) {
                EXPECT_LT(*peak, kHeapBound) << c.question;
            }
            EXPECT_EQ(s.grid->Rows(), c.rows) << c.question;
            EXPECT_EQ(s.grid->Cols(), c.cols) << c.question;
            EXPECT_EQ(s.cell(s.grid->Rows() - 2, 0), u16(c.lastItem)) << c.question;
            EXPECT_EQ(s.cell(s.grid->Rows() - 1, 0), u"") << c.question << ": the spare row";
            EXPECT_TRUE(hooks::gridFillState(*s.filler).endReached) << c.question;
            EXPECT_TRUE(platform::win::ShownDialogs().empty()) << c.question;
        });
    }
}

TEST_F(GridBoundsTest, AGridBeyondMaxGridCellsRaisesOutOfMemory) {
    answer("fits", QueryModule::tableReply(items(300)));      // 302 rows of 3 cells
    answer("too large", QueryModule::tableReply(items(400)));  // 402 rows of 3 cells
    setSetting(u"MaxGridCells", u"1000");
    onFreshThread([&] {
        Scene s(1);
        EXPECT_EQ(platform::grid::MaxCells(), 1000);
        s.filler->StartQuestion(u"fits");
        EXPECT_EQ(s.grid->Rows(), 302);
        EXPECT_TRUE(platform::win::ShownDialogs().empty());

        const auto peak = peakHeapOf([&] { s.filler->StartQuestion(u"too large"); });
        ASSERT_EQ(peak.has_value(), kSanitized);
        if (peak) {
            EXPECT_LT(*peak, kHeapBound);
        }
        const auto shown = platform::win::ShownDialogs();
        ASSERT_FALSE(shown.empty());
        const std::string report = u8(shown[0].request.text);
        EXPECT_NE(report.find("Error No. 7:"), std::string::npos) << report;
        EXPECT_NE(report.find("kefDataGrid"), std::string::npos) << report;
        EXPECT_LE(Long(s.grid->Rows()) * s.grid->Cols(), 1000) << "the grid never grew beyond the limit";
    });
    setSetting(u"MaxGridCells", u"0");
    onFreshThread([&] {
        Scene s(1);
        EXPECT_EQ(platform::grid::MaxCells(), platform::grid::kDefaultMaxCells) << "below 1: the default";
        s.grid->Cols(1);
        const auto peak = peakHeapOf([&] {
            EXPECT_EQ(errorOf([&] { s.grid->Rows(platform::grid::kDefaultMaxCells + 1); }),
                      platform::err::OutOfMemory);
        });
        if (peak) {
            EXPECT_LT(*peak, kHeapBound) << "refused before anything was allocated";
        }
    });
}

// Every cell, cell setting and column setting of the grid, one line each.
std::vector<std::string> snapshot(const IGrid& g) {
    using platform::grid::CellProperty;
    std::vector<std::string> out;
    for (Long c = 0; c < g.Cols(); ++c) {
        out.push_back("col " + std::to_string(c) + " width " + std::to_string(g.ColWidth(c)) + " align " +
                      std::to_string(g.ColAlignment(c)) + " type " + std::to_string(g.ColDataType(c)) +
                      (g.ColHidden(c) ? " hidden" : ""));
    }
    for (Long r = 0; r < g.Rows(); ++r) {
        for (Long c = 0; c < g.Cols(); ++c) {
            const platform::Variant data = g.Cell(platform::grid::CellData, r, c);
            std::string line = std::to_string(r) + "," + std::to_string(c) + " " + u8(g.TextMatrix(r, c)) + " | " +
                               std::to_string(int(data.type())) + ":" + u8(data.isEmpty() ? Text() : data.toText());
            for (CellProperty p : {platform::grid::CellForeColor, platform::grid::CellBackColor})
                line += " " + std::to_string(g.Cell(p, r, c).toLong());
            if (g.Cell(platform::grid::CellFontBold, r, c).toBool()) line += " bold";
            if (g.Cell(platform::grid::CellFontItalic, r, c).toBool()) line += " italic";
            out.push_back(line);
        }
    }
    return out;
}

// Each block's rows are formatted when the block is shown, never again:
// the grid must still be what formatting the whole grid after every block
// gave, and a block that waited shows its own prices.
TEST_F(GridBoundsTest, BlocksFormattedOnceShowWhatAWholeReformatShows) {
    QueryModule::Table t{{"Name", "EAN", "VK1", "Cur", "Datum", "Text"}, {}, "<$ ^E >C -& ^D <$Titel_eins"};
    const char* tags[] = {"[kefblue]", "[red]", "[redbold x]", "", "[none]"};
    for (size_t i = 0; i < 100; ++i) {
        t.rows.push_back({tags[i % 5] + std::string("item") + std::to_string(i), i % 3 ? "4001234567890" : "1234567",
                          i % 7 ? std::to_string(i % 40) + "." + std::to_string(10 + i % 90) : "0",
                          i % 2 ? "1" : "4", "2024-0" + std::to_string(1 + i % 9) + "-1" + std::to_string(i % 10),
                          "text " + std::to_string(i)});
    }
    const auto blocks = QueryModule::tableBlocks(t, 20);
    for (size_t q = 0; q < blocks.size(); ++q) rpc().answer("page " + std::to_string(q), blocks[q]);
    onFreshThread([&] {
        Scene s(1);
        drive::SetViewRows(*s.grid, 11);
        for (size_t q = 0; q < blocks.size(); ++q)
            s.filler->StartQuestion(u16("page " + std::to_string(q)), {}, false, q > 0);
        EXPECT_EQ(hooks::gridFillState(*s.filler).displayed,
                  (std::vector<bool>{true, false, false, false, false, false}));
        for (Long top : {21, 41, 61, 81}) drive::ScrollTo(*s.grid, top);
        EXPECT_EQ(s.recorder->count("PostDisplay"), 5u);
        ASSERT_EQ(s.grid->Rows(), 102);

        const std::vector<std::string> shown = snapshot(*s.grid);
        s.filler->ReformatColumns();
        EXPECT_EQ(snapshot(*s.grid), shown);

        // A row of a block that waited (item61), as its codes make it.
        EXPECT_EQ(s.cell(0, 5), u"Titel eins");
        EXPECT_EQ(s.cell(62, 0), u"item61");
        EXPECT_EQ(s.grid->Cell(platform::grid::CellForeColor, 62, 5).toLong(), 0x0000FF) << "tagged red";
        EXPECT_TRUE(s.grid->Cell(platform::grid::CellFontItalic, 62, 5).toBool());
        EXPECT_EQ(s.grid->Cell(platform::grid::CellData, 62, 2).toText(), u"21.71");
        EXPECT_EQ(s.cell(62, 2).find(u"kein UVP"), Text::npos) << u8(s.cell(62, 2));
        EXPECT_EQ(platform::Trim(s.cell(62, 2)), u"1,58 €") << "21.71 schillings";
        EXPECT_EQ(s.cell(62, 4), u"11.08.2024");
        EXPECT_NE(s.cell(8, 2).find(u"kein UVP"), Text::npos) << "item7 has no price";
        EXPECT_TRUE(platform::win::ShownDialogs().empty());
    });
}

}  // namespace
}  // namespace vlkdatatest
