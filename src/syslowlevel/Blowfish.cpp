// Blowfish in electronic-codebook mode on a caller-held key schedule. Block
// halves are read big-endian, which is the byte order of the published test
// vectors and of every other Blowfish implementation.
#include "kefSysLL/kefSysLL.h"
#include "src/syslowlevel/BlowfishTables.h"

#include <cstring>

namespace {

using kefsysll::kBlowfishInit;

constexpr int kRounds = 16;
// Each round uses one word and the last two are applied outside the rounds, so there are 18 words
// in all.
constexpr int kPWords = kRounds + 2;
static_assert(sizeof(kBlowfishInit) / sizeof(uint32_t) == KEFSYSLL_BF_CONTEXT_WORDS);
// A context is one flat array: 18 P words, then four S-boxes of 256 words, 1042 in total.
// BFKeyInit copies and rewrites it by this size, so the table and the constant must agree.
static_assert(kPWords + 4 * 256 == KEFSYSLL_BF_CONTEXT_WORDS);

// Borrows the caller's context and copies nothing, so it must not outlive that array and sees each
// word changed in it.
struct Schedule {
    const uint32_t* p;
    const uint32_t* s1;
    const uint32_t* s2;
    const uint32_t* s3;
    const uint32_t* s4;

    explicit Schedule(const uint32_t* context)
        : p(context), s1(context + kPWords), s2(s1 + 256), s3(s2 + 256), s4(s3 + 256) {}

    inline uint32_t f(uint32_t x) const {
        return ((s1[x >> 24] + s2[(x >> 16) & 0xFF]) ^ s3[(x >> 8) & 0xFF]) + s4[x & 0xFF];
    }

    // Each pass does two rounds with the roles of the halves exchanged, which saves a swap per
    // round. The crossed assignment at the end puts the halves in their output order.
    inline void encipher(uint32_t& left, uint32_t& right) const {
        uint32_t l = left ^ p[0];
        uint32_t r = right;
        for (int i = 1; i <= kRounds; i += 2) {
            r ^= f(l) ^ p[i];
            l ^= f(r) ^ p[i + 1];
        }
        left = r ^ p[kRounds + 1];
        right = l;
    }

    // The same network with the P words taken from last to first, which undoes encipher under the
    // same context.
    inline void decipher(uint32_t& left, uint32_t& right) const {
        uint32_t l = left ^ p[kRounds + 1];
        uint32_t r = right;
        for (int i = kRounds; i >= 1; i -= 2) {
            r ^= f(l) ^ p[i];
            l ^= f(r) ^ p[i - 1];
        }
        left = r ^ p[0];
        right = l;
    }
};

inline uint32_t loadBE(const uint8_t* b) {
    return (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | uint32_t(b[3]);
}

inline void storeBE(uint8_t* b, uint32_t v) {
    b[0] = uint8_t(v >> 24);
    b[1] = uint8_t(v >> 16);
    b[2] = uint8_t(v >> 8);
    b[3] = uint8_t(v);
}

template <bool Encipher>
void processBlocks(const uint32_t* context, uint8_t* buffer, int32_t length) {
    if (length < 8) return;
    const Schedule schedule(context);
    // Bytes after the last whole block stay as they were: with length 20, two blocks are processed
    // and bytes 16 to 19 are untouched.
    const int32_t blocks = length / 8;
    for (int32_t k = 0; k < blocks; ++k) {
        uint8_t* block = buffer + size_t(k) * 8;
        uint32_t l = loadBE(block);
        uint32_t r = loadBE(block + 4);
        if constexpr (Encipher)
            schedule.encipher(l, r);
        else
            schedule.decipher(l, r);
        storeBE(block, l);
        storeBE(block + 4, r);
    }
}

}  // namespace

extern "C" {

// Without a key the result is -1, yet the context is still filled, from the initial table alone.
int32_t BFKeyInit(uint32_t* context, const uint8_t* key, int32_t keyLength) {
    std::memcpy(context, kBlowfishInit, sizeof(kBlowfishInit));
    const bool haveKey = key != nullptr && keyLength > 0;
    if (haveKey) {
        // Key bytes are taken cyclically, so bytes past the 72nd never count.
        int32_t j = 0;
        for (int i = 0; i < kPWords; ++i) {
            uint32_t word = 0;
            for (int k = 0; k < 4; ++k) {
                // A three-byte key A, B, C gives the words ABCA, BCAB, CABC and so on.
                word = (word << 8) | key[j];
                if (++j >= keyLength) j = 0;
            }
            context[i] ^= word;
        }
    }
    const Schedule schedule(context);
    uint32_t l = 0, r = 0;
    // The schedule reads the context being rewritten, so each pass already uses the words stored
    // before it, and l and r carry over from pass to pass. The 521 passes must therefore run in
    // this order.
    for (int i = 0; i < KEFSYSLL_BF_CONTEXT_WORDS; i += 2) {
        schedule.encipher(l, r);
        context[i] = l;
        context[i + 1] = r;
    }
    return haveKey ? 0 : -1;
}

uint8_t* BFEnCrypt(const uint32_t* context, uint8_t* buffer, int32_t length) {
    processBlocks<true>(context, buffer, length);
    return buffer;
}

int32_t BFEnCryptIGP(const uint32_t* context, uint8_t* buffer, int32_t length) {
    processBlocks<true>(context, buffer, length);
    // This is the length passed in, not the number of bytes enciphered.
    return length;
}

uint8_t* BFDeCrypt(const uint32_t* context, uint8_t* buffer, int32_t length) {
    processBlocks<false>(context, buffer, length);
    return buffer;
}

int32_t BFDeCryptIGP(const uint32_t* context, uint8_t* buffer, int32_t length) {
    processBlocks<false>(context, buffer, length);
    return length;
}

uint8_t* BFHash(const uint32_t* context, uint8_t* buffer, int32_t length) {
    // A buffer shorter than one block is left alone rather than enciphered
    // past its end.
    if (length < 8) return buffer;
    // Enciphering comes first, since the fold below works on ciphertext. Blocks after the first
    // remain enciphered in the buffer.
    processBlocks<true>(context, buffer, length);
    const int32_t blocks = length / 8;
    // Starts at block 1, because folding block 0 into itself would clear its first seven bytes.
    for (int32_t k = 1; k < blocks; ++k) {
        const uint8_t* block = buffer + size_t(k) * 8;
        // Only bytes 0 to 6 are folded: byte 7 of block 0 stays its own.
        for (int b = 0; b < 7; ++b) buffer[b] ^= block[b];
    }
    return buffer;
}

}  // extern "C"
