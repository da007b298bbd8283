// A request that changes data goes out once: when a kept connection ends
// before any answer, it fails rather than reach the server a second time;
// a request that only reads is still tried again on a new connection.
#include <gtest/gtest.h>

#include "platform/net/Http.h"
#include "tests/fakeserver/FakeServerFixture.h"

namespace platform::net {
namespace {

using vlk::fakeserver::FakeServer;
using vlk::fakeserver::FakeServerTest;
using vlk::fakeserver::FakeTlsServerTest;

HttpRequest keptTo(const FakeServer& server, bool secure, std::string verb, std::string body) {
    HttpRequest r;
    r.secure = secure;
    r.host = "127.0.0.1";
    r.port = server.port();
    r.target = "/save";
    r.verb = std::move(verb);
    r.body = std::move(body);
    r.keepAlive = true;
    return r;
}

// The server answers the first request on a connection it keeps, then
// drops the next one without a byte of answer; what the client reports
// and how often the server saw the second request.
void expectSentOnce(FakeServer& server, bool secure) {
    const struct Case {
        const char* verb;
        const char* body;
        Long code;           // the second request's result
        size_t secondSeen;   // requests of the second kind the server got
    } cases[] = {
        {"POST", "label=1", ERROR_INTERNET_CONNECTION_ABORTED, 1},  // 0: a save
        {"PUT", "job=7", ERROR_INTERNET_CONNECTION_ABORTED, 1},     // 1
        {"POST", "", ERROR_INTERNET_CONNECTION_ABORTED, 1},         // 2: no body: a connection of its own
        {"GET", "", 0, 2},                                         // 3: reading may go again
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        server.reset();
        server.script(c.verb, "/save", {{.body = "first"}, {.drop = true}, {.body = "again"}});
        HttpResponse answer;
        // A first request leaves a kept connection behind.
        ASSERT_EQ(sendHttpRequest(keptTo(server, secure, c.verb, c.body), answer), 0) << "case " << i;
        const Long code = sendHttpRequest(keptTo(server, secure, c.verb, c.body), answer);
        EXPECT_EQ(code, c.code) << "case " << i;
        size_t seen = 0;
        for (const auto& request : server.requests()) {
            seen += request.path == "/save";
            if (request.path == "/save") {
                EXPECT_EQ(request.body, c.body) << "case " << i;
            }
        }
        EXPECT_EQ(seen - 1, c.secondSeen) << "case " << i;
        // The failure leaves nothing behind: the next request goes out.
        EXPECT_EQ(sendHttpRequest(keptTo(server, secure, "GET", ""), answer), 0) << "case " << i;
    }
}

TEST_F(FakeServerTest, ARequestThatChangesDataIsNeverSentTwice) { expectSentOnce(server(), false); }

TEST_F(FakeTlsServerTest, ARequestThatChangesDataIsNeverSentTwiceOverTls) { expectSentOnce(server(), true); }

// The body still goes out whole on a connection kept from before, and the
// connection stays kept for the request after it.
TEST_F(FakeServerTest, AKeptConnectionCarriesTheBody) {
    server().script("POST", "/save", {{.body = "a"}, {.body = "b"}, {.body = "c"}});
    const std::string body(200'000, 'x');
    HttpResponse answer;
    for (const char* expected : {"a", "b", "c"}) {
        ASSERT_EQ(sendHttpRequest(keptTo(server(), false, "POST", body), answer), 0);
        EXPECT_EQ(answer.body, expected);
    }
    const auto got = server().requests();
    ASSERT_EQ(got.size(), 3u);
    for (const auto& request : got) EXPECT_EQ(request.body, body);
    EXPECT_EQ(got[2].clientPort, got[0].clientPort) << "not on the kept connection";
}

}  // namespace
}  // namespace platform::net
