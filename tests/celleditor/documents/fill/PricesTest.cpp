// The page price: set through the price window, typed into a price cell and
// taken on Enter or on leaving the cell, the product record kept in step,
// and the euro price texts.
#include "platform/forms/Forms.h"
#include "platform/richtext/TextControl.h"
#include "platform/win/dialogs/Dialogs.h"
#include "platform/win/messages/Message.h"
#include "platform/win/windows/Window.h"
#include "tests/celleditor/documents/CellPatternTest.h"

namespace celledtest {
namespace {

using platform::Currency;
using platform::win::UserAction;

// The two patterns differ only in the last word, and TypedPriceTest relies on that: one page price
// appears as euros through cur1 and as marks through cur2.
constexpr char16_t PriceCell[] = u"= currency data price format * cur1";
constexpr char16_t SecondPriceCell[] = u"= currency data price format * cur2";

class PriceTest : public CellPatternTest {
protected:
    // PriceViewTest turns this hook back to false, so the tests that type into cells run in the
    // other mode while sharing all the helpers below.
    bool onDocument() const override { return true; }

    void SetUp() override {
        CellPatternTest::SetUp();
        vlkCellEd::testhooks::initConstants();
        // Scripted actions live outside the fixture. Clearing them both here and in TearDown keeps
        // an action that one test left unconsumed from answering a window in the next.
        win::ClearUserActions();
    }
    void TearDown() override {
        win::ClearUserActions();
        CellPatternTest::TearDown();
    }

    // The product record's first row, cell by column name.
    Text recordCell(const Text& column) {
        // The found flag is dropped, so a test judges only the returned text and cannot tell from
        // this helper alone whether the column exists.
        bool found = false;
        return struc.recfld(page().Product.ProductRecord, column, u"0", u"<NR>", found);
    }
    // The column names of the product record.
    std::vector<Text> recordColumns() {
        Text names = field(page().Product.ProductRecord, u"FLDS");
        std::vector<Text> out = platform::Split(names, u"\x02");
        // Names that each end in \x02 leave one empty piece after the last separator:
        // "Price\x02CurrencyID\x02" splits into three pieces and must count as two columns. Only
        // that tail is removed, so an empty name in the middle would still show up in a
        // comparison.
        if (!out.empty() && out.back().empty()) out.pop_back();
        return out;
    }

    // RTF_KeyPress is called with the control's Index, not with the cell number that addCell
    // returned; tests calling the handler directly convert through this.
    Long element(Long cell) { return com::invoke(cells().Control(cell), u"Index", com::VbGet).toLong(); }
    platform::richtext::TextControl& controlOf(Long cell) { return *control(cell); }
    // A key typed into a cell's text control, as the window core delivers it.
    void typeKey(Long cell, char16_t key) { win::SendMessage(controlOf(cell).hWnd(), win::WM_CHAR, key, 0); }
    // Writes only the two page fields. The product record stays as it was, so a test that needs
    // both in step also calls setProduct.
    void setPrice(double amount, Long currency) {
        page().Product.Price = Currency::fromDouble(amount);
        page().Product.CurrencyID = currency;
    }
};

TEST_F(PriceTest, TheDialogShowsThePriceInTheDefaultCurrency) {
    struct Case {
        const char* name;
        // Actions run in order against frmPrice. The first case expects 10 marks to become 5.11
        // euros, since 10 / 1.95583 = 5.1129. A confirmed 0 is expected to end like a cancel: stop
        // is set and the 10 marks remain.
        std::vector<UserAction> actions;  // none: OK with what the window shows
        bool stop;
        double price;
        Long currency;
    } cases[] = {
        {"confirmed as shown: 10 DM in euros", {}, false, 5.11, Euro},
        {"cancelled", {UserAction::click(u"CancelButton")}, true, 10, Mark},
        {"0 typed", {UserAction::type(u"txtPrice", u"0"), UserAction::click(u"OKButton")}, true, 10, Mark},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setPrice(10, Mark);
        setProduct({{u"ean", u"4012345678901"}, {u"price", u"10"}, {u"currencyid", u"0"}});
        // The list of shown dialogs would otherwise grow from case to case, and the check for
        // exactly one window below would fail from the second case on.
        win::ClearShownDialogs();
        for (const UserAction& a : c.actions) win::ScriptUserAction(u"frmPrice", a);
        Currency price = page().Product.Price;
        Long currency = page().Product.CurrencyID;
        bool stop = false;
        // The third argument decides about the window: false opens it, true takes price and
        // currency as passed, as the next test does.
        docs().SetPrice(price, currency, false, stop);
        EXPECT_EQ(stop, c.stop);
        EXPECT_DOUBLE_EQ(page().Product.Price.toDouble(), c.price);
        EXPECT_EQ(page().Product.CurrencyID, c.currency);
        EXPECT_EQ(recordCell(u"price"), c.stop ? u"10" : u"5,11");
        EXPECT_EQ(recordCell(u"currencyid"), c.stop ? u"0" : u"4");
        const auto shown = win::ShownDialogs();
        ASSERT_EQ(shown.size(), 1u) << "the price window and no error box";
        EXPECT_EQ(shown[0].request.kind, u"Form:frmPrice");
        EXPECT_EQ(shown[0].request.caption, u"Preisschild-Preis");
        // A leftover action would mean that the window closed before the whole script was played.
        EXPECT_EQ(win::PendingUserActions(u"frmPrice"), 0);
    }
}

TEST_F(PriceTest, WithoutTheDialogStopKeepsTheCallersValue) {
    // Here stop is an input as well: when it is already true on entry, SetPrice must leave page
    // and record alone and hand the flag back unchanged.
    for (bool stopIn : {false, true}) {
        SCOPED_TRACE(stopIn);
        setPrice(12.5, Euro);
        setProduct({{u"price", u"12.5"}, {u"currencyid", u"4"}});
        Currency price = Currency::fromDouble(3.2);
        Long currency = Mark;
        bool stop = stopIn;
        docs().SetPrice(price, currency, true, stop);
        EXPECT_EQ(stop, stopIn);
        EXPECT_DOUBLE_EQ(page().Product.Price.toDouble(), stopIn ? 12.5 : 3.2);
        EXPECT_EQ(page().Product.CurrencyID, stopIn ? Euro : Mark);
        // The decimal sign tells the two outcomes apart: an untouched record keeps the "12.5" it
        // was given, while a written price gets a comma.
        EXPECT_EQ(recordCell(u"price"), stopIn ? u"12.5" : u"3,2");
    }
    EXPECT_TRUE(win::ShownDialogs().empty());
}

TEST_F(PriceTest, TheProductRecordFollowsThePrice) {
    auto set = [&](double amount, Long currency) {
        Currency price = Currency::fromDouble(amount);
        bool stop = false;
        docs().SetPrice(price, currency, true, stop);
    };
    // Price columns anywhere, the last one included, keep the whole value.
    setProduct({{u"EAN", u"4012345678901"}, {u"Price", u"1"}, {u"NameOfProduct1", u"Apfel"}, {u"CurrencyID", u"0"},
                {u"vk1", u"1"}});
    set(1234.56, Euro);
    EXPECT_EQ(recordCell(u"EAN"), u"4012345678901");
    // The column was created as "Price" and is looked up as "price", so this also relies on names
    // matching regardless of case.
    EXPECT_EQ(recordCell(u"price"), u"1234,56");
    EXPECT_EQ(recordCell(u"NameOfProduct1"), u"Apfel");
    EXPECT_EQ(recordCell(u"currencyid"), u"4");
    EXPECT_EQ(recordCell(u"vk1"), u"1234,56") << "the last column";
    // The raw row shows that no neighbour was damaged: each value ends in \x02 and the row in
    // \x03. The literals are split because a hex escape takes in every hex digit after it, so
    // "\x02" directly followed by 1234 or by the A of Apfel would become a different character.
    EXPECT_EQ(field(page().Product.ProductRecord, u"RS"), u"4012345678901\x02" u"1234,56\x02" u"Apfel\x02" u"4\x02"
                                                          u"1234,56\x02\x03");

    // A record without columns gets exactly the price and its currency.
    page().Product.ProductRecord.clear();
    set(19.9, Mark);
    EXPECT_EQ(recordColumns(), (std::vector<Text>{u"Price", u"CurrencyID"}));
    EXPECT_EQ(recordCell(u"Price"), u"19,9");
    EXPECT_EQ(recordCell(u"CurrencyID"), u"0");
}

// The prices as the editor's text views show them and take them typed.
class PriceViewTest : public PriceTest {
protected:
    bool onDocument() const override { return false; }
};

// Two price cells, the first in the default currency (the euro), the
// second in the second default currency (the mark).
class TypedPriceTest : public PriceViewTest {
protected:
    void SetUp() override {
        PriceViewTest::SetUp();
        // The cells start with the placeholder "x" and get their price text only from render(),
        // which therefore has to come after the cells are added. The third cell has no price
        // pattern and serves as the control.
        first = addCell(vlkCellEd::idTxt, 100, 100, 600, 100, PriceCell, rtf("x"));
        second = addCell(vlkCellEd::idTxt, 100, 300, 600, 100, SecondPriceCell, rtf("x"));
        other = addCell(vlkCellEd::idTxt, 100, 500, 600, 100, u"NameOfProduct1", rtf("Apfel"));
        render();
    }
    // Every price cell rendered from the page price, as "|" does.
    void render() { typeKey(first, u'|'); }
    Text shown(Long cell) { return controlOf(cell).text(); }

    Long first = 0, second = 0, other = 0;
};

TEST_F(TypedPriceTest, EnterSetsTheTypedPriceAndRendersEveryPriceCell) {
    EXPECT_EQ(shown(first), u"12,50 e");
    EXPECT_EQ(shown(second), u"24,45 DM");
    struct Case {
        const char* name;
        Long cell;
        Text typed;
        Text price, currency;  // the product record's cells
        Text firstShows, secondShows;
    } cases[] = {
        {"12,50 in the default currency's cell", first, u"13,50", u"13,5", u"4", u"13,50 e", u"26,40 DM"},
        {"in the second currency's cell", second, u"19,90", u"19,9", u"0", u"10,17 e", u"19,90 DM"},
        {"a euro price in the mark's cell", second, u"19.90 \u20AC", u"19,9", u"4", u"19,90 e", u"38,92 DM"},
        {"\"e\" read as the euro", second, u"2,00 e", u"2", u"4", u"2,00 e", u"3,91 DM"},
        {"thousands", first, u"1.234,56", u"1234,56", u"4", u"1234,56 e", u"2414,59 DM"},
    };
    // The cases build on each other, as the page price is not reset between them. An amount
    // without a currency counts in the cell's own one, so 19,90 in the second cell is marks and
    // gives 19.90 / 1.95583 = 10,17 euros in the first; a typed euro sign or "e" overrides that.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        controlOf(c.cell).setText(c.typed);
        controlOf(other).setText(u"Apfel");
        typeKey(c.cell, u'\r');
        // The record drops trailing zeros where the cells show two decimals: 13,50 typed is stored
        // as 13,5.
        EXPECT_EQ(recordCell(u"price"), c.price);
        EXPECT_EQ(recordCell(u"currencyid"), c.currency);
        EXPECT_EQ(shown(first), c.firstShows);
        EXPECT_EQ(shown(second), c.secondShows);
        EXPECT_EQ(shown(other), u"Apfel") << "no price cell";
    }
    // The message is evaluated only when the check fails, so front() is never called on an empty
    // list.
    EXPECT_TRUE(errorBoxes().empty()) << errorBoxes().front();
}

TEST_F(TypedPriceTest, BarRendersWithoutReadingTheText) {
    controlOf(first).setText(u"55");
    controlOf(second).setText(u"y");
    typeKey(first, u'|');
    EXPECT_DOUBLE_EQ(page().Product.Price.toDouble(), 12.5) << "the page price as set, the cells convert for themselves";
    EXPECT_EQ(recordCell(u"price"), u"12,5") << "the record follows the page price, the typed text is not read";
    EXPECT_EQ(recordCell(u"currencyid"), u"4");
    EXPECT_EQ(shown(first), u"12,50 e");
    EXPECT_EQ(shown(second), u"24,45 DM");
}

TEST_F(TypedPriceTest, OtherKeysAndCellsPassUnchanged) {
    platform::Integer key = u'5';
    // The key is passed by reference, and the handler reports back through it: 0 means consumed,
    // the old value means the control still gets the key.
    docs().RTF_KeyPress(static_cast<platform::Integer>(element(first)), key);
    EXPECT_EQ(key, u'5');
    key = 13;
    docs().RTF_KeyPress(static_cast<platform::Integer>(element(other)), key);
    EXPECT_EQ(key, 13) << "no price cell: the key passes";
    // Still 13 here, because the call for the other cell left it alone.
    docs().RTF_KeyPress(static_cast<platform::Integer>(element(first)), key);
    EXPECT_EQ(key, 0) << "consumed";
}

TEST_F(TypedPriceTest, LeavingACellActsOnlyAfterAnEdit) {
    // A window of its own to move the focus to.
    const win::HWND elsewhere = editor->title->hwnd;
    auto leave = [&](Long cell) {
        // The cell has to hold the focus first, otherwise moving it elsewhere would not make the
        // cell lose it.
        win::SetFocus(controlOf(cell).hWnd());
        win::SetFocus(elsewhere);
    };
    // A marker that any rendering would overwrite with a mark price, so its survival proves that
    // nothing was rendered.
    controlOf(second).setText(u"y");
    page().Product.Price = Currency::fromDouble(12.5);
    page().Product.CurrencyID = Euro;
    leave(first);
    EXPECT_EQ(shown(second), u"y") << "the cell still shows the price: nothing rendered";
    EXPECT_EQ(recordCell(u"price"), u"12,5");

    controlOf(first).setText(u"15,00 \u20AC");
    leave(first);
    EXPECT_EQ(recordCell(u"price"), u"15");
    EXPECT_EQ(shown(first), u"15,00 e");
    EXPECT_EQ(shown(second), u"29,34 DM");
    EXPECT_EQ(win::GetFocus(), elsewhere) << "the focus stays where the user put it";
    // Both flags must be down again once the focus change is over, even though this pass did take
    // a new price.
    EXPECT_FALSE(state().PriceCheckRunning);
    EXPECT_FALSE(state().PriceFromFocusLoss);

    // Text that is no number leaves the price alone.
    controlOf(first).setText(u"teuer");
    leave(first);
    EXPECT_EQ(recordCell(u"price"), u"15");
}

TEST_F(TypedPriceTest, APatternWithoutCurrencyReportsOnce) {
    setProduct({{u"ean", u"4012345678901"}, {u"price", u"12.5"}});
    const Long bare = addCell(vlkCellEd::idTxt, 100, 700, 600, 100, u"= data price x", rtf("7"));
    controlOf(bare).setText(u"7");
    // The answer has to be scripted before the key is sent, because the box opens while
    // SendMessage is still running.
    win::ScriptMessageBoxAnswer(win::IDIGNORE);
    typeKey(bare, u'\r');
    // ASSERT rather than EXPECT, since the next line indexes the list.
    ASSERT_EQ(errorBoxes().size(), 1u);
    EXPECT_NE(errorBoxes()[0].find("RTF_KeyPress"), std::string::npos) << errorBoxes()[0];
    EXPECT_EQ(recordCell(u"price"), u"7") << "going on takes the price";
}

TEST_F(PriceTest, NormalisedPrices) {
    const std::pair<Text, Text> cases[] = {
        {u"1.234,56", u"1234,56"}, {u"1,234.56", u"1234.56"}, {u"12,50", u"12,50"},
        {u"1.234.567,89 \u20AC", u"1234567,89 \u20AC"}, {u"1.5", u"1.5"}, {u"", u""},
    };
    for (const auto& [in, out] : cases) {
        // zNormalizePrice changes its argument and also returns the result, so each case works on
        // a copy and checks both. With both separators present the last one is the decimal sign
        // and the other kind is removed; a lone point, as in 1.5, stays.
        Text text = in;
        EXPECT_EQ(docs().zNormalizePrice(text), out) << platform::toUtf8(in);
        EXPECT_EQ(text, out);
    }
}

TEST_F(PriceTest, EuroPricePoints) {
    const std::pair<Text, Text> cases[] = {
        {u"12,50", u"\u20AC 12,99"}, {u"7", u"\u20AC 7,99"}, {u"DM 3,20", u"\u20AC 3,99"},
        {u"0", u"\u20AC 0"}, {u"frei", u"\u20AC "},
    };
    // The cents are replaced by 99 and a currency in the text is dropped without converting: "DM
    // 3,20" gives 3,99 euros. Zero stays 0, and text without a number leaves just the sign and a
    // blank.
    for (const auto& [in, out] : cases) {
        Text text = in;
        EXPECT_EQ(docs().ChangePrice(text), out) << platform::toUtf8(in);
    }
}

TEST_F(PriceViewTest, EuroCellsGolden) {
    const Long marked = addCell(vlkCellEd::idTxt, 100, 100, 600, 100, u"Nur \u00A7Euro\u00A7", rtf("alt"));
    const Long plain = addCell(vlkCellEd::idTxt, 100, 300, 600, 100, u"NameOfProduct1", rtf("Apfel"));
    Text price = u"12";
    docs().cellReplaceEUR(price);
    // The caller's variable is rewritten too, padded to two decimals.
    EXPECT_EQ(price, u"12,00");
    EXPECT_EQ(controlOf(marked).text(), u"Nur 12,00 e ");
    EXPECT_EQ(controlOf(plain).text(), u"Apfel");
    const Text value = cells().Value(marked);
    EXPECT_EQ(value, golden("euro-cell.rtf", value));

    Text appended = rtf("Preis 3,50");
    const Text result = docs().cellAppendEUR(appended);
    EXPECT_EQ(result, golden("euro-appended.rtf", result));
    // "Preis 3,50" is ten characters long, so counting from 0 the appended blank is at 10 and the
    // "e" at 11. The "e" stands for the euro through its own font, which must not spread to the
    // blank.
    editor->RtfFormater().setSelStart(11);
    editor->RtfFormater().setSelLength(1);
    EXPECT_EQ(editor->RtfFormater().selText(), u"e");
    EXPECT_EQ(editor->RtfFormater().selFontName(), u"Veltmark");
    editor->RtfFormater().setSelStart(10);
    editor->RtfFormater().setSelLength(1);
    EXPECT_EQ(editor->RtfFormater().selFontName(), u"Arial") << "the blank before it keeps the text's font";
}

}  // namespace
}  // namespace celledtest
