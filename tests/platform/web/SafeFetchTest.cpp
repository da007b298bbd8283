// What the headless browser fetches: a "file:" address only as a regular
// file within the size bound (a FIFO hung it, /dev/zero ran until memory was
// gone), and an http address from the host the program's address splitter
// names, never from a host hidden behind "\" and "@".
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>

#include "tests/platform/web/BrowserFixture.h"
#include "tests/support/BoundedChild.h"
#include "tests/support/HeapPeak.h"
#include "tests/support/TempFolder.h"

namespace webtest {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class SafeFetchTest : public BrowserTest {
protected:
    void SetUp() override {
        BrowserTest::SetUp();
        folder_ = makeTempFolder("vlk-safefetch");
        ASSERT_FALSE(folder_.empty());
    }
    void TearDown() override {
        removeTempFolder(folder_);
        BrowserTest::TearDown();
    }
    // "page" when the address showed a page, else "error", in the browser
    // given; with the bytes the visit held at most, when the allocator
    // counts them.
    static std::string outcome(WebBrowser& browser, EventLog& events, const Text& url, size_t* peak) {
        events.log.clear();
        const auto held = vlk::testsupport::peakHeapOf([&] {
            browser.Navigate(url);
            settle();
        });
        if (peak && held) *peak = *held;
        for (const Text& line : events.log)
            if (line.starts_with(u"NavigateError")) return "error";
        return events.log.empty() ? "nothing" : "page";
    }
    std::string outcome(const Text& url) { return outcome(browser(), events(), url, nullptr); }
    fs::path folder_;
};

TEST_F(SafeFetchTest, OnlyARegularFileWithinTheBoundIsRead) {
    const fs::path fifo = folder_ / "pipe.htm";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const fs::path big = folder_ / "big.htm";
    {
        std::ofstream out(big);
    }
    fs::resize_file(big, (uint64_t(64) << 20) + 1);  // sparse: no disk taken
    const fs::path small = folder_ / "small.htm";
    std::ofstream(small) << "<html><head><title>Klein</title></head><body>x</body></html>";
    const struct Case {
        const char* name;
        Text url;
        const char* expected;
    } cases[] = {
        {"a FIFO", fromUtf8("file://" + fifo.string()), "error"},                  // 0
        {"an endless device", u"file:///dev/zero", "error"},                        // 1
        {"a device by its path", u"/dev/zero", "error"},                            // 2
        {"a file over the bound", fromUtf8("file://" + big.string()), "error"},      // 3
        {"a folder", fromUtf8("file://" + folder_.string()), "error"},               // 4
        {"a plain file", fromUtf8("file://" + small.string()), "page"},              // 5
    };
    // A hang or a run until memory is gone ends at the child's deadline.
    const auto result = vlk::testsupport::runBoundedChild(
        [&] {
            // The windows of the child's own thread: the parent's belong to
            // another.
            BrowserForm form(u"frmChild");
            auto events = std::make_shared<EventLog>();
            events->self = form.browser;
            form.browser->browserEvents().connect(events);
            form.Show();
            std::string answer;
            for (const Case& c : cases) {
                size_t peak = 0;
                answer += outcome(*form.browser, *events, c.url, &peak) + (peak > (size_t(16) << 20) ? "+memory" : "") +
                          "\n";
            }
            return answer;
        },
        60s, size_t(1) << 30);
    ASSERT_TRUE(result.ended) << "the browser hung";
    EXPECT_EQ(result.exitCode, 0);
    std::string expected;
    for (const Case& c : cases) expected += std::string(c.expected) + "\n";
    EXPECT_EQ(result.answer, expected);
}

// The address the portal's check reads as its own is fetched from that
// host; the host behind "\" and "@" gets nothing, the session least of all.
TEST_F(SafeFetchTest, AnHttpAddressIsFetchedFromTheHostItWasJudgedBy) {
    vlk::fakeserver::FakeServer other;
    const std::string portal = "127.0.0.1:" + std::to_string(server().port());
    const std::string elsewhere = "127.0.0.1:" + std::to_string(other.port());
    for (const std::string hidden : {"\\@", "#@", "?@"}) {
        SCOPED_TRACE(hidden);
        server().reset();
        visit(fromUtf8("http://" + portal + hidden + elsewhere + "/steal?sid=S3CR3T"));
        EXPECT_EQ(other.requests().size(), 0u);
        ASSERT_EQ(server().requests().size(), 1u);
    }
    EXPECT_EQ(server().requests()[0].path, "/");
    server().reset();
    visit(fromUtf8("http://" + portal + "\\@" + elsewhere + "/steal?sid=S3CR3T"));
    ASSERT_EQ(server().requests().size(), 1u);
    EXPECT_EQ(server().requests()[0].path, "/@" + elsewhere + "/steal");
    // A line end inside the host is no address at all.
    server().reset();
    EXPECT_EQ(outcome(fromUtf8("http://127.0.0.1\n:" + std::to_string(other.port()) + "/x")), "error");
    EXPECT_EQ(other.requests().size(), 0u);
    EXPECT_EQ(server().requests().size(), 0u);
}

}  // namespace
}  // namespace webtest
