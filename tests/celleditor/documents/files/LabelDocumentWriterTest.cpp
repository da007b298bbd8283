// The label document as the writer makes it: golden texts of one page with
// and without product data, and write, read, write giving the same bytes.
#include "tests/celleditor/documents/DocumentTest.h"

namespace celledtest {
namespace {

class WriterTest : public DocumentTest {
protected:
    bool onDocument() const override { return true; }

    // Three cells, a frame zone, page scripts, a background picture, two
    // script parameters and a product; a page 148.5 mm wide.
    void buildPage() {
        page().Caption = u"Sommeräpfel";
        page().Width = 1485;
        page().Height = 1050;
        page().Author = u"Anna";
        page().TemplatePath = u"C:\\Vorlagen\\Sommer.pld";
        page().SourcePath = u"C:\\Schilder\\Apfel.pld";
        page().HasBorderZone = -1;
        page().BorderZoneLeft = 50;
        page().BorderZoneTop = 60;
        page().BorderZoneRight = 1435;
        page().BorderZoneBottom = 990;
        page().Product.ProductRecord = productRecord(u"4012345678901", u"Apfel");
        page().Product.Price = platform::Currency::fromRaw(19900);
        page().Product.CurrencyID = 4;
        page().Product.CustomerProductCode = u"K-17";
        page().Parameters = std::make_shared<vlkCellEd::vlkCacheCollection>();
        page().Parameters->Add(Variant(u"1.5"), u"[Menge&]");
        page().Parameters->Add(Variant(u"Aktion"), u"[Hinweis]");
        state().GridWidth = 5;
        state().PageFrame = true;
        state().Portrait = false;
        // The editor's picture-box button, which the writer keeps as the
        // page's "Picture"; a document nobody shows has none.
        if (editor) editor->pressedButtons.insert(u"addpicturebox");
        addCell(vlkCellEd::idTxt, 100, 100, 500, 200, u"= data NameOfProduct1", rtf("Apfel"));
        addCell(vlkCellEd::idPic, 700, 100, 300, 300);
        addCell(vlkCellEd::idLine, 100, 500, 900, 10);
        cells().PageScriptStart = u"x = 1";
        cells().PageScriptEndAlways = u"y = 2";
        cells().BackGroundPicture = u"C:\\Bilder\\grund.bmp";
    }
};

// The golden documents, written by the editor: with its toolbar's state,
// and calling nothing of it.
class WriterEditorTest : public WriterTest {
protected:
    bool onDocument() const override { return false; }
};

TEST_F(WriterEditorTest, GoldenDocumentsAndTheirRoundTrip) {
    struct Case {
        const char* file;
        bool templateOnly, withEAN;
    };
    const Case cases[] = {
        {"label-with-ean.pld", false, true},
        {"label-without-ean.pld", false, false},
        {"template-only.pld", true, false},
    };
    buildPage();
    const PageRecord before = page();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        editor->take();
        Text doc = docs().GetCompleteCell(c.templateOnly, c.withEAN, false);
        EXPECT_EQ(doc, golden(c.file, doc));
        EXPECT_TRUE(editor->calls.empty()) << "the writer calls nothing of the control";
        EXPECT_EQ(page().Caption, before.Caption) << "the writer changes nothing";

        // Read back as the file loader does, then write again.
        bool keepProduct = false, noQuestion = false;
        Text read = doc;
        docs().LoadFromString(read, false, true, keepProduct, noQuestion, u"C:\\Schilder\\Apfel.pld");
        EXPECT_EQ(cells().CellCount(), 3);
        EXPECT_EQ(docs().GetCompleteCell(c.templateOnly, c.withEAN, false), doc);
        EXPECT_EQ(page().TemplatePath, c.templateOnly ? before.SourcePath : before.TemplatePath)
            << "a template opened directly is its own template";
        page().TemplatePath = before.TemplatePath;
    }
    EXPECT_TRUE(errorBoxes().empty()) << errorBoxes().front();
}

TEST_F(WriterTest, WhatEachFlagLeavesOut) {
    buildPage();
    struct Case {
        const char* name;
        bool templateOnly, withEAN;
        const char16_t* ean;    // the "EAN" property, or null when absent
        bool productData;       // Price, Currency, Template, TemplateName, CustomerProductCode
    };
    const Case cases[] = {
        {"product with EAN", false, true, u"4012345678901", true},
        {"product without EAN", false, false, nullptr, true},
        {"template only", true, true, nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Text doc = docs().GetCompleteCell(c.templateOnly, c.withEAN, false);
        const Text tag = doc.substr(0, doc.find(u'>'));
        EXPECT_EQ(tag.find(u" EAN=") != Text::npos, c.ean != nullptr);
        if (c.ean) {
            EXPECT_EQ(prop(doc, u"Page", u"EAN"), c.ean);
        }
        for (const char16_t* name : {u" Price=\"1,99\"", u" Currency=\"4\"", u" Template=\"C:\\Vorlagen\\Sommer.pld\"",
                                     u" TemplateName=\"C:\\Vorlagen\\Sommer.pld\"", u" CustomerProductCode=\"K-17\""}) {
            EXPECT_EQ(tag.find(name) != Text::npos, c.productData) << platform::toUtf8(name);
        }
        EXPECT_EQ(elementNames(doc), (std::vector<Text>{u"Page", u"BorderZone", u"CellVersion", u"Parameters"}));
    }
    // Without a frame zone there is no "BorderZone"; no parameters yet
    // means an empty collection, made on the way.
    page().HasBorderZone = 0;
    page().Parameters.reset();
    const Text doc = docs().GetCompleteCell(true, false, false);
    EXPECT_EQ(elementNames(doc), (std::vector<Text>{u"Page", u"CellVersion", u"Parameters"}));
    EXPECT_EQ(strucOf(doc, u"Parameters"), u"<N CODE=\"L\" >-1</N>");
    EXPECT_TRUE(page().Parameters);
}

TEST_F(WriterTest, PatternValuesClearedOnRequest) {
    buildPage();
    addCell(vlkCellEd::idPic, 100, 700, 300, 100, u"= data productpicture", u"C:\\Bilder\\apfel.bmp");
    const Text kept = docs().GetCompleteCell(true, false, false);
    const Text cleared = docs().GetCompleteCell(true, false, true);
    EXPECT_EQ(field(kept, u"Page\\PageCell4\\CELL0\\VALUE"), u"C:\\Bilder\\apfel.bmp");
    EXPECT_EQ(field(cleared, u"Page\\PageCell4\\CELL0\\VALUE"), u"");
    EXPECT_NE(field(kept, u"Page\\PageCell1\\CELL0\\VALUE").find(u"Apfel"), Text::npos);
    EXPECT_EQ(field(cleared, u"Page\\PageCell1\\CELL0\\VALUE").find(u"Apfel"), Text::npos);
    EXPECT_EQ(cells().Value(3), u"C:\\Bilder\\apfel.bmp") << "the page keeps its values";
}

}  // namespace
}  // namespace celledtest
