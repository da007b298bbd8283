#include "src/gen/crypt/ApiCrypt.h"

#include <openssl/evp.h>

#include <cstring>
#include <memory>
#include <string>

#include "platform/files/Files.h"
#include "src/gen/crypt/OpenSslContext.h"

namespace vlkGen::detail {

namespace {

using platform::Byte;
using platform::files::File;

bool openTarget(File& file, const Text& name) {
    return file.open(name, platform::files::GENERIC_WRITE, platform::files::FILE_SHARE_READ,
                     platform::files::CREATE_ALWAYS);
}

// Up to n bytes; fewer only at the end of the file or when reading fails.
std::size_t readUpTo(File& file, void* data, std::size_t n) {
    std::size_t got = 0;
    return file.read(data, n, got) ? got : 0;
}

// The blob written where the original format exported its session key.
// Readers skip it; it carries no key material: "VLKB", the cipher id and a
// key length of 0, each 32-bit little-endian after the four letters.
constexpr Byte kKeyBlob[12] = {'V', 'L', 'K', 'B', 0x01, 0x68, 0, 0, 0, 0, 0, 0};
static_assert(CALG_RC4 == 0x6801, "the blob names the cipher by its id");

// One complete RC4 message: the key stream starts anew for every call.
bool rc4(const Bytes& key, const Byte* in, std::size_t length, Bytes& out) {
    EVP_CIPHER* cipher = EVP_CIPHER_fetch(codingLibraryContext(), "RC4", nullptr);
    if (!cipher) return false;
    std::unique_ptr<EVP_CIPHER, decltype(&EVP_CIPHER_free)> cipherOwner(cipher, &EVP_CIPHER_free);
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(),
                                                                        &EVP_CIPHER_CTX_free);
    if (!ctx || !EVP_EncryptInit_ex(ctx.get(), cipher, nullptr, nullptr, nullptr) ||
        !EVP_CIPHER_CTX_set_key_length(ctx.get(), int(key.size())) ||
        !EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, key.data(), nullptr))
        return false;
    out.assign(length, 0);
    int written = 0;
    if (length > 0 && !EVP_EncryptUpdate(ctx.get(), out.data(), &written, in, int(length)))
        return false;
    out.resize(std::size_t(written));
    return true;
}

Bytes passwordKey(TextView password, int32_t hashAlgorithm) {
    const std::string bytes = platform::toAnsi(password);
    return platformDigest(hashAlgorithm, reinterpret_cast<const Byte*>(bytes.data()), bytes.size());
}

Text textCipher(TextView text, TextView password, caAID hashAlgorithm, caHID cipherAlgorithm) {
    if (cipherAlgorithm != CALG_RC4) return {};
    const Bytes key = passwordKey(password, hashAlgorithm);
    if (key.empty()) return {};
    const Bytes in = platform::toAnsiBytes(text);
    Bytes out;
    if (!rc4(key, in.data(), in.size(), out)) return {};
    return platform::fromAnsiBytes(out);
}

void putLE32(Byte* p, uint32_t n) {
    for (int i = 0; i < 4; ++i) p[i] = Byte(n >> (8 * i));
}

uint32_t getLE32(const Byte* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

bool writeAll(File& file, const void* data, std::size_t n) {
    std::size_t done = 0;
    return n == 0 || (file.write(data, n, done) && done == n);
}

}  // namespace

Text apiCrypt::Encryption(TextView text, TextView password, caAID hashAlgorithm,
                          caHID cipherAlgorithm) const {
    return textCipher(text, password, hashAlgorithm, cipherAlgorithm);
}

Text apiCrypt::Decryption(TextView text, TextView password, caAID hashAlgorithm,
                          caHID cipherAlgorithm) const {
    return textCipher(text, password, hashAlgorithm, cipherAlgorithm);
}

FileCryptResult apiCrypt::FileEncryption(const Text& sourceFile, const Text& targetFile,
                                         TextView password) const {
    File source;
    if (!source.openRead(sourceFile)) return FileCryptResult::SourceMissing;
    File target;
    if (!openTarget(target, targetFile)) return FileCryptResult::TargetNotWritten;
    const Bytes key = passwordKey(password, CALG_MD5);
    Bytes probe;
    if (key.empty() || !rc4(key, nullptr, 0, probe)) return FileCryptResult::NoCipher;
    Byte head[16];
    putLE32(head, sizeof kKeyBlob);
    if (!writeAll(target, kEncryptedFileMarker, 12) || !writeAll(target, head, 4) ||
        !writeAll(target, kKeyBlob, sizeof kKeyBlob))
        return FileCryptResult::TargetNotWritten;
    Bytes chunk(kEncryptedFileChunk);
    Bytes enciphered;
    for (std::size_t got; (got = readUpTo(source, chunk.data(), chunk.size())) > 0;) {
        if (!rc4(key, chunk.data(), got, enciphered)) return FileCryptResult::NoCipher;
        putLE32(head, uint32_t(enciphered.size()));
        if (!writeAll(target, head, 4) ||
            !writeAll(target, enciphered.data(), enciphered.size()))
            return FileCryptResult::TargetNotWritten;
    }
    if (!target.close()) return FileCryptResult::TargetNotWritten;
    return FileCryptResult::Done;
}

FileCryptResult apiCrypt::FileDecryption(const Text& sourceFile, const Text& targetFile,
                                         TextView password) const {
    File source;
    if (!source.openRead(sourceFile)) return FileCryptResult::SourceMissing;
    File target;
    if (!openTarget(target, targetFile)) return FileCryptResult::TargetNotWritten;
    char marker[12];
    if (readUpTo(source, marker, 12) != 12 ||
        std::memcmp(marker, kEncryptedFileMarker, 12) != 0)
        return FileCryptResult::NotEncrypted;
    Byte head[4];
    if (readUpTo(source, head, 4) != 4) return FileCryptResult::NotEncrypted;
    const int32_t blobLength = static_cast<int32_t>(getLE32(head));
    if (blobLength < 0 || !source.seek(blobLength, platform::files::FILE_CURRENT))
        return FileCryptResult::NotEncrypted;
    const Bytes key = passwordKey(password, CALG_MD5);
    if (key.empty()) return FileCryptResult::NoCipher;
    Bytes chunk;
    Bytes plain;
    while (readUpTo(source, head, 4) == 4) {
        // A chunk is never longer than the source piece it came from.
        const uint32_t length = getLE32(head);
        if (length > kEncryptedFileChunk) break;
        chunk.resize(length);
        const std::size_t got = readUpTo(source, chunk.data(), length);
        if (!rc4(key, chunk.data(), got, plain)) return FileCryptResult::NoCipher;
        if (!writeAll(target, plain.data(), plain.size()))
            return FileCryptResult::TargetNotWritten;
        if (got < length) break;
    }
    if (!target.close()) return FileCryptResult::TargetNotWritten;
    return FileCryptResult::Done;
}

}  // namespace vlkGen::detail
