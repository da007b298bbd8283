#pragma once
// What the tests of the label documents share: the roads on a real
// LabelDocument whose ports record what they see (RecordingDocumentPorts),
// or, for the cases that test the editor's side of a road (its views, text
// views, layout mode, commands), on the editor control's stand-in (the fake
// over the real page model and text controls); either with a recording
// host, on a fixed clock and the German locale, with helpers to build pages
// and read records.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/base/conversion/DateTime.h"
#include "platform/base/conversion/Locale.h"
#include "platform/script/ScriptControl.h"
#include "src/celleditor/documents/EffectLog.h"
#include "src/celleditor/documents/LabelDocument.h"
#include "src/celleditor/model/kefCell.h"
#include "tests/celleditor/support/CellEdTestSupport.h"
#include "tests/celleditor/support/RecordingDocumentPorts.h"
#include "vlkCellEd/CellControl.h"
#include "vlkCellEd/vlkCacheCollection.h"
#include "vlkGen/zofStruc.h"

namespace celledtest {

using vlkCellEd::EditorState;
using vlkCellEd::kefCell;
using vlkCellEd::LabelDocuments;
using vlkCellEd::PageRecord;

class DocumentTest : public CellEdTest {
protected:
    // Whether the roads run on a real document; on the editor's stand-in
    // otherwise, for the cases of the editor's side.
    virtual bool onDocument() const { return false; }

    void SetUp() override {
        CellEdTest::SetUp();
        if (onDocument()) {
            newDocument();
        } else {
            editor = std::make_shared<FakeEditor>();
            editor->setHost(host);
            editor->state.Effects = &effects;
        }
    }
    void TearDown() override {
        realDocument.reset();
        ports.reset();
        editor.reset();
        CellEdTest::TearDown();
    }
    // A new document on new ports over the test's host, its effects in the
    // test's log.
    void newDocument() {
        realDocument.reset();
        ports = std::make_shared<RecordingDocumentPorts>(host);
        realDocument = std::make_unique<vlkCellEd::LabelDocument>(*ports, *ports);
        ports->follow(realDocument->State(), realDocument->roads());
        realDocument->State().Effects = &effects;
    }

    EditorState& state() { return realDocument ? realDocument->State() : editor->state; }
    PageRecord& page() { return state().PageRec; }
    kefCell& cells() { return realDocument ? realDocument->PageCell() : editor->PageCell(); }
    LabelDocuments& docs() { return realDocument ? realDocument->roads() : editor->docs; }
    platform::script::ScriptControl& scriptEngine() {
        return realDocument ? realDocument->scriptEngine() : editor->scrScript();
    }
    std::shared_ptr<vlkGen::kefPrinter> printer() {
        return realDocument ? realDocument->printer() : editor->PrinterObject();
    }
    // What the host and the screen see of the roads, as the control shows
    // them (the same lines the real control writes).
    vlkCellEd::EffectLog effects;

    // A new cell of the kind at (left, top) sized w x h; its position.
    Long addCell(Long kind, Long left, Long top, Long w, Long h, const Text& pattern = {}, const Text& value = {}) {
        Text name;
        cells().AddCell(cells().Create(kind, pattern, left, top, w, h, name, value), false, false);
        return cells().CellCount() - 1;
    }

    // Record helpers over the generic library's codec.
    Text prop(Text record, const Text& path, const Text& name) {
        Long s = 0, e = 0;
        Text p = path;
        return struc.ReadProperty(record, p, name, s, e);
    }
    Text field(Text record, const Text& path) {
        Long s = 0, e = 0;
        Text p = path;
        return struc.ReadField(record, p, s, e);
    }
    Text strucOf(Text record, const Text& path) {
        Long s = 0, e = 0;
        Text p = path;
        return struc.ReadStruc(record, p, s, e);
    }
    // The top-level element names of a record, in order.
    std::vector<Text> elementNames(Text record) {
        std::vector<Text> names;
        for (Long i = 0;; ++i) {
            Long s = 0, e = 0;
            Text name = platform::Trim(struc.FieldName(record, i, s, e));
            if (name.empty()) return names;
            names.push_back(name);
        }
    }

    // A product record set of one row, columns "ean" and "NameOfProduct1".
    static Text productRecord(const Text& ean, const Text& name) {
        return u"<rows >1</rows><FLDS >ean\x02NameOfProduct1\x02</FLDS><RS >" + ean + u"\x02" + name + u"\x02\x03</RS>";
    }

    // A rich text whose plain text is the given one.
    static Text rtf(const std::string& plain) {
        return u"{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 " + platform::fromUtf8(plain) + u"}";
    }

    // The golden file's text (tests/fixtures/celleditor); VLK_REGENERATE
    // writes it from the output (to be reviewed before it is committed).
    static Text golden(const std::string& name, const Text& output) {
        const std::string path = std::string(std::getenv("VLK_FIXTURES")) + "/celleditor/" + name;
        if (std::getenv("VLK_REGENERATE")) {
            std::ofstream(path, std::ios::binary) << platform::toAnsi(output);
        }
        std::ifstream in(path, std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        return platform::fromAnsi(bytes.str());
    }

    platform::ScopedClock clock{platform::makeDate(platform::dayNumberOf(2024, 3, 5), 14 * 3600 + 7 * 60 + 9)};
    platform::ScopedLocale german{platform::Locale::german()};
    std::shared_ptr<FakeHost> host = std::make_shared<FakeHost>();
    std::shared_ptr<FakeEditor> editor;
    // The ports before the document: its last events reach them.
    std::shared_ptr<RecordingDocumentPorts> ports;
    std::unique_ptr<vlkCellEd::LabelDocument> realDocument;
    vlkGen::zofStruc struc;
};

}  // namespace celledtest
