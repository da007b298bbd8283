// The library's HTML message window on the screen: its browser renders
// with WebKit, and the markup a notice writes shows its text and runs no
// script.
#include <gtest/gtest.h>

#include <memory>

#include "platform/forms/WebBrowser.h"
#include "platform/win/Message.h"
#include "platform/win/Window.h"
#include "src/gen/core/TestHooks.h"
#include "src/gen/ui/UiTestHooks.h"
#include "vlkGen/kefUserInteraction.h"
// Last: Xlib's macros must not reach the platform headers.
#include "tests/platform/display/ScreenFixture.h"

namespace {

using platform::Text;
namespace win = platform::win;

class HTMLBoxOnScreenTest : public screentest::ScreenTest {
protected:
    static void SetUpTestSuite() {
        screentest::drawWebKitInSoftware();
        ScreenTest::SetUpTestSuite();
    }
};

TEST_F(HTMLBoxOnScreenTest, ANoticeShowsItsTextAndRunsNoScript) {
    if (screenMissing()) return;
    // The library's windows live on this thread, the display's own.
    auto user = std::make_shared<vlkGen::kefUserInteraction>();
    user->HTMLBox(u"<HTML><HEAD><TITLE>Alt</TITLE><SCRIPT>document.title = 'Neu';</SCRIPT></HEAD>"
                  u"<BODY style=\"margin:0\"><DIV style=\"background:#000;color:#fff;width:300px;height:100px\">"
                  u"Hallo</DIV></BODY></HTML>",
                  u"Hinweis");
    ASSERT_TRUE(vlkGen::testhooks::htmlWindowShown());
    EXPECT_EQ(win::GetWindowText(vlkGen::testhooks::htmlWindow()), u"Hinweis");
    platform::forms::WebBrowser* browser = vlkGen::testhooks::htmlBrowser();
    ASSERT_NE(browser, nullptr);
    win::RECT host{};
    ASSERT_TRUE(win::GetWindowRect(browser->hWnd(), &host));
    auto page = [&] { return browser->Document(); };
    EXPECT_TRUE(screentest::spinUntil(
        [&] { return page() && page()->title() == u"Alt" && screentest::pixelsLike(host, 0x000000) > 2000; }, 10000))
        << (page() ? platform::toUtf8(page()->title()) : "no page");
    screentest::spinUntil([] { return false; }, 300);
    ASSERT_TRUE(page());
    EXPECT_EQ(page()->title(), u"Alt") << "the script did not run";
    EXPECT_NE(page()->markup().find(u"Hallo"), Text::npos);
    // The browser on the screen is WebKit's: its view drew the page.
    EXPECT_GT(screentest::pixelsLike(host, 0x000000), 2000);
}

}  // namespace
