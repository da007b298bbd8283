// Objects of another process: the test server (tests/support) placed as JUX
// in a folder of the test's own is started by the first creation and serves
// its test class; this process is the client.
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
#include <optional>
#include <thread>

#include "platform/com/CallOrigin.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Factory.h"
#include "platform/com/Remote.h"
#include "platform/com/RemoteFrames.h"
#include "platform/ipc/Channel.h"
#include "tests/support/ChannelListener.h"
#include "tests/support/TempFolder.h"

namespace {

using namespace platform;
namespace fs = std::filesystem;
namespace remote = platform::com::remote;
using com::invoke;

constexpr char16_t kProbe[] = u"vlkWayglass.vlkRemoteProbe";

Long remoteErrorOf(const std::function<void()>& f, Text* description = nullptr, Text* source = nullptr) {
    try {
        f();
    } catch (const Error& e) {
        if (description) *description = e.description();
        if (source) *source = e.source();
        return e.number();
    }
    return 0;
}

// The variables a test sets, given back as they were when it ends.
class SavedVariables {
public:
    void set(const char* name, const std::string& value) {
        const char* old = ::getenv(name);
        saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        ::setenv(name, value.c_str(), 1);
    }
    void restore() {
        for (const auto& [name, value] : saved_) {
            if (value) ::setenv(name.c_str(), value->c_str(), 1);
            else ::unsetenv(name.c_str());
        }
        saved_.clear();
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

class RemoteEnvironment {
public:
    void setUp(const std::string& name) {
        folder = makeTempFolder(name);
        fs::create_directory(folder / "bin");
        fs::create_directory(folder / "run");
        fs::permissions(folder / "run", fs::perms::owner_all);
        variables_.set("VLK_RUNTIME_DIR", (folder / "run").string());
        variables_.set("VLK_PROGRAM_DIR", (folder / "bin").string());
    }
    void tearDown() {
        remote::testing::disconnect();
        remote::testing::setChannelLimitMs(0);
        if (const pid_t pid = channelListener(folder / "run"); pid > 0 && pid != ::getpid()) ::kill(pid, SIGKILL);
        variables_.restore();
        removeTempFolder(folder);
    }
    fs::path folder;

private:
    SavedVariables variables_;
};

// One server for the suite: the first creation starts it.
class RemoteTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        environment_.setUp("remote");
        fs::create_symlink(VLK_REMOTE_SERVER, environment_.folder / "bin" / "JUX");
    }
    static void TearDownTestSuite() { environment_.tearDown(); }
    static fs::path runtime() { return environment_.folder / "run"; }

private:
    static inline RemoteEnvironment environment_;
};

TEST_F(RemoteTest, CreatesTheClassAndCallsItByName) {
    ObjectRef probe = com::CreateObject(kProbe);
    ASSERT_TRUE(probe);
    EXPECT_EQ(TypeName(Variant(probe)), u"vlkRemoteProbe");
    // The program was started for the creation, as a start by COM.
    EXPECT_EQ(invoke(probe, u"Arguments", com::VbGet, {}).toText(), u"-embedding");
    EXPECT_EQ(invoke(probe, u"Origin", com::VbGet, {}).toLong(), static_cast<Long>(com::CallOrigin::OtherProcess));

    std::vector<Variant> texts = {Variant(u"links"), Variant(u"rechts")};
    EXPECT_EQ(invoke(probe, u"Swap", com::VbMethod, com::Args(texts)).toText(), u"rechts|links");
    EXPECT_EQ(texts[0].toText(), u"rechts");
    EXPECT_EQ(texts[1].toText(), u"links");

    invoke(probe, u"Caption", com::VbLet, {Variant(u"Überschrift")});
    EXPECT_EQ(invoke(probe, u"Caption", com::VbGet, {}).toText(), u"Überschrift");
    // Left-out arguments arrive as missing and stay missing.
    std::vector<Variant> some = {Variant(Long(1)), Variant::missing()};
    EXPECT_EQ(invoke(probe, u"Kinds", com::VbMethod, com::Args(some)).toText(),
              u"Long;Error(missing);Error(missing);");
    EXPECT_TRUE(some[1].isMissing());
}

TEST_F(RemoteTest, ValuesTravelUnchanged) {
    ObjectRef probe = com::CreateObject(kProbe);
    VArray grid(VarType::Variant, {{0, 2}, {-1, 3}});
    grid.at({0, -1}) = Variant(Currency::fromRaw(1234567));
    grid.at({1, 1}) = Variant(u"Ecke");
    grid.at({1, 0}) = Variant::null();
    const std::vector<Variant> values = {Variant(Currency::fromRaw(-98765432101LL)), Variant(Date(46371.5)),
                                         Variant::null(), Variant(), Variant(Byte(7)), Variant(Single(0.1f)),
                                         Variant(grid)};
    for (const Variant& value : values) {
        SCOPED_TRACE(toUtf8(TypeName(value)));
        const Variant back = invoke(probe, u"Echo", com::VbMethod, {value});
        EXPECT_EQ(remote::encodeValue(back), remote::encodeValue(value));
    }
    const Variant back = invoke(probe, u"Echo", com::VbMethod, {Variant(grid)});
    EXPECT_EQ(back.array().lbound(2), -1);
    EXPECT_EQ(back.array().ubound(2), 1);
    EXPECT_EQ(back.array().at({1, 1}).toText(), u"Ecke");
}

TEST_F(RemoteTest, ErrorsComeBackAsTheServerRaisedThem) {
    ObjectRef probe = com::CreateObject(kProbe);
    Text description, source;
    EXPECT_EQ(remoteErrorOf([&] { invoke(probe, u"Fail", com::VbMethod, {Variant(Long(31337))}); }, &description,
                            &source),
              31337);
    EXPECT_EQ(description, u"Probe failed");
    EXPECT_EQ(source, u"vlkRemoteProbe");
    EXPECT_EQ(remoteErrorOf([&] { invoke(probe, u"NoSuchMember", com::VbMethod, {}); }), err::NoSuchMember);
    EXPECT_EQ(remoteErrorOf([&] { invoke(probe, u"Swap", com::VbMethod, {Variant(u"one")}); }),
              err::ArgumentNotOptional);
    // No reference crosses: neither an argument nor a result.
    EXPECT_EQ(remoteErrorOf([&] { invoke(probe, u"Echo", com::VbMethod, {Variant(probe)}); }), err::TypeMismatch);
    EXPECT_EQ(remoteErrorOf([&] { invoke(probe, u"Self", com::VbGet, {}); }), err::TypeMismatch);
    // Nothing may travel.
    EXPECT_TRUE(invoke(probe, u"Echo", com::VbMethod, {Variant(ObjectRef())}).isObject());
}

TEST_F(RemoteTest, OnlyRegisteredClassesOfTheTypeLibraryAreCreated) {
    EXPECT_EQ(remoteErrorOf([] { com::CreateObject(u"vlkWayglass.vlkNoSuch"); }), err::CantCreateObject);
    // A create frame for any other library is refused without loading it.
    for (const char16_t* progId : {u"vlkGen.kefCreator", u"vlkWayglass", u"JUX.vlkRemoteProbe"}) {
        auto outcome = ipc::send(runtime(), ipc::Frame{remote::kKindCreate, remote::encodeCreate(progId)}, 5000, 20000);
        ASSERT_EQ(outcome.status, ipc::SendStatus::Replied);
        const auto answer = remote::decodeAnswer(remote::kKindCreate, outcome.reply.body);
        EXPECT_TRUE(answer.failed);
        EXPECT_EQ(answer.failure.number, err::CantCreateObject) << toUtf8(progId);
    }
    // An object of another connection is none of this one's.
    ObjectRef probe = com::CreateObject(kProbe);
    auto outcome = ipc::send(runtime(), ipc::Frame{remote::kKindInvoke, remote::encodeInvoke(1, u"Live", com::VbGet, {})},
                             5000, 20000);
    ASSERT_EQ(outcome.status, ipc::SendStatus::Replied);
    EXPECT_TRUE(remote::decodeAnswer(remote::kKindInvoke, outcome.reply.body).failed);
}

TEST_F(RemoteTest, ClosingTheClientReleasesItsObjects) {
    ObjectRef first = com::CreateObject(kProbe);
    ObjectRef second = com::CreateObject(kProbe);
    EXPECT_EQ(invoke(first, u"Live", com::VbGet, {}).toLong(), 2);
    second.reset();  // its release reaches the server
    EXPECT_EQ(invoke(first, u"Live", com::VbGet, {}).toLong(), 1);
    remote::testing::disconnect();
    EXPECT_EQ(remoteErrorOf([&] { invoke(first, u"Live", com::VbGet, {}); }), remote::kServerUnavailable);
    first.reset();
    ObjectRef fresh = com::CreateObject(kProbe);
    EXPECT_EQ(invoke(fresh, u"Live", com::VbGet, {}).toLong(), 1);
}

TEST_F(RemoteTest, ACallOfAnotherClientRunsWhileAMemberPumps) {
    ObjectRef waiter = com::CreateObject(kProbe);
    std::atomic<bool> signalled{false};
    std::thread waitingCall([&] { signalled = invoke(waiter, u"WaitForSignal", com::VbMethod, {Variant(Long(20000))}).toBool(); });
    // A second client on a connection of its own.
    auto other = ipc::Connection::open(runtime(), 5000);
    ASSERT_TRUE(other);
    ipc::Frame reply;
    ASSERT_EQ(other->call(ipc::Frame{remote::kKindCreate, remote::encodeCreate(kProbe)}, reply, 20000),
              ipc::SendStatus::Replied);
    const auto created = remote::decodeAnswer(remote::kKindCreate, reply.body);
    ASSERT_FALSE(created.failed);
    auto call = [&](const char16_t* member, com::CallType kind) {
        EXPECT_EQ(other->call(ipc::Frame{remote::kKindInvoke, remote::encodeInvoke(created.object, member, kind, {})},
                              reply, 20000),
                  ipc::SendStatus::Replied);
        return remote::decodeAnswer(remote::kKindInvoke, reply.body).result;
    };
    // Asked until the waiting member has begun: each answer comes from inside
    // its loop once it runs.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    bool waiting = false;
    while (!waiting && std::chrono::steady_clock::now() < deadline) waiting = call(u"Waiting", com::VbGet).toBool();
    EXPECT_TRUE(waiting);
    call(u"Signal", com::VbMethod);
    waitingCall.join();
    EXPECT_TRUE(signalled);
}

// ---------------------------------------------------------------- no program

class RemoteStartTest : public ::testing::Test {
protected:
    void SetUp() override { environment_.setUp("remote-start"); }
    void TearDown() override { environment_.tearDown(); }
    RemoteEnvironment environment_;
};

TEST_F(RemoteStartTest, WithoutAProgramNothingIsCreated) {
    const auto before = std::chrono::steady_clock::now();
    EXPECT_EQ(remoteErrorOf([] { com::CreateObject(kProbe); }), err::CantCreateObject);
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(5));
}

TEST_F(RemoteStartTest, TheServingProgramNeverAsksItself) {
    // This process holds the channel, as the program does.
    std::string why;
    auto lock = ipc::InstanceLock::tryAcquire(environment_.folder / "run", &why);
    ASSERT_TRUE(lock) << why;
    ipc::ReceiverHandlers handlers;
    handlers.request = [](const ipc::Frame& frame, uint64_t connection) {
        return remote::serveFrame(frame.kind, frame.body, connection);
    };
    auto receiver = ipc::Receiver::start(environment_.folder / "run", std::move(handlers), &why);
    ASSERT_TRUE(receiver) << why;
    // Nobody here runs the loop that would answer: asking would never end.
    EXPECT_EQ(remoteErrorOf([] { com::CreateObject(kProbe); }), err::CantCreateObject);
}

TEST_F(RemoteStartTest, AProgramThatNeverListensGives429AtTheChannelLimit) {
    const fs::path program = environment_.folder / "bin" / "JUX";
    std::ofstream(program) << "#!/bin/sh\nexit 0\n";
    fs::permissions(program, fs::perms::owner_all);
    remote::testing::setChannelLimitMs(400);
    const auto before = std::chrono::steady_clock::now();
    EXPECT_EQ(remoteErrorOf([] { com::CreateObject(kProbe); }), err::CantCreateObject);
    EXPECT_GE(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(400));
    // The application object of a program is never asked of another process.
    EXPECT_EQ(remoteErrorOf([] { com::applicationObject(kProbe); }), err::CantCreateObject);
}

}  // namespace
