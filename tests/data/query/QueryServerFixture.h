#pragma once
// The query family's fixture: the data library's, with the fake server's
// query questions on its endpoint and query objects as the factory hands
// them out.
#include <memory>

#include "tests/data/DataLibraryFixture.h"
#include "tests/fakeserver/QueryModule.h"
#include "vlkData/kefCreator.h"
#include "vlkData/kefHighData.h"

namespace vlkdatatest {

class QueryServerTest : public DataLibraryTest {
protected:
    void SetUp() override {
        DataLibraryTest::SetUp();
        useFakeServer();
        query_ = std::make_unique<vlk::fakeserver::QueryModule>(rpc());
    }
    void TearDown() override {
        query_.reset();
        DataLibraryTest::TearDown();
    }
    vlk::fakeserver::QueryModule& query() { return *query_; }

    static std::shared_ptr<vlkData::kefHighData> newQuery() {
        auto creator = std::make_shared<vlkData::kefCreator>();
        platform::Long kind = 0x20000;
        return std::dynamic_pointer_cast<vlkData::kefHighData>(creator->GetNewObject(kind));
    }

private:
    std::unique_ptr<vlk::fakeserver::QueryModule> query_;
};

}  // namespace vlkdatatest
