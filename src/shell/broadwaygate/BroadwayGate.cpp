// The program JUXBroadwayGate: the one TCP listener of a Broadway session
// that scripts/run.sh starts. GTK's display server listens only on a Unix
// socket in the user's runtime folder (mode 0700); this gate listens on
// 127.0.0.1 at a free port, passes on only requests that carry its random
// token (in the address it prints, then in a cookie) and only WebSockets
// whose Origin is its own address, so that no page of another site can
// watch or drive the program.
//
//   JUXBroadwayGate <the display server's socket>
//
// Writes one line, the address to open ("http://127.0.0.1:<port>/?token=
// <hex>"), to standard output and serves until it is ended (or its parent
// ends). Exit status 2: it cannot serve (the reason on standard error); 3:
// a display server already listens on that socket (another session of the
// same user). A socket file that nothing listens on any more is removed.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "src/shell/broadwaygate/GateRequest.h"

namespace {

using namespace JUX::broadwaygate;
using Clock = std::chrono::steady_clock;

constexpr int kHeadLimitMs = 10000;
// A plain answer of the display server that stalls this long is given up.
constexpr int kAnswerIdleMs = 30000;
constexpr int kMaxConnections = 64;

std::atomic<int> connections{0};

void complain(const std::string& text) {
    const std::string line = "JUXBroadwayGate: " + text + "\n";
    [[maybe_unused]] const auto written = ::write(STDERR_FILENO, line.data(), line.size());
}

// Closes its descriptor at the end of the scope.
struct Descriptor {
    int fd = -1;
    explicit Descriptor(int f) : fd(f) {}
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
};

bool sendAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= std::size_t(n);
    }
    return true;
}
bool sendAll(int fd, const std::string& text) { return sendAll(fd, text.data(), text.size()); }

void limitSends(int fd) {
    const timeval limit{10, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
}

bool fillSocketAddress(const std::string& path, sockaddr_un& address) {
    address = {};
    address.sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, path.data(), path.size());
    return true;
}

int connectTo(const sockaddr_un& address) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

// The request head (up to its blank line) and whatever came after it.
bool readHead(int fd, std::string& head, std::string& after) {
    const auto end = Clock::now() + std::chrono::milliseconds(kHeadLimitMs);
    std::string buffer;
    for (;;) {
        for (const char* blank : {"\r\n\r\n", "\n\n"}) {
            const auto at = buffer.find(blank);
            if (at != std::string::npos) {
                const std::size_t size = at + std::strlen(blank);
                head = buffer.substr(0, size);
                after = buffer.substr(size);
                return true;
            }
        }
        if (buffer.size() > kMaxHeadBytes) return false;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
        pollfd p{fd, POLLIN, 0};
        if (left <= 0 || ::poll(&p, 1, int(left)) <= 0) return false;
        char chunk[4096];
        const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n <= 0) return false;
        buffer.append(chunk, std::size_t(n));
    }
}

// Copies what from sends to to until from ends; false when to fails.
bool pass(int from, int to, bool& ended) {
    char chunk[65536];
    const ssize_t n = ::recv(from, chunk, sizeof chunk, 0);
    if (n <= 0) {
        ended = true;
        return true;
    }
    return sendAll(to, chunk, std::size_t(n));
}

void serve(int clientFd, const Gate& gate, const sockaddr_un& server) {
    Descriptor client(clientFd);
    limitSends(client.fd);
    std::string head, after;
    if (!readHead(client.fd, head, after)) {
        sendAll(client.fd, answer({Verdict::BadRequest, {}}, gate));
        return;
    }
    const auto request = parseHead(head);
    const Verdict verdict = request ? judge(*request, gate) : Verdict{Verdict::BadRequest, {}};
    if (verdict.kind != Verdict::Forward && verdict.kind != Verdict::ForwardSocket) {
        sendAll(client.fd, answer(verdict, gate));
        return;
    }
    Descriptor display(connectTo(server));
    if (display.fd < 0) {
        sendAll(client.fd, "HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        return;
    }
    limitSends(display.fd);
    if (!sendAll(display.fd, verdict.text)) return;
    if (verdict.kind == Verdict::Forward) {
        // Only the display server's answer: nothing more of the client's
        // goes on, so no request passes unchecked behind the checked one.
        for (bool ended = false; !ended;) {
            pollfd p{display.fd, POLLIN, 0};
            if (::poll(&p, 1, kAnswerIdleMs) <= 0 || !pass(display.fd, client.fd, ended)) return;
        }
        return;
    }
    if (!after.empty() && !sendAll(display.fd, after)) return;
    for (;;) {
        pollfd p[2] = {{client.fd, POLLIN, 0}, {display.fd, POLLIN, 0}};
        if (::poll(p, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        bool ended = false;
        if (p[0].revents && (!pass(client.fd, display.fd, ended) || ended)) return;
        if (p[1].revents && (!pass(display.fd, client.fd, ended) || ended)) return;
    }
}

std::string newToken() {
    unsigned char bytes[16];
    for (std::size_t got = 0; got < sizeof bytes;) {
        const ssize_t n = ::getrandom(bytes + got, sizeof bytes - got, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return {};
        got += std::size_t(n);
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string token;
    for (unsigned char b : bytes) {
        token += kHex[b >> 4];
        token += kHex[b & 15];
    }
    return token;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        complain("usage: JUXBroadwayGate <the display server's socket>");
        return 2;
    }
    ::signal(SIGPIPE, SIG_IGN);
    // Ends with the session that started it (run.sh), however that ends:
    // no listener is left behind.
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);

    const std::string path = argv[1];
    sockaddr_un server;
    if (!fillSocketAddress(path, server)) {
        complain(path + " is too long a path for a socket; set VLK_RUNTIME_DIR to a shorter folder");
        return 2;
    }
    struct stat info;
    if (::lstat(path.c_str(), &info) == 0) {
        if (!S_ISSOCK(info.st_mode)) {
            complain(path + " is no socket");
            return 2;
        }
        if (const int probe = connectTo(server); probe >= 0) {
            ::close(probe);
            complain("a display server already listens on " + path);
            return 3;
        }
        // Left by a display server that was killed.
        if (errno != ECONNREFUSED || ::unlink(path.c_str()) != 0) {
            complain("cannot use " + path + ": " + std::strerror(errno));
            return 2;
        }
    }

    Gate gate;
    gate.token = newToken();
    if (gate.token.empty()) {
        complain("no random token");
        return 2;
    }
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof local;
    if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
        ::listen(listener, 64) != 0 || ::getsockname(listener, reinterpret_cast<sockaddr*>(&local), &size) != 0) {
        complain(std::string("cannot listen on 127.0.0.1: ") + std::strerror(errno));
        return 2;
    }
    gate.port = ntohs(local.sin_port);
    const std::string line = gate.origin() + "/?token=" + gate.token + "\n";
    if (::write(STDOUT_FILENO, line.data(), line.size()) != ssize_t(line.size())) {
        complain("cannot write the address");
        return 2;
    }

    for (;;) {
        const int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED || errno == EMFILE || errno == ENFILE) {
                if (errno == EMFILE || errno == ENFILE) ::usleep(100000);
                continue;
            }
            complain(std::string("accept: ") + std::strerror(errno));
            return 2;
        }
        if (connections.load() >= kMaxConnections) {
            ::close(fd);
            continue;
        }
        ++connections;
        std::thread([fd, gate, server] {
            serve(fd, gate, server);
            --connections;
        }).detach();
    }
}
