#pragma once
// What the Broadway gate does with one request: the head a browser sent is
// read and judged against the gate's token and address, and only a request
// that carries the token (in the address once, then in a cookie) is passed
// to the display server; a WebSocket also needs the gate's own address as
// its Origin.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace JUX::broadwaygate {

// A request head is refused past this size; the display server's requests
// are a few hundred bytes.
inline constexpr std::size_t kMaxHeadBytes = 16 * 1024;

struct Request {
    std::string method, target, version;
    std::vector<std::pair<std::string, std::string>> headers;  // in order, values trimmed

    // The values of every header of the name (any case).
    std::vector<std::string_view> values(std::string_view name) const;
};

// The request line and headers of a head that ends with its blank line
// (CR LF, or LF alone); nothing for a head that is no HTTP/1.x request or
// holds a control character.
std::optional<Request> parseHead(std::string_view head);

// The gate's own address: http://127.0.0.1:<port>, and the token the
// address run.sh prints carries.
struct Gate {
    std::string token;
    int port = 0;

    std::string origin() const;
    // Named by the port: two gates of one browser keep apart (a cookie of
    // 127.0.0.1 goes to every port of it).
    std::string cookieName() const;
};

struct Verdict {
    enum Kind {
        Refuse,          // 403, nothing reaches the display server
        BadRequest,      // 400
        NotAllowed,      // 405: the display server's pages are only read
        SetCookie,       // 303 to the address without the token, the token in a cookie
        Forward,         // the head (as given) goes to the display server, its answer comes back
        ForwardSocket,   // the same, then the WebSocket's bytes both ways
    };
    Kind kind = Refuse;
    // Forward and ForwardSocket: the head for the display server (the
    // cookie taken out; a plain request with "Connection: close", so that
    // a second request never follows on the checked one). SetCookie: the
    // address to go to.
    std::string text;
};

Verdict judge(const Request& request, const Gate& gate);

// The gate's answers that do not come from the display server.
std::string answer(const Verdict& verdict, const Gate& gate);

// Equal texts, in a time that does not tell where they differ.
bool sameSecret(std::string_view a, std::string_view b);

}  // namespace JUX::broadwaygate
