#pragma once
// What the display gate does with one request: the head a browser sent is
// read and judged against the gate's token and the address the browser
// used. Only a request that carries the token (in the address once, then
// in a cookie) gets the display's page and files, and the display's
// WebSocket opens only from that page's own origin.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace JUX::displaygate {

// A request head is refused past this size; the browser's are a few
// hundred bytes.
inline constexpr std::size_t kMaxHeadBytes = 16 * 1024;

// The path of the display's WebSocket (noVNC's own default), and the page
// that shows the display, with noVNC's settings: connect at once, ask the
// display for the browser's size, connect again after a break.
inline constexpr std::string_view kSocketPath = "/websockify";
inline constexpr std::string_view kDisplayPage = "/vnc.html?autoconnect=true&resize=remote&reconnect=true&path=websockify";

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

// The gate's token (the address run.sh prints carries it) and the port it
// listens on.
struct Gate {
    std::string token;
    int port = 0;

    // Named by the gate's port: two gates of one browser keep apart (a
    // cookie of a host goes to every port of it, and through a tunnel the
    // browser's port is another).
    std::string cookieName() const;
};

struct Verdict {
    enum Kind {
        Refuse,      // 403: no token, or a socket from another origin
        BadRequest,  // 400
        NotAllowed,  // 405: the display's files are only read
        NotFound,    // 404
        SetCookie,   // 303 to the display's page, the token in a cookie
        GoTo,        // 303 to the display's page
        ServeFile,   // a file of the display's page
        OpenSocket,  // 101: the display's WebSocket
    };
    Kind kind = Refuse;
    // Refuse, BadRequest: why, for the person who opened it. ServeFile: the
    // file's path below the page's folder (no query, no "..", never
    // absolute). OpenSocket: the Sec-WebSocket-Accept value.
    std::string text;
};

Verdict judge(const Request& request, const Gate& gate);

// The gate's answers that are no file and no socket; a file's head; the
// switch to the WebSocket.
std::string answer(const Verdict& verdict, const Gate& gate);
std::string fileHead(std::string_view path, std::size_t size);
std::string socketHead(const Verdict& verdict);

// Equal texts, in a time that does not tell where they differ.
bool sameSecret(std::string_view a, std::string_view b);

}  // namespace JUX::displaygate
