// The plug-in contracts: the host class kefPlugInRec with its events, and
// the interface classes' own answers.
#include <gtest/gtest.h>

#include "GenCoreFixture.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Factory.h"
#include "vlkGen/PlugIn.h"

namespace gentest {
namespace {

using namespace vlkGen;
using platform::Text;
namespace com = platform::com;

using PlugInContractsTest = GenCoreTest;

struct HostHandler : __kefPlugInRec {
    std::vector<Text> calls;
    void PermissionNeeded(Text& action, bool& permission) override {
        calls.push_back(u"PermissionNeeded " + action);
        permission = action == u"create celleditor";
    }
    void MessageArrived(Text& message, Text& type) override { calls.push_back(u"MessageArrived " + message + u"|" + type); }
    void GetPath(Text& path, Text& name) override { path = u"/data/" + name; }
    void Identify(Text& id) override { id = u"host"; }
    void GiveMeObjects(Long& hwnd) override { hwnd = 77; }
    void GetLanguageDLLAndClassName(Text& name) override { name = u"vlkLngEN"; }
    void GetHTTPServerAvailable(bool& available) override { available = true; }
};

TEST_F(PlugInContractsTest, HostClassWithoutHandlerAnswersNothing) {
    ObjectRef object = com::CreateObject(u"vlkGen.kefPlugInRec");
    auto host = com::queryInterface<kefPlugInRec>(object);
    ASSERT_TRUE(host);
    Text action = u"create celleditor";
    EXPECT_FALSE(host->Permission(action));
    EXPECT_FALSE(host->LanguageObject());
    Text path = u"Data";
    EXPECT_EQ(host->NamedPath(path), u"");
    EXPECT_EQ(host->LanguageName(), u"");
    Text id = u"unchanged";
    host->AskForIdentification(id);
    EXPECT_EQ(id, u"unchanged") << "an unanswered question leaves the argument";
}

TEST_F(PlugInContractsTest, HostClassRaisesOneEventPerMember) {
    auto host = std::make_shared<kefPlugInRec>();
    auto handler = std::make_shared<HostHandler>();
    host->events().connect(handler);

    Text message = u"hello";
    Text type = u"celleditor";
    host->SendEvent(message, type);
    Text allowed = u"create celleditor";
    Text refused = u"create clipart";
    EXPECT_TRUE(host->Permission(allowed));
    EXPECT_FALSE(host->Permission(refused));
    EXPECT_EQ(handler->calls, (std::vector<Text>{u"MessageArrived hello|celleditor", u"PermissionNeeded create celleditor",
                                                  u"PermissionNeeded create clipart"}));

    Text name = u"Pictures";
    EXPECT_EQ(host->NamedPath(name), u"/data/Pictures");
    Long hwnd = 0;
    host->AskForWindowObject(hwnd);
    EXPECT_EQ(hwnd, 77);
    EXPECT_EQ(host->LanguageName(), u"vlkLngEN");
    bool available = false;
    host->ServerAvailable(available);
    EXPECT_TRUE(available);

    // Plug-ins reach their host by name; by-reference answers come back.
    platform::Variant args[] = {platform::Variant(u"")};
    com::invoke(host, u"AskForIdentification", com::VbMethod, com::Args(args));
    EXPECT_EQ(args[0].toText(), u"host");
    EXPECT_TRUE(com::invoke(host, u"Permission", com::VbMethod, {platform::Variant(u"CREATE CELLEDITOR")}).toBool() == false)
        << "the handler decides, here case-sensitively";
}

TEST_F(PlugInContractsTest, InterfaceClassesAnswerEmptyAndMainApplicationRaises) {
    IStdPlugIn plugIn;
    EXPECT_EQ(plugIn.hWnd(), 0);
    EXPECT_FALSE(plugIn.TitleWnd());
    EXPECT_FALSE(plugIn.ToolBarExtracted());
    EXPECT_EQ(plugIn.XtraButtons(), u"");
    ISubclass subclass;
    EXPECT_EQ(subclass.MsgResponse(), emrConsume);
    subclass.MsgResponse(emrPreprocess);
    EXPECT_EQ(subclass.MsgResponse(), emrPreprocess) << "a stored value";
    EXPECT_EQ(subclass.WindowProc(1, 2, 3, 4), 0);
    IStatusHandler status;
    Text s;
    EXPECT_EQ(status.Status(s), 0);
    IStdGraphFilter filter;
    Text file = u"a.bmp";
    EXPECT_FALSE(filter.CanLoad(file));
    EXPECT_FALSE(filter.LoadPicture(file));

    IMainApplication main;
    Text question = u"EANBaseNumbers";
    for (auto call : {+[](IMainApplication& m, Text& q) { m.SpecialInfo(q); },
                      +[](IMainApplication& m, Text&) { m.LoggedOut(); },
                      +[](IMainApplication& m, Text& q) { m.LoggedOutEx(q); }}) {
        try {
            call(main, question);
            ADD_FAILURE() << "no error";
        } catch (const platform::Error& e) {
            EXPECT_EQ(e.number(), 9999);
            EXPECT_EQ(e.description(), u"this is an interface only class");
            EXPECT_EQ(e.source(), u"kefgen");
        }
    }
}

}  // namespace
}  // namespace gentest
