// The template chooser and the print list: the identifier table they come
// from, and the editor's answers to their events.
#include "tests/celleditor/documents/DocumentTest.h"
#include "tests/celleditor/support/OutsideDoubles.h"
#include "tests/support/ErrorNumber.h"

namespace celledtest {
namespace {

using vlkCellEd::NewPrintList;
using vlkCellEd::NewTemplateChooser;
using vlkCellEd::RegisterOutsideClass;

using OutsideClassesTest = DocumentTest;

TEST_F(OutsideClassesTest, NothingUntilAClassIsRegistered) {
    EXPECT_FALSE(NewTemplateChooser());
    EXPECT_FALSE(NewPrintList());
    EXPECT_FALSE(editor->TemplateChooser());
    EXPECT_FALSE(editor->PrintList());

    auto choosers = ScriptedChooser::install();
    auto lists = RecordingPrintList::install();
    auto chooser = NewTemplateChooser();
    ASSERT_TRUE(chooser);
    EXPECT_TRUE(std::dynamic_pointer_cast<ScriptedChooser>(chooser));
    EXPECT_NE(NewTemplateChooser(), chooser) << "a new object each time";
    EXPECT_TRUE(std::dynamic_pointer_cast<RecordingPrintList>(NewPrintList()));
    EXPECT_EQ(choosers->made, 2);
    EXPECT_EQ(lists->made, 1);

    // The identifier in another case names the same entry; an empty maker
    // removes it.
    RegisterOutsideClass(u"{f5663f82-5293-4b76-abc1-2ea625b1f238}", {});
    EXPECT_FALSE(NewTemplateChooser());
    EXPECT_TRUE(NewPrintList());
}

TEST_F(OutsideClassesTest, AClassWithoutTheInterfaceIsATypeMismatch) {
    RegisterOutsideClass(vlkCellEd::IID_PrintList, [] { return ObjectRef(std::make_shared<TitleWindow>()); });
    EXPECT_EQ(errorOf([] { NewPrintList(); }), 13);
}

TEST_F(OutsideClassesTest, TheEditorKeepsItsChooserAndAnswersBoth) {
    auto log = ScriptedChooser::install();
    RecordingPrintList::install(log);
    log->answers = {u"C:\\Vorlagen\\A.pld"};
    editor->serverAnswers[u"lables all lid 5"] = u"<rows >1</rows>";

    auto kept = editor->TemplateChooser();
    ASSERT_TRUE(kept);
    EXPECT_EQ(editor->TemplateChooser(), kept) << "made on first use and kept";
    auto fresh = editor->TemplateChooser(true);
    EXPECT_NE(fresh, kept);
    EXPECT_EQ(editor->TemplateChooser(), kept);

    Text name, author;
    bool asTemplate = false, asIs = true;
    EXPECT_EQ(kept->ChooseTemplate(vlkCellEd::tcmOpen, name, author, asTemplate, asIs, u"ctlCellEdit"),
              u"C:\\Vorlagen\\A.pld");
    EXPECT_EQ(kept->ChooseTemplate(vlkCellEd::tcmSave | vlkCellEd::tcmNoEAN, name, author, asTemplate, asIs,
                                   u"ctlCellEdit"),
              u"<abort>");
    EXPECT_EQ(log->calls, (std::vector<std::string>{"ChooseTemplate(2,,,False,ctlCellEdit)",
                                                    "ChooseTemplate(11,,,False,ctlCellEdit)"}));

    for (const auto& chooser : {kept, fresh}) {
        EXPECT_EQ(askSender(chooser->events()), host);
        EXPECT_EQ(askServer(chooser->events(), u"lables all lid 5"), u"<rows >1</rows>");
    }
    auto list = std::dynamic_pointer_cast<RecordingPrintList>(editor->PrintList());
    ASSERT_TRUE(list);
    EXPECT_EQ(editor->PrintList(), list);
    EXPECT_EQ(askSender(list->events()), host);
    EXPECT_EQ(askServer(list->events(), u"printgroups"), u"");
    EXPECT_EQ(askPicture(list->events(), u"picture 17"), u"unanswered") << "the editor leaves it alone";
    EXPECT_EQ(editor->named({"GetSenderObject", "GetDBInformation"}),
              (std::vector<std::string>{"GetSenderObject", "GetDBInformation(lables all lid 5)", "GetSenderObject",
                                        "GetDBInformation(lables all lid 5)", "GetSenderObject",
                                        "GetDBInformation(printgroups)"}));
}

}  // namespace
}  // namespace celledtest
