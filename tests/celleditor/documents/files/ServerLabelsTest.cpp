// Labels in the server's label store, against the fake server's label
// store: loading by id and name, from a price-tag pool, onto another or a
// replacement template, stored documents given as a path; storing the
// current label with the server's answers.
#include <filesystem>
#include <fstream>

#include "platform/base/conversion/Conversions.h"
#include "platform/base/conversion/DateTime.h"
#include "platform/files/Paths.h"
#include "platform/forms/controls/TextBox.h"
#include "platform/grid/Grid.h"
#include "platform/win/dialogs/Dialogs.h"
#include "platform/win/messages/Input.h"
#include "src/celleditor/dialogs/labels/frmSaveToEAN.h"
#include "src/celleditor/dialogs/parts/CheckBoxList.h"
#include "src/celleditor/dialogs/parts/DialogStandIn.h"
#include "src/celleditor/model/TestHooks.h"
#include "tests/celleditor/documents/DocumentServerTest.h"
#include "tests/celleditor/support/OutsideDoubles.h"
#include "tests/fakeserver/LabelStoreModule.h"
#include "tests/fakeserver/QueryModule.h"
#include "vlkGen/kefGlobal.h"

namespace celledtest {
namespace {

namespace fs = std::filesystem;
using vlk::fakeserver::LabelStoreModule;
using vlk::fakeserver::QueryModule;

// One cell of type Line, and nothing else, so a page read from it has exactly one cell. The
// template files written by the tests use the same cell, so they differ from the stored label only
// in caption and page size.
constexpr char StoreLineCell[] =
    "<PageCell1 ><CellCount >1</CellCount><CELL0 x1=\"100\" y1=\"100\" x2=\"900\" y2=\"110\" CellType=\"2\" "
    "CellVisible=\"True\"><VALUE Type=\"Line\"> </VALUE></CELL0></PageCell1>";
// The right to store labels on the server, read and write.
constexpr char16_t StoreRight[] = u"<10109><0>-1073741824</0></10109>";
// That right, with the rights to save label files and to change own prices.
constexpr char16_t SaveRights[] = u"<10109><0>-1073741824</0></10109><10200><0>-1073741824</0></10200>"
                                  u"<10311><0>-1073741824</0></10311>";
constexpr char16_t NoLabelMessage[] = u"Es wurde kein g\u00FCltiges Preisschild gefunden!";

// A label document of one line cell, naming its product by the customer's
// code so that the reader keeps the product.
std::string storedDocument(const std::string& caption, const std::string& templ = "C:\\V\\A.pld",
                           const std::string& after = "") {
    // The caption and the template path go into the attributes unescaped, so callers must pass
    // text without quotes or angle brackets. What is passed as after lands behind the CellVersion
    // element, outside the Page element, which is where the pool label test puts its Parameters
    // block.
    return "<Page Caption=\"" + caption + "\" Width=\"100\" Height=\"50\" CustomerProductCode=\"K-1\" template=\"" + templ + "\">" +
           StoreLineCell + "</Page><CellVersion >1</CellVersion>" + after;
}

// Fixture for the label tests: the fake server's query and label store modules, a data folder with
// a LABLE subfolder, the store right and a scripted template chooser. Tests fill store_ first,
// then call load, then look at page(), cells(), the questions asked and the dialogs shown.
class ServerLabelsTest : public DocumentServerTest {
protected:
    bool onDocument() const override { return true; }

    // The base runs first because folder_, host and rpc_, which the rest builds on, come from it.
    // Derived fixtures that change the rights have to do so after this method, since it installs
    // the plain store right.
    void SetUp() override {
        DocumentServerTest::SetUp();
        vlkCellEd::testhooks::initConstants();
        // Starts with an empty product, so that the product values a test finds after loading come
        // from the label and not from the base fixture's page.
        page().Product = {};
        data_ = folder_ / "daten";
        fs::create_directories(data_ / "LABLE");
        // The data path is global state that outlives the fixture, so TearDown sets it back to
        // empty. The stored documents given as a path are judged against this folder.
        vlkGen::kefGlobal().XRDataPath(platform::fromUtf8(data_.string()));
        host->namedPaths = {{u"data", platform::fromUtf8(data_.string())},
                            {u"labletemplate", platform::fromUtf8((data_ / "LABLE").string())}};
        query_ = std::make_unique<QueryModule>(*rpc_);
        store_ = std::make_unique<LabelStoreModule>(*rpc_);
        rights->rights = StoreRight;
        FakeRightsProvider::install(rights);
        chooser = ScriptedChooser::install();
        docs().pendingAnswers.recordProductFill = false;
        docs().pendingAnswers.recordLabelStore = false;
        // The list of shown dialogs is shared by all tests. It is emptied last, so that a test
        // expecting no message sees only what its own calls showed.
        win::ClearShownDialogs();
    }
    // Undoes the global state in about the reverse order of SetUp. The keyboard is cleared because
    // a test may leave Ctrl down, which would send a later load to the template chooser. The two
    // server modules were made from *rpc_, so they go before the base tears down.
    void TearDown() override {
        win::BYTE keys[256] = {};
        win::SetKeyboardState(keys);
        FakeRightsProvider::uninstall();
        vlkGen::kefGlobal().XRDataPath(Text());
        store_.reset();
        query_.reset();
        DocumentServerTest::TearDown();
    }

    // Fills every field the loading test later compares, with the same values: price 2.49,
    // currency 4, code K-1. The id given here is what the server answers with, while the key given
    // to addLabel is what finds the label; one test lets the two differ on purpose.
    LabelStoreModule::Label stored(const std::string& id, const std::string& name, const std::string& document) {
        LabelStoreModule::Label l;
        l.id = id;
        l.name = name;
        l.lable = document;
        l.productName = "Apfel";
        l.price = "2.49";
        l.currencyID = "4";
        l.customerCode = "K-1";
        l.templatePath = "C:\\V\\A.pld";
        l.format = "Format A";
        return l;
    }
    // The address is an id or "db." and a name, optionally followed by "|" and a price-tag pool.
    // The defaults give the plain road, with neither the chooser nor a replacement template asked
    // for.
    void load(Text address, bool differentTemplate = false, const Text& replace = {}) {
        docs().LoadFromDB(address, differentTemplate, replace);
    }
    std::vector<std::string> storeQuestions() { return store_->questions(); }
    // Copies the texts of the dialogs shown since the last ClearShownDialogs, oldest first, so
    // that comparing the whole vector checks both the wording and the number of messages.
    static std::vector<Text> shownTexts() {
        std::vector<Text> out;
        for (const auto& d : win::ShownDialogs()) out.push_back(d.request.text);
        return out;
    }
    // Writes in binary mode, so the bytes reach the file unchanged. The stream is a temporary that
    // closes at the end of the statement, so the file is complete before a load reads it. An
    // existing file is replaced.
    void writeFile(const fs::path& p, const std::string& content) {
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << content;
    }

    fs::path data_;
    std::unique_ptr<QueryModule> query_;
    std::unique_ptr<LabelStoreModule> store_;
    // Shared with the installed provider. Tests that change the rights text call install again
    // afterwards.
    std::shared_ptr<FakeRightsProvider> rights = std::make_shared<FakeRightsProvider>();
    // The scripted chooser: answers holds what it will return, calls records how it was asked.
    // With no answers left it behaves as if the user had cancelled.
    std::shared_ptr<OutsideLog> chooser;
};

// The server label's road through the editor's template chooser and its
// feature grid.
class ServerLabelsEditorTest : public ServerLabelsTest {
protected:
    // Takes the road through the editor instead of the bare document; the tests of this fixture
    // need the editor's feature grid or its template chooser.
    bool onDocument() const override { return false; }
};

// Each address must produce exactly the listed questions in that order: the label first, then the
// pool's rule if a pool is named. Whatever the address, the loaded page must come out the same.
TEST_F(ServerLabelsTest, LoadingAsksByIdOrNameAndThePoolsRule) {
    store_->addLabel("4711", stored("4711", "Sommer", storedDocument("Sommer")));
    store_->setKeepPrice("Aktion", "True");
    // The key carries the doubled quote because the fake finds the pool by the name as it stands
    // in the SQL text, where O'Brien is written O''Brien.
    store_->setKeepPrice("O''Brien", "0");
    // The last two addresses have a control character in the pool name, and then the pool question
    // is not asked at all, though the label still loads. The one with the NUL needs its length of
    // 12 spelled out, since a text built from the bare literal would end after "Ak".
    struct Case {
        Text address;
        std::vector<std::string> questions;
    } cases[] = {
        {u"4711", {"lables all lid4711"}},
        {u"db.Sommer", {"lables all lnmSommer"}},
        {u"DB.Sommer", {"lables all lnmSommer"}},
        {u"db.Sommer|Aktion",
         {"lables all lnmSommer", "sql SELECT KeepPrice FROM PriceTagPools WHERE PriceTagPoolName = 'Aktion'"}},
        {u"4711|O'Brien",
         {"lables all lid4711", "sql SELECT KeepPrice FROM PriceTagPools WHERE PriceTagPoolName = 'O''Brien'"}},
        {u"4711|Ak\ttion", {"lables all lid4711"}},
        {Text(u"4711|Ak\0tion", 12), {"lables all lid4711"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(platform::toUtf8(c.address));
        // The store's list of questions grows over all the cases, so its size before the load
        // marks where this case's questions begin.
        const size_t before = storeQuestions().size();
        load(c.address);
        const auto all = storeQuestions();
        EXPECT_EQ(std::vector<std::string>(all.begin() + long(before), all.end()), c.questions);
        EXPECT_EQ(page().LabelID, 4711);
        EXPECT_EQ(page().LoadedLabelID, 4711);
        EXPECT_EQ(page().Caption, u"Sommer");
        EXPECT_EQ(page().Product.ProductName, u"Apfel");
        EXPECT_DOUBLE_EQ(page().Product.Price.toDouble(), 2.49);
        EXPECT_EQ(page().Product.CurrencyID, 4);
        EXPECT_EQ(page().Product.CustomerProductCode, u"K-1");
        EXPECT_EQ(page().TemplatePath, u"C:\\V\\A.pld");
        EXPECT_EQ(page().FormatName, u"Format A");
        // The expected source path is the address without the pool and without the "db." prefix.
        // For "db.Sommer|Aktion" the first substr leaves "db.Sommer" and the second drops three
        // characters, giving "Sommer"; an address starting with 4 is an id and loses nothing.
        // Without a "|" find gives npos, and substr then takes the whole text.
        EXPECT_EQ(page().SourcePath, c.address.substr(0, c.address.find(u'|')).substr(c.address[0] == u'4' ? 0 : 3));
        EXPECT_EQ(cells().CellCount(), 1);
        EXPECT_FALSE(page().NegativeLabelID);
        EXPECT_TRUE(page().NonNegativeLabelID);
    }
    EXPECT_TRUE(shownTexts().empty());
}

TEST_F(ServerLabelsEditorTest, ALabelWithoutAProductLeavesNoFeatureRows) {
    store_->addLabel("4711", stored("4711", "Sommer", storedDocument("Sommer")));
    // Sets three rows beforehand, so that the single row found after loading shows that the load
    // cut the grid down and did not merely leave it untouched.
    editor->FeatureGrid()->Rows(3);
    load(u"4711");
    EXPECT_EQ(page().LabelID, 4711);
    EXPECT_EQ(editor->FeatureGrid()->Rows(), 1);
}

TEST_F(ServerLabelsTest, APoolLabelKeepsItsContentAsThePoolsRuleSays) {
    // A pool label (negative id) keeps its contents only when the pool's
    // rule keeps the price; the reader then asks no product question.
    const std::string params = "<Parameters ><N >1</N><K0 >[a]</K0><V0 >1</V0></Parameters>";
    // The Parameters block would set one parameter, [a] to 1, so finding none after the load
    // proves that it was skipped and not just absent.
    store_->addLabel("-5", stored("-5", "Pool", storedDocument("Pool", "C:\\V\\A.pld", params)));
    store_->setKeepPrice("Aktion", "1");
    // Drops the calls noted during the setup, so that the script passes compared below are those
    // of this load alone.
    ports->calls.clear();
    load(u"-5|Aktion");
    EXPECT_EQ(page().LabelID, -5);
    EXPECT_TRUE(page().NegativeLabelID);
    EXPECT_FALSE(page().NonNegativeLabelID);
    EXPECT_FALSE(page().Parameters) << "a pool label's parameters are not loaded";
    // The scripts run with the pass that skips the patterns.
    EXPECT_EQ(ports->named({"ExecuteVBScript"}),
              (std::vector<std::string>{"ExecuteVBScript(-1,False,,False)", "ExecuteVBScript(-3,False,,False)",
                                        "ExecuteVBScript(0,False,,False)", "ExecuteVBScript(-2,False,,False)",
                                        "ExecuteVBScript(-4,False,,False)"}));
    // Stored again, it becomes a new label: no "LableID".
    docs().SaveToDB(u"Pool", false, false, u"<nochange>");
    ASSERT_EQ(store_->stored().size(), 1u);
    // The page held the id -5 before saving. A negative id must not be sent, because the record
    // would then ask the server to update a label instead of adding one.
    EXPECT_EQ(store_->stored()[0].find("LableID"), std::string::npos);
}

// Two ways lead to the chooser, the argument and a held Ctrl key, and both must ask it in the same
// words and end in the same page. The label's content is put on the template chosen, whose path,
// format name and size the page takes over.
TEST_F(ServerLabelsEditorTest, MovingOntoAnotherTemplate) {
    const fs::path templ = data_ / "LABLE" / "Neu.pld";
    writeFile(templ, "<Page Caption=\"Neue Vorlage\" Width=\"120\" Height=\"60\">" + std::string(StoreLineCell) +
                         "</Page><CellVersion >1</CellVersion>");
    const Text templPath = platform::fromUtf8(templ.string());
    store_->addLabel("4711", stored("4711", "Sommer", storedDocument("Sommer")));
    struct Case {
        const char* name;
        bool differentTemplate, control;
    } cases[] = {{"asked", true, false}, {"Ctrl held", false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        chooser->calls.clear();
        chooser->answers = {templPath};
        win::BYTE keys[256] = {};
        // In the array of SetKeyboardState the high bit, 0x80, marks a key as down. In the other
        // case the array stays all zero, which also releases a key set earlier.
        if (c.control) keys[win::VK_CONTROL] = 0x80;
        win::SetKeyboardState(keys);
        load(u"4711", c.differentTemplate);
        EXPECT_EQ(chooser->calls, (std::vector<std::string>{"ChooseTemplate(2,,,False,_options_ changetemplate ctlCellEdit)"}));
        EXPECT_EQ(page().TemplatePath, templPath);
        EXPECT_EQ(page().FormatName, u"Neue Vorlage");
        // The template's Width of 120 is read as 1200, ten units for each one in the file. The
        // label's own document says 100, so the value shows which of the two pages was used.
        EXPECT_EQ(page().Width, 1200) << "the template's page";
        EXPECT_EQ(page().LabelID, -1) << "a converted label is stored as a new one";
        // Only LabelID is given up in the conversion; LoadedLabelID still tells which label the
        // content came from.
        EXPECT_EQ(page().LoadedLabelID, 4711);
    }
    // Cancelled, the label loads as it is.
    win::BYTE keys[256] = {};
    // Releases Ctrl, which the last case left down. Otherwise the final load, which expects no
    // question, would go to the chooser as well.
    win::SetKeyboardState(keys);
    chooser->answers.clear();
    load(u"4711", true);
    EXPECT_EQ(page().TemplatePath, u"C:\\V\\A.pld");
    EXPECT_EQ(page().LabelID, 4711);
    // Without either, the chooser is not asked.
    chooser->calls.clear();
    load(u"4711");
    EXPECT_TRUE(chooser->calls.empty());
}

// The replacement comes from the settings and not from a chooser. The first label's template is
// listed there and the second's is not, so only the first may be moved and lose its id.
TEST_F(ServerLabelsTest, TheBatchMovesALabelOntoItsReplacementTemplate) {
    const fs::path templ = data_ / "LABLE" / "Ersatz.pld";
    writeFile(templ, "<Page Caption=\"Ersatz\" Width=\"80\" Height=\"40\">" + std::string(StoreLineCell) +
                         "</Page><CellVersion >1</CellVersion>");
    const Text templPath = platform::fromUtf8(templ.string());
    // The entry is named a.pld while the label names C:\V\A.pld, so the match goes by file name
    // alone and ignores case. writeText answers 0 on success; without the entry the rest of the
    // test would mean nothing, hence the ASSERT.
    ASSERT_EQ(platform::settings::writeText(platform::settings::HKEY_CURRENT_USER,
                                            Text(LibraryKey) + u"\\vlkCellEd\\TemplateReplacements", u"a.pld",
                                            templPath),
              0);
    store_->addLabel("4711", stored("4711", "Sommer", storedDocument("Sommer")));
    load(u"4711", false, u"ok");
    EXPECT_EQ(page().TemplatePath, templPath);
    EXPECT_EQ(page().FormatName, u"Ersatz");
    EXPECT_EQ(page().Width, 800);
    EXPECT_EQ(page().LabelID, -1);
    // A label whose template has no replacement stays on it.
    store_->addLabel("4712", [&] {
        // Both places that name a template have to say B.pld, the document's attribute and the
        // label's own field, because stored fills the field with A.pld, which does have a
        // replacement.
        auto l = stored("4712", "Herbst", storedDocument("Herbst", "C:\\V\\B.pld"));
        l.templatePath = "C:\\V\\B.pld";
        return l;
    }());
    load(u"4712", false, u"ok");
    EXPECT_EQ(page().TemplatePath, u"C:\\V\\B.pld");
    EXPECT_EQ(page().LabelID, 4712);
}

// A load that finds no usable document must leave the page exactly as it was and show one message.
// The cases cover an answer with id 0, a document that is no label, an unknown id, and documents
// given as a path inside or outside the data folder.
TEST_F(ServerLabelsTest, WithoutALabelDocumentThePageStaysAsItWas) {
    // Found under the key 1, but answering with the id 0, which counts as no label even though its
    // document is sound.
    store_->addLabel("1", stored("0", "Leer", storedDocument("Leer")));
    store_->addLabel("2", stored("2", "Kaputt", "kein Schild"));
    const fs::path inside = data_ / "gespeichert.pld";
    // This file is a proper label document too, so a refusal can only be due to where it lies:
    // beside the data folder, not in it.
    const fs::path outside = folder_ / "fremd" / "geheim.pld";
    writeFile(inside, storedDocument("Drinnen"));
    writeFile(outside, storedDocument("Draussen"));
    fs::create_directories(data_ / "link");
    // The link lies inside the data folder and points to the outside one. Label 6 thus has a path
    // that begins with the data folder and contains no "..", yet ends at the outside file; it
    // takes resolving the link to see that.
    fs::create_symlink(outside.parent_path(), data_ / "link" / "raus");
    store_->addLabel("3", stored("3", "Drinnen", inside.string()));
    store_->addLabel("4", stored("4", "Draussen", outside.string()));
    // This path also begins with the data folder, but its ".." climbs out again. Comparing the
    // beginning of the text alone would let it through.
    store_->addLabel("5", stored("5", "Hinauf", (data_ / ".." / "fremd" / "geheim.pld").string()));
    store_->addLabel("6", stored("6", "Verweis", (data_ / "link" / "raus" / "geheim.pld").string()));
    struct Case {
        const char16_t* address;
        bool loads;
    } cases[] = {{u"1", false}, {u"2", false}, {u"99", false}, {u"3", true}, {u"4", false}, {u"5", false},
                 {u"6", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(platform::toUtf8(c.address));
        win::ClearShownDialogs();
        // Gives the page fresh, recognisable values for each case. A load that failed only after
        // changing part of the page would show in the caption, the id or the product.
        page() = {};
        page().Caption = u"Vorher";
        page().LabelID = 77;
        page().Product.ProductName = u"bleibt";
        load(c.address);
        if (c.loads) {
            EXPECT_EQ(page().Caption, u"Drinnen");
            EXPECT_TRUE(shownTexts().empty());
        } else {
            EXPECT_EQ(page().Caption, u"Vorher");
            EXPECT_EQ(page().LabelID, 77);
            EXPECT_EQ(page().Product.ProductName, u"bleibt");
            EXPECT_EQ(shownTexts(), std::vector<Text>{NoLabelMessage});
        }
    }
}

TEST_F(ServerLabelsTest, StoringSendsTheFieldsInOrderAndReadsTheAnswer) {
    store_->addLabel("4711", stored("4711", "Sommer", storedDocument("Sommer")));
    load(u"4711");
    page().Author = u"Eva";
    page().Product.Price = platform::Currency::fromDouble(2.5);
    // Marks the label as changed, so that the false expected further down shows that the
    // successful save reset the mark.
    cells().Changed(true);
    docs().SaveToDB(u"Sommer", false, false, u"3 7");
    ASSERT_EQ(store_->stored().size(), 1u);
    Text record = platform::fromAnsi(store_->stored()[0]);
    // Compares names and order together, so a field that is added, dropped or moved in the record
    // fails here.
    EXPECT_EQ(elementNames(record),
              (std::vector<Text>{u"LableID", u"name", u"lable", u"template", u"ean", u"author", u"price",
                                 u"currencyid", u"format", u"product", u"kdnr", u"customercode", u"poolids"}));
    EXPECT_EQ(field(record, u"LableID"), u"4711");
    EXPECT_EQ(field(record, u"name"), u"Sommer");
    EXPECT_EQ(field(record, u"template"), u"C:\\V\\A.pld");
    EXPECT_EQ(field(record, u"author"), u"Eva");
    // Decimals go to the server with a comma, 2.5 as "2,5", although the label's price came in
    // with a point, as "2.49".
    EXPECT_EQ(field(record, u"price"), u"2,5");
    EXPECT_EQ(field(record, u"currencyid"), u"4");
    EXPECT_EQ(field(record, u"poolids"), u"3 7");
    EXPECT_EQ(prop(field(record, u"lable"), u"Page", u"Caption"), u"Sommer");
    EXPECT_EQ(page().LabelID, 4712) << "the server's id";
    EXPECT_FALSE(cells().Changed());
    // Loading and saving together ask for the login only once.
    EXPECT_EQ(host->loginsAsked, 1);

    // A save question record gives the fields; "<nochange>" leaves out the pools.
    docs().SaveToDB(u"Sommer<name >Neu</name><ean >4012345678901</ean><format >F</format><product >P</product>"
                    u"<customercode >K-9</customercode>",
                    false, true, u"<nochange>");
    record = platform::fromAnsi(store_->stored()[1]);
    EXPECT_EQ(field(record, u"name"), u"Neu");
    EXPECT_EQ(field(record, u"ean"), u"4012345678901");
    EXPECT_EQ(field(record, u"format"), u"F");
    EXPECT_EQ(field(record, u"product"), u"P");
    EXPECT_EQ(field(record, u"customercode"), u"K-9");
    EXPECT_EQ(field(record, u"template"), u"C:\\V\\A.pld") << "the page's, as the record names none";
    EXPECT_EQ(record.find(u"<poolids"), Text::npos);

    // Answers that are negative, not a number or empty count as a failure and keep the id. Of the
    // good ones, 0 and 1 also keep it, since they only confirm the update, while a larger number
    // such as 4712 becomes the page's id.
    struct Case {
        std::string answer;
        bool stored;
        Long labelID;
    } cases[] = {{"-1", false, 30}, {"x", false, 30}, {"", false, 30},
                 // An update of a stored label is answered 0 or 1.
                 {"0", true, 30}, {"1", true, 30}, {"4712", true, 4712}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        win::ClearShownDialogs();
        store_->setStoreAnswer(c.answer);
        // Set anew for each case, because the last answer replaces the id. The value 30 differs
        // from every answer, so a kept id cannot be mistaken for one taken from the server.
        page().LabelID = 30;
        cells().Changed(true);
        docs().SaveToDB(u"Sommer", false, false, u"<nochange>");
        // After a failed save the label must still count as changed, or the user's work would no
        // longer be offered for saving.
        EXPECT_EQ(cells().Changed(), !c.stored);
        EXPECT_EQ(page().LabelID, c.labelID);
        if (c.stored) {
            EXPECT_TRUE(win::ShownDialogs().empty());
        } else {
            ASSERT_EQ(win::ShownDialogs().size(), 1u);
            EXPECT_EQ(win::ShownDialogs()[0].request.text, u"Speichern war nicht erfolgreich.");
            EXPECT_EQ(win::ShownDialogs()[0].request.caption, u"Fehler");
        }
    }
    // An empty name stores nothing; without the right nothing is asked.
    const size_t before = store_->stored().size();
    docs().SaveToDB(u"", false, false, u"<nochange>");
    rights->rights = u"";
    FakeRightsProvider::install(rights);
    docs().SaveToDB(u"Sommer", false, false, u"<nochange>");
    EXPECT_EQ(store_->stored().size(), before);
    // Each save above, whether stored, failed or refused, has to put the busy pointer back; a
    // count left above zero would mean that one of the ways out skips this.
    EXPECT_EQ(vlkCellEd::testhooks::busyPointerCount(), 0);
}

// What the save dialog showed when it opened.
struct ShownSaveDialog {
    Text name, format, productName, ownPriceCaption, price;
    bool currentProduct = false, currentProductEnabled = false, ownPrice = false, ownPriceEnabled = false,
         priceEnabled = false;
    std::vector<Text> pools;  // "caption id", ticked ones marked "+"
};

// The editor's dialogs as the library makes them; the save dialog is
// watched, so that what it showed can be checked after the road.
class WatchedDialogs : public vlkCellEd::StandInDialogs {
public:
    WatchedDialogs() : StandInDialogs(nullptr) {}
    // Makes the form as usual and attaches a watcher if it is the save dialog. The check for an
    // existing watcher_ keeps a second Create from attaching another one, which would record each
    // opening twice.
    std::shared_ptr<platform::forms::Form> Create(platform::TextView iName) override {
        auto form = StandInDialogs::Create(iName);
        if (auto dialog = std::dynamic_pointer_cast<vlkCellEd::frmSaveToEAN>(form); dialog && !watcher_) {
            watcher_ = std::make_shared<Watcher>(*this, *dialog);
            dialog->events().connect(watcher_);
        }
        return form;
    }
    void Release(platform::TextView iName) override {
        // The watcher refers to the dialog, so it goes before the base releases the form. Emptying
        // watcher_ also lets the next save dialog be watched, as Create attaches only when there
        // is none.
        if (iName == u"frmSaveToEAN") watcher_.reset();
        StandInDialogs::Release(iName);
    }
    std::vector<ShownSaveDialog> shown;

private:
    struct Watcher : platform::forms::FormEvents {
        Watcher(WatchedDialogs& o, vlkCellEd::frmSaveToEAN& d) : owner(o), dialog(d) {}
        // Runs when the dialog is activated and adds one entry for it, so the size of shown also
        // tells how often the dialog was opened.
        void Form_Activate() override {
            namespace forms = platform::forms;
            ShownSaveDialog s;
            s.name = dialog.txtInfo(0).Text_();
            s.format = dialog.txtInfo(1).Text_();
            s.productName = dialog.txtProdSearch().Text_();
            s.currentProduct = dialog.chkCurrentProduct().Value() == forms::vbChecked;
            s.currentProductEnabled = dialog.chkCurrentProduct().Enabled();
            s.ownPriceCaption = dialog.chkChangeOwnPrice().Caption();
            s.ownPrice = dialog.chkChangeOwnPrice().Value() == forms::vbChecked;
            s.ownPriceEnabled = dialog.chkChangeOwnPrice().Enabled();
            s.price = dialog.PriceToSave();
            s.priceEnabled = dialog.txtPriceToSave().Enabled();
            const vlkCellEd::CheckBoxList& pools = dialog.cblPools();
            // A visible empty label means that the list has no pools to offer; the entry's pools
            // then stay empty.
            if (!pools.emptyLabel().Visible()) {
                // ListUBound is the last index and not a count, hence the "<=".
                for (Long i = 0; i <= pools.ListUBound(); ++i) {
                    const auto& box = pools.Item(i);
                    // A ticked box captioned Aktion with the tag 3 becomes "+Aktion 3", an
                    // unticked one "Haus 5". The parentheses are needed, as without them the
                    // caption and tag would be added only to the unticked branch.
                    s.pools.push_back((box.Value() == forms::vbChecked ? u"+" : u"") + box.Caption() + u" " + box.Tag());
                }
            }
            owner.shown.push_back(s);
        }
        WatchedDialogs& owner;
        vlkCellEd::frmSaveToEAN& dialog;
    };
    std::shared_ptr<Watcher> watcher_;
};

// The save road: the scripted user plays the save dialog; unscripted, it
// saves under the name it shows. It goes through the editor's template
// chooser and, in layout mode, its menu.
class SaveRoadTest : public ServerLabelsTest {
protected:
    bool onDocument() const override { return false; }

    // The wider rights replace those the base has just installed, so the base must run first.
    // Scripted user actions are kept globally by dialog name, and leftovers would be played in
    // this test's first dialog.
    void SetUp() override {
        ServerLabelsTest::SetUp();
        rights->rights = SaveRights;
        FakeRightsProvider::install(rights);
        editor->dialogs = dialogs;
        win::ClearUserActions();
    }
    // Errors on this road are shown to the user as messages and would not fail a test by
    // themselves, so any "Error No." dialog is turned into a failure here. Only dialogs since the
    // last ClearShownDialogs are seen.
    void TearDown() override {
        for (const auto& d : win::ShownDialogs()) {
            if (d.request.text.starts_with(u"Error No.")) ADD_FAILURE() << platform::toUtf8(d.request.text);
        }
        win::ClearUserActions();
        ServerLabelsTest::TearDown();
    }
    // SaveLable changes its target to the name or path finally used, so the parameter is a copy
    // and is returned afterwards. An empty result means that nothing was saved.
    Text save(Text target, bool& asTemplate) {
        docs().SaveLable(target, asTemplate);
        return target;
    }
    Text save(const Text& target) {
        bool asTemplate = false;
        return save(target, asTemplate);
    }
    // Reads one field of the record stored at that position, counted from 0 over the whole test.
    // The at call throws if fewer records were stored, where an index operator would read past the
    // end.
    Text storedField(size_t index, const Text& name) {
        return field(platform::fromAnsi(store_->stored().at(index)), name);
    }
    static void user(std::initializer_list<platform::win::UserAction> actions) {
        // The actions are played in the order given the next time the save dialog opens, so they
        // have to be scripted before the save, and should end with one of the two buttons.
        for (const auto& a : actions) win::ScriptUserAction(u"frmSaveToEAN", a);
    }
    static platform::win::UserAction cancel() { return platform::win::UserAction::click(u"cmdAction(1)"); }
    static platform::win::UserAction saveButton() { return platform::win::UserAction::click(u"cmdAction(0)"); }

    std::shared_ptr<WatchedDialogs> dialogs = std::make_shared<WatchedDialogs>();
    // Refers into dialogs and must stay declared after it, because members are initialised in the
    // order of their declaration.
    std::vector<ShownSaveDialog>& shown = dialogs->shown;
};

TEST_F(SaveRoadTest, TheChooserNamesAServerLabelOrATemplateFile) {
    page().Caption = u"Sommer";
    // The size shows up in the name offered for the blank page's template: 2100 and 2970 are
    // hundredths of a centimetre, giving "21 x 29,7 cm".
    page().Width = 2100;
    page().Height = 2970;
    // No text: the chooser in save mode without EAN; a path names the label.
    chooser->answers = {u"x\\y\\Name.pld"};
    bool asTemplate = false;
    // Of the path the chooser returns only the file name without its extension is used, "Name", as
    // this label goes to the server and not into a file.
    EXPECT_EQ(save(u"", asTemplate), u"Name");
    EXPECT_EQ(chooser->calls, (std::vector<std::string>{"ChooseTemplate(11,Sommer,,False,ctlCellEdit)"}));
    ASSERT_EQ(store_->stored().size(), 1u);
    EXPECT_EQ(storedField(0, u"name"), u"Name");
    EXPECT_FALSE(asTemplate);

    // A template of a blank page is offered under text 3017's name and
    // written into the chosen file.
    chooser->calls.clear();
    page().Caption.clear();
    const Text first = platform::fromUtf8((data_ / "LABLE" / "Neu.pld").string());
    chooser->answers = {first};
    EXPECT_EQ(save(u": template", asTemplate), first);
    EXPECT_TRUE(asTemplate);
    EXPECT_EQ(chooser->calls, (std::vector<std::string>{"ChooseTemplate(11,Vorlage (21 x 29,7 cm),,True,ctlCellEdit)"}));
    EXPECT_TRUE(fs::exists(data_ / "LABLE" / "Neu.pld"));
    EXPECT_EQ(page().TemplatePath, first);
    EXPECT_EQ(store_->stored().size(), 1u) << "a template goes into a file only";

    // The file exists: answering No asks the chooser again.
    chooser->calls.clear();
    const Text second = platform::fromUtf8((data_ / "LABLE" / "Zweit.pld").string());
    // The first answer is the file written just before, so the question comes up and gets the
    // scripted No. The second file does not exist yet, so it is taken without asking: two chooser
    // calls, but one message.
    chooser->answers = {first, second};
    win::ClearShownDialogs();
    win::ScriptMessageBoxAnswer(win::IDNO, u"Achtung");
    EXPECT_EQ(save(u": template", asTemplate), second);
    EXPECT_EQ(chooser->calls.size(), 2u);
    EXPECT_EQ(shownTexts(),
              std::vector<Text>{u"Das von Ihnen angegebene Schild existiert bereits. Soll es \u00FCberschrieben werden?"});
    EXPECT_TRUE(fs::exists(data_ / "LABLE" / "Zweit.pld"));

    // Cancelled, nothing is saved.
    chooser->answers.clear();
    EXPECT_EQ(save(u""), u"");
    EXPECT_EQ(store_->stored().size(), 1u);
    EXPECT_EQ(vlkCellEd::testhooks::busyPointerCount(), 0);
}

TEST_F(SaveRoadTest, TheMenuAndTheHostsPermission) {
    page().Caption = u"Sommer";
    // In layout mode ": menu" opens the editor's popup menu and no save dialog. The same call
    // after the mode is switched off has to open the dialog instead, which is why a cancel is
    // scripted there.
    editor->designMode = true;
    editor->take();
    save(u": menu");
    EXPECT_EQ(editor->named({"privPopupMenu"}), std::vector<std::string>{"privPopupMenu(savelable)"});
    EXPECT_TRUE(shown.empty());
    editor->designMode = false;
    user({cancel()});
    save(u": menu");
    EXPECT_EQ(shown.size(), 1u) << "out of layout mode the product road";
    EXPECT_TRUE(store_->stored().empty()) << "cancelled";

    // ":" with another word saves under the rest; a refused save stores nothing.
    EXPECT_EQ(save(u": als Herbst"), u"Herbst");
    ASSERT_EQ(store_->stored().size(), 1u);
    EXPECT_EQ(storedField(0, u"name"), u"Herbst");
    // The host is asked before anything is sent, so its refusal leaves the number of stored
    // records as it was.
    host->permit = false;
    save(u"Winter");
    EXPECT_EQ(store_->stored().size(), 1u);
    EXPECT_EQ(host->permissionAsked.back(), u"ctlCellEdit Save");
}

TEST_F(SaveRoadTest, TheProductRoadThroughTheSaveDialog) {
    store_->addLabel("4711", stored("4711", "Sommer", storedDocument("Sommer")));
    load(u"4711");
    page().Product.ProductRecord = productRecord(u"4012345678901", u"Apfel");
    // Price and currency are changed after loading, so the dialog must show the page's 9.99 and
    // not the 2.49 the label was stored with.
    page().Product.Price = platform::Currency::fromDouble(9.99);
    page().Product.CurrencyID = 1;
    store_->setOwnPriceDefault("1");
    // The third value decides the tick and the fourth does not: Sommer has "1" and "0" and is
    // ticked, Haus has "0" and is not. The ids of the ticked pools then go into the record as "3
    // 7".
    store_->setPools("4711", {{"Aktion", "3", "True", "True"}, {"Haus", "5", "0", "False"}, {"Sommer", "7", "1", "0"}});
    // The dialog as the road fills it; saved unchanged with the shared pools.
    EXPECT_EQ(save(u": product"), u"Sommer");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].name, u"Sommer");
    EXPECT_EQ(shown[0].format, u"Format A");
    EXPECT_EQ(shown[0].productName, u"Apfel");
    EXPECT_TRUE(shown[0].currentProduct);
    EXPECT_TRUE(shown[0].currentProductEnabled);
    EXPECT_TRUE(shown[0].ownPriceEnabled);
    EXPECT_TRUE(shown[0].ownPrice);
    EXPECT_TRUE(shown[0].priceEnabled);
    EXPECT_EQ(shown[0].price, u"9.99");
    // Compares only the first 25 characters, up to and including the bracket; what stands inside
    // the bracket is left open.
    EXPECT_EQ(shown[0].ownPriceCaption.substr(0, 25), u"&Eigenen Preis anpassen (");
    EXPECT_EQ(shown[0].pools, (std::vector<Text>{u"+Aktion 3", u"Haus 5", u"+Sommer 7"}))
        << "the pools of the label as loaded";
    ASSERT_EQ(store_->stored().size(), 1u);
    EXPECT_EQ(storedField(0, u"LableID"), u"4711") << "an unchanged name updates the stored label";
    EXPECT_EQ(storedField(0, u"ean"), u"4012345678901");
    EXPECT_EQ(storedField(0, u"product"), u"Apfel");
    EXPECT_EQ(storedField(0, u"poolids"), u"3 7");
    EXPECT_DOUBLE_EQ(page().Product.Price.toDouble(), 9.99) << "the price box read back";
    // The own price in currency 1 (the schilling) goes to the server in the
    // euro at the fixed rate 13.7603: 9.99 / 13.7603 = 0.726 -> 0.73.
    ASSERT_EQ(store_->ownPrices().size(), 1u);
    const Text own = platform::fromAnsi(store_->ownPrices()[0]);
    EXPECT_EQ(elementNames(own), (std::vector<Text>{u"EAN", u"CustomerID", u"OwnPrice", u"OwnCurrencyID"}));
    EXPECT_EQ(field(own, u"EAN"), u"4012345678901");
    EXPECT_EQ(field(own, u"OwnPrice"), u"0,73");
    EXPECT_EQ(field(own, u"OwnCurrencyID"), u"1");

    // Renamed, and for another product the user names: stored as a new
    // label without the EAN; the own price is off with the product.
    using platform::win::UserAction;
    user({UserAction::type(u"txtInfo(0)", u"Neu"), UserAction::click(u"chkCurrentProduct"),
          UserAction::type(u"txtProdSearch", u"Birne"), saveButton()});
    // The save before took over the server's answer as the page's id. Set back to the loaded
    // label's, the id could be sent again, so its absence from the record is due to the new name.
    page().LabelID = 4711;
    EXPECT_EQ(save(u": product"), u"Neu");
    ASSERT_EQ(store_->stored().size(), 2u);
    EXPECT_EQ(store_->stored()[1].find("LableID"), std::string::npos);
    EXPECT_EQ(storedField(1, u"name"), u"Neu");
    EXPECT_EQ(storedField(1, u"product"), u"Birne");
    EXPECT_TRUE(storedField(1, u"ean").empty());
    // Still the one own price from the first save: with the current product unticked no second one
    // is sent.
    EXPECT_EQ(store_->ownPrices().size(), 1u);

    // A failed default question never ticks the own price; cancelled, nothing is stored.
    store_->setOwnPriceDefault("");
    user({cancel()});
    save(u": product");
    EXPECT_FALSE(shown.back().ownPrice);
    EXPECT_TRUE(shown.back().ownPriceEnabled);
    EXPECT_EQ(store_->stored().size(), 2u);

    // In logout mode the dialog is not shown.
    const double noon = platform::DateSerial(2026, 5, 17).value() + 0.5;
    // The clock is fixed before the logout is noted, so that the note and the save after it happen
    // at the same moment, whatever the real time is.
    platform::ScopedClock clock{platform::Date(noon)};
    vlkCellEd::testhooks::noteLoggedOut();
    const size_t before = shown.size();
    save(u": product");
    EXPECT_EQ(shown.size(), before);
    clock.set(platform::Date(noon + 1));
}

// The offer depends on three conditions in turn: the label is changed, the host permits it, and
// the editor is not silent. Only then is the question put, and only Yes leads on to the save
// dialog.
TEST_F(SaveRoadTest, TheOfferToSaveAChangedLabel) {
    store_->addLabel("4711", stored("4711", "Sommer", storedDocument("Sommer")));
    load(u"4711");
    struct Case {
        const char* name;
        bool changed, permit, silent;
        int answer;
        bool shown;
    } cases[] = {{"unchanged", false, true, false, win::IDYES, false},
                 {"refused", true, false, false, win::IDYES, false},
                 {"silent", true, true, true, win::IDYES, false},
                 {"no", true, true, false, win::IDNO, false},
                 {"yes", true, true, false, win::IDYES, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        shown.clear();
        // The first three cases never reach the question, so their scripted answer stays unused.
        // Left in place, the Yes of the silent case could answer the question of the next case,
        // which is to get a No.
        win::ClearDialogScript();
        win::ClearShownDialogs();
        cells().Changed(c.changed);
        host->permit = c.permit;
        host->permissionAsked.clear();
        editor->state.Silent = c.silent;
        win::ScriptMessageBoxAnswer(c.answer, u"Speichern?");
        docs().SaveIfChanged();
        EXPECT_EQ(shown.size(), c.shown ? 1u : 0u);
        // The host must be asked exactly when the label is changed, so also in the silent case,
        // where no question follows. The size check comes first because an unchanged label leaves
        // the list empty.
        EXPECT_EQ(host->permissionAsked.size() >= 1 && host->permissionAsked[0] == u"ctlCellEdit Save -",
                  c.changed);
        const bool asked = c.changed && c.permit && !c.silent;
        // The question, and on Yes the save dialog.
        EXPECT_EQ(win::ShownDialogs().size(), (asked ? 1u : 0u) + (c.shown ? 1u : 0u));
    }
    editor->state.Silent = false;
    win::ClearDialogScript();
}

}  // namespace
}  // namespace celledtest
