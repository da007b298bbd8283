// Label scripts from tests/fixtures/scripts, run as the editor runs them:
// through the script control with the real VBA and Product objects, a real
// page model as PageElements and a cell view as CurrCtrl, against the fake
// server. Each script's value under a locale stands beside it in
// <name>.<locale>.txt; with VLK_REGENERATE set the values are printed and
// written there instead of compared.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "platform/base/conversion/Conversions.h"
#include "platform/base/conversion/Locale.h"
#include "platform/script/Engine.h"
#include "platform/script/ScriptControl.h"
#include "src/celleditor/model/kefCell.h"
#include "src/celleditor/model/kefCellScript.h"
#include "tests/celleditor/documents/DocumentServerTest.h"
#include "tests/celleditor/documents/ScriptObjectsSupport.h"
#include "tests/celleditor/model/CellModelSupport.h"
#include "vlkCellEd/clsProduct.h"
#include "vlkCellEd/clsVBA.h"
#include "vlkGen/kefGeneric.h"
#include "vlkGen/kefPrinter.h"

namespace celledtest {
namespace {

using vlk::fakeserver::RpcReply;


// The view of the running cell: Left like every view, and its own names.
class CorpusCellView : public platform::com::Object {
public:
    // The table is a function-local static, built on the first call and shared by all views. Its
    // getters ignore the object, so every view answers Left with 120 and Index with 3.
    const platform::com::DispatchTable* dispatchTable() const noexcept override {
        static const platform::com::DispatchTable table = platform::com::dispatchTableOf<CorpusCellView>(
            u"PictureBox", {
                               {u"Left", platform::com::VbGet, [](CorpusCellView&) { return Long(120); }},
                               {u"Index", platform::com::VbGet, [](CorpusCellView&) { return Long(3); }},
                           });
        return &table;
    }
};


// Opened in binary so line ends reach the script and the comparison as they are on disk. A file
// that can't be opened gives an empty string, not an error.
std::string readWhole(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class ScriptCorpusTest : public DocumentServerTest {
protected:
    bool onDocument() const override { return true; }

    // Both answers are keyed by the product number 4001, which run() sets as InternalID. The
    // base's SetUp comes first because the answers are laid on the fake server through rpc_.
    void SetUp() override {
        DocumentServerTest::SetUp();
        setCurrencies(u"EUR", u"EUR");
        rpc_->answer("product seller normal ean4001",
                     RpcReply{.payload = scriptTestRecordSet({{"SupplierID", "S-17"},
                                                     {"InfoSeller", "Lager Nord"},
                                                     {"VK1", "14.5"},
                                                     {"CurrencyIDVK1", "4"}})});
        rpc_->answer("product owninfo ean4001 cui4711",
                     RpcReply{.payload = scriptTestRecordSet({{"OwnWWSCode", "W-88"}, {"OwnInfo", "Regal 4"}, {"OwnInfoMemo", "neu"}})});
    }

    // One run as the editor makes it; the value is Eval's result, or for a
    // script with Main the value of cell 2 afterwards.
    std::string run(const Text& script) {
        // Model, product and control are new on each call, so no value, cached server answer or
        // script error carries over from one script or locale to the next.
        vlkCellEd::kefCell model(host);
        model.prt = std::make_shared<vlkGen::kefPrinter>();
        // The editor's part: a view for every new cell.
        auto views = std::make_shared<Recorder>();
        // Connected before the first AddCell so that the recorder sees the new cells too.
        model.events().connect(views);
        for (int i = 0; i < 3; ++i) {
            Text name;
            model.AddCell(model.Create(vlkCellEd::idBarCode, {}, 100, 200 + i * 200, 300, 150, name, {}), false, false);
        }
        // Known starting values: cell 0 holds a barcode number and cell 2 "alt". A script whose
        // Main never writes to cell 2 therefore yields "alt". Cell 1 stays as AddCell left it.
        model.Value(0, false, u"4001234567890");
        model.Value(2, false, u"alt");

        auto vba = std::make_shared<vlkCellEd::clsVBA>();
        auto product = std::make_shared<vlkCellEd::clsProduct>();
        product->DataProvider(std::make_shared<ScriptTestProductData>(docs().generic()));
        product->InternalID = 4001;
        product->Caption = u"Apfel Elstar";
        // Currency counts in ten-thousandths, so raw 129900 is 12.99.
        product->DBPrice = platform::Currency::fromRaw(129900);
        // The same id the seller answer carries in CurrencyIDVK1.
        product->DBPriceCurrency = 4;
        product->ProductGroup = u"Obst";
        product->ProductName1 = u"Apfel";
        product->ProductName2 = u"Elstar";
        product->ProductColor = u"rot";
        product->Brand = u"Bio";

        platform::script::ScriptControl control;
        // Caps the steps a script may take, so one that loops forever ends in an error instead of
        // hanging the test.
        control.MaxSteps(10000);
        control.Reset();
        control.AllowUI(true);
        control.UseSafeSubset(true);
        control.Language(u"VBScript");
        // The last argument decides whether scripts may use an object's members without its name.
        // It is true for PageElements, CurrCtrl and Product, while VBA's members need the VBA
        // prefix.
        control.AddObject(u"PageElements", std::make_shared<vlkCellEd::kefCellScript>(model), true);
        control.AddObject(u"CurrCtrl", std::make_shared<CorpusCellView>(), true);
        control.AddObject(u"VBA", vba, false);
        control.AddObject(u"Product", product, true);
        try {
            // The search runs over the lower-cased text, so "Sub MAIN()" counts too, but "Main ()"
            // with a blank does not. A script without a match goes to Eval as one expression.
            if (platform::LCase(script).find(u"main()") != Text::npos) {
                control.AddCode(script);
                control.Run(u"Main");
                return platform::toUtf8(model.Value(2));
            }
            // CStr writes the result by the current locale, so 12.5 becomes "12,5" under de-DE and
            // "12.5" under en-US. The caller must have set the locale before run().
            return platform::toUtf8(platform::CStr(control.Eval(script)));
        } catch (const platform::Error&) {
            // The details come from the control, not from the caught exception. A failing script
            // thus gets an ordinary text value, with number and line, that can stand in its
            // expected file.
            const auto& err = control.Error();
            return "error " + std::to_string(err.Number()) + " line " + std::to_string(err.Line()) + ": " +
                   platform::toUtf8(err.Description());
        }
    }
};

TEST_F(ScriptCorpusTest, EveryScriptGivesItsValueUnderEachLocale) {
    // VLK_FIXTURES must be set: the path is built straight from what getenv returns.
    const std::filesystem::path folder = std::filesystem::path(std::getenv("VLK_FIXTURES")) / "scripts";
    const bool regenerate = std::getenv("VLK_REGENERATE") != nullptr;
    std::vector<std::filesystem::path> scripts;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        if (e.path().extension() == ".vbs") scripts.push_back(e.path());
    // The directory iterator promises no order; sorting keeps the printed values and the failures
    // in the same order everywhere.
    std::sort(scripts.begin(), scripts.end());
    // Without this floor a wrong or empty folder would let the loop below pass without running a
    // script.
    ASSERT_GE(scripts.size(), 10u);
    const std::pair<const char*, platform::Locale> locales[] = {{"de-DE", platform::Locale::german()},
                                                                {"en-US", platform::Locale::english()}};
    for (const auto& path : scripts) {
        const Text script = platform::fromUtf8(readWhole(path));
        for (const auto& [name, locale] : locales) {
            // Covers the script's run and the conversion of its result, and ends with each pass.
            platform::ScopedLocale scoped(locale);
            const std::string value = run(script);
            std::filesystem::path expected = path;
            // Only the last extension is exchanged: "a.vbs" becomes "a.de-DE.txt".
            expected.replace_extension(std::string(".") + name + ".txt");
            if (regenerate) {
                std::cout << path.filename().string() << " [" << name << "] " << value << "\n";
                std::ofstream(expected, std::ios::binary) << value << "\n";
                continue;
            }
            std::string want = readWhole(expected);
            // Takes off just the one line end that regenerating appends, so a value that itself
            // ends in a line feed still compares in full. A missing file reads as empty and fails
            // for any script whose value isn't empty.
            if (!want.empty() && want.back() == '\n') want.pop_back();
            EXPECT_EQ(value, want) << path.filename().string() << " under " << name;
        }
    }
    // No script showed a box or an error report.
    EXPECT_TRUE(win::ShownDialogs().empty());
}

}  // namespace
}  // namespace celledtest
