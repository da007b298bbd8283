// The command object's label members through the real label host control
// and the real editor behind it: the series the shell sends ends by asking
// the editor for its refusals; a refused step makes Fill answer "-1" and
// leaves Create's label unstored ("-1"), and each refusal's text goes to the
// shell's debug log. The server's label store counts what was stored.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "src/common/modDebugger.h"
#include "src/shell/main/vlkJUXCMD.h"
#include "src/shell/startup/ShellMainWindow.h"
#include "tests/hostcontrol/RoadWhole.h"

namespace hostcontroltest {
namespace {

const std::vector<RoadCell> Cells = {
    {50, 50, 950, 150, "= NameOfTradeMark NameOfProduct1", "", "Name"},
    {50, 170, 480, 270, "= currency data price format * cur1", "", "Preis"},
    {50, 290, 480, 400, "= Features01", "FeatureTxt", "Merkmale"},
    {520, 170, 950, 520, "ean", "", "Code", "", "", 3, celledtest::barcodeValue("")},
};

// The shell's main window around the label control.
struct RoadMainWindow : JUX::IShellMainWindow {
    ObjectRef brindlet;
    void Load() override {}
    void Show() override {}
    Long hWnd() override { return 0; }
    void HideMeFromTaskMan(bool) override {}
    void ForceShowMainWindow() override {}
    Text SessionID() override { return u"session1"; }
    void RemoveTrayIcon() override {}
    void PrepareUnload() override {}
    void GoHome() override {}
    bool BrindletLoaded() override { return true; }
    bool BrindletVisible() override { return true; }
    ObjectRef Brindlet() override { return brindlet; }
};

// The shell's debug log, switched on into one file.
struct DebugLog : vlk::common::ShellDebugSettings {
    Text file;
    bool ProcedureTrace() override { return false; }
    bool DebugMode() override { return true; }
    Text DebugLogFile() override { return file; }
};

class LabelSeriesRoadTest : public RealEditorHostTest {
protected:
    void TearDown() override {
        JUX::setMainWindowFactory({});
        JUX::testing::resetMainForm();
        vlk::common::useShellDebugSettings({});
        RealEditorHostTest::TearDown();
    }
};

TEST_F(LabelSeriesRoadTest, ARefusedStepIsHeardAsTheMembersAnswerAndInTheLog) {
    struct Case {
        const char* name;
        Text list;             // the page's label parameters, without the template
        bool create;           // Create, else Fill
        std::string answer;    // "id": a scrambled stored id
        std::vector<std::string> logged;  // text numbers in the log, in order
    };
    const Text features = u"<FeatureTxt ><Item >Bio</Item></FeatureTxt>";
    const Case cases[] = {
        {"a product the server knows", u"Apfel|||Gut.pld|||4006381333931|||2,49|||EUR||||||" + features, true, "id", {}},
        {"the same, filled only", u"Apfel|||Gut.pld|||4006381333931|||2,49|||EUR||||||" + features, false, "1", {}},
        {"a product the server has no row for", u"Apfel|||Gut.pld|||4000000000006|||2,49|||EUR||||||" + features, true,
         "-1", {"4762", "4762"}},
        {"the same, filled only", u"Apfel|||Gut.pld|||4000000000006|||2,49|||EUR||||||" + features, false, "-1",
         {"4762"}},
        {"a negative price", u"Apfel|||Gut.pld|||4006381333931|||-5|||EUR||||||" + features, true, "-1",
         {"4767", "4764"}},
        {"an empty template file", u"Apfel|||Leer.pld|||4006381333931|||2,49|||EUR||||||" + features, true, "-1",
         {"4708", "4751"}},
        {"the same, filled only", u"Apfel|||Leer.pld|||4006381333931|||2,49|||EUR||||||" + features, false, "-1",
         {"4708"}},
    };
    onFreshThread([&] {
        Road road(rpc(), folder(), [] { return started(); });
        road.answerGoodProduct();
        road.answerNoRow("4000000000006");
        road.writeTemplate("Gut", Cells);
        road.writeFile("Leer", "");
        auto window = std::make_shared<RoadMainWindow>();
        window->brindlet = road.control().shared_from_this();
        JUX::setMainWindowFactory([window] { return window; });
        ASSERT_TRUE(JUX::LoadMainForm());
        auto commands = std::make_shared<JUX::vlkJUXCMD>();
        // The shell's configuration, made with the command object, names
        // the log's switches; this test switches it on into its own file.
        auto log = std::make_shared<DebugLog>();
        log->file = platform::fromUtf8((folder() / "jux.log").string());
        vlk::common::useShellDebugSettings(log);
        const auto logText = [&] {
            std::ifstream in(folder() / "jux.log", std::ios::binary);
            std::ostringstream text;
            text << in.rdbuf();
            return text.str();
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            const std::string before = logText();
            const size_t stored = road.store().stored().size();
            const Text answer = c.create ? commands->CreateBrindletLabel(c.list) : commands->FillBrindletLabel(c.list);
            if (c.answer == "id") {
                EXPECT_EQ(JUX::vlkJUXCMD::Decrypt(answer), u"4712");
                EXPECT_EQ(road.store().stored().size(), stored + 1);
            } else {
                EXPECT_EQ(platform::toUtf8(answer), c.answer);
                EXPECT_EQ(road.store().stored().size(), stored) << "nothing stored";
            }
            // Each refusal of the series is one error line of the log.
            const std::string added = logText().substr(before.size());
            std::vector<std::string> numbers;
            const std::string mark = "the label editor refused a step: ";
            for (size_t at = added.find(mark); at != std::string::npos; at = added.find(mark, at + 1)) {
                numbers.push_back(added.substr(at + mark.size(), 4));
            }
            EXPECT_EQ(numbers, c.logged) << added;
        }
        EXPECT_TRUE(Road::messageBoxes().empty()) << platform::toUtf8(Road::messageBoxes().front());
    });
}

}  // namespace
}  // namespace hostcontroltest
