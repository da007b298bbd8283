// Posts on WebKitGTK, judged by what reaches the fake server: a page's form
// posted by a click, whose address the host's customiser changes (the
// session the shell adds), arrives as a post with its fields at the changed
// address; the control's Navigate with PostData posts form fields through
// the engine and any other body itself, showing the answer under the
// address.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "tests/platform/web/BrowserFixture.h"
// Last: Xlib's macros must not reach the platform headers.
#include "tests/platform/web/WebScreenFixture.h"

namespace webkitposttest {
namespace {

using namespace platform;
using namespace platform::forms;
using screentest::spinUntil;
using vlk::fakeserver::Answer;
using vlk::fakeserver::Request;
using webtest::BrowserForm;
using webtest::EventLog;
using webtest::tail;

// The shell's rule in small: a page's address on the server gets the
// session, unless it has one.
struct SessionCustomiser : DocHostUIHandler {
    Text TranslateUrl(const Text& url) override {
        if (url.find(u"sid=") != Text::npos || url.find(u"/Brindlet/") == Text::npos) return url;
        return url + (url.find(u'?') == Text::npos ? u"?" : u"&") + u"sid=S-1";
    }
};

// The page with a form and a large submit button at its top left.
const std::string kFormPage =
    "<html><head><title>Formular</title></head><body style=\"margin:0\">"
    "<form method=\"post\" action=\"post.asp\"><input type=\"hidden\" name=\"feld\" value=\"wert\">"
    "<input type=\"text\" name=\"preis\" value=\"1,99 \xe2\x82\xac\">"
    "<input type=\"submit\" name=\"los\" value=\"Los\" style=\"position:absolute;left:0;top:0;width:200px;height:60px\">"
    "</form></body></html>";

class WebKitPostTest : public webtest::WebScreenTest {
protected:
    void SetUp() override {
        WebScreenTest::SetUp();
        if (screenMissing()) return;
        server_->handle("GET", "/Brindlet/form.htm", [](const Request&) {
            return Answer{.headers = {{"Content-Type", "text/html; charset=utf-8"}}, .body = kFormPage};
        });
        server_->handle("POST", "/Brindlet/post.asp", [](const Request& r) {
            return Answer{.headers = {{"Content-Type", "text/html; charset=utf-8"}},
                          .body = "<html><head><title>Angekommen</title></head><body>" + r.body + "</body></html>"};
        });
        form_ = std::make_unique<BrowserForm>(u"frmPost");
        log_ = std::make_shared<EventLog>();
        log_->self = form_->browser;
        form_->browser->browserEvents().connect(log_);
        form_->Show();
    }
    void TearDown() override {
        if (!screenMissing()) {
            form_->Unload();
            form_.reset();
            web::setPageFolder({});
        }
        WebScreenTest::TearDown();
    }

    WebBrowser& browser() { return *form_->browser; }
    void settle() {
        EXPECT_TRUE(spinUntil([&] { return !browser().Busy(); }, 15000)) << "the browser stays busy";
        spinUntil([] { return false; }, 250);
    }
    static std::vector<Request> posts() {
        std::vector<Request> out;
        for (const Request& r : server_->requests())
            if (r.method == "POST") out.push_back(r);
        return out;
    }
    Text title() {
        auto page = browser().Document();
        return page ? page->title() : Text();
    }
    // The navigation events, the status line's aside.
    std::vector<Text> navigation() const {
        std::vector<Text> out;
        for (const Text& line : log_->log)
            if (line.rfind(u"StatusTextChange", 0) != 0) out.push_back(line);
        return out;
    }

    std::unique_ptr<BrowserForm> form_;
    std::shared_ptr<EventLog> log_;
};

TEST_F(WebKitPostTest, APagesFormPostKeepsItsBodyWhenTheSessionIsAddedToItsAddress) {
    if (screenMissing()) return;
    browser().Navigate(serverUrl("form.htm"));
    settle();
    ASSERT_EQ(title(), u"Formular");
    const auto customiser = std::make_shared<SessionCustomiser>();  // the document holds it weakly
    browser().Document()->SetUIHandler(customiser);
    Text postedData;
    struct Sink : WebBrowserEvents {
        Text* data;
        explicit Sink(Text* d) : data(d) {}
        void BeforeNavigate2(const ObjectRef&, Variant&, Variant&, Variant&, Variant& PostData, Variant&, bool&) override {
            if (!PostData.isEmpty() && !PostData.isMissing()) *data = PostData.toText();
        }
    };
    auto sink = std::make_shared<Sink>(&postedData);
    browser().browserEvents().connect(sink);

    win::RECT at{};
    win::GetWindowRect(browser().hWnd(), &at);
    // The page has drawn once it has settled; a moment for the screen.
    spinUntil([] { return false; }, 300);
    log_->log.clear();
    screentest::xMoveTo(at.left + 100, at.top + 30);
    screentest::xButton(1, true);
    screentest::xButton(1, false);
    ASSERT_TRUE(spinUntil([&] { return title() == u"Angekommen"; }, 15000)) << toUtf8(title());
    settle();

    const auto sent = posts();
    ASSERT_EQ(sent.size(), 1u) << "one post, and only to the changed address";
    EXPECT_EQ(sent[0].path, "/Brindlet/post.asp");
    EXPECT_EQ(sent[0].query, "sid=S-1");
    EXPECT_EQ(sent[0].body, "feld=wert&preis=1%2C99+%E2%82%AC&los=Los");
    EXPECT_EQ(sent[0].header("Content-Type").value_or(""), "application/x-www-form-urlencoded");
    EXPECT_EQ(tail(browser().LocationURL()), u"post.asp?sid=S-1");
    EXPECT_EQ(postedData, u"feld=wert&preis=1%2C99+%E2%82%AC&los=Los") << "BeforeNavigate2's PostData";
    const auto asked = std::count_if(log_->log.begin(), log_->log.end(),
                                     [](const Text& l) { return l.rfind(u"BeforeNavigate2", 0) == 0; });
    EXPECT_EQ(asked, 1) << "the host is asked once";
}

TEST_F(WebKitPostTest, AFormItsScriptSendsIsThePagesOwnNavigationToo) {
    if (screenMissing()) return;
    server_->handle("GET", "/Brindlet/auto.htm", [](const Request&) {
        return Answer{.headers = {{"Content-Type", "text/html; charset=utf-8"}},
                      .body = "<html><head><title>Auto</title></head><body><form method=\"post\" action=\"post.asp\">"
                              "<input type=\"hidden\" name=\"feld\" value=\"wert\"></form>"
                              "<script>window.sendIt = function () { document.forms[0].submit(); };</script></body></html>"};
    });
    browser().Navigate(serverUrl("auto.htm"));
    settle();
    const auto customiser = std::make_shared<SessionCustomiser>();
    browser().Document()->SetUIHandler(customiser);
    const ObjectRef window = webtest::get(ObjectRef(browser().Document()), u"parentWindow").toObject();
    webtest::call(window, u"execScript", {Variant(u"setTimeout(sendIt, 50)")});
    ASSERT_TRUE(spinUntil([&] { return title() == u"Angekommen"; }, 15000)) << toUtf8(title());
    settle();
    const auto sent = posts();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].query, "sid=S-1");
    EXPECT_EQ(sent[0].body, "feld=wert");
}

TEST_F(WebKitPostTest, NavigateWithFormFieldsPostsThemThroughTheEngine) {
    if (screenMissing()) return;
    browser().Navigate(serverUrl("post.asp?x=1"), Variant(), Variant(), Variant(Text(u"a=1&b=zwei+drei")),
                       Variant(Text(u"Content-Type: application/x-www-form-urlencoded\r\n")));
    settle();
    const auto sent = posts();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].query, "x=1");
    EXPECT_EQ(sent[0].body, "a=1&b=zwei+drei");
    EXPECT_EQ(title(), u"Angekommen");
    EXPECT_EQ(tail(browser().LocationURL()), u"post.asp?x=1");
    // As any navigation of the control's: asked once, told once, and the
    // post is the view's first page (the form's page left no entry).
    const std::vector<Text> expected = {u"BeforeNavigate2 top post.asp?x=1",
                                        u"DownloadBegin",
                                        u"NavigateComplete2 top post.asp?x=1",
                                        u"TitleChange Angekommen",
                                        u"CommandStateChange 1 off",
                                        u"CommandStateChange 2 off",
                                        u"DownloadComplete",
                                        u"DocumentComplete top post.asp?x=1"};
    EXPECT_EQ(navigation(), expected);
}

TEST_F(WebKitPostTest, NavigateWithABodyThatIsNoFormsPostsItAndShowsTheAnswer) {
    if (screenMissing()) return;
    browser().Navigate(serverUrl("post.asp"), Variant(), Variant(), Variant(Text(u"{\"preis\": 1.99}")),
                       Variant(Text(u"Content-Type: application/json\r\n")));
    settle();
    const auto sent = posts();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].body, "{\"preis\": 1.99}");
    EXPECT_EQ(sent[0].header("Content-Type").value_or(""), "application/json");
    EXPECT_EQ(title(), u"Angekommen");
    EXPECT_EQ(tail(browser().LocationURL()), u"post.asp");
}

}  // namespace
}  // namespace webkitposttest
