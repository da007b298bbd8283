// The small operations on the page: a new page, an emptied record, the
// caption, a template's caption, the stored script parameters and the
// settings the host supplies.
#include <fstream>

#include "platform/base/conversion/Conversions.h"
#include "platform/files/Paths.h"
#include "src/celleditor/model/EditorState.h"
#include "tests/celleditor/documents/DocumentTest.h"
#include "tests/celleditor/support/OutsideDoubles.h"
#include "vlkGen/kefCrypt.h"

namespace celledtest {
namespace {

class PageTest : public DocumentTest {
protected:
    bool onDocument() const override { return true; }
};
// The editor's side of a new page: how it deletes the old cells, and the
// save road through its template chooser.
using PageEditorTest = DocumentTest;

TEST_F(PageTest, NewBlankPage) {
    addCell(vlkCellEd::idLine, 0, 0, 100, 10);
    cells().BackGroundPicture = u"C:\\Bilder\\grund.bmp";
    page().Caption = u"Alt";
    page().LabelID = 17;
    page().LoadedLabelID = 17;
    page().NegativeLabelID = true;
    page().TemplatePath = u"C:\\Vorlagen\\A.pld";
    state().TemplateText = u"<Page ></Page>";
    effects.take();
    docs().NewPage(false);
    EXPECT_EQ(effects.take(),
              (std::vector<std::string>{"CellsDeleted", "PageSetUp(2100,2970,framed)", "Title([unbenannt])"}));
    EXPECT_EQ(cells().CellCount(), 0);
    EXPECT_EQ(cells().BackGroundPicture, u"");
    EXPECT_EQ(page().Width, 2100);
    EXPECT_EQ(page().Height, 2970);
    EXPECT_EQ(page().HasBorderZone, 1);
    EXPECT_EQ((std::vector<Long>{page().BorderZoneLeft, page().BorderZoneTop, page().BorderZoneRight,
                                 page().BorderZoneBottom}),
              (std::vector<Long>{120, 120, 1980, 2850}));
    EXPECT_EQ(page().Caption, u"");
    EXPECT_EQ(page().TemplatePath, u"") << "the record was emptied";
    EXPECT_EQ(page().LabelID, 0) << "the emptied record's";
    EXPECT_EQ(page().LoadedLabelID, 0);
    EXPECT_FALSE(page().NegativeLabelID);
    EXPECT_TRUE(state().PageFrame);
    EXPECT_EQ(state().TemplateText, u"");
    EXPECT_FALSE(state().PageBeingCreated);
    EXPECT_TRUE(win::ShownDialogs().empty());
}

TEST_F(PageEditorTest, TheNewPagesCellsGoWithoutThePerCellQuestion) {
    addCell(vlkCellEd::idLine, 0, 0, 100, 10);
    editor->take();
    docs().NewPage(false);
    EXPECT_EQ(editor->named({"cellsDeleteAll"}), std::vector<std::string>{"cellsDeleteAll(creating)"});
    EXPECT_EQ(cells().CellCount(), 0);
}

TEST_F(PageEditorTest, NewPageOffersToSaveTheProductsLabel) {
    struct Case {
        const char* name;
        int answer;
        bool silent;
        bool saved;
    };
    const Case cases[] = {
        {"yes", win::IDYES, false, true},
        {"no", win::IDNO, false, false},
        {"silent: not asked", 0, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        win::ClearShownDialogs();
        page().Product.ProductRecord = productRecord(u"4012345678901", u"Apfel");
        state().Silent = c.silent;
        if (c.answer) win::ScriptMessageBoxAnswer(c.answer);
        editor->take();
        // The save road asks the template chooser first (and is cancelled there).
        const auto chooser = ScriptedChooser::install();
        docs().NewPage(false);
        EXPECT_EQ(chooser->calls.size(), c.saved ? 1u : 0u);
        EXPECT_EQ(editor->named({"cellsDeleteAll"}), std::vector<std::string>{"cellsDeleteAll(creating)"});
        const auto shown = win::ShownDialogs();
        ASSERT_EQ(shown.size(), c.silent ? 0u : 1u);
        if (!c.silent) {
            EXPECT_EQ(shown[0].request.text,
                      u"Sie haben einen Artikel gewählt. Soll das Schild jetzt zu diesem Artikel gespeichert werden?");
            EXPECT_EQ(shown[0].request.style & 0xF, win::MB_YESNO);
        }
    }
}

TEST_F(PageTest, ResetPageKeepsExactlyTheFormat) {
    PageRecord& r = page();
    r.Caption = u"Sommer";
    r.Width = 1485;
    r.Height = 1050;
    r.Author = u"Anna";
    r.TemplatePath = u"C:\\Vorlagen\\A.pld";
    r.FormatName = u"A6 quer";
    r.SourcePath = u"db.Sommer";
    r.LabelID = 4711;
    r.Product.ProductRecord = productRecord(u"4012345678901", u"Apfel");
    r.Product.Price = platform::Currency::fromRaw(19900);
    r.Product.CurrencyID = 4;
    r.Product.ProductName = u"Apfel";
    r.Product.CustomerProductCode = u"K-17";
    r.BorderZoneLeft = 1;
    r.BorderZoneTop = 2;
    r.BorderZoneRight = 3;
    r.BorderZoneBottom = 4;
    r.HasBorderZone = -1;
    r.NegativeLabelID = true;
    r.NonNegativeLabelID = true;
    r.LoadedLabelID = 4712;
    r.Parameters = std::make_shared<vlkCellEd::vlkCacheCollection>();
    docs().ResetPage();

    PageRecord expected;
    expected.Width = 1485;
    expected.Height = 1050;
    expected.Author = u"Anna";
    expected.TemplatePath = u"C:\\Vorlagen\\A.pld";
    expected.FormatName = u"A6 quer";
    expected.BorderZoneLeft = 1;
    expected.BorderZoneTop = 2;
    expected.BorderZoneRight = 3;
    expected.BorderZoneBottom = 4;
    expected.HasBorderZone = -1;
    auto fields = [](const PageRecord& p) {
        return std::vector<Text>{p.Caption,
                                 platform::CStr(p.Width),
                                 platform::CStr(p.Height),
                                 p.Author,
                                 p.TemplatePath,
                                 p.FormatName,
                                 p.SourcePath,
                                 platform::CStr(p.LabelID),
                                 p.Product.ProductRecord,
                                 platform::CStr(p.Product.Price),
                                 platform::CStr(p.Product.CurrencyID),
                                 p.Product.ProductName,
                                 p.Product.CustomerProductCode,
                                 platform::CStr(p.BorderZoneLeft),
                                 platform::CStr(p.BorderZoneTop),
                                 platform::CStr(p.BorderZoneRight),
                                 platform::CStr(p.BorderZoneBottom),
                                 platform::CStr(p.HasBorderZone),
                                 platform::CStr(p.NegativeLabelID),
                                 platform::CStr(p.NonNegativeLabelID),
                                 platform::CStr(p.LoadedLabelID),
                                 Text(p.Parameters ? u"parameters" : u"none")};
    };
    EXPECT_EQ(fields(r), fields(expected));
}

TEST_F(PageTest, CaptionAndTitle) {
    struct Case {
        const char16_t* given;
        const char16_t* caption;
        const char16_t* title;
        const char16_t* givenAfter;
    };
    const Case cases[] = {
        {u"", u"", u"[unbenannt]", u"[unbenannt]"},
        {u"[unbenannt]", u"", u"[unbenannt]", u"[unbenannt]"},
        {u"Sommeräpfel", u"Sommeräpfel", u"Sommeräpfel", u"Sommeräpfel"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(platform::toUtf8(c.given));
        Text given = c.given;
        docs().cellsInputDescription(given);
        EXPECT_EQ(page().Caption, c.caption);
        EXPECT_EQ(ports->titleText, c.title);
        EXPECT_EQ(given, c.givenAfter);
    }
}

TEST_F(PageTest, TemplateCaptions) {
    const Text folder = platform::fromUtf8(folder_.string());
    const std::string plain = "<Page CODE=\"L\"  page Caption=\"Sommer\" Width=\"100\"></Page>";
    Text packed = platform::fromUtf8(plain);
    vlkGen::kefCrypt().CompressString(packed, vlkGen::deflate, vlkGen::base64);
    std::ofstream(folder_ / "plain.pld", std::ios::binary) << plain;
    std::ofstream(folder_ / "packed.pld", std::ios::binary) << platform::toAnsi(packed);
    platform::files::setPathMapping(u"T:\\", folder);
    struct MappingsBack {
        ~MappingsBack() { platform::files::resetPathMappings(); }
    } mappingsBack;
    struct Case {
        Text path;
        const char16_t* caption;
    };
    const Case cases[] = {
        {u"Vorlage A", u"Vorlage A"},  // no path: itself
        {u"https://example.invalid/plain.pld", u"https://example.invalid/plain.pld"},
        {folder + u"/plain.pld", u"Sommer"},
        {folder + u"/packed.pld", u"Sommer"},  // compressed like a label
        {u"T:\\plain.pld", u"Sommer"},          // a mapped drive
        {u"Q:\\plain.pld", u""},                // an unmapped one reads as missing
        {folder + u"/fehlt.pld", u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(platform::toUtf8(c.path));
        EXPECT_EQ(docs().TemplateCaption(c.path), c.caption);
    }
    EXPECT_TRUE(win::ShownDialogs().empty()) << "an unresolved template is not asked about";
}

TEST_F(PageTest, StoredParameters) {
    vlkCellEd::vlkCacheCollection empty;
    EXPECT_EQ(docs().SerializeCacheCollection(empty), u"<N CODE=\"L\" >-1</N>");

    vlkCellEd::vlkCacheCollection two;
    two.Add(Variant(u"1.5"), u"[Menge&]");
    two.Add(Variant(u"Aktion"), u"[Hinweis]");
    Text stored = docs().SerializeCacheCollection(two);
    EXPECT_EQ(stored, u"<N CODE=\"L\" >1</N><K0 CODE=\"L\" >[Menge&#038;]</K0><V0 CODE=\"L\" >1.5</V0>"
                      u"<K1 CODE=\"L\" >[Hinweis]</K1><V1 CODE=\"L\" >Aktion</V1>");

    struct Case {
        const char* name;
        Text text;
        std::vector<Text> keys;
    };
    const Case cases[] = {
        {"as stored", stored, {u"[Menge&]", u"[Hinweis]"}},
        {"none stored", u"<N >-1</N>", {}},
        {"N no number", u"<N >eins</N><K0 >a</K0><V0 >1</V0>", {}},
        {"N above the pairs held", u"<N >2000000000</N><K0 >a</K0><V0 >1</V0><K1 >b</K1><V1 >2</V1>", {u"a", u"b"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vlkCellEd::vlkCacheCollection restored;
        Text text = c.text;
        docs().DeSerializeCacheCollection(restored, text);
        std::vector<Text> keys;
        for (Long i = 0; i <= restored.MaxIndex(); ++i) keys.push_back(restored.ItemName(i));
        EXPECT_EQ(keys, c.keys);
    }
}

TEST_F(PageTest, HostSuppliedSettings) {
    EXPECT_EQ(state().CustomerID(), 0);
    EXPECT_EQ(state().DefaultCountryID(), 1);
    EXPECT_EQ(state().StockInfoCodes(), u"");
    EXPECT_EQ(state().StockSymbolMediaID(), u"");
    for (const char16_t* name : {vlkCellEd::kCustomerIDSetting, vlkCellEd::kDefaultCountryIDSetting,
                                 vlkCellEd::kStockInfoCodesSetting, vlkCellEd::kStockSymbolMediaIDSetting}) {
        EXPECT_EQ(setting(name), u"<missing>") << "never written back";
    }
    setSetting(u"CustomerID", u"4711");
    setSetting(u"DefaultCountryID", u"4");
    setSetting(u"StockInfoCodes", u"A;B");
    setSetting(u"StockSymbolMediaID", u"mid17");
    EXPECT_EQ(state().CustomerID(), 4711);
    EXPECT_EQ(state().DefaultCountryID(), 4);
    EXPECT_EQ(state().StockInfoCodes(), u"A;B");
    EXPECT_EQ(state().StockSymbolMediaID(), u"mid17");
}

}  // namespace
}  // namespace celledtest
