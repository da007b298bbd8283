#include "src/shell/broadwaygate/GateRequest.h"

#include <charconv>

namespace JUX::broadwaygate {

namespace {

bool sameLetters(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// RFC 9110's token characters (header names, methods).
bool isToken(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                        std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
        if (!ok) return false;
    }
    return true;
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// The target without its "token" parameter, and that parameter's value.
std::pair<std::string, std::optional<std::string>> withoutToken(std::string_view target) {
    const auto mark = target.find('?');
    if (mark == std::string_view::npos) return {std::string(target), std::nullopt};
    std::string kept(target.substr(0, mark));
    std::string rest;
    std::optional<std::string> token;
    std::string_view query = target.substr(mark + 1);
    while (true) {
        const auto amp = query.find('&');
        const std::string_view part = query.substr(0, amp);
        if (part.substr(0, 6) == "token=") {
            token = std::string(part.substr(6));
        } else if (!part.empty()) {
            if (!rest.empty()) rest += '&';
            rest += part;
        }
        if (amp == std::string_view::npos) break;
        query.remove_prefix(amp + 1);
    }
    if (!rest.empty()) kept += "?" + rest;
    return {kept, token};
}

std::optional<std::string> cookieOf(const Request& request, std::string_view name) {
    for (std::string_view header : request.values("Cookie")) {
        while (!header.empty()) {
            const auto semicolon = header.find(';');
            const std::string_view pair = trimmed(header.substr(0, semicolon));
            const auto equals = pair.find('=');
            if (equals != std::string_view::npos && pair.substr(0, equals) == name)
                return std::string(trimmed(pair.substr(equals + 1)));
            if (semicolon == std::string_view::npos) break;
            header.remove_prefix(semicolon + 1);
        }
    }
    return std::nullopt;
}

std::string decimal(int value) {
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    return std::string(digits, end);
}

std::string plainAnswer(std::string_view status, std::string_view extra, std::string_view body) {
    return "HTTP/1.1 " + std::string(status) + "\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: " +
           decimal(int(body.size())) + "\r\nCache-Control: no-store\r\nConnection: close\r\n" + std::string(extra) +
           "\r\n" + std::string(body);
}

}  // namespace

std::vector<std::string_view> Request::values(std::string_view name) const {
    std::vector<std::string_view> out;
    for (const auto& [n, v] : headers)
        if (sameLetters(n, name)) out.push_back(v);
    return out;
}

std::optional<Request> parseHead(std::string_view head) {
    if (head.size() > kMaxHeadBytes) return std::nullopt;
    Request request;
    bool first = true, ended = false;
    while (!head.empty()) {
        const auto newline = head.find('\n');
        if (newline == std::string_view::npos) return std::nullopt;
        std::string_view line = head.substr(0, newline);
        head.remove_prefix(newline + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        for (char c : line)
            if ((static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7F) return std::nullopt;
        if (line.empty()) {
            ended = !first;
            break;
        }
        if (first) {
            first = false;
            const auto space = line.find(' ');
            const auto second = space == std::string_view::npos ? space : line.find(' ', space + 1);
            if (second == std::string_view::npos || line.find(' ', second + 1) != std::string_view::npos)
                return std::nullopt;
            request.method = std::string(line.substr(0, space));
            request.target = std::string(line.substr(space + 1, second - space - 1));
            request.version = std::string(line.substr(second + 1));
            if (!isToken(request.method) || request.target.empty() || request.target.front() != '/' ||
                (request.version != "HTTP/1.1" && request.version != "HTTP/1.0"))
                return std::nullopt;
            continue;
        }
        // A folded line (obsolete) or a header without a name is no header.
        const auto colon = line.find(':');
        if (colon == std::string_view::npos || !isToken(line.substr(0, colon))) return std::nullopt;
        request.headers.emplace_back(std::string(line.substr(0, colon)), std::string(trimmed(line.substr(colon + 1))));
    }
    if (!ended) return std::nullopt;
    return request;
}

std::string Gate::origin() const { return "http://127.0.0.1:" + decimal(port); }

std::string Gate::cookieName() const { return "JUXBroadway" + decimal(port); }

bool sameSecret(std::string_view a, std::string_view b) {
    if (a.size() != b.size() || a.empty()) return false;
    unsigned char differ = 0;
    for (std::size_t i = 0; i < a.size(); ++i) differ |= static_cast<unsigned char>(a[i] ^ b[i]);
    return differ == 0;
}

Verdict judge(const Request& request, const Gate& gate) {
    const auto [target, tokenInAddress] = withoutToken(request.target);
    const auto cookie = cookieOf(request, gate.cookieName());
    const bool allowed = (tokenInAddress && sameSecret(*tokenInAddress, gate.token)) ||
                         (cookie && sameSecret(*cookie, gate.token));
    if (!allowed) return {Verdict::Refuse, {}};
    if (request.method != "GET") return {Verdict::NotAllowed, {}};
    bool socket = false;
    for (std::string_view upgrade : request.values("Upgrade"))
        if (sameLetters(trimmed(upgrade), "websocket")) socket = true;
    if (socket) {
        // A page of another site may open a WebSocket to any address, and
        // the browser sends this one's cookie with it: only the gate's own
        // page may.
        const auto origins = request.values("Origin");
        if (origins.size() != 1 || origins[0] != gate.origin()) return {Verdict::Refuse, {}};
    } else if (tokenInAddress) {
        return {Verdict::SetCookie, target};
    }
    std::string head = request.method + " " + target + " " + request.version + "\r\n";
    for (const auto& [name, value] : request.headers) {
        if (sameLetters(name, "Cookie") || (!socket && (sameLetters(name, "Connection") || sameLetters(name, "Keep-Alive"))))
            continue;
        head += name + ": " + value + "\r\n";
    }
    if (!socket) head += "Connection: close\r\n";
    head += "\r\n";
    return {socket ? Verdict::ForwardSocket : Verdict::Forward, head};
}

std::string answer(const Verdict& verdict, const Gate& gate) {
    switch (verdict.kind) {
    case Verdict::SetCookie:
        return "HTTP/1.1 303 See Other\r\nLocation: " + verdict.text + "\r\nSet-Cookie: " + gate.cookieName() + "=" +
               gate.token +
               "; Path=/; HttpOnly; SameSite=Strict\r\nCache-Control: no-store\r\nReferrer-Policy: no-referrer\r\n"
               "Content-Length: 0\r\nConnection: close\r\n\r\n";
    case Verdict::BadRequest:
        return plainAnswer("400 Bad Request", "", "Bad request.\n");
    case Verdict::NotAllowed:
        return plainAnswer("405 Method Not Allowed", "Allow: GET\r\n", "Only GET.\n");
    case Verdict::Refuse:
        return plainAnswer("403 Forbidden", "",
                           "Forbidden: open the address that scripts/run.sh printed, with its token.\n");
    case Verdict::Forward:
    case Verdict::ForwardSocket:
        break;
    }
    return {};
}

}  // namespace JUX::broadwaygate
