// The label document alone: the labels of the folder (tests/fixtures/labels)
// opened, filled by their cases' commands from the server's products,
// printed and saved by a LabelDocument on its silent host, with no editor
// control and nothing shown, and judged by the folder's judges: every label
// prints and saves what its expectations say the editor does.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/text/Strings.h"
#include "platform/com/Factory.h"
#include "src/celleditor/documents/LabelDocument.h"
#include "src/celleditor/model/kefCell.h"
#include "tests/celleditor/support/CellEdTestSupport.h"
#include "tests/celleditor/support/EditorServer.h"
#include "tests/celleditor/support/FakeHost.h"
#include "tests/celleditor/support/LabelFolder.h"
#include "tests/fakeserver/QueryModule.h"
#include "tests/support/UserFolders.h"
#include "vlkGen/kefGlobal.h"

namespace celledtest {
namespace {

namespace fs = std::filesystem;

class LabelDocumentTest : public CellEdTest {
protected:
    void SetUp() override {
        CellEdTest::SetUp();
        for (const char* tool : {"pdftotext", "pdftoppm", "zbarimg"}) {
            if (printtest::findProgram(tool).empty()) SKIP_OR_FAIL(std::string(tool) + " is not installed");
        }
        ASSERT_FALSE(labelsFolder().empty());
        userFolders_.into(folder_);
        useEditorServer(server_, rpc_);
        rpc_->answerCurrencies("4");
        query_ = std::make_unique<vlk::fakeserver::QueryModule>(*rpc_);
        // The opener needs the data library's data and template folders.
        data_ = folder_ / "daten";
        fs::create_directories(data_ / "LABLE");
        vlkGen::kefGlobal().XRDataPath(platform::fromUtf8(data_.string()));
        placeLabelPictures(labelsFolder() / "pictures", data_, folder_ / "c");
        pdf_ = folder_ / "pdf";
        ASSERT_TRUE(usePdfPrinter(pdf_));
        document_ = std::make_unique<vlkCellEd::LabelDocument>();
        vlkCellEd::SilentDocumentHost& host = *document_->host();
        host.language = platform::com::CreateObject(u"vlkLngDE.clsLanguage");
        host.namedPaths = {{u"data", platform::fromUtf8(data_.string())},
                           {u"labletemplate", platform::fromUtf8((data_ / "LABLE").string())}};
        rights_->rights = kLabelRoadRights;
        FakeRightsProvider::install(rights_);
        win::ClearShownDialogs();
    }
    void TearDown() override {
        document_.reset();
        FakeRightsProvider::uninstall();
        vlkGen::kefGlobal().XRDataPath(Text());
        query_.reset();
        rpc_.reset();
        userFolders_.restore();
        CellEdTest::TearDown();
    }

    // The new PDF file of a print of the document; empty when none came.
    fs::path print() {
        const std::vector<fs::path> before = filesIn(pdf_);
        document_->print();
        return newFileIn(pdf_, before);
    }

    static inline std::unique_ptr<vlk::fakeserver::FakeServer> server_;
    std::unique_ptr<vlk::fakeserver::RpcModule> rpc_;
    std::unique_ptr<vlk::fakeserver::QueryModule> query_;
    fs::path data_, pdf_;
    std::unique_ptr<vlkCellEd::LabelDocument> document_;
    std::shared_ptr<FakeRightsProvider> rights_ = std::make_shared<FakeRightsProvider>();

private:
    RedirectedUserFolders userFolders_;
};

// Every label of the folder: the document alone builds its cells, takes the
// case's commands as the host words them to the editor (the server answering
// the case's products), prints the print and saves the file its expectations
// hold, refuses nothing and shows nothing.
TEST_F(LabelDocumentTest, EveryLabelFilledPrintsWhatTheEditorPrints) {
    const std::vector<LabelCase> cases = folderCases(labelsFolder());
    ASSERT_FALSE(cases.empty());
    for (const LabelCase& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& p : c.products) answerCaseProduct(*rpc_, *query_, p, labelsFolder() / "pictures");
        document_->open(platform::fromUtf8(caseTemplate(c, data_ / "LABLE").string()));
        EXPECT_GT(document_->PageCell().CellCount(), 0);
        EXPECT_FALSE(document_->State().LoadFailed);
        for (const std::string& q : c.questions) {
            constexpr std::string_view action = "action ";
            ASSERT_EQ(q.rfind(action, 0), 0u) << "a case asks the editor's commands: " << q;
            EXPECT_TRUE(document_->command(platform::fromUtf8(q.substr(action.size())))) << q;
        }
        const fs::path pdf = print();
        ASSERT_FALSE(pdf.empty()) << "the print made no PDF file";
        const std::vector<std::string> want = expectedSection(c.expectations, "print");
        ASSERT_FALSE(want.empty()) << "no print in " << c.expectations;
        expectFindingsAgree(want, lines(labelPrintFindings(pdf, c)));
        EXPECT_EQ(platform::toUtf8(document_->State().RefusalList()), "");
        fs::remove(pdf);

        // Saved to a file, the filled document holds what the editor saves.
        const fs::path saved = folder_ / "etiketten" / (c.name + ".pld");
        fs::create_directories(saved.parent_path());
        Text target = platform::fromUtf8(saved.string());
        bool asTemplate = false;
        document_->roads().SaveLable(target, asTemplate);
        const std::string findings = documentFindings(platform::toUtf8(platform::fromAnsi(fileText(saved))));
        EXPECT_EQ(lines(withFolderNamed(findings, folder_)), expectedSection(c.expectations, "saved file"));
    }
    EXPECT_TRUE(win::ShownDialogs().empty()) << ::testing::PrintToString(errorBoxes());
}

// A label filled again with another product, not keeping its content,
// prints what it prints filled once: each cell starts again from its
// template's source, as the editor's cells do.
TEST_F(LabelDocumentTest, AFillThatKeepsNoContentStartsFromTheTemplate) {
    for (const LabelCase& c : folderCases(labelsFolder())) {
        if (c.name != "pricetag" && c.name != "pictures") continue;
        SCOPED_TRACE(c.name);
        const LabelCase::Product other{"4000000000006",
                                       {{"ean", "4000000000006"},
                                        {"NameOfTradeMark", "Hof Winter"},
                                        {"NameOfProduct1", "Birnensaft klar"},
                                        {"CurrencyID", "4"},
                                        {"VK1", "3.15"}},
                                       {}};
        answerCaseProduct(*rpc_, *query_, other, labelsFolder() / "pictures");
        for (const auto& p : c.products) answerCaseProduct(*rpc_, *query_, p, labelsFolder() / "pictures");
        document_->open(platform::fromUtf8(caseTemplate(c, data_ / "LABLE").string()));
        EXPECT_TRUE(document_->command(u"SetPrice 3,15 EUR"));
        EXPECT_TRUE(document_->command(u"FillWithProduct 4000000000006"));
        const fs::path first = print();
        ASSERT_FALSE(first.empty()) << "the first fill's print made no PDF file: "
                                    << platform::toUtf8(document_->State().RefusalList());
        EXPECT_NE(labelPrintFindings(first, c).find("Birnensaft"), std::string::npos) << "the first fill took";
        fs::remove(first);
        for (const std::string& q : c.questions) {
            EXPECT_TRUE(document_->command(platform::fromUtf8(q.substr(std::string_view("action ").size())))) << q;
        }
        const fs::path pdf = print();
        ASSERT_FALSE(pdf.empty()) << "the print made no PDF file";
        expectFindingsAgree(expectedSection(c.expectations, "print"), lines(labelPrintFindings(pdf, c)));
        fs::remove(pdf);
    }
}

// The host's words for the page record reach the document's record; a
// price that is no number is refused and changes nothing.
TEST_F(LabelDocumentTest, TheHostsPageRecordCommandsChangeTheRecord) {
    vlkCellEd::EditorState& state = document_->State();
    state.Silent = true;
    vlkCellEd::PageRecord& page = state.PageRec;
    page.Caption = u"Old";
    struct Row {
        Text command;
        Text caption, code;
        platform::Currency price;
        std::string refusals;
    };
    const Row rows[] = {
        {u"setlablename", u"Old", u"", platform::Currency(), ""},
        {u"SetLableName New name", u"New name", u"", platform::Currency(), ""},
        {u"setcustomerproductcode C-17 rest", u"New name", u"C-17", platform::Currency(), ""},
        {u"SetPrice 1,99 XYZ", u"New name", u"C-17", platform::Currency::fromRaw(19900), ""},
        {u"setprice abc EUR", u"New name", u"C-17", platform::Currency::fromRaw(19900), "4742"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(platform::toUtf8(r.command));
        state.NewSeries();
        EXPECT_TRUE(document_->command(r.command));
        EXPECT_EQ(page.Caption, r.caption);
        EXPECT_EQ(page.Product.CustomerProductCode, r.code);
        EXPECT_EQ(page.Product.Price, r.price);
        std::string ids;
        for (const auto& refusal : state.SeriesRefusals) ids += std::to_string(refusal.TextID);
        EXPECT_EQ(ids, r.refusals);
    }
    EXPECT_NE(page.Product.CurrencyID, -1) << "an unknown currency takes the default one";
    EXPECT_TRUE(win::ShownDialogs().empty()) << ::testing::PrintToString(errorBoxes());
}

// A command that is the editor's, not the document's, is left to the editor.
TEST_F(LabelDocumentTest, TheEditorsOwnCommandsAreNotTheDocuments) {
    for (const Text command : {u"zoom+", u"page new", u"print - lumivane", u"designmode", u""}) {
        EXPECT_FALSE(document_->command(command)) << platform::toUtf8(command);
    }
}

}  // namespace
}  // namespace celledtest
