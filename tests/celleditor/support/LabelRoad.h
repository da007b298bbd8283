#pragma once
// The label road on a started editor over its real documents and dialogs
// (RealEditorParts with DocumentRoads::Real), asked as a host asks: the fake
// server answers the currencies, products, features, pictograms and the
// label store; templates are files of the test's own template folder; the
// editor prints on the PDF printer, whose pages pdftotext reads back.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/text/Strings.h"
#include "platform/win/dialogs/Dialogs.h"
#include "src/celleditor/control/EditorParts.h"
#include "src/celleditor/control/ctlCellEdit.h"
#include "src/celleditor/model/EditorState.h"
#include "tests/celleditor/support/CellEdTestSupport.h"
#include "tests/celleditor/support/EditorServer.h"
#include "tests/celleditor/support/HostedEditor.h"
#include "tests/celleditor/support/LabelFolder.h"
#include "tests/celleditor/support/RoadJudges.h"
#include "tests/fakeserver/LabelStoreModule.h"
#include "tests/fakeserver/QueryModule.h"
#include "tests/platform/print/PrintTestSupport.h"
#include "tests/support/UserFolders.h"
#include "vlkGen/kefGlobal.h"
#include "vlkGen/zofStruc.h"

namespace celledtest {

class LabelRoadTest : public CellEdTest {
protected:
    static constexpr char Ean[] = "4012345678901";

    void SetUp() override {
        CellEdTest::SetUp();
        if (printtest::findProgram("pdftotext").empty()) SKIP_OR_FAIL("pdftotext is not installed");
        userFolders_.into(folder_);
        useEditorServer(server_, rpc_);
        rpc_->answerCurrencies("4");
        query_ = std::make_unique<vlk::fakeserver::QueryModule>(*rpc_);
        store_ = std::make_unique<vlk::fakeserver::LabelStoreModule>(*rpc_);
        data_ = folder_ / "daten";
        templates_ = data_ / "LABLE";
        std::filesystem::create_directories(templates_);
        vlkGen::kefGlobal().XRDataPath(platform::fromUtf8(data_.string()));
        pdf_ = folder_ / "pdf";
        ASSERT_TRUE(usePdfPrinter(pdf_));
        rights_->rights = kLabelRoadRights;
        FakeRightsProvider::install(rights_);
        startEditor();
        win::ClearShownDialogs();
    }
    // A hosted editor of the real documents, with the test's folders.
    void startEditor() {
        const auto real = vlkCellEd::RealEditorParts(vlkCellEd::DocumentRoads::Real);
        hosted_.start(real.documents, real.dialogs);
        editor = hosted_.editor;
        ASSERT_TRUE(editor && editor->initialised());
        hosted_.host->namedPaths = {{u"data", platform::fromUtf8(data_.string())},
                                    {u"labletemplate", platform::fromUtf8(templates_.string())}};
    }
    void TearDown() override {
        editor = nullptr;
        hosted_.stop();
        FakeRightsProvider::uninstall();
        vlkGen::kefGlobal().XRDataPath(Text());
        store_.reset();
        query_.reset();
        rpc_.reset();
        userFolders_.restore();
        CellEdTest::TearDown();
    }

    // The editor's answer to a question (the question text as it comes back).
    Text ask(Text question) {
        editor->StartQuestion(question);
        return question;
    }
    // Asks each question in turn.
    void series(const std::vector<Text>& questions) {
        for (const Text& q : questions) ask(q);
    }
    vlkCellEd::PageProduct& product() { return editor->State().PageRec.Product; }
    // A field or a property of a record the server got.
    Text field(Text record, Text path) {
        platform::Long s = 0, e = 0;
        return struc_.ReadField(record, path, s, e);
    }
    Text property(Text record, Text path, const Text& name) {
        platform::Long s = 0, e = 0;
        return struc_.ReadProperty(record, path, name, s, e);
    }

    // A template file of these cells on a page of width x height
    // millimetres, in the test's template folder; its path.
    std::filesystem::path writeTemplate(const std::string& file, const std::vector<RoadCell>& cells,
                                        int width = 100, int height = 60,
                                        const std::vector<std::pair<std::string, std::string>>& pageScripts = {}) {
        const auto path = templates_ / (file + ".pld");
        std::ofstream(path, std::ios::binary) << roadTemplate(file, cells, width, height, pageScripts);
        return path;
    }
    // The host's question that opens a template, as the shell sends it.
    static Text openQuestion(const std::filesystem::path& path) {
        return u"dontshowsavedlables silent reset <Label>" + platform::fromUtf8(path.string()) + u"</Label>";
    }

    // The server's record of a product: these columns and values.
    void answerProduct(const std::vector<std::pair<std::string, std::string>>& columns, const std::string& ean = Ean) {
        answerProductQuestions(*rpc_, columns, ean);
    }

    // Prints the page on the PDF printer without a dialog; the new PDF file.
    std::filesystem::path print() {
        const auto before = pdfFiles();
        ask(u"action print - lumivane");
        const std::filesystem::path pdf = newFileIn(pdf_, before);
        if (pdf.empty()) ADD_FAILURE() << "the print made no PDF file";
        return pdf;
    }
    // The words of the printed page as pdftotext reads them, one line of the
    // page per line.
    std::string printedText() {
        const auto pdf = print();
        return pdf.empty() ? std::string() : pdfText(pdf);
    }
    std::vector<std::filesystem::path> pdfFiles() const { return filesIn(pdf_); }
    // Opens a label of the folder as the shell opens a template, the server
    // answering its case's products, and asks the case's questions.
    void openCase(const LabelCase& c) {
        const std::filesystem::path pictures = labelsFolder() / "pictures";
        for (const auto& p : c.products) answerCaseProduct(*rpc_, *query_, p, pictures);
        placeLabelPictures(pictures, data_, folder_ / "c");
        ask(openQuestion(caseTemplate(c, templates_)));
        for (const std::string& q : c.questions) ask(platform::fromUtf8(q));
    }
    // How many price windows were shown so far.
    static size_t priceWindows() {
        size_t n = 0;
        for (const auto& d : win::ShownDialogs()) n += d.request.kind == u"Form:frmPrice";
        return n;
    }

    static inline std::unique_ptr<vlk::fakeserver::FakeServer> server_;
    std::unique_ptr<vlk::fakeserver::RpcModule> rpc_;
    std::unique_ptr<vlk::fakeserver::QueryModule> query_;
    std::unique_ptr<vlk::fakeserver::LabelStoreModule> store_;
    HostedEditor hosted_;
    vlkCellEd::ctlCellEdit* editor = nullptr;
    std::filesystem::path data_, templates_, pdf_;
    std::shared_ptr<FakeRightsProvider> rights_ = std::make_shared<FakeRightsProvider>();
    vlkGen::zofStruc struc_;

private:
    RedirectedUserFolders userFolders_;
};

}  // namespace celledtest
