#pragma once
// The WebSocket's framing (RFC 6455) between the browser and the display:
// the browser's frames are read as they arrive, their bytes go on to the
// display's VNC socket, and the display's bytes go back as binary frames.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace JUX::displaygate {

// Close codes of RFC 6455, section 7.4.1.
inline constexpr std::uint16_t kCloseNormal = 1000;
inline constexpr std::uint16_t kCloseProtocolError = 1002;
inline constexpr std::uint16_t kCloseUnsupportedData = 1003;

// Reads the browser's frames from a stream of any chunks: the bytes of its
// binary messages (masked, as a browser must send them), answers to its
// pings, and its close. Text messages, frames without a mask, reserved
// bits or opcodes and broken fragmentation end the socket.
class FrameReader {
public:
    struct Output {
        std::string data;     // the messages' bytes, for the display
        std::string replies;  // frames for the browser (pongs, the close)
        bool ended = false;   // the socket is over: send replies, then close
    };

    // Reads a chunk; after the end nothing more is read.
    void read(std::string_view chunk, Output& out);
    bool ended() const { return ended_; }

private:
    void fail(std::uint16_t code, Output& out);
    void finishControl(Output& out);

    enum class Part { Head, Length, Mask, Payload };
    Part part_ = Part::Head;
    unsigned char head_[2] = {};
    std::size_t headGot_ = 0;
    unsigned char extra_[8] = {};
    std::size_t extraNeed_ = 0, extraGot_ = 0;
    unsigned char mask_[4] = {};
    std::size_t maskGot_ = 0;
    std::uint64_t left_ = 0, offset_ = 0;
    int opcode_ = 0;
    bool final_ = false;
    bool inMessage_ = false;  // a fragmented data message goes on
    std::string control_;
    bool ended_ = false;
};

// One unmasked frame of the server's, final.
std::string serverFrame(int opcode, std::string_view payload);
inline std::string binaryFrame(std::string_view payload) { return serverFrame(2, payload); }
std::string closeFrame(std::uint16_t code);

}  // namespace JUX::displaygate
