#pragma once
// The tests' own HTTP server on 127.0.0.1 (a free port), standing in for the
// maker's server: it answers scripted or computed answers per method and
// path, and records every request as it arrived. A client that asks for it
// ("Connection: Keep-Alive") keeps its connection for the next request.
// It stands on the server core the local portal uses (src/portalserver).
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "src/portalserver/HttpServer.h"

namespace vlk::fakeserver {

using portalserver::Answer;
using portalserver::gzip;
using portalserver::Handler;
using portalserver::Headers;
using portalserver::Request;

enum class Transport { Plain, Tls };

class FakeServer {
public:
    static constexpr std::string_view kBasePath = "/Brindlet/";

    // Listens at once; Tls serves the certificate of tests/fixtures/tls
    // (found through VLK_FIXTURES). Throws std::runtime_error when it cannot.
    explicit FakeServer(Transport transport = Transport::Plain);
    // Stops at once, also while connections are open or answers wait.
    ~FakeServer();
    FakeServer(const FakeServer&) = delete;
    FakeServer& operator=(const FakeServer&) = delete;

    uint16_t port() const;
    // "http://127.0.0.1:PORT/Brindlet/" ("https://" with Tls).
    std::string baseUrl() const;
    // The listening socket's own address, "127.0.0.1:PORT".
    std::string boundAddress() const;

    // Requests of this method and path (without query) get these answers in
    // turn; once they are used up, the route is unscripted again. A
    // request without a route gets 404 "unscripted".
    void script(std::string method, std::string path, std::vector<Answer> answers);
    // Every request of this method and path is answered by the handler.
    void handle(std::string method, std::string path, Handler handler);
    // Makes the server a proxy for plain-http targets on 127.0.0.1 as well:
    // a request in absolute form ("GET http://127.0.0.1:PORT/path") gets 407
    // with "Proxy-Authenticate: Basic" until its Proxy-Authorization carries
    // these credentials, and is then answered by the route of its path. It
    // serves no CONNECT. Without a call (or after reset) such requests get
    // 404 "no proxy".
    void proxyCredentials(std::string user, std::string password);
    // Forgets all routes, the proxy and the record.
    void reset();
    // Every request so far, in the order they were complete.
    std::vector<Request> requests() const;

    struct State;

private:
    std::unique_ptr<State> state_;
};

}  // namespace vlk::fakeserver
