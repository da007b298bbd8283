// The program JUXDisplayGate: the one TCP listener of the display that
// scripts/run.sh starts on a machine without a screen. The X server with
// VNC built in serves VNC only on a Unix socket in the user's runtime
// folder (mode 0600, folder 0700); this gate listens on 127.0.0.1 at a
// free port, serves noVNC's page and files only to requests that carry its
// random token (in the address it prints, then in a cookie), and relays the
// page's WebSocket (RFC 6455) to the VNC socket itself, only for the
// display's own page.
//
//   JUXDisplayGate <the display's VNC socket> <noVNC's folder>
//
// Writes one line, the address to open ("http://127.0.0.1:<port>/?token=
// <hex>"), to standard output and serves until it is ended (or its parent
// ends). Exit status 2: it cannot serve (the reason on standard error); 3:
// a display already listens on that socket (another session of the same
// user). A socket file that nothing listens on any more is removed.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <climits>
#include <cstring>
#include <list>
#include <mutex>
#include <string>
#include <thread>

#include "src/shell/displaygate/DisplayPage.h"
#include "src/shell/displaygate/GateRequest.h"
#include "src/shell/displaygate/SocketFrames.h"

namespace {

using namespace JUX::displaygate;
using Clock = std::chrono::steady_clock;

// A connection that has not shown the token must send its request line
// within this time and its whole head within the next: another user of
// the machine cannot hold the gate with idle connections.
constexpr int kRequestLineMs = 1500;
constexpr int kHeadMs = 5000;
// Connections still reading their head; past this the oldest is dropped.
constexpr std::size_t kMaxWaiting = 128;
// Connections that showed the token (files, the display's socket), counted
// apart, so that others' connections never take their places.
constexpr int kMaxPassed = 64;
// The page's largest file is a few hundred KiB.
constexpr off_t kMaxFileBytes = 16 * 1024 * 1024;

void complain(const std::string& text) {
    const std::string line = "JUXDisplayGate: " + text + "\n";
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

// The connections still reading their heads, oldest first. A connection's
// thread takes itself out before it closes its descriptor, so a descriptor
// found here is open, and shutting it down ends that thread's wait.
class Waiting {
public:
    void add(int fd) {
        std::lock_guard lock(mutex_);
        if (fds_.size() >= kMaxWaiting) {
            ::shutdown(fds_.front(), SHUT_RDWR);
            fds_.pop_front();
        }
        fds_.push_back(fd);
    }
    void remove(int fd) {
        std::lock_guard lock(mutex_);
        fds_.remove(fd);
    }

private:
    std::mutex mutex_;
    std::list<int> fds_;
};

Waiting waiting;
std::mutex passedMutex;
int passed = 0;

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

// The request head (up to its blank line) and whatever came after it,
// within the times above.
bool readHead(int fd, std::string& head, std::string& after) {
    const auto start = Clock::now();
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
        const bool lineRead = buffer.find('\n') != std::string::npos;
        const auto end = start + std::chrono::milliseconds(lineRead ? kHeadMs : kRequestLineMs);
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
        pollfd p{fd, POLLIN, 0};
        if (left <= 0 || ::poll(&p, 1, int(left)) <= 0) return false;
        char chunk[4096];
        const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n <= 0) return false;
        buffer.append(chunk, std::size_t(n));
    }
}

struct Folder {
    std::string real;  // the page folder's real path
};

// A file of the page's folder, whose real place (links followed) lies in
// that folder; nothing for anything else.
bool readPageFile(const Folder& folder, const std::string& path, std::string& body, std::string& realName) {
    char resolved[PATH_MAX];
    const std::string full = folder.real + "/" + path;
    if (!::realpath(full.c_str(), resolved)) return false;
    const std::string real = resolved;
    if (real.compare(0, folder.real.size() + 1, folder.real + "/") != 0) return false;
    // Without blocking: a FIFO would hang the thread.
    Descriptor file(::open(resolved, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    struct stat info {};
    if (file.fd < 0 || ::fstat(file.fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > kMaxFileBytes)
        return false;
    body.resize(std::size_t(info.st_size));
    std::size_t got = 0;
    while (got < body.size()) {
        const ssize_t n = ::read(file.fd, body.data() + got, body.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        got += std::size_t(n);
    }
    realName = real.substr(real.rfind('/') + 1);
    return true;
}

void serveFile(int client, const Folder& folder, const std::string& path, const Gate& gate) {
    std::string body, name;
    if (path == kModulePath) {
        body = displayModule();
    } else if (!readPageFile(folder, path, body, name)) {
        sendAll(client, answer({Verdict::NotFound, {}}, gate));
        return;
    } else if (name == "vnc.html") {
        body = withDisplayModule(std::move(body));
    }
    if (sendAll(client, fileHead(path, body.size()))) sendAll(client, body);
}

// Relays the browser's WebSocket to the display's VNC socket and back.
void relay(int client, const sockaddr_un& display, const Verdict& verdict, const std::string& after) {
    Descriptor vnc(connectTo(display));
    if (vnc.fd < 0) {
        sendAll(client, "HTTP/1.1 502 Bad Gateway\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: 27\r\n"
                        "Connection: close\r\n\r\nThe display is not running.");
        return;
    }
    limitSends(vnc.fd);
    if (!sendAll(client, socketHead(verdict))) return;
    FrameReader reader;
    const auto fromBrowser = [&](std::string_view bytes) {
        FrameReader::Output out;
        reader.read(bytes, out);
        if (!out.data.empty() && !sendAll(vnc.fd, out.data)) return false;
        if (!out.replies.empty() && !sendAll(client, out.replies)) return false;
        return !out.ended;
    };
    if (!after.empty() && !fromBrowser(after)) return;
    std::string chunk(65536, '\0');
    for (;;) {
        pollfd p[2] = {{client, POLLIN, 0}, {vnc.fd, POLLIN, 0}};
        if (::poll(p, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (p[0].revents) {
            const ssize_t n = ::recv(client, chunk.data(), chunk.size(), 0);
            if (n <= 0 || !fromBrowser(std::string_view(chunk.data(), std::size_t(n)))) return;
        }
        if (p[1].revents) {
            const ssize_t n = ::recv(vnc.fd, chunk.data(), chunk.size(), 0);
            if (n <= 0) {
                sendAll(client, closeFrame(kCloseNormal));
                return;
            }
            if (!sendAll(client, binaryFrame(std::string_view(chunk.data(), std::size_t(n))))) return;
        }
    }
}

void serve(int clientFd, const Gate& gate, const Folder& folder, const sockaddr_un& display) {
    std::string head, after;
    const bool read = readHead(clientFd, head, after);
    // Out of the waiting ones before anything can close the descriptor.
    waiting.remove(clientFd);
    Descriptor client(clientFd);
    limitSends(client.fd);
    if (!read) {
        sendAll(client.fd, answer({Verdict::BadRequest, "No request in time.\n"}, gate));
        return;
    }
    const auto request = parseHead(head);
    const Verdict verdict = request ? judge(*request, gate) : Verdict{Verdict::BadRequest, {}};
    if (verdict.kind != Verdict::ServeFile && verdict.kind != Verdict::OpenSocket) {
        sendAll(client.fd, answer(verdict, gate));
        return;
    }
    {
        std::lock_guard lock(passedMutex);
        if (passed >= kMaxPassed) {
            sendAll(client.fd, "HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            return;
        }
        ++passed;
    }
    if (verdict.kind == Verdict::ServeFile) serveFile(client.fd, folder, verdict.text, gate);
    else relay(client.fd, display, verdict, after);
    std::lock_guard lock(passedMutex);
    --passed;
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
    if (argc != 3) {
        complain("usage: JUXDisplayGate <the display's VNC socket> <noVNC's folder>");
        return 2;
    }
    ::signal(SIGPIPE, SIG_IGN);
    // Ends with the session that started it (run.sh), however that ends:
    // no listener is left behind.
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);

    const std::string path = argv[1];
    sockaddr_un display;
    if (!fillSocketAddress(path, display)) {
        complain(path + " is too long a path for a socket; set VLK_RUNTIME_DIR to a shorter folder");
        return 2;
    }
    Folder folder;
    char resolved[PATH_MAX];
    if (!::realpath(argv[2], resolved) || ::access((std::string(resolved) + "/vnc.html").c_str(), R_OK) != 0) {
        complain(std::string("noVNC's page is not in ") + argv[2] + " (package novnc)");
        return 2;
    }
    folder.real = resolved;
    struct stat info;
    if (::lstat(path.c_str(), &info) == 0) {
        if (!S_ISSOCK(info.st_mode)) {
            complain(path + " is no socket");
            return 2;
        }
        if (const int probe = connectTo(display); probe >= 0) {
            ::close(probe);
            complain("a display already listens on " + path);
            return 3;
        }
        // Left by a display that was killed.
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
        ::listen(listener, 128) != 0 || ::getsockname(listener, reinterpret_cast<sockaddr*>(&local), &size) != 0) {
        complain(std::string("cannot listen on 127.0.0.1: ") + std::strerror(errno));
        return 2;
    }
    gate.port = ntohs(local.sin_port);
    char port[8];
    const std::string line = "http://127.0.0.1:" + std::string(port, std::to_chars(port, port + sizeof port, gate.port).ptr) +
                             "/?token=" + gate.token + "\n";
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
        waiting.add(fd);
        std::thread([fd, gate, folder, display] { serve(fd, gate, folder, display); }).detach();
    }
}
