// The template chooser and print list the host control supplies, made
// through the label editor's outside-class table, and one start of the real
// label editor inside the control.
#include <gtest/gtest.h>

#include "platform/win/Constants.h"
#include "platform/win/Dialogs.h"
#include "platform/win/FileDialogs.h"
#include "tests/hostcontrol/HostDoubles.h"
#include "vlkCellEd/OutsideClasses.h"
#include "vlkCellEd/kefPlugIn.h"

namespace hostcontroltest {
namespace {

using StandInsTest = HostControlTest;

TEST_F(StandInsTest, TheChooserAsksWithTheFileDialogsInTheTemplateFolder) {
    struct Case {
        const char* name;
        Long mode;
        const char16_t* options;
        const char16_t* dialog;  // the dialog shown; null: none
        bool chosen;             // the user chose (else cancelled)
        const char16_t* answer;  // "*" stands for the chosen path
    };
    const Case cases[] = {
        {"open", 2, u"ctlCellEdit", u"GetOpenFileName", true, u"*"},
        {"open cancelled", 2, u"ctlCellEdit", u"GetOpenFileName", false, u"<abort>"},
        {"template change cancelled", 2, u"_options_ changetemplate ctlCellEdit", u"GetOpenFileName", false, u""},
        {"save", 3, u"ctlCellEdit", u"GetSaveFileName", true, u"*.pld"},
        {"save without EAN", 11, u"ctlCellEdit", u"GetSaveFileName", true, u"*.pld"},
        {"save cancelled", 11, u"ctlCellEdit", u"GetSaveFileName", false, u"<abort>"},
        {"another mode", 5, u"ctlCellEdit", nullptr, true, u"<abort>"},
    };
    onFreshThread([&] {
        Hosted h = host();  // the library registers its classes
        const ObjectRef server =
            com::invoke(com::applicationObject(u"vlkData.kefCreator"), u"Server", com::VbGet).toObject();
        const Text folder =
            com::invoke(server, u"PathByName", com::VbMethod, {Variant(Text(u"labletemplate"))}).toText();
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            auto chooser = vlkCellEd::NewTemplateChooser();
            ASSERT_TRUE(chooser);
            const Text chosen = folder + u"\\Regal";
            win::ClearShownDialogs();
            win::ClearDialogScript();
            if (c.dialog) {
                win::ScriptDialogAnswer(c.dialog, c.chosen ? win::DialogAnswer{win::IDOK, chosen}
                                                           : win::DialogAnswer{win::IDCANCEL, {}});
            }
            Text name = u"Regal", author = u"Anna";
            bool asTemplate = true, asIs = true;
            const Text answer = chooser->ChooseTemplate(c.mode, name, author, asTemplate, asIs, c.options);
            const Text expected = platform::Replace(c.answer, u"*", chosen);
            EXPECT_EQ(answer, expected);
            EXPECT_EQ(name, u"Regal");
            EXPECT_EQ(author, u"Anna");
            EXPECT_TRUE(asTemplate);
            EXPECT_FALSE(asIs);
            const auto shown = win::ShownDialogs();
            ASSERT_EQ(shown.size(), c.dialog ? 1u : 0u);
            if (!c.dialog) continue;
            const win::DialogRequest& asked = shown[0].request;
            EXPECT_EQ(asked.kind, c.dialog);
            EXPECT_EQ(asked.details.at(u"InitialDir"), folder);
            EXPECT_EQ(asked.details.at(u"Filter"), Text(u"*.pld\0*.pld\0\0", 13));
            const bool saving = c.mode != 2;
            EXPECT_EQ(asked.defaultValue, saving ? u"Regal" : u"") << "the label's name to save under";
            EXPECT_EQ((asked.style & win::OFN_OVERWRITEPROMPT) != 0, saving);
            EXPECT_EQ(win::PendingDialogScript(), 0);
        }
        win::ClearShownDialogs();
        Text text;
        vlkCellEd::NewTemplateChooser()->FeatureSelected(17, text);
        EXPECT_TRUE(win::ShownDialogs().empty());
    });
}

TEST_F(StandInsTest, ThePrintListKeepsWhatItIsGivenUntilItCloses) {
    onFreshThread([&] {
        Hosted h = host();
        auto list = vlkCellEd::NewPrintList();
        ASSERT_TRUE(list);
        Long count = -1;
        list->Count(0, count);
        EXPECT_EQ(count, 0);
        for (const char16_t* record : {u"<Page>1</Page>", u"<Page>2</Page>"}) {
            Text wrapped = record, job = u"job";
            EXPECT_EQ(list->Add(wrapped, u"Regal", u"<printer/>", 0, 1, u"regal.pld", job), u"");
        }
        list->Count(0, count);
        EXPECT_EQ(count, 2);

        Text empty, job;
        const Text refused = list->Add(empty, u"Regal", u"<printer/>", 0, 1, u"regal.pld", job);
        EXPECT_NE(refused.find(u"error"), Text::npos) << platform::toUtf8(refused);
        list->Count(0, count);
        EXPECT_EQ(count, 2) << "an empty record is not kept";

        list->TemplateFolder(u"C:\\PRINTLIST");
        list->Terminate();
        list->Count(0, count);
        EXPECT_EQ(count, 0);
        EXPECT_TRUE(win::ShownDialogs().empty());
    });
}

TEST_F(StandInsTest, TheRealEditorStartsInsideTheControl) {
    com::registerClass(u"vlkCellEd", u"kefPlugIn",
                       [] { return ObjectRef(std::make_shared<vlkCellEd::kefPlugIn>()); },
                       com::Instancing::Creatable);
    onFreshThread([&] {
        Hosted h = host();
        h.control->JUX(h.shell);
        h.control->JUXSessionID(u"session1");
        h.control->Initialize();
        EXPECT_TRUE(messageBoxes().empty()) << platform::toUtf8(messageBoxes().front());
        ASSERT_EQ(h.control->PlugInIndex(), 0);
        ASSERT_TRUE(h.control->CellEditor());
        EXPECT_EQ(h.control->CellEditor()->typeName(), u"ctlCellEdit");
        EXPECT_FALSE(h.control->picLoading(0).Visible());
        h.control->Terminate();
        EXPECT_EQ(h.control->PlugInIndex(), -1);
    });
    registerRecordingPlugIn();
}

}  // namespace
}  // namespace hostcontroltest
