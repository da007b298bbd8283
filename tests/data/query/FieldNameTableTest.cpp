// The field-name table: loaded once through the shared query object, its
// rows, and the look-ups of column formats and record fields.
#include <gtest/gtest.h>

#include "src/data/query/TestHooks.h"
#include "tests/data/query/QueryServerFixture.h"
#include "tests/fakeserver/QueryModule.h"
#include "vlkData/kefCreator.h"
#include "vlkData/kefHighData.h"

namespace vlkdatatest {
namespace {

using platform::Long;
using platform::Text;
using vlk::fakeserver::QueryModule;
using Row = std::array<Text, 4>;
using namespace vlkData;
namespace hooks = vlkData::querytesthooks;

class FieldNameTableTest : public QueryServerTest {
protected:
    void SetUp() override {
        QueryServerTest::SetUp();
        query().setFieldNames(QueryModule::tableString({
            {"Feature", "FEA", "x", "<$Feature"},
            {"EAN", "ean", "", "^E"},
            {"Price", "pr", "", ">C"},
        }));
    }
};

TEST_F(FieldNameTableTest, LoadsOnceAndANewQueryObjectLeavesItAlone) {
    onFreshThread([&] {
        auto creator = std::make_shared<kefCreator>();
        EXPECT_FALSE(hooks::sharedQuery());
        creator->Instance();
        const auto table = hooks::fieldNames();
        ASSERT_EQ(table.size(), 3u);
        EXPECT_EQ(table[0], (Row{u"feature", u"fea", u"x", u"<$Feature"}));
        const platform::ObjectRef shared = hooks::sharedQuery();
        EXPECT_TRUE(shared);

        Long kind = 0x20000;
        EXPECT_TRUE(creator->GetNewObject(kind));
        std::make_shared<kefCreator>()->Instance();
        EXPECT_EQ(hooks::fieldNames(), table);

        creator->Restart();
        EXPECT_NE(hooks::sharedQuery(), shared) << "a new shared query object";
        EXPECT_EQ(hooks::fieldNames(), table) << "the loaded table stays";
        EXPECT_EQ(hooks::FieldNamesToFormat(u"ean\x02pr"), u"^E >C");
    });
    EXPECT_EQ(query().fieldNameQuestions(), 1u);
}

TEST_F(FieldNameTableTest, ServerDownLeavesTheTableEmptyAndAsksAgain) {
    query().setServerDown(true);
    onFreshThread([&] {
        auto creator = std::make_shared<kefCreator>();
        creator->Instance();
        EXPECT_EQ(hooks::fieldNames(), std::vector<Row>(1));
        creator->Instance();
        EXPECT_EQ(query().fieldNameQuestions(), 2u);
        query().setServerDown(false);
        creator->Restart();
        EXPECT_EQ(hooks::fieldNames().size(), 3u) << "Restart loads a table that is still empty";
    });
    EXPECT_EQ(query().fieldNameQuestions(), 3u);
}

TEST_F(FieldNameTableTest, RowsNeedFourCells) {
    onFreshThread([&] {
        auto creator = std::make_shared<kefCreator>();
        hooks::buildFieldNames(u"A\x02" u"B\x02" u"c\x02" u"D\x02" u"extra\x03" u"x\x02" u"y\x02" u"z\x03\x03" u"K\x02" u"L\x02\x02");
        EXPECT_EQ(hooks::fieldNames(), (std::vector<Row>{{u"a", u"b", u"c", u"D"}, {}, {}, {u"k", u"l", u"", u""}}));
        hooks::buildFieldNames(u"one\x02row\x02only\x02<$\x03");
        EXPECT_EQ(hooks::fieldNames().size(), 2u) << "a closing separator gives an empty last row";
        EXPECT_EQ(hooks::fieldNames()[1], Row{});
        hooks::buildFieldNames(u"");
        EXPECT_EQ(hooks::fieldNames().size(), 2u) << "no record at all leaves the table";
    });
}

TEST_F(FieldNameTableTest, FormatsFollowTheCodesAndKeepTheirColumns) {
    onFreshThread([&] {
        auto creator = std::make_shared<kefCreator>();
        hooks::setFieldNames({{u"feature", u"fea", u"", u"<$Feature"},
                              {u"feature 1", u"fea1", u"", u"^$First"},
                              {u"group", u"grp", u"", u"-$-"},
                              {},
                              {u"price", u"pr", u"", u">C"}});
        struct Case {
            const char16_t* names;
            const char16_t* expected;
        } cases[] = {
            {u"FEA\x02grp", u"<$Feature -$-"},
            {u"fea1", u"^$First"},
            {u"fea2\x02pr", u"<$Feature >C"},
            {u"pr7\x02prx\x02pr", u">C ~~ >C"},
            {u"unknown\x02pr", u"~~ >C"},
            {u"\x02pr", u"~~ >C"},
            {u"fea12", u"^$First"},
            {u"", u""},
        };
        for (const Case& c : cases)
            EXPECT_EQ(hooks::FieldNamesToFormat(c.names), c.expected) << platform::toUtf8(c.names);
    });
}

TEST_F(FieldNameTableTest, ReadFieldRepeatJoinsTheNamedValues) {
    onFreshThread([&] {
        auto creator = std::make_shared<kefCreator>();
        const Text record = u"<a>1</a><b>zwei</b><c>3</c>";
        EXPECT_EQ(hooks::ReadFieldRepeat(record, u"a b"), u"1zwei");
        EXPECT_EQ(hooks::ReadFieldRepeat(record, u"  c   a  "), u"31");
        EXPECT_EQ(hooks::ReadFieldRepeat(record, u"a missing c"), u"13");
        EXPECT_EQ(hooks::ReadFieldRepeat(record, u""), u"");
    });
}

}  // namespace
}  // namespace vlkdatatest
