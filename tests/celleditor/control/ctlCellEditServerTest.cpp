// The editor control answering its print list's server question: the
// data library's server call, asked of the fake server.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "platform/com/Factory.h"
#include "platform/settings/Registry.h"
#include "src/celleditor/control/ctlCellEdit.h"
#include "tests/celleditor/support/CellEdTestSupport.h"
#include "tests/fakeserver/FakeServer.h"
#include "tests/fakeserver/RpcModule.h"
#include "tests/support/UserFolders.h"
#include "vlkCellEd/OutsideClasses.h"
#include "vlkData/kefDataGrid.h"

namespace celledtest {
namespace {

// A print list that asks its editor, as the outside class does.
class AskingPrintList : public platform::com::Object, public vlkCellEd::IPrintList {
public:
    Text Add(Text&, const Text&, const Text&, Long, Long, const Text&, Text&) override { return {}; }
    void Count(Long, Long& oCount) override { oCount = 0; }
    void TemplateFolder(const Text&) override {}
    void Terminate() override {}
    const com::DispatchTable* dispatchTable() const noexcept override {
        static const com::DispatchTable table(u"AskingPrintList", {});
        return &table;
    }
};

class CellEditServerTest : public CellEdTest {
protected:
    void SetUp() override {
        CellEdTest::SetUp();
        userFolders_.into(folder_);
        server_ = std::make_unique<vlk::fakeserver::FakeServer>();
        rpc_ = std::make_unique<vlk::fakeserver::RpcModule>(*server_);
        ASSERT_EQ(platform::settings::writeText(platform::settings::HKEY_CURRENT_USER, u"SOFTWARE\\Veltmark\\JUX",
                                                u"MainURL", platform::fromUtf8(server_->baseUrl())),
                  0);
    }
    void TearDown() override {
        vlkCellEd::RegisterOutsideClass(vlkCellEd::IID_PrintList, nullptr);
        rpc_.reset();
        server_.reset();
        userFolders_.restore();
        CellEdTest::TearDown();
    }

    std::unique_ptr<vlk::fakeserver::FakeServer> server_;
    std::unique_ptr<vlk::fakeserver::RpcModule> rpc_;
    RedirectedUserFolders userFolders_;
};

TEST_F(CellEditServerTest, ThePrintListsQuestionsGetTheServersReplyAndTheHost) {
    rpc_->answer("printlist jobs", vlk::fakeserver::RpcReply{.payload = "<jobs>3</jobs>"});
    auto list = std::make_shared<AskingPrintList>();
    vlkCellEd::RegisterOutsideClass(vlkCellEd::IID_PrintList, [list] { return ObjectRef(list); });
    auto editor = std::make_shared<vlkCellEd::ctlCellEdit>();
    auto host = std::make_shared<FakeHost>();
    editor->setHost(host);
    editor->TemplateChooser();  // nothing registered: no chooser, no error
    Text configuration;
    auto factory = com::CreateObject(u"vlkCellEd.kefPlugIn");
    editor->INIT(configuration);
    ASSERT_EQ(editor->PrintList(), list);

    Text question = u"printlist jobs", answer;
    list->events().raise(&vlkCellEd::__OutsideClass::GetDBInformation, question, answer);
    EXPECT_EQ(answer, u"<jobs>3</jobs>");
    ObjectRef sender;
    list->events().raise(&vlkCellEd::__OutsideClass::GetSenderObject, sender);
    EXPECT_EQ(sender, ObjectRef(host));

    // The feature-grid feeder's log-in question goes to the host.
    host->login = u"feeder-login";
    auto feeder = com::queryInterface<vlkData::kefDataGrid>(editor->FeatureFeeder());
    ASSERT_TRUE(feeder);
    Text login;
    feeder->events().raise(&vlkData::__kefDataGrid::GetLogIn, login, Long(1));
    EXPECT_EQ(login, u"feeder-login");
    editor->Terminate();
}

}  // namespace
}  // namespace celledtest
