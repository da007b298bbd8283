#pragma once
// The framed messages between the program and the browser's web-process
// extension, over one Unix stream socket per web process. A frame is a
// 32-bit length, then the kind, a sequence number and text fields, each
// with its own 32-bit length. Both sides compile this file; it uses nothing
// but the C library, because the extension must not link the program's
// libraries.
#include <cstdint>
#include <string>
#include <vector>

namespace vlkwire {

enum Kind : uint8_t {
    Page = 1,     // ext: this process serves page <id>
    Frame = 2,    // ext: page, frame, address, "1" for the main frame
    Command = 3,  // ext: page, frame, frame address, the "command:" address clicked
    Request = 4,  // program: page, frame ("0" the main one), request text
    Answer = 5,   // either side: the answer to the message of the same sequence
    Call = 6,     // ext: page, frame, frame address, object, member, arguments...
    Allow = 7,    // ext: may the page at <address> have the page object? answered "1" or "0"
    FormPost = 8, // ext: page, frame, frame address, the form's encoding type, its fields form-encoded
};

struct Message {
    uint8_t kind = 0;
    uint32_t seq = 0;
    std::vector<std::string> fields;
};

// No frame or field may be larger: a peer that claims more is cut off.
constexpr uint32_t MaxFrame = 64u << 20;

std::string encode(const Message& m);

// Collects bytes as they come and hands out whole messages.
class Reader {
public:
    void feed(const char* data, size_t size) { buffer_.append(data, size); }
    // False when no whole message is there yet; bad is set for a frame
    // that breaks the format.
    bool next(Message* out);
    bool bad() const { return bad_; }

private:
    std::string buffer_;
    bool bad_ = false;
};

// Whether the frame stays within MaxFrame: a larger one would cut the
// receiver's whole link, so it is never sent.
bool fits(const Message& m);

// Writes the whole frame, waiting while the socket is full (at most limitMs
// in all, or without limit when negative); false when the peer is gone, the
// limit passed or the frame does not fit.
bool send(int fd, const Message& m, int limitMs = -1);

// Reads what the socket holds into the reader without waiting (or waiting
// for some bytes, with block); false at the peer's end or an error.
bool receive(int fd, Reader& reader, bool block);

// Ids in the fields of a frame: decimal text both ways (0 for a text that
// is none).
std::string number(uint64_t v);
uint64_t idOf(const std::string& text);

}  // namespace vlkwire
