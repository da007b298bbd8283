#pragma once
// What the script-object tests share: the editor's side of the product
// object (the real server call, a customer id, the documents' currencies)
// and one-row record sets as the server answers them.
#include <string>
#include <utility>
#include <vector>

#include "src/celleditor/model/ServerCall.h"
#include "vlkCellEd/clsProduct.h"

namespace celledtest {

inline constexpr Long kScriptTestCustomerID = 4711;

class ScriptTestProductData : public vlkCellEd::ProductDataProvider {
public:
    explicit ScriptTestProductData(vlkGen::kefGeneric& generic) : generic_(generic) {}
    Text serverCall(const Text& q) override { return vlkCellEd::callDataServer(q); }
    Long customerID() override { return kScriptTestCustomerID; }
    vlkGen::kefGeneric& generic() override { return generic_; }

private:
    vlkGen::kefGeneric& generic_;
};

inline std::string scriptTestRecordSet(const std::vector<std::pair<std::string, std::string>>& columns) {
    std::string names, row;
    for (const auto& [name, value] : columns) {
        names += name + "\x02";
        row += value + "\x02";
    }
    return "<rows >1</rows><FLDS >" + names + "</FLDS><RS >" + row + "\x03</RS>";
}

}  // namespace celledtest
