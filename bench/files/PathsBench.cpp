// What every file call pays for reading Windows paths: the mapping and the
// case-insensitive lookup of localPath, next to a plain stat of the same
// file, and an enumeration with wildcards next to a plain readdir. Runs in a
// temporary folder of its own (XDG_DATA_HOME, TMPDIR and VLK_SETTINGS_ROOT
// point into it).
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/files/Files.h"
#include "platform/files/Paths.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

struct Tree {
    fs::path root;
    Tree() {
        std::string pattern = (fs::temp_directory_path() / "vlk-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        root = pattern;
        setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
        setenv("TMPDIR", root.c_str(), 1);
        setenv("VLK_SETTINGS_ROOT", (root / "settings").c_str(), 1);
        fs::create_directories(root / "data/veltmark/Labels/Shelf");
        for (int i = 0; i < 1000; ++i)
            std::ofstream(root / "data/veltmark/Labels/Shelf" / ("Label" + std::to_string(i) + ".pld")) << "x";
    }
    ~Tree() { fs::remove_all(root); }
};

Tree& tree() {
    static Tree t;
    return t;
}

void ExactCase(benchmark::State& state) {
    tree();
    for (auto _ : state) benchmark::DoNotOptimize(files::localPath(u"C:\\Labels\\Shelf\\Label500.pld"));
}
BENCHMARK(ExactCase);

void OtherCase(benchmark::State& state) {
    tree();
    for (auto _ : state) benchmark::DoNotOptimize(files::localPath(u"C:\\LABELS\\shelf\\label500.PLD"));
}
BENCHMARK(OtherCase);

void PlainStat(benchmark::State& state) {
    const std::string p = (tree().root / "data/veltmark/Labels/Shelf/Label500.pld").string();
    struct stat st;
    for (auto _ : state) benchmark::DoNotOptimize(stat(p.c_str(), &st));
}
BENCHMARK(PlainStat);

void FindFiles(benchmark::State& state) {
    tree();
    for (auto _ : state) benchmark::DoNotOptimize(files::findFiles(u"C:\\Labels\\Shelf\\*.PLD"));
}
BENCHMARK(FindFiles);

void PlainReaddir(benchmark::State& state) {
    const std::string p = (tree().root / "data/veltmark/Labels/Shelf").string();
    for (auto _ : state) {
        DIR* d = opendir(p.c_str());
        size_t n = 0;
        while (dirent* e = readdir(d)) n += e->d_name[0] != '.';
        closedir(d);
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(PlainReaddir);

}  // namespace
