// Cell patterns: the word table on a fixed product in the German locale,
// logos found in folders, named patterns, text cells that keep their
// formatting and draw their euro signs in the symbol font, template values,
// the pass with its scripts, and the pattern events.
#include <filesystem>
#include <fstream>

#include "platform/richtext/Document.h"
#include "platform/settings/Registry.h"
#include "src/celleditor/documents/fill/RichTextEdits.h"
#include "tests/celleditor/documents/CellPatternTest.h"
#include "vlkCellEd/clsPictograms.h"

namespace celledtest {
namespace {

namespace fs = std::filesystem;
using S = std::vector<std::string>;

// Red Arial at \fs28, which is 14 points. The colour table begins with an empty entry, so \cf1
// means the red one.
constexpr char16_t Marked[] = u"{\\rtf1\\ansi{\\fonttbl{\\f0\\fswiss Arial;}}{\\colortbl;\\red255\\green0\\blue0;}"
                              u"\\pard\\f0\\fs28\\cf1 Alt}";

// The patterns evaluated on a real document; the cases of a text cell's
// view stay on CellPatternTest, the editor's.
class PatternTest : public CellPatternTest {
protected:
    // Evaluates on a document, without the editor's text controls.
    bool onDocument() const override { return true; }
};

TEST_F(PatternTest, WordTable) {
    // Two levels: "kurz" names "Mein Preis", so the table can check a pattern inside a pattern.
    // The lower-case "[mein preis]" in a row below must find this one as well.
    setNamedPattern(u"Mein Preis", u"currency data price");
    setNamedPattern(u"kurz", u"[Mein Preis] format * cur1");
    struct Case {
        const char* name;
        const char16_t* pattern;
        const char16_t* price;  // the product's "price" column
        const char16_t* expected;
    };
    // The amounts follow from the fixed rate of 1.95583 marks to the euro: 12.5 euros are
    // 24.447875 marks, shown as 24,45. Without a target currency the column's text is passed on
    // unformatted, so 12.5 keeps its point. ",-" needs a whole price: 12.0009 still counts as one,
    // while 12.5 is shown with its cents. The price 999999 is passed through without a currency
    // sign.
    const Case cases[] = {
        {"own currency", u"= currency data price format * cur1", u"12.5", u"12,50 \u20AC"},
        {"format text", u"= currency data price format * cur1 strformat #,##0.00", u"12.5", u"12,50"},
        {"format text groups", u"= currency data price strformat #,##0.00", u"1234.5", u"1.234,50"},
        {"second default", u"= currency data price format * cur2", u"12.5", u"24,45 DM"},
        {"dash: whole", u"= currency data price ,-", u"12", u"12,-"},
        {"dash: a thousandth is whole", u"= currency data price ,-", u"12.0009", u"12,-"},
        {"dash: cents", u"= currency data price ,-", u"12.5", u"12,50"},
        {"no target: the raw column", u"= currency data price", u"12.5", u"12.5"},
        {"placeholder price", u"= currency data price format * cur1", u"999999", u"999999"},
        {"star with the euro as default", u"= currency data price *", u"12.5", u"24,45 DM"},
        {"star: own price stays in its currency", u"= currency data ownprice *", u"12.5", u"12,50 \u20AC"},
        {"a currency code", u"= currency data price dem", u"12.5", u"24,45 DM"},
        {"euro word", u"= currency data price euro", u"12.5", u"12,50 \u20AC"},
        {"[std] acts like *", u"= currency data price format [std] cur2", u"12.5", u"24,45 DM"},
        {"currency word after format", u"= currency data price format * dem", u"12.5", u"24,45 DM"},
        {"no currency mode: format only consumed", u"= data price format * cur2", u"12.5", u"12.5"},
        {"no leading blank", u"= NameOfTradeMark NameOfProduct1", u"12.5", u"Apfel"},
        {"two columns", u"= NameOfProduct1 ean", u"12.5", u"Apfel 4012345678901"},
        {"a missing column", u"= NoSuchColumn", u"12.5", u""},
        {"without =: one column", u"NameOfProduct1 ean", u"12.5", u"Apfel"},
        {"named pattern with a blank", u"= [Mein Preis] format * cur1", u"12.5", u"12,50 \u20AC"},
        {"named pattern alone", u"= [mein preis]", u"12.5", u"12.5"},
        {"named pattern naming another", u"= [kurz]", u"12.5", u"12,50 \u20AC"},
        {"a missing named pattern", u"= [fehlt] NameOfProduct1", u"12.5", u"Apfel"},
        {"product picture: nothing here", u"= ean productpicture", u"12.5", u"4012345678901"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set anew for each row because the price differs. The trade mark is empty on purpose: a
        // pattern that starts with it must not leave a blank before the next word.
        setProduct({{u"ean", u"4012345678901"},
                    {u"NameOfTradeMark", u""},
                    {u"NameOfProduct1", u"Apfel"},
                    {u"price", c.price},
                    {u"currencyid", u"4"}});
        EXPECT_EQ(valueOf(c.pattern), c.expected);
    }
    EXPECT_TRUE(errorBoxes().empty()) << errorBoxes().front();
}

TEST_F(PatternTest, PriceColumnsAndTheirCurrency) {
    struct Case {
        const char* name;
        // The product has only these columns, so a row also tests what happens when a column is
        // missing.
        std::vector<std::pair<Text, Text>> columns;
        const char16_t* pattern;
        const char16_t* expected;
    };
    // In the first row 10 comes from vk1euro, so it is taken as euros despite currency 0, and 10 *
    // 1.95583 gives 19,56 DM. In the second, vk1 is found first and stays in marks; the 7 in
    // vk1euro is not reached. The last row has no currency column, so the page's mark applies, and
    // 10 / 1.95583 gives 5,11 euros.
    const Case cases[] = {
        // The first column that is not 0; a euro column makes the euro the
        // source whatever the record's currency.
        {"vk1euro", {{u"price", u"0"}, {u"priceeuro", u""}, {u"vk1", u"0"}, {u"vk1euro", u"10"}, {u"currencyid", u"0"}},
         u"= currency data price format * cur2", u"19,56 DM"},
        {"vk1 stays in the record's currency",
         {{u"price", u"0"}, {u"vk1", u"10"}, {u"vk1euro", u"7"}, {u"currencyid", u"0"}},
         u"= currency data price format * cur2", u"10,00 DM"},
        {"priceeuro", {{u"price", u""}, {u"priceeuro", u"3"}, {u"currencyid", u"0"}},
         u"= currency data price format * cur1", u"3,00 \u20AC"},
        {"all zero: the last column's text", {{u"price", u"0"}, {u"vk1euro", u"0,00"}}, u"= currency data price",
         u"0,00"},
        {"ownprice skips the seller's columns", {{u"price", u"0"}, {u"vk1", u"5"}}, u"= currency data ownprice", u""},
        {"kefprice", {{u"price", u"9"}, {u"vk1", u"5"}}, u"= currency data kefprice", u"5"},
        {"no currency column: the page's", {{u"price", u"10"}}, u"= currency data price format * cur1", u"5,11 \u20AC"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setProduct(c.columns);
        // Only the row without a currency column that asks for a conversion depends on this.
        page().Product.CurrencyID = Mark;
        EXPECT_EQ(valueOf(c.pattern), c.expected);
    }
}

TEST_F(PatternTest, PriceCellsConvertForThemselvesAndThePageKeepsItsPrice) {
    // Two targets, each pass twice: every cell shows its conversion, the page
    // keeps the price as set in its own currency, and a second pass shows
    // the same prices (no conversion is written back to drift).
    const Long mark = addCell(vlkCellEd::idBarCode, 100, 100, 400, 100, u"= currency data price format * cur2");
    const Long euro = addCell(vlkCellEd::idBarCode, 100, 300, 400, 100, u"= currency data price format * cur1");
    // If a converted price were written back to the page, the second round would start from 24,45
    // marks or a rounded euro amount and show other prices.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        // Keeps the ordinary scripts out, so that the pass is about the patterns only. It is a
        // variable because the pass takes it by reference.
        bool skip = true;
        docs().privReplaceWithPattern(true, true, false, skip);
        EXPECT_EQ(cells().Value(mark), u"24,45 DM");
        EXPECT_EQ(cells().Value(euro), u"12,50 \u20AC");
        EXPECT_EQ(page().Product.CurrencyID, Euro);
        // A currency value holds ten-thousandths, so 125000 is 12.5.
        EXPECT_EQ(page().Product.Price, platform::Currency::fromRaw(125000));
    }
    // A placeholder price is shown as it stands.
    setProduct({{u"price", u"999999"}, {u"currencyid", u"4"}});
    EXPECT_EQ(valueOf(u"= currency data price format * cur2"), u"999999");
    // Still 12.5: evaluating the placeholder does not touch the page's price.
    EXPECT_EQ(page().Product.Price, platform::Currency::fromRaw(125000));
    EXPECT_EQ(page().Product.CurrencyID, Euro);
}

TEST_F(PatternTest, SelfNamingPatternEnds) {
    // Expanding the name yields the name again plus one product name, so the text grows by one
    // "Apfel" per expansion. The limit of 32 ends this, and the name left over is no column and
    // adds nothing.
    setNamedPattern(u"immer", u"[immer] NameOfProduct1");
    EXPECT_EQ(valueOf(u"= [immer]"), u"Apfel Apfel Apfel Apfel Apfel Apfel Apfel Apfel Apfel Apfel Apfel Apfel Apfel "
                                      u"Apfel Apfel Apfel Apfel Apfel Apfel Apfel Apfel Apfel Apfel Apfel Apfel Apfel "
                                      u"Apfel Apfel Apfel Apfel Apfel Apfel")
        << "32 expansions, then the name is read unexpanded";
}

TEST_F(PatternTest, Pictograms) {
    // The ticked pictograms of the list, in list order.
    docs().Pictograms().AddPictogram(u"C:\\Piktos\\a.gif", true, u"1");
    // Not ticked, so it gets no number: "Pictogram2" is the third entry of the list, b.gif.
    docs().Pictograms().AddPictogram(u"C:\\Piktos\\x.gif", false, u"2");
    docs().Pictograms().AddPictogram(u"C:\\Piktos\\b.gif", true, u"3");
    EXPECT_EQ(valueOf(u"= Pictogram2"), u"C:\\Piktos\\b.gif");
    EXPECT_EQ(valueOf(u"= pictogram1"), u"C:\\Piktos\\a.gif");
    EXPECT_EQ(valueOf(u"= pictogram3"), u"") << "fewer ticked";
    // The numbers start at 1, so 0 names no pictogram.
    EXPECT_EQ(valueOf(u"= pictogram0"), u"");
    // A rest that is no number: an empty value, and no error box.
    EXPECT_EQ(valueOf(u"= NameOfProduct1 pictogramX"), u"");
    // The macro without a number empties the whole value, including the product name before it.
    EXPECT_EQ(valueOf(u"= NameOfProduct1 pictogram"), u"");
    EXPECT_TRUE(errorBoxes().empty()) << errorBoxes().front();
}

TEST_F(PatternTest, LogosFromTheirFolders) {
    const fs::path tm = folder_ / "tm";
    const fs::path dealer = folder_ / "dealer";
    // Creates the folders on the way as well, so the order of the calls below does not matter.
    auto touch = [](const fs::path& file) {
        fs::create_directories(file.parent_path());
        std::ofstream(file) << "x";
    };
    // A trade mark's folder is its name made safe for a file name: lower
    // case, umlauts spelt out, critical characters as "_".
    touch(tm / "acme" / "a.png");
    touch(tm / "acme" / "sub" / "std.gif");  // subfolders first
    touch(tm / "beta" / "logo.png");         // no std.*: any file
    touch(tm / "gamma_delta" / "std.bmp");   // "/" is no folder separator in a name
    touch(tm / "mueller _ soehne" / "m.png");
    touch(tm / "std.png");                   // above every trade mark's folder
    touch(dealer / "2024" / "dealerlogo.jpg");
    touch(dealer / "other.jpg");
    // The pattern words find their folders through these two named paths of the host.
    host->namedPaths[u"tmlogo"] = platform::fromUtf8(tm.string());
    host->namedPaths[u"userlogouser"] = platform::fromUtf8(dealer.string());
    auto under = [](const fs::path& p) { return platform::fromUtf8(p.string()); };
    struct Case {
        const char16_t* mark;
        Text expected;
    };
    // " Acme " is trimmed and lower-cased, and its std.gif in the subfolder is preferred to the
    // a.png directly in the folder. "Gamma/Delta" becomes gamma_delta, and in the fourth name the
    // umlauts become ue and oe and "&" becomes "_". The last three names have no folder of their
    // own. They must yield nothing, although a std.png lies directly in the folder above.
    const Case cases[] = {
        {u" Acme ", under(tm / "acme" / "sub" / "std.gif")},
        {u"Beta", under(tm / "beta" / "logo.png")},
        {u"Gamma/Delta", under(tm / "gamma_delta" / "std.bmp")},
        {u"M\u00fcller & S\u00f6hne", under(tm / "mueller _ soehne" / "m.png")},
        {u"Unbekannt", u""},
        {u"", u""},
        {u"..", u""},  // never the folder above
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(platform::toUtf8(c.mark));
        setProduct({{u"NameOfTradeMark", c.mark}});
        EXPECT_EQ(valueOf(u"= NameOfTradeMark TMLogo"), c.expected);
    }
    // The file called dealerlogo in the subfolder is taken, not other.jpg further up.
    EXPECT_EQ(valueOf(u"= DealerLogo"), under(dealer / "2024" / "dealerlogo.jpg"));
    host->namedPaths.erase(u"userlogouser");
    EXPECT_EQ(valueOf(u"= DealerLogo"), u"") << "no folder, no logo";
}

TEST_F(PatternTest, TemplateValues) {
    // The elements are CELL7 and CELL3 while the page's cells use CELL0, so a template value has
    // to be found by the cell's number and not by its element.
    state().TemplateText = u"<Page ><PageCell1 ><CellCount >1</CellCount><CELL7 CellType=\"3\"><Value >Vorlage 1</Value>"
                           u"</CELL7></PageCell1><PageCell2 ><CellCount >1</CellCount><CELL3 CellType=\"3\">"
                           u"<Value >Vorlage 2</Value></CELL3></PageCell2></Page>";
    Text doc = u"<Page >" + state().TemplateText.substr(7);
    // Two cells with the value x, which the template's texts must replace.
    for (Long i = 1; i <= 2; ++i) {
        cells().AddCell(u"<CellCount >1</CellCount><CELL0 x1=\"0\" y1=\"0\" x2=\"10\" y2=\"10\" CellType=\"3\">"
                        u"<Value >x</Value></CELL0>",
                        true, false);
    }
    // The third cell, for which the template has no PageCell3.
    const Long added = addCell(vlkCellEd::idBarCode, 100, 100, 400, 100, {}, u"neu");
    // Index 1 is the second cell, so the value comes from PageCell2.
    evaluate(1, u"=");
    EXPECT_EQ(cells().Value(1), u"Vorlage 2") << "\"=\" alone restores the template value";
    evaluate(0, u"");
    EXPECT_EQ(cells().Value(0), u"Vorlage 1") << "so does an empty pattern";
    evaluate(added, u"=");
    EXPECT_EQ(cells().Value(added), u"") << "a cell added later has no template value";
    // Without a template an effect-text cell shows the default text.
    state().TemplateText.clear();
    const Long fx = addCell(vlkCellEd::idFXText, 100, 100, 400, 100, {}, u"<VALUE >x</VALUE>");
    evaluate(fx, u"");
    EXPECT_EQ(cells().Value(fx), u"Veltmark");
}

TEST_F(CellPatternTest, TextCellKeepsItsFormatting) {
    // Starts with the text "Alt", whose formatting the new text has to take over.
    const Long cell = addCell(vlkCellEd::idTxt, 100, 100, 500, 200, {}, Marked);
    evaluate(cell, u"= NameOfTradeMark NameOfProduct1");
    const Text value = cells().Value(cell);
    // Compares the complete rich text with the stored file; the checks below look at the same
    // value as the control shows it.
    EXPECT_EQ(value, golden("pattern-text-cell.rtf", value));
    const auto shown = control(cell);
    // Ends the test if the cell has no control, since the lines below use it.
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->text(), u"Apfel");
    shown->setSelStart(0);
    shown->setSelLength(1);
    EXPECT_EQ(shown->selFontName(), u"Arial");
    // \fs28 counts half points, so 14 points.
    EXPECT_EQ(shown->selFontSize(), 14);
    // Red is in the lowest byte of a Windows colour value.
    EXPECT_EQ(shown->selColor(), 0x0000FF) << "red";
    EXPECT_TRUE(errorBoxes().empty()) << errorBoxes().front();
}

TEST_F(PatternTest, EuroSignsInTheSymbolFont) {
    const Long cell = addCell(vlkCellEd::idTxt, 100, 100, 500, 200, {}, Marked);
    // The second run works on a value that already has the symbol font in its table. The entry
    // must then be used again, which is why its name is counted and must occur once.
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        evaluate(cell, u"= currency data price format * cur1");
        const Text value = cells().Value(cell);
        // \'80 is the euro sign in the Windows code page. None may be left; the letter e in font 0
        // stands in its place.
        EXPECT_EQ(value.find(u"\\'80"), Text::npos);
        EXPECT_NE(value.find(u"12,50 \\f0 e"), Text::npos) << platform::toUtf8(value);
        EXPECT_EQ(count(value, u"Veltmark"), 1u) << platform::toUtf8(value);
        EXPECT_NE(value.find(u"{\\f0\\fswiss\\fcharset0\\fprq2 Veltmark;}"), Text::npos);
    }
    // Kept by the setting, and by the pattern.
    for (bool setting : {true, false}) {
        SCOPED_TRACE(setting);
        // 0 is the code for success. If the write failed, the checks below would say nothing about
        // the setting.
        ASSERT_EQ(platform::settings::writeText(platform::settings::HKEY_CURRENT_USER,
                                                Text(LibraryKey) + u"\\vlkCellEd", u"KeepOrigEuro",
                                                setting ? u"1" : u"0"),
                  0);
        const Long kept = addCell(vlkCellEd::idTxt, 100, 100, 500, 200, {}, Marked);
        evaluate(kept, setting ? Text(u"= currency data price format * cur1")
                               : Text(u"= original euro currency data price format * cur1"));
        EXPECT_NE(cells().Value(kept).find(u"12,50 \\'80"), Text::npos) << platform::toUtf8(cells().Value(kept));
        // If the sign is kept, the symbol font must not be added to the font table either.
        EXPECT_EQ(cells().Value(kept).find(u"Veltmark"), Text::npos);
    }
}

// Works on plain strings, so no fixture is needed.
TEST(RichTextEdits, EuroFont) {
    using vlkCellEd::rtf::withEuroFont;
    struct Case {
        const char* name;
        const char16_t* in;
        const char16_t* out;
    };
    // A new entry takes number 0, so the old fonts move up by one, in the table and in the text:
    // \f0 becomes \f1, and \f1 becomes \f2. If the font is in the table already, its number is
    // used, here 3, and nothing moves. \fi-20 is another word, and the f5 after an escaped
    // backslash is ordinary text, so neither is renumbered.
    const Case cases[] = {
        {"entry added, fonts renumbered",
         u"{\\rtf1{\\fonttbl{\\f0\\fswiss Arial;}{\\f1 Times;}}\\f0\\fs20 12,50 \\'80\\f1 x}",
         u"{\\rtf1{\\fonttbl{\\f0\\fswiss\\fcharset0\\fprq2 Veltmark;}{\\f1\\fswiss Arial;}{\\f2 Times;}}\\f1\\fs20 "
         u"12,50 \\f0 e\\f2 x}"},
        {"an entry there is used as it is",
         u"{\\rtf1{\\fonttbl{\\f0\\fswiss Arial;}{\\f3\\fnil Veltmark;}}\\f0 \\'80 1}",
         u"{\\rtf1{\\fonttbl{\\f0\\fswiss Arial;}{\\f3\\fnil Veltmark;}}\\f0 \\f3 e 1}"},
        {"no euro sign: unchanged", u"{\\rtf1{\\fonttbl{\\f0 Arial;}}\\f0 \\'e4}", u"{\\rtf1{\\fonttbl{\\f0 Arial;}}\\f0 \\'e4}"},
        {"no font table: unchanged", u"{\\rtf1 \\'80}", u"{\\rtf1 \\'80}"},
        {"escaped backslash and other f-words stay",
         u"{\\rtf1{\\fonttbl{\\f0 Arial;}}\\fi-20\\f0\\fs24 a\\\\f5 \\'80}",
         u"{\\rtf1{\\fonttbl{\\f0\\fswiss\\fcharset0\\fprq2 Veltmark;}{\\f1 Arial;}}\\fi-20\\f1\\fs24 a\\\\f5 \\f0 e}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(withEuroFont(c.in), c.out);
        // The first rewrite leaves no \'80, so the second meets a text without a euro sign and
        // must not renumber the fonts again.
        EXPECT_EQ(withEuroFont(withEuroFont(c.in)), c.out) << "a second rewrite changes nothing";
    }
}

TEST_F(PatternTest, ReplaceEntities) {
    // Holds the five names that are replaced, one in capitals and one unknown name, which both
    // stay, and a replaced "&" followed by text that looks like the rest of another entity.
    Text text = u"a[[amp]]b[[lt]]c[[gt]]d[[quot]]e[[apos]]f [[AMP]] [[amp]]lt]] [[nbsp]]";
    EXPECT_EQ(docs().ReplaceEntities(text), u"a&b<c>d\"e'f [[AMP]] &lt]] [[nbsp]]");
    // The argument is changed in place as well as returned.
    EXPECT_EQ(text, u"a&b<c>d\"e'f [[AMP]] &lt]] [[nbsp]]");
}

// Three cells that react differently to the flags of a pass, with the scripts and picture updates
// recorded in order. The tests compare this order as a whole, so a step that is added, lost or
// moved shows up.
class PassTest : public PatternTest {
protected:
    // A cell whose pattern has no currency word, one whose pattern has, one
    // without a pattern; page scripts and cell scripts are recorded.
    void SetUp() override {
        PatternTest::SetUp();
        // Two ticked pictograms, so that both macros have a value and each evaluated cell leaves a
        // SelectedPicture call.
        docs().Pictograms().AddPictogram(u"p1", true, u"1");
        docs().Pictograms().AddPictogram(u"p2", true, u"2");
        // Cell 0 has no currency word, so a pass limited to price cells leaves it out.
        addCell(vlkCellEd::idBarCode, 100, 100, 400, 100, u"= pictogram1", u"alt 0");
        // The word "currency" alone makes cell 1 a price cell; the value still comes from the
        // pictogram.
        addCell(vlkCellEd::idBarCode, 100, 300, 400, 100, u"= pictogram2 currency", u"alt 1");
        cells().AddCell(u"<CellCount >1</CellCount><CELL0 x1=\"0\" y1=\"0\" x2=\"10\" y2=\"10\" CellType=\"3\">"
                        u"<Value >alt 2</Value></CELL0>",
                        true, false);
        // Only the third cell has a template value, the one without a pattern.
        state().TemplateText = u"<Page ><PageCell3 ><CellCount >1</CellCount><CELL0 CellType=\"3\">"
                               u"<Value >Vorlage</Value></CELL0></PageCell3></Page>";
        // The setup has caused calls of its own, which must not appear in a test's list.
        ports->calls.clear();
    }

    // Returns only script and picture calls, in the order they happened. The last flag goes in and
    // out: the pass sets it when the user cancels a question.
    S pass(bool all, bool onlyWithPattern, bool skipPatterns, bool& skipScripts) {
        docs().privReplaceWithPattern(all, onlyWithPattern, skipPatterns, skipScripts);
        return ports->named({"ExecuteVBScript", "SelectedPicture"});
    }
};

TEST_F(PassTest, OrderForEachCaller) {
    // The cells' scripts have their index, the page's scripts negative numbers: -1 at the start,
    // -2 at the end, and -3 and -4 for the start and end scripts that run in any case.
    auto sc = [](int index) { return "ExecuteVBScript(" + std::to_string(index) + ",False,,False)"; };
    const std::string p1 = "SelectedPicture(0)", p2 = "SelectedPicture(1)";
    struct Case {
        const char* caller;
        bool all, onlyWithPattern, skipPatterns, skipScripts;
        S road;
        const char16_t* thirdCell;
    };
    // The pass starts with -1 and -3, then takes the cells in order, pattern before script, and
    // closes with -2 and -4. Without the first flag only the price cell is evaluated, hence p2
    // alone. Skipping patterns removes p1 and p2, and skipping scripts leaves just -3 and -4. The
    // third cell changes in one row only, where cells without a pattern are included and go back
    // to the template.
    const Case cases[] = {
        {"reader: only the always scripts", false, true, true, true, {sc(-3), sc(-4)}, u"alt 2"},
        {"reader: scripts without patterns", false, true, true, false,
         {sc(-1), sc(-3), sc(0), sc(1), sc(2), sc(-2), sc(-4)}, u"alt 2"},
        {"reader after a price change: price cells and scripts", false, true, false, false,
         {sc(-1), sc(-3), sc(0), p2, sc(1), sc(2), sc(-2), sc(-4)}, u"alt 2"},
        {"product fill, keeping the content", true, true, false, false,
         {sc(-1), sc(-3), p1, sc(0), p2, sc(1), sc(2), sc(-2), sc(-4)}, u"alt 2"},
        {"product fill: every cell, the one without pattern to its template", true, false, false, false,
         {sc(-1), sc(-3), p1, sc(0), p2, sc(1), sc(2), sc(-2), sc(-4)}, u"Vorlage"},
        {"product fill of a stored label", true, true, true, false,
         {sc(-1), sc(-3), sc(0), sc(1), sc(2), sc(-2), sc(-4)}, u"alt 2"},
        {"price road stopped", true, true, false, true, {sc(-3), p1, p2, sc(-4)}, u"alt 2"},
        {"command after the parameters were reset", false, true, false, false,
         {sc(-1), sc(-3), sc(0), p2, sc(1), sc(2), sc(-2), sc(-4)}, u"alt 2"},
        {"command that runs the scripts only", true, true, true, false,
         {sc(-1), sc(-3), sc(0), sc(1), sc(2), sc(-2), sc(-4)}, u"alt 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caller);
        // One row turns this value into "Vorlage", so it is put back before each.
        cells().Value(2, false, u"alt 2");
        // A copy, because the pass may change it; with no question to cancel it must come back
        // unchanged.
        bool skip = c.skipScripts;
        EXPECT_EQ(pass(c.all, c.onlyWithPattern, c.skipPatterns, skip), c.road);
        EXPECT_EQ(skip, c.skipScripts);
        EXPECT_EQ(cells().Value(2), c.thirdCell);
        ports->calls.clear();
    }
}

TEST_F(PassTest, ACancelledQuestionStopsTheScriptsButNotTheAlwaysScripts) {
    // A script that asks one question, which the user cancels.
    const Text asking = u"[Frage|1|Bitte]\r\n1";
    struct Case {
        const char* name;
        std::set<Long> asking;
        S road;
        bool skipOut;
    };
    // A cancelled question drops the ordinary scripts that have not run yet, including -2, but the
    // patterns go on and -4 still runs. In the second row cell 0's script has run already, so only
    // those after it are missing. In the third row the question comes from -3 and -4, and nothing
    // is dropped.
    const Case cases[] = {
        {"in the start script", {-1},
         {"ExecuteVBScript(-1,False,,False)", "ExecuteVBScript(-3,False,,False)", "SelectedPicture(0)",
          "SelectedPicture(1)", "ExecuteVBScript(-4,False,,False)"},
         true},
        {"in the first cell's script", {0},
         {"ExecuteVBScript(-1,False,,False)", "ExecuteVBScript(-3,False,,False)", "SelectedPicture(0)",
          "ExecuteVBScript(0,False,,False)", "SelectedPicture(1)", "ExecuteVBScript(-4,False,,False)"},
         true},
        {"in an always script: nothing stops", {-3, -4},
         {"ExecuteVBScript(-1,False,,False)", "ExecuteVBScript(-3,False,,False)", "SelectedPicture(0)",
          "ExecuteVBScript(0,False,,False)", "SelectedPicture(1)", "ExecuteVBScript(1,False,,False)",
          "ExecuteVBScript(2,False,,False)", "ExecuteVBScript(-2,False,,False)", "ExecuteVBScript(-4,False,,False)"},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Returns an empty text for scripts that do not ask, so the assignments below also remove
        // what the round before had set.
        auto scriptOf = [&](Long index) { return c.asking.count(index) != 0 ? asking : Text(); };
        cells().PageScriptStart = scriptOf(-1);
        cells().PageScriptStartAlways = scriptOf(-3);
        cells().PageScriptEndAlways = scriptOf(-4);
        cells().VBScript(0, scriptOf(0));
        win::ClearUserActions();
        // One cancel click per asking script. Together with the check for 0 pending actions below,
        // this shows that each of them did ask.
        for (size_t i = 0; i < c.asking.size(); ++i)
            win::ScriptUserAction(u"frmPrice", win::UserAction::click(u"CancelButton"));
        bool skip = false;
        EXPECT_EQ(pass(true, true, false, skip), c.road);
        // The caller learns of the cancellation through this flag; a cancelled always script
        // leaves it false.
        EXPECT_EQ(skip, c.skipOut);
        EXPECT_EQ(win::PendingUserActions(u"frmPrice"), 0) << "every question was asked";
        EXPECT_FALSE(page().Parameters) << "a cancelled answer is not kept";
        ports->calls.clear();
    }
    // Clears the queue so that later tests start without scripted clicks.
    win::ClearUserActions();
}

TEST_F(CellPatternTest, PatternEvents) {
    const Long cell = addCell(vlkCellEd::idBarCode, 100, 100, 400, 100, {}, u"alt");
    // UpdatePattern shows the data at once.
    cells().Pattern(cell, u"= NameOfProduct1");
    // No evaluate() call is needed: setting the pattern has already filled the value.
    EXPECT_EQ(cells().Value(cell), u"Apfel");
    const Long text = addCell(vlkCellEd::idTxt, 100, 300, 500, 200, {}, Marked);
    cells().Pattern(text, u"= ean");
    ASSERT_TRUE(control(text));
    // For a text cell the control on the page shows the new value too, not only the stored cell.
    EXPECT_EQ(control(text)->text(), u"4012345678901");
    EXPECT_TRUE(win::ShownDialogs().empty());
    // An inconsistent pictogram macro (no pictogram 2 beside 1 and 3, then
    // no 1 beside 2 and 3): the message once per change.
    addCell(vlkCellEd::idPic, 100, 600, 200, 200, u"= Pictogram3");
    cells().Pattern(cell, u"= Pictogram1");
    // The same text again is no change, so it brings no second message.
    cells().Pattern(cell, u"= Pictogram1");
    ASSERT_EQ(win::ShownDialogs().size(), 1u);
    EXPECT_EQ(win::ShownDialogs()[0].request.caption, u"Veltmark Brindlet");
    EXPECT_EQ(win::ShownDialogs()[0].request.text,
              u"Sie haben ein Preisschild mit fehlerhaften Makrozuordnungen für Piktogramme erstellt. Bitte "
              u"korrigieren Sie diese Zuordnungen, damit Sie das Schild speichern können.");
    EXPECT_EQ(cells().Pattern(cell), u"= Pictogram1") << "the pattern stays set";
    cells().Pattern(cell, u"= Pictogram2");
    // Now 2 and 3 are in use without 1, which is again inconsistent.
    EXPECT_EQ(win::ShownDialogs().size(), 2u);
    // The blank at the end makes this a different text, so the check runs again although the
    // macro's number is one that was already reported.
    cells().Pattern(cell, u"= Pictogram1 ");
    EXPECT_EQ(win::ShownDialogs().size(), 3u) << "checked at every change";
}

}  // namespace
}  // namespace celledtest
