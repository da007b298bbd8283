// Throughput of the Huffman and run-length coders on 1 MB of text-like data.
#include "kefSysLL/kefSysLL.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {

constexpr size_t kBytes = 1u << 20;

std::vector<uint8_t> textLike() {
    std::vector<uint8_t> d(kBytes);
    std::mt19937 rng(1);
    std::geometric_distribution<int> letter(0.15);
    for (size_t i = 0; i < d.size(); ++i) d[i] = uint8_t(rng() % 9 == 0 ? ' ' : 'a' + letter(rng) % 26);
    return d;
}

std::vector<uint8_t> runs() {
    std::vector<uint8_t> d;
    std::mt19937 rng(2);
    while (d.size() < kBytes) d.insert(d.end(), std::min<size_t>(rng() % 40 + 1, kBytes - d.size()), uint8_t(rng() % 4));
    return d;
}

void BM_HufCompress(benchmark::State& state) {
    const auto in = textLike();
    std::vector<uint8_t> block(2 * in.size() + 20), header(8192);
    int32_t headerLength = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(HufCompress(in.data(), int32_t(in.size()), block.data(), header.data(), &headerLength));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBytes));
}
BENCHMARK(BM_HufCompress)->Unit(benchmark::kMillisecond);

void BM_HufDeCompress(benchmark::State& state) {
    const auto in = textLike();
    std::vector<uint8_t> block(2 * in.size() + 20), header(8192), out(in.size());
    int32_t headerLength = 0;
    HufCompress(in.data(), int32_t(in.size()), block.data(), header.data(), &headerLength);
    for (auto _ : state)
        benchmark::DoNotOptimize(HufDeCompress(block.data(), out.data(), header.data(), int32_t(out.size())));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBytes));
}
BENCHMARK(BM_HufDeCompress)->Unit(benchmark::kMillisecond);

void BM_RLECompress(benchmark::State& state) {
    const auto in = runs();
    std::vector<uint8_t> out(3 * in.size());
    for (auto _ : state) benchmark::DoNotOptimize(RLECompress(in.data(), int32_t(in.size()), out.data()));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBytes));
}
BENCHMARK(BM_RLECompress)->Unit(benchmark::kMillisecond);

void BM_RLEDeCompress(benchmark::State& state) {
    const auto in = runs();
    std::vector<uint8_t> packed(3 * in.size()), out(in.size());
    const int32_t n = RLECompress(in.data(), int32_t(in.size()), packed.data());
    for (auto _ : state) benchmark::DoNotOptimize(RLEDeCompress(packed.data(), n, out.data(), int32_t(out.size())));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBytes));
}
BENCHMARK(BM_RLEDeCompress)->Unit(benchmark::kMillisecond);

}  // namespace
