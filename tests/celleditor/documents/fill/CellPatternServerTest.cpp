// Named patterns copied from the server: the question through the data
// library's session to the fake server's RPC endpoint, the settings they
// land in, and the evaluation that reads them.
#include "tests/celleditor/documents/DocumentServerTest.h"

namespace celledtest {
namespace {

using vlk::fakeserver::ReplyForm;
using vlk::fakeserver::RpcReply;

// The fake server finds its answer by this text, and asked() counts by it, so it must agree with
// what the library sends.
constexpr char Question[] = "property private CellPattern";

class ServerPatternTest : public DocumentServerTest {
protected:
    bool onDocument() const override { return true; }

    // Reads a pattern straight from the settings. The start value remains if nothing is stored
    // under the name, so a missing pattern can be told from an empty one.
    static Text stored(const Text& name) {
        Text value = u"<missing>";
        platform::settings::readText(platform::settings::HKEY_CURRENT_USER, Text(LibraryKey) + u"\\vlkCellEd\\Pattern",
                                     name, value);
        return value;
    }

    // Hides the base class's function of the same name, hence the qualified call, without which it
    // would not find the one that takes a text.
    size_t asked() { return DocumentServerTest::asked(Question); }
};

TEST_F(ServerPatternTest, CopiesTheNamedPatterns) {
    rpc_->answer(Question, RpcReply{.payload = "<Mein_Preis >currency data price</Mein_Preis>"
                                               "<Name >NameOfProduct1</Name><Marke_und_Name >NameOfTradeMark "
                                               "NameOfProduct1</Marke_und_Name>",
                                    .form = ReplyForm::Packed});
    docs().GetPatternFromDataBase();
    EXPECT_EQ(asked(), 1u);
    EXPECT_EQ(stored(u"Mein Preis"), u"currency data price") << "\"_\" read as a blank";
    EXPECT_EQ(stored(u"Name"), u"NameOfProduct1");
    EXPECT_EQ(stored(u"Marke und Name"), u"NameOfTradeMark NameOfProduct1");
    // The name is stored only in its form with blanks, not a second time as the server sent it.
    EXPECT_EQ(stored(u"Mein_Preis"), u"<missing>");
    // The evaluation reads them.
    EXPECT_EQ(valueOf(u"= [Mein Preis] format * cur1"), u"12,50 \u20AC");
    EXPECT_TRUE(errorBoxes().empty()) << errorBoxes().front();
}

TEST_F(ServerPatternTest, AtMostAHundred) {
    std::string payload;
    // Five more than are taken over, numbered so that the checks can look at both sides of the
    // limit: P100 is stored, P101 is not.
    for (int i = 1; i <= 105; ++i) payload += "<P" + std::to_string(i) + " >x" + std::to_string(i) + "</P" + std::to_string(i) + ">";
    rpc_->answer(Question, RpcReply{.payload = payload, .form = ReplyForm::Packed});
    docs().GetPatternFromDataBase();
    EXPECT_EQ(stored(u"P1"), u"x1");
    EXPECT_EQ(stored(u"P100"), u"x100");
    EXPECT_EQ(stored(u"P101"), u"<missing>");
}

TEST_F(ServerPatternTest, AnEmptyAnswerStoresNothing) {
    rpc_->answer(Question, RpcReply{.payload = ""});
    // Stored before the copy, so that an empty answer that cleared the patterns would show.
    setNamedPattern(u"alt", u"NameOfProduct1");
    docs().GetPatternFromDataBase();
    // Proves that the question went out, so the unchanged pattern is due to the empty answer and
    // not to a call that did nothing.
    EXPECT_EQ(asked(), 1u);
    EXPECT_EQ(stored(u"alt"), u"NameOfProduct1") << "what was there stays";
    EXPECT_TRUE(errorBoxes().empty()) << errorBoxes().front();
}

}  // namespace
}  // namespace celledtest
