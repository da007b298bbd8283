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
        for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "TMPDIR"}) {
            const char* old = std::getenv(name);
            saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
            const auto dir = folder_ / name;
            std::filesystem::create_directories(dir);
            ::setenv(name, dir.c_str(), 1);
        }
        platform::com::setLibraryRegistered(u"vlkWayglass", false);
        server_->reset();
        rpc_ = std::make_unique<vlk::fakeserver::RpcModule>(*server_);
        ASSERT_EQ(platform::settings::writeText(platform::settings::HKEY_CURRENT_USER, u"SOFTWARE\\Veltmark\\JUX",
                                                u"MainURL", platform::fromUtf8(server_->baseUrl())),
                  0);
    }

    void TearDown() override {
        rpc_.reset();
        for (const auto& [name, value] : saved_) {
            if (value) ::setenv(name.c_str(), value->c_str(), 1);
            else ::unsetenv(name.c_str());
        }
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
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

}  // namespace celledtest
