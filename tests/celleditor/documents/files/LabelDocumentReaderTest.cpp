// The label document as the reader builds a page from it: the page format,
// refused and compressed documents, and the roads the reader takes through
// the product, the scripts and the pictograms.
#include <algorithm>
#include <fstream>

#include "platform/base/conversion/Conversions.h"
#include "platform/grid/Grid.h"
#include "platform/richtext/TextControl.h"
#include "platform/win/dialogs/Dialogs.h"
#include "platform/win/messages/Input.h"
#include "src/celleditor/model/TestHooks.h"
#include "tests/celleditor/documents/DocumentServerTest.h"
#include "tests/fakeserver/QueryModule.h"
#include "vlkCellEd/clsPictograms.h"
#include "vlkGen/kefCrypt.h"

namespace celledtest {
namespace {

namespace hooks = vlkCellEd::testhooks;
using vlk::fakeserver::QueryModule;
using vlk::fakeserver::ReplyForm;
using vlk::fakeserver::RpcReply;

constexpr char16_t LineCell[] =
    u"<PageCell1 ><CellCount >1</CellCount><CELL0 x1=\"100\" y1=\"500\" x2=\"1000\" y2=\"510\" CellType=\"2\" "
    u"CellVisible=\"True\"><VALUE Type=\"Line\"> </VALUE></CELL0></PageCell1>";
constexpr char16_t PictogramLineCell[] =
    u"<PageCell1 ><CellCount >1</CellCount><CELL0 x1=\"100\" y1=\"500\" x2=\"1000\" y2=\"510\" CellType=\"2\" "
    u"CellVisible=\"True\" CellPattern=\"= Pictogram1\"><VALUE Type=\"Line\"> </VALUE></CELL0></PageCell1>";
constexpr char16_t TextCell[] =
    u"<PageCell1 ><CellCount >1</CellCount><CELL0 x1=\"100\" y1=\"100\" x2=\"600\" y2=\"300\" CellType=\"1\" "
    u"CellVisible=\"True\"><VALUE Type=\"TextRTF\">{\\rtf1\\ansi\\f0 l Apfel\\par Birne}</VALUE></CELL0></PageCell1>";

// The reader's arguments besides the text; the file loader's by default.
struct Load {
    bool keepLabelID = false, keepContent = true, keepProduct = false, noQuestion = false;
};

// The product fill asks the fake server; the page starts without product.
// The reader's road runs on a real document.
class ReaderTest : public DocumentServerTest {
protected:
    bool onDocument() const override { return true; }

    void SetUp() override {
        DocumentServerTest::SetUp();
        // The record separators, as the editor's start sets them.
        hooks::initConstants();
        page().Product = {};
        docs().pendingAnswers.recordProductFill = false;
    }

    // A document whose "Page" carries the properties given and holds the
    // cells, followed by the further elements.
    static Text document(const Text& pageProperties, const Text& cellsText = LineCell,
                         const Text& after = u"<CellVersion >1</CellVersion>") {
        return u"<Page Caption=\"Sommer\" Width=\"148.5\" Height=\"105\" Frame=\"True\" " + pageProperties + u">" +
               cellsText + u"</Page>" + after;
    }

    // Reads as the file loader does unless told otherwise.
    Text load(Text doc) { return load(std::move(doc), Load{}); }
    Text load(Text doc, Load args) {
        keepProduct = args.keepProduct;
        noQuestion = args.noQuestion;
        docs().LoadFromString(doc, args.keepLabelID, args.keepContent, keepProduct, noQuestion, u"C:\\L\\a.pld");
        return doc;
    }

    // Captions of the message boxes shown, in order.
    static std::vector<std::string> boxes() {
        std::vector<std::string> out;
        for (const auto& d : win::ShownDialogs()) out.push_back(platform::toUtf8(d.request.caption));
        return out;
    }

    bool keepProduct = false, noQuestion = false;
};

// The editor's side of the reader's road: its layout mode, the current
// cell, the zoom command, the text cells' controls, the commands it starts
// (a product question, the feature grid) and the bullets it repairs.
class ReaderEditorTest : public ReaderTest {
protected:
    bool onDocument() const override { return false; }
};

TEST_F(ReaderTest, TheWholeRoadOfAPlainLabel) {
    page().LabelID = -1;
    load(document(u"template=\"C:\\Vorlagen\\A.pld\"", TextCell));
    // What the host and the screen see, in the reader's order (its steps
    // in the comments; the zoom of step 7 is the editor's, below), then
    // the view's events and the procedures it asks for.
    EXPECT_EQ(effects.take(), (std::vector<std::string>{
                                  "Status(baue Seite auf ...)", "PageHidden",      // 1
                                  "CellsDeleted",                                  // 3
                                  "Title(Sommer)", "PageSetUp(1485,1050,framed)",  // 6: page format
                                  "PageHidden", "PageCleared",                     //
                                  "Rulers", "PageSettings",                        // 7
                                  "PageShown", "Status(bereit)",                   // 13
                              }));
    EXPECT_EQ(ports->named({"HidePageFormatDialog", "ToolbarRepaint", "ClearCurrentPageProduct", "ExecuteVBScript",
                            "FeatureButtonHidden", "MousePointer"}),
              (std::vector<std::string>{
                  "HidePageFormatDialog", "ToolbarRepaint",                                // 6, 7
                  "ClearCurrentPageProduct()",                                             // 11
                  "ExecuteVBScript(-3,False,,False)", "ExecuteVBScript(-4,False,,False)",  // 14
                  "FeatureButtonHidden(Marketing,True)",                                   // 15
                  "MousePointer=0",                                                        // 16
              }));
    EXPECT_EQ(host->statuses, (std::vector<Text>{u"baue Seite auf ...", u"bereit"}));
    EXPECT_EQ(page().TemplatePath, u"C:\\Vorlagen\\A.pld") << "not found here: kept as stored";
    EXPECT_EQ(state().TemplateText, u"") << "no template file";
    EXPECT_TRUE(state().Ruler);
    EXPECT_FALSE(state().PageBeingBuilt);
    EXPECT_FALSE(cells().Changed());
    EXPECT_EQ(hooks::busyPointerCount(), 0);
    EXPECT_EQ(win::GetMousePointer(), win::vbDefault);
    EXPECT_TRUE(errorBoxes().empty()) << errorBoxes().front();
}

TEST_F(ReaderEditorTest, TheEditorsSideOfThePlainLabelsRoad) {
    page().LabelID = -1;
    load(document(u"template=\"C:\\Vorlagen\\A.pld\"", TextCell));
    // Layout mode ends, the page is zoomed between its format and its
    // rulers, and no cell is current.
    EXPECT_EQ(effects.named({"PageSetUp", "Zoom", "Rulers"}),
              (std::vector<std::string>{"PageSetUp(1485,1050,framed)", "Zoom(page)", "Rulers"}));
    EXPECT_EQ(editor->named({"HidePageFormatDialog", "DesignMode", "SwapToCtl", "Action(zoom", "ToolbarRepaint"}),
              (std::vector<std::string>{"HidePageFormatDialog", "DesignMode=False", "Action(zoom page)",
                                        "SwapToCtl(none)", "ToolbarRepaint"}));
    // The text cell's control: enabled outside layout mode, shown.
    ASSERT_EQ(cells().CellCount(), 1);
    auto control = editor->RTF(com::invoke(cells().Control(0), u"Index", com::VbGet).toLong());
    ASSERT_TRUE(control);
    EXPECT_TRUE(control->enabled());
    EXPECT_TRUE(win::GetWindowLong(control->hWnd(), win::GWL_STYLE) & win::WS_VISIBLE) << "shown";
    EXPECT_EQ(control->text(), u"l Apfel\nBirne");
    // In layout mode the text controls stay disabled.
    editor->designMode = true;
    load(document(u"", TextCell));
    control = editor->RTF(com::invoke(cells().Control(0), u"Index", com::VbGet).toLong());
    ASSERT_TRUE(control);
    EXPECT_FALSE(control->enabled());
    EXPECT_TRUE(errorBoxes().empty()) << errorBoxes().front();
}

TEST_F(ReaderTest, PageFormatNumbers) {
    struct Case {
        const char16_t* properties;
        Long width, height, grid;
        bool frame, portrait;
    };
    const Case cases[] = {
        // Millimetres with a point or a comma, halves to the even neighbour.
        {u"Width=\"148.5\" Height=\"105\" GridWidth=\"10\"", 1485, 1050, 10, false, false},
        {u"Width=\"148,5\" Height=\"105,04\" GridWidth=\"2,5\" Frame=\"True\" Portrait=\"Wahr\"", 1485, 1050, 2, true,
         true},
        {u"Width=\"0.25\" Height=\"0,75\" GridWidth=\"3.5\" Frame=\"-1\" Portrait=\"False\"", 2, 8, 4, true, false},
        // Missing properties read as 0 and false.
        {u"", 0, 0, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(platform::toUtf8(c.properties));
        load(u"<Page " + Text(c.properties) + u">" + LineCell + u"</Page><CellVersion >1</CellVersion>");
        EXPECT_EQ(page().Width, c.width);
        EXPECT_EQ(page().Height, c.height);
        EXPECT_EQ(state().GridWidth, c.grid);
        EXPECT_EQ(state().PageFrame, c.frame);
        EXPECT_EQ(state().Portrait, c.portrait);
    }
}

TEST_F(ReaderTest, FrameZoneAndCaption) {
    load(document(u"", LineCell,
                  u"<BorderZone Left=\"12,5\" Top=\"60\" Right=\"1435\" Bottom=\"990.5\"></BorderZone>"
                  u"<CellVersion >1</CellVersion>"));
    EXPECT_NE(page().HasBorderZone, 0);
    EXPECT_EQ((std::vector<Long>{page().BorderZoneLeft, page().BorderZoneTop, page().BorderZoneRight,
                                 page().BorderZoneBottom}),
              (std::vector<Long>{12, 60, 1435, 990}));
    // Without "BorderZone" the zone is the whole page.
    load(document(u""));
    EXPECT_EQ(page().HasBorderZone, 0);
    EXPECT_EQ((std::vector<Long>{page().BorderZoneLeft, page().BorderZoneTop, page().BorderZoneRight,
                                 page().BorderZoneBottom}),
              (std::vector<Long>{0, 0, 1485, 1050}));
    // The caption written as "page Caption" is found as "Caption".
    load(u"<Page page Caption=\"Herbst\" Width=\"100\" Height=\"50\">" + Text(LineCell) +
         u"</Page><CellVersion >1</CellVersion>");
    EXPECT_EQ(page().Caption, u"Herbst");
    EXPECT_EQ(ports->titleText, u"Herbst");
    EXPECT_EQ(cells().Creator, u"Herbst");
}

TEST_F(ReaderTest, RefusedVersionsLeaveAnEmptyPage) {
    struct Case {
        const char* name;
        const char16_t* after;
        bool silent;
    };
    const Case cases[] = {
        {"version 2", u"<CellVersion >2</CellVersion>", false},
        {"no version", u"", false},
        {"no version, silent", u"", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        win::ClearShownDialogs();
        load(document(u""));  // a page to lose
        ASSERT_EQ(cells().CellCount(), 1);
        effects.take();
        state().Silent = c.silent;
        load(document(u"", LineCell, c.after));
        EXPECT_EQ(cells().CellCount(), 0);
        EXPECT_TRUE(ports->pageVisible);
        EXPECT_FALSE(state().PageBeingBuilt);
        EXPECT_EQ(hooks::busyPointerCount(), 0);
        // The box asked, the page left shown and nothing built.
        EXPECT_EQ(effects.take(),
                  c.silent ? (std::vector<std::string>{"Status(baue Seite auf ...)", "PageHidden", "CellsDeleted",
                                                       "PageShown"})
                           : (std::vector<std::string>{"Status(baue Seite auf ...)", "PageHidden", "CellsDeleted",
                                                       "Box(Veltmark Brindlet: Es wurde kein g\u00FCltiges "
                                                       "Preisschild gefunden!)",
                                                       "PageShown"}));
        const auto shown = win::ShownDialogs();
        if (c.silent) {
            EXPECT_TRUE(shown.empty());
        } else {
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(shown[0].request.text, u"Es wurde kein gültiges Preisschild gefunden!");
            EXPECT_EQ(shown[0].request.caption, u"Veltmark Brindlet");
            EXPECT_EQ(shown[0].request.style, win::MB_OK);
        }
        state().Silent = false;
    }
}

TEST_F(ReaderTest, CompressedDocuments) {
    Text plain = document(u"GridWidth=\"7\"");
    Text packed = plain;
    vlkGen::kefCrypt crypt;
    crypt.CompressString(packed, vlkGen::deflate, vlkGen::base64);
    ASSERT_NE(packed, plain);
    EXPECT_EQ(load(packed), plain) << "the text comes back decompressed";
    EXPECT_EQ(cells().CellCount(), 1);
    EXPECT_EQ(state().GridWidth, 7);

    // A damaged one, or one cut short, fails as a refused document: the
    // cells go, the page is marked, nothing else of the load runs.
    const Text cut = plain.substr(0, plain.size() * 6 / 10);
    for (const Text& damaged : {Text(u"not a label at all"), cut}) {
        SCOPED_TRACE(platform::toUtf8(damaged.substr(0, 20)));
        win::ClearShownDialogs();
        effects.take();
        load(damaged);
        EXPECT_EQ(cells().CellCount(), 0);
        EXPECT_EQ(effects.named({"PageSetUp", "Status"}), std::vector<std::string>{"Status(baue Seite auf ...)"});
        ASSERT_EQ(win::ShownDialogs().size(), 1u);
        EXPECT_EQ(win::ShownDialogs()[0].request.text, u"Es wurde kein g\u00FCltiges Preisschild gefunden!");
        EXPECT_TRUE(state().LoadFailed);
        ASSERT_FALSE(state().SeriesRefusals.empty());
        EXPECT_EQ(state().SeriesRefusals.back().TextID, 4708);
    }
    // A sound document clears the mark.
    load(plain);
    EXPECT_FALSE(state().LoadFailed);
}

TEST_F(ReaderTest, DocumentsWithoutCellsKeepTheProduct) {
    load(document(u""));
    EXPECT_FALSE(keepProduct);
    EXPECT_FALSE(noQuestion);
    load(u"<Page Width=\"100\" Height=\"50\"></Page><CellVersion >1</CellVersion>");
    EXPECT_TRUE(keepProduct);
    EXPECT_TRUE(noQuestion);
}

TEST_F(ReaderTest, ParametersAndTemplate) {
    // The template file's text, decompressed, becomes the template text.
    const Text folder = platform::fromUtf8(folder_.string());
    const Text templ = document(u"Caption=\"Vorlage\"");
    Text packed = templ;
    vlkGen::kefCrypt().CompressString(packed, vlkGen::deflate, vlkGen::base64);
    std::ofstream(folder_ / "vorlage.pld", std::ios::binary) << platform::toAnsi(packed);
    const Text params =
        u"<Parameters ><N >1</N><K0 >[a]</K0><V0 >1</V0><K1 >[b]</K1><V1 >zwei</V1></Parameters>"
        u"<CellVersion >1</CellVersion>";
    load(document(u"template=\"" + folder + u"/vorlage.pld\"", LineCell, params));
    EXPECT_EQ(state().TemplateText, templ);
    ASSERT_TRUE(page().Parameters);
    EXPECT_EQ(page().Parameters->Item(u"[b]").toText(), u"zwei");
    // A label from a negative server record keeps no parameters; a web
    // address is never read as a template file.
    page().Parameters.reset();
    page().NegativeLabelID = true;
    load(document(u"template=\"https://example.invalid/vorlage.pld\"", LineCell, params));
    EXPECT_FALSE(page().Parameters);
    EXPECT_EQ(state().TemplateText, u"");
}

TEST_F(ReaderTest, HostCallsOffEndOnceThePageIsUnchanged) {
    state().HostCallsOff = true;
    load(document(u""));
    EXPECT_EQ(effects.effects().back(), "PageShown");
    EXPECT_TRUE(effects.named({"Status"}).empty()) << "the host hears nothing";
    EXPECT_TRUE(host->statuses.empty());
    EXPECT_FALSE(cells().Changed());
    EXPECT_EQ(hooks::busyPointerCount(), 0) << "the busy count goes down all the same";
}

TEST_F(ReaderTest, ALeftStepRestoresTheBusyCountAndTheMark) {
    ports->failOn = "privDrawRuler";
    load(document(u""));
    ASSERT_EQ(errorBoxes().size(), 1u);
    EXPECT_EQ(errorBoxes()[0], "Error No. 5: Invalid procedure call or argument @ LoadFromString");
    EXPECT_EQ(hooks::busyPointerCount(), 0);
    EXPECT_FALSE(state().PageBeingBuilt);
    EXPECT_EQ(effects.named({"Status(bereit", "PageShown"}), std::vector<std::string>{})
        << "the steps after it are skipped";
    EXPECT_EQ(ports->named({"ExecuteVBScript"}), std::vector<std::string>{});
}

TEST_F(ReaderEditorTest, RoadsThroughProductScriptsAndPictograms) {
    const Text productEan = u"4000000000017";
    struct Case {
        const char* name;
        const char16_t* properties;
        bool cells = true;
        Load args;
        Long labelID = -1;
        bool negative = false, product = false, silent = false;
        int answer = 0;  // scripted answer of the keep-product question
        platform::Integer pictograms = 0;
        bool pictogramCells = false;
        std::vector<std::string> road;
        std::vector<std::string> boxes = {};
        std::vector<std::string> questions = {};
    };
    using S = std::vector<std::string>;
    const S scripts = {"ExecuteVBScript(-3,False,,False)", "ExecuteVBScript(-4,False,,False)"};
    // The pattern pass over the page's one cell, which has no pattern.
    const S pass = {"ExecuteVBScript(-1,False,,False)", "ExecuteVBScript(-3,False,,False)",
                    "ExecuteVBScript(0,False,,False)", "ExecuteVBScript(-2,False,,False)",
                    "ExecuteVBScript(-4,False,,False)"};
    auto with = [&](S road, const S& tail) {
        road.insert(road.end(), tail.begin(), tail.end());
        return road;
    };
    const S hidden = {"FeatureButtonHidden(Marketing,True)"};
    const S cleared = {"ClearFeatureGrid()", "ClearCurrentPageProduct()"};
    // A document with an EAN is filled twice: from its EAN with its own
    // price and no patterns (the fill's pictogram step hides the button),
    // then from the product record's EAN with the price window, whose
    // proposed 0 stops the pass but for the two "always" scripts.
    const S twoFills = with(with(hidden, scripts), hidden);
    const S twoFillQuestions = {"product shtinfo cdd1 ean4012345678901", "feature fast cdd1 ean4012345678901 wgs",
                                "pictograms cdd:1 ean:4012345678901",    "product shtinfo cdd1 ean4012345678901",
                                "feature fast cdd1 ean4012345678901 wgs", "pictograms cdd:1 ean:4012345678901"};
    const Case cases[] = {
        {"EAN above 0", u"EAN=\"4012345678901\"", true, {.keepLabelID = true, .keepContent = false}, -1, false, true,
         false, 0, 0, false,
         with(with(twoFills, scripts), hidden), {"Preisschild-Preis"}, twoFillQuestions},
        {"keep product: Yes", u"template=\"C:\\V\\A.pld\"", true, {}, -1, false, true, false, win::IDYES, 0,
         false,
         with(with({"StartQuestion(dontshowsavedlables 4000000000017<EAN CODE=\"L\" >4000000000017</EAN>"
                    "<via CODE=\"L\" >menu</via>)"},
                   scripts),
              hidden),
         {"neues Schild"}},
        {"keep product: No", u"", true, {}, -1, false, true, false, win::IDNO, 0, false,
         with(with(with(cleared, {"ClearCurrentPageProduct()"}), scripts), hidden), {"neues Schild"}},
        {"keep product: silent", u"", true, {}, -1, false, true, true, 0, 0, false,
         with(with(with(cleared, {"ClearCurrentPageProduct()"}), scripts), hidden)},
        {"kept without asking, no question", u"", true, {.keepProduct = true, .noQuestion = true}, -1, false, true,
         false, 0, 0, false, with(scripts, hidden)},
        {"LabelID 0 or more", u"", true, {}, 5, false, true, false, 0, 0, false,
         with(with(with(scripts, {"ClearCurrentPageProduct()"}), scripts), hidden)},
        {"DataService", u"ExternalModifiedBy=\"DataService\" CustomerProductCode=\"K-17\"", true, {}, 5, false, false,
         false, 0, 0, false,
         with(with(scripts, pass), {"Action(executescripts)", hidden[0]})},
        {"NegativeLabelID", u"CustomerProductCode=\"K-17\"", true, {}, -7, true, false, false, 0, 0, false,
         with(pass, hidden)},
        {"no cells: no scripts", u"", false, {}, -1, false, false, false, 0, 0, false,
         with({"ClearCurrentPageProduct()"}, hidden)},
        {"pictograms in the list", u"CustomerProductCode=\"K-17\"", true, {}, -1, false, false, false, 0, 2,
         false, scripts},
        {"no pictograms for the product", u"EAN=\"4012345678901\"", true, {.keepContent = false}, -1, false, true,
         false, 0, 0, true,
         with(with(twoFills, scripts), hidden),
         {"Preisschild-Preis", "Veltmark Brindlet", "Veltmark Brindlet"}, twoFillQuestions},
        // Silent: no price window, so nothing stops the second fill's pass.
        {"no pictograms, silent", u"EAN=\"4012345678901\"", true, {.keepContent = false}, -1, false, true, true, 0,
         0, true,
         with(with(with(with(hidden, pass), hidden), scripts), hidden), {}, twoFillQuestions},
    };
    // The server knows the document's product, without features.
    const QueryModule::Table product{{"ean", "NameOfTradeMark", "NameOfProduct1", "CurrencyID"},
                                     {{"4012345678901", "Obsthof", "Apfel", "4"}},
                                     ""};
    rpc_->answer("product shtinfo cdd1 ean4012345678901",
                 RpcReply{.payload = QueryModule::tableReply(product), .form = ReplyForm::Packed});
    rpc_->answer("feature fast cdd1 ean4012345678901 wgs",
                 RpcReply{.payload = QueryModule::tableReply({{"n"}, {}, ""}), .form = ReplyForm::Packed});
    // ... and has no pictograms for it.
    QueryModule::answerPictograms(*rpc_, 1, "4012345678901", {});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        win::ClearShownDialogs();
        win::ClearDialogScript();
        win::ClearUserActions();
        editor = std::make_shared<FakeEditor>();
        editor->setHost(host);
        docs().pendingAnswers.recordProductFill = false;
        // The fill that runs the pattern pass asks the price.
        win::ScriptUserAction(u"frmPrice", win::UserAction::click(u"OKButton"));
        const size_t askedBefore = rpc_->requests().size();
        page().LabelID = c.labelID;
        page().NegativeLabelID = c.negative;
        if (c.product) page().Product.ProductRecord = productRecord(productEan, u"Apfel");
        state().Silent = c.silent;
        for (int i = 0; i < c.pictograms; ++i) {
            docs().Pictograms().AddPictogram(u"P" + platform::CStr(Long(i)), true, u"m");
        }
        if (c.answer) win::ScriptMessageBoxAnswer(c.answer, u"neues Schild");
        // Feature rows of an earlier product.
        editor->FeatureGrid()->Rows(4);
        const Text read =
            load(document(c.properties, c.cells ? (c.pictogramCells ? PictogramLineCell : LineCell) : u""), c.args);
        EXPECT_EQ(editor->named({"FillWithProduct", "StartQuestion", "Clear", "privReplaceWithPattern",
                                 "Action(executescripts", "ExecuteVBScript", "FeatureButtonHidden"}),
                  c.road);
        // The list is emptied with the feature grid; otherwise it stays.
        const bool clears = std::find(c.road.begin(), c.road.end(), "ClearFeatureGrid()") != c.road.end();
        EXPECT_EQ(docs().PictogramCount(), clears ? 0 : c.pictograms);
        if (clears) {
            EXPECT_EQ(editor->FeatureGrid()->Rows(), 1) << "the feature rows go with the product";
        }
        EXPECT_EQ(boxes(), c.boxes);
        const bool kept = c.answer == win::IDYES || c.args.keepProduct;
        EXPECT_EQ(prop(read, u"Page", u"EAN") == productEan, kept) << "the kept product's EAN goes into the text";
        EXPECT_EQ(state().ProductQuestion.substr(0, 13), kept ? productEan : Text());
        EXPECT_EQ(hooks::busyPointerCount(), 0);
        std::vector<std::string> asked;
        const auto requests = rpc_->requests();
        for (size_t i = askedBefore; i < requests.size(); ++i) asked.push_back(requests[i].question());
        EXPECT_EQ(asked, c.questions);
    }
    win::ClearUserActions();
}

TEST_F(ReaderTest, ADataServiceLabelPutsThePriceIntoTheProductRecord) {
    vlkCellEd::testhooks::initConstants();
    page().Product.ProductRecord =
        u"<rows >1</rows><FLDS >ean\x02" u"price\x02" u"currencyid\x02</FLDS><RS >4000000000017\x02" u"9\x02" u"4\x02\x03</RS>";
    page().Product.Price = platform::Currency::fromDouble(3.5);
    page().Product.CurrencyID = 0;
    // The customer's product code keeps the product on the page.
    load(document(u"ExternalModifiedBy=\"DataService\" CustomerProductCode=\"K-17\""),
         Load{.keepProduct = true, .noQuestion = true});
    EXPECT_EQ(field(page().Product.ProductRecord, u"RS"), u"4000000000017\x02" u"3,5\x02" u"0\x02\x03");
    EXPECT_TRUE(win::ShownDialogs().empty()) << "no price window";
}

TEST_F(ReaderEditorTest, ChangedFormatRepairsBulletTextsWhileTheSearchWindowExists) {
    for (bool searchWindow : {false, true}) {
        editor->take();
        editor->searchWindowExists = searchWindow;
        state().FormatChanged = true;
        load(document(u"", TextCell));
        EXPECT_EQ(editor->named({"ReplaceBulletsEnd"}),
                  searchWindow ? std::vector<std::string>{"ReplaceBulletsEnd(0,l Apfel\nBirne)"}
                               : std::vector<std::string>{});
    }
}

}  // namespace
}  // namespace celledtest
