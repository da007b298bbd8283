// The shell's debug log with DebugMode on: 10,000 lines through
// WriteDebugLog (the settings object answers the switch and the file for
// every line) beside a plain loop that appends the same lines to a file,
// opening and closing it for each line as the log does.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/settings/TestHooks.h"
#include "src/common/modDebugger.h"
#include "src/gen/registry/vlkRegistry.h"
#include "src/shell/startup/IdentityDefaults.h"
#include "src/shell/startup/clsConfig.h"

namespace {

constexpr int kLines = 10000;
// A line as the log writes it: date and time, process id, text.
constexpr char kLine[] = "2026-12-15 12:00:00 - 4711 - loading main window: a line of the usual length\r\n";

// The benchmark's own settings store and log folders, removed at exit.
struct BenchFolder {
    std::filesystem::path path;
    ~BenchFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

const std::filesystem::path& folder() {
    static BenchFolder bench{[] {
        char pattern[] = "/tmp/vlk-configbench-XXXXXX";
        std::filesystem::path made = ::mkdtemp(pattern);
        ::setenv("VLK_SETTINGS_ROOT", (made / "settings").c_str(), 1);
        platform::settings::testhooks::reopen();
        vlk::vlkRegistry registry;
        for (auto [name, value] : {std::pair<const char16_t*, platform::Text>{u"DebugMode", u"True"},
                                   {u"DebugLogFile", platform::fromUtf8((made / "ours").string())}})
            registry.LetValue(name, {}, JUX::identity::kSettingsKey, 0, vlk::VLKREGISTRYMAINKEYS::HKEY_CURRENT_USER,
                              nullptr, nullptr, value);
        std::filesystem::create_directories(made / "ours");
        return made;
    }()};
    return bench.path;
}

void BM_DebugLog_Config(benchmark::State& state) {
    folder();
    auto config = JUX::gConfig();
    const platform::Text text = u"loading main window: a line of the usual length";
    for (auto _ : state) {
        for (int i = 0; i < kLines; ++i) vlk::common::WriteDebugLog(text);
        state.PauseTiming();
        std::filesystem::remove_all(folder() / "ours");
        std::filesystem::create_directories(folder() / "ours");
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kLines);
}

void BM_DebugLog_PlainAppend(benchmark::State& state) {
    const std::string file = (folder() / "plain.log").string();
    for (auto _ : state) {
        for (int i = 0; i < kLines; ++i) {
            int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
            if (fd < 0 || ::write(fd, kLine, sizeof kLine - 1) < 0) state.SkipWithError("append failed");
            ::close(fd);
        }
        state.PauseTiming();
        std::filesystem::remove(file);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kLines);
}

}  // namespace

BENCHMARK(BM_DebugLog_Config)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DebugLog_PlainAppend)->Unit(benchmark::kMillisecond);
