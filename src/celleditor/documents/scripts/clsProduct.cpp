// The product object of label scripts: page values, and the seller's and
// own-info answers of the server, each asked at most once while it is not
// empty.
#include "vlkCellEd/clsProduct.h"

#include "platform/base/conversion/Digits.h"
#include "platform/com/Dispatch.h"
#include "src/celleditor/model/RecordAccess.h"
#include "src/common/Operation.h"
#include "vlkGen/kefGeneric.h"
#include "vlkGen/zofStruc.h"

namespace vlkCellEd {

using platform::Currency;
using vlk::common::Operation;

namespace {

using platform::decimal;

}  // namespace

ProductDataProvider::~ProductDataProvider() = default;
__clsProduct::~__clsProduct() = default;

clsProduct::clsProduct() = default;
clsProduct::~clsProduct() = default;

ProductDataProvider& clsProduct::provider() {
    if (!provider_) platform::raise(platform::err::ObjectVariableNotSet, Text(ClassName));
    return *provider_;
}

vlkGen::zofStruc& clsProduct::codec() {
    if (!codec_) codec_ = std::make_shared<vlkGen::zofStruc>();
    return *codec_;
}

// An empty reply is not kept, so the next member asks again.
Text clsProduct::zzzSellerDataStructure() {
    if (seller_.empty()) seller_ = provider().serverCall(u"product seller normal ean" + decimal(InternalID));
    return seller_;
}

Text clsProduct::zzzOwnDataStructure() {
    if (ownInfo_.empty())
        ownInfo_ = provider().serverCall(u"product owninfo ean" + decimal(InternalID) + u" cui" +
                                         decimal(provider().customerID()));
    return ownInfo_;
}

Text clsProduct::column(TextView member, Text (clsProduct::*answer)(), TextView name) {
    Text result;
    Operation op{ClassName, member, [this] { events_.raise(&__clsProduct::PleaseTerminate); }};
    op.step([&] {
        Text records = (this->*answer)();
        if (!records.empty()) result = records::firstRowCell(codec(), records, name);
    });
    return result;
}

Text clsProduct::SupplierID() { return column(u"SupplierID", &clsProduct::zzzSellerDataStructure, u"SupplierID"); }
Text clsProduct::InfoSeller() { return column(u"InfoSeller", &clsProduct::zzzSellerDataStructure, u"InfoSeller"); }
Text clsProduct::WWSCode() { return column(u"WWSCode", &clsProduct::zzzOwnDataStructure, u"OwnWWSCode"); }
Text clsProduct::OwnInfo() { return column(u"OwnInfo", &clsProduct::zzzOwnDataStructure, u"OwnInfo"); }
Text clsProduct::OwnInfoMemo() { return column(u"OwnInfoMemo", &clsProduct::zzzOwnDataStructure, u"OwnInfoMemo"); }

Currency clsProduct::GenericPrice() {
    Currency result;
    Text records;
    Operation op{ClassName, u"GenericPrice", [this] { events_.raise(&__clsProduct::PleaseTerminate); }};
    if (!op.step([&] { records = zzzSellerDataStructure(); })) return result;
    // From here a failing step gives 0 without a report.
    try {
        if (records.empty()) return result;
        const Text price = records::firstRowCell(codec(), records, u"VK1");
        const Text currency = records::firstRowCell(codec(), records, u"CurrencyIDVK1");
        vlkGen::kefGeneric& generic = provider().generic();
        result = generic.TransformCurrencyStr(price, currency, generic.CurrencyIDDefault(), true);
    } catch (const platform::Error&) {
        result = Currency();
    }
    return result;
}

Currency clsProduct::Price() {
    Currency result;
    Operation op{ClassName, u"Price", [this] { events_.raise(&__clsProduct::PleaseTerminate); }};
    op.step([&] {
        vlkGen::kefGeneric& generic = provider().generic();
        result = generic.TransformCurrency(DBPrice, decimal(DBPriceCurrency), generic.CurrencyIDDefault(), true);
    });
    return result;
}

const platform::com::DispatchTable* clsProduct::dispatchTable() const noexcept {
    using platform::com::Args;
    using platform::com::VbGet;
    using platform::com::VbLet;
    using P = clsProduct;
    static const platform::com::DispatchTable table = platform::com::dispatchTableOf<P>(
        ClassName,
        {
            {u"DBPrice", VbGet, [](P& p) { return p.DBPrice; }},
            {u"DBPrice", VbLet, [](P& p, Args a) { p.DBPrice = a[0].toCurrency(); }, 1},
            {u"DBPriceCurrency", VbGet, [](P& p) { return p.DBPriceCurrency; }},
            {u"DBPriceCurrency", VbLet, [](P& p, Args a) { p.DBPriceCurrency = a[0].toLong(); }, 1},
            {u"ProductGroup", VbGet, [](P& p) { return p.ProductGroup; }},
            {u"ProductGroup", VbLet, [](P& p, Args a) { p.ProductGroup = a[0].toText(); }, 1},
            {u"ProductName1", VbGet, [](P& p) { return p.ProductName1; }},
            {u"ProductName1", VbLet, [](P& p, Args a) { p.ProductName1 = a[0].toText(); }, 1},
            {u"ProductName2", VbGet, [](P& p) { return p.ProductName2; }},
            {u"ProductName2", VbLet, [](P& p, Args a) { p.ProductName2 = a[0].toText(); }, 1},
            {u"ProductColor", VbGet, [](P& p) { return p.ProductColor; }},
            {u"ProductColor", VbLet, [](P& p, Args a) { p.ProductColor = a[0].toText(); }, 1},
            {u"Brand", VbGet, [](P& p) { return p.Brand; }},
            {u"Brand", VbLet, [](P& p, Args a) { p.Brand = a[0].toText(); }, 1},
            {u"Caption", VbGet, [](P& p) { return p.Caption; }},
            {u"Caption", VbLet, [](P& p, Args a) { p.Caption = a[0].toText(); }, 1},
            {u"InternalID", VbGet, [](P& p) { return p.InternalID; }},
            {u"InternalID", VbLet, [](P& p, Args a) { p.InternalID = a[0].toLong(); }, 1},
            {u"GenericPrice", VbGet, [](P& p) { return p.GenericPrice(); }},
            {u"SupplierID", VbGet, [](P& p) { return p.SupplierID(); }},
            {u"InfoSeller", VbGet, [](P& p) { return p.InfoSeller(); }},
            {u"WWSCode", VbGet, [](P& p) { return p.WWSCode(); }},
            {u"OwnInfo", VbGet, [](P& p) { return p.OwnInfo(); }},
            {u"OwnInfoMemo", VbGet, [](P& p) { return p.OwnInfoMemo(); }},
            {u"Price", VbGet, [](P& p) { return p.Price(); }},
        });
    return &table;
}

}  // namespace vlkCellEd
