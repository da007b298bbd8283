#pragma once
// The whole label road through the real editor inside the label host
// control, for the cases where a host's silent series must stop or must be
// heard: on a fresh thread, the fake server answers the currencies, the
// rights, products, features, pictograms, the label store and the export's
// question; templates lie in the data folder's template folder, the PDF
// printer is the default printer and the export writes into a folder of its
// own. What left the editor is counted from outside: PDF files, JPEG files,
// "setlable" and "brindletexport" questions at the server.
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/base/conversion/Conversions.h"
#include "platform/base/text/Strings.h"
#include "platform/print/Print.h"
#include "platform/win/dialogs/Dialogs.h"
#include "src/celleditor/control/EditorParts.h"
#include "src/celleditor/control/ctlCellEdit.h"
#include "src/celleditor/model/EditorState.h"
#include "tests/celleditor/support/RoadJudges.h"
#include "tests/fakeserver/LabelStoreModule.h"
#include "tests/fakeserver/QueryModule.h"
#include "tests/hostcontrol/HostDoubles.h"
#include "vlkCellEd/kefPlugIn.h"

namespace hostcontroltest {

namespace fs = std::filesystem;
using celledtest::RoadCell;

inline constexpr char RoadEan[] = "4006381333931";

// The fixture: the real label editor behind the control's plug-in switcher,
// the outside judges at hand.
class RealEditorHostTest : public HostControlTest {
protected:
    void SetUp() override {
        HostControlTest::SetUp();
        for (const char* tool : {"pdftotext", "pdftoppm", "zbarimg", "pdfinfo"}) {
            if (printtest::findProgram(tool).empty()) SKIP_OR_FAIL(std::string(tool) + " is not installed");
        }
        com::registerClass(u"vlkCellEd", u"kefPlugIn",
                           [] { return ObjectRef(std::make_shared<vlkCellEd::kefPlugIn>()); },
                           com::Instancing::Creatable);
        vlkCellEd::testhooks::setEditorParts(
            [] { return vlkCellEd::RealEditorParts(vlkCellEd::DocumentRoads::Real); });
    }
    void TearDown() override {
        vlkCellEd::testhooks::setEditorParts(nullptr);
        registerRecordingPlugIn();
        HostControlTest::TearDown();
    }
};

// What has left the editor so far.
struct Outputs {
    size_t pdfs = 0, jpegs = 0, stores = 0, exports = 0;
    bool operator==(const Outputs&) const = default;
};
inline std::ostream& operator<<(std::ostream& out, const Outputs& o) {
    return out << o.pdfs << " PDF, " << o.jpegs << " JPEG, " << o.stores << " stored, " << o.exports << " exported";
}

// One road: the server's answers, the folders and the started control. Made
// and used on the test's fresh thread.
class Road {
public:
    // start: the fixture's started(), once the printer and folders are set.
    Road(vlk::fakeserver::RpcModule& rpc, const fs::path& folder, const std::function<Hosted()>& start)
        : rpc_(rpc), query_(rpc), store_(rpc), c_(folder / "c"), pdf_(folder / "pdf"), pictures_(folder / "bilder") {
        rpc.answerCurrencies("4");
        rpc.answer("UserLicense",
                   vlk::fakeserver::RpcReply{
                       "<10109><0>-1073741824</0></10109><10200><0>-1073741824</0></10200>"});
        rpc.answerFirstWord("brindletexport", vlk::fakeserver::RpcReply{"<ok >1</ok>"});
        templates_ = c_ / "Data" / "Veltmark" / "LABLE";
        fs::create_directories(templates_);
        fs::create_directories(pictures_);
        platform::print::PdfPrinterSettings printer;
        printer.folder = platform::fromUtf8(pdf_.string());
        EXPECT_EQ(platform::print::setPdfPrinterSettings(printer), 0);
        EXPECT_TRUE(platform::print::SetDefaultPrinter(printer.name));
        hosted_ = start();
        templateFolder_ = ask(u"GetPathByName labletemplate");
        EXPECT_FALSE(templateFolder_.empty());
    }
    ~Road() { hosted_.control->Terminate(); }
    Road(const Road&) = delete;
    Road& operator=(const Road&) = delete;

    Brindlet::vlkBrindlet& control() { return *hosted_.control; }
    // The real editor behind the control.
    vlkCellEd::ctlCellEdit& editor() {
        const ObjectRef extender = hosted_.control->CellEditor();
        return dynamic_cast<vlkCellEd::ctlCellEdit&>(*com::invoke(extender, u"Object", com::VbGet).toObject());
    }
    vlkCellEd::EditorState& state() { return editor().State(); }

    // The editor's answer to a question, as the shell asks it.
    Text ask(Text question) {
        hosted_.control->StartQuestion(question);
        return question;
    }
    // The series' refusals as "getlasterror" lists them, a line each.
    std::vector<std::string> refusals() {
        std::vector<std::string> lines;
        for (const Text& line : platform::Split(ask(u"getlasterror"), u"\r\n")) {
            if (!line.empty()) lines.push_back(platform::toUtf8(line));
        }
        return lines;
    }
    // Their text numbers, in order.
    std::vector<int> refusalNumbers() {
        std::vector<int> numbers;
        for (const std::string& line : refusals()) {
            int number = 0;
            std::from_chars(line.data(), line.data() + line.size(), number);
            numbers.push_back(number);
        }
        return numbers;
    }

    // A template of these cells (100 x 60 mm unless given) in the template
    // folder; the path the shell would send.
    Text writeTemplate(const std::string& name, const std::vector<RoadCell>& cells,
                       const std::vector<std::pair<std::string, std::string>>& pageFields = {}, int width = 100,
                       int height = 60) {
        std::ofstream(templates_ / (name + ".pld"), std::ios::binary)
            << celledtest::roadTemplate(name, cells, width, height, pageFields);
        return templatePath(name);
    }
    // A file of that content in the template folder, whatever it holds.
    Text writeFile(const std::string& name, const std::string& content) {
        std::ofstream(templates_ / (name + ".pld"), std::ios::binary) << content;
        return templatePath(name);
    }
    Text templatePath(const std::string& name) const { return templateFolder_ + u"\\" + platform::fromUtf8(name) + u".pld"; }
    fs::path templateFile(const std::string& name) const { return templates_ / (name + ".pld"); }
    static Text openQuestion(const Text& path) {
        return u"dontshowsavedlables silent reset <Label>" + path + u"</Label>";
    }

    // The server's product record of these columns; its features and
    // pictograms are none.
    void answerProduct(const std::string& ean, const std::vector<std::pair<std::string, std::string>>& columns) {
        using vlk::fakeserver::QueryModule;
        QueryModule::Table t;
        std::vector<std::string> row;
        for (const auto& [name, value] : columns) {
            t.names.push_back(name);
            row.push_back(value);
        }
        if (!row.empty()) t.rows.push_back(row);
        answerRecord(ean, t);
    }
    // A product the server has no row for (its columns only).
    void answerNoRow(const std::string& ean) {
        answerRecord(ean, {{"ean", "NameOfTradeMark", "NameOfProduct1", "CurrencyID", "VK1"}, {}, ""});
    }
    // The product every good road fills.
    void answerGoodProduct() {
        answerProduct(RoadEan,
                      {{"ean", RoadEan}, {"NameOfTradeMark", "Obsthof"}, {"NameOfProduct1", "Apfel"}, {"CurrencyID", "4"}, {"VK1", "9.99"}});
    }

    // Tries every way out: the print, the export (the dialog played into
    // the export folder when it shows) and the save under a name.
    void tryEveryOutput(const Text& name = u"Etikett") {
        ask(u"action print - lumivane");
        platform::win::ScriptUserAction(
            u"frmPictureResolution",
            platform::win::UserAction::type(u"txtPath", platform::fromUtf8(pictures_.string())));
        // A picture name of its own, so that every export is a new file.
        platform::win::ScriptUserAction(
            u"frmPictureResolution",
            platform::win::UserAction::type(u"txtPictureName", u"Etikett" + platform::CStr(++exportsTried_)));
        platform::win::ScriptUserAction(u"frmPictureResolution", platform::win::UserAction::click(u"btnOk"));
        ask(u"action exporttopicture");
        platform::win::ClearDialogScript();
        ask(u"action page save " + name);
    }

    Outputs outputs() const {
        Outputs o;
        o.pdfs = filesIn(pdf_).size();
        o.jpegs = filesIn(pictures_).size();
        for (const auto& r : rpc_.requests()) {
            const std::string q = r.question();
            if (q.starts_with("setlable ")) ++o.stores;
            if (q.starts_with("brindletexport")) ++o.exports;
        }
        return o;
    }
    // The PDF and the JPEG made last.
    fs::path lastPdf() const { return newest(pdf_); }
    fs::path lastJpeg() const { return newest(pictures_); }
    // How many export dialogs were shown so far.
    static size_t exportDialogs() {
        size_t n = 0;
        for (const auto& d : platform::win::ShownDialogs()) n += d.request.kind == u"Form:frmPictureResolution";
        return n;
    }
    static std::vector<Text> messageBoxes() {
        std::vector<Text> texts;
        for (const auto& shown : platform::win::ShownDialogs()) {
            if (shown.request.kind == u"MessageBox") texts.push_back(shown.request.text);
        }
        return texts;
    }

    vlk::fakeserver::QueryModule& query() { return query_; }
    vlk::fakeserver::LabelStoreModule& store() { return store_; }
    const fs::path& c() const { return c_; }
    const fs::path& pictures() const { return pictures_; }

private:
    void answerRecord(const std::string& ean, const vlk::fakeserver::QueryModule::Table& t) {
        using vlk::fakeserver::QueryModule;
        using vlk::fakeserver::ReplyForm;
        using vlk::fakeserver::RpcReply;
        rpc_.answer("product shtinfo cdd1 ean" + ean,
                    RpcReply{.payload = QueryModule::tableReply(t), .form = ReplyForm::Packed});
        rpc_.answer("feature fast cdd1 ean" + ean + " wgs",
                    RpcReply{.payload = QueryModule::tableReply({{"n"}, {}, ""}), .form = ReplyForm::Packed});
        QueryModule::answerPictograms(rpc_, 1, ean, {});
    }
    static std::vector<fs::path> filesIn(const fs::path& folder) {
        std::vector<fs::path> out;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(folder, ec)) {
            if (e.is_regular_file()) out.push_back(e.path());
        }
        return out;
    }
    static fs::path newest(const fs::path& folder) {
        fs::path best;
        fs::file_time_type when{};
        for (const fs::path& f : filesIn(folder)) {
            const auto t = fs::last_write_time(f);
            if (best.empty() || t > when) {
                best = f;
                when = t;
            }
        }
        return best;
    }

    vlk::fakeserver::RpcModule& rpc_;
    vlk::fakeserver::QueryModule query_;
    vlk::fakeserver::LabelStoreModule store_;
    Hosted hosted_;
    fs::path c_, templates_, pdf_, pictures_;
    Text templateFolder_;
    Long exportsTried_ = 0;
};

}  // namespace hostcontroltest
