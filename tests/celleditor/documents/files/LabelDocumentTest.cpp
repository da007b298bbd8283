// The label document alone: the labels of the folder (tests/fixtures/labels)
// opened and printed by a LabelDocument on its silent host, with no editor
// control and nothing shown, and judged by the folder's judges. A label the
// host only opens prints what its expectations say the editor prints.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/text/Strings.h"
#include "platform/com/Factory.h"
#include "src/celleditor/documents/LabelDocument.h"
#include "src/celleditor/model/kefCell.h"
#include "tests/celleditor/support/CellEdTestSupport.h"
#include "tests/celleditor/support/EditorServer.h"
#include "tests/celleditor/support/LabelFolder.h"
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
        win::ClearShownDialogs();
    }
    void TearDown() override {
        document_.reset();
        vlkGen::kefGlobal().XRDataPath(Text());
        rpc_.reset();
        userFolders_.restore();
        CellEdTest::TearDown();
    }

    // The new PDF file of a print of the document; empty when none came.
    fs::path print() {
        std::vector<fs::path> before;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(pdf_, ec)) before.push_back(e.path());
        document_->print();
        for (const auto& e : fs::directory_iterator(pdf_, ec)) {
            if (std::find(before.begin(), before.end(), e.path()) == before.end()) return e.path();
        }
        return {};
    }

    static inline std::unique_ptr<vlk::fakeserver::FakeServer> server_;
    std::unique_ptr<vlk::fakeserver::RpcModule> rpc_;
    fs::path data_, pdf_;
    std::unique_ptr<vlkCellEd::LabelDocument> document_;

private:
    RedirectedUserFolders userFolders_;
};

// Every label of the folder whose host only opens it: the document alone
// builds its cells and prints the print its expectations hold, refuses
// nothing and shows nothing.
TEST_F(LabelDocumentTest, AnOpenedLabelPrintsWhatTheEditorPrints) {
    size_t judged = 0;
    for (const LabelCase& c : folderCases(labelsFolder())) {
        if (!c.questions.empty() || !c.products.empty()) continue;
        SCOPED_TRACE(c.name);
        document_->open(platform::fromUtf8(c.document.string()));
        EXPECT_GT(document_->PageCell().CellCount(), 0);
        EXPECT_FALSE(document_->State().LoadFailed);
        const fs::path pdf = print();
        ASSERT_FALSE(pdf.empty()) << "the print made no PDF file";
        const std::vector<std::string> got = lines(labelPrintFindings(pdf, c));
        const std::vector<std::string> want = expectedSection(c.expectations, "print");
        ASSERT_FALSE(want.empty()) << "no print in " << c.expectations;
        EXPECT_EQ(got.size(), want.size());
        for (size_t k = 0; k < std::min(got.size(), want.size()); ++k) {
            EXPECT_TRUE(findingsAgree(want[k], got[k]))
                << "finding " << k + 1 << "\n  expected: " << want[k] << "\n  found:    " << got[k];
        }
        EXPECT_EQ(platform::toUtf8(document_->State().RefusalList()), "");
        fs::remove(pdf);
        ++judged;
    }
    EXPECT_GE(judged, 5u) << "the folder's labels that are only opened";
    EXPECT_TRUE(win::ShownDialogs().empty()) << ::testing::PrintToString(errorBoxes());
}

}  // namespace
}  // namespace celledtest
