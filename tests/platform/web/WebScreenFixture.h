#pragma once
// The browser control on the private screen, drawn in software, with a
// fake web server for the suite that every test finds emptied of its
// answers and the shell's page folder pointing at the tests' pages.
#include <memory>
#include <string>

#include "platform/web/HeadlessEngine.h"
#include "tests/platform/web/BrowserFixture.h"

// Last, as the including test includes this header last: Xlib's macros (None, Status, True...) must not reach our headers.
#include "tests/platform/display/ScreenFixture.h"

namespace webtest {

class WebScreenTest : public screentest::ScreenTest {
protected:
    static void SetUpTestSuite() {
        screentest::drawWebKitInSoftware();
        ScreenTest::SetUpTestSuite();
        server_ = std::make_unique<vlk::fakeserver::FakeServer>();
    }
    static void TearDownTestSuite() { server_.reset(); }

    // Derived set-ups return at once when screenMissing().
    void SetUp() override {
        ScreenTest::SetUp();
        if (screenMissing()) return;
        server_->reset();
        platform::web::setPageFolder(fixtureFolder());
    }

    static platform::Text serverUrl(const std::string& path) { return platform::fromUtf8(server_->baseUrl() + path); }

    static inline std::unique_ptr<vlk::fakeserver::FakeServer> server_;
};

}  // namespace webtest
