// The serving side of calls between processes: objects made for other
// processes, kept per connection, and the calls on them.
#include <map>
#include <new>

#include "platform/com/CallOrigin.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Remote.h"
#include "platform/com/RemoteFrames.h"
#include "platform/ipc/Channel.h"

namespace platform::com::remote {

namespace {

// RPC_E_DISCONNECTED: the object is not (or no longer) one of this connection's.
constexpr Long kDisconnected = static_cast<Long>(0x80010108);

// Touched only on the receiving thread.
struct Served {
    uint64_t lastId = 0;
    std::map<uint64_t, std::map<uint64_t, ObjectRef>> byConnection;
};

Served& served() {
    static Served* s = new Served;  // objects may still be held at the process's end
    return *s;
}

ObjectRef objectOf(uint64_t connection, uint64_t id) {
    auto& byConnection = served().byConnection;
    auto c = byConnection.find(connection);
    if (c != byConnection.end()) {
        auto o = c->second.find(id);
        if (o != c->second.end()) return o->second;
    }
    raise(kDisconnected, u"Remote", u"The object invoked has disconnected from its clients.");
}

std::string answer(uint32_t kind, std::string_view body, uint64_t connection) {
    switch (kind) {
    case kKindCreate: {
        ObjectRef object = createRegisteredObject(decodeCreate(body));
        const uint64_t id = ++served().lastId;
        served().byConnection[connection][id] = object;
        return encodeCreated(id, object->typeName());
    }
    case kKindInvoke: {
        InvokeRequest request = decodeInvoke(body);
        // Held for the length of the call: a nested call may not end it.
        ObjectRef object = objectOf(connection, request.object);
        const Variant result = invoke(object, request.name, request.kind, Args(request.args));
        std::string reply = encodeInvoked(result, request.args);
        if (reply.size() > ipc::kMaxFrameBody) raise(err::OutOfMemory);
        return reply;
    }
    case kKindRelease: {
        const uint64_t id = decodeRelease(body);
        auto& byConnection = served().byConnection;
        auto c = byConnection.find(connection);
        ObjectRef object;
        if (c != byConnection.end()) {
            auto o = c->second.find(id);
            if (o != c->second.end()) {
                object = std::move(o->second);
                c->second.erase(o);
            }
        }
        // The object ends here, after the table no longer lists it.
        object.reset();
        return encodeReleased();
    }
    default:
        raise(kBadData, u"Remote", u"The stub received bad data.");
    }
}

}  // namespace

bool isRemoteKind(uint32_t kind) { return kind == kKindCreate || kind == kKindInvoke || kind == kKindRelease; }

std::string serveFrame(uint32_t kind, std::string_view body, uint64_t connection) {
    // The objects can tell a call of another process from the program's own.
    ScopedCallOrigin origin(CallOrigin::OtherProcess);
    try {
        return answer(kind, body, connection);
    } catch (const Error& e) {
        return encodeFailure({e.number(), e.source(), e.description()});
    } catch (const std::bad_alloc&) {
        return encodeFailure({err::OutOfMemory, u"Remote", errorDescription(err::OutOfMemory)});
    } catch (...) {
        return encodeFailure({err::InternalError, u"Remote", errorDescription(err::InternalError)});
    }
}

void connectionClosed(uint64_t connection) {
    auto& byConnection = served().byConnection;
    auto c = byConnection.find(connection);
    if (c == byConnection.end()) return;
    // Taken out first: an object's end may run a loop that serves other calls.
    std::map<uint64_t, ObjectRef> objects = std::move(c->second);
    byConnection.erase(c);
    objects.clear();
}

size_t servedObjectCount() {
    size_t n = 0;
    for (const auto& [connection, objects] : served().byConnection) n += objects.size();
    return n;
}

}  // namespace platform::com::remote
