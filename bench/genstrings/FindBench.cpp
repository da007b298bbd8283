// skefCString.Find beside std::boyer_moore_horspool_searcher on the same
// 10 MB of text in the same run: the needle sits at the very end, so both
// scan the whole text.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>

#include "vlkGen/skefCString.h"

namespace {

constexpr size_t TextSize = 10 * 1024 * 1024;

// Words of letters and blanks, as label and record texts are.
const std::u16string& haystack() {
    static const std::u16string text = [] {
        std::mt19937 random(42);
        std::u16string t;
        t.reserve(TextSize);
        while (t.size() < TextSize - 32) {
            const int word = 2 + random() % 9;
            for (int i = 0; i < word; ++i) t += static_cast<char16_t>(u'a' + random() % 26);
            t += u' ';
        }
        t.resize(TextSize - 16, u' ');
        t += u"<needle>Preis</>";
        return t;
    }();
    return text;
}

const std::u16string Needle = u"<needle>Preis";

void SkefCStringFind(benchmark::State& state) {
    vlkGen::skefCString s;
    s.Value(haystack());
    for (auto _ : state) {
        benchmark::DoNotOptimize(s.Find(Needle));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * TextSize);
}
BENCHMARK(SkefCStringFind)->Unit(benchmark::kMillisecond);

// The same search on the bytes the builder holds.
void StdHorspool(benchmark::State& state) {
    const std::string bytes(haystack().begin(), haystack().end());
    const std::string needle(Needle.begin(), Needle.end());
    const std::boyer_moore_horspool_searcher searcher(needle.begin(), needle.end());
    for (auto _ : state) {
        benchmark::DoNotOptimize(std::search(bytes.begin(), bytes.end(), searcher));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * TextSize);
}
BENCHMARK(StdHorspool)->Unit(benchmark::kMillisecond);

void SkefCStringInstr(benchmark::State& state) {
    vlkGen::skefCString s;
    s.Value(haystack());
    for (auto _ : state) {
        benchmark::DoNotOptimize(s.Instr(Needle));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * TextSize);
}
BENCHMARK(SkefCStringInstr)->Unit(benchmark::kMillisecond);

}  // namespace
