// The label road as a host's silent series runs it through the real editor
// inside the label host control: no label with placeholders, without cells,
// with a price of 0 or with a code that does not scan leaves the editor (no
// PDF, no JPEG, nothing stored or exported after the refusal); a refused
// import keeps the page; price words and feature lines; script errors,
// missing pictures and the export's check are heard; and "getlasterror"
// lists the series' refusals in order. Judged by pdftotext (-bbox), pdfinfo
// and zbarimg.
#include <gtest/gtest.h>

#include <charconv>
#include <functional>
#include <map>

#include "src/celleditor/model/kefCell.h"
#include "tests/hostcontrol/RoadWhole.h"

namespace hostcontroltest {
namespace {

using platform::win::UserAction;

// A label's cells on a page of 100 by 60 millimetres.
const RoadCell NameCell{50, 50, 950, 150, "= NameOfTradeMark NameOfProduct1", "", "Name"};
const RoadCell PriceCell{50, 170, 480, 270, "= currency data price format * cur1", "", "Preis"};
const RoadCell FeatureCell{50, 290, 480, 400, "= Features01", "FeatureTxt", "Merkmale"};
const RoadCell CodeCell{520, 170, 950, 520, "ean", "", "Code", "", "", 3, celledtest::barcodeValue("")};
const std::vector<RoadCell> LabelCells = {NameCell, PriceCell, FeatureCell, CodeCell};

const Text Features = u"<FeatureTxt ><Item >Bio</Item><Item >Regional</Item></FeatureTxt>";

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

std::string fileText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The shell's series of a label with a product, up to its name.
void labelSeries(Road& road, const Text& templ, const Text& price, const std::string& product) {
    road.ask(Road::openQuestion(templ));
    road.ask(u"action LoadParameters <Parameters ></Parameters>");
    road.ask(u"action SetPrice " + price);
    road.ask(u"action FillWithProduct " + platform::fromUtf8(product));
    road.ask(u"action FillWithExternalValues " + Features);
    road.ask(u"action SetLableName Etikett");
}

// The pages of a PDF as pdfinfo counts them.
int pdfPages(const fs::path& pdf) {
    const std::string info = printtest::run({printtest::findProgram("pdfinfo"), pdf.string()}).output;
    const size_t at = info.find("Pages:");
    if (at == std::string::npos) return 0;
    const size_t digits = info.find_first_not_of(' ', at + 6);
    int pages = 0;
    if (digits != std::string::npos) std::from_chars(info.data() + digits, info.data() + info.size(), pages);
    return pages;
}

TEST_F(RealEditorHostTest, NoLabelThatWouldMisleadLeavesTheEditorInASilentSeries) {
    struct Case {
        const char* name;
        std::function<Text(Road&)> templ;  // writes the template; its path
        Text price;
        std::string product;
        std::vector<int> refusals;  // the series', then print, export and save
        std::string named;          // a word the first refusal names
    };
    const Case cases[] = {
        {"an empty template file", [](Road& r) { return r.writeFile("Leer", ""); }, u"2,49 EUR", RoadEan,
         {4708, 4751, 4751, 4751}, ""},
        // Its feature lines have no cell either.
        {"a template without cells", [](Road& r) { return r.writeTemplate("Ohne", {}); }, u"2,49 EUR", RoadEan,
         {4761, 4741, 4741, 4761, 4761, 4761}, ""},
        {"a template that is not there", [](Road& r) { return r.templatePath("Fehlt"); }, u"2,49 EUR", RoadEan,
         {4760, 4751, 4751, 4751}, "Fehlt.pld"},
        {"a product the server has no row for", [](Road& r) { return r.writeTemplate("Obst", LabelCells); },
         u"2,49 EUR", "4000000000006", {4762, 4762, 4762, 4762}, "4000000000006"},
        {"a product the server does not answer", [](Road& r) { return r.writeTemplate("Obst", LabelCells); },
         u"2,49 EUR", "4000000000013", {4762, 4762, 4762, 4762}, "4000000000013"},
        {"a price that is no number", [](Road& r) { return r.writeTemplate("Obst", LabelCells); }, u"zwei EUR",
         RoadEan, {4742, 4764, 4764, 4764}, "zwei"},
        {"a negative price", [](Road& r) { return r.writeTemplate("Obst", LabelCells); }, u"-5 EUR", RoadEan,
         {4767, 4764, 4764, 4764}, "-5"},
        {"a barcode that does not scan",
         [](Road& r) {
             RoadCell code{520, 170, 950, 520, "", "", "Code", "", "", 3, celledtest::barcodeValue("4006381333932")};
             return r.writeTemplate("Falsch", {NameCell, PriceCell, FeatureCell, code});
         },
         u"2,49 EUR", RoadEan, {4765, 4765, 4765}, "4006381333932"},
        {"a text cell still showing its placeholder",
         [](Road& r) {
             std::vector<RoadCell> cells = LabelCells;
             cells.push_back({520, 540, 950, 590, "", "", "Hinweis"});
             return r.writeTemplate("Hinweis", cells);
         },
         u"2,49 EUR", RoadEan, {4763, 4763, 4763}, "Hinweis"},
    };
    onFreshThread([&] {
        Road road(rpc(), folder(), [] { return started(); });
        road.answerGoodProduct();
        road.answerNoRow("4000000000006");
        const Text good = road.writeTemplate("Gut", LabelCells);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            // A good label first: it goes every way out.
            Outputs before = road.outputs();
            labelSeries(road, good, u"2,49 EUR", RoadEan);
            road.tryEveryOutput();
            EXPECT_TRUE(road.refusals().empty()) << road.refusals().front();
            Outputs after = road.outputs();
            EXPECT_EQ(after, (Outputs{before.pdfs + 1, before.jpegs + 1, before.stores + 1, before.exports + 1}));
            EXPECT_EQ(pdfPages(road.lastPdf()), 1);
            const size_t dialogs = Road::exportDialogs();

            // Then the series that must stop: nothing leaves the editor.
            labelSeries(road, c.templ(road), c.price, c.product);
            road.tryEveryOutput();
            EXPECT_EQ(road.outputs(), after);
            EXPECT_EQ(Road::exportDialogs(), dialogs) << "the export stops before its dialog";
            EXPECT_EQ(road.refusalNumbers(), c.refusals);
            const std::vector<std::string> lines = road.refusals();
            ASSERT_FALSE(lines.empty());
            for (const std::string& line : lines) EXPECT_GT(line.size(), 6u) << "a number and its text";
            if (!c.named.empty()) {
                EXPECT_TRUE(has(lines.front(), c.named)) << lines.front();
            }
            // A refused price leaves no currency 0 behind.
            EXPECT_EQ(road.state().PageRec.Product.CurrencyID, 4);
            EXPECT_TRUE(Road::messageBoxes().empty()) << platform::toUtf8(Road::messageBoxes().front());
        }
        // The next good series is heard afresh and goes out again.
        const Outputs before = road.outputs();
        labelSeries(road, good, u"2,49 EUR", RoadEan);
        road.tryEveryOutput();
        EXPECT_TRUE(road.refusals().empty());
        EXPECT_EQ(road.outputs().stores, before.stores + 1);
        const fs::path pdf = road.lastPdf();
        EXPECT_TRUE(has(celledtest::pdfText(pdf), "2,49"));
        EXPECT_EQ(celledtest::barcodesIn(celledtest::pageAsPicture(pdf, 300)),
                  std::vector<std::string>{std::string("EAN-13:") + RoadEan});
    });
}

TEST_F(RealEditorHostTest, ARefusedImportLeavesThePageAsItWas) {
    onFreshThread([&] {
        Road road(rpc(), folder(), [] { return started(); });
        road.answerGoodProduct();
        const Text good = road.writeTemplate("Gut", LabelCells);
        const std::string whole = fileText(road.templateFile("Gut"));
        std::string otherVersion = whole;
        const std::string version = "<CellVersion CODE=\"L\" >1<";
        otherVersion.replace(otherVersion.find(version), version.size(), "<CellVersion CODE=\"L\" >2<");
        struct Case {
            const char* name;
            std::string content;
        };
        const Case cases[] = {{"an empty file", ""},
                              {"a file cut short", whole.substr(0, whole.size() * 6 / 10)},
                              {"no label document", "kein Schild"},
                              {"a label of another version", otherVersion}};
        for (const bool silent : {true, false}) {
            for (const Case& c : cases) {
                SCOPED_TRACE(std::string(c.name) + (silent ? " (the host's)" : " (the user's)"));
                labelSeries(road, good, u"2,49 EUR", RoadEan);
                vlkCellEd::kefCell& cells = road.editor().PageCell();
                std::vector<Text> values;
                for (Long i = 0; i < cells.CellCount(); ++i) values.push_back(cells.Value(i));
                const vlkCellEd::PageRecord record = road.state().PageRec;
                road.ask(u"action print - lumivane");
                const std::string printed = celledtest::pdfText(road.lastPdf());
                platform::win::ClearShownDialogs();

                const Text file = road.writeFile("Kaputt", c.content);
                if (silent) {
                    road.ask(u"action page import " + file);
                } else {
                    ObjectRef none;
                    road.editor().Action(u"page import " + file, none, Text());
                }
                EXPECT_EQ(road.refusalNumbers(), std::vector<int>{4708});
                EXPECT_EQ(Road::messageBoxes().size(), silent ? 0u : 1u) << "a box only for the user";
                ASSERT_EQ(cells.CellCount(), Long(values.size()));
                for (Long i = 0; i < cells.CellCount(); ++i) EXPECT_EQ(cells.Value(i), values[size_t(i)]);
                EXPECT_EQ(road.state().PageRec.Caption, record.Caption);
                EXPECT_EQ(road.state().PageRec.SourcePath, record.SourcePath);
                EXPECT_EQ(road.state().PageRec.LabelID, record.LabelID);
                EXPECT_EQ(road.state().PageRec.Product.Price, record.Product.Price);
                // The page still prints as it did.
                const Outputs before = road.outputs();
                road.ask(u"action print - lumivane");
                EXPECT_EQ(road.outputs().pdfs, before.pdfs + 1);
                EXPECT_EQ(celledtest::pdfText(road.lastPdf()), printed);
            }
        }
    });
}

TEST_F(RealEditorHostTest, APriceWordIsTakenOnlyInItsOwnCurrency) {
    struct Case {
        Text word, currencyWord;
        int refusal;        // 0: taken
        double price;       // taken: the page price
        Long currency;      // the page's currency afterwards
    };
    const Case cases[] = {
        {u"2,49", u"EUR", 0, 2.49, 4},
        {u"\u20AC2,49", u"EUR", 0, 2.49, 4},
        {u"2,49\u20AC", u"", 0, 2.49, 4},
        {u"1.234,50", u"EUR", 0, 1234.5, 4},
        {u"CHF12.50", u"CHF", 0, 12.5, 20},
        {u"12,50Fr.", u"Fr.", 0, 12.5, 20},
        {u"CHF12.50", u"EUR", 4766, 0, 4},
        {u"12,50Fr.", u"EUR", 4766, 0, 4},
        {u"12,50Fr.", u"", 4766, 0, 4},
        {u"\u20AC12,50", u"CHF", 4766, 0, 20},
        {u"Fr.12.50", u"EUR", 4742, 0, 4},
        {u"-5", u"EUR", 4767, 0, 4},
        {u"-5,00\u20AC", u"EUR", 4767, 0, 4},
        {u"zwei", u"EUR", 4742, 0, 4},
        {u"", u"", 4742, 0, 4},
    };
    onFreshThread([&] {
        Road road(rpc(), folder(), [] { return started(); });
        // A product without a price of its own: the label keeps the price
        // set, and the fill's pattern pass shows it.
        road.answerProduct(RoadEan, {{"ean", RoadEan}, {"NameOfProduct1", "Apfel"}});
        const Text templ = road.writeTemplate("Preis", {PriceCell});
        for (const Case& c : cases) {
            SCOPED_TRACE(platform::toUtf8(c.word + u" " + c.currencyWord));
            road.ask(Road::openQuestion(templ));
            road.ask(u"action SetPrice " + c.word + u" " + c.currencyWord);
            const vlkCellEd::PageProduct& product = road.state().PageRec.Product;
            EXPECT_EQ(product.CurrencyID, c.currency);
            road.ask(u"action FillWithProduct " + platform::fromUtf8(RoadEan));
            const Outputs before = road.outputs();
            road.ask(u"action print - lumivane");
            if (c.refusal == 0) {
                EXPECT_TRUE(road.refusals().empty()) << road.refusals().front();
                EXPECT_DOUBLE_EQ(product.Price.toDouble(), c.price);
                EXPECT_EQ(road.outputs().pdfs, before.pdfs + 1);
                if (c.currency == 4) {
                    const std::string text = celledtest::pdfText(road.lastPdf());
                    EXPECT_TRUE(has(text, c.price == 2.49 ? "2,49" : "1234,50") || has(text, "1.234,50")) << text;
                }
            } else {
                // Refused: the page keeps no price, so the label is not printed.
                EXPECT_EQ(road.refusalNumbers(), (std::vector<int>{c.refusal, 4764}));
                EXPECT_EQ(product.Price.raw(), 0);
                EXPECT_EQ(road.outputs(), before);
            }
        }
        EXPECT_TRUE(Road::messageBoxes().empty());
    });
}

TEST_F(RealEditorHostTest, FeatureLinesStayInsideTheirCellsAndEveryLostLineIsNamed) {
    // Feature cells 30 millimetres wide, a text of 10 points.
    struct Layout {
        const char* name;
        std::vector<int> heights;  // of the feature cells, in tenths of a millimetre
        std::vector<std::string> lines;
        std::vector<std::vector<int>> shown;  // the lines (from 0) each cell shows
        std::vector<int> lost;                // the lines named as lost, in order
    };
    const std::string wraps2 = "Vollkornbrot Dinkelmehl";
    const std::string wraps5 = "Wortalpha Wortbeta Wortgamma Wortdelta Worteps Wortzeta Wortetha Worttheta Wortiota";
    const Layout layouts[] = {
        {"three cells of two lines, seven lines", {110, 110, 110},
         {"Zeile1", "Zeile2", "Zeile3", "Zeile4", "Zeile5", "Zeile6", "Zeile7"}, {{0, 1}, {2, 3}, {4, 5}}, {6}},
        {"a line that wraps opens the next cell", {110, 110, 110}, {"kurz", wraps2, "drei"}, {{0}, {1}, {2}}, {}},
        {"a line longer than any cell is shown nowhere, the lines after it are", {110, 110},
         {"eins", wraps5, "zwei", "drei"}, {{0}, {2, 3}}, {1}},
        {"every line left after the fifth cell is named", {60, 60, 60, 60, 60},
         {"Eins", "Zwei", "Drei", "Vier", "Fuenf", "Sechs", "Sieben", "Acht"}, {{0}, {1}, {2}, {3}, {4}}, {5, 6, 7}},
    };
    onFreshThread([&] {
        Road road(rpc(), folder(), [] { return started(); });
        for (const Layout& l : layouts) {
            SCOPED_TRACE(l.name);
            std::vector<RoadCell> cells;
            int top = 50;
            for (size_t i = 0; i < l.heights.size(); ++i) {
                cells.push_back({50, top, 350, top + l.heights[i], "= Features0" + std::to_string(i + 1),
                                 "FeatureTxt", "Merkmale" + std::to_string(i + 1)});
                top += l.heights[i] + 20;
            }
            const Text templ = road.writeTemplate("Merkmale", cells, {}, 100, top / 10 + 5);
            Text items;
            for (const std::string& line : l.lines) items += u"<Item >" + platform::fromUtf8(line) + u"</Item>";
            road.ask(Road::openQuestion(templ));
            road.ask(u"action SetPrice 1 EUR");
            road.ask(u"action FillWithExternalValues <FeatureTxt >" + items + u"</FeatureTxt>");
            road.ask(u"action executescripts");
            road.ask(u"action print - lumivane");
            const std::vector<celledtest::PdfWord> printed = celledtest::pdfWords(road.lastPdf());
            const auto find = [&](const std::string& w) {
                return std::find_if(printed.begin(), printed.end(), [&](const celledtest::PdfWord& p) { return p.text == w; });
            };
            constexpr double PointsPerTenth = 72.0 / 254.0, Tolerance = 2 * PointsPerTenth;
            for (size_t cell = 0; cell < l.shown.size(); ++cell) {
                for (int line : l.shown[cell]) {
                    for (const Text& w : platform::Split(platform::fromUtf8(l.lines[size_t(line)]), u" ")) {
                        const auto found = find(platform::toUtf8(w));
                        ASSERT_NE(found, printed.end()) << platform::toUtf8(w) << " is not printed";
                        EXPECT_GE(found->yMin, cells[cell].y1 * PointsPerTenth - Tolerance) << platform::toUtf8(w);
                        EXPECT_LE(found->yMax, cells[cell].y2 * PointsPerTenth + Tolerance)
                            << platform::toUtf8(w) << " runs past its cell";
                    }
                }
            }
            std::vector<std::string> named;
            for (const std::string& refusal : road.refusals()) {
                EXPECT_TRUE(refusal.starts_with("4741 ")) << refusal;
                named.push_back(refusal);
            }
            ASSERT_EQ(named.size(), l.lost.size());
            for (size_t i = 0; i < l.lost.size(); ++i) {
                const std::string& line = l.lines[size_t(l.lost[i])];
                EXPECT_TRUE(has(named[i], line)) << named[i];
                for (const Text& w : platform::Split(platform::fromUtf8(line), u" ")) {
                    EXPECT_EQ(find(platform::toUtf8(w)), printed.end()) << platform::toUtf8(w) << " of a lost line";
                }
            }
        }
        EXPECT_TRUE(Road::messageBoxes().empty());
    });
}

TEST_F(RealEditorHostTest, ScriptErrorsMissingPicturesAndTheExportsCheckAreHeard) {
    onFreshThread([&] {
        Road road(rpc(), folder(), [] { return started(); });
        road.answerGoodProduct();
        std::vector<RoadCell> cells = LabelCells;
        cells.push_back({520, 540, 950, 590, "= NameOfProduct1", "", "Notiz", "\"Notiz \" & = 1"});
        cells.push_back({100, 410, 480, 590, "", "", "Bild", "", "", 0,
                         "<VALUE CODE=\"L\" Type=\"picture\" source=\"file\" X1=\"0\" Y1=\"0\" dX=\"-1\" dY=\"-1\" "
                         "FixRatio=\"False\" Stretch=\"True\" Align=\"15\">C:\\Data\\Veltmark\\fehlt.png</VALUE>"});
        const Text templ =
            road.writeTemplate("Skript", cells,
                               {{"PageScriptStart", "x = PageElements.Value(99)"},
                                {"BackGroundPicture", "C:\\Data\\Veltmark\\grund-fehlt.png"}});
        labelSeries(road, templ, u"2,49 EUR", RoadEan);
        road.ask(u"action executescripts");
        EXPECT_TRUE(platform::win::ShownDialogs().empty()) << "no box, no script error window";
        // Each run of the page script and of the cell's script is heard.
        const std::vector<std::string> scripts = road.refusals();
        ASSERT_FALSE(scripts.empty());
        size_t page = 0, cell = 0;
        for (const std::string& line : scripts) {
            EXPECT_TRUE(line.starts_with("4768 ")) << line;
            if (has(line, "PageScriptStart") && has(line, " 9")) ++page;
            if (has(line, "Notiz")) ++cell;
        }
        EXPECT_GE(page, 1u);
        EXPECT_GE(cell, 1u);

        // The print goes on without the missing pictures and names them.
        const Outputs before = road.outputs();
        road.ask(u"action print - lumivane");
        EXPECT_EQ(road.outputs().pdfs, before.pdfs + 1);
        const std::vector<std::string> all = road.refusals();
        ASSERT_EQ(all.size(), scripts.size() + 2);
        EXPECT_TRUE(all[scripts.size()].starts_with("4769 ") && has(all[scripts.size()], "fehlt.png") &&
                    has(all[scripts.size()], "Bild"))
            << all[scripts.size()];
        EXPECT_TRUE(all[scripts.size() + 1].starts_with("4769 ") && has(all[scripts.size() + 1], "grund-fehlt.png"))
            << all[scripts.size() + 1];
        EXPECT_TRUE(has(celledtest::pdfText(road.lastPdf()), "Apfel"));

        // An export whose dialog fails its check: no box, no picture, heard.
        platform::win::ScriptUserAction(u"frmPictureResolution", UserAction::type(u"txtPath", u""));
        platform::win::ScriptUserAction(u"frmPictureResolution", UserAction::click(u"btnOk"));
        road.ask(u"action exporttopicture");
        platform::win::ClearDialogScript();
        EXPECT_EQ(road.outputs().jpegs, before.jpegs);
        EXPECT_EQ(road.outputs().exports, before.exports);
        const std::vector<std::string> last = road.refusals();
        ASSERT_EQ(last.size(), all.size() + 1);
        EXPECT_TRUE(last.back().starts_with("4770 ") && has(last.back(), "Pfad")) << last.back();
        EXPECT_TRUE(Road::messageBoxes().empty()) << platform::toUtf8(Road::messageBoxes().front());
    });
}

}  // namespace
}  // namespace hostcontroltest
