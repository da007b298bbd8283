#include "src/shell/displaygate/SocketFrames.h"

namespace JUX::displaygate {

namespace {

constexpr int kContinuation = 0x0, kText = 0x1, kBinary = 0x2, kClose = 0x8, kPing = 0x9, kPong = 0xA;

bool isControl(int opcode) { return opcode >= 0x8; }

}  // namespace

std::string serverFrame(int opcode, std::string_view payload) {
    std::string frame;
    frame += char(0x80 | (opcode & 0x0F));
    const std::uint64_t size = payload.size();
    if (size < 126) {
        frame += char(size);
    } else if (size <= 0xFFFF) {
        frame += char(126);
        frame += char(size >> 8);
        frame += char(size & 0xFF);
    } else {
        frame += char(127);
        for (int shift = 56; shift >= 0; shift -= 8) frame += char((size >> shift) & 0xFF);
    }
    frame.append(payload);
    return frame;
}

std::string closeFrame(std::uint16_t code) {
    const char payload[2] = {char(code >> 8), char(code & 0xFF)};
    return serverFrame(kClose, std::string_view(payload, 2));
}

void FrameReader::fail(std::uint16_t code, Output& out) {
    out.replies += closeFrame(code);
    out.ended = true;
    ended_ = true;
}

void FrameReader::finishControl(Output& out) {
    if (opcode_ == kPing) {
        out.replies += serverFrame(kPong, control_);
    } else if (opcode_ == kClose) {
        // The browser's code comes back (RFC 6455, 5.5.1); a close without
        // one is answered with none.
        const std::uint16_t code =
            control_.size() >= 2 ? std::uint16_t((std::uint8_t(control_[0]) << 8) | std::uint8_t(control_[1])) : 0;
        // Codes a close may carry (RFC 6455, 7.4): the protocol's own but
        // those never sent, and the ones of applications.
        const bool sendable = (code >= 1000 && code <= 1014 && code != 1004 && code != 1005 && code != 1006) ||
                              (code >= 3000 && code <= 4999);
        if (control_.size() == 1 || (control_.size() >= 2 && !sendable)) {
            fail(kCloseProtocolError, out);
            return;
        }
        out.replies += code ? closeFrame(code) : serverFrame(kClose, {});
        out.ended = true;
        ended_ = true;
    }
    control_.clear();
}

void FrameReader::read(std::string_view chunk, Output& out) {
    std::size_t at = 0;
    while (!ended_ && at < chunk.size()) {
        switch (part_) {
        case Part::Head: {
            head_[headGot_++] = static_cast<unsigned char>(chunk[at++]);
            if (headGot_ < 2) break;
            headGot_ = 0;
            final_ = (head_[0] & 0x80) != 0;
            opcode_ = head_[0] & 0x0F;
            const bool masked = (head_[1] & 0x80) != 0;
            const unsigned length = head_[1] & 0x7F;
            if ((head_[0] & 0x70) != 0 || !masked) return fail(kCloseProtocolError, out);
            if (opcode_ == kText) return fail(kCloseUnsupportedData, out);
            if (opcode_ != kContinuation && opcode_ != kBinary && opcode_ != kClose && opcode_ != kPing &&
                opcode_ != kPong)
                return fail(kCloseProtocolError, out);
            if (isControl(opcode_) && (!final_ || length > 125)) return fail(kCloseProtocolError, out);
            if (opcode_ == kContinuation && !inMessage_) return fail(kCloseProtocolError, out);
            if (opcode_ == kBinary && inMessage_) return fail(kCloseProtocolError, out);
            extraNeed_ = length == 126 ? 2 : length == 127 ? 8 : 0;
            extraGot_ = 0;
            left_ = length < 126 ? length : 0;
            part_ = extraNeed_ ? Part::Length : Part::Mask;
            break;
        }
        case Part::Length:
            extra_[extraGot_++] = static_cast<unsigned char>(chunk[at++]);
            if (extraGot_ < extraNeed_) break;
            left_ = 0;
            for (std::size_t i = 0; i < extraNeed_; ++i) left_ = (left_ << 8) | extra_[i];
            // The most significant bit of a 64-bit length must be 0.
            if (extraNeed_ == 8 && (extra_[0] & 0x80)) return fail(kCloseProtocolError, out);
            part_ = Part::Mask;
            break;
        case Part::Mask:
            mask_[maskGot_++] = static_cast<unsigned char>(chunk[at++]);
            if (maskGot_ < 4) break;
            maskGot_ = 0;
            offset_ = 0;
            part_ = Part::Payload;
            break;
        case Part::Payload: {
            const std::size_t take = std::size_t(std::min<std::uint64_t>(left_, chunk.size() - at));
            std::string& into = isControl(opcode_) ? control_ : out.data;
            for (std::size_t i = 0; i < take; ++i, ++offset_)
                into += char(static_cast<unsigned char>(chunk[at + i]) ^ mask_[offset_ & 3]);
            at += take;
            left_ -= take;
            break;
        }
        }
        // A frame whose payload is complete (also an empty one) ends here.
        if (part_ == Part::Payload && left_ == 0) {
            part_ = Part::Head;
            if (isControl(opcode_)) finishControl(out);
            else inMessage_ = !final_;
        }
    }
}

}  // namespace JUX::displaygate
