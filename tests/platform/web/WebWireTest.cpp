// The framed messages between the program and the web-process extension:
// a send never waits past its limit on a peer that reads nothing, and a
// frame the receiver would refuse is never sent.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include <sys/socket.h>
#include <unistd.h>

#include "platform/web/gtk/extension/Wire.h"

namespace webwiretest {
namespace {

struct SocketPair {
    int fd[2] = {-1, -1};
    SocketPair() { EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, fd), 0); }
    ~SocketPair() {
        close(fd[0]);
        close(fd[1]);
    }
};

TEST(WebWireTest, AFrameRoundTripsThroughTheReader) {
    SocketPair p;
    const vlkwire::Message sent{vlkwire::Call, 7, {"1", "", std::string("a\0b", 3)}};
    ASSERT_TRUE(vlkwire::send(p.fd[0], sent, 1000));
    vlkwire::Reader reader;
    ASSERT_TRUE(vlkwire::receive(p.fd[1], reader, false));
    vlkwire::Message got;
    ASSERT_TRUE(reader.next(&got));
    EXPECT_EQ(got.kind, sent.kind);
    EXPECT_EQ(got.seq, 7u);
    EXPECT_EQ(got.fields, sent.fields);
}

TEST(WebWireTest, ASendToAPeerThatReadsNothingEndsAtItsLimit) {
    SocketPair p;
    const vlkwire::Message big{vlkwire::Request, 1, {std::string(1 << 20, 'x')}};
    const auto begun = std::chrono::steady_clock::now();
    bool sent = true;
    // The socket's buffer fills within a few frames; then the send gives up.
    for (int i = 0; i < 64 && sent; ++i) sent = vlkwire::send(p.fd[0], big, 200);
    const auto waited = std::chrono::steady_clock::now() - begun;
    EXPECT_FALSE(sent);
    EXPECT_LT(waited, std::chrono::seconds(5));
}

TEST(WebWireTest, AFrameOverTheLimitIsNeverSent) {
    SocketPair p;
    const vlkwire::Message huge{vlkwire::Answer, 3, {std::string(vlkwire::MaxFrame, 's')}};
    EXPECT_FALSE(vlkwire::fits(huge));
    EXPECT_FALSE(vlkwire::send(p.fd[0], huge, 1000));
    EXPECT_TRUE(vlkwire::fits({vlkwire::Answer, 3, {std::string(vlkwire::MaxFrame - 9, 's')}}));
    // Nothing reached the peer, and the link still carries the next frame.
    ASSERT_TRUE(vlkwire::send(p.fd[0], {vlkwire::Answer, 4, {"x7:Out of memory"}}, 1000));
    vlkwire::Reader reader;
    ASSERT_TRUE(vlkwire::receive(p.fd[1], reader, false));
    vlkwire::Message got;
    ASSERT_TRUE(reader.next(&got));
    EXPECT_EQ(got.seq, 4u);
    EXPECT_FALSE(reader.bad());
}

}  // namespace
}  // namespace webwiretest
