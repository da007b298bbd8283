#pragma once
// The fake server of the editor's tests. The data library keeps the server
// address it reads first for the whole process, so a test program keeps one
// server (made on first use) and each test gets fresh answers from a new
// RPC module on it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/text/Strings.h"
#include "platform/settings/Registry.h"
#include "tests/fakeserver/FakeServer.h"
#include "tests/fakeserver/QueryModule.h"
#include "tests/fakeserver/RpcModule.h"

namespace celledtest {

inline void useEditorServer(std::unique_ptr<vlk::fakeserver::FakeServer>& server,
                            std::unique_ptr<vlk::fakeserver::RpcModule>& rpc) {
    if (!server) server = std::make_unique<vlk::fakeserver::FakeServer>();
    rpc = std::make_unique<vlk::fakeserver::RpcModule>(*server);
    ASSERT_EQ(platform::settings::writeText(platform::settings::HKEY_CURRENT_USER, u"SOFTWARE\\Veltmark\\JUX",
                                            u"MainURL", platform::fromUtf8(server->baseUrl())),
              0);
}

// The server's record of a product (these columns and values), with no
// features and no pictograms, as the product fill asks for them.
inline void answerProductQuestions(vlk::fakeserver::RpcModule& rpc,
                                   const std::vector<std::pair<std::string, std::string>>& columns,
                                   const std::string& ean) {
    vlk::fakeserver::QueryModule::Table t;
    std::vector<std::string> row;
    for (const auto& [name, value] : columns) {
        t.names.push_back(name);
        row.push_back(value);
    }
    t.rows.push_back(row);
    using vlk::fakeserver::ReplyForm;
    using vlk::fakeserver::RpcReply;
    rpc.answer("product shtinfo cdd1 ean" + ean,
               RpcReply{.payload = vlk::fakeserver::QueryModule::tableReply(t), .form = ReplyForm::Packed});
    rpc.answer(
        "feature fast cdd1 ean" + ean + " wgs",
        RpcReply{.payload = vlk::fakeserver::QueryModule::tableReply({{"n"}, {}, ""}), .form = ReplyForm::Packed});
    vlk::fakeserver::QueryModule::answerPictograms(rpc, 1, ean, {});
}

}  // namespace celledtest
