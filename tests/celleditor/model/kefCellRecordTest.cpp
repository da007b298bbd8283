// The page model as a record and back: the page record, the forms of one
// cell, loading with its events, and the renumbering of sub-cells.
#include <functional>

#include "src/celleditor/model/kefCellEdModuleRtf.h"
#include "tests/celleditor/model/CellModelSupport.h"
#include "vlkGen/kefFiles.h"

namespace celledtest {
namespace {

using Strings = std::vector<std::string>;
using CellRecordTest = CellModelTest;

// The names of the record's top-level elements, in order.
std::vector<Text> topNames(const Text& record) {
    vlkGen::zofStruc struc;
    std::vector<Text> out;
    for (Long i = 0;; ++i) {
        Text r = record;
        Long s = 0, e = 0;
        Text name = platform::Trim(struc.FieldName(r, i, s, e));
        if (name.empty()) return out;
        out.push_back(name);
    }
}

TEST_F(CellRecordTest, PageSerialisesCellsInListOrderThenScripts) {
    add(vlkCellEd::idTxt, 1, 1, 1, 1, {}, rtf());
    add(vlkCellEd::idBarCode);
    add(vlkCellEd::idLine);
    Text page;
    model->Serialize(page, -1, 3, false);
    EXPECT_EQ(topNames(page), (std::vector<Text>{u"PageCell1", u"PageCell2", u"PageCell3"}));
    EXPECT_EQ(field(page, u"PageCell2\\CELL0\\Value"), u"012345678901");

    model->PageScriptEndAlways = u"d";
    model->PageScriptStart = u"a";
    model->PageScriptEnd = u"c";
    model->BackGroundPicture = u"/tmp/back.png";
    page.clear();
    const Text returned = model->Serialize(page, -1, 3, false);
    EXPECT_EQ(returned, page);
    EXPECT_EQ(topNames(page), (std::vector<Text>{u"PageCell1", u"PageCell2", u"PageCell3", u"PageScriptStart",
                                                         u"PageScriptEnd", u"PageScriptEndAlways", u"BackGroundPicture"}));
    EXPECT_EQ(field(page, u"BackGroundPicture"), vlkGen::kefFiles().FileUNCName(u"/tmp/back.png"));
}

TEST_F(CellRecordTest, OnePassRecordEqualsFieldByFieldWriting) {
    // A mixed page, every kind, with scripts and characters the coding must
    // escape.
    add(vlkCellEd::idTxt, 1, 2, 3, 4, u"= a", rtf());
    add(vlkCellEd::idPic, 5, 6, 7, 8, {}, u"C:\\Base\\x & <y>.bmp");
    add(vlkCellEd::idBarCode);
    add(vlkCellEd::idFXText);
    add(vlkCellEd::idLine);
    add(vlkCellEd::idCELL);
    model->VBScript(0, u"If a < b Then x = \"&\"");
    model->PageScriptStart = u"<start>";
    model->PageScriptEndAlways = u"end & always";
    for (Long form : {1, 2, 3}) {
        for (bool clear : {false, true}) {
            Text onePass;
            model->Serialize(onePass, -1, form, clear);
            // Field by field: every write into a record that already holds
            // something looks its name up first.
            const Text head = u"<Keep >x</Keep>";
            Text byField = head;
            model->Serialize(byField, -1, form, clear);
            EXPECT_EQ(head + onePass, byField) << "form " << form << (clear ? " cleared" : "");
        }
    }
    // Existing cell fields are replaced.
    Text record = u"<PageCell2 >old</PageCell2>";
    model->Serialize(record, -1, 3, false);
    EXPECT_EQ(topNames(record).size(), 8u);
    EXPECT_EQ(field(record, u"PageCell2\\CELL0\\Value"), field(cellText(1), u"CELL0\\Value"));
}

TEST_F(CellRecordTest, SingleCellsKeepTheirListIndex) {
    for (int i = 0; i < 6; ++i) add(vlkCellEd::idLine);
    model->PageScriptStart = u"not written";
    Text record;
    model->Serialize(record, 0, 3, false);
    EXPECT_EQ(topNames(record), (std::vector<Text>{u"PageCell0"}));
    record.clear();
    model->Serialize(record, 2, 3, false);
    model->Serialize(record, 5, 3, false);
    EXPECT_EQ(topNames(record), (std::vector<Text>{u"PageCell2", u"PageCell5"}));
    EXPECT_TRUE(model->isPageCell(record));
}

TEST_F(CellRecordTest, ClearingMacroElementsEmptiesPatternCellsByKind) {
    add(vlkCellEd::idBarCode, 0, 0, 1, 1, u"= product ean");
    add(vlkCellEd::idTxt, 0, 0, 1, 1, u"= product name", rtf());
    add(vlkCellEd::idBarCode);
    add(vlkCellEd::idFXText, 0, 0, 1, 1, u"= x");
    add(vlkCellEd::idPic, 0, 0, 1, 1, u"= x", u"C:\\Base\\a.bmp");
    add(vlkCellEd::idLine, 0, 0, 1, 1, u"= x");
    Text page;
    model->Serialize(page, -1, 3, true);
    EXPECT_EQ(field(page, u"PageCell1\\CELL0\\Value"), u"");
    EXPECT_EQ(field(page, u"PageCell2\\CELL0\\Value"), vlkCellEd::zzzReplaceTextInRTF(rtf(), u" "));
    EXPECT_EQ(field(page, u"PageCell3\\CELL0\\Value"), u"012345678901");
    EXPECT_EQ(field(page, u"PageCell4\\CELL0\\Value"), u"");
    EXPECT_EQ(field(page, u"PageCell5\\CELL0\\Value"), u"");
    EXPECT_EQ(field(page, u"PageCell6\\CELL0\\Value"), u" ");
    // The model keeps its values.
    EXPECT_EQ(model->Value(0), u"012345678901");
}

TEST_F(CellRecordTest, CellFormsLeaveTheModelAlone) {
    const Long cell = add(vlkCellEd::idTxt, 0, 0, 1, 1, {}, rtf());
    model->PreDefText(cell, u"vor");
    model->LogicName(cell, u"Name");
    const Text structure = model->Cell(cell, 1);
    EXPECT_EQ(field(structure, u"CELL0\\Value"), u"");
    EXPECT_EQ(prop(structure, u"CELL0", u"CellText"), u"");
    EXPECT_EQ(prop(structure, u"CELL0", u"CellLogicName"), u"Name");
    EXPECT_EQ(model->Value(cell), rtf());
    EXPECT_EQ(model->PreDefText(cell), u"vor");

    const Text shortForm = model->Cell(cell, 2);
    EXPECT_EQ(field(shortForm, u"Name"), u"1");
    EXPECT_EQ(prop(shortForm, u"Name", u"CellLogicName"), u"Name");
    EXPECT_EQ(prop(shortForm, u"Name", u"Value"), rtf());
    EXPECT_EQ(model->CellStrucContent(-1), u"");
    EXPECT_EQ(model->Cell(cell, 4), u"");
    EXPECT_EQ(model->Cell(cell, 3), cellText(cell));
}

TEST_F(CellRecordTest, LoadingAddsCellsAsTemplateCells) {
    add(vlkCellEd::idLine);
    model->PageScriptStart = u"old";
    model->BackGroundPicture = u"old.png";
    Text name;
    const Text one = model->Create(vlkCellEd::idTxt, u"#keep#", 1, 2, 3, 4, name, rtf());
    const Text two = model->Create(vlkCellEd::idBarCode, u"= ean", 5, 6, 7, 8, name, u"");
    const Text page = u"<PageCell1 >" + one + u"</PageCell1><Other >x</Other><Shield2 >" + two +
                      u"</Shield2><PageScriptEnd >e</PageScriptEnd>";
    recorder->take();
    model->DeSerialize(page, u"file.lbl");
    EXPECT_EQ(model->CellCount(), 2);
    EXPECT_EQ(model->CellObject(0).TemplateIndex, 0);
    EXPECT_EQ(model->CellObject(1).TemplateIndex, 1);
    EXPECT_EQ(model->TypeID(1), vlkCellEd::idBarCode);
    // Exactly one CellsReorganized, after both cells.
    const Strings events = recorder->take();
    const Strings tail(events.end() - 2, events.end());
    EXPECT_EQ(tail, (Strings{"CellsReorganized", "ZOrdered"}));
    EXPECT_EQ(std::count(events.begin(), events.end(), "CellsReorganized"), 1);
    EXPECT_EQ(std::count_if(events.begin(), events.end(), [](const std::string& e) { return e.rfind("AddNew", 0) == 0; }), 2);
    EXPECT_FALSE(model->InternalBatch());
    // Scripts and the background picture are what the record holds.
    EXPECT_EQ(model->PageScriptStart, u"");
    EXPECT_EQ(model->PageScriptEnd, u"e");
    EXPECT_EQ(model->BackGroundPicture, u"");
    // Originals are taken; "#keep#" answers the present pattern.
    model->Pattern(0, u"= later");
    EXPECT_EQ(model->OriginalPattern(0), u"= later");
    EXPECT_EQ(model->OriginalPattern(1), u"= ean");
    EXPECT_EQ(model->OriginalContent(1), u"012345678901");
}

TEST_F(CellRecordTest, SerialiseLoadSerialiseGivesTheSameText) {
    add(vlkCellEd::idTxt, 1, 2, 3, 4, u"= a", rtf());
    add(vlkCellEd::idPic, 5, 6, 7, 8, {}, u"C:\\Base\\a.bmp");
    add(vlkCellEd::idFXText);
    model->LogicName(2, u"Effekt & Co");
    model->VBScript(0, u"x = \"<\"");
    model->PageScriptStartAlways = u"always";
    Text first;
    model->Serialize(first, -1, 3, false);
    model->DeSerialize(first, u"");
    Text second;
    model->Serialize(second, -1, 3, false);
    EXPECT_EQ(first, second);
    EXPECT_EQ(model->VBScript(0), u"x = \"<\"");
}

// A kept page put back: every cell record as the load left it, the views
// kept, and only what a view shows differently announced to it.
TEST_F(CellRecordTest, AKeptPageIsPutBackWithItsViews) {
    Text name;
    const Text page =
        u"<PageCell1 >" + model->Create(vlkCellEd::idTxt, u"= a", 100, 200, 300, 150, name, rtf()) +
        u"</PageCell1><PageCell2 >" + model->Create(vlkCellEd::idBarCode, u"= ean", 500, 200, 300, 150, name, u"") +
        u"</PageCell2><PageCell3 >" + model->Create(vlkCellEd::idLine, u"", 100, 400, 700, 10, name, u"") +
        u"</PageCell3><PageScriptEnd >e</PageScriptEnd>";
    // What each event told, as "Event@cell".
    const auto told = [&] {
        Strings out;
        for (const std::string& e : recorder->take()) {
            const size_t open = e.find('(');
            if (open == std::string::npos) continue;
            const size_t last = e.find(',', e.find(',', open) + 1);
            if (last == std::string::npos) continue;
            out.push_back(e.substr(0, open) + "@" + e.substr(last + 1, e.find_first_of(",)", last + 1) - last - 1));
        }
        return out;
    };
    struct Case {
        const char* name;
        std::function<void()> change;
        Strings events;  // the cells' events of the reset
    };
    const Case cases[] = {
        {"nothing changed", [] {}, {}},
        {"moved", [&] { model->Left(0, false, 400); }, {"MoveIt@0", "Change@0"}},
        {"value", [&] { model->Value(1, false, u"4006381333931"); }, {"Change@1"}},
        {"typed into", [&] { model->Dirty(0, true); }, {"Change@0"}},
        // The cell's script is part of its record.
        {"cell script", [&] { model->VBScript(2, u"x = 1"); }, {"Change@2"}},
        // What no view shows: put back without a word to the views.
        {"page scripts",
         [&] {
             model->PageScriptEnd = u"other";
             model->PageScriptStart = u"new";
         },
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        model->DeSerialize(page, u"file.pld");
        Text loaded;
        model->Serialize(loaded, -1, 3, false);
        const kefCell::Kept kept = model->Keep();
        std::vector<ObjectRef> views;
        for (Long i = 0; i < model->CellCount(); ++i) views.push_back(model->Control(i));
        c.change();
        recorder->take();
        ASSERT_TRUE(model->ResetTo(kept));
        const Strings events = recorder->events;
        EXPECT_EQ(told(), c.events);
        ASSERT_GE(events.size(), 2u);
        EXPECT_EQ(Strings(events.end() - 2, events.end()), (Strings{"CellsReorganized", "ZOrdered"}));
        Text reset;
        model->Serialize(reset, -1, 3, false);
        EXPECT_EQ(reset, loaded);
        EXPECT_EQ(model->VBScript(2), u"");
        EXPECT_EQ(model->PageScriptStart, u"");
        for (Long i = 0; i < model->CellCount(); ++i) EXPECT_EQ(model->Control(i), views[size_t(i)]) << i;
        EXPECT_FALSE(model->InternalBatch());
    }
    // A cell gone or the order changed: the page is not the kept one, and
    // stays as it is.
    const std::pair<const char*, std::function<void()>> others[] = {
        {"deleted", [&] { model->Delete(1, true); }},
        {"brought to front", [&] { model->BringToFront(0); }},
    };
    for (const auto& [what, change] : others) {
        SCOPED_TRACE(what);
        model->DeSerialize(page, u"file.pld");
        const kefCell::Kept kept = model->Keep();
        change();
        Text before;
        model->Serialize(before, -1, 3, false);
        recorder->take();
        EXPECT_FALSE(model->ResetTo(kept));
        EXPECT_TRUE(recorder->take().empty());
        Text after;
        model->Serialize(after, -1, 3, false);
        EXPECT_EQ(after, before);
    }
}

TEST_F(CellRecordTest, AForeignCellChangesAsTheCodecWouldChangeItsRecord) {
    // Blanks as other writers leave them, corners in lower case, properties
    // and a field the model has no name for.
    const Text cell =
        u"<CellCount CODE=\"L\" >1</CellCount>\r\n<CELL0  x1=\"50\" y1=\"60\"  x2=\"260\" y2=\"300\" CellType=\"3\" "
        u"Fremd=\"ja\" CellLogicName=\"Strichcode\" ><Comment CODE=\"L\" >aus Filiale 7</Comment><VALUE CODE=\"L\"  "
        u"Type=\"BarCode\" BCode=\"EAN13\" Quiet=\"11\" >4012345678901</VALUE></CELL0>";
    model->DeSerialize(u"<PageCell1 >" + cell + u"</PageCell1>", u"file.pld");
    recorder->take();
    ASSERT_EQ(model->CellCount(), 1);
    EXPECT_EQ(cellText(0), cell);

    // Each change made through the model and through the codec on the text.
    Text expected = cell;
    const auto property = [&](const Text& path, const Text& name, const Text& value) {
        Text p = path;
        Long s = 0, e = 0;
        struc.WriteProperty(expected, p, name, value, s, e);
    };
    struct Step {
        const char* what;
        std::function<void()> model, codec;
        std::function<Text()> readBack;
        Text read;
    };
    const Step steps[] = {
        {"mapping, new", [&] { model->Mapping(0, u"Preis"); }, [&] { property(u"CELL0", u"CellMapping", u"Preis"); },
         [&] { return model->Mapping(0); }, u"Preis"},
        {"an unknown value property", [&] { model->CellProperty(0, u"quiet", u"9"); },
         [&] { property(u"CELL0\\Value", u"quiet", u"9"); }, [&] { return model->CellProperty(0, u"QUIET"); }, u"9"},
        {"a new value property", [&] { model->CellProperty(0, u"Angle", u"90"); },
         [&] { property(u"CELL0\\Value", u"Angle", u"90"); }, [&] { return model->CellProperty(0, u"Angle"); }, u"90"},
        {"the left edge", [&] { model->Left(0, false, 75); },
         [&] {
             property(u"CELL0", u"X1", u"75");
             property(u"CELL0", u"X2", u"285");
         },
         [&] { return platform::CStr(model->Left(0)) + u" " + platform::CStr(model->width(0)); }, u"75 210"},
        {"the script, a field", [&] { model->VBScript(0, u"x = \"<1>\""); },
         [&] {
             Text p = u"CELL0\\Script";
             Long s = 0, e = 0, crypt = -1, code = -1;
             struc.WriteField(expected, p, u"x = \"<1>\"", s, e, crypt, code);
         },
         [&] { return model->VBScript(0) + u" " + model->Mapping(0); }, u"x = \"<1>\" Preis"},
    };
    for (const Step& step : steps) {
        step.model();
        step.codec();
        EXPECT_EQ(cellText(0), expected) << step.what;
        EXPECT_EQ(step.readBack(), step.read) << step.what;
    }
    EXPECT_EQ(model->TypeID(0), vlkCellEd::idBarCode);
    EXPECT_EQ(model->Value(0), u"4012345678901");
    EXPECT_EQ(prop(cellText(0), u"CELL0", u"Fremd"), u"ja");
}

TEST_F(CellRecordTest, ReOrganizeRenumbersSubCells) {
    Text record = u"<CellCount >2</CellCount><cell3 x1=\"0\"><VALUE >a</VALUE></cell3>"
                  u"<CellName7 >b</CellName7><Other >c</Other>";
    EXPECT_EQ(model->ReOrganize(record, 0), 2);
    EXPECT_EQ(topNames(record), (std::vector<Text>{u"CellCount", u"CELL0", u"CellName1", u"Other"}));
    EXPECT_EQ(field(record, u"CELL0\\VALUE"), u"a");
    Text again = record;
    EXPECT_EQ(model->ReOrganize(again, 0), 2);
    EXPECT_EQ(again, record);
    Text empty;
    EXPECT_EQ(model->ReOrganize(empty, 5), 0);
    EXPECT_TRUE(reports().empty());
}

TEST_F(CellRecordTest, DamagedRecordsAreReportedNeverFatal) {
    struct Case {
        const char* name;
        std::function<void()> run;
        const char* box;
    };
    const Case cases[] = {
        {"cell without CELL0", [&] { model->DeSerialize(u"<PageCell1 ><CellCount >1</CellCount></PageCell1>", u""); },
         "5 @ kefCell.AddCell"},
        {"corner that is no number",
         [&] {
             model->DeSerialize(u"<PageCell1 ><CellCount >1</CellCount><cell0 x1=\"abc\" y1=\"0\" x2=\"1\" y2=\"1\" "
                                u"CellType=\"2\"></cell0></PageCell1>",
                                u"");
             model->Left(0);
         },
         "13 @ kefCell.AddCell"},
        {"cell count that is no number",
         [&] {
             Text r = u"<CellCount >zwei</CellCount><cell3 ></cell3>";
             EXPECT_EQ(model->ReOrganize(r, 4), 4);
         },
         "13 @ kefCell.ReOrganize"},
        {"cell that is no record", [&] { model->DeSerialize(u"<PageCell1 >just text</PageCell1>", u""); },
         "5 @ kefCell.AddCell"},
    };
    for (const Case& c : cases) {
        win::ClearShownDialogs();
        // Every report answered "go on".
        for (int i = 0; i < 20; ++i) win::ScriptMessageBoxAnswer(win::IDIGNORE);
        c.run();
        win::ClearDialogScript();
        const Strings boxes = reports();
        ASSERT_FALSE(boxes.empty()) << c.name;
        EXPECT_EQ(boxes[0], c.box) << c.name;
    }
}

}  // namespace
}  // namespace celledtest
