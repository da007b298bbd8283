// The product fill against the fake server: the product question and its
// EAN, the caller's flags, caption, currency and price of a known product,
// the price window for an unknown one, the feature grid filled by the data
// library's grid filler; the outside values and the feature lines spread
// over the feature cells.
#include <algorithm>

#include "platform/grid/Grid.h"
#include "platform/richtext/TextControl.h"
#include "platform/win/dialogs/Dialogs.h"
#include "platform/win/windows/Window.h"
#include "src/celleditor/model/TestHooks.h"
#include "tests/celleditor/documents/DocumentServerTest.h"
#include "tests/fakeserver/QueryModule.h"
#include "vlkCellEd/vlkCacheCollection.h"

namespace celledtest {
namespace {

using platform::Currency;
using platform::win::UserAction;
using vlk::fakeserver::QueryModule;
using vlk::fakeserver::ReplyForm;
using vlk::fakeserver::RpcReply;

// answerApple() stores its answer under this EAN unshortened, while the fill asks with the
// shortened one. The tests with a known product therefore rely on the shortening leaving these
// thirteen digits as they are.
constexpr char16_t Ean[] = u"4012345678901";
// The EAN follows without a space, so the whole question reads "product shtinfo cdd1
// ean4012345678901".
constexpr char EanQuestion[] = "product shtinfo cdd1 ean";

// Runs the real fill on a document. A test first stores the server's answer and scripts the price
// window, then calls fill() and reads the page, the record and the questions asked. The answers
// and scripts have to be in place before fill(), because the fill asks and opens its windows while
// it runs.
class ProductFillTest : public DocumentServerTest {
protected:
    bool onDocument() const override { return true; }

    void SetUp() override {
        DocumentServerTest::SetUp();
        vlkCellEd::testhooks::initConstants();
        // With this switch on, the fill would only record its call and ask the server nothing, so
        // every check on questions and page values needs it off.
        docs().pendingAnswers.recordProductFill = false;
        query_ = std::make_unique<QueryModule>(*rpc_);
        // A test starts without a product and with empty dialog lists, so that counts such as
        // priceWindows() begin at zero.
        page().Product = {};
        win::ClearShownDialogs();
        win::ClearUserActions();
    }
    void TearDown() override {
        win::ClearUserActions();
        // The query module was built on *rpc_, so it goes before the base class tears down.
        query_.reset();
        DocumentServerTest::TearDown();
    }

    // The server's record of a product with these columns (no rows: unknown).
    void answerProduct(const Text& ean, const std::vector<std::pair<std::string, std::string>>& columns,
                       bool known = true) {
        QueryModule::Table t;
        std::vector<std::string> row;
        for (const auto& [name, value] : columns) {
            t.names.push_back(name);
            row.push_back(value);
        }
        // An unknown product still gets its column names, only no row. The fill later builds its
        // own empty row from those names.
        if (known) t.rows.push_back(row);
        // The answer belongs to the full question text. The loops below call this again for the
        // same EAN and rely on the newer answer being the one served.
        rpc_->answer(EanQuestion + platform::toUtf8(ean),
                     RpcReply{.payload = QueryModule::tableReply(t), .form = ReplyForm::Packed});
    }
    // A known product: Äpfel of the brand Obsthof, 2.49 in euros.
    void answerApple(std::vector<std::pair<std::string, std::string>> extra = {}) {
        std::vector<std::pair<std::string, std::string>> columns = {
            {"ean", "4012345678901"}, {"NameOfTradeMark", "Obsthof"}, {"NameOfProduct1", "Apfel"},
            {"NameOfProduct2", "Boskop"}, {"CurrencyID", "4"}, {"VK1", "2.49"}, {"VK1Euro", ""},
            {"CountryIDf", "1"}, {"price", ""}, {"WGrID", "12"}, {"FGrID", "7"}};
        // A column that is already there gets the new value in its place, and a new name goes to
        // the end. {"price", "3.5"} replaces the empty price, while {"HeadOfWGr", "Obst"} becomes
        // a twelfth column.
        for (const auto& [name, value] : extra) {
            auto at = std::find_if(columns.begin(), columns.end(), [&](const auto& c) { return c.first == name; });
            if (at == columns.end()) columns.emplace_back(name, value);
            else at->second = value;
        }
        answerProduct(Ean, columns);
    }
    // The flags are positional and easy to miscount: fill(Ean, false, false, false, true) sets
    // noPatterns, and fill(Ean, false, true, false, true) sets ownPrice as well.
    void fill(const Text& ean, bool keepLabelID = false, bool ownPrice = false, bool keepContent = false,
              bool noPatterns = false, bool keepParameters = false) {
        docs().FillWithProduct(ean, keepLabelID, ownPrice, keepContent, noPatterns, keepParameters);
    }
    // Reads the record held by the page after the fill, not the server's answer, so it shows what
    // the fill itself wrote, such as the caller's own price.
    Text recordCell(const Text& column) {
        bool found = false;
        return struc.recfld(page().Product.ProductRecord, column, u"0", u"<NR>", found);
    }
    // Returns the questions that begin with the prefix, in the order asked since the test began.
    // Nothing empties that list between fills, so callers compare the count before and after, or
    // look at the last entry only.
    std::vector<std::string> questions(const std::string& prefix) {
        std::vector<std::string> out;
        for (const auto& r : rpc_->requests()) {
            if (r.question().rfind(prefix, 0) == 0) out.push_back(r.question());
        }
        return out;
    }
    // Price window answers: OK with what it shows.
    void confirmPrice() { win::ScriptUserAction(u"frmPrice", UserAction::click(u"OKButton")); }
    // Counts price windows since the last ClearShownDialogs(). Message boxes are in the same list
    // but have another kind, so they add nothing.
    size_t priceWindows() {
        size_t n = 0;
        for (const auto& d : win::ShownDialogs()) n += d.request.kind == u"Form:frmPrice";
        return n;
    }

    std::unique_ptr<QueryModule> query_;
};

// The fill's steps that are the editor's: the cells' contents reset
// (cellsForAll), and the feature grid with its view, whose features the
// fill spreads over the feature cells.
class ProductFillEditorTest : public ProductFillTest {
protected:
    // These tests read the calls recorded by the editor, where those of the base fixture read the
    // ones recorded in ports.
    bool onDocument() const override { return false; }
};

TEST_F(ProductFillTest, AsksForTheShortenedEanAndNothingForAHostileOne) {
    struct Case {
        Text ean;
        bool asks;
    } cases[] = {{Ean, true}, {u"@123456", true}, {u"401234 ean1 wgs", false}, {u"<x>", false}, {u"", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(platform::toUtf8(c.ean));
        Text shortened = c.ean;
        // EANShrink changes its argument, so it works on a copy. The answer must lie under the
        // shortened text, while the fill below still gets the EAN as the caller would pass it.
        docs().generic().EANShrink(shortened);
        answerProduct(shortened, {{"ean", "1"}}, false);
        // An old record is put on the page first. Without it, the check that a refused EAN leaves
        // no product would pass even if the fill had touched nothing.
        page().Product.ProductRecord = productRecord(u"1", u"alt");
        const size_t before = questions("product").size();
        // With noPatterns an unknown product opens no price window, so nothing has to be scripted
        // here.
        fill(c.ean, false, false, false, true);
        const auto asked = questions("product");
        if (c.asks) {
            // Exactly one more question also rules out that the fill asks twice. The assertion
            // stops the test before back() could run on an empty list.
            ASSERT_EQ(asked.size(), before + 1);
            EXPECT_EQ(asked.back(), EanQuestion + platform::toUtf8(shortened));
        } else {
            EXPECT_EQ(asked.size(), before);
            EXPECT_TRUE(page().Product.ProductRecord.empty()) << "the page is left without product";
        }
    }
}

TEST_F(ProductFillTest, TheCallersFlagsKeepOrResetIdentityParametersAndContent) {
    answerApple();
    const Long text = addCell(vlkCellEd::idTxt, 100, 100, 400, 100);
    cells().Value(text, true, rtf("alter Inhalt"));
    // The cases cross keepLabelID with the other two flags, which change together, so the identity
    // is seen to follow its own flag alone.
    struct Case {
        bool keepLabelID, keepContent, keepParameters;
    } cases[] = {{false, false, false}, {true, true, true}, {true, false, false}, {false, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.keepLabelID) + std::to_string(c.keepContent) + std::to_string(c.keepParameters));
        // The fill of the round before may have changed all of these, so each round sets them
        // again to values that differ from the reset ones.
        page().LabelID = 17;
        page().LoadedLabelID = 17;
        page().NegativeLabelID = true;
        page().Caption = u"alt";
        page().Parameters = std::make_shared<vlkCellEd::vlkCacheCollection>();
        // A known product opens the price window even with noPatterns set; only ownPrice keeps it
        // away. Each round therefore needs its own scripted OK.
        confirmPrice();
        fill(Ean, c.keepLabelID, false, c.keepContent, true, c.keepParameters);
        // The two IDs have different reset values: from 17, LabelID goes to -1 but LoadedLabelID
        // goes to 0.
        EXPECT_EQ(page().LabelID, c.keepLabelID ? 17 : -1);
        EXPECT_EQ(page().LoadedLabelID, c.keepLabelID ? 17 : 0);
        EXPECT_EQ(page().NegativeLabelID, c.keepLabelID);
        EXPECT_EQ(page().Parameters != nullptr, c.keepParameters);
        // The caption is built from the brand, the first name and the second name in brackets.
        // With the content kept it stays "alt".
        EXPECT_EQ(page().Caption, c.keepContent ? u"alt" : u"Obsthof Apfel (Boskop)");
        // A click that no window used up would otherwise answer a window of the next round.
        win::ClearUserActions();
    }
}

// Unless the content is kept, the editor resets its cells' contents once.
TEST_F(ProductFillEditorTest, TheContentIsResetUnlessKept) {
    answerApple();
    addCell(vlkCellEd::idTxt, 100, 100, 400, 100, {}, rtf("alter Inhalt"));
    for (bool keepContent : {false, true}) {
        SCOPED_TRACE(keepContent);
        // Empties the recorded calls, so that the check below sees this fill alone.
        editor->take();
        confirmPrice();
        fill(Ean, false, false, keepContent, true, false);
        // The whole list is compared, so a second reset in the same fill would fail as well as a
        // missing one.
        EXPECT_EQ(editor->named({"cellsForAll"}),
                  keepContent ? std::vector<std::string>{} : std::vector<std::string>{"cellsForAll(7)"});
        win::ClearUserActions();
    }
}

TEST_F(ProductFillTest, AKnownProductSetsCaptionCurrencyAndPrice) {
    // A currency of -1 means the expected value comes from the seller's country, and a price of -1
    // means the price is not checked. The columns replace those of answerApple(), so an empty list
    // stands for the plain product.
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> columns;
        Text caption;
        Long currency;
        double price;
        // How many boxes must report the missing currency. With neither CurrencyID nor CountryIDf,
        // VK1 ".5" is positive and gives one box, while "00" counts as zero and gives none. Both
        // end in euros.
        size_t currencyErrors;
    } cases[] = {
        {"all given", {}, u"Obsthof Apfel (Boskop)", Euro, 2.49, 0},
        {"no second name", {{"NameOfProduct2", ""}}, u"Obsthof Apfel", Euro, 2.49, 0},
        {"price column wins", {{"price", "3.5"}}, u"Obsthof Apfel (Boskop)", Euro, 3.5, 0},
        {"currency from the seller's country", {{"CurrencyID", ""}, {"CountryIDf", "1"}}, u"Obsthof Apfel (Boskop)",
         -1, -1, 0},
        {"no currency, positive VK1", {{"CurrencyID", ""}, {"CountryIDf", ""}}, u"Obsthof Apfel (Boskop)", Euro, 2.49,
         1},
        {"no currency, VK1 \"00\"", {{"CurrencyID", ""}, {"CountryIDf", ""}, {"VK1", "00"}, {"price", "1"}},
         u"Obsthof Apfel (Boskop)", Euro, 1, 0},
        {"no currency, VK1 \".5\"", {{"CurrencyID", ""}, {"CountryIDf", ""}, {"VK1", ".5"}},
         u"Obsthof Apfel (Boskop)", Euro, 0.5, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        answerApple(c.columns);
        win::ClearShownDialogs();
        // The missing currency is reported by a message box during the fill, so its answer has to
        // be scripted beforehand.
        win::ScriptMessageBoxAnswer(win::IDIGNORE);
        // Cancelled, the price window leaves the currency and price the
        // fill derived.
        win::ScriptUserAction(u"frmPrice", UserAction::click(u"CancelButton"));
        fill(Ean, false, false, false, true);
        EXPECT_EQ(page().Caption, c.caption);
        EXPECT_EQ(ports->titleText, c.caption);
        const Long expectedCurrency = c.currency >= 0 ? c.currency : docs().generic().CountryIDToCurrencyID(1);
        EXPECT_EQ(page().Product.CurrencyID, expectedCurrency);
        if (c.price >= 0) {
            EXPECT_DOUBLE_EQ(page().Product.Price.toDouble(), c.price);
        }
        size_t errors = 0;
        for (const auto& box : errorBoxes()) errors += box.find("Currency ID not set") != std::string::npos;
        EXPECT_EQ(errors, c.currencyErrors);
        // The cases without a currency error leave the Ignore answer unused; it must not reach a
        // box of the next case.
        win::ClearDialogScript();
    }
}

TEST_F(ProductFillTest, ThePriceFollowsTheReferencePriceFromVk1OrTheEuroPrice) {
    // Without a "price" column the price is the currency service's reference
    // price in the product's currency.
    struct Case {
        // The cases cover VK1 alone, the euro price alone, both with different amounts, and both
        // equal in euros. The currency "0" is a given currency here; a missing one would be an
        // empty text.
        const char* vk1;
        const char* vk1Euro;
        const char* currency;
    } cases[] = {{"10", "", "0"}, {"", "5.11", "0"}, {"10", "5.11", "0"}, {"2.49", "2.49", "4"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.vk1) + "/" + c.vk1Euro + " in " + c.currency);
        answerApple({{"VK1", c.vk1}, {"VK1Euro", c.vk1Euro}, {"CurrencyID", c.currency}});
        win::ScriptUserAction(u"frmPrice", UserAction::click(u"CancelButton"));
        fill(Ean, false, false, false, true);
        vlkGen::kefGeneric& gen = docs().generic();
        Text euro = u"4", target = platform::fromUtf8(c.currency);
        // VK1 goes in with the product's currency and VK1Euro with "4", the euro. The expected
        // price comes from the same service the fill uses, so the test checks which values are
        // handed over, not the conversion itself.
        const Currency expected = gen.CorrectPrice(gen.CorrectCur(platform::fromUtf8(c.vk1), -1), target,
                                                   gen.CorrectCur(platform::fromUtf8(c.vk1Euro), -1), euro, target);
        // The raw values are compared, so no rounding through double can hide a difference.
        EXPECT_EQ(page().Product.Price.raw(), expected.raw());
    }
}

TEST_F(ProductFillTest, OwnPriceGoesIntoTheRecordAndNoWindowShows) {
    answerApple();
    // The page's price and currency differ from the server's 2.49 and "4" on purpose: after the
    // fill both page and record must show 7.25 and Mark.
    page().Product.Price = Currency::fromDouble(7.25);
    page().Product.CurrencyID = Mark;
    fill(Ean, false, true, false, false);
    EXPECT_EQ(priceWindows(), 0u);
    EXPECT_EQ(recordCell(u"CurrencyID"), u"0");
    EXPECT_EQ(page().Product.CurrencyID, Mark);
    EXPECT_DOUBLE_EQ(page().Product.Price.toDouble(), 7.25);
    // The server sends prices with a point, but the fill writes the page's price into the record
    // with a comma.
    EXPECT_EQ(recordCell(u"VK1"), u"7,25");
}

TEST_F(ProductFillTest, AStoredServerLabelRunsItsScriptsButKeepsItsContents) {
    answerApple();
    const Long name = addCell(vlkCellEd::idBarCode, 100, 100, 400, 100, u"= NameOfProduct1", u"gespeichert");
    for (bool stored : {false, true}) {
        SCOPED_TRACE(stored);
        // The first round replaces the content with "Apfel", so it is put back before the stored
        // label is tried.
        cells().Value(name, true, u"gespeichert");
        page().NonNegativeLabelID = stored;
        // Without this, the script calls of the first round would satisfy the check of the second.
        ports->calls.clear();
        confirmPrice();
        fill(Ean, true, false, true, false);
        EXPECT_EQ(cells().Value(name), stored ? u"gespeichert" : u"Apfel");
        EXPECT_FALSE(ports->named({"ExecuteVBScript"}).empty()) << "the scripts run";
        win::ClearUserActions();
    }
}

TEST_F(ProductFillTest, AnUnknownProductAsksThePriceInTheDefaultCurrencyThenRunsThePass) {
    answerProduct(Ean, {{"ean", ""}, {"NameOfProduct1", ""}, {"VK1", ""}}, false);
    const Long name = addCell(vlkCellEd::idBarCode, 100, 100, 400, 100, u"= NameOfProduct1", u"x");
    // The two actions are used in the order scripted: the price is typed first, then OK takes it.
    win::ScriptUserAction(u"frmPrice", UserAction::type(u"txtPrice", u"3,2"));
    win::ScriptUserAction(u"frmPrice", UserAction::click(u"OKButton"));
    // The unknown product must not take over these values; they differ from both the typed 3.2 and
    // the default euro.
    page().Product.Price = Currency::fromDouble(9);
    page().Product.CurrencyID = Mark;
    fill(Ean);
    ASSERT_EQ(priceWindows(), 1u);
    EXPECT_EQ(win::ShownDialogs()[0].request.kind, u"Form:frmPrice");
    EXPECT_DOUBLE_EQ(page().Product.Price.toDouble(), 3.2);
    EXPECT_EQ(page().Product.CurrencyID, Euro) << "the default currency";
    // Each cell ends in \x02 and the row in \x03: ean and NameOfProduct1 are empty, VK1 holds 3,2
    // and the added currency 4. The literals are split because a digit right after \x02 would be
    // read as part of the escape.
    EXPECT_EQ(field(page().Product.ProductRecord, u"RS"), u"\x02\x02" u"3,2\x02" u"4\x02\x03")
        << "one empty row as wide as the column list, the confirmed price in it and its currency added";
    EXPECT_TRUE(cells().Value(name).empty()) << "the pass ran";

    // Confirmed as proposed, the window's 0 stops the fill: the page keeps
    // its price (a proposed page price would have been taken).
    win::ClearShownDialogs();
    confirmPrice();
    page().Product.Price = Currency::fromDouble(9);
    page().Product.CurrencyID = Mark;
    fill(Ean);
    EXPECT_EQ(priceWindows(), 1u);
    EXPECT_DOUBLE_EQ(page().Product.Price.toDouble(), 9);
    EXPECT_EQ(page().Product.CurrencyID, Mark);

    // Each round sets just one of the two flags, so either one alone is shown to keep the window
    // away.
    for (bool ownPrice : {true, false}) {
        win::ClearShownDialogs();
        fill(Ean, false, ownPrice, false, !ownPrice);
        EXPECT_EQ(priceWindows(), 0u) << "neither with OwnPrice nor NoPatterns";
    }
}

TEST_F(ProductFillEditorTest, TheFeatureGridIsFilledByTheGridFiller) {
    struct Case {
        // A product group or feature group that is empty or "0" is left out of the question: "0"
        // and "7" give "wgs fgi7" without an iwg part.
        const char* wgr;
        const char* fgi;
        std::string question;
    } cases[] = {{"12", "7", "feature fast cdd1 ean4012345678901 wgs iwg12 fgi7"},
                 {"0", "7", "feature fast cdd1 ean4012345678901 wgs fgi7"},
                 {"", "0", "feature fast cdd1 ean4012345678901 wgs"}};
    // The heading is sent as code page bytes, and the grid must show it as Unicode. Its literal is
    // split after \xDF because the following e is a hex digit and would join the escape. The star
    // in "Gewicht: *" is where the value goes, giving "Gewicht: 5 kg".
    QueryModule::Table features{{"n", "l", "t", "p", "v", "g", "k", "x", "y"},
                                {QueryModule::featureRow("H1", "0", "Ma\xDF" "e", "", "", "G", "0"),
                                 QueryModule::featureRow("F1", "1", "Gewicht", "Gewicht: *", "5 kg", "G", "1")},
                                ""};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.question);
        rpc_->answer(c.question, RpcReply{.payload = QueryModule::tableReply(features), .form = ReplyForm::Packed});
        answerApple({{"WGrID", c.wgr}, {"FGrID", c.fgi}, {"HeadOfWGr", "Obst"}});
        editor->take();
        // The own price keeps the price window away, so this test needs no scripted click.
        fill(Ean, false, true, false, true);
        const auto asked = questions("feature");
        ASSERT_FALSE(asked.empty());
        EXPECT_EQ(asked.back(), c.question);
        const auto grid = editor->FeatureGrid();
        ASSERT_EQ(grid->Cols(), 10);
        // The product group's rows on top of the features.
        EXPECT_EQ(grid->TextMatrix(1, 9), u"Warengruppe");
        EXPECT_EQ(grid->TextMatrix(2, 9), u"   Obst");
        EXPECT_EQ(grid->TextMatrix(3, 9), u"Ma\u00DFe");
        EXPECT_EQ(grid->TextMatrix(4, 9), u"   Gewicht: 5 kg");
        EXPECT_EQ(editor->named({"FeatureView"}), (std::vector<std::string>{"FeatureView"}));
        ASSERT_FALSE(questions("pictograms").empty());
        EXPECT_EQ(questions("pictograms").back(), "pictograms cdd:1 ean:4012345678901");
    }
    // While the command says so, no features and no pictograms load.
    state().DisableProductLoad = true;
    // The earlier fills have already asked such questions, so only an unchanged count shows that
    // this one asked none.
    const size_t before = questions("feature").size(), pictogramsBefore = questions("pictograms").size();
    editor->take();
    fill(Ean, false, true, false, true);
    EXPECT_EQ(questions("feature").size(), before);
    EXPECT_EQ(questions("pictograms").size(), pictogramsBefore);
}

TEST_F(ProductFillEditorTest, TextCutAtItsCellsBottomIsNamedOnceAndShowsNoBox) {
    // One line of 10-point type fits the name's 6 mm; the feature cell is
    // ample. A page filled anew spreads the grid's features over the
    // feature cells as outside values do, and both fills look for cut text.
    const Long name = addCell(vlkCellEd::idTxt, 100, 100, 600, 60, {}, rtf("eins\\par zwei\\par drei"));
    // The refusal names the cell by this name, which the check at the end looks for.
    cells().LogicName(name, u"Name");
    const Long feature = addCell(vlkCellEd::idTxt, 100, 300, 600, 400, u"= Features01");
    cells().Mapping(feature, u"FeatureTxt");
    QueryModule::Table features{{"n", "l", "t", "p", "v", "g", "k", "x", "y"},
                                {QueryModule::featureRow("F1", "1", "Gewicht", "Gewicht: *", "5 kg", "G", "1")},
                                ""};
    // The fill asks this exact question because answerApple() gives the product group 12 and the
    // feature group 7.
    rpc_->answer("feature fast cdd1 ean4012345678901 wgs iwg12 fgi7",
                 RpcReply{.payload = QueryModule::tableReply(features), .form = ReplyForm::Packed});
    answerApple();
    // Starts the list of refusals afresh before the fill, since the messages are read from that
    // list and not from a box.
    state().NewSeries();
    fill(Ean, false, true, false, true);

    ASSERT_NE(control(feature)->text().find(u"Gewicht: 5 kg"), Text::npos) << "the features were spread";
    std::vector<Text> cut;
    for (const auto& r : state().SeriesRefusals)
        if (r.TextID == 4755) cut.push_back(r.Message);
    // Both fills find the same cut text, yet only one refusal may remain. Ten points are about 3.5
    // mm, so two lines need over 7 mm and do not fit into 6; "zwei" is therefore the first line
    // left out.
    ASSERT_EQ(cut.size(), 1u) << platform::toUtf8(state().RefusalList());
    EXPECT_NE(cut[0].find(u"Name"), Text::npos) << platform::toUtf8(cut[0]);
    EXPECT_NE(cut[0].find(u"\"zwei\""), Text::npos) << "the first line left out: " << platform::toUtf8(cut[0]);
    for (const auto& d : win::ShownDialogs())
        EXPECT_EQ(d.request.text.find(u"passt nicht ganz"), Text::npos) << "no box while filling";
}

TEST_F(ProductFillTest, GetRecFieldIndexAndClearingTheProduct) {
    // The currency's name starts with C, a hex digit, so its literal is separated from the \x02
    // before it.
    page().Product.ProductRecord = u"<rows >1</rows><cols >3</cols><FLDS >ean\x02VK1\x02" u"CurrencyID\x02</FLDS>"
                                   u"<RS >1\x02" u"2\x02" u"4\x02\x03</RS>";
    const Text record = page().Product.ProductRecord;
    // The index counts the pieces of the whole record split at \x02, not the columns. The three
    // names end pieces 0 to 2, and piece 3 holds the end of FLDS together with the first cell, so
    // VK1 is at 4 and CurrencyID at 5.
    EXPECT_EQ(docs().GetRecFieldIndex(record, u"VK1"), 4);
    EXPECT_EQ(docs().GetRecFieldIndex(record, u"CurrencyID"), 5);
    EXPECT_EQ(platform::Split(record, u"\x02")[5], u"4") << "the first row's cell of the column";
    EXPECT_EQ(docs().GetRecFieldIndex(record, u"vk1"), -1) << "names compared with case";
    EXPECT_EQ(docs().GetRecFieldIndex(record, u"price"), -1);

    // Every member gets a value other than its cleared one, so that each check below can fail.
    page().Product.Price = Currency::fromDouble(3);
    page().Product.CurrencyID = Euro;
    page().Product.ProductName = u"n";
    page().Product.CustomerProductCode = u"c";
    docs().ClearCurrentPageProduct();
    EXPECT_TRUE(page().Product.ProductRecord.empty());
    EXPECT_TRUE(page().Product.ProductName.empty());
    EXPECT_TRUE(page().Product.CustomerProductCode.empty());
    EXPECT_EQ(page().Product.Price.raw(), 0);
    EXPECT_EQ(page().Product.CurrencyID, 0);
}

}  // namespace
}  // namespace celledtest
