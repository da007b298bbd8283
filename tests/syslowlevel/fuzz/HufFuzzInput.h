// Splits a fuzz input into a Huffman code header and a block that keep the
// decoders' buffer contract (a full-size header buffer, a block whose packed
// count matches its bytes), so that every fault found is the decoder's own.
#pragma once

#include "kefSysLL/kefSysLL.h"

#include <algorithm>
#include <cstring>
#include <vector>

struct HufFuzzInput {
    std::vector<uint8_t> header;
    std::vector<uint8_t> block;
    int32_t capacity = 0;

    // Large enough for the longest codes, small enough to stay fast.
    static constexpr uint32_t kMaxCapacity = 1 << 16;

    HufFuzzInput(const uint8_t* data, size_t size) : header(KEFSYSLL_HUF_MAX_HEADER, 0) {
        if (size < 2) return;
        const size_t headerLength = std::min<size_t>((data[0] | (data[1] << 8)) % (KEFSYSLL_HUF_MAX_HEADER + 1), size - 2);
        std::memcpy(header.data(), data + 2, headerLength);
        block.assign(data + 2 + headerLength, data + size);
        if (block.size() < 8) block.resize(8, 0);
        const auto packed = uint32_t(block.size() - 8);
        uint32_t stated = 0;
        std::memcpy(&stated, block.data() + 4, 4);
        stated = std::min(stated, packed);
        for (int i = 0; i < 4; ++i) block[4 + i] = uint8_t(stated >> (8 * i));
        block.resize(8 + stated);
        const uint32_t n = uint32_t(block[0]) | (uint32_t(block[1]) << 8) | (uint32_t(block[2]) << 16) |
                           (uint32_t(block[3]) << 24);
        capacity = int32_t(std::min(n, kMaxCapacity));
    }
};
