#include "tests/fakeserver/PortalModule.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <stdexcept>

namespace vlk::fakeserver {

struct PortalModule::State {
    std::string base;
    mutable std::mutex mutex;
    std::map<std::string, std::deque<Answer>> settings;
    std::vector<std::string> queries;
};

namespace {

std::filesystem::path pageFolder() {
    const char* fixtures = std::getenv("VLK_FIXTURES");
    if (!fixtures || !*fixtures) throw std::runtime_error("portal module: VLK_FIXTURES is not set");
    return std::filesystem::path(fixtures) / "shell" / "portal";
}

std::string readPage(const std::filesystem::path& path, const std::string& base) {
    std::ifstream in(path, std::ios::binary);
    std::string page(std::istreambuf_iterator<char>(in), {});
    static constexpr std::string_view kMark = "$PORTAL$";
    for (size_t at = page.find(kMark); at != std::string::npos; at = page.find(kMark, at + base.size()))
        page.replace(at, kMark.size(), base);
    return page;
}

std::string settingType(std::string_view query) {
    static constexpr std::string_view kName = "SettingType=";
    for (size_t at = 0; at < query.size();) {
        const size_t end = std::min(query.find('&', at), query.size());
        const std::string_view part = query.substr(at, end - at);
        if (part.starts_with(kName)) return std::string(part.substr(kName.size()));
        at = end + 1;
    }
    return {};
}

}  // namespace

PortalModule::PortalModule(FakeServer& server) : server_(server), state_(std::make_shared<State>()) {
    std::string base = server.baseUrl();
    base.replace(base.find(FakeServer::kBasePath), FakeServer::kBasePath.size(), kBasePath);
    state_->base = std::move(base);
    install();
}

void PortalModule::install() {
    const std::string base = state_->base;
    for (const auto& entry : std::filesystem::directory_iterator(pageFolder())) {
        if (!entry.is_regular_file()) continue;
        const std::filesystem::path path = entry.path();
        server_.handle("GET", std::string(kBasePath) + path.filename().string(), [path, base](const Request&) {
            return Answer{.headers = {{"Content-Type", "text/html; charset=iso-8859-1"}}, .body = readPage(path, base)};
        });
    }
    server_.handle("GET", std::string(kSettingsPage), [state = state_](const Request& request) {
        std::lock_guard lock(state->mutex);
        state->queries.push_back(request.query);
        auto& answers = state->settings[settingType(request.query)];
        if (answers.empty()) return Answer{.body = "NULL"};
        Answer next = std::move(answers.front());
        answers.pop_front();
        return next;
    });
    server_.handle("GET", std::string(kBasePath) + "test.html", [](const Request&) { return Answer{.body = "OK"}; });
}

std::string PortalModule::address() const { return state_->base; }

void PortalModule::setSetting(std::string type, std::vector<Answer> answers) {
    std::lock_guard lock(state_->mutex);
    state_->settings[std::move(type)].assign(std::make_move_iterator(answers.begin()),
                                             std::make_move_iterator(answers.end()));
}

std::vector<std::string> PortalModule::settingQueries() const {
    std::lock_guard lock(state_->mutex);
    return state_->queries;
}

}  // namespace vlk::fakeserver
