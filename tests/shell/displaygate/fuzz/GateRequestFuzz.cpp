// Request heads come from any local program or web page: reading one must
// end in a request or nothing, and the gate must keep its promises for any
// head: nothing of the display without the token, a file only by a path of
// its page's folder (never its query), the display's socket only for a
// WebSocket of the page's own origin on a name of this computer, and every
// answer a well-formed head that carries the token only in the cookie it
// sets.
#include <cstdint>
#include <string>
#include <string_view>

#include "src/shell/displaygate/GateRequest.h"

namespace {

using namespace JUX::displaygate;

void check(bool ok) {
    if (!ok) __builtin_trap();
}

bool isLoopbackName(std::string_view host) {
    const auto colon = host.rfind(':');
    std::string_view name = host.substr(0, host.front() == '[' ? host.find(']') + 1 : colon);
    std::string lowered(name);
    for (char& c : lowered)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return lowered == "127.0.0.1" || lowered == "localhost" || lowered == "[::1]";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view head(reinterpret_cast<const char*>(data), size);
    const auto request = parseHead(head);
    if (!request) return 0;
    const Gate gate{"0123456789abcdef0123456789abcdef", 4711};
    const Verdict verdict = judge(*request, gate);
    const bool served = verdict.kind == Verdict::ServeFile || verdict.kind == Verdict::OpenSocket;
    if (verdict.kind != Verdict::Refuse) {
        check(head.find(gate.token) != std::string_view::npos);
        check(request->values("Host").size() == 1 && isLoopbackName(request->values("Host")[0]));
    }
    if (served) check(request->method == "GET");
    if (verdict.kind == Verdict::ServeFile) {
        const std::string& path = verdict.text;
        check(!path.empty() && path.front() != '/' && path.back() != '/');
        check(path.find("/.") == std::string::npos && path.front() != '.');
        check(path.find_first_of("?%#\\") == std::string::npos);
        check(request->target.compare(0, path.size() + 1, "/" + path) == 0);
        check(path != kSocketPath.substr(1));
        return 0;
    }
    if (verdict.kind == Verdict::OpenSocket) {
        const auto origins = request->values("Origin");
        check(origins.size() == 1 && origins[0] == "http://" + std::string(request->values("Host")[0]));
        check(request->target.substr(0, request->target.find('?')) == kSocketPath);
        check(verdict.text.size() == 28 && verdict.text.back() == '=');
        const std::string switched = socketHead(verdict);
        check(switched.find("\r\n\r\n") == switched.size() - 4);
        return 0;
    }
    // The gate's own answer: one head of lines without control characters,
    // the token only in the cookie it sets.
    const std::string a = answer(verdict, gate);
    const auto end = a.find("\r\n\r\n");
    check(end != std::string::npos);
    const std::string answerHead = a.substr(0, end + 2);
    for (size_t at = 0; at < answerHead.size();) {
        const auto line = answerHead.find("\r\n", at);
        check(line != std::string::npos);
        for (size_t i = at; i < line; ++i) check(static_cast<unsigned char>(answerHead[i]) >= 0x20);
        at = line + 2;
    }
    check((a.find(gate.token) != std::string::npos) == (verdict.kind == Verdict::SetCookie));
    if (verdict.kind == Verdict::SetCookie || verdict.kind == Verdict::GoTo)
        check(a.find("\r\nLocation: " + std::string(kDisplayPage) + "\r\n") != std::string::npos);
    return 0;
}
