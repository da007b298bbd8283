#pragma once
// The local portal of the demo in the test's own process, on the demo
// catalogue (data/demo) and a data folder of the suite's own: one portal
// per suite, trusted by the network layer through its certificate, and the
// test's own settings store.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "platform/base/text/Text.h"
#include "platform/net/Http.h"
#include "platform/settings/Registry.h"
#include "platform/settings/TestHooks.h"
#include "src/localportal/LocalPortal.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TempFolder.h"

namespace localportaltest {

namespace fs = std::filesystem;

inline fs::path demoCatalogue() {
    const char* data = std::getenv("VLK_DATA_DIR");
    return fs::path(data ? data : "") / "demo";
}

class PortalTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder_ = makeTempFolder("vlk-localportal");
        vlk::localportal::LocalPortal::Options options;
        options.catalogue = demoCatalogue();
        options.dataFolder = folder_ / "portal";
        portal_ = std::make_unique<vlk::localportal::LocalPortal>(options);
        const char* ca = std::getenv("VLK_NET_CA_FILE");
        savedCa_ = ca ? std::optional<std::string>(ca) : std::nullopt;
        ::setenv("VLK_NET_CA_FILE", portal_->certificateFile().c_str(), 1);
        ::setenv("VLK_SETTINGS_ROOT", (folder_ / "settings").c_str(), 1);
        platform::settings::testhooks::reopen();
    }
    static void TearDownTestSuite() {
        portal_.reset();
        if (savedCa_) ::setenv("VLK_NET_CA_FILE", savedCa_->c_str(), 1);
        removeTempFolder(folder_);
    }

    static vlk::localportal::LocalPortal& portal() { return *portal_; }
    static const fs::path& folder() { return folder_; }
    // The portal's log of the requests it answered.
    static std::string portalLog() {
        // Through the stream's buffer whole: the tests' unoptimised code
        // would take it character by character, at each look of a watch.
        std::ifstream in(folder_ / "portal" / "portal.log", std::ios::binary);
        std::ostringstream text;
        if (in) text << in.rdbuf();
        return text.str();
    }

    struct Reply {
        long code = 0;  // the network layer's: 0 when an answer came
        long status = 0;
        std::string headers, body;
    };
    // A request to the portal over TLS (POST when a body is given).
    static Reply request(const std::string& target, const std::optional<std::string>& body = std::nullopt,
                         const std::string& headers = {}) {
        platform::net::HttpRequest r;
        r.secure = true;
        r.host = "127.0.0.1";
        r.port = portal().port();
        r.target = target;
        r.headers = headers;
        if (body) {
            r.verb = "POST";
            r.body = *body;
            if (r.headers.empty()) r.headers = "Content-Type: application/x-www-form-urlencoded";
        }
        platform::net::HttpResponse response;
        const long code = platform::net::sendHttpRequest(r, response);
        return {code, response.status, response.rawHeaders, response.body};
    }
    // A new session of the demo user, signed in as the sign-in page does.
    static std::string signIn() {
        const Reply r = request("/Wayglass/login.aspx", "user=demo&password=" + portal().password());
        const std::string mark = "sid=";
        const size_t at = r.body.find(mark);
        if (r.status != 200 || at == std::string::npos) return {};
        return r.body.substr(at + mark.size(), r.body.find('&', at) - at - mark.size());
    }

private:
    static inline fs::path folder_;
    static inline std::unique_ptr<vlk::localportal::LocalPortal> portal_;
    static inline std::optional<std::string> savedCa_;
};

// The program as README's run command starts it.
class PortalProgramTest : public PortalTest {
protected:
    vlk::testsupport::Child start(const std::vector<std::string>& args, const fs::path& settings) {
        std::vector<std::string> all = {VLK_LOCALPORTAL};
        all.insert(all.end(), args.begin(), args.end());
        return vlk::testsupport::Child(all, vlk::testsupport::environmentWith({{"VLK_SETTINGS_ROOT", settings.string()}}));
    }
    // The program with --demo DIR and settings of the user's own that name
    // no portal.
    vlk::testsupport::Child startDemo(const fs::path& demo) {
        return start({"--demo", demo.string()}, folder() / "user-settings");
    }
    // The address of a started demo portal once it listens; empty when it
    // did not start.
    static std::string listeningAt(vlk::testsupport::Child& program) {
        const std::regex listens("(https://127\\.0\\.0\\.1:[0-9]+/Wayglass/)\n.*certificate\\.pem\n");
        std::string address;
        if (!program.waitForOutput(listens, 30000, nullptr, &address)) address.clear();
        return address;
    }
    // Values of a settings store other than the test's own.
    static std::string read(const fs::path& settings, platform::settings::HKEY root, const platform::Text& key,
                            const platform::Text& name) {
        const std::string own = std::getenv("VLK_SETTINGS_ROOT");
        ::setenv("VLK_SETTINGS_ROOT", settings.c_str(), 1);
        platform::settings::testhooks::reopen();
        platform::Text value;
        platform::settings::readText(root, key, name, value);
        ::setenv("VLK_SETTINGS_ROOT", own.c_str(), 1);
        platform::settings::testhooks::reopen();
        return platform::toUtf8(value);
    }
    static void write(const fs::path& settings, const platform::Text& name, const platform::Text& value) {
        const std::string own = std::getenv("VLK_SETTINGS_ROOT");
        ::setenv("VLK_SETTINGS_ROOT", settings.c_str(), 1);
        platform::settings::testhooks::reopen();
        platform::settings::testhooks::setMachineWriteRight(1);
        EXPECT_EQ(platform::settings::writeText(platform::settings::HKEY_LOCAL_MACHINE, u"Software\\Veltmark\\JUX", name,
                                                value),
                  0);
        platform::settings::testhooks::setMachineWriteRight(-1);
        ::setenv("VLK_SETTINGS_ROOT", own.c_str(), 1);
        platform::settings::testhooks::reopen();
    }
};

}  // namespace localportaltest
