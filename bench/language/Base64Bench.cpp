// The length-prefixed coder beside OpenSSL's standard Base64 on the same
// 10 MB: a different layout and alphabet order, but the same work per byte.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <random>

#include "src/resources/base64/Base64.h"

namespace {

constexpr size_t kSize = 10 * 1024 * 1024;

const platform::Bytes& input() {
    static const platform::Bytes data = [] {
        platform::Bytes d(kSize);
        std::mt19937 rng(7);
        for (auto& b : d) b = static_cast<platform::Byte>(rng());
        return d;
    }();
    return data;
}

void BM_OpenSSL_EVP_EncodeBlock(benchmark::State& state) {
    const auto& in = input();
    std::vector<unsigned char> out(4 * ((in.size() + 2) / 3) + 1);
    for (auto _ : state) {
        benchmark::DoNotOptimize(EVP_EncodeBlock(out.data(), in.data(), static_cast<int>(in.size())));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(in.size()));
}

void BM_LengthPrefixed_Bytes(benchmark::State& state) {
    const auto& in = input();
    const auto table = vlk::base64::RadixTable::standard();
    std::vector<platform::Byte> out(vlk::base64::encodedBytesLength(in.size()));
    for (auto _ : state) {
        vlk::base64::encodeRaw(table, in, out.data(), out.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(in.size()));
}

void BM_LengthPrefixed_Text(benchmark::State& state) {
    const auto& in = input();
    const auto table = vlk::base64::RadixTable::standard();
    for (auto _ : state) {
        platform::Text coded = vlk::base64::encodeText(table, in);
        benchmark::DoNotOptimize(coded.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(in.size()));
}

}  // namespace

BENCHMARK(BM_OpenSSL_EVP_EncodeBlock)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LengthPrefixed_Bytes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LengthPrefixed_Text)->Unit(benchmark::kMillisecond);
