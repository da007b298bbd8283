// The product object scripts see as Product, asking the fake server.
#include "platform/script/ScriptControl.h"
#include "src/celleditor/documents/ServerCall.h"
#include "tests/celleditor/documents/DocumentServerTest.h"
#include "vlkCellEd/clsProduct.h"
#include "vlkGen/kefGeneric.h"

namespace celledtest {
namespace {

using vlk::fakeserver::RpcReply;

// The editor's side: the real server call, a customer id, the documents'
// currencies.
class TestProductData : public vlkCellEd::ProductDataProvider {
public:
    explicit TestProductData(vlkGen::kefGeneric& generic) : generic_(generic) {}
    Text serverCall(const Text& q) override { return vlkCellEd::callDataServer(q); }
    Long customerID() override { return 4711; }
    vlkGen::kefGeneric& generic() override { return generic_; }

private:
    vlkGen::kefGeneric& generic_;
};

// A one-row record set as the server answers it.
std::string productRows(const std::vector<std::pair<std::string, std::string>>& columns) {
    // Names and values are built in the same order, so the nth field name belongs to the nth
    // value. Each ends with \x02, the last one too, and \x03 closes the row: {{"vk1", "12.5"}}
    // gives "vk1\x02" in FLDS and "12.5\x02\x03" in RS.
    std::string names, row;
    for (const auto& [name, value] : columns) {
        names += name + "\x02";
        row += value + "\x02";
    }
    return "<rows >1</rows><FLDS >" + names + "</FLDS><RS >" + row + "\x03</RS>";
}

class ScriptProductTest : public DocumentServerTest {
protected:
    void SetUp() override {
        DocumentServerTest::SetUp();
        setCurrencies(u"EUR", u"EUR");
        product = std::make_shared<vlkCellEd::clsProduct>();
        product->DataProvider(std::make_shared<TestProductData>(docs().generic()));
        product->InternalID = 4001;
        // The last argument adds the object's members to the global names, so scripts can write
        // InfoSeller as well as Product.InfoSeller.
        control.AddObject(u"Product", product, true);
    }
    std::string eval(const Text& expression) { return platform::toUtf8(control.Eval(expression).toText()); }

    std::shared_ptr<vlkCellEd::clsProduct> product;
    platform::script::ScriptControl control;
};

TEST_F(ScriptProductTest, SellerAndOwnInfoAreAskedOncePerObject) {
    // The question carries the product's InternalID after "ean"; the own info below also carries
    // the provider's customer ID after "cui".
    rpc_->answer("product seller normal ean4001",
                 RpcReply{.payload = productRows({{"SupplierID", "S-17"}, {"infoseller", "Lager Nord"}})});
    rpc_->answer("product owninfo ean4001 cui4711",
                 RpcReply{.payload = productRows({{"OwnWWSCode", "W1"}, {"OwnInfo", "eigen"}, {"OwnInfoMemo", "memo"}})});
    EXPECT_EQ(eval(u"SupplierID & \"|\" & Product.InfoSeller & \"|\" & InfoSeller"), "S-17|Lager Nord|Lager Nord");
    // WWSCode is answered from the field OwnWWSCode.
    EXPECT_EQ(eval(u"OwnInfo & \"|\" & OwnInfoMemo & \"|\" & WWSCode"), "eigen|memo|W1");
    // Three reads of two fields led to one question, so the first answer served them all.
    EXPECT_EQ(asked("product seller normal ean4001"), 1u);
    EXPECT_EQ(asked("product owninfo ean4001 cui4711"), 1u);
    EXPECT_TRUE(win::ShownDialogs().empty());
}

TEST_F(ScriptProductTest, EmptyAnswersAreAskedAgain) {
    // Set before the first read, because the ID becomes part of the question.
    product->InternalID = 0;
    rpc_->answer("product seller normal ean0", RpcReply{.payload = ""});
    EXPECT_EQ(eval(u"InfoSeller & SupplierID"), "");
    // Two members are read and each asks for itself: an empty answer is not kept as the record.
    EXPECT_EQ(asked("product seller normal ean0"), 2u);
    EXPECT_TRUE(win::ShownDialogs().empty());
}

TEST_F(ScriptProductTest, GenericPriceInTheDefaultCurrencyOrZero) {
    // The record has a price but no CurrencyIDVK1, so the price counts as 0 despite the 12.5.
    rpc_->answer("product seller normal ean4001", RpcReply{.payload = productRows({{"vk1", "12.5"}})});
    EXPECT_EQ(eval(u"GenericPrice"), "0");
    EXPECT_TRUE(win::ShownDialogs().empty());
    // The answer stays with the object: a new run gets a new one.
    product = std::make_shared<vlkCellEd::clsProduct>();
    product->DataProvider(std::make_shared<TestProductData>(docs().generic()));
    product->InternalID = 4002;
    // The control still holds the old object under this name, so it is emptied before the new one
    // is added.
    control.Reset();
    control.AddObject(u"Product", product, true);
    rpc_->answer("product seller normal ean4002",
                 RpcReply{.payload = productRows({{"vk1", "12.5"}, {"CurrencyIDVK1", "4"}})});
    // Currency is held in ten-thousandths, so 12.5 is 125000 raw.
    EXPECT_EQ(control.Eval(u"Product.GenericPrice").toCurrency().raw(), 125000);
}

TEST_F(ScriptProductTest, PageValuesAndPriceInTheDefaultCurrency) {
    product->DBPrice = platform::Currency::fromRaw(129900);
    // With the price already in the default currency, Price returns DBPrice unconverted.
    product->DBPriceCurrency = Variant(docs().generic().CurrencyIDDefault()).toLong();
    EXPECT_EQ(control.Eval(u"Price").toCurrency().raw(), 129900);
    EXPECT_EQ(eval(u"TypeName(Price) & \" \" & TypeName(Product.InternalID)"), "Currency Long");
    // An undeclared name the product answers is its member.
    control.AddCode(u"Caption = \"Apfel\"\r\nBrand = UCase(Caption)\r\nProduct.DBPrice = Price * 2");
    EXPECT_EQ(product->Caption, u"Apfel");
    EXPECT_EQ(product->Brand, u"APFEL");
    // The script read 12.99 through Price and stored the double: 2 * 129900 = 259800 raw.
    EXPECT_EQ(product->DBPrice.raw(), 259800);
    // Uses the price the script has just doubled: 25.98 * 0.16 = 4.1568, shown as 4,16 with the
    // decimal comma.
    EXPECT_EQ(eval(u"\"Inkl. 16% MwSt. (\" & FormatNumber(Product.Price * 0.16, 2) & \")\""), "Inkl. 16% MwSt. (4,16)");
    // An unknown currency goes to the handler and gives 0.
    product->DBPriceCurrency = 999;
    EXPECT_EQ(eval(u"Price"), "0");
    EXPECT_EQ(errorBoxes().size(), 1u);
}

}  // namespace
}  // namespace celledtest
