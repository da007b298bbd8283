// The fake server, talked to over a plain socket, so that its tests do not
// rest on the client they will later test.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <charconv>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>

#include "tests/fakeserver/FakeServerFixture.h"
#include "tests/support/Gunzip.h"

namespace vlk::fakeserver {
namespace {

using namespace std::chrono_literals;

// One client connection over a blocking IPv4 socket. It owns the descriptor and closes it when
// destroyed, which is why it cannot be copied. Errors are not thrown: a failed connect shows in
// connected(), a failed send or receive in a short or empty reply.
class Socket {
public:
    explicit Socket(uint16_t port) : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // A server that never answers fails the test instead of hanging it.
        timeval limit{30, 0};
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    }
    ~Socket() { ::close(fd_); }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;

    bool connected() const { return connected_; }
    void send(std::string_view data) {
        // send() may take only part of the data, so the rest goes out in further rounds.
        // MSG_NOSIGNAL makes a connection closed by the server an error return here, where SIGPIPE
        // would end the test process.
        while (!data.empty()) {
            ssize_t n = ::send(fd_, data.data(), data.size(), MSG_NOSIGNAL);
            if (n <= 0) return;
            data.remove_prefix(static_cast<size_t>(n));
        }
    }
    // One answer with a Content-Length, the connection left open.
    std::string receiveOne() {
        std::string all;
        char buffer[4096];
        while (true) {
            const size_t end = all.find("\r\n\r\n");
            if (end != std::string::npos) {
                const size_t at = all.find("Content-Length: ");
                size_t length = 0;
                // 16 is the length of "Content-Length: "; from_chars stops at the carriage return
                // after the digits. Without the header the length stays 0 and the answer ends at
                // the blank line.
                if (at != std::string::npos) std::from_chars(all.data() + at + 16, all.data() + end, length);
                // With the blank line found at 60 and a length of 3, the answer is whole at 60 + 4
                // + 3 = 67 bytes.
                if (all.size() >= end + 4 + length) return all;
            }
            // A closed connection, an error or the 30-second limit ends the wait, and the caller
            // gets whatever has come so far.
            ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
            if (n <= 0) return all;
            all.append(buffer, static_cast<size_t>(n));
        }
    }
    // Whether anything (an answer or the end) has arrived, without waiting.
    bool hasArrived() {
        char byte;
        // MSG_PEEK leaves the byte for a later receive. A closed connection returns 0 and so
        // counts as arrived; -1 means there is nothing to read yet.
        return ::recv(fd_, &byte, 1, MSG_PEEK | MSG_DONTWAIT) >= 0;
    }
    // Everything until the server closes the connection.
    std::string receiveAll() {
        std::string all;
        char buffer[4096];
        while (true) {
            ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
            // Zero is the server's close; a negative value, such as the time limit running out,
            // ends the loop the same way.
            if (n <= 0) return all;
            all.append(buffer, static_cast<size_t>(n));
        }
    }

private:
    int fd_;
    bool connected_ = false;
};

struct Reply {
    int status = 0;  // 0: the connection closed without an answer
    std::string head;
    std::string body;
};

// Sends one request on a fresh connection and splits the reply into its parts. It reads until the
// server closes, so the request must not ask for Keep-Alive, or the call would wait for the time
// limit.
Reply talk(uint16_t port, std::string_view request) {
    Socket s(port);
    EXPECT_TRUE(s.connected());
    s.send(request);
    std::string all = s.receiveAll();
    Reply r;
    size_t end = all.find("\r\n\r\n");
    // "HTTP/1.0 200" is 12 characters with the status at positions 9 to 11. Anything shorter, or
    // without a blank line, is reported as status 0.
    if (all.size() < 12 || end == std::string::npos) return r;
    std::from_chars(all.data() + 9, all.data() + 12, r.status);
    // Keeps the line end of the last header, so a search for "\r\nName: value\r\n" finds that one
    // too.
    r.head = all.substr(0, end + 2);
    r.body = all.substr(end + 4);
    return r;
}

Reply get(uint16_t port, std::string_view target) {
    return talk(port, "GET " + std::string(target) + " HTTP/1.0\r\n\r\n");
}

TEST_F(FakeServerTest, ListensOnLoopbackOnly) {
    std::string port = std::to_string(server().port());
    EXPECT_EQ(server().boundAddress(), "127.0.0.1:" + port);
    EXPECT_EQ(server().baseUrl(), "http://127.0.0.1:" + port + "/Brindlet/");
}

TEST_F(FakeServerTest, ScriptedAnswersComeInOrderThenTheRouteIsUnscripted) {
    // An Answer that names only a body goes out with status 200, as the third case expects. The
    // fourth request finds the script used up.
    server().script("GET", "/Brindlet/a", {{.status = 500}, {.status = 503}, {.body = "third"}});
    const struct Case {
        int status;
        std::string body;
    } cases[] = {{500, ""}, {503, ""}, {200, "third"}, {404, "unscripted"}};
    for (size_t i = 0; i < std::size(cases); ++i) {
        Reply r = get(server().port(), "/Brindlet/a");
        EXPECT_EQ(r.status, cases[i].status) << "request " << i;
        EXPECT_EQ(r.body, cases[i].body) << "request " << i;
    }
    // Another method on the same path is another route.
    server().script("POST", "/Brindlet/b", {{.body = "posted"}});
    EXPECT_EQ(get(server().port(), "/Brindlet/b").status, 404);
}

TEST_F(FakeServerTest, RecordsEveryRequestAsSent) {
    // The explicit length is needed because of the NUL: without it the string would stop after
    // "a". The six bytes are a, NUL, b, CR, LF and 0xFF.
    std::string body("a\0b\r\n\xff", 6);
    std::string request = "POST /Brindlet/px32/post.asp?x=%41+b&y HTTP/1.0\r\n"
                          "X-Test:  two  words \r\nContent-Type: text/plain\r\nContent-Length: 6\r\n\r\n" +
                          body;
    // Nothing is scripted for this path, yet the request must still reach the record.
    EXPECT_EQ(talk(server().port(), request).status, 404);
    get(server().port(), "/other%20path");

    std::vector<Request> record = server().requests();
    ASSERT_EQ(record.size(), 2u);
    EXPECT_EQ(record[0].method, "POST");
    EXPECT_EQ(record[0].path, "/Brindlet/px32/post.asp");
    // Path and query are kept undecoded, so "%41" does not become "A".
    EXPECT_EQ(record[0].query, "x=%41+b&y");
    EXPECT_EQ(record[0].body, body);
    // Header names are found regardless of case. Blanks around the value are cut off, while the
    // two inside it stay.
    EXPECT_EQ(record[0].header("x-test"), "two  words");
    EXPECT_EQ(record[0].header("Content-Type"), "text/plain");
    EXPECT_FALSE(record[0].header("Accept").has_value());
    // The list keeps the spelling and the order in which the headers were sent.
    ASSERT_EQ(record[0].headers.size(), 3u);
    EXPECT_EQ(record[0].headers[0].first, "X-Test");
    EXPECT_EQ(record[1].method, "GET");
    EXPECT_EQ(record[1].path, "/other%20path");
    EXPECT_EQ(record[1].query, "");

    server().reset();
    EXPECT_TRUE(server().requests().empty());
}

TEST_F(FakeServerTest, AnswersCarryHeadersGzipBodiesAndDroppedConnections) {
    // 5000 equal characters compress well, so a smaller body on the wire shows that gzip was
    // really applied.
    std::string text(5000, 'x');
    server().script("GET", "/h", {{.status = 302, .headers = {{"Location", "http://x:8080/"}}}});
    server().script("GET", "/z", {{.body = text, .gzip = true}});
    // Dropping means closing without a single byte, which talk() reports as status 0. The request
    // still counts in the record.
    server().script("GET", "/d", {{.delay = 20ms, .drop = true}});

    Reply moved = get(server().port(), "/h");
    EXPECT_EQ(moved.status, 302);
    EXPECT_NE(moved.head.find("\r\nLocation: http://x:8080/\r\n"), std::string::npos) << moved.head;

    Reply zipped = get(server().port(), "/z");
    EXPECT_NE(zipped.head.find("\r\nContent-Encoding: gzip\r\n"), std::string::npos) << zipped.head;
    EXPECT_LT(zipped.body.size(), text.size());
    EXPECT_EQ(gunzip(zipped.body), text);

    Reply dropped = get(server().port(), "/d");
    EXPECT_EQ(dropped.status, 0);
    EXPECT_EQ(dropped.head, "");
    EXPECT_EQ(server().requests().size(), 3u);
}

TEST_F(FakeServerTest, HandlerAnswersFromTheRequest) {
    server().handle("POST", "/echo", [](const Request& r) {
        return Answer{.status = 201, .headers = {{"X-Method", r.method}}, .body = r.query + ":" + r.body};
    });
    // An exception in a handler must not bring the server down: it becomes a 500 that carries the
    // exception's text.
    server().handle("GET", "/throws", [](const Request&) -> Answer { throw std::runtime_error("boom"); });
    // Two rounds show that a handler stays in place, unlike a scripted answer, which is used up.
    for (int i = 0; i < 2; ++i) {
        Reply r = talk(server().port(), "POST /echo?n=1 HTTP/1.0\r\nContent-Length: 3\r\n\r\nabc");
        EXPECT_EQ(r.status, 201);
        EXPECT_EQ(r.body, "n=1:abc");
        EXPECT_NE(r.head.find("X-Method: POST"), std::string::npos);
    }
    Reply failed = get(server().port(), "/throws");
    EXPECT_EQ(failed.status, 500);
    EXPECT_EQ(failed.body, "handler failed: boom");
}

TEST_F(FakeServerTest, KeepsTheConnectionOfAClientThatAsks) {
    server().script("GET", "/k", {{.body = "one"}, {.body = "two"}});
    Socket s(server().port());
    ASSERT_TRUE(s.connected());
    for (const char* body : {"one", "two"}) {
        s.send("GET /k HTTP/1.0\r\nConnection: Keep-Alive\r\n\r\n");
        // receiveOne() is needed here, since the connection stays open and receiveAll() would wait
        // for a close.
        const std::string reply = s.receiveOne();
        EXPECT_TRUE(reply.ends_with(std::string("\r\n\r\n") + body)) << reply;
        EXPECT_NE(reply.find("Keep-Alive"), std::string::npos) << reply;
    }
    const std::vector<Request> record = server().requests();
    ASSERT_EQ(record.size(), 2u);
    EXPECT_NE(record[0].clientPort, 0);
    // The same client port in both requests shows that they came over one connection.
    EXPECT_EQ(record[1].clientPort, record[0].clientPort);
}

TEST_F(FakeServerTest, UnsizedBodiesEndWithTheConnection) {
    // With no length in the head, only the close marks the end of the body. 100,000 bytes also
    // take many reads of the 4096-byte buffer.
    server().script("GET", "/u", {{.body = std::string(100'000, 'u'), .unsized = true}});
    Reply r = get(server().port(), "/u");
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.head.find("Content-Length"), std::string::npos) << r.head;
    EXPECT_EQ(r.body, std::string(100'000, 'u'));
}

// Delayed answers wait aside: more of them than the server has workers
// still leave a quick request its answer at once.
TEST_F(FakeServerTest, DelayedAnswersHoldNoWorker) {
    server().script("GET", "/slow", std::vector<Answer>(6, {.body = "late", .delay = 5s}));
    server().script("GET", "/quick", {{.body = "quick"}});
    std::vector<std::unique_ptr<Socket>> waiting;
    for (int i = 0; i < 6; ++i) {
        // Held by pointer because a Socket can be neither copied nor moved. The vector keeps all
        // six connections open until the test ends.
        waiting.push_back(std::make_unique<Socket>(server().port()));
        waiting.back()->send("GET /slow HTTP/1.0\r\n\r\n");
    }
    // Once all six are recorded, each answer is waiting.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (server().requests().size() < 6 && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    // The wait above gives up after 10 seconds, so this check turns a lost request into a failure,
    // not an endless loop.
    ASSERT_EQ(server().requests().size(), 6u);
    EXPECT_EQ(get(server().port(), "/quick").body, "quick");
    // Nothing may have come on the slow connections when the quick answer is in; had it waited for
    // a slow one, that answer would be here.
    for (auto& socket : waiting) EXPECT_FALSE(socket->hasArrived());
}

// Uses no fixture, because the test destroys the server itself.
TEST(FakeServerLifetimeTest, StopsWhileAConnectionIsOpen) {
    auto server = std::make_unique<FakeServer>();
    Socket idle(server->port());
    ASSERT_TRUE(idle.connected());
    // The head is left unfinished, so this request is never complete and never recorded. The wait
    // below can therefore take the first record to be the slow request.
    idle.send("GET /Brindlet/ HTTP/1.0\r\nX-Half: ");
    Socket waiting(server->port());
    server->script("GET", "/slow", {{.body = "late", .delay = 5s}});
    waiting.send("GET /slow HTTP/1.0\r\n\r\n");
    // Once the slow request is recorded, its answer is waiting.
    while (server->requests().empty()) std::this_thread::yield();
    server.reset();  // returns: a hang here is the failure
    // Both connections must end without a byte: the half request gets no error page and the
    // delayed answer is not sent.
    EXPECT_EQ(idle.receiveAll(), "");
    EXPECT_EQ(waiting.receiveAll(), "");
}

}  // namespace
}  // namespace vlk::fakeserver
