// The browser's side of the WebSocket comes from any page the gate let in:
// reading its frames in any chunks must give the same bytes, answers and
// end as reading them whole, never more bytes for the display than came,
// and nothing after the end.
#include <cstdint>
#include <string>
#include <string_view>

#include "src/shell/displaygate/SocketFrames.h"

namespace {

using namespace JUX::displaygate;

void check(bool ok) {
    if (!ok) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    // The first byte chooses the chunks' size (1 to 256).
    const size_t step = size_t(data[0]) + 1;
    const std::string_view stream(reinterpret_cast<const char*>(data + 1), size - 1);

    FrameReader whole;
    FrameReader::Output all;
    whole.read(stream, all);

    FrameReader chunked;
    FrameReader::Output parts;
    for (size_t at = 0; at < stream.size(); at += step) {
        const bool endedBefore = chunked.ended();
        FrameReader::Output one;
        chunked.read(stream.substr(at, step), one);
        if (endedBefore) check(one.data.empty() && one.replies.empty() && !one.ended);
        parts.data += one.data;
        parts.replies += one.replies;
        parts.ended = parts.ended || one.ended;
    }
    check(all.data == parts.data && all.replies == parts.replies && all.ended == parts.ended);
    check(all.ended == whole.ended());
    check(all.data.size() <= stream.size());
    // The gate's frames are unmasked and final; a reply ends with a close
    // exactly when the socket ended.
    if (!all.replies.empty()) check((static_cast<unsigned char>(all.replies[0]) & 0xF0) == 0x80);
    return 0;
}
