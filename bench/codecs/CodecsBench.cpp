// The coding modules side by side with their plain library peers: the zlib
// container against zlib's compress/uncompress at the same level, our MD5
// against OpenSSL's, and the crypt block against OpenSSL Blowfish plus zlib.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <openssl/provider.h>
#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

#include "src/gen/crypt/CompressionContainer.h"
#include "src/gen/crypt/CryptBlock.h"
#include "src/gen/crypt/KeyDefaults.h"
#include "src/gen/crypt/PrivMD5.h"

namespace gen = vlkGen::detail;

namespace {

// Label-like records: compressible, but not trivially so.
std::string recordData(std::size_t n) {
    std::mt19937 rng(1);
    std::string out;
    while (out.size() < n) {
        out += "4006381333931\x02";
        out += "Artikel " + std::to_string(rng() % 100000) + " Gr\xF6\xDF" "e " +
               std::to_string(rng() % 50) + "\x02";
        out += std::to_string(rng() % 1000) + "," + std::to_string(rng() % 100) + " \x80\x03";
    }
    out.resize(n);
    return out;
}

std::string randomData(std::size_t n) {
    std::mt19937 rng(2);
    std::string out(n, '\0');
    for (auto& c : out) c = char(rng());
    return out;
}

void ZlibContainer(benchmark::State& state) {
    const platform::Text original = platform::fromAnsi(recordData(std::size_t(state.range(0))));
    for (auto _ : state) {
        platform::Text text = original;
        gen::CompressString(text, gen::deflate);
        gen::Currency orig;
        gen::DecompressString(text, orig, gen::deflate);
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}

// The same work on the byte level: what the container adds is the text
// conversion and the length prefix.
void ZlibDirect(benchmark::State& state) {
    const std::string original = recordData(std::size_t(state.range(0)));
    for (auto _ : state) {
        // The text arrives and leaves as 16-bit characters in both cases.
        const platform::Text asText = platform::fromAnsi(original);
        const std::string bytes = platform::toAnsi(asText);
        uLongf size = compressBound(uLong(bytes.size()));
        std::string packed(size, '\0');
        compress(reinterpret_cast<Bytef*>(packed.data()), &size,
                 reinterpret_cast<const Bytef*>(bytes.data()), uLong(bytes.size()));
        packed.resize(size);
        uLongf outSize = uLongf(bytes.size());
        std::string out(outSize, '\0');
        uncompress(reinterpret_cast<Bytef*>(out.data()), &outSize,
                   reinterpret_cast<const Bytef*>(packed.data()), uLong(packed.size()));
        const platform::Text result = platform::fromAnsi(out);
        benchmark::DoNotOptimize(result.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}

void OwnMD5(benchmark::State& state) {
    const std::string data = randomData(std::size_t(state.range(0)));
    for (auto _ : state) {
        auto d = gen::privMD5::of(reinterpret_cast<const platform::Byte*>(data.data()), data.size());
        benchmark::DoNotOptimize(d.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}

void OpenSslMD5(benchmark::State& state) {
    const std::string data = randomData(std::size_t(state.range(0)));
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    for (auto _ : state) {
        EVP_Digest(data.data(), data.size(), out, &size, EVP_md5(), nullptr);
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}

// A long run: a 300 MB file hashed as a stream must agree with OpenSSL.
void MD5File300MB(benchmark::State& state) {
    const std::size_t size = 300u << 20;
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("vlk_md5_bench_" + std::to_string(getpid()));
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    EVP_DigestInit_ex(ctx, EVP_md5(), nullptr);
    {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        const std::string chunk = randomData(1u << 20);
        for (std::size_t written = 0; written < size; written += chunk.size()) {
            std::fwrite(chunk.data(), 1, chunk.size(), f);
            EVP_DigestUpdate(ctx, chunk.data(), chunk.size());
        }
        std::fclose(f);
    }
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int outSize = 0;
    EVP_DigestFinal_ex(ctx, out, &outSize);
    EVP_MD_CTX_free(ctx);
    const platform::Text expected = gen::hexText(out, outSize);
    for (auto _ : state) {
        gen::privMD5 md5;
        if (md5.DigestFileToHexStr(platform::fromUtf8(path.string())) != expected)
            state.SkipWithError("MD5 of the file disagrees with OpenSSL");
    }
    std::filesystem::remove(path);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(size));
}

void CryptBlock(benchmark::State& state) {
    const platform::Text original = platform::fromAnsi(recordData(std::size_t(state.range(0))));
    for (auto _ : state) {
        const platform::Text block = gen::Crypt(original, false, u"", gen::deflate);
        const platform::Text back = gen::DeCrypt(block, false, u"", gen::deflate);
        benchmark::DoNotOptimize(back.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}

// OpenSSL Blowfish (ECB) over zlib's output: the peer of the crypt block.
void OpenSslBlowfishZlib(benchmark::State& state) {
    OSSL_LIB_CTX* lib = OSSL_LIB_CTX_new();
    OSSL_PROVIDER_load(lib, "legacy");
    OSSL_PROVIDER_load(lib, "default");
    EVP_CIPHER* cipher = EVP_CIPHER_fetch(lib, "BF-ECB", nullptr);
    const std::string key = platform::toAnsi(gen::secretKeyDefault(gen::SecretKey::CryptDefault));
    const std::string original = recordData(std::size_t(state.range(0)));
    auto run = [&](const std::string& in, bool encrypt) {
        EVP_CIPHER_CTX* x = EVP_CIPHER_CTX_new();
        EVP_CipherInit_ex(x, cipher, nullptr, nullptr, nullptr, encrypt);
        EVP_CIPHER_CTX_set_key_length(x, int(key.size()));
        EVP_CipherInit_ex(x, nullptr, nullptr, reinterpret_cast<const unsigned char*>(key.data()),
                          nullptr, encrypt);
        EVP_CIPHER_CTX_set_padding(x, 0);
        std::string out(in.size() + 8, '\0');
        int n = 0;
        EVP_CipherUpdate(x, reinterpret_cast<unsigned char*>(out.data()), &n,
                         reinterpret_cast<const unsigned char*>(in.data()), int(in.size()));
        EVP_CIPHER_CTX_free(x);
        out.resize(std::size_t(n));
        return out;
    };
    for (auto _ : state) {
        // Key setup per call, as each Crypt call copies its schedule.
        const std::string bytes = platform::toAnsi(platform::fromAnsi(original));
        uLongf size = compressBound(uLong(bytes.size()));
        std::string packed(size + 8, '\0');
        compress(reinterpret_cast<Bytef*>(packed.data()), &size,
                 reinterpret_cast<const Bytef*>(bytes.data()), uLong(bytes.size()));
        packed.resize((size + 7) / 8 * 8);
        const std::string enc = run(packed, true);
        const std::string dec = run(enc, false);
        uLongf outSize = uLongf(bytes.size());
        std::string out(outSize, '\0');
        uncompress(reinterpret_cast<Bytef*>(out.data()), &outSize,
                   reinterpret_cast<const Bytef*>(dec.data()), size);
        const platform::Text result = platform::fromAnsi(out);
        benchmark::DoNotOptimize(result.data());
    }
    EVP_CIPHER_free(cipher);
    OSSL_LIB_CTX_free(lib);
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(CryptBlock)->Arg(1 << 10)->Arg(64 << 10)->Arg(1 << 20);
BENCHMARK(OpenSslBlowfishZlib)->Arg(1 << 10)->Arg(64 << 10)->Arg(1 << 20);

}  // namespace

BENCHMARK(ZlibContainer)->Arg(1 << 10)->Arg(64 << 10)->Arg(1 << 20);
BENCHMARK(ZlibDirect)->Arg(1 << 10)->Arg(64 << 10)->Arg(1 << 20);
BENCHMARK(OwnMD5)->Arg(64)->Arg(64 << 10)->Arg(16 << 20);
BENCHMARK(OpenSslMD5)->Arg(64)->Arg(64 << 10)->Arg(16 << 20);
BENCHMARK(MD5File300MB)->Iterations(1)->Unit(benchmark::kMillisecond);
