// The Broadway gate: its rules for a request head, and the program in front
// of a real GTK display server on a Unix socket: without the token nothing
// is served, a page of another origin cannot open the WebSocket, with the
// token the page and the socket work.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>

#include <filesystem>
#include <memory>
#include <regex>

#include "src/shell/broadwaygate/GateRequest.h"
#include "tests/support/ChildProcess.h"

namespace {

namespace fs = std::filesystem;
using namespace JUX::broadwaygate;
using vlk::testsupport::Child;
using vlk::testsupport::Clock;
using vlk::testsupport::remainingMs;

// ---------------------------------------------------------------- the rules

TEST(GateRules, AHeadIsJudgedByItsTokenCookieAndOrigin) {
    const Gate gate{"0123456789abcdef0123456789abcdef", 4711};
    const std::string cookie = "Cookie: JUXBroadway4711=0123456789abcdef0123456789abcdef\r\n";
    const std::string socket = "Upgrade: websocket\r\nConnection: Upgrade\r\n";
    struct Case {
        const char* name;
        std::string head;
        Verdict::Kind kind;
    } cases[] = {
        {"no token", "GET / HTTP/1.1\r\nHost: 127.0.0.1:4711\r\n\r\n", Verdict::Refuse},
        {"a wrong token", "GET /?token=0123456789abcdef0123456789abcdee HTTP/1.1\r\n\r\n", Verdict::Refuse},
        {"a token's start", "GET /?token=0123456789abcdef HTTP/1.1\r\n\r\n", Verdict::Refuse},
        {"an empty token", "GET /?token= HTTP/1.1\r\n\r\n", Verdict::Refuse},
        {"the token", "GET /?token=0123456789abcdef0123456789abcdef HTTP/1.1\r\n\r\n", Verdict::SetCookie},
        {"the cookie", "GET /broadway.js HTTP/1.1\r\n" + cookie + "\r\n", Verdict::Forward},
        {"the cookie of another port",
         "GET / HTTP/1.1\r\nCookie: JUXBroadway4712=0123456789abcdef0123456789abcdef\r\n\r\n", Verdict::Refuse},
        {"the cookie among others", "GET / HTTP/1.1\r\nCookie: a=b; JUXBroadway4711=0123456789abcdef0123456789abcdef; c=d\r\n\r\n",
         Verdict::Forward},
        {"a POST", "POST / HTTP/1.1\r\n" + cookie + "Content-Length: 0\r\n\r\n", Verdict::NotAllowed},
        {"the socket from the gate's page",
         "GET /socket HTTP/1.1\r\n" + cookie + socket + "Origin: http://127.0.0.1:4711\r\n\r\n", Verdict::ForwardSocket},
        {"the socket from another site",
         "GET /socket HTTP/1.1\r\n" + cookie + socket + "Origin: http://evil.example\r\n\r\n", Verdict::Refuse},
        {"the socket from another port", "GET /socket HTTP/1.1\r\n" + cookie + socket + "Origin: http://127.0.0.1:4712\r\n\r\n",
         Verdict::Refuse},
        {"the socket without an origin", "GET /socket HTTP/1.1\r\n" + cookie + socket + "\r\n", Verdict::Refuse},
        {"the socket with two origins",
         "GET /socket HTTP/1.1\r\n" + cookie + socket + "Origin: http://127.0.0.1:4711\r\nOrigin: http://evil.example\r\n\r\n",
         Verdict::Refuse},
        {"the socket without the cookie", "GET /socket HTTP/1.1\r\n" + socket + "Origin: http://127.0.0.1:4711\r\n\r\n",
         Verdict::Refuse},
    };
    for (const Case& c : cases) {
        const auto request = parseHead(c.head);
        ASSERT_TRUE(request) << c.name;
        const Verdict v = judge(*request, gate);
        EXPECT_EQ(v.kind, c.kind) << c.name;
        if (v.kind == Verdict::Forward || v.kind == Verdict::ForwardSocket) {
            EXPECT_EQ(v.text.find("0123456789abcdef"), std::string::npos) << c.name << ": the token goes on\n" << v.text;
            EXPECT_EQ(v.text.find("Connection: close") != std::string::npos, v.kind == Verdict::Forward) << c.name;
        }
    }
    const Verdict cookieSet =
        judge(*parseHead("GET /?a=1&token=0123456789abcdef0123456789abcdef HTTP/1.1\r\n\r\n"), gate);
    EXPECT_EQ(cookieSet.text, "/?a=1");
    EXPECT_NE(answer(cookieSet, gate).find("Set-Cookie: JUXBroadway4711=0123456789abcdef0123456789abcdef; Path=/; "
                                           "HttpOnly; SameSite=Strict\r\n"),
              std::string::npos);
}

TEST(GateRules, AHeadThatIsNoRequestIsRefused) {
    const char* heads[] = {
        "GET / HTTP/1.1\r\n",                                // no blank line
        "GET http://127.0.0.1/ HTTP/1.1\r\n\r\n",            // not a path
        "GET / HTTP/2\r\n\r\n",                              //
        "GET  / HTTP/1.1\r\n\r\n",                           // two spaces
        "GET / HTTP/1.1\r\nX: a\x01" "b\r\n\r\n",            // a control character
        "GET / HTTP/1.1\r\nX: a\r\n folded\r\n\r\n",         // a folded line
        "GET / HTTP/1.1\r\nno colon\r\n\r\n",                //
        "\r\n",                                              //
    };
    for (const char* head : heads) EXPECT_FALSE(parseHead(head)) << head;
    EXPECT_FALSE(parseHead("GET / HTTP/1.1\r\nX: " + std::string(kMaxHeadBytes, 'a') + "\r\n\r\n"));
}

// ---------------------------------------------------------------- the program

std::string gateProgram() { return std::string(VLK_BUILD_TREE) + "/bin/JUXBroadwayGate"; }

// Sends the bytes on a new connection to the port and reads the answer until
// the other side closes or, with untilBlank, the end of the answer's head.
std::string talk(int port, const std::string& bytes, bool untilBlank = false, int* fdOut = nullptr) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(uint16_t(port));
    std::string out;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) != ssize_t(bytes.size())) {
        ::close(fd);
        return out;
    }
    const auto end = Clock::now() + std::chrono::seconds(10);
    for (;;) {
        if (untilBlank && out.find("\r\n\r\n") != std::string::npos) break;
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, remainingMs(end)) <= 0) break;
        char chunk[4096];
        const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n <= 0) break;
        out.append(chunk, size_t(n));
    }
    if (fdOut) *fdOut = fd;
    else ::close(fd);
    return out;
}

std::string statusLine(const std::string& answer) { return answer.substr(0, answer.find("\r\n")); }

// A display server on a Unix socket in a folder of the test's own (its
// client socket is named by that runtime folder, so it meets no other
// user's), and the gate in front of it.
class GateProgram : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists("/usr/bin/broadwayd")) {
            if (const char* ci = std::getenv("CI"); ci && std::string(ci) == "true") FAIL() << "broadwayd is needed under CI";
            GTEST_SKIP() << "no broadwayd";
        }
        folder_ = fs::temp_directory_path() / ("vlk-gate-" + std::to_string(::getpid()));
        fs::remove_all(folder_);
        fs::create_directories(folder_ / "broadway");
        fs::permissions(folder_, fs::perms::owner_all);
        fs::permissions(folder_ / "broadway", fs::perms::owner_all);
        socket_ = (folder_ / "broadway" / "web.sock").string();
    }
    void TearDown() override {
        gate_.reset();
        server_.reset();
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }

    void startServer() {
        server_ = std::make_unique<Child>(
            std::vector<std::string>{"/usr/bin/broadwayd", "--unixsocket", socket_, ":1"},
            vlk::testsupport::environmentWith({{"XDG_RUNTIME_DIR", folder_.string()}}));
        const auto end = Clock::now() + std::chrono::seconds(10);
        while (!fs::exists(socket_) && Clock::now() < end) ::usleep(20000);
        ASSERT_TRUE(fs::exists(socket_)) << server_->output();
    }
    // Starts the gate and reads the address it prints: false when it ends
    // first.
    bool startGate() {
        gate_ = std::make_unique<Child>(std::vector<std::string>{gateProgram(), socket_},
                                        vlk::testsupport::environmentWith({}));
        std::string port;
        if (!gate_->waitForOutput(std::regex(R"(http://127\.0\.0\.1:([0-9]+)/\?token=([0-9a-f]{32})\n)"), 10000, &address_,
                                  &port))
            return false;
        port_ = std::stoi(port);
        token_ = address_.substr(address_.find("token=") + 6, 32);
        return true;
    }
    std::string cookie() const { return "Cookie: JUXBroadway" + std::to_string(port_) + "=" + token_ + "\r\n"; }
    std::string origin() const { return "http://127.0.0.1:" + std::to_string(port_); }
    static std::string socketHead(const std::string& extra) {
        return "GET /socket HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
               "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n"
               "Sec-WebSocket-Protocol: broadway\r\n" + extra + "\r\n";
    }

    fs::path folder_;
    std::string socket_, address_, token_;
    int port_ = 0;
    std::unique_ptr<Child> server_, gate_;
};

TEST_F(GateProgram, OnlyTheTokenOpensThePageAndOnlyItsOwnPageTheSocket) {
    // As run.sh starts them: the gate first (it finds the socket free).
    ASSERT_TRUE(startGate()) << gate_->output();
    startServer();

    struct Case {
        const char* name;
        std::string request;
        const char* status;
    } cases[] = {
        {"the page without the token", "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", "HTTP/1.1 403 Forbidden"},
        {"the script without the token", "GET /broadway.js HTTP/1.1\r\n\r\n", "HTTP/1.1 403 Forbidden"},
        {"the page with a wrong token", "GET /?token=" + std::string(32, '0') + " HTTP/1.1\r\n\r\n", "HTTP/1.1 403 Forbidden"},
        {"the socket without the token", socketHead("Origin: " + origin() + "\r\n"), "HTTP/1.1 403 Forbidden"},
        {"the socket from another site", socketHead(cookie() + "Origin: http://evil.example\r\n"), "HTTP/1.1 403 Forbidden"},
        {"the socket without an origin", socketHead(cookie()), "HTTP/1.1 403 Forbidden"},
        {"the page with the token", "GET /?token=" + token_ + " HTTP/1.1\r\n\r\n", "HTTP/1.1 303 See Other"},
        {"the page with the cookie", "GET / HTTP/1.1\r\n" + cookie() + "\r\n", "HTTP/1.0 200 OK"},
        {"the script with the cookie", "GET /broadway.js HTTP/1.1\r\n" + cookie() + "\r\n", "HTTP/1.0 200 OK"},
        // A second request behind a checked one is never passed on.
        {"a request behind the page",
         "GET / HTTP/1.1\r\n" + cookie() + "\r\n" + socketHead("Origin: http://evil.example\r\n"), "HTTP/1.0 200 OK"},
    };
    for (const Case& c : cases) {
        const std::string answer = talk(port_, c.request);
        EXPECT_EQ(statusLine(answer), c.status) << c.name << ":\n" << answer.substr(0, 300);
        const bool served = std::string(c.status).find("200") != std::string::npos;
        EXPECT_EQ(answer.find("broadway") != std::string::npos, served) << c.name;
        EXPECT_EQ(answer.find("101 Switching"), std::string::npos) << c.name;
    }

    // The page's own socket: switched, and a ping comes back as a pong.
    int fd = -1;
    const std::string switched = talk(port_, socketHead(cookie() + "Origin: " + origin() + "\r\n"), true, &fd);
    EXPECT_EQ(statusLine(switched), "HTTP/1.1 101 Switching Protocols") << switched;
    ASSERT_GE(fd, 0);
    const unsigned char ping[] = {0x89, 0x82, 1, 2, 3, 4, 'h' ^ 1, 'i' ^ 2};
    ASSERT_EQ(::send(fd, ping, sizeof ping, MSG_NOSIGNAL), ssize_t(sizeof ping));
    pollfd p{fd, POLLIN, 0};
    unsigned char pong[2] = {};
    EXPECT_TRUE(::poll(&p, 1, 10000) > 0 && ::recv(fd, pong, 2, 0) == 2 && pong[0] == 0x8A)
        << "no pong through the gate: " << int(pong[0]);
    ::close(fd);
}

TEST_F(GateProgram, ASocketInUseStopsItAndALeftOneIsTakenOver) {
    // Another session of the user serves there: the gate does not start.
    startServer();
    EXPECT_FALSE(startGate());
    EXPECT_TRUE(gate_->endsWithin(10000));
    EXPECT_TRUE(WIFEXITED(gate_->status()) && WEXITSTATUS(gate_->status()) == 3) << gate_->output();
    EXPECT_NE(gate_->output().find("already listens"), std::string::npos) << gate_->output();

    // A socket the killed server left: removed, the gate serves, and a
    // display server can take the socket again.
    server_->signal(SIGKILL);
    ASSERT_TRUE(server_->endsWithin(10000));
    ASSERT_TRUE(fs::exists(socket_));
    ASSERT_TRUE(startGate()) << gate_->output();
    EXPECT_FALSE(fs::exists(socket_));
    startServer();
    EXPECT_EQ(statusLine(talk(port_, "GET / HTTP/1.1\r\n" + cookie() + "\r\n")), "HTTP/1.0 200 OK");

    // A path a socket cannot have.
    Child tooLong({gateProgram(), "/" + std::string(120, 'x') + "/web.sock"}, vlk::testsupport::environmentWith({}));
    EXPECT_TRUE(tooLong.endsWithin(10000));
    EXPECT_TRUE(WIFEXITED(tooLong.status()) && WEXITSTATUS(tooLong.status()) == 2);
    EXPECT_NE(tooLong.output().find("VLK_RUNTIME_DIR"), std::string::npos) << tooLong.output();
}

}  // namespace
