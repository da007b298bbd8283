#pragma once
// The GoogleTest fixture of server tests: one fake server per suite, its
// routes and record cleared before every test.
#include <gtest/gtest.h>

#include <memory>

#include "tests/fakeserver/FakeServer.h"

namespace vlk::fakeserver {

class FakeServerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { start(Transport::Plain); }
    static void TearDownTestSuite() { server_.reset(); }
    void SetUp() override { server_->reset(); }

    static FakeServer& server() { return *server_; }
    static void start(Transport transport) { server_ = std::make_unique<FakeServer>(transport); }

private:
    static inline std::unique_ptr<FakeServer> server_;
};

// The same over TLS, with the certificate of the tests' own authority.
class FakeTlsServerTest : public FakeServerTest {
protected:
    static void SetUpTestSuite() { start(Transport::Tls); }
};

}  // namespace vlk::fakeserver
