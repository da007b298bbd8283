// The data library's tools beside their plain peers on 10 MB: Base64 against
// OpenSSL's block coder, hex against a plain loop into a text of the same
// size, the MD5 object against OpenSSL's MD5, the compression object against
// zlib's deflate/inflate with the gzip wrapper, and the file enumerator
// against std::filesystem on 20,000 files. Both walks read the same facts:
// names and what the folder records say of each entry, no sizes or dates.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>

#include "src/data/tools/vlkCode.h"
#include "src/data/tools/vlkCompGZIP.h"
#include "src/data/tools/vlkFileEnumerator.h"
#include "src/data/tools/vlkHashMD5API.h"
#include "tests/support/TempFolder.h"

using namespace vlkData;
using platform::Byte;

namespace {

constexpr size_t kSize = 10 * 1024 * 1024;

// Label-like records: compressible, but not trivially so.
const Bytes& records() {
    static const Bytes data = [] {
        std::mt19937 rng(1);
        std::string out;
        while (out.size() < kSize)
            out += "4006381333931\x02" "Artikel " + std::to_string(rng() % 100000) + " Preis " +
                   std::to_string(rng() % 1000) + "," + std::to_string(rng() % 100) + " EUR\x03";
        out.resize(kSize);
        return Bytes(out.begin(), out.end());
    }();
    return data;
}

void Base64Encode_Ours(benchmark::State& state) {
    records();  // built before the clock runs
    vlkCodeBase64 codec;
    for (auto _ : state) benchmark::DoNotOptimize(codec.EnCodeB2S(records()));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kSize));
}

void Base64Encode_OpenSSL(benchmark::State& state) {
    // A fresh output each time, as our coder returns a new text.
    for (auto _ : state) {
        std::string out(kSize / 3 * 4 + 8, '\0');
        benchmark::DoNotOptimize(
            EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), records().data(), int(kSize)));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kSize));
}

void Base64Decode_Ours(benchmark::State& state) {
    vlkCodeBase64 codec;
    const Text coded = codec.EnCodeB2S(records());
    for (auto _ : state) benchmark::DoNotOptimize(codec.DeCodeS2B(coded));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kSize));
}

void Base64Decode_OpenSSL(benchmark::State& state) {
    std::string coded(kSize / 3 * 4 + 8, '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(coded.data()), records().data(), int(kSize));
    for (auto _ : state) {
        std::string out(kSize + 8, '\0');
        benchmark::DoNotOptimize(EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                                 reinterpret_cast<const unsigned char*>(coded.data()), n));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kSize));
}

void HexEncode_Ours(benchmark::State& state) {
    vlkCodeHex codec;
    for (auto _ : state) benchmark::DoNotOptimize(codec.EnCodeB2S(records()));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kSize));
}

// The same 20 MB text of digits, a nibble at a time: the peer shows what the
// fresh text alone costs (above 32 MB glibc maps every block anew).
void HexEncode_Plain(benchmark::State& state) {
    for (auto _ : state) {
        const Bytes& in = records();
        std::u16string out(in.size() * 2, u'\0');
        for (size_t i = 0; i < in.size(); ++i) {
            out[2 * i] = u"0123456789ABCDEF"[in[i] >> 4];
            out[2 * i + 1] = u"0123456789ABCDEF"[in[i] & 15];
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kSize));
}

void HexDecode_Ours(benchmark::State& state) {
    vlkCodeHex codec;
    const Text coded = codec.EnCodeB2S(records());
    for (auto _ : state) benchmark::DoNotOptimize(codec.DeCodeS2B(coded));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kSize));
}

void MD5_Ours(benchmark::State& state) {
    vlkHashMD5API md5;
    for (auto _ : state) benchmark::DoNotOptimize(md5.HashBA(records()));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kSize));
}

void MD5_OpenSSL(benchmark::State& state) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(EVP_Digest(records().data(), kSize, digest, &length, EVP_md5(), nullptr));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kSize));
}

void Compress_Ours(benchmark::State& state) {
    vlkCompGZIP gz;
    for (auto _ : state) {
        Bytes bytes = records();
        gz.CompressBA(bytes, -1);
        benchmark::DoNotOptimize(bytes);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kSize));
}

Bytes zlibGzip(const Bytes& in) {
    z_stream s{};
    deflateInit2(&s, Z_DEFAULT_COMPRESSION, Z_DEFLATED, MAX_WBITS + 16, 8, Z_DEFAULT_STRATEGY);
    Bytes out(deflateBound(&s, uLong(in.size())));
    s.next_in = const_cast<Byte*>(in.data());
    s.avail_in = uInt(in.size());
    s.next_out = out.data();
    s.avail_out = uInt(out.size());
    deflate(&s, Z_FINISH);
    out.resize(s.total_out);
    deflateEnd(&s);
    return out;
}

void Compress_Zlib(benchmark::State& state) {
    for (auto _ : state) {
        Bytes bytes = records();
        benchmark::DoNotOptimize(zlibGzip(bytes));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kSize));
}

void DeCompress_Ours(benchmark::State& state) {
    vlkCompGZIP gz;
    Bytes packed = records();
    gz.CompressBA(packed, -1);
    for (auto _ : state) {
        Bytes bytes = packed;
        gz.DeCompressBA(bytes);
        benchmark::DoNotOptimize(bytes);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kSize));
}

void DeCompress_Zlib(benchmark::State& state) {
    const Bytes packed = zlibGzip(records());
    for (auto _ : state) {
        Bytes bytes = packed;
        z_stream s{};
        inflateInit2(&s, MAX_WBITS + 16);
        Bytes out(kSize);
        s.next_in = bytes.data();
        s.avail_in = uInt(bytes.size());
        s.next_out = out.data();
        s.avail_out = uInt(out.size());
        inflate(&s, Z_FINISH);
        inflateEnd(&s);
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kSize));
}

// 20,000 files in 100 folders of 10 subfolders each.
struct Tree {
    Tree() : root(makeTempFolder("datatools-bench")) {
        for (int a = 0; a < 10; ++a)
            for (int b = 0; b < 10; ++b) {
                const auto folder = root / std::string("f").append(std::to_string(a)) /
                                    std::string("g").append(std::to_string(b));
                std::filesystem::create_directories(folder);
                for (int c = 0; c < 200; ++c) std::ofstream(folder / ("label" + std::to_string(c) + ".txt"));
            }
    }
    ~Tree() { removeTempFolder(root); }
    std::filesystem::path root;
};

const Tree& tree() {
    static Tree t;
    return t;
}

struct Counter : __vlkFileEnumerator {
    void PathFound(const Text&, Long, bool&) override { ++found; }
    size_t found = 0;
};

void Enumerate_Ours(benchmark::State& state) {
    vlkFileEnumerator enumerator;
    auto counter = std::make_shared<Counter>();
    enumerator.events().connect(counter);
    const Text root = platform::fromUtf8(tree().root.string());
    for (auto _ : state) {
        counter->found = 0;
        enumerator.StartSearchEx(root, u"*.*", 1, true, false, false, false, false, false, false);
    }
    if (counter->found != 20000) state.SkipWithError("wrong count");
}

void Enumerate_Filesystem(benchmark::State& state) {
    for (auto _ : state) {
        size_t found = 0;
        for (const auto& e : std::filesystem::recursive_directory_iterator(tree().root))
            if (e.is_regular_file() && e.path().filename().string()[0] != '.') ++found;
        if (found != 20000) state.SkipWithError("wrong count");
    }
}

}  // namespace

BENCHMARK(Base64Encode_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(Base64Encode_OpenSSL)->Unit(benchmark::kMillisecond);
BENCHMARK(Base64Decode_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(Base64Decode_OpenSSL)->Unit(benchmark::kMillisecond);
BENCHMARK(HexEncode_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(HexEncode_Plain)->Unit(benchmark::kMillisecond);
BENCHMARK(HexDecode_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(MD5_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(MD5_OpenSSL)->Unit(benchmark::kMillisecond);
BENCHMARK(Compress_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(Compress_Zlib)->Unit(benchmark::kMillisecond);
BENCHMARK(DeCompress_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(DeCompress_Zlib)->Unit(benchmark::kMillisecond);
BENCHMARK(Enumerate_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(Enumerate_Filesystem)->Unit(benchmark::kMillisecond);
