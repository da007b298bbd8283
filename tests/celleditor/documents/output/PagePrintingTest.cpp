// The page as output: the print list entry as golden texts, the print list
// road with its questions and errors, the job update's server question, and
// the direct road on a lent context with and without the print dialog.
#include <filesystem>
#include <fstream>

#include "platform/base/conversion/Conversions.h"
#include "platform/win/messages/Input.h"
#include "tests/celleditor/documents/PagePrintTest.h"
#include "vlkGen/kefCrypt.h"

namespace celledtest {
namespace {

using vlk::fakeserver::RpcReply;

// Prints through print() and reads the result from one of two places: listed() holds the records
// that went to the print list, printed those of the direct road. The direct road needs a context
// lent to the printer first.
class PagePrintingTest : public PagePrintTest {
protected:
    void TearDown() override {
        // A failed assertion leaves a test at once, before its own release of Shift. Releasing it
        // here keeps the key from staying down for the next test.
        win::PostKeyInput(win::VK_SHIFT, false);
        PagePrintTest::TearDown();
    }

    // The field's text inside the wrapped record's "cell0".
    Text entryField(const Text& wrapped, const Text& name) { return field(strucOf(wrapped, u"cell0"), name); }
};

TEST_F(PagePrintingTest, EntryGoldenTexts) {
    struct Case {
        const char* golden;
        bool toList;
        // The page has the cells 0 to 2, so 3 is free to mean all of them.
        int invisible;           // a cell to hide (-1: none); 3 hides all
        bool frameZone;          // the page keeps its frame zone
        bool layoutYes;          // layout mode, the frames question answered Yes
        const char16_t* background;
    } cases[] = {
        {"print-entry-all-invisible.txt", true, 3, true, false, nullptr},
        {"print-entry-cells-0-2.txt", true, 1, true, false, nullptr},
        {"print-entry-no-frame-zone.txt", true, -1, false, false, nullptr},
        {"print-entry-frames.txt", false, -1, true, true, nullptr},
        {"print-entry-background-zone.txt", false, -1, true, false, u"grund.bmp"},
        {"print-entry-background-full.txt", false, -1, false, false, u"grund.bmp"},
    };
    // Declared outside the loop so that it outlives the loan each round makes of it.
    LentContext lent;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.golden);
        // A new editor for each case starts without hidden cells, background or layout mode from
        // the case before. The hook for printed records is set again below for the same reason.
        editor = std::make_shared<FakeEditor>();
        editor->setHost(host);
        docs().recordPrinted = [this](const Text& record) { printed.push_back(record); };
        printed.clear();
        buildPage();
        for (Long i = 0; i < 3; ++i) {
            if (c.invisible == 3 || c.invisible == i) docs().hiddenCells.insert(i);
        }
        if (!c.frameZone) {
            // As the reader leaves a page without frame zone.
            page().HasBorderZone = 0;
            page().BorderZoneLeft = page().BorderZoneTop = 0;
            page().BorderZoneRight = page().Width;
            page().BorderZoneBottom = page().Height;
        }
        // The frames question comes up only in layout mode, so its Yes is scripted only there. An
        // unused answer could reach another box.
        editor->designMode = c.layoutYes;
        if (c.layoutYes) win::ScriptMessageBoxAnswer(win::IDYES);
        // A picture path found where it is stays as it is.
        const std::filesystem::path picture = folder_ / "bilder" / "grund.bmp";
        if (c.background) {
            std::filesystem::create_directories(picture.parent_path());
            std::ofstream(picture) << "x";
            cells().BackGroundPicture = platform::fromUtf8(picture.string());
        }
        editor->PrinterObject()->OtherDCOpen(lent.handle());

        Text record;
        if (c.toList) {
            // Adding to the list ends with the question whether to open it, a box titled
            // "Hinweis"; No keeps it closed.
            win::ScriptMessageBoxAnswer(win::IDNO, u"Hinweis");
            print(true, u"print", u"Gruppe");
            ASSERT_EQ(listed().size(), 1u);
            record = listed()[0];
            EXPECT_EQ(field(record, u"LableID"), u"42") << "the print list learns the label";
        } else {
            print(false, u"print", u"lumivane");
            ASSERT_EQ(printed.size(), 1u);
            record = printed[0];
            Text r = record, name = u"LableID";
            EXPECT_FALSE(struc.FieldExists(r, name)) << "only on the print list road";
            EXPECT_EQ(editor->PrinterObject()->DevCellBorders, c.layoutYes);
        }
        // The test's folder differs from run to run.
        const Text stable = platform::Replace(record, platform::fromUtf8(folder_.string()), u"<folder>");
        EXPECT_EQ(stable, golden(c.golden, stable));

        // What the goldens show, checked on their own.
        EXPECT_EQ(entryField(record, u"cellCount"), u"3");
        // Hidden cells are missing from the record, yet cellCount stays 3, so the remaining cells
        // keep their numbers: with cell 1 hidden, CELL0 and CELL2 are left.
        for (Long i = 0; i < 3; ++i) {
            const bool visible = c.invisible != 3 && c.invisible != i;
            EXPECT_EQ(record.find(u"<CELL" + platform::CStr(i)) != Text::npos, visible) << i;
        }
        // With its frame zone the page prints the zone's four distances. Without one the zone was
        // set to the whole page above, so all four are 0.
        const Text border = c.frameZone ? u"borderstyle=\"offset l50 t40 r40 b30\"" : u"borderstyle=\"offset l0 t0 r0 b0\"";
        EXPECT_NE(record.find(border), Text::npos);
        EXPECT_EQ(record.find(u"devborders=\"true\"") != Text::npos, c.layoutYes);
        EXPECT_EQ(record.find(u"grund.bmp") != Text::npos, c.background != nullptr);
        // The loan ends with each round, as the next round lends the context to a new printer
        // object.
        editor->PrinterObject()->OtherDCClose();
    }
    EXPECT_TRUE(reportedErrors().empty()) << reportedErrors().front();
}

TEST_F(PagePrintingTest, TheFramesQuestionOnlyInLayoutMode) {
    buildPage();
    LentContext lent;
    editor->PrinterObject()->OtherDCOpen(lent.handle());
    print(false, u"print", u"lumivane");
    EXPECT_TRUE(win::ShownDialogs().empty()) << "outside layout mode nothing is asked";

    editor->designMode = true;
    win::ScriptMessageBoxAnswer(win::IDNO);
    print(false, u"print", u"lumivane");
    ASSERT_EQ(shownBoxes().size(), 1u);
    EXPECT_EQ(shownBoxes()[0], "Frage: Sollen die einzelnen Elemente mit Rahmen gedruckt werden?");
    // No declines only the frames: the page is printed all the same, as the second record.
    ASSERT_EQ(printed.size(), 2u);
    EXPECT_EQ(printed[1].find(u"devborders"), Text::npos);
    EXPECT_FALSE(editor->PrinterObject()->DevCellBorders);
}

TEST_F(PagePrintingTest, PrintListRoad) {
    buildPage();
    // Without a template file the label stays off the list.
    page().TemplatePath = u"C:\\Vorlagen\\";
    print(true, u"print", {});
    EXPECT_EQ(shownBoxes(), std::vector<std::string>{"Druck fehlgeschlagen: Schilder, die in die Druckliste gedruckt "
                                                     "werden sollen, müssen auf Vorlagen basieren."});
    EXPECT_TRUE(list->calls.empty());
    // The wait pointer must be taken back on the refused road too, not only after a successful
    // print.
    EXPECT_EQ(editor->named({"MousePointer"}), (std::vector<std::string>{"MousePointer=11", "MousePointer=0"}));

    // Added: the count question, and Yes opens the print list.
    page().TemplatePath = u"C:\\Vorlagen\\Sommer.pld";
    win::ClearShownDialogs();
    list->calls.clear();
    // Four entries before the call are why the question below speaks of five.
    list->entries = 4;
    win::ScriptMessageBoxAnswer(win::IDYES);
    EXPECT_EQ(print(true, u"print", u"Gruppe"), u"");
    // The list is counted after the label was added. The template goes in by its file name alone,
    // without the folder.
    EXPECT_EQ(list->calls, (std::vector<std::string>{"Add(Apfel,0,1,Sommer.pld,Gruppe)", "Count(0)"}));
    ASSERT_EQ(win::ShownDialogs().size(), 1u);
    const auto question = win::ShownDialogs()[0].request;
    EXPECT_EQ(question.caption, u"Hinweis");
    EXPECT_NE(question.text.find(u"Sie haben jetzt 5 Einträge in der Druckliste"), Text::npos) << platform::toUtf8(question.text);
    EXPECT_EQ(editor->named({"Action"}), std::vector<std::string>{"Action(printlist)"});

    // No: the list stays closed.
    editor->take();
    win::ScriptMessageBoxAnswer(win::IDNO);
    print(true, u"print", u"Gruppe");
    EXPECT_TRUE(editor->named({"Action"}).empty());

    // Another mode word comes back as the list's whole answer, unasked.
    win::ClearShownDialogs();
    // With an empty mode word the caller gets the list's text unchanged, tags included, and has to
    // read it itself.
    list->addAnswer = u"<job >7</job>";
    EXPECT_EQ(print(true, Text(), u""), u"<job >7</job>");
    EXPECT_TRUE(win::ShownDialogs().empty());
}

TEST_F(PagePrintingTest, AnErrorOfThePrintListWithAndWithoutShift) {
    buildPage();
    list->addAnswer = u"<error >Drucker fehlt</error>";
    // In print mode the caller gets the error's text without its tag, while the box shows only the
    // general message.
    EXPECT_EQ(print(true, u"print", u"Gruppe"), u"Drucker fehlt");
    EXPECT_EQ(shownBoxes(), std::vector<std::string>{"Druck fehlgeschlagen: Das Erweitern der Druckliste konnte "
                                                     "nicht durchgeführt werden."});
    EXPECT_EQ(list->calls.back(), "Add(Apfel,0,1,Sommer.pld,Gruppe)") << "no count after an error";

    win::ClearShownDialogs();
    // With Shift held, a second box follows the general one and shows the list's own error text.
    win::PostKeyInput(win::VK_SHIFT, true);
    print(true, u"print", u"Gruppe");
    ASSERT_EQ(shownBoxes().size(), 2u);
    EXPECT_EQ(shownBoxes()[1], "Druck fehlgeschlagen: Drucker fehlt");

    // Silent: only the Shift box.
    win::ClearShownDialogs();
    state().Silent = true;
    EXPECT_EQ(print(true, u"print", u"Gruppe"), u"Drucker fehlt");
    EXPECT_EQ(shownBoxes(), std::vector<std::string>{"Druck fehlgeschlagen: Drucker fehlt"});
    win::PostKeyInput(win::VK_SHIFT, false);
    win::ClearShownDialogs();
    // With Shift released and no error from the list, both remaining roads run silently: first the
    // refused label without a template, then the successful one, whose count question must not
    // appear either.
    list->addAnswer.clear();
    page().TemplatePath = u"C:\\Vorlagen\\";
    print(true, u"print", u"Gruppe");
    page().TemplatePath = u"C:\\Vorlagen\\Sommer.pld";
    print(true, u"print", u"Gruppe");
    EXPECT_TRUE(win::ShownDialogs().empty()) << "silent mode shows nothing else";
}

TEST_F(PagePrintingTest, TheJobUpdateSendsOnlyAPlainJobNumber) {
    buildPage();
    // The number stands without quotes at the end of the statement, so any other word would become
    // part of it. The cases also refuse an empty word, a sign and eleven digits, which do not fit
    // into 32 bits.
    for (const char16_t* job : {u"abc", u"", u"17 OR 1=1", u"12345678901", u"-1"}) {
        print(true, u"updprintjob", job);
    }
    EXPECT_EQ(askedStartingWith("sql"), 0u) << "no question for a job word that is not a number";
    EXPECT_TRUE(list->calls.empty()) << "the job update never adds to the list";

    // The server gets its answer only now, after the refused job words have been shown to ask
    // nothing.
    rpc_->answerFirstWord("sql", RpcReply{"<ok >1</ok>"});
    print(true, u"updprintjob", u"17");
    ASSERT_EQ(askedStartingWith("sql"), 1u);
    std::string question;
    for (const auto& r : rpc_->requests()) {
        if (r.question().rfind("sql", 0) == 0) question = r.question();
    }
    const std::string head = "sql UPDATE PrintList SET PrintJob = '";
    const std::string tail = "', Destination = 'BrindletUpdated' WHERE PrintJobID = 17";
    ASSERT_EQ(question.rfind(head, 0), 0u) << question;
    // There must be something between head and tail. The assertion also keeps the unsigned lengths
    // computed below from wrapping around.
    ASSERT_GT(question.size(), head.size() + tail.size());
    ASSERT_EQ(question.substr(question.size() - tail.size()), tail) << question;
    Text coded = platform::fromUtf8(question.substr(head.size(), question.size() - head.size() - tail.size()));

    // The coded part unpacks to the wrapped record the print list gets.
    vlkGen::kefCrypt crypt;
    platform::Currency size;
    // The text is unpacked in place: afterwards coded holds the plain record.
    crypt.DecompressString(coded, size, vlkGen::deflate, vlkGen::base64);
    // The same page goes to the print list to get the record to compare with. It is the only entry
    // there, because the job updates add none.
    print(true, u"print", u"Gruppe");
    ASSERT_EQ(listed().size(), 1u);
    EXPECT_EQ(coded, listed()[0]);
}

TEST_F(PagePrintingTest, TheDirectRoad) {
    buildPage();
    LentContext lent;
    const auto printer = editor->PrinterObject();
    printer->OtherDCOpen(lent.handle());

    // "lumivane": printed at once, no dialog.
    print(false, u"print", u"lumivane");
    EXPECT_EQ(printed.size(), 1u);
    // The text after the arrows is evaluated only when the check fails, so [0] is never read from
    // an empty list.
    EXPECT_TRUE(win::ShownDialogs().empty()) << platform::toUtf8(win::ShownDialogs()[0].request.text);

    // Otherwise the printer-setup dialog first; cancel prints nothing.
    win::ScriptDialogAnswer(u"PrintDlg", {win::IDCANCEL, {}});
    print(false, u"print", {});
    ASSERT_EQ(win::ShownDialogs().size(), 1u);
    EXPECT_EQ(win::ShownDialogs()[0].request.kind, u"PrintDlg");
    EXPECT_EQ(printed.size(), 1u) << "cancelled";
    // Cancelling the dialog must not release or replace the context that was lent.
    EXPECT_EQ(printer->myHDC, lent.handle()) << "the lent context stays";

    // Without a context: the no-printer message, nothing printed; silent
    // mode shows nothing.
    printer->OtherDCClose();
    win::ClearShownDialogs();
    print(false, u"print", u"lumivane");
    EXPECT_EQ(shownBoxes(),
              std::vector<std::string>{"Information: Es ist kein Drucker installiert, auf den gedruckt werden kann."});
    state().Silent = true;
    win::ClearShownDialogs();
    print(false, u"print", u"lumivane");
    EXPECT_TRUE(win::ShownDialogs().empty());
    // The count is still that of the first print: neither the cancelled dialog nor the two calls
    // without a context added a record.
    EXPECT_EQ(printed.size(), 1u);
    EXPECT_TRUE(reportedErrors().empty()) << reportedErrors().front();
}

// The printer's questions while it draws, answered by a real document.
class PrintedCellsTest : public PagePrintingTest {
protected:
    bool onDocument() const override { return true; }
};

TEST_F(PrintedCellsTest, PrePrintCellRepairsOnlyFullPathsOfMissingFiles) {
    const std::filesystem::path zozide = folder_ / "zozide";
    std::filesystem::create_directories(zozide);
    std::ofstream(zozide / "Bild.bmp") << "x";
    // The name "zozide" leads to a folder of this test. The missing path C:\Alt\zozide\Bild.bmp
    // contains that name, so the file can be found again below the folder.
    host->namedPaths = {{u"zozide", platform::fromUtf8(zozide.string())}};
    const Text existing = platform::fromUtf8((zozide / "Bild.bmp").string());
    struct Case {
        const char* name;
        Text in, out;
    } cases[] = {
        {"a missing file found below a named folder", u"C:\\Alt\\zozide\\Bild.bmp", existing},
        {"an existing file stays", existing, existing},
        {"a plain text stays", u"Apfel", u"Apfel"},
        {"a relative path stays", u"zozide\\Bild.bmp", u"zozide\\Bild.bmp"},
        {"a missing file found nowhere is dropped", u"C:\\Alt\\Nirgends.bmp", u""},
    };
    for (const Case& c : cases) {
        Text text = c.in;
        Long x1 = 1, y1 = 2, x2 = 3, y2 = 4;
        Text repeater;
        // The handler changes the text it is handed, so each case passes a copy and compares that.
        // A path that cannot be found comes back empty, while texts that are no full path come
        // back as they were.
        printer()->events().raise(&vlkGen::__kefPrinter::PrePrintCell, text, x1, y1, x2, y2, repeater);
        EXPECT_EQ(text, c.out) << c.name;
        EXPECT_EQ(x1 + y1 + x2 + y2, 10) << "the rectangle stays";
    }
    EXPECT_TRUE(win::ShownDialogs().empty()) << "never asked";
}

}  // namespace
}  // namespace celledtest
