// The questions a label document puts to its user, on the real
// LabelDocument: each is asked of the host when its road needs the answer,
// with its words, and the road follows the answer; a host nobody sits at
// answers as the roads do when nobody is asked.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/conversion/Conversions.h"
#include "platform/base/text/Strings.h"
#include "platform/com/Factory.h"
#include "src/celleditor/dialogs/DocumentQuestions.h"
#include "src/celleditor/documents/LabelDocument.h"
#include "src/celleditor/model/EditorState.h"
#include "tests/celleditor/support/CellEdTestSupport.h"
#include "tests/celleditor/support/EditorServer.h"
#include "tests/celleditor/support/FakeHost.h"
#include "tests/celleditor/support/LabelFolder.h"
#include "tests/celleditor/support/QuestionHost.h"
#include "vlkCellEd/vlkCacheCollection.h"
#include "vlkGen/kefGeneric.h"
#include "vlkGen/kefUserInteraction.h"

namespace celledtest {
namespace {

namespace fs = std::filesystem;
using platform::Currency;
using vlkCellEd::ValueAnswer;

// The tests run roads of a real LabelDocument over a host that gives prepared answers and records
// what it was asked, then compare the record and the state the road left behind. Most are tables
// run on one document, so each row clears the record and sets again whatever the row before may
// have changed. SetUp prepares server, rights and document in that order; open() can later put a
// new document over another host. The last test puts its questions straight to a silent host, with
// no road between.
std::string fileText(const fs::path& file) {
    // A file that cannot be opened gives an empty text, because the stream is at its end at once.
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class DocumentQuestionsTest : public CellEdTest {
protected:
    void SetUp() override {
        CellEdTest::SetUp();
        useEditorServer(server_, rpc_);
        // The currencies and the rights must be ready before open(), which runs a road as soon as
        // the document exists.
        rpc_->answerCurrencies("4");
        rights_->rights = kLabelRoadRights;
        FakeRightsProvider::install(rights_);
        open(host_);
    }
    // A new document over the host given.
    void open(vlkCellEd::SilentDocumentHost& host) {
        // Set before the document is built, so that it never meets this host without a language.
        host.language = platform::com::CreateObject(u"vlkLngDE.clsLanguage");
        // On a second call the new document is built before the old one is destroyed, so both
        // exist for a moment.
        document_ = std::make_unique<vlkCellEd::LabelDocument>(host);
        document_->roads().ExpandCurrencies();
    }
    void TearDown() override {
        // The document goes first, while the rights, the server module and its host are still
        // there.
        document_.reset();
        FakeRightsProvider::uninstall();
        rpc_.reset();
        CellEdTest::TearDown();
    }

    vlkCellEd::LabelDocuments& roads() { return document_->roads(); }
    vlkCellEd::PageRecord& page() { return document_->State().PageRec; }
    Long defaultCurrency() {
        vlkGen::kefGeneric& gen = roads().generic();
        return platform::CLng(gen.CorrectDBL(gen.CurrencyIDDefault()));
    }
    // Runs a page script (the start script's place); true when the run
    // was stopped.
    bool runScript(const Text& script) {
        // Index -1 stands for the page's start script; an error report names it PageScriptStart.
        Long index = -1;
        bool validate = false, stop = false;
        Text text = script;
        ObjectRef engine;
        roads().ExecuteVBScript(index, validate, text, engine, stop);
        return stop;
    }
    // The label saved by the product road, the save dialog answered by the
    // host.
    void saveForProduct() {
        Text road = u": product";
        bool asTemplate = false;
        roads().SaveLable(road, asTemplate);
    }

    // Shared by the tests of this suite: TearDown drops the module but leaves the server.
    static inline std::unique_ptr<vlk::fakeserver::FakeServer> server_;
    std::unique_ptr<vlk::fakeserver::RpcModule> rpc_;
    QuestionHost host_;
    WindowsHost windows_;
    // Declared after both hosts, so it is destroyed before the one it refers to.
    std::unique_ptr<vlkCellEd::LabelDocument> document_;
    std::shared_ptr<FakeRightsProvider> rights_ = std::make_shared<FakeRightsProvider>();
};

TEST_F(DocumentQuestionsTest, ThePriceIsAskedInTheDefaultCurrencyAndTheRoadFollowsTheAnswer) {
    // The page's price starts at 10 in each row. An answer of 12 replaces it; cancelling stops the
    // road and keeps 10 although the answer still holds 12; a given 0 has the same effect as
    // cancelling.
    struct Case {
        const char* name;
        ValueAnswer answer;
        bool stop;
        Currency price;
    } cases[] = {
        {"given", {u"12", false}, false, Currency::fromLong(12)},
        {"cancelled", {u"12", true}, true, Currency::fromLong(10)},
        {"0 given", {u"0", false}, true, Currency::fromLong(10)},
    };
    const Long currency = defaultCurrency();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host_.asked.clear();
        host_.price = c.answer;
        // The first row leaves 12 on the page, so the price is put back before each run.
        page().Product.Price = Currency::fromLong(10);
        page().Product.CurrencyID = currency;
        Currency price = page().Product.Price;
        Long id = currency;
        bool stop = false;
        roads().SetPrice(price, id, false, stop);
        ASSERT_EQ(host_.kinds(), std::vector<std::string>{"price"});
        EXPECT_EQ(host_.asked[0].text, u"10");
        EXPECT_EQ(host_.asked[0].style, currency);
        EXPECT_EQ(stop, c.stop);
        EXPECT_EQ(page().Product.Price, c.price);
    }
    // A silent series asks nobody: the price stays as passed.
    host_.asked.clear();
    document_->State().Silent = true;
    // The page still holds 10 from the last row, so finding 7 afterwards shows that the passed
    // price was written without a question.
    Currency price = Currency::fromLong(7);
    Long id = currency;
    bool stop = false;
    roads().SetPrice(price, id, false, stop);
    EXPECT_TRUE(host_.asked.empty());
    EXPECT_EQ(page().Product.Price, Currency::fromLong(7));
}

TEST_F(DocumentQuestionsTest, AScriptParameterIsAskedWithItsWordsAndKeptOnlyWhenGiven) {
    // Both rows carry the same value, so only the cancelled flag can decide whether it is kept.
    struct Case {
        const char* name;
        ValueAnswer answer;
        bool stored;
    } cases[] = {
        {"given", {u"1,5", false}, true},
        {"cancelled", {u"1,5", true}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host_.asked.clear();
        host_.parameter = c.answer;
        // A parameter already held is used without asking, so the store is dropped to make the
        // question come again.
        page().Parameters.reset();
        // The first line declares the parameter as name, start value and words; the second uses it
        // by name alone. The host must therefore see "1" as the start and "Anzahl" in the message.
        runScript(u"[Menge&|1|Anzahl]\r\n[Menge&] * 2");
        ASSERT_EQ(host_.kinds(), std::vector<std::string>{"parameter"});
        EXPECT_EQ(host_.asked[0].text, u"1");
        EXPECT_EQ(host_.asked[0].title, u"Schild-Parameter");
        EXPECT_EQ(host_.asked[0].message, u"Anzahl\r\n(numerischer Wert)|Parameter-Wert: ");
        // After a cancelled question there may be no store at all, so the pointer is tested before
        // the lookup.
        const bool stored = page().Parameters && page().Parameters->CacheHit(u"[Menge&]");
        ASSERT_EQ(stored, c.stored);
        if (stored) {
            // Typed with the German comma as "1,5", kept with a point as "1.5".
            EXPECT_EQ(page().Parameters->Item(u"[Menge&]").toText(), u"1.5");
        }
    }
}

TEST_F(DocumentQuestionsTest, AScriptErrorIsReportedAndTheChoiceDecidesTheValues) {
    for (const bool reset : {true, false}) {
        SCOPED_TRACE(reset ? "OK: the values are asked again" : "cancel: the values stay");
        host_.asked.clear();
        host_.resetOnScriptError = reset;
        // A new store for each row, because the reset row ends with none.
        page().Parameters = std::make_shared<vlkCellEd::vlkCacheCollection>();
        // The held 0 makes 1 / [Teiler&] fail, and since it is already held, the script error is
        // the only thing the host hears of.
        page().Parameters->Add(Variant(Text(u"0")), u"[Teiler&]");
        runScript(u"Sub Main()\r\n  x = 1 / [Teiler&]\r\nEnd Sub");
        ASSERT_EQ(host_.kinds(), std::vector<std::string>{"script error"});
        const Text& report = host_.asked[0].text;
        EXPECT_TRUE(report.starts_with(u"Ein Scriptfehler ist aufgetreten:\r\n")) << platform::toUtf8(report);
        EXPECT_NE(report.find(u"Element: PageScriptStart\r\n"), Text::npos);
        EXPECT_NE(report.find(u"[Teiler&] : 0\r\n"), Text::npos);
        // A reset drops the whole store, leaving a null pointer and not an empty collection.
        EXPECT_EQ(page().Parameters == nullptr, reset);
    }
}

TEST_F(DocumentQuestionsTest, TheSaveDialogAndTheOverwriteBoxLeadTheSave) {
    const fs::path file = folder_ / "saved.pld";
    const Text path = platform::fromUtf8(file.string());
    // The overwrite box may appear only when the file exists and the dialog named it. Rows that
    // expect no box leave its answer at 0.
    struct Case {
        const char* name;
        bool fileBefore;
        Text tag;        // the save dialog's answer
        Long overwrite;  // the overwrite box's answer
        std::vector<std::string> asked;
        bool written;
    } cases[] = {
        {"dialog cancelled", false, u"<abort>", 0, {"save"}, false},
        {"a new file named", false, path, 0, {"save"}, true},
        {"an existing file, overwrite: yes", true, path, vlkGen::msgResultYes, {"save", "box"}, true},
        // No chooser to ask for another name: the save ends.
        {"an existing file, overwrite: no", true, path, vlkGen::msgResultNo, {"save", "box"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes what an earlier row wrote, so that fileBefore alone decides whether the file
        // exists.
        fs::remove(file);
        // The temporary stream closes at the end of the statement, so the road finds the text
        // complete on disk.
        if (c.fileBefore) std::ofstream(file) << "before";
        host_.asked.clear();
        host_.saveTag = c.tag;
        host_.boxAnswer = c.overwrite;
        saveForProduct();
        // Must hold before going on, since the lines below index into the record.
        ASSERT_EQ(host_.kinds(), c.asked);
        EXPECT_EQ(host_.asked[0].text, Text());
        EXPECT_TRUE(host_.asked[0].title.starts_with(u"Benutzerdefiniert (")) << platform::toUtf8(host_.asked[0].title);
        if (c.asked.size() > 1) {
            EXPECT_EQ(host_.asked[1].text, host_.privSenderObjectLaguageGetString(3018));
            EXPECT_EQ(host_.asked[1].title, host_.privSenderObjectLaguageGetString(3019));
            EXPECT_EQ(host_.asked[1].style, vlkGen::msgInfo | vlkGen::msgYesNo | vlkGen::msgDefaultRetryNo);
        }
        // Existence alone proves nothing: after "no" the file is still there, but with its old
        // text "before", which counts as not written.
        const bool written = fs::exists(file) && fileText(file) != "before";
        EXPECT_EQ(written, c.written);
    }
}

// A picture path that names no file is asked about in the plain box, and
// the road deletes it only on Yes; a silent series asks nothing and keeps it.
TEST_F(DocumentQuestionsTest, AnUnresolvedPicturePathIsDeletedOnlyWhenTheUserSaysSo) {
    const Text path = u"C:\\Nirgendwo\\bild.jpg";
    // The silent row has Yes ready as well, so getting the path back shows that the answer was
    // never fetched.
    struct Case {
        const char* name;
        bool silent;
        Long pressed;
        std::vector<std::string> asked;
        Text result;
    } cases[] = {
        {"yes", false, win::IDYES, {"plain box"}, u"<<DELETE>>"},
        {"no", false, win::IDNO, {"plain box"}, path},
        {"silent", true, win::IDYES, {}, path},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host_.asked.clear();
        host_.plainAnswer = c.pressed;
        document_->State().Silent = c.silent;
        EXPECT_EQ(roads().ReplaceDataPath(path, true), c.result);
        ASSERT_EQ(host_.kinds(), c.asked);
        // The silent row recorded nothing, so there is no first entry to look at.
        if (c.asked.empty()) continue;
        EXPECT_NE(host_.asked[0].text.find(path), Text::npos) << platform::toUtf8(host_.asked[0].text);
        EXPECT_EQ(host_.asked[0].style, win::MB_YESNO);
    }
}

// The editor's answers on the real document: the price window and the
// library's box show as they always did, and the road follows what the
// user pressed in them.
TEST_F(DocumentQuestionsTest, TheEditorsAnswersShowItsWindowsAndBoxes) {
    // Replaces the document made in SetUp; page() and roads() mean the new one from here on, so
    // the price is set only afterwards.
    open(windows_);
    win::ClearUserActions();
    const Long currency = defaultCurrency();
    page().Product.Price = Currency::fromLong(10);
    page().Product.CurrencyID = currency;
    // The actions are queued beforehand because the window opens and closes within SetPrice. They
    // run in order: the text first, then the button that accepts it.
    win::ScriptUserAction(u"frmPrice", win::UserAction::type(u"txtPrice", u"12"));
    win::ScriptUserAction(u"frmPrice", win::UserAction::click(u"OKButton"));
    Currency price = page().Product.Price;
    Long id = currency;
    bool stop = false;
    roads().SetPrice(price, id, false, stop);
    EXPECT_FALSE(stop);
    EXPECT_EQ(page().Product.Price, Currency::fromLong(12));
    auto shown = win::ShownDialogs();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].request.kind, u"Form:frmPrice");
    EXPECT_EQ(shown[0].request.caption, u"Preisschild-Preis");
    // Nothing left over means that both the typing and the click were used.
    EXPECT_EQ(win::PendingUserActions(u"frmPrice"), 0);

    struct Box {
        int pressed;
        Long answer;
    } boxes[] = {{win::IDYES, vlkGen::msgResultYes}, {win::IDNO, vlkGen::msgResultNo}};
    for (const Box& b : boxes) {
        SCOPED_TRACE(b.pressed);
        // Forgets the boxes shown so far, so that the count of one below means this box.
        win::ClearShownDialogs();
        win::ScriptMessageBoxAnswer(b.pressed);
        EXPECT_EQ(windows_.AskMessageBox(u"Ersetzen?", vlkGen::msgInfo | vlkGen::msgYesNo | vlkGen::msgDefaultRetryNo,
                                         u"Speichern", 0),
                  b.answer);
        shown = win::ShownDialogs();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].request.kind, u"MessageBox");
        EXPECT_EQ(shown[0].request.caption, u"Speichern");
        EXPECT_EQ(shown[0].request.text, u"Ersetzen?");
        EXPECT_TRUE(shown[0].scripted);
    }
    // The scripted actions live outside the fixture and would otherwise reach the next test.
    win::ClearUserActions();
}

// The silent host's answers: a box takes its default button, a price or a
// save nobody confirms is cancelled, a parameter keeps its start, a script
// error keeps the values.
TEST_F(DocumentQuestionsTest, ASilentHostAnswersAsNobodyAsked) {
    using namespace vlkGen;
    // The same flag picks a different button depending on the set: msgDefaultRetryNo gives No with
    // msgYesNo but Retry with msgOkAbortRetry. Without a default flag there is still an answer,
    // such as Ok for msgCritical alone.
    struct Box {
        const char* name;
        Long style;
        Long answer;
    } boxes[] = {
        {"OK only", msgCritical, msgResultOk},
        {"yes and no, yes first", msgQuestion | msgYesNo | msgDefaultOkYesIgnore, msgResultYes},
        {"yes and no, no first", msgInfo | msgYesNo | msgDefaultRetryNo, msgResultNo},
        {"ignore", msgOkRetryIgnore, msgResultIgnore},
        {"retry first", msgOkAbortRetry | msgDefaultRetryNo, msgResultRetry},
        {"cancel first", msgOkAbortRetry | msgDefaultAbort, msgResultAbort},
    };
    vlkCellEd::SilentDocumentHost silent;
    for (const Box& b : boxes) {
        SCOPED_TRACE(b.name);
        EXPECT_EQ(silent.AskMessageBox(u"?", b.style, u"", 0), b.answer);
    }
    // A cancelled price makes SetPrice stop, as the first test shows, so nobody's silence is taken
    // for the proposed 10.
    EXPECT_TRUE(silent.AskPrice(u"10", 4).cancelled);
    // Unlike the price, a parameter counts as given: the start value 3 comes back and a script can
    // run on with it.
    const ValueAnswer parameter = silent.AskParameter(vlkCellEd::ParameterKind::Number, u"3", 0, u"", u"");
    EXPECT_FALSE(parameter.cancelled);
    EXPECT_EQ(parameter.value, u"3");
    EXPECT_FALSE(silent.ShowScriptError(u"report"));
    vlkCellEd::SaveDialogFields fields;
    // The answer comes back in the fields passed in; it is the same tag that ends the save in the
    // cancelled row of the save test.
    silent.AskSaveToEAN(fields);
    EXPECT_EQ(fields.tag, u"<abort>");
}

}  // namespace
}  // namespace celledtest
