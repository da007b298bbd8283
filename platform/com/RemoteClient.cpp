// The client side of calls between processes: the connection to the
// program that serves a type library, the start of that program, and the
// stand-in object that carries calls by name.
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <map>
#include <mutex>

#include "platform/com/DynamicDispatch.h"
#include "platform/com/Remote.h"
#include "platform/com/RemoteFrames.h"
#include "platform/files/Folders.h"
#include "platform/ipc/Channel.h"
#include "platform/system/Process.h"

namespace platform::com::remote {

namespace {

namespace fs = std::filesystem;

std::atomic<uint32_t> gChannelLimitMs{0};

[[noreturn]] void unavailable() {
    raise(kServerUnavailable, u"Remote", u"The remote server machine does not exist or is unavailable");
}

// One connection to a program. Calls on it are made one at a time; once
// broken it stays broken, and its stand-ins raise 462.
class Link {
public:
    explicit Link(std::unique_ptr<ipc::Connection> connection) : connection_(std::move(connection)) {}

    bool isOpen() {
        std::lock_guard lock(mutex_);
        return connection_ && connection_->isOpen();
    }
    void close() {
        std::lock_guard lock(mutex_);
        connection_.reset();
    }
    Answer call(uint32_t kind, const std::string& body) {
        if (body.size() > ipc::kMaxFrameBody) {
            raise(err::OutOfMemory);
        }
        ipc::Frame reply;
        {
            std::lock_guard lock(mutex_);
            if (!connection_ ||
                connection_->call(ipc::Frame{kind, body}, reply, ipc::kNoLimit) != ipc::SendStatus::Replied) {
                connection_.reset();
                unavailable();
            }
        }
        Answer answer = decodeAnswer(kind, reply.body);
        if (answer.failed) {
            // Unchanged: an empty description stays empty.
            throw Error(answer.failure.number, answer.failure.description, answer.failure.source);
        }
        return answer;
    }

private:
    std::mutex mutex_;
    std::unique_ptr<ipc::Connection> connection_;
};

struct Links {
    std::mutex mutex;
    std::map<Text, std::shared_ptr<Link>> byProgram;
};

Links& links() {
    static Links* l = new Links;  // stand-ins may be released during the process's end
    return *l;
}

class RemoteObject final : public Object, public DynamicDispatch {
public:
    RemoteObject(std::shared_ptr<Link> link, uint64_t id, Text className)
        : link_(std::move(link)), id_(id), className_(std::move(className)) {}
    ~RemoteObject() override {
        try {
            if (link_->isOpen()) link_->call(kKindRelease, encodeRelease(id_));
        } catch (...) {
            // The program or the connection is gone: nothing is left to release.
        }
    }

    Text typeName() const override { return className_; }

    Variant invokeDynamic(TextView name, CallType kind, Args args) override {
        // Written first: an object argument raises 13 before anything is sent.
        const std::string body = encodeInvoke(id_, name, kind, args);
        Answer answer = link_->call(kKindInvoke, body);
        if (answer.args.size() != args.size()) {
            raise(kBadData, u"Remote", u"The stub received bad data.");
        }
        // By-reference answers, as invoke gives them in process.
        for (size_t i = 0; i < args.size(); ++i) {
            args[i] = std::move(answer.args[i]);
        }
        return std::move(answer.result);
    }

private:
    std::shared_ptr<Link> link_;
    uint64_t id_;
    Text className_;
};

// The program's channel, started when nobody listens; null when it cannot be had.
std::unique_ptr<ipc::Connection> connectOrStart(const fs::path& folder, TextView component) {
    if (auto connection = ipc::Connection::open(folder, 0)) {
        return connection;
    }
    const fs::path program = programFile(component);
    std::error_code ec;
    if (program.empty() || !fs::is_regular_file(program, ec) || ::access(program.c_str(), X_OK) != 0) {
        return nullptr;
    }
    // Released at once: the program lives on its own, and is reaped when it ends.
    if (!system::startDetachedProcess({fromUtf8(program.string()), u"-embedding"})) {
        return nullptr;
    }
    const uint32_t limit = gChannelLimitMs ? gChannelLimitMs.load() : kChannelLimitMs;
    return ipc::Connection::open(folder, limit);
}

}  // namespace

fs::path programFile(TextView component) {
    if (const char* dir = std::getenv("VLK_PROGRAM_DIR"); dir && *dir) {
        return fs::path(dir) / toUtf8(component);
    }
    const Text libraries = files::libraryFolder();
    return libraries.empty() ? fs::path() : fs::path(toUtf8(files::installedProgramFolder())) / toUtf8(component);
}

ObjectRef createRemoteObject(TextView progId, TextView component) {
    std::shared_ptr<Link> link;
    {
        Links& l = links();
        std::lock_guard lock(l.mutex);
        std::shared_ptr<Link>& current = l.byProgram[Text(component)];
        if (!current || !current->isOpen()) {
            const fs::path folder = ipc::runtimeFolder();
            auto connection = folder.empty() ? nullptr : connectOrStart(folder, component);
            // The program asking itself would wait for its own answer for ever:
            // what it does not register itself it cannot create.
            if (!connection || connection->peerProcessId() == static_cast<uint32_t>(::getpid())) {
                raise(err::CantCreateObject);
            }
            current = std::make_shared<Link>(std::move(connection));
        }
        link = current;
    }
    Answer answer;
    try {
        answer = link->call(kKindCreate, encodeCreate(progId));
    } catch (const Error& e) {
        // The program went away before it answered: nothing was created.
        if (e.number() == kServerUnavailable) {
            raise(err::CantCreateObject);
        }
        throw;
    }
    return std::make_shared<RemoteObject>(std::move(link), answer.object, std::move(answer.className));
}

#ifdef VLK_TESTING
namespace testing {
void setChannelLimitMs(uint32_t ms) { gChannelLimitMs = ms; }
void disconnect() {
    Links& l = links();
    std::lock_guard lock(l.mutex);
    for (auto& [program, link] : l.byProgram) {
        if (link) link->close();
    }
    l.byProgram.clear();
}
}  // namespace testing
#endif  // VLK_TESTING

}  // namespace platform::com::remote
