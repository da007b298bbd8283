#pragma once
// The fake server's portal: the pages below "/Wayglass/" that the shell
// asks for. Fixture pages come from tests/fixtures/shell/portal, each
// mention of "$PORTAL$" replaced by the portal's base address; the
// computer-settings page answers per "SettingType" (scripted answers in
// turn, then "NULL", as the portal answers a setting never made); the test
// page "test.html" answers "OK".
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "tests/fakeserver/FakeServer.h"

namespace vlk::fakeserver {

class PortalModule {
public:
    static constexpr std::string_view kBasePath = "/Wayglass/";
    static constexpr std::string_view kSettingsPage = "/Wayglass/setupv2/computersettings.aspx";

    // Serves GET of the fixture pages, the settings page and the test page.
    explicit PortalModule(FakeServer& server);
    // Routes everything again after the server's reset.
    void install();

    // "https://127.0.0.1:PORT/Wayglass/" ("http://" on a plain server).
    std::string address() const;
    // The settings page answers these for that SettingType ("2", "3",
    // "EANBaseNumbers"), one per request, before it answers "NULL" again.
    void setSetting(std::string type, std::vector<Answer> answers);
    // The query of each settings request, in order.
    std::vector<std::string> settingQueries() const;

    struct State;

private:
    FakeServer& server_;
    std::shared_ptr<State> state_;
};

}  // namespace vlk::fakeserver
