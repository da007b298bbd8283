// The program on a screen with a portal that answers: a portal form the
// user sends by a click reaches the portal as a post with its fields, at
// its address with the session of the main window's page and the shell's
// user-agent marker.
#include <unistd.h>

#include <algorithm>

#include "tests/fakeserver/FakeServer.h"
#include "tests/shell/screen/JuxScreen.h"

// Last: Xlib's macros must not reach the platform headers.
#include "tests/platform/display/ScreenFixture.h"

namespace juxscreen {
namespace {

using vlk::fakeserver::Answer;
using vlk::fakeserver::FakeServer;
using vlk::fakeserver::Request;

// The portal's page, reached under the session's address: one form whose
// button covers the page, in a colour the test looks for.
const std::string kPortalPage =
    "<html><head><title>Portal</title></head><body style=\"margin:0\">"
    "<form method=\"post\" action=\"/Wayglass/post.asp\"><input type=\"hidden\" name=\"feld\" value=\"wert\">"
    "<input type=\"submit\" name=\"los\" value=\"Senden\" style=\"position:fixed;left:0;top:0;width:100%;"
    "height:100%;border:0;background:#ff8800\"></form></body></html>";

// Polls until done() holds or the time is up, reading the program's output.
bool waitFor(JuxRun& run, const std::function<bool()>& done, int ms) {
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        if (done()) return true;
        if (Clock::now() >= end) return false;
        if (run.running()) run.child().drain();
        ::usleep(100000);
    }
}

// The viewable top-level windows on the screen whose titles pass the test
// (the program has further, unmapped windows of the same title).
std::vector<std::pair<std::string, screentest::XGeometry>> windowsTitled(const std::function<bool(const std::string&)>& test) {
    std::vector<std::pair<std::string, screentest::XGeometry>> out;
    Display* d = screentest::xdisplay();
    Window root = DefaultRootWindow(d), parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(d, root, &root, &parent, &children, &count)) return out;
    for (unsigned i = 0; i < count; ++i) {
        char* name = nullptr;
        if (XFetchName(d, children[i], &name) && name) {
            const screentest::XGeometry at = screentest::xGeometry(children[i]);
            if (test(name) && at.viewable) out.emplace_back(name, at);
            XFree(name);
        }
    }
    if (children) XFree(children);
    return out;
}

std::vector<std::string> errorBoxTitles() {
    std::vector<std::string> out;
    for (const auto& [title, at] : windowsTitled(isErrorBoxTitle)) out.push_back(title);
    return out;
}

std::string requestsSeen(const FakeServer& portal) {
    std::string out;
    for (const Request& r : portal.requests()) out += "\n  " + r.method + " " + r.path + "?" + r.query;
    return out;
}

TEST(JuxDesktopTest, APortalFormSentByAClickArrivesAsAPostWithItsFieldsAndTheSession) {
    if (!screentest::openScreen()) {
        if (const char* ci = std::getenv("CI"); ci && std::string(ci) == "true") FAIL() << "no X server under CI";
        GTEST_SKIP() << "no X server: " << screentest::server().failure();
    }
    FakeServer portal;
    // The portal's start sends the program to its page with the session.
    portal.handle("GET", "/Wayglass/", [](const Request&) {
        return Answer{.status = 302, .headers = {{"Location", "/Wayglass/main.asp?sid=4711"}}};
    });
    portal.handle("GET", "/Wayglass/main.asp", [](const Request&) {
        return Answer{.headers = {{"Content-Type", "text/html; charset=utf-8"}}, .body = kPortalPage};
    });
    portal.handle("POST", "/Wayglass/post.asp", [](const Request&) {
        return Answer{.headers = {{"Content-Type", "text/html; charset=utf-8"}},
                      .body = "<html><head><title>Angekommen</title></head><body>ok</body></html>"};
    });
    JuxRun run;
    writeSettings(run, {}, "http://127.0.0.1:" + std::to_string(portal.port()) + "/Wayglass/");
    run.startProgram(screentest::server().display());

    // The main window with the portal's page: its button's colour fills
    // the portal area.
    screentest::XGeometry main;
    const bool shown = waitFor(run, [&] {
        if (!errorBoxTitles().empty()) return true;
        const auto mains = windowsTitled([](const std::string& t) { return t == "Veltmark Online"; });
        if (mains.empty()) return false;
        main = mains.front().second;
        const platform::win::RECT portalArea{main.x + 100, main.y + 150, main.x + 500, main.y + 400};
        return screentest::pixelsLike(portalArea, 0xff8800) > 50000;
    }, 60000);
    run.noteDescendants();
    ASSERT_TRUE(errorBoxTitles().empty()) << "an error box: " << errorBoxTitles().front() << run.logTail();
    ASSERT_TRUE(shown) << "the portal's page did not show; requests:" << requestsSeen(portal) << run.logTail();

    screentest::xMoveTo(main.x + 300, main.y + 300);
    screentest::xButton(1, true);
    screentest::xButton(1, false);
    auto posts = [&] {
        std::vector<Request> out;
        for (const Request& r : portal.requests())
            if (r.method == "POST") out.push_back(r);
        return out;
    };
    ASSERT_TRUE(waitFor(run, [&] { return !posts().empty() || !errorBoxTitles().empty(); }, 30000))
        << "nothing was posted; requests:" << requestsSeen(portal) << run.logTail();
    ASSERT_TRUE(errorBoxTitles().empty()) << "an error box: " << errorBoxTitles().front() << run.logTail();
    const auto sent = posts();
    ASSERT_EQ(sent.size(), 1u) << requestsSeen(portal);
    EXPECT_EQ(sent[0].path, "/Wayglass/post.asp");
    EXPECT_EQ(sent[0].query, "sid=4711&vlkuseragent=jux");
    EXPECT_EQ(sent[0].body, "feld=wert&los=Senden");
    const std::vector<Request> all = portal.requests();
    const auto gets = std::count_if(all.begin(), all.end(), [](const Request& r) {
        return r.method == "GET" && r.path == "/Wayglass/post.asp";
    });
    EXPECT_EQ(gets, 0) << "the post did not become a get" << requestsSeen(portal);

    EXPECT_TRUE(run.stop()) << "JUX did not end on SIGTERM";
    const std::string report = run.sanitizerReport();
    EXPECT_TRUE(report.empty()) << report;
    for (pid_t pid : run.started()) EXPECT_TRUE(Child::waitProcess(pid, 10000)) << vlk::testsupport::commandOf(pid);
}

}  // namespace
}  // namespace juxscreen
