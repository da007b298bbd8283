/*
 * Keeps a table of routes by method and path and answers each request that the portal's HTTP
 * server core passes in. Tests fill the table with script() or handle() from their own thread
 * while requests are answered on the server's, so one mutex guards routes, record and proxy
 * setting. A request is recorded first, then checked against the proxy rules if its target is
 * absolute, then matched to a route. Handlers run after the mutex is released.
 */
#include "tests/fakeserver/FakeServer.h"

#include <openssl/evp.h>

#include <cstdlib>
#include <deque>
#include <exception>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <stdexcept>

namespace vlk::fakeserver {

namespace {

std::string readFile(const std::string& path) {
    // Binary mode keeps the bytes unchanged; an empty file gives an empty string, not an error.
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("fake server: cannot read " + path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string fixturePath(const char* name) {
    const char* fixtures = std::getenv("VLK_FIXTURES");
    // An empty value is refused like a missing one, since it would turn the path into "/tls/..."
    // at the file system root.
    if (!fixtures || !*fixtures) throw std::runtime_error("fake server: VLK_FIXTURES is not set");
    return std::string(fixtures) + "/tls/" + name;
}

// Holds either a script or a handler: script() and handle() each clear the other one.
struct Route {
    std::deque<Answer> script;
    Handler handler;
};

constexpr std::string_view kProxyTarget = "http://127.0.0.1";

// The path of an absolute-form target on 127.0.0.1, "/" when it has none.
std::string originPath(std::string_view target) {
    target.remove_prefix(kProxyTarget.size());
    size_t slash = target.find('/');
    return slash == std::string_view::npos ? "/" : std::string(target.substr(slash));
}

std::string basicCredentials(const std::string& user, const std::string& password) {
    std::string plain = user + ":" + password;
    // Base64 makes 4 characters of every 3 bytes begun, and EVP_EncodeBlock adds a closing NUL,
    // hence the extra byte. "a:b" is 3 bytes: 5 are reserved, 4 are returned, and the resize cuts
    // off the NUL.
    std::string coded(4 * ((plain.size() + 2) / 3) + 1, '\0');
    int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(coded.data()),
                            reinterpret_cast<const unsigned char*>(plain.data()), static_cast<int>(plain.size()));
    coded.resize(static_cast<size_t>(n));
    return "Basic " + coded;
}

}  // namespace

struct FakeServer::State {
    Transport transport = Transport::Plain;

    mutable std::mutex mutex;
    std::map<std::pair<std::string, std::string>, Route> routes;
    std::vector<Request> record;
    std::string proxyAuthorization;  // "Basic ..." while the proxy route is on

    // Last member: stopped first, while the routes above still exist.
    std::unique_ptr<portalserver::HttpServer> server;

    Answer answerFor(const Request& request);
};

Answer FakeServer::State::answerFor(const Request& request) {
    Handler handler;
    {
        std::lock_guard lock(mutex);
        // Comes before the checks, so requests answered with 404 or 407 are in the record too,
        // absolute targets in the form they were sent.
        record.push_back(request);
        std::string path = request.path;
        std::string_view target = request.path;
        if (target.starts_with(kProxyTarget) && (target.size() == kProxyTarget.size() ||
                                                 target[kProxyTarget.size()] == ':' ||
                                                 target[kProxyTarget.size()] == '/')) {
            // An empty string means the proxy is off.
            if (proxyAuthorization.empty()) return Answer{.status = 404, .body = "no proxy"};
            if (request.header("Proxy-Authorization").value_or("") != proxyAuthorization) {
                return Answer{.status = 407,
                              .headers = {{"Proxy-Authenticate", "Basic realm=\"fake proxy\""}},
                              .body = "proxy login"};
            }
            path = originPath(target);
        }
        auto it = routes.find({request.method, path});
        if (it != routes.end()) {
            if (it->second.handler) {
                // Copied under the lock, so a reset() or handle() during the call cannot destroy
                // the function that is running.
                handler = it->second.handler;
            } else if (!it->second.script.empty()) {
                Answer next = std::move(it->second.script.front());
                // The last answer leaves an empty script behind, and the route then falls through
                // to the 404 like one that was never set.
                it->second.script.pop_front();
                return next;
            }
        }
    }
    if (!handler) return Answer{.status = 404, .body = "unscripted"};
    // Outside the lock: a handler may take its time or ask for the record.
    return handler(request);
}

FakeServer::FakeServer(Transport transport) : state_(std::make_unique<State>()) {
    state_->transport = transport;
    std::optional<portalserver::TlsIdentity> tls;
    if (transport == Transport::Tls)
        tls = portalserver::TlsIdentity{readFile(fixturePath("server.pem")), readFile(fixturePath("server.key"))};
    // The raw pointer stays valid because State sits on the heap and owns the server that calls
    // back into it.
    state_->server = std::make_unique<portalserver::HttpServer>(
        [state = state_.get()](const Request& request) { return state->answerFor(request); }, std::move(tls));
}

// Stops the server while state_ still points to a whole State, so answers under way still find the
// mutex and the routes.
FakeServer::~FakeServer() { state_->server.reset(); }

uint16_t FakeServer::port() const { return state_->server->port(); }

std::string FakeServer::baseUrl() const { return state_->server->origin() + std::string(kBasePath); }

std::string FakeServer::boundAddress() const { return state_->server->boundAddress(); }

void FakeServer::script(std::string method, std::string path, std::vector<Answer> answers) {
    std::lock_guard lock(state_->mutex);
    Route& route = state_->routes[{std::move(method), std::move(path)}];
    // answerFor looks at the handler first, so one left in place would hide the new script.
    route.handler = nullptr;
    // Replaces what was left of an earlier script; it does not append.
    route.script.assign(std::make_move_iterator(answers.begin()), std::make_move_iterator(answers.end()));
}

void FakeServer::handle(std::string method, std::string path, Handler handler) {
    std::lock_guard lock(state_->mutex);
    Route& route = state_->routes[{std::move(method), std::move(path)}];
    route.script.clear();
    route.handler = std::move(handler);
}

void FakeServer::proxyCredentials(std::string user, std::string password) {
    std::lock_guard lock(state_->mutex);
    // Stored as the complete header value, so answerFor only compares strings. Even an empty user
    // and password give "Basic Og==", which is not empty and so turns the proxy on.
    state_->proxyAuthorization = basicCredentials(user, password);
}

// The server goes on listening on the same port, so a suite can share it between tests. Handlers
// installed by modules are dropped as well.
void FakeServer::reset() {
    std::lock_guard lock(state_->mutex);
    state_->proxyAuthorization.clear();
    state_->routes.clear();
    state_->record.clear();
}

std::vector<Request> FakeServer::requests() const {
    std::lock_guard lock(state_->mutex);
    return state_->record;
}

}  // namespace vlk::fakeserver
