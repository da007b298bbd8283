/*
 * Checks how events travel from a source to its sinks, first with typed sinks and then with
 * late-bound ones. A Document raises through its source, each Sink appends its name to a log in
 * the fixture, and the tests compare that log to see who was called and in what order.
 * By-reference arguments carry answers from one sink to the next and back to the raiser. Other
 * tests change the connections or throw in the middle of a raise and then raise again.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/com/Dispatch.h"
#include "platform/com/Events.h"

namespace {

using namespace platform;
using namespace platform::com;

class DocumentEvents {
public:
    virtual ~DocumentEvents() = default;
    virtual void BeforeClose(bool& /*Cancel*/) {}
    virtual void Saved(const Text& /*path*/) {}
};

class Document : public Object {
public:
    EventSource<DocumentEvents> events;

    bool Close() {
        bool cancel = false;
        events.raise(&DocumentEvents::BeforeClose, cancel);
        return !cancel;
    }
};

// Writes its name into the shared log on every event; answers Cancel when told.
class Sink : public DocumentEvents {
public:
    Sink(std::string name, std::vector<std::string>& log) : name_(std::move(name)), log_(log) {}
    // The incoming Cancel is logged before this sink sets its own, so the suffix shows an earlier
    // sink's answer and never its own. onEvent runs last, so the entry is in the log even when the
    // hook throws.
    void BeforeClose(bool& Cancel) override {
        log_.push_back(name_ + (Cancel ? "(cancelled)" : ""));
        if (cancels) {
            Cancel = true;
        }
        if (onEvent) {
            onEvent();
        }
    }
    bool cancels = false;
    std::function<void()> onEvent;

private:
    std::string name_;
    // Held by reference, so the log must outlive the sink; the tests keep their sinks as locals,
    // which go before the fixture.
    std::vector<std::string>& log_;
};

class EventsTest : public ::testing::Test {
protected:
    std::shared_ptr<Sink> sink(const std::string& name) { return std::make_shared<Sink>(name, log); }

    std::vector<std::string> log;
    Document document;
};

TEST_F(EventsTest, SinksAreCalledInConnectionOrderAndAnswerByReference) {
    auto a = sink("a"), b = sink("b"), c = sink("c");
    document.events.connect(a);
    document.events.connect(b);
    document.events.connect(c);
    b->cancels = true;
    EXPECT_FALSE(document.Close());
    // c sees b's answer; the raiser sees it too.
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "c(cancelled)"}));
}

TEST_F(EventsTest, DisconnectedAndReleasedSinksAreSkipped) {
    auto a = sink("a"), b = sink("b"), c = sink("c");
    Cookie ca = document.events.connect(a);
    document.events.connect(b);
    document.events.connect(c);
    EXPECT_NE(ca, 0u);
    EXPECT_TRUE(document.events.disconnect(ca));
    // A cookie works once. A spent one and 0 are answered with false, not with an error.
    EXPECT_FALSE(document.events.disconnect(ca));
    EXPECT_FALSE(document.events.disconnect(0));
    b.reset();  // the source does not keep its clients alive
    // Of three connections, a was disconnected and b has expired, which leaves c.
    EXPECT_EQ(document.events.count(), 1u);
    EXPECT_TRUE(document.Close());
    EXPECT_EQ(log, (std::vector<std::string>{"c"}));
}

TEST_F(EventsTest, ConnectionsChangedWhileRaising) {
    auto a = sink("a"), b = sink("b"), late = sink("late");
    // Here b is connected ahead of a, so its removal during the raise would show if it made the
    // source skip the next sink.
    Cookie cb = document.events.connect(b);
    document.events.connect(a);
    // b leaves during its own event; a connects a newcomer, who is first
    // called by the next raise.
    b->onEvent = [&] { document.events.disconnect(cb); };
    bool added = false;
    a->onEvent = [&] {
        // Since a is called by the second raise as well, late would be connected twice without
        // this guard and the final count would be 3.
        if (!added) {
            added = true;
            document.events.connect(late);
        }
    };
    document.Close();
    EXPECT_EQ(log, (std::vector<std::string>{"b", "a"}));
    log.clear();
    document.Close();
    EXPECT_EQ(log, (std::vector<std::string>{"a", "late"}));
    EXPECT_EQ(document.events.count(), 2u);
}

TEST_F(EventsTest, ASinkErrorReachesTheRaiserAndTheSourceStaysUsable) {
    auto a = sink("a"), b = sink("b");
    Cookie ca = document.events.connect(a);
    document.events.connect(b);
    a->onEvent = [&] {
        // Leaving before the error is raised lets the second Close succeed; otherwise a would
        // throw again. The first raise ends at the error, so b is not called until the second.
        document.events.disconnect(ca);
        platform::raise(err::InvalidProcedureCall);
    };
    EXPECT_THROW(document.Close(), Error);
    EXPECT_EQ(log, (std::vector<std::string>{"a"}));
    log.clear();
    EXPECT_TRUE(document.Close());
    EXPECT_EQ(log, (std::vector<std::string>{"b"}));
}

// A late-bound sink, as a script that handles an object's events.
class ScriptSink : public Object {
public:
    Long calls = 0;
    const DispatchTable* dispatchTable() const noexcept override {
        // The member is listed in lower case and still answers a raise of BeforeClose. Assigning
        // a[0] changes the raiser's own argument.
        static const DispatchTable table = dispatchTableOf<ScriptSink>(u"ScriptSink", {
            {u"beforeclose", VbMethod, [](ScriptSink& s, Args a) { ++s.calls; a[0] = true; }, 1},
        });
        return &table;
    }
};

class Deaf : public Object {};

TEST(DispatchEventsTest, LateBoundSinksAnswerByReferenceAndSinksWithoutTheEventAreSkipped) {
    DispatchEvents events;
    auto deaf = std::make_shared<Deaf>();
    auto script = std::make_shared<ScriptSink>();
    // Connected first, so the raise has to get past a sink without a dispatch table to reach the
    // script.
    events.connect(deaf);
    Cookie cookie = events.connect(script);
    std::vector<Variant> args{Variant(false)};
    events.raise(u"BeforeClose", args);
    EXPECT_TRUE(args[0].toBool());
    EXPECT_EQ(script->calls, 1);

    events.raise(u"Saved", args);  // nobody handles it
    EXPECT_TRUE(events.disconnect(cookie));
    events.raise(u"BeforeClose", args);
    EXPECT_EQ(script->calls, 1);
}

}  // namespace
