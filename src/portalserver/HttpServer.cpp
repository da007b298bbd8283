#include "src/portalserver/HttpServer.h"

#include <arpa/inet.h>
#include <microhttpd.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <zlib.h>

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace vlk::portalserver {

namespace {

constexpr auto kMaxDelay = std::chrono::seconds(5);
// Worker threads, each serving many connections. Kept connections cost no
// thread, and a delayed answer holds none: its connection is put aside.
constexpr unsigned kWorkers = 4;

using Clock = std::chrono::steady_clock;

bool equalsNoCase(std::string_view a, std::string_view b) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

struct DaemonDeleter {
    void operator()(MHD_Daemon* d) const noexcept { MHD_stop_daemon(d); }
};
struct ResponseDeleter {
    void operator()(MHD_Response* r) const noexcept { MHD_destroy_response(r); }
};

// One request on its way in; made when its request line arrives.
struct Exchange {
    Request request;
    bool headersRead = false;
    bool tooLarge = false;
    std::optional<Answer> delayed;  // computed, waiting for its time
};

// A connection put aside until its answer is due.
struct Waiting {
    Clock::time_point due;
    MHD_Connection* connection;
};

}  // namespace

struct HttpServer::State {
    Handler handler;
    Limits limits;
    std::optional<TlsIdentity> tls;  // MHD keeps pointers into it while it runs
    uint16_t port = 0;

    std::mutex mutex;
    std::condition_variable wake;  // the clock thread: a new wait, or the stop
    bool stopping = false;
    std::vector<Waiting> waiting;  // suspended connections
    std::thread clock;

    // Last member: stopped first, while everything above still exists.
    std::unique_ptr<MHD_Daemon, DaemonDeleter> daemon;

    Answer answerFor(const Request& request);
    MHD_Result respond(MHD_Connection* connection, Exchange& exchange);
    MHD_Result send(MHD_Connection* connection, Answer answer);
    void runClock();
    void stop();
};

Answer HttpServer::State::answerFor(const Request& request) {
    try {
        return handler(request);
    } catch (const std::exception& e) {
        return Answer{.status = 500, .body = std::string("handler failed: ") + e.what()};
    } catch (...) {
        return Answer{.status = 500, .body = "handler failed"};
    }
}

// Called once the request is complete, and again when a delayed answer's
// connection is taken up again.
MHD_Result HttpServer::State::respond(MHD_Connection* connection, Exchange& exchange) {
    if (exchange.delayed) {
        Answer answer = std::move(*exchange.delayed);
        exchange.delayed.reset();
        {
            std::lock_guard lock(mutex);
            if (stopping) return MHD_NO;
        }
        return send(connection, std::move(answer));
    }
    Answer answer = answerFor(exchange.request);
    if (answer.delay.count() > 0) {
        std::lock_guard lock(mutex);
        if (stopping) return MHD_NO;
        const auto delay = std::min<std::chrono::milliseconds>(answer.delay, kMaxDelay);
        exchange.delayed = std::move(answer);
        // The worker goes on with other connections meanwhile.
        MHD_suspend_connection(connection);
        waiting.push_back({Clock::now() + delay, connection});
        wake.notify_all();
        return MHD_YES;
    }
    return send(connection, std::move(answer));
}

namespace {

// The body goes out from the answer's own text, which the response owns:
// a large body is never copied.
ssize_t readBody(void* cls, uint64_t position, char* buffer, size_t max) {
    const auto& body = *static_cast<const std::string*>(cls);
    if (position >= body.size()) return MHD_CONTENT_READER_END_OF_STREAM;
    const size_t n = std::min<size_t>(max, body.size() - static_cast<size_t>(position));
    std::copy_n(body.data() + position, n, buffer);
    return static_cast<ssize_t>(n);
}

void freeBody(void* cls) { delete static_cast<std::string*>(cls); }

}  // namespace

MHD_Result HttpServer::State::send(MHD_Connection* connection, Answer answer) {
    if (answer.drop) return MHD_NO;
    auto body = std::make_unique<std::string>(answer.gzip ? gzip(answer.body) : std::move(answer.body));
    const uint64_t size = answer.unsized ? MHD_SIZE_UNKNOWN : body->size();
    std::unique_ptr<MHD_Response, ResponseDeleter> response(
        MHD_create_response_from_callback(size, 64 * 1024, &readBody, body.get(), &freeBody));
    if (!response) return MHD_NO;
    body.release();
    for (const auto& [name, value] : answer.headers) {
        MHD_add_response_header(response.get(), name.c_str(), value.c_str());
    }
    if (answer.gzip) MHD_add_response_header(response.get(), "Content-Encoding", "gzip");
    return MHD_queue_response(connection, static_cast<unsigned>(answer.status), response.get());
}

// Takes up every suspended connection whose answer is due.
void HttpServer::State::runClock() {
    std::unique_lock lock(mutex);
    while (!stopping) {
        auto next = Clock::time_point::max();
        const auto now = Clock::now();
        for (size_t i = 0; i < waiting.size();) {
            if (waiting[i].due <= now) {
                MHD_resume_connection(waiting[i].connection);
                waiting[i] = waiting.back();
                waiting.pop_back();
            } else {
                next = std::min(next, waiting[i].due);
                ++i;
            }
        }
        if (next == Clock::time_point::max()) wake.wait(lock);
        else wake.wait_until(lock, next);
    }
}

// Suspended connections go back to the daemon before it stops (it may not
// stop while any is suspended); each then ends without an answer.
void HttpServer::State::stop() {
    {
        std::lock_guard lock(mutex);
        stopping = true;
        for (const Waiting& w : waiting) MHD_resume_connection(w.connection);
        waiting.clear();
    }
    wake.notify_all();
    if (clock.joinable()) clock.join();
    daemon.reset();
}

namespace {

// The raw request target, before the server unescapes or splits it.
void* onRequestLine(void*, const char* uri, MHD_Connection*) {
    auto* exchange = new Exchange;
    std::string_view target(uri ? uri : "");
    size_t q = target.find('?');
    exchange->request.path = std::string(target.substr(0, q));
    if (q != std::string_view::npos) exchange->request.query = std::string(target.substr(q + 1));
    return exchange;
}

void onCompleted(void*, MHD_Connection*, void** context, MHD_RequestTerminationCode) {
    delete static_cast<Exchange*>(*context);
    *context = nullptr;
}

// Values without the blanks around them (the server drops only the
// leading ones), as HTTP defines a header's value.
MHD_Result collectHeader(void* cls, MHD_ValueKind, const char* key, size_t keySize, const char* value,
                         size_t valueSize) {
    std::string_view v(value ? value : "", value ? valueSize : 0);
    while (!v.empty() && (v.back() == ' ' || v.back() == '\t')) v.remove_suffix(1);
    static_cast<Headers*>(cls)->emplace_back(std::string(key, keySize), std::string(v));
    return MHD_YES;
}

MHD_Result onRequest(void* cls, MHD_Connection* connection, const char*, const char* method,
                     const char* version, const char* uploadData, size_t* uploadSize, void** context) {
    auto* state = static_cast<HttpServer::State*>(cls);
    auto* exchange = static_cast<Exchange*>(*context);
    if (!exchange) return MHD_NO;
    if (!exchange->headersRead) {
        exchange->headersRead = true;
        exchange->request.method = method;
        exchange->request.version = version;
        const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
        if (info && info->client_addr && info->client_addr->sa_family == AF_INET) {
            exchange->request.clientPort = ntohs(reinterpret_cast<const sockaddr_in*>(info->client_addr)->sin_port);
        }
        MHD_get_connection_values_n(connection, MHD_HEADER_KIND, &collectHeader, &exchange->request.headers);
        return MHD_YES;
    }
    if (*uploadSize > 0) {
        if (exchange->tooLarge) {
            *uploadSize = 0;
            return MHD_YES;
        }
        if (*uploadSize > state->limits.maxBody - exchange->request.body.size()) {
            // Answered at once; the server reads no more of it and closes
            // the connection after the answer.
            exchange->tooLarge = true;
            exchange->request.body.clear();
            exchange->request.body.shrink_to_fit();
            *uploadSize = 0;
            return state->send(connection, Answer{.status = 413, .body = "request too large"});
        }
        exchange->request.body.append(uploadData, *uploadSize);
        *uploadSize = 0;
        return MHD_YES;
    }
    if (exchange->tooLarge) return MHD_YES;
    return state->respond(connection, *exchange);
}

// Path and query reach the handler as the client sent them.
size_t keepEscaped(void*, MHD_Connection*, char* s) { return std::char_traits<char>::length(s); }

}  // namespace

std::optional<std::string> Request::header(std::string_view name) const {
    for (const auto& [n, v] : headers) {
        if (equalsNoCase(n, name)) return v;
    }
    return std::nullopt;
}

HttpServer::HttpServer(Handler handler, std::optional<TlsIdentity> tls, Limits limits)
    : state_(std::make_unique<State>()) {
    state_->handler = std::move(handler);
    state_->limits = limits;
    state_->tls = std::move(tls);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = 0;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);

    unsigned flags = MHD_USE_AUTO_INTERNAL_THREAD | MHD_ALLOW_SUSPEND_RESUME;
    MHD_OptionItem options[] = {
        {MHD_OPTION_SOCK_ADDR, 0, &address},
        {MHD_OPTION_THREAD_POOL_SIZE, kWorkers, nullptr},
        {MHD_OPTION_URI_LOG_CALLBACK, reinterpret_cast<intptr_t>(&onRequestLine), nullptr},
        {MHD_OPTION_NOTIFY_COMPLETED, reinterpret_cast<intptr_t>(&onCompleted), nullptr},
        {MHD_OPTION_UNESCAPE_CALLBACK, reinterpret_cast<intptr_t>(&keepEscaped), nullptr},
        {MHD_OPTION_CONNECTION_TIMEOUT, limits.idleSeconds, nullptr},
        {MHD_OPTION_CONNECTION_LIMIT, limits.maxConnections, nullptr},
        {MHD_OPTION_END, 0, nullptr},  // room for the certificate and key
        {MHD_OPTION_END, 0, nullptr},
        {MHD_OPTION_END, 0, nullptr},
    };
    if (state_->tls) {
        flags |= MHD_USE_TLS;
        options[7] = {MHD_OPTION_HTTPS_MEM_CERT, 0, state_->tls->certificate.data()};
        options[8] = {MHD_OPTION_HTTPS_MEM_KEY, 0, state_->tls->key.data()};
    }
    state_->daemon.reset(MHD_start_daemon(flags, 0, nullptr, nullptr, &onRequest, state_.get(), MHD_OPTION_ARRAY,
                                          options, MHD_OPTION_END));
    if (!state_->daemon) throw std::runtime_error("http server: the daemon did not start");
    const MHD_DaemonInfo* info = MHD_get_daemon_info(state_->daemon.get(), MHD_DAEMON_INFO_BIND_PORT);
    if (!info || info->port == 0) throw std::runtime_error("http server: no port");
    state_->port = info->port;
    state_->clock = std::thread([state = state_.get()] { state->runClock(); });
}

HttpServer::~HttpServer() { state_->stop(); }

uint16_t HttpServer::port() const { return state_->port; }

bool HttpServer::tls() const { return state_->tls.has_value(); }

std::string HttpServer::origin() const {
    return std::string(tls() ? "https" : "http") + "://127.0.0.1:" + std::to_string(state_->port);
}

std::string HttpServer::boundAddress() const {
    const MHD_DaemonInfo* info = MHD_get_daemon_info(state_->daemon.get(), MHD_DAEMON_INFO_LISTEN_FD);
    sockaddr_storage address{};
    socklen_t size = sizeof address;
    if (!info || ::getsockname(info->listen_fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) return {};
    if (address.ss_family != AF_INET) return "not IPv4";
    const auto& in = reinterpret_cast<const sockaddr_in&>(address);
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &in.sin_addr, text, sizeof text);
    return std::string(text) + ":" + std::to_string(ntohs(in.sin_port));
}

std::string gzip(std::string_view data) {
    z_stream z{};
    // 15 window bits plus 16: a gzip header and trailer around the deflate data.
    if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        throw std::runtime_error("http server: deflateInit2 failed");
    }
    std::string out(deflateBound(&z, static_cast<uLong>(data.size())), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    int rc = deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    if (rc != Z_STREAM_END) throw std::runtime_error("http server: deflate failed");
    return out;
}

}  // namespace vlk::portalserver
