// Blowfish ECB over 16 MB, side by side with OpenSSL (legacy provider) and
// Nettle in the same run.
#include "kefSysLL/kefSysLL.h"

#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <openssl/provider.h>
#if HAVE_NETTLE
#include <nettle/blowfish.h>
#endif

#include <array>
#include <vector>

namespace {

constexpr size_t kBytes = 16u << 20;
constexpr uint8_t kKey[16] = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF,
                              0xF0, 0xE1, 0xD2, 0xC3, 0xB4, 0xA5, 0x96, 0x87};

std::vector<uint8_t> data() {
    std::vector<uint8_t> d(kBytes);
    for (size_t i = 0; i < d.size(); ++i) d[i] = uint8_t(i * 131 + (i >> 9));
    return d;
}

void BM_kefSysLL_BFEnCrypt(benchmark::State& state) {
    std::array<uint32_t, KEFSYSLL_BF_CONTEXT_WORDS> context{};
    BFKeyInit(context.data(), kKey, sizeof(kKey));
    std::vector<uint8_t> buf = data();
    for (auto _ : state) {
        BFEnCrypt(context.data(), buf.data(), int32_t(buf.size()));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBytes));
}
BENCHMARK(BM_kefSysLL_BFEnCrypt)->Unit(benchmark::kMillisecond);

void BM_OpenSSL_BF_ECB(benchmark::State& state) {
    OSSL_PROVIDER* legacy = OSSL_PROVIDER_load(nullptr, "legacy");
    OSSL_PROVIDER* base = OSSL_PROVIDER_load(nullptr, "default");
    EVP_CIPHER* cipher = EVP_CIPHER_fetch(nullptr, "BF-ECB", nullptr);
    if (legacy == nullptr || cipher == nullptr) {
        state.SkipWithError("OpenSSL legacy provider not available");
        return;
    }
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    EVP_EncryptInit_ex2(ctx, cipher, nullptr, nullptr, nullptr);
    EVP_CIPHER_CTX_set_key_length(ctx, sizeof(kKey));
    EVP_EncryptInit_ex2(ctx, nullptr, kKey, nullptr, nullptr);
    EVP_CIPHER_CTX_set_padding(ctx, 0);
    std::vector<uint8_t> buf = data();
    for (auto _ : state) {
        int out = 0;
        EVP_EncryptUpdate(ctx, buf.data(), &out, buf.data(), int(buf.size()));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBytes));
    EVP_CIPHER_CTX_free(ctx);
    EVP_CIPHER_free(cipher);
    OSSL_PROVIDER_unload(base);
    OSSL_PROVIDER_unload(legacy);
}
BENCHMARK(BM_OpenSSL_BF_ECB)->Unit(benchmark::kMillisecond);

#if HAVE_NETTLE
void BM_Nettle_blowfish_encrypt(benchmark::State& state) {
    blowfish_ctx ctx;
    blowfish_set_key(&ctx, sizeof(kKey), kKey);
    std::vector<uint8_t> buf = data();
    for (auto _ : state) {
        blowfish_encrypt(&ctx, buf.size(), buf.data(), buf.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBytes));
}
BENCHMARK(BM_Nettle_blowfish_encrypt)->Unit(benchmark::kMillisecond);
#endif

void BM_kefSysLL_BFKeyInit(benchmark::State& state) {
    std::array<uint32_t, KEFSYSLL_BF_CONTEXT_WORDS> context{};
    for (auto _ : state) {
        BFKeyInit(context.data(), kKey, sizeof(kKey));
        benchmark::DoNotOptimize(context.data());
    }
}
BENCHMARK(BM_kefSysLL_BFKeyInit);

}  // namespace
