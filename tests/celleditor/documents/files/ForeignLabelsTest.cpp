// Foreign label documents (tests/fixtures/foreign): documents of other
// writers and versions, with page and cell fields, properties and kinds the
// editor's model has no name for. Each is opened as the shell opens a
// template on the editor's real documents and written out again by every
// road that needs no screen: to a file by its path, to the server's label
// store, and to the print list. What is written is held byte for byte
// against the document's reference; a change of a single byte is a change
// of what the editor keeps of a document it did not make, and must be
// reviewed as such. A new case is a new document, no code;
// VLK_REGENERATE=1 writes the references again, VLK_LABEL=<name> runs one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/base/conversion/Conversions.h"
#include "platform/base/conversion/DateTime.h"
#include "src/gen/printing/modules/CellRecord.h"
#include "tests/celleditor/support/LabelFolder.h"
#include "tests/celleditor/support/LabelRoad.h"
#include "vlkCellEd/OutsideClasses.h"

namespace celledtest {
namespace {

namespace fs = std::filesystem;

std::string fileBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The first place two texts differ, with a little of each around it.
std::string firstDifference(const std::string& want, const std::string& got) {
    const auto [w, g] = std::mismatch(want.begin(), want.end(), got.begin(), got.end());
    const size_t at = size_t(w - want.begin());
    const size_t from = at < 60 ? 0 : at - 60;
    return "first difference at byte " + std::to_string(at) + "\n  expected: " + want.substr(from, 140) +
           "\n  written:  " + got.substr(from, 140);
}

// The print list the editor makes: keeps each entry's call and record.
struct ListEntries {
    std::vector<std::string> calls;
    std::vector<Text> records;
};
class KeepingPrintList : public platform::com::Object, public vlkCellEd::IPrintList {
public:
    explicit KeepingPrintList(std::shared_ptr<ListEntries> entries) : entries_(std::move(entries)) {}
    Text Add(Text& ioRecord, const Text& iCaption, const Text&, platform::Long iFirst, platform::Long iSecond,
             const Text& iTemplateFileName, Text& ioJobWord) override {
        entries_->calls.push_back("Add(" + platform::toAnsi(iCaption) + "," + std::to_string(iFirst) + "," +
                                  std::to_string(iSecond) + "," + platform::toAnsi(iTemplateFileName) + "," +
                                  platform::toAnsi(ioJobWord) + ")");
        entries_->records.push_back(ioRecord);
        return Text();
    }
    void Count(platform::Long, platform::Long& oCount) override { oCount = platform::Long(entries_->records.size()); }
    void TemplateFolder(const Text&) override {}
    void Terminate() override {}

private:
    std::shared_ptr<ListEntries> entries_;
};

// The properties the renderer and its drawers read of a cell's value, and
// of the entry that places it.
constexpr platform::TextView ValueProperties[] = {
    u"Type",    u"BorderStyle", u"devborders", u"fontname",  u"fontsize", u"center",    u"wordwrap",
    u"bold",    u"insert",      u"source",     u"X1",        u"DX",       u"Stretch",   u"FixRatio",
    u"Align",   u"TranspColor", u"BCode",      u"FontSpace", u"color",    u"thickness", u"style",
    u"rounded", u"filled",      u"SIZE",       u"Name",      u"Angle",    u"FillMode",  u"nothing here"};
constexpr platform::TextView Placements[] = {u"x1",       u"y1",     u"x2",       u"y2",
                                             u"REPEATER", u"Border", u"maximize", u"noreplace"};

// A page's cells as the renderer reads them once, held at every level
// against what the record codec reads of that level's own text: the value,
// its properties, the sub-cells it finds by their numbers and their
// entries' properties.
void readsAsTheCodec(const vlkGen::detail::RenderCell& cell, platform::TextView text, const std::string& where) {
    namespace d = vlkGen::detail;
    EXPECT_TRUE(cell.text() == text) << where;
    EXPECT_EQ(platform::toUtf8(cell.value()), platform::toUtf8(d::CellValue(text))) << where;
    for (const platform::TextView name : ValueProperties) {
        EXPECT_EQ(platform::toUtf8(cell.property(name)), platform::toUtf8(d::CellProperty(text, name)))
            << where << " " << platform::toUtf8(name);
    }
    EXPECT_FALSE(cell.cut()) << where;
    size_t found = 0;
    for (;; ++found) {
        const d::SubCellEntry entry = d::FindSubCell(text, platform::Long(found));
        if (entry.inner.empty() || found >= cell.cells().size()) break;
        const d::RenderCell& sub = cell.cells()[found];
        const std::string at = where + "/" + std::to_string(found);
        for (const platform::TextView name : Placements) {
            EXPECT_EQ(platform::toUtf8(sub.placement(name)), platform::toUtf8(entry.property(name)))
                << at << " " << platform::toUtf8(name);
        }
        readsAsTheCodec(sub, entry.inner, at);
    }
    EXPECT_EQ(found, cell.cells().size()) << where;
}

class ForeignLabelsTest : public LabelRoadTest {
protected:
    void SetUp() override {
        LabelRoadTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        vlkCellEd::RegisterOutsideClass(vlkCellEd::IID_PrintList, [entries = list_] {
            return platform::ObjectRef(std::make_shared<KeepingPrintList>(entries));
        });
    }

    // A new editor for each document: it makes its print list when it
    // starts, and nothing of one document's page reaches the next.
    void restartEditor() {
        editor = nullptr;
        hosted_.stop();
        startEditor();
    }

    // The editor's last error, in the stored files' code page.
    std::string lastError() { return platform::toAnsi(ask(u"getlasterror")); }

    // Everything the editor writes of one document, in sections: what the
    // open left as the last error, then the file, the server's record and
    // the print list's record, each after the error its road left.
    std::string written(const fs::path& document, const std::string& name) {
        // The date of the change is the clock's: one fixed day for all.
        platform::ScopedClock clock(platform::Date(46000.5));
        restartEditor();
        const fs::path templ = templates_ / (name + ".pld");
        fs::copy_file(document, templ, fs::copy_options::overwrite_existing);
        ask(openQuestion(templ));
        std::string out = "== opened: " + lastError() + "\n";

        const fs::path saved = folder_ / "etiketten" / (name + ".pld");
        fs::create_directories(saved.parent_path());
        fs::remove(saved);
        ask(u"action page save " + platform::fromUtf8(saved.string()));
        out += "== file: " + lastError() + "\n" + fileBytes(saved) + "\n";

        const size_t stored = store_->stored().size();
        ask(u"action page save " + platform::fromUtf8(name));
        out += "== server: " + lastError() + "\n";
        if (store_->stored().size() > stored) out += store_->stored().back() + "\n";

        list_->calls.clear();
        list_->records.clear();
        ask(u"action print printlist 7");
        out += "== print list: " + lastError() + "\n";
        for (size_t k = 0; k < list_->records.size(); ++k) {
            out += list_->calls[k] + "\n" + platform::toAnsi(list_->records[k]) + "\n";
        }

        return withFolderNamed(out, folder_);
    }

    // The record of each label of the folder as the print list gets it,
    // filled as its case says.
    std::vector<std::pair<std::string, Text>> folderRecords() {
        std::vector<std::pair<std::string, Text>> out;
        for (const LabelCase& c : folderCases(labelsFolder())) {
            restartEditor();
            openCase(c);
            list_->records.clear();
            ask(u"action print printlist 7");
            for (const Text& record : list_->records) out.emplace_back(c.name, record);
        }
        return out;
    }

    std::shared_ptr<ListEntries> list_ = std::make_shared<ListEntries>();
};

TEST_F(ForeignLabelsTest, EveryForeignDocumentIsWrittenByteForByteAsItsReference) {
    const char* fixtures = std::getenv("VLK_FIXTURES");
    ASSERT_NE(fixtures, nullptr);
    const fs::path folder = fs::path(fixtures) / "foreign";
    std::vector<fs::path> documents;
    for (const auto& e : fs::directory_iterator(folder)) {
        if (e.path().extension() == ".pld") documents.push_back(e.path());
    }
    std::sort(documents.begin(), documents.end());
    ASSERT_FALSE(documents.empty()) << folder;
    const bool regenerate = std::getenv("VLK_REGENERATE") != nullptr;
    const char* only = std::getenv("VLK_LABEL");
    for (const fs::path& document : documents) {
        const std::string name = document.stem().string();
        if (only && name != only) continue;
        SCOPED_TRACE(name);
        const std::string got = written(document, name);
        const fs::path reference = folder / (name + ".written");
        if (regenerate) {
            std::ofstream(reference, std::ios::binary) << got;
            continue;
        }
        const std::string want = fileBytes(reference);
        ASSERT_FALSE(want.empty()) << "no reference " << reference << "; written:\n" << got;
        EXPECT_TRUE(want == got) << firstDifference(want, got);
    }
    if (regenerate) GTEST_SKIP() << "wrote the references of " << folder;
    EXPECT_TRUE(win::ShownDialogs().empty());
}

// The renderer reads a page once into its cells and prints from them, and
// its record-text entry prints what it read so: every label of the folder,
// as it goes to the print list, reads at every level as the codec reads
// that level's text.
TEST_F(ForeignLabelsTest, EveryFolderLabelIsReadOnceAsTheCodecReadsIt) {
    ASSERT_FALSE(labelsFolder().empty());
    const auto records = folderRecords();
    ASSERT_GE(records.size(), folderCases(labelsFolder()).size());
    for (const auto& [name, record] : records) {
        SCOPED_TRACE(name);
        const vlkGen::detail::RenderPage page(record);
        readsAsTheCodec(page.top(), record, "page");
        ASSERT_FALSE(page.top().cells().empty());
    }
    EXPECT_TRUE(win::ShownDialogs().empty());
}

}  // namespace
}  // namespace celledtest
