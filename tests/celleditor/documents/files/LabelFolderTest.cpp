// The folder of labels (tests/fixtures/labels): every label document there
// is opened as the shell opens a template, filled by the host's questions
// its case file names, printed on the PDF printer, saved to a file and to
// the server, and the saved file opened and printed again, all through the
// editor's real documents. Outside judges read the print (pdftotext -bbox,
// zbarimg, the ink of 5 mm blocks as pdftoppm rasterises the label) and
// the findings are held against the label's expectations file. A new case
// is a new document with its files, no code; VLK_REGENERATE=1 writes the
// expectations again (for review: they change only with what is printed
// and saved). The folder's README tells the files' forms.
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "platform/base/conversion/Conversions.h"
#include "platform/files/Paths.h"
#include "src/celleditor/documents/EffectLog.h"
#include "tests/celleditor/support/LabelFolder.h"
#include "tests/celleditor/support/LabelRoad.h"

namespace celledtest {
namespace {

namespace fs = std::filesystem;

class LabelFolderTest : public LabelRoadTest {
protected:
    void SetUp() override {
        LabelRoadTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        for (const char* tool : {"pdftoppm", "zbarimg"}) {
            if (printtest::findProgram(tool).empty()) SKIP_OR_FAIL(std::string(tool) + " is not installed");
        }
    }

    // Prints the page; the findings of the print and the error the host
    // reads afterwards ("e"), the PDF files gone.
    std::string printFindings(const LabelCase& c) {
        const fs::path pdf = print();
        if (pdf.empty()) return "no print\n";
        std::string out = labelPrintFindings(pdf, c);
        const std::string error = platform::toUtf8(ask(u"getlasterror"));
        if (!error.empty()) out += "e " + error + "\n";
        for (const fs::path& f : pdfFiles()) fs::remove(f);
        return out;
    }

    // The findings of one case in its sections: the print, the saved file,
    // the server's record, and whether the saved file prints the same.
    std::string run(const LabelCase& c) {
        openCase(c);
        std::string out = "print\n";
        const std::string printed = printFindings(c);
        out += printed;

        // To a file by its path, then to the server by the label's name.
        const fs::path saved = folder_ / "etiketten" / (c.name + ".pld");
        fs::create_directories(saved.parent_path());
        fs::remove(saved);
        ask(u"action page save " + platform::fromUtf8(saved.string()));
        const std::string savedError = platform::toUtf8(ask(u"getlasterror"));
        out += "saved file\n";
        if (!savedError.empty()) out += "e " + savedError + "\n";
        const std::string document = platform::toUtf8(platform::fromAnsi(fileText(saved)));
        out += document.empty() ? "no file\n" : documentFindings(document);

        const size_t before = store_->stored().size();
        ask(u"action page save " + platform::fromUtf8(c.name));
        out += "server\n";
        const std::string storedError = platform::toUtf8(ask(u"getlasterror"));
        if (!storedError.empty()) out += "e " + storedError + "\n";
        if (store_->stored().size() == before + 1) {
            Text record = platform::fromAnsi(store_->stored().back());
            for (const Text name : {u"name", u"ean", u"template", u"author", u"price", u"currencyid", u"format",
                                    u"product", u"customercode"}) {
                out += platform::toUtf8(name) + " " + platform::toUtf8(field(record, name)) + "\n";
            }
            const std::string lable = platform::toUtf8(field(record, u"lable"));
            out += documentFindings(lable) == documentFindings(document) ? "lable as the file\n"
                                                                          : "lable\n" + documentFindings(lable);
        } else {
            out += "nothing stored\n";
        }

        // The saved file, opened as the shell opens a label, prints what the
        // label printed.
        if (!document.empty()) {
            ask(u"dontshowsavedlables silent <Label>" + platform::fromUtf8(saved.string()) + u"</Label>");
            const std::string again = printFindings(c);
            out += "reopened\n";
            out += again == printed ? std::string("prints the same\n") : again;
        }
        return withFolderNamed(out, folder_);
    }
};

TEST_F(LabelFolderTest, EveryLabelPrintsAndSavesWhatItsExpectationsSay) {
    const fs::path folder = labelsFolder();
    ASSERT_FALSE(folder.empty());
    const std::vector<LabelCase> cases = folderCases(folder);
    ASSERT_FALSE(cases.empty()) << folder;
    const bool regenerate = std::getenv("VLK_REGENERATE") != nullptr;
    const char* only = std::getenv("VLK_LABEL");
    for (const LabelCase& c : cases) {
        if (only && c.name != only) continue;
        SCOPED_TRACE(c.name);
        ASSERT_GT(c.widthMm, 0) << "the document names its page's width and height";
        const std::string found = run(c);
        if (regenerate) {
            std::ofstream(c.expectations, std::ios::binary) << found;
            continue;
        }
        const std::vector<std::string> want = lines(fileText(c.expectations));
        ASSERT_FALSE(want.empty()) << "no expectations " << c.expectations << "; found:\n" << found;
        expectFindingsAgree(want, lines(found), found);
    }
    if (regenerate) GTEST_SKIP() << "wrote the expectations of " << folder;
    EXPECT_EQ(priceWindows(), 0u);
    EXPECT_TRUE(win::ShownDialogs().empty());
}

// The control itself writes the effects the documents' tests expect of the
// stand-in they run on: a template opened as the shell opens it shows the
// host and the screen the reader's effects in the reader's order (the
// control draws its rulers and page settings again on its own ways between
// them), and the host hears each status text.
TEST_F(LabelFolderTest, TheEditorShowsTheReadersEffectsInTheirOrder) {
    ASSERT_FALSE(labelsFolder().empty());
    const fs::path templ = templates_ / "text.pld";
    fs::copy_file(labelsFolder() / "text.pld", templ, fs::copy_options::overwrite_existing);
    vlkCellEd::EffectLog log;
    editor->State().Effects = &log;
    ask(openQuestion(templ));
    editor->State().Effects = nullptr;
    const std::vector<std::string> seen = log.effects();
    const std::vector<std::string> reader = {"Status(baue Seite auf ...)",
                                             "PageHidden",
                                             "CellsDeleted",
                                             "Title(Text)",
                                             "PageSetUp(1000,600)",
                                             "PageHidden",
                                             "PageCleared",
                                             "Zoom(page)",
                                             "Rulers",
                                             "PageSettings",
                                             "PageShown",
                                             "Status(bereit)"};
    size_t next = 0;
    for (const std::string& e : seen) next += next < reader.size() && e == reader[next];
    EXPECT_EQ(next, reader.size()) << "the reader's effects in order, up to "
                                   << (next < reader.size() ? reader[next] : "")
                                   << "; seen: " << ::testing::PrintToString(seen);
    EXPECT_EQ(log.named({"Status", "Box", "Dialog"}),
              (std::vector<std::string>{"Status(Daten werden gesucht ...)", "Status(baue Seite auf ...)",
                                        "Status(bereit)", "Status(bereit)"}));
    EXPECT_EQ(log.named({"CellsDeleted", "PageShown"}),
              (std::vector<std::string>{"CellsDeleted", "CellsDeleted", "PageShown"}))
        << "the page is shown once, when it is built";
}

}  // namespace
}  // namespace celledtest
