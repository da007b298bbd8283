// Named patterns copied from the server: the question through the data
// library's session to the fake server's RPC endpoint, the settings they
// land in, and the evaluation that reads them.
#include <cstdlib>
#include <memory>
#include <optional>

#include "platform/com/Factory.h"
#include "platform/settings/Registry.h"
#include "tests/celleditor/documents/CellPatternTest.h"
#include "tests/fakeserver/FakeServer.h"
#include "tests/fakeserver/RpcModule.h"

namespace celledtest {
namespace {

using vlk::fakeserver::ReplyForm;
using vlk::fakeserver::RpcReply;

// Each test scripts the fake server's reply to the one question below, calls
// GetPatternFromDataBase and reads the settings back, so the copy is judged by what is stored. The
// server lives for the whole suite and is reset per test, while the RpcModule is made anew on it
// and keeps the list of requests. SetUp puts the data library's folders and server address in
// place before a test body runs, and TearDown gives the environment back.
constexpr char Question[] = "property private CellPattern";

class ServerPatternTest : public CellPatternTest {
protected:
    static void SetUpTestSuite() { server_ = std::make_unique<vlk::fakeserver::FakeServer>(); }
    static void TearDownTestSuite() { server_.reset(); }

    void SetUp() override {
        CellPatternTest::SetUp();
        // The data library's folders inside the test's own.
        for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "TMPDIR"}) {
            const char* old = std::getenv(name);
            // A variable that was not set is kept as nullopt, not as an empty text, so that
            // TearDown can unset it again.
            saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
            const auto dir = folder_ / name;
            std::filesystem::create_directories(dir);
            ::setenv(name, dir.c_str(), 1);
        }
        platform::com::setLibraryRegistered(u"vlkWayglass", false);
        server_->reset();
        rpc_ = std::make_unique<vlk::fakeserver::RpcModule>(*server_);
        ASSERT_EQ(platform::settings::writeText(platform::settings::HKEY_CURRENT_USER, u"SOFTWARE\\Veltmark\\JUX",
                                                u"MainURL", platform::fromUtf8(server_->baseUrl())),
                  0);
    }

    void TearDown() override {
        // The module was built on the server, so it goes first; the server outlives it until the
        // suite ends.
        rpc_.reset();
        for (const auto& [name, value] : saved_) {
            if (value) ::setenv(name.c_str(), value->c_str(), 1);
            else ::unsetenv(name.c_str());
        }
        CellPatternTest::TearDown();
    }

    static Text stored(const Text& name) {
        // Stays in place when the name is not found, which lets a test tell an absent pattern from
        // an empty one.
        Text value = u"<missing>";
        platform::settings::readText(platform::settings::HKEY_CURRENT_USER, Text(LibraryKey) + u"\\vlkCellEd\\Pattern",
                                     name, value);
        return value;
    }

    size_t asked() {
        size_t n = 0;
        for (const auto& r : rpc_->requests()) n += r.question() == Question;
        return n;
    }

    static inline std::unique_ptr<vlk::fakeserver::FakeServer> server_;
    std::unique_ptr<vlk::fakeserver::RpcModule> rpc_;

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_F(ServerPatternTest, CopiesTheNamedPatterns) {
    // The tag carries the name and its content the pattern: <Mein_Preis > must end up as the name
    // "Mein Preis".
    rpc_->answer(Question, RpcReply{.payload = "<Mein_Preis >currency data price</Mein_Preis>"
                                               "<Name >NameOfProduct1</Name><Marke_und_Name >NameOfTradeMark "
                                               "NameOfProduct1</Marke_und_Name>",
                                    .form = ReplyForm::Packed});
    docs().GetPatternFromDataBase();
    EXPECT_EQ(asked(), 1u);
    EXPECT_EQ(stored(u"Mein Preis"), u"currency data price") << "\"_\" read as a blank";
    EXPECT_EQ(stored(u"Name"), u"NameOfProduct1");
    EXPECT_EQ(stored(u"Marke und Name"), u"NameOfTradeMark NameOfProduct1");
    // The name must not be stored a second time under its raw spelling.
    EXPECT_EQ(stored(u"Mein_Preis"), u"<missing>");
    // The evaluation reads them.
    EXPECT_EQ(valueOf(u"= [Mein Preis] format * cur1"), u"12,50 \u20AC");
    EXPECT_TRUE(errorBoxes().empty()) << errorBoxes().front();
}

TEST_F(ServerPatternTest, AtMostAHundred) {
    std::string payload;
    // Writes <P1 >x1</P1> up to P105, five more than are kept, so P100 is the last one stored and
    // P101 the first one dropped.
    for (int i = 1; i <= 105; ++i) payload += "<P" + std::to_string(i) + " >x" + std::to_string(i) + "</P" + std::to_string(i) + ">";
    rpc_->answer(Question, RpcReply{.payload = payload, .form = ReplyForm::Packed});
    docs().GetPatternFromDataBase();
    EXPECT_EQ(stored(u"P1"), u"x1");
    EXPECT_EQ(stored(u"P100"), u"x100");
    EXPECT_EQ(stored(u"P101"), u"<missing>");
}

TEST_F(ServerPatternTest, AnEmptyAnswerStoresNothing) {
    rpc_->answer(Question, RpcReply{.payload = ""});
    // Stored before the call, so a copy that emptied the old patterns first would be noticed.
    setNamedPattern(u"alt", u"NameOfProduct1");
    docs().GetPatternFromDataBase();
    EXPECT_EQ(asked(), 1u);
    EXPECT_EQ(stored(u"alt"), u"NameOfProduct1") << "what was there stays";
    EXPECT_TRUE(errorBoxes().empty()) << errorBoxes().front();
}

}  // namespace
}  // namespace celledtest
