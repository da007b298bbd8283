#pragma once
// What the tests of page printing share: the label documents against the
// fake server (its query module answers product pictures and pictograms), a
// recording print list, the test graphics filter, a page of three cells and
// a memory context to lend the printer object.
#include <memory>
#include <string>
#include <vector>

#include "platform/base/text/Text.h"
#include "platform/gdi/Gdi.h"
#include "src/celleditor/documents/IEditorControl.h"
#include "src/gen/printing/modules/Coordinates.h"
#include "tests/celleditor/documents/DocumentServerTest.h"
#include "tests/celleditor/support/OutsideDoubles.h"
#include "tests/fakeserver/QueryModule.h"
#include "tests/support/TestGraphFilter.h"
#include "vlkGen/kefPrinter.h"

namespace celledtest {

// A 2 x 2 PNG picture.
inline const std::string TinyPng(
    "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x02\x00\x00\x00\x02\x08\x02\x00"
    "\x00\x00\xfd\xd4\x9a\x73\x00\x00\x00\x11\x49\x44\x41\x54\x78\x9c\x63\xf8\xcf\xc0\x00\x44\x0c\x60\xf2\x3f\x00"
    "\x1b\xf2\x03\xfd\xf3\xe7\x4b\xb1\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82",
    74);

// A memory context of the drawing layer, as the preview lends one.
struct LentContext {
    LentContext() : dc(platform::gdi::CreateCompatibleDC(nullptr)) {
        bitmap = platform::gdi::CreateCompatibleBitmap(dc, 400, 300);
        old = platform::gdi::SelectObject(dc, bitmap);
    }
    ~LentContext() {
        platform::gdi::SelectObject(dc, old);
        platform::gdi::DeleteObject(bitmap);
        platform::gdi::DeleteDC(dc);
    }
    LentContext(const LentContext&) = delete;
    LentContext& operator=(const LentContext&) = delete;
    Long handle() const { return vlkGen::detail::LongFromDc(dc); }

    platform::gdi::HDC dc;
    platform::gdi::HBITMAP bitmap;
    platform::gdi::HGDIOBJ old;
};

class PagePrintTest : public DocumentServerTest {
protected:
    // One server for every suite of the program: the data library keeps the
    // server address it first read.
    static void SetUpTestSuite() {
        if (!server_) server_ = std::make_unique<vlk::fakeserver::FakeServer>();
    }
    static void TearDownTestSuite() {}

    void SetUp() override {
        DocumentServerTest::SetUp();
        query_ = std::make_unique<vlk::fakeserver::QueryModule>(*rpc_);
        list = RecordingPrintList::install();
        testfilter::TestGraphFilter::registerClass();
        testfilter::log() = {};
        docs().recordPrinted = [this](const Text& record) { printed.push_back(record); };
    }
    void TearDown() override {
        printer()->OtherDCClose();
        vlkCellEd::RegisterOutsideClass(vlkCellEd::IID_PrintList, nullptr);
        query_.reset();
        DocumentServerTest::TearDown();
    }

    // Three cells on a page of 100 x 50 mm with a frame zone and a template.
    void buildPage() {
        page().Caption = u"Apfel";
        page().Width = 1000;
        page().Height = 500;
        page().TemplatePath = u"C:\\Vorlagen\\Sommer.pld";
        page().LabelID = 42;
        page().HasBorderZone = -1;
        page().BorderZoneLeft = 50;
        page().BorderZoneTop = 40;
        page().BorderZoneRight = 960;
        page().BorderZoneBottom = 470;
        addCell(vlkCellEd::idTxt, 100, 100, 500, 100, {}, rtf("Apfel"));
        addCell(vlkCellEd::idPic, 700, 100, 200, 200);
        addCell(vlkCellEd::idLine, 100, 300, 800, 10);
    }

    // PrintPage as the editor commands call it.
    Text print(bool toList, const Text& mode, const Text& jobWord) {
        Text word = mode;
        docs().PrintPage(platform::Currency::fromLong(1), toList, word, jobWord);
        return word;
    }

    // The message boxes shown, as "caption: first line".
    static std::vector<std::string> shownBoxes() {
        std::vector<std::string> out;
        for (const auto& d : win::ShownDialogs()) {
            const Text& t = d.request.text;
            out.push_back(platform::toUtf8(d.request.caption + u": " + t.substr(0, t.find(u'\r'))));
        }
        return out;
    }

    // The errors the central error reporter showed, as "first line @ procedure".
    static std::vector<std::string> reportedErrors() {
        std::vector<std::string> out;
        for (const std::string& box : errorBoxes()) {
            if (box.find(" @ ?") == std::string::npos) out.push_back(box);
        }
        return out;
    }

    // The records the print list was given.
    std::vector<Text> listed() {
        auto printList = std::dynamic_pointer_cast<RecordingPrintList>(editor->PrintList());
        return printList ? printList->records : std::vector<Text>{};
    }

    // How many server questions began with the text.
    size_t askedStartingWith(const std::string& prefix) {
        size_t n = 0;
        for (const auto& r : rpc_->requests()) n += r.question().rfind(prefix, 0) == 0;
        return n;
    }

    std::unique_ptr<vlk::fakeserver::QueryModule> query_;
    std::shared_ptr<OutsideLog> list;
    std::vector<Text> printed;
};

}  // namespace celledtest
