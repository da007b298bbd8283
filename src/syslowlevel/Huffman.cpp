// Static Huffman coding over bytes. The code construction follows fixed
// tie-breaks (lowest node number first, byte values before merged nodes) so
// that the same data always gives the same header and block bytes.
#include "kefSysLL/kefSysLL.h"

#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <new>

namespace {

constexpr int kSymbols = 256;
constexpr int kNodes = 2 * kSymbols;
constexpr int kMaxBits = KEFSYSLL_HUF_MAX_CODE_BITS;
constexpr int kBlockPrefix = 8;

struct Codes {
    uint8_t length[kSymbols] = {};
    uint32_t bits[kSymbols] = {};  // right-aligned, first bit highest
    int longest = 0;
};

uint32_t readLE32(const uint8_t* b) {
    return uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) | (uint32_t(b[3]) << 24);
}

void writeLE32(uint8_t* b, uint32_t v) {
    b[0] = uint8_t(v);
    b[1] = uint8_t(v >> 8);
    b[2] = uint8_t(v >> 16);
    b[3] = uint8_t(v >> 24);
}

// Builds the data's codes; false when the longest would exceed kMaxBits.
// Weights are 64-bit with a separate "taken" flag, so no input length can
// reach a sentinel weight.
bool buildCodes(const uint8_t* data, int32_t length, Codes& codes) {
    uint64_t weight[kNodes] = {};
    bool taken[kNodes] = {};
    int16_t parent[kNodes];
    uint8_t branch[kNodes] = {};
    std::memset(parent, -1, sizeof(parent));
    for (int32_t i = 0; i < length; ++i) ++weight[data[i]];

    int next = kSymbols;
    auto smallest = [&]() {
        int best = -1;
        uint64_t bestWeight = std::numeric_limits<uint64_t>::max();
        for (int k = 0; k < next; ++k)
            if (weight[k] != 0 && !taken[k] && weight[k] < bestWeight) {
                best = k;
                bestWeight = weight[k];
            }
        return best;
    };
    int root = -1;
    for (;;) {
        const int first = smallest();
        if (first < 0) break;
        taken[first] = true;
        branch[first] = 0;
        root = first;
        const int second = smallest();
        if (second < 0) break;
        taken[second] = true;
        branch[second] = 1;
        root = second;
        weight[next] = weight[first] + weight[second];
        parent[first] = parent[second] = int16_t(next);
        ++next;
    }

    codes = Codes{};
    if (root < 0) return true;
    if (root < kSymbols) {
        // A single byte value still needs one bit per byte.
        codes.length[root] = 1;
        codes.bits[root] = 0;
        codes.longest = 1;
        return true;
    }
    for (int v = 0; v < kSymbols; ++v) {
        if (weight[v] == 0) continue;
        int depth = 0;
        uint32_t bits = 0;
        for (int node = v; node != root; node = parent[node]) {
            if (depth < kMaxBits) bits |= uint32_t(branch[node]) << depth;
            ++depth;
        }
        if (depth > kMaxBits) return false;
        codes.length[v] = uint8_t(depth);
        codes.bits[v] = bits;
        if (depth > codes.longest) codes.longest = depth;
    }
    return true;
}

int32_t writeHeader(const Codes& codes, uint8_t* header) {
    int32_t at = 0;
    for (int v = 0; v < kSymbols; ++v) {
        const int len = codes.length[v];
        header[at++] = uint8_t(len);
        if (len == 0) continue;
        const int bytes = (len + 7) / 8;
        const uint32_t aligned = codes.bits[v] << (bytes * 8 - len);
        for (int k = bytes - 1; k >= 0; --k) header[at++] = uint8_t(aligned >> (8 * k));
    }
    return at;
}

// The longest code length of the header (0 when it holds no code), -1 for a
// length above kMaxBits.
int readHeader(const uint8_t* header, Codes& codes) {
    codes = Codes{};
    int32_t at = 0;
    for (int v = 0; v < kSymbols; ++v) {
        const int len = header[at++];
        if (len > kMaxBits) return -1;
        if (len == 0) continue;
        const int bytes = (len + 7) / 8;
        uint32_t aligned = 0;
        for (int k = 0; k < bytes; ++k) aligned = (aligned << 8) | header[at++];
        codes.length[v] = uint8_t(len);
        codes.bits[v] = aligned >> (bytes * 8 - len);
        if (len > codes.longest) codes.longest = len;
    }
    return codes.longest;
}

// Packs the data into a block; 0 when a byte has no code or the block would
// not fit a 32-bit length.
int32_t packBlock(const Codes& codes, const uint8_t* data, int32_t length, uint8_t* block) {
    uint64_t totalBits = 0;
    for (int32_t i = 0; i < length; ++i) {
        const int len = codes.length[data[i]];
        if (len == 0) return 0;
        totalBits += uint64_t(len);
    }
    const uint64_t packed = (totalBits + 7) / 8;
    if (packed > uint64_t(std::numeric_limits<int32_t>::max() - kBlockPrefix)) return 0;

    uint8_t* out = block + kBlockPrefix;
    uint64_t acc = 0;
    int pending = 0;
    for (int32_t i = 0; i < length; ++i) {
        const uint8_t v = data[i];
        acc = (acc << codes.length[v]) | codes.bits[v];
        pending += codes.length[v];
        while (pending >= 8) {
            pending -= 8;
            *out++ = uint8_t(acc >> pending);
        }
        acc &= (uint64_t(1) << pending) - 1;
    }
    if (pending > 0) *out++ = uint8_t(acc << (8 - pending));
    writeLE32(block, uint32_t(length));
    writeLE32(block + 4, uint32_t(packed));
    return kBlockPrefix + int32_t(packed);
}

// A decoding trie holding only the nodes that codes pass through, so its
// size is bounded by the codes (at most 256 * 20 nodes), not by 2^depth.
struct DecodeTree {
    static constexpr int kMaxTrieNodes = 1 + kSymbols * kMaxBits;
    int depth = 0;
    int used = 1;
    uint16_t child[kMaxTrieNodes][2] = {};  // 0 = no child (the root is never one)
    int16_t symbol[kMaxTrieNodes];

    DecodeTree() { std::memset(symbol, -1, sizeof(symbol)); }

    void build(const Codes& codes) {
        depth = codes.longest;
        for (int v = 0; v < kSymbols; ++v) {
            const int len = codes.length[v];
            if (len == 0) continue;
            int node = 0;
            for (int k = len - 1; k >= 0; --k) {
                const int bit = (codes.bits[v] >> k) & 1;
                if (child[node][bit] == 0) child[node][bit] = uint16_t(used++);
                node = child[node][bit];
            }
            // A later value with the same code replaces the earlier one.
            symbol[node] = int16_t(v);
        }
    }

    // Bits that leave the codes are followed to the full depth before they
    // fail, so a block that ends on such a path still gives what it decoded.
    int32_t decode(const uint8_t* block, uint8_t* output, int32_t capacity) const {
        const uint32_t expected = readLE32(block);
        const uint32_t packed = readLE32(block + 4);
        if (expected == 0 || packed == 0) return 0;
        if (capacity <= 0 || expected != uint32_t(capacity)) return 0;
        const uint8_t* bytes = block + kBlockPrefix;
        int32_t count = 0;
        int node = 0;
        int level = 0;
        bool lost = false;
        for (uint32_t i = 0; i < packed; ++i) {
            const uint8_t byte = bytes[i];
            for (int b = 7; b >= 0; --b) {
                if (++level > depth) return 0;
                if (!lost) {
                    const int next = child[node][(byte >> b) & 1];
                    if (next == 0)
                        lost = true;
                    else
                        node = next;
                }
                if (!lost && symbol[node] >= 0) {
                    output[count++] = uint8_t(symbol[node]);
                    if (count == capacity) return count;
                    node = 0;
                    level = 0;
                }
            }
        }
        output[count] = 0;
        return count;
    }
};

std::unique_ptr<DecodeTree> makeTree(const Codes& codes) {
    std::unique_ptr<DecodeTree> tree(new (std::nothrow) DecodeTree);
    if (tree) tree->build(codes);
    return tree;
}

// The one header tree callers may hold a handle to.
std::mutex gTreeMutex;
std::unique_ptr<DecodeTree> gHeaderTree;

}  // namespace

extern "C" {

int32_t HufCompress(const uint8_t* data, int32_t length, uint8_t* block, uint8_t* header,
                    int32_t* headerLength) {
    if (length <= 0) return 0;
    Codes codes;
    if (!buildCodes(data, length, codes)) return 0;
    const int32_t written = writeHeader(codes, header);
    *headerLength = written;
    return packBlock(codes, data, length, block);
}

int32_t HufDeCompress(const uint8_t* block, uint8_t* output, const uint8_t* header, int32_t capacity) {
    Codes codes;
    if (readHeader(header, codes) <= 0) return 0;
    const std::unique_ptr<DecodeTree> tree = makeTree(codes);
    if (!tree) return 0;
    return tree->decode(block, output, capacity);
}

int32_t HufCreateHeader(const uint8_t* data, int32_t length, uint8_t* header) {
    Codes codes;
    if (!buildCodes(data, length < 0 ? 0 : length, codes)) return 0;
    return writeHeader(codes, header);
}

void* HufCreateTreeFromHeader(const uint8_t* header) {
    Codes codes;
    const bool valid = readHeader(header, codes) >= 0;
    // The new tree is made before the old one goes, so its handle never
    // equals the one just made stale.
    std::unique_ptr<DecodeTree> tree = valid ? makeTree(codes) : nullptr;
    const std::lock_guard lock(gTreeMutex);
    gHeaderTree = std::move(tree);
    return gHeaderTree.get();
}

int32_t HufFreeTree(void* tree) {
    const std::lock_guard lock(gTreeMutex);
    // Only the live tree is freed: a replaced or foreign handle is refused
    // instead of being freed twice.
    if (tree == nullptr || tree != gHeaderTree.get()) return 0;
    gHeaderTree.reset();
    return 1;
}

int32_t HufDecompWithTree(const uint8_t* block, void* tree, uint8_t* output, int32_t capacity) {
    const std::lock_guard lock(gTreeMutex);
    if (tree == nullptr || tree != gHeaderTree.get()) return 0;
    return gHeaderTree->decode(block, output, capacity);
}

int32_t HufCompWithHeader(const uint8_t* data, int32_t length, uint8_t* block, const uint8_t* header) {
    if (length <= 0) return 0;
    Codes codes;
    if (readHeader(header, codes) <= 0) return 0;
    return packBlock(codes, data, length, block);
}

}  // extern "C"
