#pragma once
// The per-user channel between starts of one program: a runtime folder only
// the user can enter, an exclusive lock that marks the running instance, and
// a local stream socket on which that instance receives requests from later
// starts. Requests are answered on the thread that started the receiver
// (through a hidden window of the window core), so a request runs where a
// window message would; the sender waits for each reply.
//
// A frame is "VLK1", its kind and its body length (32 bits each, little
// endian; at most 16 MiB), then the body. A reply is a frame of the same kind.
// Each peer has a connection of its own, which it may keep open between
// requests; the receiver answers one request at a time per connection.
#include "platform/base/Api.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

PLATFORM_API_BEGIN

namespace platform::ipc {

inline constexpr uint32_t kMaxFrameBody = 16u << 20;
// Waits without a limit (Connection::call).
inline constexpr uint32_t kNoLimit = 0xFFFFFFFFu;

struct Frame {
    uint32_t kind = 0;
    std::string body;
};

// The user's runtime folder: $VLK_RUNTIME_DIR, else $XDG_RUNTIME_DIR/veltmark,
// else ".cache/veltmark/run" in the user's home (never the shared temporary
// folder, where another user could make it first); made with mode 0700 when
// it is missing. A link, a folder of another owner or one that the group or
// others may enter is refused, and so is a folder whose path leaves the
// socket's name more than 107 bytes (the message names VLK_RUNTIME_DIR): the
// answer is empty and why says what was wrong.
std::filesystem::path runtimeFolder(std::string* why = nullptr);

// An exclusive lock on a file of the runtime folder, held while the object
// lives; the kernel drops it when the process ends, however it ends. The
// holder removes the file as it lets go (RunFiles.h), and a start counts
// only a lock on the file the folder names. The descriptor is not inherited
// by started programs.
class InstanceLock {
public:
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // Null when another process holds the lock or it cannot be taken (why).
    static std::unique_ptr<InstanceLock> tryAcquire(const std::filesystem::path& folder,
                                                    std::string* why = nullptr);
    // Tries again until the lock is free or timeoutMs have passed.
    static std::unique_ptr<InstanceLock> acquire(const std::filesystem::path& folder, uint32_t timeoutMs);

private:
    InstanceLock(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
    int fd_;
    std::string path_;
};

// Answers a request on the receiving thread; the text is the reply's body.
using RequestHandler = std::function<std::string(const Frame&)>;
// Gets the receiver's log lines (refused peers, bad frames), also on the
// receiving thread.
using LogSink = std::function<void(const std::string&)>;
// The same with the number of the connection the request came on (never 0,
// never used twice by one receiver).
using ConnectionHandler = std::function<std::string(const Frame&, uint64_t connection)>;
// A connection has ended; every request of it has been answered before.
using ClosedHandler = std::function<void(uint64_t connection)>;

struct ReceiverHandlers {
    ConnectionHandler request;
    ClosedHandler closed;
    LogSink log;
};

// Listens on "jux.sock" of the folder (a stale socket file is replaced;
// mode 0600). A listener thread accepts peers and refuses one of another
// user id; each connection has a thread that reads its frames and waits for
// the handler's reply. A request may arrive while the receiving thread runs
// a loop inside another request's handler: it is answered there (nested).
class Receiver {
public:
    ~Receiver();
    Receiver(const Receiver&) = delete;
    Receiver& operator=(const Receiver&) = delete;

    // Starts on the calling thread, which must run the window core's message
    // loop for requests to be answered. Null on failure (why).
    static std::unique_ptr<Receiver> start(const std::filesystem::path& folder, RequestHandler handler,
                                           LogSink log, std::string* why = nullptr);
    static std::unique_ptr<Receiver> start(const std::filesystem::path& folder, ReceiverHandlers handlers,
                                           std::string* why = nullptr);

    struct State;

private:
    explicit Receiver(std::shared_ptr<State> state) : state_(std::move(state)) {}
    std::shared_ptr<State> state_;
};

enum class SendStatus {
    Replied,      // the reply is in Outcome::reply
    NoReceiver,   // nobody listened within the connect limit
    Closed,       // the receiver closed the connection without a reply
    TimedOut,     // no reply within the reply limit
};

struct SendOutcome {
    SendStatus status = SendStatus::NoReceiver;
    Frame reply;
};

// Sends one frame and waits for its reply: connecting is tried again until
// connectTimeoutMs have passed (the receiver may still be starting), the
// reply is awaited for replyTimeoutMs.
SendOutcome send(const std::filesystem::path& folder, const Frame& frame, uint32_t connectTimeoutMs,
                 uint32_t replyTimeoutMs);

// A connection to a receiver that stays open for several requests. Not
// shared between threads without a lock of the caller's.
class Connection {
public:
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Connecting is tried again until connectTimeoutMs have passed (0: once).
    // Null when nobody listens.
    static std::unique_ptr<Connection> open(const std::filesystem::path& folder, uint32_t connectTimeoutMs);
    // Sends one frame and waits for its reply up to replyTimeoutMs (kNoLimit:
    // as long as the connection stays open). After anything but Replied the
    // connection is closed and every later call answers Closed.
    SendStatus call(const Frame& frame, Frame& reply, uint32_t replyTimeoutMs);
    bool isOpen() const { return fd_ >= 0; }
    // The process id of the receiver's end (0 when unknown).
    uint32_t peerProcessId() const;

private:
    explicit Connection(int fd) : fd_(fd) {}
    void close();
    int fd_;
};

// The little-endian 32-bit value at the start of bytes (0 when too short),
// and its text form, for the bodies callers build.
uint32_t readU32(std::string_view bytes);
void appendU32(std::string& bytes, uint32_t value);

#ifdef VLK_TESTING
namespace testing {
// Every peer counts as having this user id (nothing: the real one).
void setPeerUid(std::optional<uint32_t> uid);
}  // namespace testing
#endif  // VLK_TESTING

}  // namespace platform::ipc

PLATFORM_API_END
