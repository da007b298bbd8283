// The currency table and the default currency from the fake server at the
// editor's start, the floating rates "NoNonEuroCurrencies" takes away, and
// the price window's road when the default currency has no rate.
#include "platform/base/conversion/Conversions.h"
#include "platform/win/dialogs/Dialogs.h"
#include "tests/celleditor/documents/DocumentServerTest.h"

namespace celledtest {
namespace {

using platform::Currency;

constexpr Long Franc = 20, Krone = 21;  // floating and fixed rate in the server's table

class CurrencyTableTest : public DocumentServerTest {
protected:
    bool onDocument() const override { return true; }

    void SetUp() override {
        DocumentServerTest::SetUp();
        vlkCellEd::testhooks::initConstants();
        win::ClearUserActions();
    }
    void TearDown() override {
        win::ClearUserActions();
        DocumentServerTest::TearDown();
    }
    // As the editor's start runs it, with the server naming that default.
    void start(const std::string& defaultCurrency) {
        rpc_->answerCurrencies(defaultCurrency);
        docs().ExpandCurrencies();
    }
    double convert(double amount, Long from, Long to) {
        return docs().generic().TransformCurrency(Currency::fromDouble(amount), CStr(from), CStr(to), false).toDouble();
    }
    static Text CStr(Long n) { return platform::CStr(n); }
    vlkGen::kefGeneric& gen() { return docs().generic(); }
};

TEST_F(CurrencyTableTest, TheServersTableAndDefaultCurrency) {
    start("21");
    EXPECT_EQ(asked("gen currencyex"), 1u);
    EXPECT_EQ(asked("gen property ndpCurrencyID"), 1u);
    // Sign and code recognise a currency; the sign is shown.
    for (const Text& text : {Text(u"Fr."), Text(u"chf"), Text(u"12,50 CHF")}) {
        EXPECT_EQ(gen().CurrencyID(text), Franc) << platform::toUtf8(text);
    }
    EXPECT_EQ(gen().CurrencyID(u"12 Euro"), Euro) << "the name is a recognition text too";
    EXPECT_EQ(gen().CurrencySign(Franc), u"Fr.");
    // The franc's smallest unit is 0.05.
    EXPECT_DOUBLE_EQ(
        gen().TransformCurrency(Currency::fromDouble(1.03), CStr(Euro), CStr(Franc), true).toDouble(), 1.0);
    EXPECT_EQ(gen().CurrencySign(Euro), u"\u20AC");
    // The customer's own rate wins over the server's.
    EXPECT_DOUBLE_EQ(convert(100, Euro, Franc), 95);
    EXPECT_DOUBLE_EQ(convert(100, Euro, Krone), 746);
    EXPECT_DOUBLE_EQ(convert(100, Euro, Mark), 195.583);
    EXPECT_EQ(gen().CurrencyIDDefault(), u"21");
    EXPECT_EQ(gen().CurrencyIDDefault2(), u"21");
    EXPECT_TRUE(errorBoxes().empty()) << errorBoxes().front();
}

TEST_F(CurrencyTableTest, AnAnswerThatIsNoNumberTakesTheHostsCountry) {
    for (const std::string& answer : {std::string("Euro"), std::string()}) {
        SCOPED_TRACE(answer);
        setSetting(u"DefaultCountryID", u"1");
        start(answer);
        EXPECT_EQ(gen().CurrencyIDDefault(), u"0") << "country 1: the mark";
        EXPECT_EQ(gen().CurrencyIDDefault2(), u"0");
    }
}

TEST_F(CurrencyTableTest, NoNonEuroCurrenciesTakesFloatingRatesOnly) {
    struct Case {
        const char* name;
        bool setting;
        std::string defaultCurrency;
        double francs;  // 100 euros in francs
        double kroner;
    } cases[] = {
        {"floating default, setting on", true, "20", 0, 746},
        {"fixed default, setting on", true, "21", 95, 746},
        {"floating default, setting off", false, "20", 95, 746},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setSetting(u"NoNonEuroCurrencies", c.setting ? u"1" : u"0");
        start(c.defaultCurrency);
        EXPECT_DOUBLE_EQ(convert(100, Euro, Franc), c.francs);
        EXPECT_DOUBLE_EQ(convert(100, Euro, Krone), c.kroner);
    }
}

TEST_F(CurrencyTableTest, APriceIsNeverConvertedThroughAMissingRate) {
    setSetting(u"NoNonEuroCurrencies", u"1");
    start("20");
    ASSERT_DOUBLE_EQ(convert(100, Euro, Franc), 0) << "the franc has no rate now";

    // A price in another currency: the currency error, no price of 0.
    page().Product.Price = Currency::fromDouble(12.5);
    page().Product.CurrencyID = Euro;
    win::ScriptMessageBoxAnswer(win::IDABORT);
    Currency price = page().Product.Price;
    Long currency = Euro;
    bool stop = false;
    docs().SetPrice(price, currency, false, stop);
    auto shown = win::ShownDialogs();
    ASSERT_EQ(shown.size(), 1u) << "the error box, no price window";
    EXPECT_EQ(shown[0].request.kind, u"MessageBox");
    EXPECT_NE(shown[0].request.text.find(u"invalid or no currency sign to transform"), Text::npos);
    EXPECT_NE(errorBoxes()[0].find("SetPrice"), std::string::npos) << errorBoxes()[0];
    EXPECT_DOUBLE_EQ(page().Product.Price.toDouble(), 12.5);
    EXPECT_EQ(page().Product.CurrencyID, Euro);

    // A price already in the default currency is shown as it is.
    win::ClearShownDialogs();
    page().Product.Price = Currency::fromDouble(12.4);
    page().Product.CurrencyID = Franc;
    price = page().Product.Price;
    currency = Franc;
    docs().SetPrice(price, currency, false, stop);
    shown = win::ShownDialogs();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].request.kind, u"Form:frmPrice");
    EXPECT_FALSE(stop);
    EXPECT_DOUBLE_EQ(page().Product.Price.toDouble(), 12.4);
    EXPECT_EQ(page().Product.CurrencyID, Franc);
}

}  // namespace
}  // namespace celledtest
