// The editor's question entry and command language over recording label
// documents: what each text calls with which values, what it asks the
// (fake) server, what it writes back, and what it leaves behind on every way
// out.
#include <gtest/gtest.h>

#include <cstdlib>
#include <algorithm>
#include <fstream>
#include <map>
#include <optional>
#include <set>

#include "platform/base/conversion/Conversions.h"
#include "platform/base/conversion/DateTime.h"
#include "platform/com/Factory.h"
#include "platform/forms/Forms.h"
#include "platform/forms/controls/TextBox.h"
#include "platform/forms/lists/ListBox.h"
#include "platform/settings/Registry.h"
#include "platform/win/dialogs/Dialogs.h"
#include "platform/win/windows/Window.h"
#include "src/celleditor/control/ctlCellEdit.h"
#include "src/celleditor/dialogs/labels/frmSavedLables.h"
#include "src/celleditor/dialogs/parts/DialogStandIn.h"
#include "src/celleditor/model/TestHooks.h"
#include "src/celleditor/model/clsIDList.h"
#include "src/celleditor/model/kefCell.h"
#include "tests/celleditor/dialogs/GalleryFake.h"
#include "tests/celleditor/model/CellModelSupport.h"
#include "tests/celleditor/support/CellEdTestSupport.h"
#include "tests/fakeserver/FakeServer.h"
#include "tests/fakeserver/RpcModule.h"
#include "tests/support/UserFolders.h"
#include "vlkGen/kefControl.h"
#include "vlkGen/kefCreator.h"
#include "vlkGen/kefGlobal.h"

namespace celledtest {
namespace {

using vlkCellEd::ctlCellEdit;
namespace forms = platform::forms;
using CmdLog = std::shared_ptr<std::vector<Text>>;

Text yesNo(bool b) { return b ? u"true" : u"false"; }

// Label documents that record each call with its arguments.
class CommandDocuments : public vlkCellEd::EditorDocuments {
public:
    CommandDocuments(CmdLog log, ctlCellEdit& editor) : log_(std::move(log)), editor_(editor) {}
    void ExpandCurrencies() override {}
    void LoadLable(Text& t, bool d) override { add(u"LoadLable " + t + u" " + yesNo(d)); }
    void LoadFromDB(Text& t, bool d, const Text& r) override {
        add(u"LoadFromDB " + t + u" " + yesNo(d) + u" " + r);
        if (t == u"bad") platform::raise(5);
        if (!failLoad.count(t)) editor_.State().PageRec.LabelID = platform::CLng(platform::Variant(t));
    }
    void LoadFromFile(const Text& p) override { add(u"LoadFromFile " + p); }
    void LoadFromPicList() override { add(u"LoadFromPicList"); }
    void ResetPage() override { add(u"ResetPage"); }
    void NewPage(bool t) override { add(u"NewPage " + yesNo(t)); }
    void SaveIfChanged() override { add(u"SaveIfChanged silent=" + yesNo(editor_.State().Silent)); }
    void SaveLable(Text& t, bool& a) override { add(u"SaveLable " + t + u" " + yesNo(a)); }
    void cellsInputDescription(Text& c) override { add(u"cellsInputDescription " + c); }
    void FillWithProduct(const Text& e, bool a, bool b, bool c, bool d, bool f) override {
        if (failFill) platform::raise(5);
        add(u"FillWithProduct " + e + u" " + yesNo(a) + u" " + yesNo(b) + u" " + yesNo(c) + u" " + yesNo(d) + u" " +
            yesNo(f));
    }
    void FillPageWithExternalValues(Text& v) override { add(u"FillPageWithExternalValues " + v); }
    void LoadPageParameters(Text& v) override { add(u"LoadPageParameters " + v); }
    bool DocumentCommand(const Text& c) override {
        add(u"DocumentCommand " + c);
        return true;
    }
    void PrintPage(platform::Currency s, bool l, Text& m, const Text& j) override {
        add(u"PrintPage " + platform::Variant(s).toText() + u" " + yesNo(l) + u" " + m + u" " + j);
        if (m == u"print") m = failPrint.count(editor_.State().PageRec.LabelID) ? u"list error" : u"";
    }
    void preView() override { add(u"preView"); }
    void PrintToPictureFile() override { add(u"PrintToPictureFile"); }
    void ConvertCurrentLabel() override { add(u"ConvertCurrentLabel"); }
    void ExecuteVBScript(Long& i, bool& v, Text& s, ObjectRef& e, bool& stop) override {
        add(u"ExecuteVBScript " + platform::Variant(i).toText() + u" " + yesNo(v) + u" [" + s + u"] " +
            yesNo(e != nullptr) + u" " + yesNo(stop));
    }
    Text ReplaceDataPath(const Text& p, bool) override { return platform::Replace(p, u"<kef>", u"\\\\srv\\"); }

    bool failFill = false;
    std::set<Text> failLoad;
    std::set<Long> failPrint;

private:
    void add(const Text& t) { log_->push_back(t); }
    CmdLog log_;
    ctlCellEdit& editor_;
};

// The editor here never starts, so it asks its factories nothing.
class NoFactories : public vlkCellEd::EditorFactories {
public:
    void DataInstance(Long, const Text&) override {}
    void GenInstance(Long) override {}
    ObjectRef GenNewObject(Long) override { return nullptr; }
    ObjectRef NewFeatureFeeder() override { return nullptr; }
};

class EditorCommandsTest : public CellEdTest {
protected:
    void SetUp() override {
        CellEdTest::SetUp();
        userFolders_.into(folder_);
        // The data library keeps the server address it read first, so the
        // whole suite talks to one server.
        if (!server_) {
            server_ = std::make_unique<vlk::fakeserver::FakeServer>();
            rpc_ = std::make_unique<vlk::fakeserver::RpcModule>(*server_);
        }
        ASSERT_EQ(platform::settings::writeText(platform::settings::HKEY_CURRENT_USER, u"SOFTWARE\\Veltmark\\JUX",
                                                u"MainURL", platform::fromUtf8(server_->baseUrl())),
                  0);
        log = std::make_shared<std::vector<Text>>();
        // The separators of table answers, which a started editor sets.
        vlkCellEd::testhooks::initConstants();
        vlkCellEd::testhooks::setEditorParts([this] {
            vlkCellEd::EditorParts parts;
            parts.factories = std::make_shared<NoFactories>();
            dialogs = std::make_shared<vlkCellEd::StandInDialogs>(nullptr);
            parts.dialogs = dialogs;
            parts.documents = [this](ctlCellEdit& e) {
                docs = std::make_shared<CommandDocuments>(log, e);
                return docs;
            };
            return parts;
        });
        editor = std::make_shared<ctlCellEdit>();
        host = std::make_shared<FakeHost>();
        editor->setHost(host);
    }
    void TearDown() override {
        editor.reset();
        vlkCellEd::testhooks::setEditorParts(nullptr);
        userFolders_.restore();
        platform::setClock(nullptr);
        CellEdTest::TearDown();
    }

    Text ask(Text question) {
        editor->StartQuestion(question);
        return question;
    }
    void run(const Text& command) {
        ObjectRef none;
        editor->Action(command, none, Text());
    }
    std::vector<std::string> questions() const {
        std::vector<std::string> out;
        for (const auto& r : rpc_->requests()) out.push_back(r.question());
        return out;
    }
    static vlk::fakeserver::RpcReply rows(int n) {
        return vlk::fakeserver::RpcReply{.payload = "<rows >" + std::to_string(n) + "</rows>"};
    }

    // The search window the next search opens: it answers from `replies`
    // by the first two words of a question and records what it is asked.
    std::shared_ptr<vlkCellEd::frmSavedLables> nextSearchWindow(std::map<Text, Text> replies) {
        auto window = std::dynamic_pointer_cast<vlkCellEd::frmSavedLables>(dialogs->Create(u"frmSavedLables"));
        window->serverForTests([this, replies](const Text& question) {
            windowAsked.push_back(question);
            const size_t second = question.find(u' ', question.find(u' ') + 1);
            const auto found = replies.find(question.substr(0, second));
            return found == replies.end() ? Text() : found->second;
        });
        return window;
    }

    // A table answer of the server.
    static Text searchTable(const std::vector<Text>& names, const std::vector<std::vector<Text>>& rows) {
        const Text field(1, u'\x02'), record(1, u'\x03');
        Text out = u"<rows >" + platform::Variant(Long(rows.size())).toText() + u"</rows><FLDS >";
        for (const Text& n : names) out += n + field;
        out += u"</FLDS><RS >";
        for (const auto& row : rows) {
            for (const Text& c : row) out += c + field;
            out += record;
        }
        return out + u"</RS>";
    }

    CmdLog log;
    std::vector<Text> windowAsked;
    std::shared_ptr<vlkCellEd::StandInDialogs> dialogs;
    std::shared_ptr<CommandDocuments> docs;
    std::shared_ptr<ctlCellEdit> editor;
    std::shared_ptr<FakeHost> host;
    static void TearDownTestSuite() {
        rpc_.reset();
        server_.reset();
    }
    static inline std::unique_ptr<vlk::fakeserver::FakeServer> server_;
    static inline std::unique_ptr<vlk::fakeserver::RpcModule> rpc_;
    RedirectedUserFolders userFolders_;
};

TEST_F(EditorCommandsTest, QuestionsReadPrefixesMarkersRecordsAndVerbs) {
    setSetting(u"CustomerID", u"42");
    // The product's saved labels, which the search window then shows.
    rpc_->answer("links lable ean4027438000002 ( cui0 | cui42 )",
                 vlk::fakeserver::RpcReply{.payload = "<rows >2</rows><FLDS >LableID\x02</FLDS><RS >11\x02\x03"
                                                      "12\x02\x03</RS>"});
    rpc_->answer("lables display lid11 | lid12", rows(0));
    rpc_->answer("links lable ean2000000000015 ( cui0 | cui42 )", rows(0));
    rpc_->answer("links lable ean@123456 ( cui0 | cui42 )", rows(0));
    rpc_->answer("product search pe12000000000008",
                 vlk::fakeserver::RpcReply{.payload = "<rows >1</rows><FLDS >ean\x02</FLDS><RS >"
                                                      "2000000000015\x02\x03</RS>"});
    const Text fill = u" false false false false false";
    struct Row {
        Text question;
        std::vector<Text> calls;
        std::vector<std::string> asked;
        Text after = u"<any>";
    };
    const Row rows[] = {
        // 7 digits expand; saved labels exist, so the search runs instead.
        {u"1000002", {}, {"links lable ean4027438000002 ( cui0 | cui42 )", "lables display lid11 | lid12"}},
        {u"#EAN#1000002", {u"ResetPage", u"FillWithProduct 4027438000002" + fill}, {}},
        {u"#EAN##S#1000002", {}, {"links lable ean4027438000002 ( cui0 | cui42 )", "lables display lid11 | lid12"}},
        {u"dontshowsavedlables #EAN##S#1000002", {u"ResetPage", u"FillWithProduct 4027438000002" + fill}, {}},
        {u"DontShowSavedLables 1000002", {u"ResetPage", u"FillWithProduct 4027438000002" + fill}, {}},
        // Markers keep their case; a lower-case one leaves no product number.
        {u"#ean#1000002", {}, {}},
        // Out of order, only the first prefix goes.
        {u"silent dontshowsavedlables 1000002", {}, {}},
        {u"reset getlablename", {u"ResetPage"}, {}, u"Label A"},
        // 13 digits: trimmed; a known base number asks nothing more.
        {u"  4027438000002 ", {}, {"links lable ean4027438000002 ( cui0 | cui42 )", "lables display lid11 | lid12"}},
        {u"2000000000008",
         {u"ResetPage", u"FillWithProduct 2000000000015" + fill},
         {"product search pe12000000000008", "links lable ean2000000000015 ( cui0 | cui42 )"}},
        // Records: the label opens; the EAN comes from a column or a field.
        {u"#EAN#<LABEL>12</LABEL><EAN>1000002</EAN>",
         {u"LoadLable 12 false", u"ResetPage", u"FillWithProduct 4027438000002" + fill}, {}},
        {u"#EAN#<rows >1</rows><FLDS >EAN\x02</FLDS><RS >1000002\x02\x03</RS>",
         {u"ResetPage", u"FillWithProduct 4027438000002" + fill}, {}},
        // A hostile EAN becomes no product number and no question.
        {u"<EAN>1 ) | del</EAN>", {}, {}},
        {u"<EAN>@123456</EAN>", {u"ResetPage", u"FillWithProduct @123456" + fill},
         {"links lable ean@123456 ( cui0 | cui42 )"}},
        // Verbs.
        {u"loadlable 77", {u"LoadLable 77 false"}, {}, u"77"},
        {u"loadlable 77§true", {u"LoadLable 77 true"}, {}},
        {u"getlableid", {}, {}, u"9"},
        {u"GETLABLENAME", {}, {}, u"Label A"},
        {u"gettemplate", {}, {}, u"/t/a.tpl"},
        {u"action printlist job", {}, {}},
        {u"#EAN#searchlables 1000002", {}, {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(platform::toUtf8(r.question));
        log->clear();
        host->statuses.clear();
        const size_t before = rpc_->requests().size();
        editor->State().PageRec.Caption = u"Label A";
        editor->State().PageRec.LabelID = 9;
        editor->State().PageRec.TemplatePath = u"/t/a.tpl";
        const Text after = ask(r.question);
        EXPECT_EQ(*log, r.calls);
        auto asked = questions();
        asked.erase(asked.begin(), asked.begin() + long(before));
        EXPECT_EQ(asked, r.asked);
        if (r.after != u"<any>") {
            EXPECT_EQ(after, r.after);
        }
        EXPECT_EQ(host->statuses.size(), 2u);
        EXPECT_FALSE(editor->State().Silent);
        EXPECT_FALSE(editor->State().DisableProductLoad);
        EXPECT_EQ(vlkCellEd::testhooks::busyPointerCount(), 0);
    }
    // The product's saved labels showed in the search window, nothing else.
    for (const auto& d : win::ShownDialogs()) EXPECT_EQ(d.request.kind, u"Form:frmSavedLables");
    EXPECT_EQ(host->messages, std::vector<Text>{u"printlist job|vlkCellEd"});
}

TEST_F(EditorCommandsTest, AQuestionLeftAfterAnErrorRestoresWhatItSet) {
    docs->failFill = true;
    win::ScriptMessageBoxAnswer(win::IDABORT);
    ask(u"silent disableproductload #EAN#1000002");
    ASSERT_EQ(errorBoxes().size(), 1u);
    EXPECT_NE(errorBoxes()[0].find("StartQuestion"), std::string::npos);
    EXPECT_FALSE(editor->State().Silent);
    EXPECT_FALSE(editor->State().DisableProductLoad);
    EXPECT_EQ(vlkCellEd::testhooks::busyPointerCount(), 0);
}

TEST_F(EditorCommandsTest, CommandsCallTheirOperationsWithTheirArguments) {
    struct Row {
        Text command;
        std::vector<Text> calls;
    };
    const Row rows[] = {
        {u"PAGE new", {u"SaveIfChanged silent=false", u"NewPage true"}},
        {u"page New", {}},
        {u"page open 12|pool", {u"SaveIfChanged silent=false", u"LoadLable 12|pool false"}},
        {u"page save my label", {u"SaveLable my label false"}},
        {u"page import /a/b.lbl", {u"LoadFromFile /a/b.lbl"}},
        {u"page caption Hello", {u"cellsInputDescription Hello"}},
        {u"page reset", {u"NewPage false"}},
        {u"print preview", {u"preView"}},
        {u"print printlist job1", {u"PrintPage 1 true print job1"}},
        {u"print - lumivane", {u"PrintPage 1 false print lumivane"}},
        {u"print updateprintjob job2", {u"PrintPage 1 true updprintjob job2"}},
        {u"print printer x", {u"PrintPage 1 true x "}},
        {u"picture LIST", {u"LoadFromPicList"}},
        {u"exporttopicture", {u"PrintToPictureFile"}},
        {u"exportlabel", {u"ConvertCurrentLabel"}},
        // The document's own commands go to it as the host worded them.
        {u"FillWithProduct 4027438000002", {u"DocumentCommand FillWithProduct 4027438000002"}},
        {u"fillwithexternalvalues <a>1</a>", {u"DocumentCommand fillwithexternalvalues <a>1</a>"}},
        {u"loadparameters <p>2</p>", {u"DocumentCommand loadparameters <p>2</p>"}},
        {u"setprice 1,99 XYZ", {u"DocumentCommand setprice 1,99 XYZ"}},
        {u"SetLableName New name", {u"DocumentCommand SetLableName New name"}},
        {u"executescripts", {u"DocumentCommand executescripts"}},
        {u"recent 0", {}},
        // Nothing without a recent-file entry, a chosen picture, a window to
        // delete; a command the editor does not know ("info" among them) is
        // offered to the document as worded.
        {u"recent 2", {}},
        {u"picture load", {}},
        {u"delete current", {}},
        {u"info", {u"DocumentCommand info"}},
        {u"nosuchcommand x", {u"DocumentCommand nosuchcommand x"}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(platform::toUtf8(r.command));
        log->clear();
        run(r.command);
        EXPECT_EQ(*log, r.calls);
        // "picture load" asks for a file, and the user cancels.
        if (r.command == u"picture load") {
            ASSERT_EQ(win::ShownDialogs().size(), 1u);
            EXPECT_EQ(win::ShownDialogs()[0].request.kind, u"GetOpenFileName");
            win::ClearShownDialogs();
        }
    }
    EXPECT_EQ(host->messages, std::vector<Text>{u"printlist x|vlkCellEd"});

    // Saving needs the host's permission.
    host->permit = false;
    log->clear();
    run(u"page save x");
    EXPECT_TRUE(log->empty());
    EXPECT_EQ(host->permissionAsked.back(), u"ctlCellEdit Save");
    EXPECT_TRUE(errorBoxes().empty()) << errorBoxes().front();
}

// Commands on the current cell of a page model: without one they do
// nothing; with one they reach the model, the documents and the view.
TEST_F(EditorCommandsTest, CellCommandsActOnTheCurrentCell) {
    auto model = std::make_shared<vlkCellEd::kefCell>(host);
    model->prt = std::make_shared<vlkGen::kefPrinter>();
    auto views = std::make_shared<Recorder>();
    model->events().connect(views);
    editor->pageCellForTests(model);
    Text name;
    model->AddCell(model->Create(vlkCellEd::idPic, u"= p", 0, 0, 10, 10, name, u"old.png"), false, false);
    name.clear();
    model->AddCell(model->Create(vlkCellEd::idPic, u"= q", 0, 0, 10, 10, name, u"second.png"), false, false);
    ASSERT_EQ(views->views.size(), 2u);

    for (const Text& command : {Text(u"barcode EAN13"), Text(u"bulletsettings"), Text(u"execvbscript"),
                                Text(u"picture loadfile C:\\a.png"), Text(u"front"), Text(u"name")}) {
        run(command);
        EXPECT_TRUE(log->empty()) << platform::toUtf8(command);
    }
    EXPECT_EQ(model->Value(0), u"old.png") << "no current cell, no change";
    EXPECT_EQ(model->CellProperty(0, u"BCode"), u"");

    editor->SwapToCtl(views->views[0]);
    run(u"barcode EAN13 rest");
    EXPECT_EQ(model->CellProperty(0, u"BCode"), u"EAN13");
    run(u"execvbscript");
    EXPECT_EQ(*log, std::vector<Text>{u"ExecuteVBScript 0 false [] false false"});

    // A path makes the picture read its file; an empty one changes nothing.
    run(u"picture loadfile");
    EXPECT_EQ(model->Value(0), u"old.png");
    EXPECT_EQ(model->Pattern(0), u"= p");
    run(u"picture loadfile plain.png");
    EXPECT_EQ(model->Value(0), u"plain.png");
    EXPECT_EQ(model->Pattern(0), u"= p") << "no path, no follow-up";
    run(u"picture loadfile \\\\srv\\pics\\a.png");
    EXPECT_EQ(model->Value(0), u"\\\\srv\\pics\\a.png");
    EXPECT_EQ(model->Pattern(0), u"");
    EXPECT_EQ(model->CellProperty(0, u"source"), u"file");
    // The gallery's value is tested as a path after the named folders.
    editor->SwapToCtl(views->views[1]);
    model->Value(1, false, u"<kef>b.png");
    // The user closes the gallery without a choice.
    galleryfake::reset();
    galleryfake::registerAs(u"vlkClipArt", u"clsClipArt");
    run(u"showcliparts");
    EXPECT_EQ(galleryfake::state().loads, 1);
    EXPECT_EQ(model->Pattern(1), u"");
    EXPECT_EQ(model->Value(1), u"<kef>b.png") << "the stored value stays relative";

    // "visible" switches the window it was called for; the current cell
    // gets the new state, which the model answers by keeping it shown.
    ObjectRef window = views->views[0];
    views->views[0]->visible = true;
    views->views[1]->visible = false;
    editor->Action(u"visible", window, Text());
    EXPECT_FALSE(views->views[0]->visible);
    EXPECT_TRUE(views->views[1]->visible);

    // "delete current" lets go of the window and selects nothing.
    editor->Action(u"delete current", window, Text());
    EXPECT_EQ(window, nullptr);
    EXPECT_EQ(editor->CurrentCell(), nullptr);

    run(u"userauthenticated");
    EXPECT_TRUE(editor->LayoutAuthenticated());
    EXPECT_TRUE(errorBoxes().empty()) << errorBoxes().front();
}

TEST_F(EditorCommandsTest, PageRecordCommandsAndHostMessages) {
    run(u"changeformat");
    EXPECT_TRUE(editor->State().FormatChanged);

    // After a logout the host hears nothing for five seconds.
    platform::ScopedClock clock(platform::Date(46000.5));
    editor->LoggedOut();
    run(u"printlist x");
    EXPECT_TRUE(host->messages.empty());
    clock.set(platform::Date(46000.5 + 6.0 / 86400));
    run(u"printlist x");
    EXPECT_EQ(host->messages, std::vector<Text>{u"printlist x|vlkCellEd"});
}

TEST_F(EditorCommandsTest, AllDeleteAnsweredNoDeletesNothing) {
    win::ScriptMessageBoxAnswer(win::IDNO, u"Veltmark Brindlet", u"ALLES");
    run(u"all delete");
    const auto shown = win::ShownDialogs();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].request.text, u"Wollen Sie wirklich ALLES löschen?");
}

TEST_F(EditorCommandsTest, AllToPrintListPrintsEachUnprocessedLabelOnce) {
    setSetting(u"CustomerID", u"7");
    rpc_->answer("links lable ( cui7 )",
                 vlk::fakeserver::RpcReply{.payload = "<rows >3</rows><FLDS >lableid\x02LableName\x02</FLDS><RS >"
                                                      "11\x02" "A\x02\x03" "12\x02" "B\x02\x03" "13\x02" "C\x02\x03</RS>"});
    // No file named: the first message, nothing printed.
    run(u"alltoprintlist job");
    ASSERT_EQ(win::ShownDialogs().size(), 1u);
    EXPECT_EQ(win::ShownDialogs()[0].request.text,
              u"There isn't a file name specified in the registry, use the key \"LablesProcessedPath\" for this");
    EXPECT_TRUE(log->empty());

    const auto file = folder_ / "processed.ids";
    const Text path = platform::fromUtf8(file.string());
    ASSERT_EQ(platform::settings::writeText(platform::settings::HKEY_CURRENT_USER,
                                            Text(LibraryKey) + u"\\vlkCellEd", u"LablesProcessedPath", path),
              0);
    win::ClearShownDialogs();
    run(u"alltoprintlist job");
    ASSERT_EQ(win::ShownDialogs().size(), 1u);
    EXPECT_EQ(win::ShownDialogs()[0].request.text, u"The file: " + path + u" specified in the registry does not exist");

    std::ofstream(file).close();
    win::ClearShownDialogs();
    docs->failLoad.insert(u"12");
    docs->failPrint.insert(13);
    run(u"alltoprintlist job");
    EXPECT_EQ(*log, (std::vector<Text>{u"LoadFromDB 11 false ok", u"PrintPage 1 true print job",
                                       u"LoadFromDB 12 false ok", u"LoadFromDB 13 false ok",
                                       u"PrintPage 1 true print job"}))
        << "a failed load prints nothing, not even the page before";
    EXPECT_FALSE(editor->State().Silent);
    EXPECT_FALSE(vlkCellEd::AllToPrintList());
    {
        vlkCellEd::clsIDList ids;
        ids.Load(path);
        EXPECT_EQ(ids.GetSizeArray(), 0) << "only the label that loaded and printed";
        EXPECT_EQ(ids.GetItemFromArray(0), u"11");
    }
    // The second run tries the failed ones again and skips the printed one.
    docs->failLoad.clear();
    docs->failPrint.clear();
    log->clear();
    run(u"alltoprintlist job");
    EXPECT_EQ(*log, (std::vector<Text>{u"LoadFromDB 12 false ok", u"PrintPage 1 true print job",
                                       u"LoadFromDB 13 false ok", u"PrintPage 1 true print job"}));
    log->clear();
    run(u"alltoprintlist job");
    EXPECT_TRUE(log->empty()) << "each label printed once";
    EXPECT_TRUE(errorBoxes().empty()) << errorBoxes().front();

    // A step left after an error leaves no flag set.
    rpc_->answer("links lable ( cui8 )",
                 vlk::fakeserver::RpcReply{.payload = "<rows >1</rows><FLDS >lableid\x02</FLDS><RS >bad\x02\x03</RS>"});
    setSetting(u"CustomerID", u"8");
    win::ScriptMessageBoxAnswer(win::IDABORT);
    run(u"alltoprintlist job");
    ASSERT_EQ(errorBoxes().size(), 1u);
    EXPECT_FALSE(editor->State().Silent);
    EXPECT_FALSE(vlkCellEd::AllToPrintList());
}

// The saved-label search through the real search window: what the user
// chose there is opened, asked or filled in, and the window goes.
TEST_F(EditorCommandsTest, TheSearchOpensWhatTheWindowChose) {
    setSetting(u"CustomerID", u"42");
    rpc_->answer("links lable ean4027438000002 ( cui0 | cui42 )", rows(0));
    const Text fill = u" false false false false false";
    std::vector<Text> productFields = {u"ProductID"};
    productFields.resize(10, u"x");
    productFields.push_back(u"LableFlagSHT");
    std::vector<Text> product = {u"1000002"};
    product.resize(10);
    const Text withLabels = searchTable(productFields, {[&] {
                                            auto row = product;
                                            row.push_back(u"S");
                                            return row;
                                        }()});
    const Text withoutLabels = searchTable(productFields, {product});
    const Text noProducts = searchTable({u"ProductID"}, {});
    const Text labels = searchTable({u"LableID", u"LableName", u"Template", u"Changed", u"Product",
                                     u"PriceTagPoolName", u"Author", u"CustomerID"},
                                    {{u"12", u"Im Pool", u"web", u"02.02.2025", u"Birne", u"P1", u"anna", u"42"}});
    struct Row {
        const char* name;
        Text command;
        Text searchText;
        std::map<Text, Text> replies;
        Text button;
        std::vector<Text> calls;
        bool asksSavedLabels;
    };
    const Row rows[] = {
        {"a product with labels asks for them", u"search !butter", {},
         {{u"product search", withLabels}}, u"btnAction(1)",
         {u"ResetPage", u"FillWithProduct 4027438000002" + fill}, true},
        {"a product without labels fills the page", u"search !butter", {},
         {{u"product search", withoutLabels}}, u"btnAction(1)",
         {u"ResetPage", u"FillWithProduct 4027438000002" + fill}, false},
        {"a label in a pool opens with its pool", u"search !butter", {},
         {{u"product search", noProducts}, {u"lables display", labels}}, u"btnAction(1)",
         {u"LoadLable 12|P1 false"}, false},
        {"its contents taken over", u"search !butter", {},
         {{u"product search", noProducts}, {u"lables display", labels}}, u"btnAction(4)",
         {u"LoadLable 12|P1 true"}, false},
        {"a new label fills the product typed", u"search !4027438000002", {},
         {{u"product search", noProducts}, {u"lables display", labels}}, u"btnAction(0)",
         {u"FillWithProduct 4027438000002" + fill, u"LoadLable -2 false"}, false},
        {"the labels of a record", u"search 4027438000002",
         searchTable({u"LableID"}, {{u"12"}}), {{u"lables display", labels}},
         u"btnAction(1)", {u"LoadLable 12|P1 false"}, false},
        {"cancelled", u"search !butter", {}, {{u"product search", noProducts}, {u"lables display", labels}},
         u"btnAction(2)", {}, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        log->clear();
        windowAsked.clear();
        win::ClearUserActions();
        const size_t before = rpc_->requests().size();
        editor->txtSeach->Text_(u"typed");
        editor->MousePointer(platform::Integer(11));
        platform::forms::TheScreen()->MousePointer(11);
        auto window = nextSearchWindow(r.replies);
        win::ScriptUserAction(u"frmSavedLables", win::UserAction::click(r.button));
        ObjectRef none;
        editor->Action(r.command, none, r.searchText);
        EXPECT_EQ(*log, r.calls);
        ASSERT_FALSE(windowAsked.empty());
        if (r.command.find(u'!') != Text::npos) {
            EXPECT_EQ(windowAsked[0].rfind(u"product search", 0), 0u);
            EXPECT_EQ(editor->txtSeach->Text_(), r.command.substr(r.command.find(u'!') + 1))
                << "the box takes the window's text";
        } else {
            EXPECT_EQ(windowAsked, std::vector<Text>{u"lables display lid12"});
            EXPECT_EQ(editor->txtSeach->Text_(), u"typed");
        }
        auto asked = questions();
        asked.erase(asked.begin(), asked.begin() + long(before));
        EXPECT_EQ(std::count(asked.begin(), asked.end(), "links lable ean4027438000002 ( cui0 | cui42 )"),
                  r.asksSavedLabels ? 1 : 0);
        EXPECT_EQ(dialogs->Window(u"frmSavedLables"), nullptr) << "the window is let go";
        EXPECT_EQ(editor->MousePointer(), 0);
        EXPECT_EQ(platform::forms::TheScreen()->MousePointer(), 0);
    }
    for (const auto& d : win::ShownDialogs()) {
        if (d.request.kind != u"Form:frmSavedLables") ADD_FAILURE() << platform::toUtf8(d.request.text);
    }
}

TEST_F(EditorCommandsTest, TheSearchBoxWantsAFragmentAndSelectsItsText) {
    for (const Text& fragment : {Text(), Text(u"*")}) {
        win::ClearShownDialogs();
        editor->txtSeach->Text_(fragment);
        platform::Integer enter = 13;
        editor->txtSeach_KeyDown(enter, 0);
        ASSERT_EQ(win::ShownDialogs().size(), 1u);
        EXPECT_EQ(win::ShownDialogs()[0].request.text, u"Sie müssen mindestens ein Suchfragment eingeben.");
    }
    win::ClearShownDialogs();
    editor->txtSeach->Text_(u"butter");
    nextSearchWindow({{u"product search", u"<rows >1</rows><FLDS >ProductID\x02</FLDS><RS >1\x02\x03</RS>"}});
    platform::Integer enter = 13, other = 65;
    editor->txtSeach_KeyDown(other, 0);
    EXPECT_TRUE(windowAsked.empty());
    editor->txtSeach_KeyDown(enter, 0);
    ASSERT_EQ(win::ShownDialogs().size(), 1u);
    EXPECT_EQ(win::ShownDialogs()[0].request.kind, u"Form:frmSavedLables") << "a fragment runs the search";
    ASSERT_FALSE(windowAsked.empty());
    EXPECT_NE(windowAsked[0].find(u"<syntax2KEF>butter</syntax2KEF>"), Text::npos);
    win::ClearShownDialogs();

    // The editor here has no shown window, so the first focus's round trip
    // through the button cannot take the focus; ignored, the text is still
    // selected, and later focus changes only select.
    win::ScriptMessageBoxAnswer(win::IDIGNORE);
    editor->txtSeach_GotFocus();
    EXPECT_EQ(editor->txtSeach->SelStart(), 0);
    EXPECT_EQ(editor->txtSeach->SelLength(), 6);
    ASSERT_EQ(errorBoxes().size(), 1u);
    win::ClearShownDialogs();
    editor->txtSeach->SelStart(3);
    editor->txtSeach_GotFocus();
    EXPECT_EQ(editor->txtSeach->SelStart(), 0);
    EXPECT_EQ(editor->txtSeach->SelLength(), 6);
    EXPECT_EQ(editor->btnSearch->Caption(), u"&OK");
    EXPECT_TRUE(errorBoxes().empty()) << errorBoxes().front();
}

// On a shown form the search box's first focus makes its round trip through
// the button and comes back; every focus selects the text.
TEST_F(EditorCommandsTest, TheSearchBoxsFirstFocusComesBack) {
    auto form = std::make_shared<forms::Form>(u"frmEditorHost");
    form->Show();
    const ObjectRef controls = com::invoke(form, u"Controls", com::VbGet).toObject();
    const ObjectRef extender = com::invoke(controls, u"Add", com::VbMethod,
                                           {platform::Variant(u"vlkCellEd.ctlCellEdit"), platform::Variant(u"editor1")})
                                   .toObject();
    auto* shown = dynamic_cast<ctlCellEdit*>(com::invoke(extender, u"Object", com::VbGet).toObject().get());
    ASSERT_TRUE(shown);
    // Sited without a plug-in setup, its start asks a host it does not have
    // yet; that is the life cycle's business, not the search box's.
    shown->setHost(host);
    win::ClearShownDialogs();
    shown->txtSeach->Text_(u"butter");
    shown->txtSeach_GotFocus();
    EXPECT_EQ(win::GetFocus(), shown->txtSeach->hWnd());
    EXPECT_EQ(shown->txtSeach->SelLength(), 6);
    shown->btnSearch->SetFocus();
    shown->txtSeach->SelStart(2);
    shown->txtSeach_GotFocus();
    EXPECT_EQ(win::GetFocus(), shown->btnSearch->hWnd()) << "later focus changes only select";
    EXPECT_EQ(shown->txtSeach->SelStart(), 0);
    EXPECT_EQ(shown->txtSeach->SelLength(), 6);
    EXPECT_TRUE(errorBoxes().empty()) << errorBoxes().front();
    form->Unload();
}

TEST_F(EditorCommandsTest, TheWordListShowsNamesAndKeepsTheirPaths) {
    namespace fs = std::filesystem;
    const fs::path pics = folder_ / "pics";
    fs::create_directories(pics / "sub");
    std::ofstream(pics / "a.png").close();
    std::ofstream(pics / "sub" / "b.png").close();
    std::ofstream(pics / "c.txt").close();
    const Text logo = platform::fromUtf8((pics / "c.txt").string());
    const Text folder = platform::fromUtf8(pics.string());

    auto creator = com::queryInterface<vlkGen::kefCreator>(com::applicationObject(u"vlkGen.kefCreator"));
    Long kinds = 738;
    creator->Instance(kinds);
    auto manager = com::queryInterface<vlkGen::kefGlobal>(com::applicationObject(u"vlkGen.kefGlobal"))->ContClass();
    ASSERT_TRUE(manager);
    auto form = std::make_shared<forms::Form>(u"frmWords");
    auto& list = form->add<forms::ListBox>(u"lstPicture");
    form->Load();  // the control service keeps item data by window
    const ObjectRef listRef = std::static_pointer_cast<com::Object>(list.shared_from_this());
    Text type = u"ListBox";
    bool noTab = false;
    manager->Add(listRef, type, noTab);
    list.AddItem(logo);

    const Text description = u"<Pattern0 logic=\"Logo\" File=\"" + logo + u"\"></Pattern0>"
                             u"<Pattern1 Path=\"" + folder + u"\" File=\"*.png\"></Pattern1>"
                             u"<Pattern3 logic=\"Never\" File=\"" + logo + u"\"></Pattern3>";
    editor->intellisenz_aufbauen(list, description);
    std::vector<Text> shown;
    std::map<Text, Text> paths;
    for (platform::Integer i = 0; i < list.ListCount(); ++i) {
        shown.push_back(list.List(i));
        paths[list.List(i)] = manager->ItemData(listRef, u"Pfad" + platform::Variant(Long(i)).toText());
    }
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(shown, (std::vector<Text>{u"Logo", u"a.png", u"b.png"})) << "the logic entry replaces its file's entry";
    EXPECT_EQ(paths[u"Logo"], logo);
    EXPECT_EQ(paths[u"a.png"], platform::fromUtf8((pics / "a.png").string()));
    EXPECT_EQ(paths[u"b.png"], platform::fromUtf8((pics / "sub" / "b.png").string()));
    EXPECT_TRUE(errorBoxes().empty()) << errorBoxes().front();
    manager->Remove(listRef);
    form->Unload();
}

}  // namespace
}  // namespace celledtest
