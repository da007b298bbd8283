// Reads and writes of one setting in the store, side by side with an
// in-memory map: the store's reads must stay cheap enough for switches that
// are read on every traced call.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "platform/settings/AppSettings.h"
#include "platform/settings/Registry.h"

using namespace platform;
using namespace platform::settings;

namespace {

const Text kPath = u"Software\\Veltmark\\Brindlet";

// A store of its own in a temporary folder, made once per run.
void useTemporaryStore() {
    static bool done = [] {
        std::string base = std::filesystem::temp_directory_path() / "vlk-settings-bench-XXXXXX";
        if (!::mkdtemp(base.data())) std::abort();
        ::setenv("VLK_SETTINGS_ROOT", base.c_str(), 1);
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(std::getenv("VLK_SETTINGS_ROOT"), ec);
        });
        writeText(HKEY_CURRENT_USER, kPath, u"DebugMode", u"0");
        SaveSetting(u"Veltmark", u"Debugging-bench", u"proclog", u"0");
        return true;
    }();
    (void)done;
}

void StoreRead(benchmark::State& state) {
    useTemporaryStore();
    Text value;
    for (auto _ : state) {
        benchmark::DoNotOptimize(readText(HKEY_CURRENT_USER, kPath, u"DebugMode", value));
    }
}
BENCHMARK(StoreRead)->Iterations(100000);

void StoreGetSetting(benchmark::State& state) {
    useTemporaryStore();
    for (auto _ : state) {
        benchmark::DoNotOptimize(GetSetting(u"Veltmark", u"Debugging-bench", u"proclog", u"0"));
    }
}
BENCHMARK(StoreGetSetting)->Iterations(100000);

void MapRead(benchmark::State& state) {
    std::map<Text, Text> map{{kPath + u"\\DebugMode", u"0"}};
    for (auto _ : state) {
        benchmark::DoNotOptimize(map.find(kPath + u"\\DebugMode")->second);
    }
}
BENCHMARK(MapRead)->Iterations(100000);

void StoreWrite(benchmark::State& state) {
    useTemporaryStore();
    long i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            writeText(HKEY_CURRENT_USER, kPath, u"Counter", fromUtf8(std::to_string(i++))));
    }
}
BENCHMARK(StoreWrite)->Iterations(10000);

void StoreWriteUnchanged(benchmark::State& state) {
    useTemporaryStore();
    for (auto _ : state) {
        SaveSetting(u"Veltmark", u"Debugging-bench", u"proclog", u"0");
        benchmark::ClobberMemory();
    }
}
BENCHMARK(StoreWriteUnchanged)->Iterations(10000);

void MapWrite(benchmark::State& state) {
    std::map<Text, Text> map;
    long i = 0;
    for (auto _ : state) {
        map[kPath + u"\\Counter"] = fromUtf8(std::to_string(i++));
        benchmark::DoNotOptimize(map);
    }
}
BENCHMARK(MapWrite)->Iterations(10000);

}  // namespace
