// The product object scripts see as Product, asking the fake server.
#include "platform/script/ScriptControl.h"
#include "tests/celleditor/documents/DocumentServerTest.h"
#include "tests/celleditor/documents/ScriptObjectsSupport.h"
#include "vlkCellEd/clsProduct.h"
#include "vlkGen/kefGeneric.h"

namespace celledtest {
namespace {

using vlk::fakeserver::RpcReply;

class ScriptProductTest : public DocumentServerTest {
protected:
    bool onDocument() const override { return true; }

    // Runs before each test, so each starts with a product that has asked the server nothing yet.
    // Tests lay their server answers afterwards, which works because the product asks only when a
    // member is read.
    void SetUp() override {
        DocumentServerTest::SetUp();
        setCurrencies(u"EUR", u"EUR");
        product = std::make_shared<vlkCellEd::clsProduct>();
        product->DataProvider(std::make_shared<ScriptTestProductData>(docs().generic()));
        product->InternalID = 4001;
        // With true as the last argument, scripts reach the members both as Product.InfoSeller and
        // as plain InfoSeller.
        control.AddObject(u"Product", product, true);
    }
    std::string eval(const Text& expression) { return platform::toUtf8(control.Eval(expression).toText()); }

    std::shared_ptr<vlkCellEd::clsProduct> product;
    platform::script::ScriptControl control;
};

// Three reads of seller fields in one expression lead to one question, and so do the three of the
// own info. The seller answer names its field "infoseller" here, so the lookup doesn't depend on
// case.
TEST_F(ScriptProductTest, SellerAndOwnInfoAreAskedOncePerObject) {
    rpc_->answer("product seller normal ean4001",
                 RpcReply{.payload = scriptTestRecordSet({{"SupplierID", "S-17"}, {"infoseller", "Lager Nord"}})});
    rpc_->answer("product owninfo ean4001 cui4711",
                 RpcReply{.payload = scriptTestRecordSet({{"OwnWWSCode", "W1"}, {"OwnInfo", "eigen"}, {"OwnInfoMemo", "memo"}})});
    EXPECT_EQ(eval(u"SupplierID & \"|\" & Product.InfoSeller & \"|\" & InfoSeller"), "S-17|Lager Nord|Lager Nord");
    EXPECT_EQ(eval(u"OwnInfo & \"|\" & OwnInfoMemo & \"|\" & WWSCode"), "eigen|memo|W1");
    EXPECT_EQ(asked("product seller normal ean4001"), 1u);
    EXPECT_EQ(asked("product owninfo ean4001 cui4711"), 1u);
    EXPECT_TRUE(win::ShownDialogs().empty());
}

// An empty payload is not kept as an answer: InfoSeller and SupplierID each ask, which makes two
// questions. InternalID 0 is sent like any other number, as ean0.
TEST_F(ScriptProductTest, EmptyAnswersAreAskedAgain) {
    product->InternalID = 0;
    rpc_->answer("product seller normal ean0", RpcReply{.payload = ""});
    EXPECT_EQ(eval(u"InfoSeller & SupplierID"), "");
    EXPECT_EQ(asked("product seller normal ean0"), 2u);
    EXPECT_TRUE(win::ShownDialogs().empty());
}

// The first answer has a price but no currency id, which gives 0. The second names currency 4, and
// 12.5 comes back as raw 125000.
TEST_F(ScriptProductTest, GenericPriceInTheDefaultCurrencyOrZero) {
    rpc_->answer("product seller normal ean4001", RpcReply{.payload = scriptTestRecordSet({{"vk1", "12.5"}})});
    EXPECT_EQ(eval(u"GenericPrice"), "0");
    EXPECT_TRUE(win::ShownDialogs().empty());
    // The answer stays with the object: a new run gets a new one.
    product = std::make_shared<vlkCellEd::clsProduct>();
    product->DataProvider(std::make_shared<ScriptTestProductData>(docs().generic()));
    product->InternalID = 4002;
    // The control still holds the first product, whose seller answer is already fetched, so it is
    // reset before the new one is added under the same name.
    control.Reset();
    control.AddObject(u"Product", product, true);
    rpc_->answer("product seller normal ean4002",
                 RpcReply{.payload = scriptTestRecordSet({{"vk1", "12.5"}, {"CurrencyIDVK1", "4"}})});
    EXPECT_EQ(control.Eval(u"Product.GenericPrice").toCurrency().raw(), 125000);
}

TEST_F(ScriptProductTest, PageValuesAndPriceInTheDefaultCurrency) {
    product->DBPrice = platform::Currency::fromRaw(129900);
    // Taking the id of the default currency means Price needs no conversion, so the raw value must
    // come back unchanged.
    product->DBPriceCurrency = Variant(docs().generic().CurrencyIDDefault()).toLong();
    EXPECT_EQ(control.Eval(u"Price").toCurrency().raw(), 129900);
    EXPECT_EQ(eval(u"TypeName(Price) & \" \" & TypeName(Product.InternalID)"), "Currency Long");
    // An undeclared name the product answers is its member.
    control.AddCode(u"Caption = \"Apfel\"\r\nBrand = UCase(Caption)\r\nProduct.DBPrice = Price * 2");
    EXPECT_EQ(product->Caption, u"Apfel");
    EXPECT_EQ(product->Brand, u"APFEL");
    // Twice 129900: the script's assignment went through to the C++ object.
    EXPECT_EQ(product->DBPrice.raw(), 259800);
    // The price is now 25.98; 16 % of it is 4.1568, which FormatNumber rounds to 4.16 and writes
    // with the German comma, as no other locale is set here.
    EXPECT_EQ(eval(u"\"Inkl. 16% MwSt. (\" & FormatNumber(Product.Price * 0.16, 2) & \")\""), "Inkl. 16% MwSt. (4,16)");
    // An unknown currency goes to the handler and gives 0.
    product->DBPriceCurrency = 999;
    EXPECT_EQ(eval(u"Price"), "0");
    // Exactly one box: the evaluations before this one must not have reported anything.
    EXPECT_EQ(errorBoxes().size(), 1u);
}

}  // namespace
}  // namespace celledtest
