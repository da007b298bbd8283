// The start module's helpers: URL parameters, HTTP clients that mark their
// GETs with request identifiers, and the older identity.
#include "src/shell/startup/modMain.h"

#include <gtest/gtest.h>

#include "src/data/http/vlkHTTP.h"
#include "tests/fakeserver/FakeServer.h"
#include "tests/shell/startup/StartupFixture.h"

namespace JUX::test {
namespace {

using platform::toUtf8;

class ModMainTest : public StartupTest {};

TEST_F(ModMainTest, AddURLParameter) {
    struct Case {
        const char16_t* url;
        std::vector<Text> parameters;
        const char16_t* expected;
    } cases[] = {
        {u"http://h/p", {u"a=1", u"b=x y"}, u"http://h/p?a=1&b=x+y"},
        {u"http://h/p?s=1", {u"a=1", u"b=2"}, u"http://h/p?s=1&a=1&b=2"},
        {u"http://h/p", {u"q=a=b"}, u"http://h/p?q=a"},               // cut at the second "="
        {u"http://h/p", {u"t=\u00e4&+%"}, u"http://h/p?t=%E4%26%2B%25"},
        {u"http://h/p", {u"flag"}, u"http://h/p?flag="},
        {u"http://h/p", {}, u"http://h/p"},
    };
    for (const Case& c : cases) EXPECT_EQ(toUtf8(AddURLParameter(c.url, c.parameters)), toUtf8(c.expected));
}

TEST_F(ModMainTest, NewHTTPMarksEveryGetWithANewRequestIdentifier) {
    vlk::fakeserver::FakeServer server;
    server.script("GET", "/Brindlet/page", {{.body = "one"}, {.body = "two"}, {.body = "three"}});
    auto http = NewHTTP();
    ASSERT_TRUE(http);
    Text base = platform::fromUtf8(server.baseUrl() + "page");
    EXPECT_EQ(http->HTTPGET(base), u"one");
    EXPECT_EQ(http->LastURL(), base);  // as the caller gave it
    EXPECT_EQ(http->HTTPGET(base + u"?x=1"), u"two");
    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    ASSERT_TRUE(requests[0].query.starts_with("REGUID=")) << requests[0].query;
    ASSERT_TRUE(requests[1].query.starts_with("x=1&REGUID=")) << requests[1].query;
    std::string first = requests[0].query.substr(7);
    std::string second = requests[1].query.substr(11);
    for (const std::string& guid : {first, second}) {
        EXPECT_EQ(guid.size(), 32u);
        EXPECT_EQ(guid.find_first_not_of("0123456789ABCDEF"), std::string::npos) << guid;
    }
    EXPECT_NE(first, second);
    // The shell's user agent: the program and its version.
    EXPECT_EQ(requests[0].header("User-Agent").value_or(""), "JUX - [0001.0000.0000]");

    // A plain client sends none.
    vlk::data::vlkHTTP plain;
    EXPECT_EQ(plain.HTTPGET(base), u"three");
    EXPECT_EQ(server.requests().back().query, "");
}

TEST_F(ModMainTest, LegacyIdentityIsEmpty) {
    EXPECT_EQ(gLegacyCID(), u"");
    EXPECT_TRUE(reportedErrors().empty());
}

}  // namespace
}  // namespace JUX::test
