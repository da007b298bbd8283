#pragma once
// An HTTP server on 127.0.0.1 (libmicrohttpd): every request goes to one
// handler, which answers it whole; an answer may wait before it goes out
// without holding a worker. Plain or TLS, bounded in what one request may
// take. The local portal and the tests' fake server both stand on it.
#include <chrono>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vlk::portalserver {

using Headers = std::vector<std::pair<std::string, std::string>>;

// One answer. Aggregate, so callers write Answer{.status = 500} or
// Answer{.body = "x", .gzip = true}.
struct Answer {
    int status = 200;
    Headers headers{};
    std::string body{};
    bool gzip = false;                    // the body goes out gzip-encoded, with "Content-Encoding: gzip"
    std::chrono::milliseconds delay{0};   // waited before answering; at most 5 s
    bool drop = false;                    // the connection is closed without any answer
    bool unsized = false;                 // no Content-Length: the closing connection ends the body
};

// A request as it arrived: path and query still escaped, split at the
// first "?"; header lines in order; the body's bytes.
struct Request {
    std::string method;
    std::string version;  // "HTTP/1.0"
    uint16_t clientPort = 0;  // the client's port: requests on one connection share it
    std::string path;
    std::string query;
    Headers headers{};
    std::string body{};

    // The value of the first header of that name (any letter case).
    std::optional<std::string> header(std::string_view name) const;
};

// Computes the answer to a request; called on one of the server's worker
// threads, which serve many connections each: a handler that takes its time
// holds the others of its worker (an answer's delay holds none). A handler
// that throws answers 500.
using Handler = std::function<Answer(const Request&)>;

// A certificate and its private key, PEM.
struct TlsIdentity {
    std::string certificate;
    std::string key;
};

// What one request may cost the server. A body beyond `maxBody` bytes is
// answered 413 at once; a connection idle for `idleSeconds` is closed (0:
// never); at most `maxConnections` are open at a time.
struct Limits {
    size_t maxBody = std::numeric_limits<size_t>::max();
    unsigned idleSeconds = 0;
    unsigned maxConnections = 256;
};

class HttpServer {
public:
    // Listens at once on 127.0.0.1 at a free port; with an identity over
    // TLS. Throws std::runtime_error when it cannot.
    explicit HttpServer(Handler handler, std::optional<TlsIdentity> tls = std::nullopt, Limits limits = {});
    // Stops at once, also while connections are open or answers wait.
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    uint16_t port() const;
    bool tls() const;
    // "https://127.0.0.1:PORT" ("http://" without TLS).
    std::string origin() const;
    // The listening socket's own address, "127.0.0.1:PORT".
    std::string boundAddress() const;

    struct State;

private:
    std::unique_ptr<State> state_;
};

// The gzip form of data (RFC 1952), as the server sends it.
std::string gzip(std::string_view data);

}  // namespace vlk::portalserver
