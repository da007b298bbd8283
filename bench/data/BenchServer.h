#pragma once
// The fake server a benchmark run talks to on 127.0.0.1, with its RPC
// endpoint, in a private folder, the library pointed at it and its reply
// cache off.
#include <memory>
#include <string>

#include "bench/data/BenchFolder.h"
#include "tests/fakeserver/FakeServer.h"
#include "tests/fakeserver/RpcModule.h"

namespace vlkdatabench {

class BenchServer : public BenchFolder {
public:
    explicit BenchServer(const std::string& prefix);

    vlk::fakeserver::FakeServer& server() { return *server_; }
    vlk::fakeserver::RpcModule& rpc() { return *rpc_; }
    // Forgets the recorded requests and every scripted answer.
    void reset();

private:
    // The endpoint goes before its server.
    std::unique_ptr<vlk::fakeserver::FakeServer> server_;
    std::unique_ptr<vlk::fakeserver::RpcModule> rpc_;
};

}  // namespace vlkdatabench
