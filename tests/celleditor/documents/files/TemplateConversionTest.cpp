// Template conversion: normalised names and patterns, the cells a label's
// contents go to, rich text fitted by its font sizes or poured into the
// template's formatting, the page properties carried over, and the
// conversion of the label on the page through the template chooser.
#include <fstream>

#include "platform/base/conversion/Conversions.h"
#include "platform/richtext/TextControl.h"
#include "tests/celleditor/documents/CellPatternTest.h"
#include "tests/celleditor/support/OutsideDoubles.h"

namespace celledtest {
namespace {

// One cell of a test document. The fields are filled in this order by brace lists, and document()
// puts them into the markup unescaped, so a value may itself be markup such as the effect text
// cells use.
struct CellSpec {
    int kind;
    const char16_t* name;
    const char16_t* pattern;
    int height;  // from y1 = 100
    Text value;
    // Left out by most specs. The position test sets CELL1 to show that a cell in another element
    // does not match.
    const char16_t* element = u"CELL0";
};

// A label document of these cells, numbered from 1.
Text document(const Text& pageProperties, const std::vector<CellSpec>& specs) {
    // The page properties and the cells end up in one string. Cell i gets the element PageCell(i +
    // 1), and its y2 is 100 plus the height, so a height of 200 gives y1 = 100 and y2 = 300.
    Text cellsText;
    for (size_t i = 0; i < specs.size(); ++i) {
        const CellSpec& c = specs[i];
        const Text n = platform::CStr(Long(i + 1));
        cellsText += u"<PageCell" + n + u" ><CellCount >1</CellCount><" + c.element + u" x1=\"100\" y1=\"100\" x2=\"600\" y2=\"" +
                     platform::CStr(Long(100 + c.height)) + u"\" CellType=\"" + platform::CStr(Long(c.kind)) +
                     u"\" CellLogicName=\"" + c.name + u"\" CellPattern=\"" + c.pattern + u"\"><Value >" + c.value +
                     u"</Value></" + c.element + u"></PageCell" + n + u">";
    }
    return u"<Page " + pageProperties + u">" + cellsText + u"</Page><CellVersion >1</CellVersion>";
}

// Rich text with one font and one size. The size is in half points, so "20" is 10-point text. The
// family word \fswiss begins like a size word on purpose of no reader: a conversion that took it
// for one would no longer match rich() with the new size.
Text rich(const std::string& size, const std::string& plain) {
    return u"{\\rtf1\\ansi{\\fonttbl{\\f0\\fswiss Arial;}}\\f0\\fs" + platform::fromUtf8(size) + u" " +
           platform::fromUtf8(plain) + u"}";
}

class ConversionTest : public CellPatternTest {
protected:
    // The tests of this fixture work on a document, without the editor's text controls.
    bool onDocument() const override { return true; }

    // Cells are numbered from 1 here, as in the markup, while cells() counts from 0. The path
    // names CELL0, so only a cell in that element can be read.
    Text valueOfCell(Text doc, Long n) { return field(doc, u"Page\\PageCell" + platform::CStr(n) + u"\\CELL0\\Value"); }
};

// The conversion through the editor: its text views and working controls,
// and its template chooser.
class ConversionEditorTest : public ConversionTest {
protected:
    // Back to the editor, because these tests need its window, its working text control and its
    // recorded calls.
    bool onDocument() const override { return false; }
};

TEST_F(ConversionTest, NormalisedPatternsAndNames) {
    struct Case {
        const char16_t* name;
        const char16_t* pattern;
        const char16_t* expected;
    };
    // The euro is the default currency here and shows up as 4 in the result, the mark as 0. So
    // cur1 gives 4, and both cur2 and "*" give 0. A trailing ",-" or "format" makes no difference.
    // The last row is a pattern without a short form: it keeps its "= " and is only lower-cased.
    const Case patterns[] = {
        {u"", u"= currency data price format * cur1", u"price curr 4"},
        {u"", u"= Currency Data Price Format * CUR1 ,-", u"price curr 4"},
        {u"", u"= currency data price format * cur2", u"price curr 0"},
        {u"", u"= currency data price format * cur2 ,-", u"price curr 0"},
        {u"", u"= currency data price *", u"price curr 0"},  // the euro is the default: the other one
        {u"", u"= currency data price ,-", u"price curr 0"},
        {u"", u"= currency data price eur", u"price curr 4"},
        {u"", u"= currency data price \u20AC", u"price curr 4"},
        {u"", u"= NameOfProduct1", u"nameofproduct1"},
        {u"", u"= nameofproduct2", u"nameofproduct2"},
        {u"", u"= HeadOfWGr", u"headofwgr"},
        {u"", u"= NameOfTradeMark TMLogo", u"= nameoftrademark tmlogo"},
    };
    for (const Case& c : patterns) {
        SCOPED_TRACE(platform::toUtf8(c.pattern));
        // The same expectation is checked twice: on the pattern itself, and through the name
        // function, which falls back to the pattern when the name is empty.
        EXPECT_EQ(docs().zzzNormFldPattern(c.pattern), c.expected);
        EXPECT_EQ(docs().zzzNormFldNames(c.name, c.pattern), c.expected) << "no name: the pattern";
    }
    // A known name wins over the pattern, as "TradeMark" with "= x" shows. German and English
    // names meet in one word, and the number 1 is dropped while 2 and 3 stay. A price name carries
    // its normalised pattern in brackets, so two price cells match only if their currencies do;
    // without a pattern the brackets are empty. An unknown name is just lower-cased, and its
    // pattern is ignored.
    const Case names[] = {
        {u"Feature", u"", u"feature"},
        {u"Features (1)", u"", u"feature"},
        {u"features2", u"", u"feature2"},
        {u"Features (3)", u"", u"feature3"},
        {u"H\u00E4ndler-Logo", u"", u"logo"},
        {u"Marke", u"", u"brand"},
        {u"TradeMark", u"= x", u"brand"},
        {u"Artikelbezeichnung", u"", u"product"},
        {u"Sonstiges", u"", u"info"},
        {u"Koop-Logo", u"", u"clipart"},
        {u"Preis", u"= currency data price ,-", u"price (price curr 0)"},
        {u"EuroPreis", u"= currency data price *", u"price (price curr 0)"},
        {u"Preis2", u"", u"price ()"},
        {u"Zusatz", u"= ean", u"zusatz"},
    };
    for (const Case& c : names) {
        SCOPED_TRACE(platform::toUtf8(c.name));
        EXPECT_EQ(docs().zzzNormFldNames(c.name, c.pattern), c.expected);
    }
    // With the mark as the default, "*" names the mark and cur2 the euro.
    setCurrencies(u"DM", u"EUR");
    EXPECT_EQ(docs().zzzNormFldPattern(u"= currency data price *"), u"price curr 0");
    EXPECT_EQ(docs().zzzNormFldPattern(u"= currency data price format * cur2"), u"price curr 4");
}

TEST_F(ConversionTest, FontSizes) {
    struct Case {
        const char16_t* in;
        // The sizes are divided by this, so a factor below 1 enlarges the text.
        double factor;
        const char16_t* out;
    };
    // With 0.5, size 20 becomes 40 and 9 becomes 18. With 4, the exact results 5, 7.5, 12.5 and
    // 17.5 become 5, 8, 12 and 18. The last row holds what must stay as it is: \fs without digits,
    // with a minus sign, as the start of a longer word, and after an escaped backslash.
    const Case cases[] = {
        {u"{\\fonttbl{\\f0\\fswiss Arial;}}\\fs20 a\\fs9 b", 0.5, u"{\\fonttbl{\\f0\\fswiss Arial;}}\\fs40 a\\fs18 b"},
        {u"\\fs20 \\fs30 \\fs50 \\fs70", 4, u"\\fs5 \\fs8 \\fs12 \\fs18"},  // halves to even
        {u"\\fs \\fs-4 \\fsx \\\\fs20", 2, u"\\fs \\fs-4 \\fsx \\\\fs20"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(platform::toUtf8(c.in));
        EXPECT_EQ(docs().zzzTransformRTFFontSizes(c.in, c.factor), c.out);
    }
}

TEST_F(ConversionTest, CellsMatchedByNamesAndPatterns) {
    // The label's cells are 100 high, so the template's heights alone decide the factor. The empty
    // ean cell stands between two filled ones to show that it takes part in the matching with its
    // own name.
    const Text label = document(u"page Caption=\"Apfel\"", {
                                                                {1, u"Marke", u"", 100, rich("20", "Sonne")},
                                                                {3, u"ean", u"", 100, u""},  // empty value
                                                                {1, u"Preis", u"= currency data price ,-", 100,
                                                                 rich("24", "12,-")},
                                                                {4, u"Info", u"", 100, u"Effekt"},
                                                            });
    // The names differ from the label's in language, case and outer blanks, and are equal only
    // once normalised. The Info cell has kind 1 where the label's has kind 4.
    const Text templ = document(u"page Caption=\"Vorlage\"", {
                                                                  {1, u"brand", u"", 200, rich("30", "Marke")},
                                                                  {1, u"europreis", u"= currency data price *", 50,
                                                                   rich("30", "0,00")},
                                                                  {3, u"EAN", u"", 100, u"0000000000000"},
                                                                  {1, u" Brand ", u"", 200, rich("30", "Marke 2")},
                                                                  {1, u"Info", u"", 100, rich("30", "andere Art")},
                                                                  {1, u"Zusatz", u"", 100, rich("30", "frei")},
                                                              });
    // The first flag allows matching by position, the second pours the text into the template's
    // formatting. With both off, cells are matched by kind and normalised name, and rich text is
    // fitted by its font sizes.
    const Text result = docs().ConvertWithTemplate(label, templ, false, false);
    // "Marke" into both "brand" cells, twice as high: every size doubled,
    // the font family word left alone.
    EXPECT_EQ(valueOfCell(result, 1), rich("40", "Sonne"));
    // One label cell may fill several template cells. The factor is 100 / 200 = 0.5, so size 20
    // becomes 40 here too.
    EXPECT_EQ(valueOfCell(result, 4), rich("40", "Sonne"));
    // "Preis" with ",-" into "europreis" with "*", half as high.
    EXPECT_EQ(valueOfCell(result, 2), rich("12", "12,-"));
    // The empty value goes by its own kind and name, not by "Marke"'s.
    EXPECT_EQ(valueOfCell(result, 3), u"");
    // Another kind, and a cell nothing names: as in the template.
    EXPECT_EQ(valueOfCell(result, 5), rich("30", "andere Art"));
    // Size 30 is still there, so a cell that gets no contents is not rescaled either.
    EXPECT_EQ(valueOfCell(result, 6), rich("30", "frei"));
    EXPECT_EQ(prop(result, u"Page", u"Caption"), u"Apfel");
    // The streamed text is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(errorBoxes().empty()) << errorBoxes().front();
}

TEST_F(ConversionTest, CellsWithoutNameAndPatternOnlyByPosition) {
    // No cell has a name or a pattern, so nothing but number, kind and element can pair them. Cell
    // 3 differs from the template's in its element, and cell 4 has no counterpart.
    const Text label = document(u"", {{3, u"", u"", 100, u"4012345678901"},
                                      {3, u"", u"", 100, u"B"},
                                      {3, u"", u"", 100, u"C", u"CELL1"},
                                      {3, u"", u"", 100, u"D"}});
    const Text templ = document(u"", {{3, u"", u"", 100, u"1"},
                                      {1, u"", u"", 100, u"2"},
                                      {3, u"", u"", 100, u"3"}});
    // With matching by position off, cells without name and pattern do not find each other, even
    // though number and kind agree here.
    EXPECT_EQ(valueOfCell(docs().ConvertWithTemplate(label, templ, false, false), 1), u"1");
    // The same documents with matching by position on: only cell 1 agrees in number, kind and
    // element.
    const Text result = docs().ConvertWithTemplate(label, templ, true, false);
    EXPECT_EQ(valueOfCell(result, 1), u"4012345678901") << "the same number and kind";
    EXPECT_EQ(valueOfCell(result, 2), u"2") << "another kind";
    EXPECT_EQ(valueOfCell(result, 3), u"3") << "another element";
    // The template decides which cells the result has; a label cell beyond them is dropped.
    EXPECT_EQ(strucOf(result, u"Page\\PageCell4"), u"") << "no template cell 4";
}

TEST_F(ConversionTest, PageProperties) {
    // Author is present but empty, which must count as a value: it replaces the template's "Bob"
    // instead of leaving it.
    const Text label = document(u"page Caption=\"Apfel\" Author=\"\" EAN=\"4012345678901\" Price=\"12,5\" "
                                u"Currency=\"4\" Template=\"C:\\Alt.pld\"",
                                {});
    // Price and Currency are missing here, so the result can only have them if they are added from
    // the label.
    const Text templ = document(u"page Caption=\"Vorlage\" Author=\"Bob\" EAN=\"1\" Template=\"C:\\Neu.pld\" "
                                u"TemplateName=\"C:\\Neu.pld\" Width=\"148.5\"",
                                {});
    const Text result = docs().ConvertWithTemplate(label, templ, false, false);
    struct Case {
        const char16_t* name;
        const char16_t* value;
    };
    // What describes the product comes from the label, while the template's path, its name and the
    // page width stay the template's.
    const Case cases[] = {
        {u"Caption", u"Apfel"},       {u"Author", u""},         {u"EAN", u"4012345678901"},
        {u"Price", u"12,5"},          {u"Currency", u"4"},      {u"Template", u"C:\\Neu.pld"},
        {u"TemplateName", u"C:\\Neu.pld"}, {u"Width", u"148.5"},
    };
    for (const Case& c : cases) EXPECT_EQ(prop(result, u"Page", c.name), c.value) << platform::toUtf8(c.name);
}

TEST_F(ConversionEditorTest, RichTextPouredIntoTheTemplatesFormatting) {
    // The formatting the text is to take on: Times, bold, and \fs40, which is 20 points.
    const Text bold = u"{\\rtf1\\ansi{\\fonttbl{\\f0\\froman Times;}}\\pard\\f0\\fs40\\b Vorlage}";
    // The price pattern is written in other case than the template's; the two cells are paired by
    // the normalised form.
    const Text label = document(u"", {{1, u"Name", u"", 100, rich("20", "Sonne")},
                                      {1, u"Preis", u"= Currency Data Price ,-", 100, rich("20", "12,-")}});
    const Text templ = document(u"", {{1, u"Name", u"", 200, bold},
                                      {1, u"Preis", u"= currency data price ,-", 200, bold}});
    // The last flag chooses pouring. Fitting by height would also lead to 20 points here (10
    // points, twice as high), so the font name and the bold are what tell the two ways apart.
    const Text result = docs().ConvertWithTemplate(label, templ, false, true);
    // A control of the test's own, so that reading the result does not disturb the editor's
    // working control, which is checked at the end.
    auto shown = platform::richtext::CreateTextControl(editor->window.hwnd, 0, 0, 200, 100, win::WS_CHILD);
    struct Case {
        Long cell;
        const char16_t* text;
        Long alignment;
    };
    for (const Case& c : {Case{1, u"Sonne", platform::richtext::kAlignLeft},
                          Case{2, u"12,-", platform::richtext::kAlignRight}}) {
        SCOPED_TRACE(c.cell);
        editor->TextRTF(*shown, valueOfCell(result, c.cell));
        EXPECT_EQ(shown->text(), c.text);
        // The font properties describe the selection, so the first character is selected before
        // they are read.
        shown->setSelStart(0);
        shown->setSelLength(1);
        EXPECT_EQ(shown->selFontName(), u"Times");
        EXPECT_EQ(shown->selFontSize(), 20);
        EXPECT_TRUE(shown->selBold());
        EXPECT_EQ(shown->alignment(), c.alignment) << "a price reads right-aligned";
    }
    // The price cell was aligned right, and it came last. The working control must not keep that
    // for the next text.
    EXPECT_EQ(editor->TXTextControl1().alignment(), platform::richtext::kAlignLeft) << "and the control is put back";
    win::DestroyWindow(shown->hWnd());
}

// A label with one cell on the page, a template file on disk and a chooser that gives scripted
// answers. Tests fill log->answers before the conversion and look at the page, the cells and the
// recorded calls after it.
class CurrentLabelTest : public ConversionEditorTest {
protected:
    void SetUp() override {
        ConversionEditorTest::SetUp();
        page().Product.ProductRecord.clear();
        // The chooser has to be replaced before a conversion asks it.
        log = ScriptedChooser::install();
        templatePath = platform::fromUtf8((folder_ / "Neu.pld").string());
        // The stream is a temporary, so the file is closed at the end of this statement and
        // complete when the conversion reads it. Binary mode keeps the bytes as written.
        std::ofstream(folder_ / "Neu.pld", std::ios::binary)
            << platform::toAnsi(document(u"Caption=\"Herbst\"", {{3, u"brand", u"", 100, u"leer"},
                                                                  {3, u"ean", u"", 100, u"0"}}));
        // Path, number and changed flag get values that differ from what the conversion leaves
        // behind, so that each change shows.
        page().TemplatePath = u"C:\\Alt.pld";
        page().LabelID = 12;
        state().FormatChanged = true;
        addCell(vlkCellEd::idBarCode, 100, 100, 400, 100);
        // "Marke" normalises to "brand", the name of the template's first cell.
        cells().LogicName(0, u"Marke");
        cells().Value(0, false, u"Sonne");
        // The test takes the first recorded call for the conversion's own, so the calls made by
        // the setup must be out of the way by now.
        editor->take();
    }

    std::shared_ptr<OutsideLog> log;
    Text templatePath;
};

TEST_F(CurrentLabelTest, ConvertsOntoTheChosenTemplate) {
    log->answers = {templatePath};
    docs().ConvertCurrentLabel();
    EXPECT_EQ(log->calls, (std::vector<std::string>{"ChooseTemplate(2,,,False,_options_ changetemplate ctlCellEdit)"}));
    // A converted label gets -1, an aborted conversion leaves 0; the old number 12 survives
    // neither.
    EXPECT_EQ(page().LabelID, -1);
    EXPECT_EQ(page().FormatName, u"Herbst");
    EXPECT_EQ(page().TemplatePath, templatePath);
    EXPECT_FALSE(state().FormatChanged) << "cleared before the chooser";
    // An assertion that ends the test, because the lines below read both cells by index.
    ASSERT_EQ(cells().CellCount(), 2);
    EXPECT_EQ(cells().Value(0), u"Sonne");
    // The label has no ean cell, so the template's own value stays.
    EXPECT_EQ(cells().Value(1), u"0");
    // The pointer is set before anything else and put back after everything else, so the change
    // spans the whole conversion.
    EXPECT_EQ(editor->calls.front(), "MousePointer=11");
    EXPECT_EQ(editor->calls.back(), "MousePointer=0");
    EXPECT_TRUE(errorBoxes().empty()) << errorBoxes().front();
}

TEST_F(CurrentLabelTest, AbortReloadsTheLabel) {
    // The word for abort, an empty answer and a file that does not exist all have to end the same
    // way.
    for (const char16_t* answer : {u"<abort>", u"", u"C:\\Fehlt.pld"}) {
        SCOPED_TRACE(platform::toUtf8(answer));
        log->answers = {answer};
        // Set again in each round, since the round before has left 0 and an empty name.
        page().LabelID = 12;
        page().FormatName = u"Sommer";
        docs().ConvertCurrentLabel();
        EXPECT_EQ(page().LabelID, 0);
        EXPECT_EQ(page().FormatName, u"");
        EXPECT_EQ(page().TemplatePath, u"C:\\Alt.pld") << "the label's own template";
        // The one cell is the label's own, with its name and value; the template would have
        // brought two.
        ASSERT_EQ(cells().CellCount(), 1);
        EXPECT_EQ(cells().Value(0), u"Sonne");
        EXPECT_EQ(cells().LogicName(0), u"Marke");
    }
}

}  // namespace
}  // namespace celledtest
