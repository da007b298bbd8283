// The picture export and the preview on the fake editor control: the export
// dialog played by the scripted user, the JPEG read back through an imaging
// control, the server's "brindletexport" from the fake RPC endpoint.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/files/Files.h"
#include "platform/forms/controls/ImagingControl.h"
#include "platform/forms/controls/PictureBox.h"
#include "platform/gdi/Gdi.h"
#include "platform/win/Constants.h"
#include "platform/win/Testing.h"
#include "platform/win/dialogs/Dialogs.h"
#include "src/celleditor/dialogs/export/frmVorschau.h"
#include "tests/celleditor/documents/DocumentServerTest.h"
#include "vlkGen/kefPrinter.h"

namespace celledtest {
namespace {

using platform::forms::vbChecked;
using win::UserAction;

constexpr char16_t ExportDialog[] = u"frmPictureResolution";
constexpr char16_t WhiteCanvas[] = u"Hintergrund wei\u00DF";
constexpr char16_t BlackCanvas[] = u"Hintergrund Schwarz";
constexpr char16_t Squeeze[] = u"an Seitenverh\u00E4ltnis anpassen";

// A saved picture read back: its size and the brightness of its pixels.
struct ReadBack {
    explicit ReadBack(const std::string& path) {
        reader->Load();
        reader->LEAD1.LoadFile(platform::fromUtf8(path));
        width = reader->LEAD1.BitmapWidth();
        height = reader->LEAD1.BitmapHeight();
    }
    // 0 (black) to 255 (white): the mean of the three channels.
    int brightness(int x, int y) {
        const auto c = platform::gdi::GetPixel(reader->LEAD1.GetBitmapDC(), x, y);
        return int((c & 0xFF) + ((c >> 8) & 0xFF) + ((c >> 16) & 0xFF)) / 3;
    }
    std::shared_ptr<vlkCellEd::frmVorschau> reader = std::make_shared<vlkCellEd::frmVorschau>();
    Long width = 0, height = 0;
};

class PictureExportTest : public DocumentServerTest {
protected:
    bool onDocument() const override { return true; }

    void SetUp() override {
        DocumentServerTest::SetUp();
        win::testing::ResetWindowSystem();
        setProduct({{u"EAN", u"4006381333931"}, {u"NameOfTradeMark", u"Name"}, {u"NameOfProduct1", u""}});
        page().Width = 1000;
        page().Height = 500;
        out = folder_ / "bilder";
        std::filesystem::create_directories(out);
        rpc_->answerFirstWord("brindletexport", vlk::fakeserver::RpcReply{"<ok >1</ok>"});
        docs().recordPrinted = [this](const Text&) { ++printed; };
        ownContext_ = printer()->myHDC;
    }
    void TearDown() override {
        platform::files::clearSimulatedRefusals();
        realDocument.reset();
        editor.reset();
        win::testing::ResetWindowSystem();
        DocumentServerTest::TearDown();
    }

    // Plays the export dialog: the folder, a ratio and a background; then
    // whatever else the test queued, and "exportieren".
    void exportWith(const Text& ratio, const Text& option, const std::vector<UserAction>& more = {}) {
        win::ScriptUserAction(ExportDialog, UserAction::type(u"txtPath", platform::fromUtf8(out.string())));
        if (ratio != u"original") {
            win::ScriptUserAction(ExportDialog, UserAction::choose(u"cmbAspectRatio", ratio));
            win::ScriptUserAction(ExportDialog, UserAction::choose(u"cmbOptions", option));
        }
        for (const UserAction& a : more) win::ScriptUserAction(ExportDialog, a);
        win::ScriptUserAction(ExportDialog, UserAction::click(u"btnOk"));
        docs().PrintToPictureFile();
        EXPECT_EQ(win::PendingUserActions(ExportDialog), 0);
    }
    std::string picture(const char* name = "Name.jpg") const { return (out / name).string(); }
    size_t exportsAsked() { return asked("brindletexport 4006381333931"); }
    // The message boxes shown, as "caption: text".
    static std::vector<std::string> boxes() {
        std::vector<std::string> shown;
        for (const auto& d : win::ShownDialogs())
            if (d.request.kind == u"MessageBox")
                shown.push_back(platform::toUtf8(d.request.caption + u": " + d.request.text));
        return shown;
    }
    void expectContextGivenBack() {
        // The printer's own context again: the document's printer's, none
        // on the editor's stand-in.
        const auto printer = this->printer();
        EXPECT_FALSE(printer->LentContext());
        EXPECT_EQ(printer->myHDC, ownContext_);
        EXPECT_FALSE(printer->isBitMap());
    }

    std::filesystem::path out;
    Long ownContext_ = 0;
    int printed = 0;
};

TEST_F(PictureExportTest, TheLongerSideBecomes2180Pixels) {
    exportWith(u"original", {});
    ReadBack jpeg(picture());
    EXPECT_EQ(jpeg.width, 2180);
    EXPECT_EQ(jpeg.height, 1090);
    EXPECT_GT(jpeg.brightness(5, 5), 240) << "the white page";
    EXPECT_EQ(printed, 1);
    EXPECT_EQ(exportsAsked(), 1u);
    EXPECT_EQ(boxes(), std::vector<std::string>{"Bild erfolgreich exportiert: Das Bild \"Name.jpg\" wurde in \"" +
                                                out.string() + "\" erfolgreich exportiert."});
    expectContextGivenBack();
}

TEST_F(PictureExportTest, OnlyAProductNumberReachesTheServer) {
    struct Case {
        Text ean;
        std::string sent;
    } cases[] = {{u"@4006381", "brindletexport @4006381"},
                 {u"4006381 ean1 wgs", "brindletexport "},
                 {u"123456789012345", "brindletexport "}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sent);
        setProduct({{u"EAN", c.ean}, {u"NameOfTradeMark", u"Name"}, {u"NameOfProduct1", u""}});
        const size_t before = asked(c.sent);
        exportWith(u"original", {});
        EXPECT_EQ(asked(c.sent), before + 1);
    }
}

TEST_F(PictureExportTest, FittingToTheRatio) {
    struct Case {
        const char16_t* option;
        const char* name;
        Long width, height;
    } cases[] = {
        {WhiteCanvas, "white", 2180, 1226},
        {BlackCanvas, "black", 2180, 1226},
        {Squeeze, "squeezed", 1938, 1090},
    };
    addCell(vlkCellEd::idLine, 0, 0, 1000, 10);
    for (const Case& c : cases) {
        setProduct({{u"EAN", u"4006381333931"}, {u"NameOfTradeMark", platform::fromUtf8(c.name)}});
        exportWith(u"16:9", c.option);
        ReadBack jpeg(picture((std::string(c.name) + ".jpg").c_str()));
        EXPECT_EQ(jpeg.width, c.width) << c.name;
        EXPECT_EQ(jpeg.height, c.height) << c.name;
    }
    // The page lies centred on the canvas: from row 68 to row 1157.
    ReadBack black(picture("black.jpg"));
    for (const auto& [row, bright] : {std::pair{60, false}, {66, false}, {69, true}, {600, true}, {1156, true},
                                      {1159, false}, {1220, false}}) {
        EXPECT_EQ(black.brightness(1000, row) > 128, bright) << "row " << row;
    }
    // On the white canvas the line across the page's top lies 68 rows
    // lower than on the page alone.
    setProduct({{u"EAN", u"4006381333931"}, {u"NameOfTradeMark", u"plain"}});
    exportWith(u"original", {});
    ReadBack plain(picture("plain.jpg"));
    ReadBack white(picture("white.jpg"));
    const auto firstDark = [](ReadBack& jpeg) {
        for (int row = 0; row < 200; ++row)
            if (jpeg.brightness(1090, row) < 128) return row;
        return -1;
    };
    ASSERT_GE(firstDark(plain), 0);
    EXPECT_EQ(firstDark(white), firstDark(plain) + 68);
    EXPECT_GT(white.brightness(1090, 10), 240);
    EXPECT_EQ(exportsAsked(), 4u);
}

TEST_F(PictureExportTest, APortraitPageIsTurnedThenSized) {
    page().Width = 500;
    page().Height = 1000;
    state().Portrait = true;
    exportWith(u"16:9", Squeeze,
               {UserAction::tick(u"chkRotate"), UserAction::choose(u"cmbResolution", u"benutzerdefiniert"),
                UserAction::type(u"txtResX", u"1920")});
    ReadBack jpeg(picture());
    EXPECT_EQ(jpeg.width, 1920);
    EXPECT_EQ(jpeg.height, 1080);
    EXPECT_EQ(exportsAsked(), 1u);
}

TEST_F(PictureExportTest, TheNameIsCleanedAndKeptInTheFolder) {
    setProduct({{u"EAN", u"4006381333931"}, {u"NameOfTradeMark", u"A/B:C?"}, {u"NameOfProduct1", u""}});
    exportWith(u"original", {});
    EXPECT_TRUE(std::filesystem::exists(picture("ABC.jpg")));
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(out)) names.push_back(e.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"ABC.jpg"});
}

TEST_F(PictureExportTest, ACancelledDialogExportsNothing) {
    win::ScriptUserAction(ExportDialog, UserAction::type(u"txtPath", platform::fromUtf8(out.string())));
    win::ScriptUserAction(ExportDialog, UserAction::click(u"btnCancel"));
    docs().PrintToPictureFile();
    EXPECT_TRUE(std::filesystem::is_empty(out));
    EXPECT_EQ(printed, 0);
    EXPECT_EQ(exportsAsked(), 0u);
    EXPECT_TRUE(boxes().empty()) << boxes().front();
}

TEST_F(PictureExportTest, AFailedSaveIsToldAndNotReported) {
    platform::files::simulateRefusal(platform::fromUtf8(out.string()), 5);
    exportWith(u"original", {});
    EXPECT_EQ(printed, 1);
    EXPECT_EQ(exportsAsked(), 0u);
    std::vector<win::ShownDialog> shown;
    for (const auto& d : win::ShownDialogs())
        if (d.request.kind == u"MessageBox") shown.push_back(d);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].request.caption, u"Bild-Export fehlgeschlagen");
    EXPECT_EQ(shown[0].request.style & 0xF0, win::MB_ICONERROR);
    EXPECT_EQ(platform::toUtf8(shown[0].request.text),
              "Das Bild \"Name.jpg\" konnte nicht in \"" + out.string() +
                  "\" gespeichert werden.\r\nFehler 70: Permission denied");
    expectContextGivenBack();
}

TEST_F(PictureExportTest, APageWithoutExtentExportsNothing) {
    page().Height = 0;
    exportWith(u"original", {});
    EXPECT_EQ(printed, 0);
    EXPECT_TRUE(std::filesystem::is_empty(out));
    EXPECT_EQ(exportsAsked(), 0u);
    EXPECT_EQ(boxes(), std::vector<std::string>{"Bild-Export fehlgeschlagen: Das Bild \"Name.jpg\" konnte nicht in \"" +
                                                out.string() +
                                                "\" gespeichert werden.\r\nDie Seite hat keine Breite oder H\xC3\xB6he."});
}

// The preview, sized as the editor's page view.
class PreviewTest : public PictureExportTest {
protected:
    bool onDocument() const override { return false; }
};

TEST_F(PreviewTest, ThePreviewAsksForThePrinterFirstAndKeepsItsWindow) {
    editor->pageViewWidth = 400;
    editor->pageViewHeight = 300;
    win::ScriptDialogAnswer(u"PrintDlg", {win::IDCANCEL, {}});
    docs().preView();
    const auto window = docs().previewWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_FALSE(win::ShownDialogs().empty());
    EXPECT_EQ(win::ShownDialogs()[0].request.kind, u"PrintDlg");
    EXPECT_EQ(printed, 0) << "cancelled: the picture stays empty";
    EXPECT_TRUE(window->Visible());
    EXPECT_EQ(window->ScaleWidth(), 480);
    EXPECT_EQ(window->ScaleHeight(), 350);
    EXPECT_EQ(window->picPreview.Left(), 10);
    EXPECT_EQ(window->picPreview.Top(), 10);
    EXPECT_EQ(window->picPreview.Width(), 460);
    EXPECT_EQ(window->picPreview.Height(), 300);
    EXPECT_TRUE(window->picPreview.AutoRedraw());
    expectContextGivenBack();

    // The next preview draws into the same window at the new view's size.
    editor->pageViewWidth = 200;
    editor->pageViewHeight = 100;
    win::ScriptDialogAnswer(u"PrintDlg", {win::IDOK, {}});
    docs().preView();
    EXPECT_EQ(docs().previewWindow(), window);
    EXPECT_EQ(printed, 1);
    EXPECT_EQ(window->ScaleWidth(), 280);
    EXPECT_EQ(window->ScaleHeight(), 150);
    expectContextGivenBack();
    window->Unload();
}

}  // namespace
}  // namespace celledtest
