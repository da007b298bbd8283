#pragma once
// The product object label scripts see as "Product": the page's product
// names and prices, which the script runner fills, and the seller's and the
// customer's own data of the product, asked from the server on first use
// and kept for the run. Nothing of the library offers it to a script host
// by identifier.
#include <memory>

#include "platform/com/Events.h"
#include "vlkCellEd/Api.h"

namespace vlkGen {
class kefGeneric;
class zofStruc;
}  // namespace vlkGen

namespace vlkCellEd {

// What the object needs of the editor that runs the script: the server, the
// customer id of the host-supplied settings and the generic object holding
// the currency table and the default currency.
class VLKCELLED_API ProductDataProvider {
public:
    virtual ~ProductDataProvider();
    // The server's reply to a question (no file, no object); empty when
    // nothing came back.
    virtual Text serverCall(const Text& iQuestion) = 0;
    virtual Long customerID() = 0;
    virtual vlkGen::kefGeneric& generic() = 0;
};

class VLKCELLED_API __clsProduct {
public:
    virtual ~__clsProduct();
    virtual void PleaseTerminate() {}
};

class VLKCELLED_API clsProduct : public platform::com::Object {
public:
    static constexpr TextView ClassName = u"clsProduct";

    clsProduct();
    ~clsProduct() override;

    platform::Currency DBPrice;
    Long DBPriceCurrency = 0;
    Text ProductGroup;
    Text ProductName1;
    Text ProductName2;
    Text ProductColor;
    Text Brand;
    Text Caption;
    Long InternalID = 0;

    // The seller's price "VK1" in the default currency; 0 when the seller's
    // answer holds no usable price or currency.
    platform::Currency GenericPrice();
    Text SupplierID();
    Text InfoSeller();
    Text WWSCode();
    Text OwnInfo();
    Text OwnInfoMemo();
    // DBPrice in the default currency.
    platform::Currency Price();

    // Not on the interface: the editor running the script, held until the
    // object is released.
    void DataProvider(std::shared_ptr<ProductDataProvider> provider) { provider_ = std::move(provider); }

    platform::com::EventSource<__clsProduct>& events() { return events_; }
    const platform::com::DispatchTable* dispatchTable() const noexcept override;
    Text typeName() const override { return Text(ClassName); }

private:
    Text zzzSellerDataStructure();
    Text zzzOwnDataStructure();
    // The cell of a column in row 0 of the answer, under the member's handler.
    Text column(TextView member, Text (clsProduct::*answer)(), TextView name);
    ProductDataProvider& provider();
    vlkGen::zofStruc& codec();

    std::shared_ptr<ProductDataProvider> provider_;
    std::shared_ptr<vlkGen::zofStruc> codec_;
    Text seller_;
    Text ownInfo_;
    platform::com::EventSource<__clsProduct> events_;
};

}  // namespace vlkCellEd
