// One run of a page or cell script on the fake editor: the header questions
// in the price window, the substitutions, the objects, the run in the
// editor's script control, the error window and its answers, validation,
// logout mode and the host's parameter values. The scripts of
// tests/fixtures/pagescripts run as cell 1's script under each locale, every
// question answered with its default; the cells afterwards stand beside each
// script in <name>.<locale>.txt (VLK_REGENERATE writes them instead).
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>

#include "platform/forms/Forms.h"
#include "platform/forms/controls/TextBox.h"
#include "platform/script/ScriptControl.h"
#include "platform/win/messages/Message.h"
#include "src/celleditor/dialogs/labels/frmPrice.h"
#include "tests/celleditor/documents/CellPatternTest.h"

namespace celledtest {
namespace {

using platform::win::UserAction;
namespace forms = platform::forms;

// What the price window showed while it asked.
struct AskedWindow {
    // The tag follows the key's suffix: "1" for &, "2" for $ and "0" for a key without one.
    // inputType is the text box's own Tag, explanation and label are lblInfo(1) and lblInfo(0),
    // and shown is the box's text before anything is typed.
    Text tag, inputType, caption, explanation, label, shown;
};

class ScriptRunTest : public CellPatternTest {
protected:
    bool onDocument() const override { return true; }

    void SetUp() override {
        CellPatternTest::SetUp();
        vlkCellEd::testhooks::initConstants();
        // An action left over from an earlier test would otherwise be played into this test's
        // windows.
        win::ClearUserActions();
        // Enough for the scripts here, while an endless loop still ends quickly, with error 9991.
        scriptEngine().MaxSteps(20000);
        // The cells get the indexes 0, 1 and 2 in this order, and the tests rely on it: $Preis$ is
        // cell 1. CellCount() grows with each pass, so the cells are placed at 100, 300 and 500.
        // Each starts as "alt", which is how a test sees that a script set nothing.
        for (const char16_t* name : {u"Menge", u"Preis", u"Ziel"}) {
            const Long cell = addCell(vlkCellEd::idBarCode, 100, 100 + 200 * cells().CellCount(), 400, 100);
            cells().LogicName(cell, name);
            cells().Value(cell, false, u"alt");
        }
        // Each price window that shows is read once, while it waits.
        previousIdle_ = win::SetIdleHandler([this] {
            for (forms::Form* f : forms::TheScreen()->Forms()) {
                // The screen's list holds forms of other kinds too; the cast picks out the price
                // windows.
                auto* price = dynamic_cast<vlkCellEd::frmPrice*>(f);
                // A window's handle is never given to another window, while
                // a new window may take a closed one's address.
                if (!price || !price->Visible() || price->hWnd() == lastSeen_) continue;
                lastSeen_ = price->hWnd();
                asked.push_back({price->Tag(), price->txtPrice().Tag(), price->Caption(), price->lblInfo(1).Caption(),
                                 price->lblInfo(0).Caption(), price->txtPrice().Text_()});
            }
            return false;
        });
    }
    void TearDown() override {
        // The handler captures this fixture, so it must be gone before the fixture is.
        win::SetIdleHandler(previousIdle_);
        win::ClearUserActions();
        CellPatternTest::TearDown();
    }

    // Runs a script for the element (the stored one when empty); Stop.
    bool run(Long index, const Text& script = {}, bool validate = false) {
        // ExecuteVBScript takes its arguments by reference, hence the local copies. With the
        // engine left empty the run happens in the editor's own, the one scriptEngine() gives. An
        // index from 0 on is a cell, -1 is PageScriptStart and -2 is PageScriptEnd.
        bool stop = false;
        Text text = script;
        ObjectRef engine;
        docs().ExecuteVBScript(index, validate, text, engine, stop);
        return stop;
    }
    // Must be called before run(): the window opens and closes inside it, so its answers have to
    // be queued beforehand. They are played in the order given.
    static void answer(const char16_t* window, std::initializer_list<UserAction> actions) {
        for (const UserAction& a : actions) win::ScriptUserAction(window, a);
    }
    // The page's parameter values by key.
    std::map<Text, Text> parameters() {
        std::map<Text, Text> out;
        if (const auto& p = page().Parameters) {
            for (Long i = 0; i <= p->MaxIndex(); ++i) out[p->ItemName(i)] = p->Item(p->ItemName(i)).toText();
        }
        return out;
    }
    // Starts a new collection each time, so values from an earlier case are gone and not merged.
    void setParameters(std::initializer_list<std::pair<Text, Text>> values) {
        page().Parameters = std::make_shared<vlkCellEd::vlkCacheCollection>();
        for (const auto& [key, value] : values) page().Parameters->Add(Variant(value), key);
    }
    // The windows of a kind that showed.
    static std::vector<win::ShownDialog> shown(const Text& kind) {
        std::vector<win::ShownDialog> out;
        for (const auto& d : win::ShownDialogs())
            if (d.request.kind == kind) out.push_back(d);
        return out;
    }

    // One entry per price window that showed, in order, so its size is the number of questions
    // asked.
    std::vector<AskedWindow> asked;

private:
    // The handler found at set up, put back by TearDown.
    std::function<bool()> previousIdle_;
    // Handle of the window recorded last. The idle handler can run many times while one window
    // waits, and this keeps it to a single entry.
    win::HWND lastSeen_ = 0;
};

// The script editor's checks and test runs, in the engine it hands over or
// in the editor's own.
class ScriptEditorRunTest : public ScriptRunTest {
protected:
    bool onDocument() const override { return false; }
};

// A header line reads [key|default|prompt|label], and the parts after the key may be missing. For
// the currency case the default 2,50 shows as "2,5", the typed "3,25" is stored as "3.25", and the
// script then runs as 3.25 + 1, which the cell shows as "4,25".
TEST_F(ScriptRunTest, HeaderLinesAreAskedInThePriceWindowByKind) {
    struct Case {
        const char* name;
        Text script;
        Text typed;
        AskedWindow window;
        Text key, stored, value;
    } cases[] = {
        {"number: the comma becomes the point", u"[Menge&|1|Anzahl]\r\n[Menge&] * 2", u"1,5",
         {u"1", u"& 0 autoselect", u"Schild-Parameter", u"Anzahl\r\n(numerischer Wert)", u"Parameter-Wert: ", u"1"},
         u"[Menge&]", u"1.5", u"3"},
        {"currency: the prompt brings its own label", u"[Menge$|2,50|Anzahl|Menge]\r\n[Menge$] + 1", u"3,25",
         {u"2", u"w DM 0.00 0.01 2 autoselect", u"Schild-Parameter", u"Anzahl", u"Menge", u"2,5"},
         u"[Menge$]", u"3.25", u"4,25"},
        {"text without default or prompt: data in a literal", u"[Name||]\r\n\"<\" & \"[Name]\" & \">\"", u"a\"b",
         {u"0", u"autoselect", u"Schild-Parameter", u"", u"Parameter-Wert: ", u""}, u"[Name]", u"a\"b", u"<a\"b>"},
        {"a line without bar is its own key and prompt", u"[Name]\r\n\"x\" & \"[Name]\"", u"y",
         {u"0", u"autoselect", u"Schild-Parameter", u"[Name]", u"Parameter-Wert: ", u""}, u"[Name]", u"y", u"xy"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A value still stored under the same key would answer the header without a window, and
        // the case would record no question.
        page().Parameters.reset();
        asked.clear();
        win::ClearShownDialogs();
        answer(u"frmPrice", {UserAction::type(u"txtPrice", c.typed), UserAction::click(u"OKButton")});
        EXPECT_FALSE(run(0, c.script));
        ASSERT_EQ(asked.size(), 1u);
        const AskedWindow& w = asked[0];
        EXPECT_EQ(w.tag, c.window.tag);
        EXPECT_EQ(w.inputType, c.window.inputType);
        EXPECT_EQ(w.caption, c.window.caption);
        EXPECT_EQ(w.explanation, c.window.explanation);
        EXPECT_EQ(w.label, c.window.label);
        EXPECT_EQ(w.shown, c.window.shown);
        // The key keeps its brackets and suffix but loses default and prompt: "[Menge&|1|Anzahl]"
        // is stored as "[Menge&]". The map must match as a whole, so a stray second entry fails
        // too.
        EXPECT_EQ(parameters(), (std::map<Text, Text>{{c.key, c.stored}}));
        EXPECT_EQ(cells().Value(0), c.value);
        EXPECT_EQ(shown(u"Form:frmScriptError").size(), 0u);
    }
}

// The text after "script:" is evaluated for the default. The page's price is 12.5, so the window
// offers "12,5", and OK takes it unchanged. Doubled that gives 25.
TEST_F(ScriptRunTest, AScriptDefaultIsAskedOnceWithThePagePrice) {
    const Text script = u"[Preis$|script:Product.DBPrice|Ihr Preis]\r\n[Preis$] * 2";
    answer(u"frmPrice", {UserAction::click(u"OKButton")});
    run(1, script);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].shown, u"12,5");
    EXPECT_EQ(cells().Value(1), u"25");
    // Taken from the page's values from now on, also without its header.
    run(2, u"[Preis$] + 1");
    run(1, script);
    // Still the one question from the first run: neither the script without the header nor the
    // repeated one with it opened a window.
    EXPECT_EQ(asked.size(), 1u);
    EXPECT_EQ(cells().Value(2), u"13,5");
    EXPECT_EQ(parameters(), (std::map<Text, Text>{{u"[Preis$]", u"12.5"}}));
}

// Cancelling the first of two questions ends the whole run: stop comes back true, the cell keeps
// its text and no value is stored.
TEST_F(ScriptRunTest, CancelStopsTheScript) {
    answer(u"frmPrice", {UserAction::click(u"CancelButton")});
    EXPECT_TRUE(run(0, u"[A&|1|Eins]\r\n[B&|2|Zwei]\r\n[A&] + [B&]"));
    EXPECT_EQ(asked.size(), 1u) << "the second line is not asked";
    EXPECT_EQ(cells().Value(0), u"alt");
    EXPECT_TRUE(parameters().empty());
    // A stop that comes in runs nothing either.
    bool stop = true, validate = false;
    Long index = 0;
    Text script = u"5";
    ObjectRef engine;
    docs().ExecuteVBScript(index, validate, script, engine, stop);
    EXPECT_EQ(cells().Value(0), u"alt");
}

TEST_F(ScriptEditorRunTest, ValidationAsksNothingAndShowsNoWindow) {
    platform::script::ScriptControl editorsEngine;
    // The control lives on the stack, so the reference gets a deleter that does nothing; otherwise
    // releasing the last one would delete it.
    ObjectRef given(&editorsEngine, [](auto*) {});
    ObjectRef host = given;
    // The header's default 7 goes in for [Menge&] without a question, so the check sees valid
    // code.
    docs().mPropertyForm_ValidateScript(u"[Menge&|7|Anzahl]\r\n[Menge&] + 1", host);
    EXPECT_EQ(editorsEngine.Error().Number(), 0);
    docs().mPropertyForm_ValidateScript(u"[Menge&|7|Anzahl]\r\nSub Main()\r\nx = ([Menge&]\r\nEnd Sub", host);
    EXPECT_NE(editorsEngine.Error().Number(), 0) << "the script editor reads the error";
    EXPECT_EQ(editorsEngine.Error().Line(), 2);
    EXPECT_EQ(host, given) << "the given engine comes back";
    // Emptied text: nothing to check, and the last error no longer shows,
    // even when a cell's stored script has one.
    editor->PageCell().VBScript(0, u"x = (");
    docs().mPropertyForm_ValidateScript(u"", host);
    EXPECT_EQ(editorsEngine.Error().Number(), 0);
    // Without an engine the check runs in the editor's own, handed back.
    ObjectRef none;
    docs().mPropertyForm_ValidateScript(u"x = (", none);
    // The empty reference passed in was filled with the editor's own engine, so the caller can
    // read the error from it.
    EXPECT_EQ(none.get(), &scriptEngine());
    EXPECT_NE(scriptEngine().Error().Number(), 0);
    editor->PageCell().VBScript(0, u"");
    EXPECT_TRUE(asked.empty());
    EXPECT_TRUE(win::ShownDialogs().empty());
    EXPECT_EQ(cells().Value(0), u"alt");
    EXPECT_TRUE(parameters().empty());
}

// For the first case 2,5 is put in as a number, and doubled gives 5. Inside a literal the stored
// quotes survive, while the line break turns into two blanks so that the literal stays on one
// line. In the fourth, $Preis$ is 17, plus 1 is 18, joined with "alt" from Menge.
TEST_F(ScriptRunTest, SubstitutionsAndTheObjects) {
    setParameters({{u"[Anzahl&]", u"2,5"}, {u"[Text]", u"er sagt \"hi\"\r\nund geht"}, {u"[Hack&]", u"1: x"}});
    cells().Value(1, false, u"17");
    struct Case {
        const char* name;
        Long index;
        Text script, value;
    } cases[] = {
        {"stored values, however the case", 2, u"[anzahl&] * 2 & \"|[TEXT]\"", u"5|er sagt \"hi\"  und geht"},
        {"a number value that is no number runs nothing", 2, u"[Hack&] + 1", u"5|er sagt \"hi\"  und geht"},
        {"index", 2, u"[index] * 10", u"20"},
        {"cell names stand for the cells' values", 2, u"$Preis$ + 1 & $menge$", u"18alt"},
        {"the running cell's view", 2, u"CurrCtrl.Index", u"3"},
        {"the product", 0, u"Product.DBPrice & Product.ProductName1 & Product.InternalID", u"12,5Apfel0"},
    };
    // The order of the cases matters: the refused [Hack&] script expects cell 2 to hold still what
    // the case before it wrote.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        run(c.index, c.script);
        EXPECT_EQ(cells().Value(c.index), c.value);
    }
    // The one refusal names the parameter.
    const auto shown = win::ShownDialogs();
    // One dialog for all six cases together, so the other five showed nothing.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].request.text.find(u"\"1: x\" des Schild-Parameters [Hack&]"), Text::npos)
        << platform::toUtf8(shown[0].request.text);
}

// The EAN becomes InternalID only if it is a number that fits into a Long. Otherwise InternalID is
// 0 and the script runs all the same with the other fields filled.
TEST_F(ScriptRunTest, TheProductComesFromThePageRecord) {
    struct Case {
        const char* name;
        Text ean;
        Text value;
    } cases[] = {
        {"a product number", u"4001", u"4001|Obst|Apfel|Elstar|rot|Bio|Apfel Elstar|4"},
        {"a number past 32 bits is none", u"4012345678901", u"0|Obst|Apfel|Elstar|rot|Bio|Apfel Elstar|4"},
        {"no number", u"A17", u"0|Obst|Apfel|Elstar|rot|Bio|Apfel Elstar|4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setProduct({{u"EAN", c.ean},
                    {u"HeadOfWGr", u"Obst"},
                    {u"NameOfProduct1", u"Apfel"},
                    {u"NameOfProduct2", u"Elstar"},
                    {u"NameOfColor", u"rot"},
                    {u"NameOfTradeMark", u"Bio"}});
        // Caption comes from this member of the page's product, not from a field of the record set
        // above.
        page().Product.ProductName = u"Apfel Elstar";
        run(0, u"InternalID & \"|\" & ProductGroup & \"|\" & ProductName1 & \"|\" & ProductName2 & \"|\" & "
               u"ProductColor & \"|\" & Brand & \"|\" & Caption & \"|\" & DBPriceCurrency");
        EXPECT_EQ(cells().Value(0), c.value);
    }
}

// A script with Main has no value of its own, so the running cell 0 keeps "alt". What changes is
// cell 2, written through PageElements, with [index] replaced by 0.
TEST_F(ScriptRunTest, MainSetsNothingByItselfAndReachesTheModel) {
    run(0, u"Sub Main()\r\n  PageElements.Value(2) = \"x\" & [index]\r\nEnd Sub");
    EXPECT_EQ(cells().Value(0), u"alt");
    EXPECT_EQ(cells().Value(2), u"x0");
    // A page script sets no cell.
    cells().PageScriptEnd = u"$Ziel$ & \"!\"";
    // If the expression's value were written to Ziel, cell 2 would read "x0!" afterwards.
    run(-2);
    EXPECT_EQ(cells().Value(2), u"x0");
    EXPECT_TRUE(win::ShownDialogs().empty());
}

// Right after the logout the run neither asks nor sets the cell. Once the clock stands at 14:07:15
// the same script asks its question and gives 5.
TEST_F(ScriptRunTest, NothingRunsRightAfterALogout) {
    vlkCellEd::testhooks::noteLoggedOut();
    run(0, u"[A&|1|Eins]\r\n5");
    EXPECT_EQ(cells().Value(0), u"alt");
    EXPECT_TRUE(win::ShownDialogs().empty());
    clock.set(platform::makeDate(platform::dayNumberOf(2024, 3, 5), 14 * 3600 + 7 * 60 + 9 + 6));
    answer(u"frmPrice", {UserAction::click(u"OKButton")});
    run(0, u"[A&|1|Eins]\r\n5");
    EXPECT_EQ(cells().Value(0), u"5");
}

// [Teiler&] holds 0, so the script fails with a division by zero. Only btnUpdate drops the page's
// values; btnAbort and the escape key leave them in place.
TEST_F(ScriptRunTest, AFailingScriptIsReportedAndOkDropsTheValues) {
    struct Case {
        const char* name;
        std::vector<UserAction> actions;
        bool kept;
    } cases[] = {
        {"OK", {UserAction::click(u"btnUpdate")}, false},
        {"Abbrechen", {UserAction::click(u"btnAbort")}, true},
        {"the cancel key", {UserAction::press(u"txtError", {win::VK_ESCAPE})}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set anew for each case, because the OK case leaves the page without a collection.
        setParameters({{u"[Teiler&]", u"0"}, {u"[Name]", u"Tom"}});
        win::ClearShownDialogs();
        for (const UserAction& a : c.actions) win::ScriptUserAction(u"frmScriptError", a);
        run(1, u"Sub Main()\r\n  x = 1 / [Teiler&]\r\nEnd Sub");
        const auto& error = scriptEngine().Error();
        ASSERT_NE(error.Number(), 0);
        const auto windows = shown(u"Form:frmScriptError");
        ASSERT_EQ(windows.size(), 1u);
        EXPECT_EQ(windows[0].request.caption, u"Script Error");
        // The window shows the script after substitution, 1 / 0 in place of 1 / [Teiler&], and
        // names the element by its logic name, Preis for cell 1. Description and source are taken
        // from the engine, so the test doesn't depend on their wording.
        EXPECT_EQ(windows[0].request.text,
                  u"Ein Scriptfehler ist aufgetreten:\r\n"
                  u"Mit OK werden die Variablen dieses Schildes f\u00FCr eine neue Eingabe zur\u00FCckgesetzt.\r\n"
                  u"Element: Preis\r\n"
                  u"Fehler : " + error.Description() + u"\r\n"
                  u"Quelle : " + error.Source() + u"\r\n"
                  u"Zeile  : 2\r\n"
                  u"-------------- Script -------------------------\r\n"
                  u"Sub Main()\r\n  x = 1 / 0\r\nEnd Sub\r\n"
                  u"------------ Variablen ------------------------\r\n"
                  u"[Teiler&] : 0\r\n"
                  u"[Name] : Tom\r\n");
        // Dropping the values removes the whole collection, so the pointer itself is tested.
        EXPECT_EQ(page().Parameters != nullptr, c.kept);
        // Nothing left in the queue shows that the window was really closed by this case's action,
        // and that none spills into the next case.
        EXPECT_EQ(win::PendingUserActions(u"frmScriptError"), 0);
    }
}

// The loop runs into the step limit of 20000 from SetUp. The limit counts as a script error like
// any other, with the usual window; as a page script has no cell, the report gives the name
// PageScriptStart as its element.
TEST_F(ScriptRunTest, AScriptThatNeverEndsIsReported) {
    cells().PageScriptStart = u"Sub Main()\r\n  Do\r\n  Loop\r\nEnd Sub";
    answer(u"frmScriptError", {UserAction::click(u"btnAbort")});
    run(-1);
    EXPECT_EQ(scriptEngine().Error().Number(), 9991);
    const auto windows = shown(u"Form:frmScriptError");
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_NE(windows[0].request.text.find(u"Element: PageScriptStart\r\n"), Text::npos);
}

// The error stays readable in the engine although no window tells of it. Without a window nobody
// can choose OK, so the stored values are kept.
TEST_F(ScriptRunTest, SilentCommandsShowNoReport) {
    state().Silent = true;
    setParameters({{u"[A]", u"1"}});
    run(0, u"1 +");
    EXPECT_NE(scriptEngine().Error().Number(), 0);
    EXPECT_TRUE(win::ShownDialogs().empty());
    EXPECT_TRUE(page().Parameters) << "the values stay";
}

// Under the safe subset the five VBA members answer Nothing. The setting is read at each run:
// switching it between two runs of the same script is enough to get the real objects.
TEST_F(ScriptRunTest, UnsafeScriptingOnlyWhenAllowed) {
    const Text script = u"TypeName(VBA.gen) & TypeName(VBA.fil) & TypeName(VBA.ui) & TypeName(VBA.sys) & "
                        u"TypeName(VBA.vlk)";
    run(0, script);
    EXPECT_EQ(cells().Value(0), u"NothingNothingNothingNothingNothing");
    EXPECT_TRUE(scriptEngine().UseSafeSubset());
    setSetting(u"Allow Unsave Scripting", u"1");
    run(0, script);
    EXPECT_EQ(cells().Value(0), u"kefGenerickefFileskefUserInteractionkefSystemkefGlobal");
    EXPECT_FALSE(scriptEngine().UseSafeSubset());
}

TEST_F(ScriptEditorRunTest, TestScriptRunsInTheEditorsEngineForTheElement) {
    platform::script::ScriptControl editorsEngine;
    // The element is 2, so [index] + 40 gives 42.
    docs().mPropertyForm_TestScript(u"[index] + 40", ObjectRef(&editorsEngine, [](auto*) {}), 2);
    EXPECT_EQ(cells().Value(2), u"42");
    // An emptied text runs nothing, not the script stored before.
    editor->PageCell().VBScript(2, u"[index] + 50");
    docs().mPropertyForm_TestScript(u"", nullptr, 2);
    EXPECT_EQ(cells().Value(2), u"42");
}

// The third field has no name, and neither it nor the [Rest] field after it is taken, though
// [Rest] is well formed.
TEST_F(ScriptRunTest, HostValuesComeFromParameterFields) {
    Text host = u"<Parameters ><Parameter Name=\"[Menge]\">4</Parameter>"
                u"<Parameter Name=\"[Farbe]\">blau</Parameter><Parameter >ohne Namen</Parameter>"
                u"<Parameter Name=\"[Rest]\">nie</Parameter></Parameters>";
    docs().LoadPageParameters(host);
    EXPECT_EQ(parameters(), (std::map<Text, Text>{{u"[Menge]", u"4"}, {u"[Farbe]", u"blau"}}));
    // They need no question.
    run(0, u"[Menge|1|Anzahl]\r\n\"[Menge]\" & \"[Farbe]\"");
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(cells().Value(0), u"4blau");
}

// Reads both scripts and expected files, byte for byte. A file that can't be opened reads as
// empty, which never equals a result here, as that has at least three line ends.
std::string readPageScript(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST_F(ScriptRunTest, CorpusUnderEachLocale) {
    // VLK_FIXTURES must be set, as the path is built straight from getenv's result.
    const std::filesystem::path folder = std::filesystem::path(std::getenv("VLK_FIXTURES")) / "pagescripts";
    const bool regenerate = std::getenv("VLK_REGENERATE") != nullptr;
    std::vector<std::filesystem::path> scripts;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        if (e.path().extension() == ".vbs") scripts.push_back(e.path());
    std::sort(scripts.begin(), scripts.end());
    // Guards against a wrong or empty folder, with which the loop would pass without comparing
    // anything.
    ASSERT_GE(scripts.size(), 6u);
    const std::pair<const char*, platform::Locale> locales[] = {{"de-DE", platform::Locale::german()},
                                                                {"en-US", platform::Locale::english()}};
    for (const auto& path : scripts) {
        const Text script = platform::fromUtf8(readPageScript(path));
        for (const auto& [name, locale] : locales) {
            SCOPED_TRACE(path.filename().string() + " under " + name);
            platform::ScopedLocale scoped(locale);
            // Values stored under the first locale would otherwise answer the questions under the
            // second, and a cell set by the last script would show up in this one's result.
            page().Parameters.reset();
            for (Long i = 0; i < 3; ++i) cells().Value(i, false, u"alt");
            win::ClearShownDialogs();
            run(1, script);
            std::string value;
            // One line for each of the three cells, then one for each window that showed. The
            // expected file therefore also fixes which windows open and in what order, an error
            // window included.
            for (Long i = 0; i < 3; ++i) value += platform::toUtf8(cells().Value(i)) + "\n";
            for (const auto& d : win::ShownDialogs()) value += platform::toUtf8(d.request.kind) + "\n";
            std::filesystem::path expected = path;
            expected.replace_extension(std::string(".") + name + ".txt");
            if (regenerate) {
                std::cout << path.filename().string() << " [" << name << "]\n" << value;
                // The result already ends in a line feed, so it is written and later compared as
                // it is, with nothing appended or taken off.
                std::ofstream(expected, std::ios::binary) << value;
                continue;
            }
            EXPECT_EQ(value, readPageScript(expected));
        }
    }
}

}  // namespace
}  // namespace celledtest
