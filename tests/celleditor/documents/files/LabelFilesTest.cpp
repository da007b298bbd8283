// Label files, templates and the paths stored in labels: what a label
// address opens, reading and writing label files, resolving stored paths
// against the installation's folders on a temporary tree, and the
// replacement templates.
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/base/conversion/Conversions.h"
#include "platform/files/Files.h"
#include "platform/files/Paths.h"
#include "src/celleditor/model/TestHooks.h"
#include "tests/celleditor/documents/DocumentTest.h"
#include "tests/celleditor/support/OutsideDoubles.h"
#include "vlkGen/kefGlobal.h"

namespace celledtest {
namespace {

namespace fs = std::filesystem;
namespace files = platform::files;
namespace hooks = vlkCellEd::testhooks;

// One page cell holding a single CELL0, in the markup that label files store. label() and the
// template path test wrap it in a Page element, which is why a label read from these texts ends up
// with a cell count of 1.
constexpr char16_t LineCell[] =
    u"<PageCell1 ><CellCount >1</CellCount><CELL0 x1=\"100\" y1=\"100\" x2=\"900\" y2=\"110\" CellType=\"2\" "
    u"CellVisible=\"True\"><VALUE Type=\"Line\"> </VALUE></CELL0></PageCell1>";
// The right to save label templates, read and write.
constexpr char16_t SaveTemplatesRight[] = u"<10200><0>-1073741824</0></10200>";

// Keeps the separators of the system the test runs on, so an expected path built here can differ
// in spelling from a stored Windows path to the same file. Tests where that matters compare
// through onDisk().
Text native(const fs::path& p) { return platform::fromUtf8(p.string()); }

// Reads in binary mode, so no line end or byte is translated before a comparison. A file that
// cannot be opened gives an empty string, the same as an empty file, so a test that cares about
// the difference asks fs::exists.
std::string fileText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Creates missing parent folders and replaces old content. The unnamed stream is closed at the end
// of its statement, so the whole content is written before the label code opens the file.
void writeFile(const fs::path& p, const std::string& content) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << content;
}

// A label document of one line cell with the caption.
std::string label(const std::string& caption) {
    // The caption goes into the attribute as it is, without escaping, so it must hold no quotes or
    // markup characters. The Page element names no template on purpose: the tests rely on such a
    // file becoming its own template when it is opened.
    return "<Page Caption=\"" + caption + "\" Width=\"100\" Height=\"50\">" + platform::toUtf8(LineCell) +
           "</Page><CellVersion >1</CellVersion>";
}

// The installation as the label roads see it: the data folder (the data
// library's, from the generic library's data path), its template folder
// "LABLE" and the picture folders the host names; the drive "T:" mapped to
// the test's folder.
class LabelFilesTest : public DocumentTest {
protected:
    // Runs the tests on a document without an editor control. startAgain() asks the same question,
    // so an override here also decides what a fresh start builds.
    bool onDocument() const override { return true; }

    void SetUp() override {
        // The base must come first, because the lines below already use the test's folder and the
        // host.
        DocumentTest::SetUp();
        data_ = folder_ / "daten";
        templates_ = data_ / "LABLE";
        for (const fs::path& p : {templates_, data_ / "CLIPART", data_ / "user files" / "CLIPART", data_ / "zozide"}) {
            fs::create_directories(p);
        }
        // The data folder is named twice, once in the generic library and once in the host's
        // paths. Both must agree for the normal cases; LoadLableNeedsTheFolders later changes just
        // this one.
        vlkGen::kefGlobal().XRDataPath(native(data_));
        host->namedPaths = {{u"data", native(data_)},
                            {u"labletemplate", native(templates_)},
                            {u"userlogo", native(data_ / "CLIPART")},
                            {u"userlogouser", native(data_ / "user files" / "CLIPART")},
                            {u"zozide", native(data_ / "zozide")}};
        // With this mapping "T:\daten\LABLE\A6.pld" names the same file as templates_ / "A6.pld".
        // A drive without a mapping, such as "Q:" in the cases, stands for one that cannot be
        // reached.
        files::setPathMapping(u"T:\\", native(folder_));
        rights->rights = SaveTemplatesRight;
        FakeRightsProvider::install(rights);
        chooser = ScriptedChooser::install();
    }
    // The rights provider, data path, main application, simulated refusals and drive mappings are
    // global state that would outlive the fixture. Each is put back here, also for tests that did
    // not change it, so that a test that stops early leaves nothing to the next.
    void TearDown() override {
        FakeRightsProvider::uninstall();
        vlkGen::kefGlobal global;
        global.XRDataPath(Text());
        global.MainApplication(nullptr);
        files::clearSimulatedRefusals();
        files::resetPathMappings();
        DocumentTest::TearDown();
    }

    // A fresh document, or editor control (its chooser not yet made), on
    // the same host.
    void startAgain() {
        if (onDocument()) {
            newDocument();
            return;
        }
        // Replacing the control drops its page, state and recorded calls, while the host object
        // stays. Paths and permissions set on the host therefore hold for the new control too.
        editor = std::make_shared<FakeEditor>();
        editor->setHost(host);
    }

    // The file a path names, as the file system has it.
    static Text onDisk(const Text& path) { return files::localPath(path); }

    // The captions and first lines of the message boxes shown, in order.
    static std::vector<std::string> shown() {
        std::vector<std::string> out;
        for (const auto& d : win::ShownDialogs()) {
            const Text& t = d.request.text;
            // The text is cut at the first carriage return. A text without one is kept whole,
            // since find then gives npos and substr takes everything.
            out.push_back(platform::toUtf8(d.request.caption + u": " + t.substr(0, t.find(u'\r'))));
        }
        return out;
    }

    // data_ is "daten" in the test's folder and templates_ is "LABLE" inside it. Label files are
    // written below these, or beside them when a test needs a file outside the installation.
    fs::path data_, templates_;
    // Shared with the installed provider, so a test can change the rights text here and afterwards
    // read which rights the label code asked for.
    std::shared_ptr<FakeRightsProvider> rights = std::make_shared<FakeRightsProvider>();
    // The log of the scripted template chooser: a test fills its answers beforehand and reads its
    // calls afterwards. Tests that loop over cases install a new one to count from zero.
    std::shared_ptr<OutsideLog> chooser;
};

// The label opener's roads through the editor: its template chooser, its
// page commands and how it deletes a new page's cells.
class LabelOpenerTest : public LabelFilesTest {
protected:
    // Makes docs() work for an editor control, so that its commands, cell deletions and redraws
    // land in the editor's call log, which the tests below compare.
    bool onDocument() const override { return false; }
};

// Each case starts from a page named "Alt", hands one address to LoadLable and compares the editor
// calls it causes. The address is also an output: a given one comes back unchanged, an empty one
// is replaced by the chooser's answer, even when that is a command or the abort word.
TEST_F(LabelOpenerTest, LoadLableOpensWhatTheAddressNames) {
    const fs::path schild = templates_ / "Schild1.pld";
    writeFile(schild, label("Schild eins"));
    const Text full = native(schild);
    const std::string fullUtf8 = platform::toUtf8(full);
    // The feature drag's end redraws the cell frames.
    const std::string refresh = "DrawCellFrames";
    struct Case {
        const char* name;
        Text text;
        std::vector<Text> answers;  // the chooser's
        bool registered;            // a chooser class is registered
        bool differentTemplate;
        // The expected editor calls in order, limited to the five names the check below filters
        // for. Other calls of the editor do not make a case fail.
        std::vector<std::string> road;
        Text textAfter;
        const char16_t* caption;  // of the page afterwards
        bool chosenTemplate;      // the template and format become the chosen file's
    };
    // The rows cover the kinds of address: a "db." name or a nonzero number, with or without a
    // pool after "|", goes to LoadFromDB; a known page word in angle brackets becomes an Action; a
    // full path is read as a file. For example "4711|Aktion" reaches LoadFromDB whole, while
    // "0|Aktion" opens nothing and leaves just the redraw.
    const Case cases[] = {
        {"server label by name", u"db.Sommer", {}, true, true, {"LoadFromDB(db.Sommer,True,)", refresh}, u"db.Sommer",
         u"Alt", false},
        {"by name, any case", u"DB.Sommer", {}, true, false, {"LoadFromDB(DB.Sommer,False,)", refresh}, u"DB.Sommer",
         u"Alt", false},
        {"label id with pool", u"4711|Aktion", {}, true, false, {"LoadFromDB(4711|Aktion,False,)", refresh},
         u"4711|Aktion", u"Alt", false},
        {"label id", u"4711", {}, true, false, {"LoadFromDB(4711,False,)", refresh}, u"4711", u"Alt", false},
        {"0 names nothing", u"0", {}, true, false, {refresh}, u"0", u"Alt", false},
        {"0 with pool names nothing", u"0|Aktion", {}, true, false, {refresh}, u"0|Aktion", u"Alt", false},
        {"page command", u"<newtemplate>", {}, true, false, {"Action(page newtemplate false)", refresh},
         u"<newtemplate>", u"Alt", false},
        {"page command in capitals", u"<Open>", {}, true, false, {"Action(page open false)", refresh}, u"<Open>",
         u"Alt", false},
        {"other words are no commands", u"<format>", {}, true, false, {refresh}, u"<format>", u"Alt", false},
        {"no command with a tail", u"<print> printer", {}, true, false, {refresh}, u"<print> printer", u"Alt", false},
        {"a full path", full, {}, true, false, {"cellsDeleteAll", "filelstInsert(" + fullUtf8 + ",5)", "cellsDeleteAll", refresh}, full,
         u"Schild eins", false},
        {"a bare file name is no address", u"Schild1.pld", {}, true, false, {refresh}, u"Schild1.pld", u"Alt", false},
        {"empty: the chooser's template", u"", {full}, true, false,
         {"cellsDeleteAll", "filelstInsert(" + fullUtf8 + ",5)", "cellsDeleteAll", refresh}, full, u"Schild eins", true},
        {"empty: the chooser's page command", u"", {u"<new>"}, true, false, {"Action(page new false)", refresh},
         u"<new>", u"Alt", false},
        {"empty: cancelled", u"", {u"<ABORT>"}, true, false, {refresh}, u"<ABORT>", u"Alt", false},
        {"empty without a chooser class", u"", {}, false, false, {refresh}, u"", u"Alt", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.registered) {
            chooser = ScriptedChooser::install();
        } else {
            // Registering null takes the chooser class away, so LoadLable finds none to create.
            // The new empty log keeps the lines below working on a valid object and holds no calls
            // from the case before.
            vlkCellEd::RegisterOutsideClass(vlkCellEd::IID_TemplateChooser, nullptr);
            chooser = std::make_shared<OutsideLog>();
        }
        chooser->answers.assign(c.answers.begin(), c.answers.end());
        startAgain();
        Text caption = u"Alt";
        // Gives the page the caption "Alt". A case that opens no file must still show it
        // afterwards, which tells a label left alone from one that was loaded.
        docs().cellsInputDescription(caption);
        page().TemplatePath = u"C:\\Vorlagen\\Alt.pld";
        page().FormatName = u"Alt";
        // Set beforehand because every road through LoadLable must clear it, including those that
        // open nothing.
        state().FormatChanged = true;
        // The loading mark is set while the road runs.
        std::vector<bool> loading;
        // The old recorder is copied into the closure before the new function replaces it, and
        // each call is passed on to it. Without that, the editor's log would miss these calls and
        // the road comparison would fail.
        docs().recordPending = [&, record = docs().recordPending](const Text& call) {
            loading.push_back(state().LoadingLabel);
            record(call);
        };
        // Empties the log after the preparation, so the road holds what LoadLable itself caused.
        editor->take();
        Text text = c.text;
        docs().LoadLable(text, c.differentTemplate);
        EXPECT_EQ(editor->named({"LoadFromDB", "Action(page", "cellsDeleteAll", "filelstInsert", "DrawCellFrames"}),
                  c.road);
        EXPECT_EQ(text, c.textAfter);
        EXPECT_EQ(page().Caption, c.caption);
        // The chooser is asked once, and just for an empty address with a class registered. Any
        // other address must be resolved without it.
        EXPECT_EQ(chooser->calls, c.text.empty() && c.registered
                                      ? std::vector<std::string>{"ChooseTemplate(2,,,False,ctlCellEdit)"}
                                      : std::vector<std::string>{});
        // A label file without a template is its own template.
        EXPECT_EQ(page().TemplatePath, c.textAfter == full ? full : u"C:\\Vorlagen\\Alt.pld");
        // A file opened by its path leaves the format name at "Alt"; the same file picked in the
        // chooser sets it to the label's caption.
        EXPECT_EQ(page().FormatName, c.chosenTemplate ? u"Schild eins" : u"Alt");
        EXPECT_FALSE(state().FormatChanged);
        EXPECT_FALSE(state().LoadingLabel);
        EXPECT_TRUE(std::all_of(loading.begin(), loading.end(), [](bool b) { return b; }));
        // The text after << is evaluated only when the check fails, so front() is not called on an
        // empty list. The same pattern is used in the other tests here.
        EXPECT_TRUE(win::ShownDialogs().empty()) << shown().front();
    }
}

// LoadLable checks its folders before it does anything else: first that a data path is set, then
// that it can be reached, then that it holds the template folder. Each case breaks one of these
// and expects one box, or none when silent, and no further effect.
TEST_F(LabelFilesTest, LoadLableNeedsTheFolders) {
    const Text missing = native(folder_ / "fehlt");
    // "leer" exists but has no "LABLE" inside, so the first two checks pass and the third one
    // fails.
    fs::create_directories(folder_ / "leer");
    struct Case {
        const char* name;
        Text dataPath;
        bool silent;
        std::vector<std::string> boxes;
        bool configurationAsked;
    };
    const Case cases[] = {
        {"no data folder", u"", false,
         {"Veltmark Brindlet: Das Vorlagenverzeichnis wurde noch nicht festgelegt. Bitte stellen Sie im folgenden "
          "Dialog den Pfad zu den Vorlagen-Dateien ein."},
         true},
        {"data folder unreachable", missing, false,
         {"Veltmark Brindlet: Das Vorlagenverzeichnis " + platform::toUtf8(missing) +
          " konnte nicht erreicht werden. Bitte stellen Sie sicher, dass dieser Datei-Pfad korrekt ist."},
         false},
        {"data folder on an unmapped drive", u"Q:\\Daten\\", false,
         {"Veltmark Brindlet: Das Vorlagenverzeichnis Q:\\Daten\\ konnte nicht erreicht werden. Bitte stellen Sie "
          "sicher, dass dieser Datei-Pfad korrekt ist."},
         false},
        {"no template folder", native(folder_ / "leer"), false,
         {"Veltmark Brindlet: Es wurde noch kein Vorlagenpaket installiert. Bitte führen Sie alle Updates aus dem "
          "VedoZizavo durch."},
         false},
        {"no template folder, silent", native(folder_ / "leer"), true, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        win::ClearShownDialogs();
        auto app = std::make_shared<FakeMainApplication>();
        vlkGen::kefGlobal global;
        global.MainApplication(app);
        // Drops whatever was asked while the application was being set, so that the list holds
        // just the request to open the configuration page, expected when the data path is empty.
        app->questions.clear();
        // The host's named paths still point to the good folders. The boxes expected here thus
        // follow from the generic library's data path alone.
        global.XRDataPath(c.dataPath);
        startAgain();
        // Must follow startAgain(), because the silent mark belongs to the state of the new
        // document.
        state().Silent = c.silent;
        effects.take();
        // An empty address would normally lead to the chooser. That the chooser stays unasked
        // shows that the folder checks come before it.
        Text text;
        docs().LoadLable(text, false);
        EXPECT_EQ(shown(), c.boxes);
        EXPECT_EQ(app->questions, c.configurationAsked ? std::vector<Text>{u"show config &tab=BrindletConfigure.aspx"}
                                                       : std::vector<Text>{});
        EXPECT_TRUE(ports->calls.empty()) << ports->calls.front();
        EXPECT_EQ(effects.named({"Status", "CellsDeleted", "PageSetUp", "PageHidden"}), std::vector<std::string>{});
        EXPECT_TRUE(chooser->calls.empty());
        EXPECT_FALSE(state().LoadingLabel);
    }
}

// The editor's Action fails in the middle of the road. LoadLable has to report the error under its
// own name and still clear the loading mark, or the state would go on saying that a label is being
// loaded.
TEST_F(LabelOpenerTest, LoadLableClearsTheLoadingMarkWhenAStepIsLeft) {
    Text text = u"<new>";
    editor->failOn = "Action";
    docs().LoadLable(text, false);
    EXPECT_EQ(errorBoxes(), (std::vector<std::string>{"Error No. 5: Invalid procedure call or argument @ LoadLable"}));
    EXPECT_FALSE(state().LoadingLabel);
}

// Loads by full path, by bare name and through the file dialog. The second label lies outside the
// template folder, so a bare name can find the first one only. Failed loads must leave the page's
// caption, source and ids exactly as they were.
TEST_F(LabelFilesTest, LoadFromFile) {
    writeFile(templates_ / "Schild1.pld", label("Schild eins"));
    writeFile(folder_ / "anderswo" / "Schild2.pld", label("Schild zwei"));
    const Text schild1 = native(templates_ / "Schild1.pld");
    const Text schild2 = native(folder_ / "anderswo" / "Schild2.pld");
    struct Case {
        const char* name;
        Text path;
        const char16_t* dialogAnswer;  // null: no dialog expected; "": cancelled
        // The host's answer when it is asked whether the user may load a file.
        bool permit;
        const char16_t* caption;  // after; null: nothing loaded
        Text source;
    };
    // The source path keeps the spelling it was given: "T:\anderswo\Schild2.pld" is not turned
    // into the folder behind the drive. A bare name becomes the template folder, a slash and the
    // name, which is why that row joins them by hand.
    const Case cases[] = {
        {"a full path", schild2, nullptr, true, u"Schild zwei", schild2},
        {"a mapped drive", u"T:\\anderswo\\Schild2.pld", nullptr, true, u"Schild zwei", u"T:\\anderswo\\Schild2.pld"},
        {"a bare name from the template folder", u"Schild1.pld", nullptr, true, u"Schild eins",
         native(templates_) + u"/Schild1.pld"},
        {"a missing file", native(templates_ / "fehlt.pld"), nullptr, true, nullptr, {}},
        {"an unmapped drive", u"Q:\\anderswo\\Schild2.pld", nullptr, true, nullptr, {}},
        {"a web address", u"https://example.invalid/Schild2.pld", nullptr, true, nullptr, {}},
        {"the dialog's choice", u"", schild2.c_str(), true, u"Schild zwei", schild2},
        {"\"false\" asks too", u"FALSE", schild2.c_str(), true, u"Schild zwei", schild2},
        {"the dialog cancelled", u"", u"", true, nullptr, {}},
        {"load file refused", u"", schild2.c_str(), false, nullptr, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        win::ClearShownDialogs();
        startAgain();
        Text caption = u"Alt";
        docs().cellsInputDescription(caption);
        page().SourcePath = u"alt";
        // Values no load would leave behind. After a load the label id is -1, the loaded id 0 and
        // the negative mark off; after a failure all three must still be as set here.
        page().LabelID = 17;
        page().LoadedLabelID = 17;
        page().NegativeLabelID = true;
        host->permit = c.permit;
        host->permissionAsked.clear();
        // A dialog answer is scripted only where a dialog is expected. An empty answer stands for
        // Cancel, a path for OK.
        if (c.dialogAnswer) {
            win::ScriptDialogAnswer(u"GetOpenFileName",
                                    {*c.dialogAnswer ? win::IDOK : win::IDCANCEL, Text(c.dialogAnswer)});
        }
        effects.take();
        docs().LoadFromFile(c.path);
        const bool loaded = c.caption != nullptr;
        EXPECT_EQ(page().Caption, loaded ? c.caption : u"Alt");
        EXPECT_EQ(page().SourcePath, loaded ? c.source : u"alt");
        EXPECT_EQ(page().LabelID, loaded ? -1 : 17);
        EXPECT_EQ(page().LoadedLabelID, loaded ? 0 : 17);
        EXPECT_EQ(page().NegativeLabelID, !loaded);
        // Loaded: the file joins the list of the last files, and the cells
        // go before the label is read and as the reader builds the page.
        using Lines = std::vector<std::string>;
        EXPECT_EQ(ports->named({"filelstInsert"}),
                  loaded ? Lines{"filelstInsert(" + platform::toUtf8(c.source) + ",5)"} : Lines{});
        EXPECT_EQ(effects.named({"CellsDeleted"}), (loaded ? Lines{"CellsDeleted", "CellsDeleted"} : Lines{}));
        // The permission question comes after the dialog has named a file. A cancelled dialog
        // therefore asks nothing, while the refused case has its question recorded and still loads
        // nothing.
        const bool chosen = c.dialogAnswer && *c.dialogAnswer;
        EXPECT_EQ(host->permissionAsked, chosen ? std::vector<Text>{u"ctlCellEdit load file"} : std::vector<Text>{});
        const auto dialogs = win::ShownDialogs();
        // Stops the test when the count is wrong, because the lines below read the first dialog.
        ASSERT_EQ(dialogs.size(), c.dialogAnswer ? 1u : 0u) << "no other message";
        if (c.dialogAnswer) {
            const win::DialogRequest& open = dialogs[0].request;
            EXPECT_EQ(open.kind, u"GetOpenFileName");
            EXPECT_EQ(open.caption, u"Schild-Definition laden");
            // The filter holds null characters, so its length must be given or the text would end
            // at the first one. The first pair takes 19 + 1 + 5 + 1 = 26 characters, the second 10
            // + 1 + 3 + 1 = 15, and the closing null makes 42.
            EXPECT_EQ(open.details.at(u"Filter"), Text(u"Preisschild (*.pld)\0*.pld\0alle (*.*)\0*.*\0\0", 42));
            EXPECT_EQ(open.details.at(u"InitialDir"), native(templates_));
            EXPECT_EQ(open.defaultValue, u"*.pld");
            EXPECT_EQ(open.style, 4096u);
        }
    }
}

// Saves a filled page, compares the bytes with the writer's text, loads the file into a fresh
// document and compares again, then saves it as a template. The steps build on each other: the
// template is saved from the document that was read back.
TEST_F(LabelFilesTest, SaveToFileWritesWhatReadsBack) {
    addCell(vlkCellEd::idLine, 100, 200, 800, 10);
    addCell(vlkCellEd::idTxt, 100, 300, 900, 200, u"= product name", rtf("Apfel"));
    page().Width = 1485;
    page().Height = 1050;
    page().Author = u"Anna";
    page().TemplatePath = u"C:\\Vorlagen\\A6.pld";
    page().Product.ProductRecord = productRecord(u"4012345678901", u"Apfel");
    page().Product.Price = platform::Currency::fromRaw(19900);
    Text caption = u"Sommer";
    docs().cellsInputDescription(caption);
    // Taken before saving, as the expected content. The flags match the save below: not a
    // template, with the product's EAN, pattern values kept.
    const Text label = docs().GetCompleteCell(false, true, false);
    const fs::path target = folder_ / "labels" / "Sommer.pld";
    // An older file with other content has to be there first, so that the checks show it being
    // replaced and not appended to.
    writeFile(target, "der alte Inhalt, der länger ist als nichts");

    docs().SaveToFile(native(target), false, true);
    // Reading the file as ANSI text and comparing it with the writer's text also proves the
    // encoding: a UTF-8 or UTF-16 file would not compare equal once a character lies outside
    // ASCII.
    EXPECT_EQ(platform::fromAnsi(fileText(target)), label) << "replaced whole, one byte per character";
    EXPECT_EQ(ports->named({"filelstInsert"}), (std::vector<std::string>{"filelstInsert(" + target.string() + ",5)"}));
    EXPECT_EQ(page().SourcePath, native(target));
    // Saving also marks the cells as unchanged, and the busy pointer must be given back as often
    // as it was taken, which a count of 0 shows.
    EXPECT_FALSE(cells().Changed());
    EXPECT_EQ(hooks::busyPointerCount(), 0);
    EXPECT_EQ(rights->questions, std::vector<Text>{u"UserLicense"});
    EXPECT_EQ(std::distance(fs::directory_iterator(target.parent_path()), fs::directory_iterator()), 1)
        << "no file left beside it";

    // Read back into a fresh document: the same document. The reader hands a
    // label with a product to the product fill and takes the author from
    // the signed-in user, so the label read back has neither.
    page().Author.clear();
    // Clears the record, price and code together, since all of them belong to the product.
    page().Product = {};
    docs().SaveToFile(native(target), false, true);
    // Must be taken before startAgain(), which throws away the document it comes from.
    const Text plain = docs().GetCompleteCell(false, true, false);
    startAgain();
    docs().LoadFromFile(native(target));
    EXPECT_EQ(docs().GetCompleteCell(false, true, false), plain);
    EXPECT_EQ(page().TemplatePath, u"C:\\Vorlagen\\A6.pld") << "not found here: kept as stored";

    // As a template: no product and the pattern values cleared.
    docs().SaveToFile(u"T:\\labels\\Vorlage.pld", true, true);
    const Text templ = platform::fromAnsi(fileText(folder_ / "labels" / "Vorlage.pld"));
    // A template is saved with the pattern values cleared, though the call passes no flag for
    // that: the text equals the writer's output with its third flag set.
    EXPECT_EQ(templ, docs().GetCompleteCell(true, true, true));
    EXPECT_EQ(prop(templ, u"Page", u"Price"), u"");
    EXPECT_EQ(page().SourcePath, u"T:\\labels\\Vorlage.pld");
}

// Saving differs from loading here: a bare name is not looked up in the template folder but leads
// to the save dialog, as an empty path does. Cancelling writes no file and keeps the page's source
// path.
TEST_F(LabelFilesTest, SaveToFileAsksForABareName) {
    page().SourcePath = u"C:\\Alt\\Sommer.pld";
    const fs::path chosen = folder_ / "gewählt.pld";
    struct Case {
        const char* name;
        Text path;
        Text answer;  // empty: cancelled
    };
    const Case cases[] = {
        {"a bare name", u"Schild1.pld", native(chosen)},
        {"no path", u"", native(chosen)},
        {"cancelled", u"Schild1.pld", u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first two cases write the same file, so it has to go before each case for its
        // existence to say anything.
        fs::remove(chosen);
        win::ClearShownDialogs();
        win::ScriptDialogAnswer(u"GetSaveFileName", {c.answer.empty() ? win::IDCANCEL : win::IDOK, c.answer});
        docs().SaveToFile(c.path, false, false);
        EXPECT_EQ(fs::exists(chosen), !c.answer.empty());
        EXPECT_EQ(fs::exists(templates_ / "Schild1.pld"), false);
        const auto dialogs = win::ShownDialogs();
        ASSERT_EQ(dialogs.size(), 1u);
        const win::DialogRequest& save = dialogs[0].request;
        EXPECT_EQ(save.kind, u"GetSaveFileName");
        EXPECT_EQ(save.caption, u"");
        // Counted as in the open dialog, with one pair and the closing null: 19 + 1 + 5 + 1 + 1 =
        // 27.
        EXPECT_EQ(save.details.at(u"Filter"), Text(u"Preisschild (*.pld)\0*.pld\0\0", 27));
        EXPECT_EQ(save.details.at(u"InitialDir"), native(templates_) + u"/user files");
        EXPECT_EQ(save.defaultValue, u"C:\\Alt\\Sommer.pld");
        EXPECT_EQ(save.style, 6u);
        // SetUp makes a "user files" folder in the data folder but none in the template folder.
        // This one comes from SaveToFile, and the cancelled case expects it as well.
        EXPECT_TRUE(fs::is_directory(templates_ / "user files")) << "made for the dialog";
        EXPECT_EQ(page().SourcePath, c.answer.empty() ? u"C:\\Alt\\Sommer.pld" : c.answer);
        // The dialog proposes the current source path, so it is put back for the next case to
        // expect the same default.
        page().SourcePath = u"C:\\Alt\\Sommer.pld";
        EXPECT_EQ(hooks::busyPointerCount(), 0);
    }
}

// The right is checked before anything is touched: one notice appears, and there is no file, no
// entry in the list of last files, no status text and no change of the source path.
TEST_F(LabelFilesTest, SaveToFileWithoutTheRightWritesNothing) {
    const fs::path target = folder_ / "Sommer.pld";
    rights->rights = u"<10200><0>-2147483648</0></10200>";  // read only
    FakeRightsProvider::install(rights);
    effects.take();
    docs().SaveToFile(native(target), false, false);
    EXPECT_FALSE(fs::exists(target));
    EXPECT_EQ(shown(), (std::vector<std::string>{
                           "HINWEIS: Diese Funktion kann aufgrund von fehlenden Benutzer-Rechten nicht durchgeführt "
                           "werden."}));
    EXPECT_TRUE(ports->calls.empty()) << ports->calls.front();
    EXPECT_EQ(effects.named({"Status"}), std::vector<std::string>{});
    EXPECT_EQ(page().SourcePath, u"");
    EXPECT_EQ(hooks::busyPointerCount(), 0);
}

// Writing the new label fails before it replaces the old one (the folder
// refuses new files): the old label stays whole and the failure is reported.
TEST_F(LabelFilesTest, SaveToFileKeepsTheOldLabelWhenWritingFails) {
    const fs::path target = folder_ / "labels" / "Sommer.pld";
    writeFile(target, label("Sommer"));
    page().SourcePath = u"vorher";
    // Two different refusal codes must end the same way: one error box naming SaveToFile, and the
    // old label and source path untouched.
    for (Long refusal : {Long(112), Long(5)}) {
        SCOPED_TRACE(refusal);
        win::ClearShownDialogs();
        // The refusal is set on the folder and not on the label, so creating a new file there
        // fails while the existing one remains.
        files::simulateRefusal(native(target.parent_path()), refusal);
        ports->calls.clear();
        docs().SaveToFile(native(target), false, false);
        // Lifted before the checks, so that reading the label and listing its folder are not
        // refused too.
        files::clearSimulatedRefusals();
        EXPECT_EQ(fileText(target), label("Sommer"));
        // One entry means that no partly written file was left beside the label.
        EXPECT_EQ(std::distance(fs::directory_iterator(target.parent_path()), fs::directory_iterator()), 1);
        ASSERT_EQ(errorBoxes().size(), 1u);
        EXPECT_NE(errorBoxes()[0].find("@ SaveToFile"), std::string::npos) << errorBoxes()[0];
        EXPECT_EQ(page().SourcePath, u"vorher");
        EXPECT_TRUE(ports->named({"filelstInsert"}).empty());
        EXPECT_EQ(hooks::busyPointerCount(), 0);
    }
}

// Adds pictures to the installation, each name in one place only. The file a path resolves to
// therefore tells which folder was searched.
class DataPathTest : public LabelFilesTest {
protected:
    void SetUp() override {
        LabelFilesTest::SetUp();
        for (const fs::path& p : {data_ / "CLIPART" / "Logo.bmp", data_ / "user files" / "CLIPART" / "eigen.bmp",
                                  data_ / "bild.bmp", data_ / "zozide" / "z.bmp", data_ / "sub" / "zozide" / "nix.bmp",
                                  data_ / "CLIPART" / "unter" / "u.bmp", folder_ / "da.bmp"}) {
            // Two bytes are enough, as the path cases look for the files and do not show them.
            writeFile(p, "BM");
        }
    }
};

// Resolves stored picture paths without asking. Web addresses and existing files come back
// unchanged, even an address that contains a logos marker. Otherwise the part after a known marker
// is looked for in the installation's folders.
TEST_F(DataPathTest, ReplaceDataPath) {
    const Text logo = native(data_ / "CLIPART" / "Logo.bmp");
    struct Case {
        const char* name;
        Text path;
        Text expected;  // a path here is compared as the file it names
    };
    // In "C:\A\kefdata\sub\zozide\nix.bmp" two markers occur. The part after kefdata,
    // "sub\zozide\nix.bmp", is found in the data folder, whereas "nix.bmp" in the zozide folder
    // would not be. A full path that leads nowhere gives an empty text, but a relative one without
    // a match is given back.
    const Case cases[] = {
        {"a web address", u"https://example.invalid/clipart/logos/Logo.bmp", u"https://example.invalid/clipart/logos/Logo.bmp"},
        {"a web address, http", u"HTTP://example.invalid/x.bmp", u"HTTP://example.invalid/x.bmp"},
        {"an existing file", u"T:\\da.bmp", u"T:\\da.bmp"},
        {"an existing file, native", native(folder_ / "da.bmp"), native(folder_ / "da.bmp")},
        {"logos marker: userlogo", u"C:\\Alt\\CLIPART\\LOGOS\\Logo.bmp", logo},
        {"logos marker with subfolder", u"C:\\Alt\\clipart\\logos\\unter\\u.bmp",
         native(data_ / "CLIPART" / "unter" / "u.bmp")},
        {"kefdata marker: userlogouser", u"\\\\server\\share\\kefdata\\eigen.bmp",
         native(data_ / "user files" / "CLIPART" / "eigen.bmp")},
        {"kefdata marker: data", u"Q:\\Programme\\KefData\\bild.bmp", native(data_ / "bild.bmp")},
        {"zozide marker: the zozide folder", u"C:\\x\\zozide\\z.bmp", native(data_ / "zozide" / "z.bmp")},
        {"xrdata marker, relative", u"\\xrdata\\CLIPART\\Logo.bmp", logo},
        {"dot path", u".\\kefdata\\eigen.bmp", native(data_ / "user files" / "CLIPART" / "eigen.bmp")},
        {"after the first kefdata", u"C:\\A\\kefdata\\sub\\zozide\\nix.bmp", native(data_ / "sub" / "zozide" / "nix.bmp")},
        {"unresolved, not asked", u"C:\\Alt\\clipart\\logos\\fehlt.bmp", u""},
        {"unmapped drive, no marker", u"Q:\\bild.bmp", u""},
        {"unmapped UNC share", u"\\\\server\\share\\da.bmp", u""},
        {"a relative text matching nothing", u"fehlt.bmp", u"fehlt.bmp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Text resolved = docs().ReplaceDataPath(c.path, false);
        // Unchanged and empty results must match to the letter. A resolved path may mix
        // separators, so it is compared by the file it names.
        if (c.expected == c.path || c.expected.empty()) {
            EXPECT_EQ(resolved, c.expected);
        } else {
            EXPECT_EQ(onDisk(resolved), onDisk(c.expected)) << platform::toUtf8(resolved);
        }
    }
    EXPECT_TRUE(win::ShownDialogs().empty());
}

// With the second argument true, an unresolved path is no longer answered with an empty text. Yes
// gives the delete mark, while No or a silent document gives the stored path back, so that nothing
// is lost without consent.
TEST_F(DataPathTest, ReplaceDataPathAsksBeforeDeleting) {
    const Text path = u"C:\\Alt\\clipart\\logos\\fehlt.bmp";
    struct Case {
        int answer;
        bool silent;
        Text expected;
    };
    const Case cases[] = {
        {win::IDYES, false, u"<<DELETE>>"},
        {win::IDNO, false, path},
        {0, true, path},  // silent: not asked, kept
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        win::ClearShownDialogs();
        state().Silent = c.silent;
        if (c.answer) win::ScriptMessageBoxAnswer(c.answer, u"Veltmark Brindlet");
        EXPECT_EQ(docs().ReplaceDataPath(path, true), c.expected);
        const auto dialogs = win::ShownDialogs();
        // Guards the access to the first dialog below; a silent case has none and leaves the loop
        // there.
        ASSERT_EQ(dialogs.size(), c.silent ? 0u : 1u);
        if (c.silent) continue;
        EXPECT_EQ(dialogs[0].request.text,
                  u"Die Pfad-Angabe für ein Bild konnte nicht erfolgreich aufgelöst werden:\r\n\r\n" + path +
                      u"\r\n\r\nSoll diese Angabe aus dem Schild gelöscht werden?\r\n\r\nHinweis:\r\nPfade zu nicht "
                      u"verfügbaren Rechnern können Brindlet stark verlangsamen.");
        // The low four bits of a message box style hold the choice of buttons. The mask leaves out
        // icon and other flags.
        EXPECT_EQ(dialogs[0].request.style & 0xF, win::MB_YESNO);
    }
    // Found paths and web addresses are never asked about.
    win::ClearShownDialogs();
    // The last case left the document silent, which would suppress the question anyway. Only with
    // the mark off does the missing box below prove that none was wanted.
    state().Silent = false;
    EXPECT_EQ(docs().ReplaceDataPath(u"https://example.invalid/fehlt.bmp", true), u"https://example.invalid/fehlt.bmp");
    EXPECT_EQ(onDisk(docs().ReplaceDataPath(u"C:\\Alt\\clipart\\logos\\Logo.bmp", true)),
              onDisk(native(data_ / "CLIPART" / "Logo.bmp")));
    EXPECT_TRUE(win::ShownDialogs().empty());
}

// Rewrites the path in one cell's record, chosen by its number, when its value is a picture from a
// file. Everything else in the text has to come back as it was.
TEST_F(DataPathTest, TranslateCellPath) {
    // Builds one cell's record: cell(2, path, picture) gives a CELL2 element whose VALUE holds the
    // path. The added Stretch property is there to show that rewriting the path keeps the other
    // properties.
    auto cell = [](int n, const Text& value, const Text& properties) {
        const Text name = u"CELL" + platform::CStr(Long(n));
        return u"<" + name + u" ><VALUE " + properties + u" Stretch=\"True\">" + value + u"</VALUE></" + name + u">";
    };
    const Text stored = u"C:\\Alt\\clipart\\logos\\Logo.bmp";
    const Text picture = u"Type=\"picture\" source=\"file\"";
    const Text other = cell(1, u"Preis", u"Type=\"TextRTF\"");
    struct Case {
        const char* name;
        Text text;
        Long number;
        bool changed;
    };
    // The fifth row asks for cell 1 although cell 2 holds a picture that could be resolved: the
    // number decides, not the first picture found. In the last row the file exists under its
    // stored path, so there is nothing to replace.
    const Case cases[] = {
        {"a file picture", other + cell(2, stored, picture), 2, true},
        {"names in any case", cell(3, stored, u"type=\"PICTURE\" Source=\"File\""), 3, true},
        {"a text cell", cell(2, stored, u"Type=\"TextRTF\""), 2, false},
        {"a web picture", cell(2, stored, u"Type=\"picture\" source=\"web\""), 2, false},
        {"another cell's number", other + cell(2, stored, picture), 1, false},
        {"a missing cell", cell(2, stored, picture), 5, false},
        {"no record", stored, 2, false},
        {"already resolved", cell(2, native(folder_ / "da.bmp"), picture), 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Text result = docs().TranslateCellPath(c.text, c.number);
        // Here the whole text is compared, so even a harmless rewriting of the markup would fail
        // the case.
        if (!c.changed) {
            EXPECT_EQ(result, c.text);
            continue;
        }
        const Text name = u"CELL" + platform::CStr(c.number);
        EXPECT_EQ(onDisk(field(result, name + u"\\VALUE")), onDisk(native(data_ / "CLIPART" / "Logo.bmp")));
        EXPECT_EQ(prop(result, name + u"\\VALUE", u"Stretch"), u"True") << "the value's other properties stay";
        EXPECT_EQ(strucOf(result, u"CELL1"), strucOf(c.text, u"CELL1")) << "other cells stay";
    }
    // An unresolved picture: the question, and on Yes an empty path.
    const Text lost = cell(2, u"C:\\Alt\\clipart\\logos\\fehlt.bmp", picture);
    win::ScriptMessageBoxAnswer(win::IDYES, u"Veltmark Brindlet");
    // The delete mark that ReplaceDataPath gives on Yes does not end up in the record: the value
    // is empty instead.
    EXPECT_EQ(field(docs().TranslateCellPath(lost, 2), u"CELL2\\VALUE"), u"");
    win::ScriptMessageBoxAnswer(win::IDNO, u"Veltmark Brindlet");
    EXPECT_EQ(docs().TranslateCellPath(lost, 2), lost);
    // One question for each of the two calls, each with its own scripted answer.
    EXPECT_EQ(win::ShownDialogs().size(), 2u);
}

// Each value in the settings key has an old template's file name as its name and the replacement's
// path as its content. The names are compared without regard to case, shown once with the stored
// name in lower case and once with the asked one.
TEST_F(LabelFilesTest, ReplacementTemplatesComeFromTheSetting) {
    EXPECT_EQ(docs().GetRightTemplate(u"Alt-Schild.pld"), u"") << "empty by default";
    const Text key = Text(LibraryKey) + u"\\vlkCellEd\\TemplateReplacements";
    ASSERT_EQ(platform::settings::writeText(platform::settings::HKEY_CURRENT_USER, key, u"alt-schild.pld",
                                            u"C:\\Vorlagen\\Neu.pld"),
              0);
    ASSERT_EQ(platform::settings::writeText(platform::settings::HKEY_CURRENT_USER, key, u"Preis A6.PLD",
                                            u"C:\\Vorlagen\\A6.pld"),
              0);
    EXPECT_EQ(docs().GetRightTemplate(u"ALT-Schild.pld"), u"C:\\Vorlagen\\Neu.pld");
    EXPECT_EQ(docs().GetRightTemplate(u"preis a6.pld"), u"C:\\Vorlagen\\A6.pld");
    // A replacement is looked up by the old name alone. "Neu.pld" occurs just as a target and so
    // has no replacement of its own.
    EXPECT_EQ(docs().GetRightTemplate(u"Neu.pld"), u"");
    EXPECT_EQ(docs().GetRightTemplate(u""), u"");
}

// The argument is question and answer in one: a path to a label file is replaced by that label's
// caption, a text that is no path stays, and a path to a missing file becomes empty.
TEST_F(LabelFilesTest, TemplateTitleForTheSearchWindow) {
    writeFile(templates_ / "A6.pld", label("Preisschild A6"));
    struct Case {
        Text given, answer;
    };
    const Case cases[] = {
        {native(templates_ / "A6.pld"), u"Preisschild A6"},
        {u"T:\\daten\\LABLE\\A6.pld", u"Preisschild A6"},
        {u"Preisschild A6", u"Preisschild A6"},  // no path
        {native(templates_ / "fehlt.pld"), u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(platform::toUtf8(c.given));
        // Works on a copy, because the call overwrites its argument.
        Text question = c.given;
        docs().GetTemplateTitle(question);
        EXPECT_EQ(question, c.answer);
    }
}

// A stored template path is resolved like a picture path while the label is read. When the file is
// found, its content is kept in the state as well; when not, the path stays as stored and the
// template text is empty.
TEST_F(LabelFilesTest, TheReaderResolvesTheTemplatePath) {
    writeFile(templates_ / "vorlage.pld", label("Vorlage"));
    struct Case {
        const char* name;
        Text stored;
        Text templatePath;
        bool templateRead;
    };
    const Case cases[] = {
        {"found through its marker", u"C:\\Alt\\kefdata\\LABLE\\vorlage.pld", native(templates_ / "vorlage.pld"), true},
        {"a file as stored", u"T:\\daten\\LABLE\\vorlage.pld", u"T:\\daten\\LABLE\\vorlage.pld", true},
        {"not found: kept as stored", u"C:\\Alt\\kefdata\\LABLE\\fehlt.pld", u"C:\\Alt\\kefdata\\LABLE\\fehlt.pld",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Text doc = u"<Page template=\"" + c.stored + u"\">" + LineCell + u"</Page><CellVersion >1</CellVersion>";
        bool keepProduct = false, noQuestion = false;
        docs().LoadFromString(doc, false, true, keepProduct, noQuestion, u"C:\\L\\a.pld");
        // Compared by file, as a path found through its marker may be spelled differently from the
        // expected one.
        EXPECT_EQ(onDisk(page().TemplatePath), onDisk(c.templatePath));
        EXPECT_EQ(state().TemplateText, c.templateRead ? platform::fromUtf8(label("Vorlage")) : Text());
        EXPECT_TRUE(win::ShownDialogs().empty()) << "the reader does not ask";
    }
}

// A new page takes its template from the page's own template path, or from the stdcell setting
// when there is none. If that gives no file, the chooser is asked. The cells and label ids are
// reset in each case, even when the chooser is aborted.
TEST_F(LabelOpenerTest, NewPageFromTheTemplate) {
    writeFile(templates_ / "vorlage.pld", label("Vorlage"));
    writeFile(templates_ / "Standard.pld", label("Standard"));
    const Text templ = native(templates_ / "vorlage.pld");
    struct Case {
        const char* name;
        Text templatePath;
        const char16_t* stdcell;  // the setting, or null when missing
        std::vector<Text> answers;  // the chooser's
        const char16_t* caption;   // the page's afterwards
        bool chooserAsked;
    };
    const Case cases[] = {
        {"the template file", templ, nullptr, {}, u"Vorlage", false},
        {"the template file on a mapped drive", u"T:\\daten\\LABLE\\vorlage.pld", nullptr, {}, u"Vorlage", false},
        {"template file missing: the chooser", native(templates_ / "fehlt.pld"), nullptr, {templ}, u"Vorlage", true},
        {"a web address is no file", u"https://example.invalid/vorlage.pld", nullptr, {u"<abort>"}, u"Alt", true},
        {"no template: stdcell", u"", u"T:\\daten\\LABLE\\Standard.pld", {}, u"Standard", false},
        {"no template, no stdcell: the chooser", u"", nullptr, {templ}, u"Vorlage", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The setting outlives a case, so it is removed first; otherwise the Standard label would
        // also be found in the case after it.
        platform::settings::deleteValue(platform::settings::HKEY_CURRENT_USER, Text(LibraryKey) + u"\\vlkCellEd",
                                        u"stdcell");
        if (c.stdcell) {
            ASSERT_EQ(platform::settings::writeText(platform::settings::HKEY_CURRENT_USER,
                                                    Text(LibraryKey) + u"\\vlkCellEd", u"stdcell", c.stdcell),
                      0);
        }
        chooser = ScriptedChooser::install();
        chooser->answers.assign(c.answers.begin(), c.answers.end());
        startAgain();
        page().TemplatePath = c.templatePath;
        Text caption = u"Alt";
        docs().cellsInputDescription(caption);
        // Leftovers of a loaded label, which NewPage must reset to -1 and false whether or not a
        // template is opened.
        page().LabelID = 17;
        page().NegativeLabelID = true;
        editor->take();
        docs().NewPage(true);
        // The first deletion has to carry the "creating" mark. Loading the template can delete
        // cells again, so later entries are not checked.
        EXPECT_EQ(editor->named({"cellsDeleteAll"}).front(), "cellsDeleteAll(creating)");
        EXPECT_EQ(page().Caption, c.caption);
        // A page still named "Alt" opened no template and must be empty; otherwise it holds the
        // one line cell that label() writes.
        EXPECT_EQ(cells().CellCount(), Text(c.caption) == u"Alt" ? 0 : 1);
        EXPECT_EQ(chooser->calls.size(), c.chooserAsked ? 1u : 0u);
        EXPECT_EQ(page().LabelID, -1);
        EXPECT_FALSE(page().NegativeLabelID);
        // Both marks must be off again after every case, including the aborted one, or the page
        // would still count as being made or loaded.
        EXPECT_FALSE(state().PageBeingCreated);
        EXPECT_FALSE(state().LoadingLabel);
        EXPECT_TRUE(win::ShownDialogs().empty()) << shown().front();
    }
}

}  // namespace
}  // namespace celledtest
