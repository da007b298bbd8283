#pragma once
// The label documents asking the fake server: the data library's folders
// inside the test's own, its server address at the fake server, whose RPC
// endpoint answers the document roads' questions.
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/com/Factory.h"
#include "platform/settings/Registry.h"
#include "tests/celleditor/documents/CellPatternTest.h"
#include "tests/fakeserver/FakeServer.h"
#include "tests/fakeserver/RpcModule.h"
#include "tests/support/UserFolders.h"

namespace celledtest {

class DocumentServerTest : public CellPatternTest {
protected:
    // One server for the whole process: the data library keeps the address
    // of the first server it reached, so every suite must find it there.
    static void SetUpTestSuite() {
        if (!server_) server_ = std::make_unique<vlk::fakeserver::FakeServer>();
    }

    void SetUp() override {
        CellPatternTest::SetUp();
        // The data library's folders inside the test's own.
        userFolders_.into(folder_);
        platform::com::setLibraryRegistered(u"vlkWayglass", false);
        server_->reset();
        rpc_ = std::make_unique<vlk::fakeserver::RpcModule>(*server_);
        ASSERT_EQ(platform::settings::writeText(platform::settings::HKEY_CURRENT_USER, u"SOFTWARE\\Veltmark\\JUX",
                                                u"MainURL", platform::fromUtf8(server_->baseUrl())),
                  0);
    }

    void TearDown() override {
        rpc_.reset();
        userFolders_.restore();
        CellPatternTest::TearDown();
    }

    // How often the server was asked that question.
    size_t asked(const std::string& question) {
        size_t n = 0;
        for (const auto& r : rpc_->requests()) n += r.question() == question;
        return n;
    }

    static inline std::unique_ptr<vlk::fakeserver::FakeServer> server_;
    std::unique_ptr<vlk::fakeserver::RpcModule> rpc_;

private:
    RedirectedUserFolders userFolders_;
};

}  // namespace celledtest
