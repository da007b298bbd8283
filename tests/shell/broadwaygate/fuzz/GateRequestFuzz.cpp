// Request heads come from any local program or web page: reading one must
// end in a request or nothing, and the gate must keep its promises for any
// head: nothing goes on to the display server without the token, neither
// the token's parameter nor the cookie goes on, a WebSocket goes on only
// from the gate's own origin, and what goes on is itself one well-formed
// request head.
#include <cstdint>
#include <string>
#include <string_view>

#include "src/shell/broadwaygate/GateRequest.h"

namespace {

using namespace JUX::broadwaygate;

void check(bool ok) {
    if (!ok) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view head(reinterpret_cast<const char*>(data), size);
    const auto request = parseHead(head);
    if (!request) return 0;
    const Gate gate{"0123456789abcdef0123456789abcdef", 4711};
    const Verdict verdict = judge(*request, gate);
    if (verdict.kind != Verdict::Forward && verdict.kind != Verdict::ForwardSocket) {
        check(!answer(verdict, gate).empty());
        return 0;
    }
    check(head.find(gate.token) != std::string_view::npos);
    const auto passed = parseHead(verdict.text);
    check(passed.has_value());
    check(passed->values("Cookie").empty());
    check(passed->target.find("?token=") == std::string::npos && passed->target.find("&token=") == std::string::npos);
    check(passed->method == "GET");
    if (verdict.kind == Verdict::ForwardSocket) {
        const auto origins = request->values("Origin");
        check(origins.size() == 1 && origins[0] == gate.origin());
    } else {
        check(passed->values("Connection").size() == 1 && passed->values("Connection")[0] == "close");
    }
    return 0;
}
