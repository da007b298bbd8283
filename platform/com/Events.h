#pragma once
// Events of a class. A class declares its events as a sink interface (an
// abstract class whose virtual members, one per event, do nothing by
// default) and holds an EventSource of it; clients connect a sink and get a
// cookie to disconnect with. Raising calls every connected sink at once, in
// connection order; arguments passed by reference let sinks answer the
// raiser (Cancel and the like). The source holds its sinks weakly: a sink
// that has been released is skipped, and a source never keeps its client
// alive.
//
// Sinks that are late-bound objects (scripts) connect to a DispatchEvents,
// which calls the member named after the event and skips a sink without it.
#include "platform/base/Api.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/com/Object.h"

PLATFORM_API_BEGIN

namespace platform {
class Variant;
}

namespace platform::com {

// A connection cookie; 0 is never handed out.
using Cookie = uint32_t;

// The list of connections behind both kinds of event source. Disconnecting
// while an event is being raised (a sink that disconnects itself) only marks
// the entry; the list is compacted when the outermost raise ends. Sinks
// connected during a raise are first called by the next raise.
class EventConnections {
public:
    EventConnections() = default;
    EventConnections(const EventConnections&) = delete;
    EventConnections& operator=(const EventConnections&) = delete;

    Cookie add(std::weak_ptr<void> sink);
    // False when the cookie is not (or no longer) connected.
    bool remove(Cookie cookie) noexcept;
    void clear() noexcept;
    // Live connections (released sinks not counted).
    size_t count() const noexcept;

protected:
    struct Entry {
        Cookie cookie;
        std::weak_ptr<void> sink;
    };

    class Raising {
    public:
        explicit Raising(EventConnections& c) : c_(c), end_(c.entries_.size()) { ++c_.depth_; }
        ~Raising() {
            if (--c_.depth_ == 0 && c_.dirty_) {
                c_.compact();
            }
        }
        Raising(const Raising&) = delete;
        Raising& operator=(const Raising&) = delete;
        size_t end() const { return end_; }

    private:
        EventConnections& c_;
        size_t end_;
    };

    // The sink of entry i, or nothing when it was disconnected or released.
    std::shared_ptr<void> sinkAt(size_t i) const { return entries_[i].sink.lock(); }

private:
    void compact() noexcept;

    std::vector<Entry> entries_;
    Cookie next_ = 1;
    int depth_ = 0;
    bool dirty_ = false;
};


template <class Sink>
class EventSource : public EventConnections {
public:
    Cookie connect(const std::shared_ptr<Sink>& sink) {
        return sink ? add(std::weak_ptr<Sink>(sink)) : 0;
    }
    bool disconnect(Cookie cookie) noexcept { return remove(cookie); }

    // RaiseEvent: events.raise(&Sink::BeforeClose, cancel). Arguments reach
    // every sink as the same lvalues, so a by-reference parameter carries
    // each sink's answer on to the next sink and back to the raiser.
    template <class... Params, class... Args>
    void raise(void (Sink::*event)(Params...), Args&&... args) {
        Raising raising(*this);
        for (size_t i = 0; i < raising.end(); ++i) {
            if (std::shared_ptr<void> sink = sinkAt(i)) {
                (static_cast<Sink*>(sink.get())->*event)(args...);
            }
        }
    }
};

// Events delivered to late-bound sinks: raise(u"BeforeClose", args) calls
// each sink's member of that name as a method, with the arguments by
// reference.
class DispatchEvents : public EventConnections {
public:
    Cookie connect(const ObjectRef& sink) { return sink ? add(WeakRef(sink)) : 0; }
    bool disconnect(Cookie cookie) noexcept { return remove(cookie); }

    void raise(TextView event, std::span<Variant> args);
};

}  // namespace platform::com

PLATFORM_API_END
