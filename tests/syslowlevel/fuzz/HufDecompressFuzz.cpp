// Any header and block: the decoder writes nothing past the capacity and
// reads nothing past the header or the packed bytes.
#include "tests/syslowlevel/fuzz/HufFuzzInput.h"

#include <cstdlib>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    HufFuzzInput in(data, size);
    if (in.block.empty()) return 0;
    std::unique_ptr<uint8_t[]> out(new uint8_t[size_t(in.capacity)]);
    const int32_t n = HufDeCompress(in.block.data(), out.get(), in.header.data(), in.capacity);
    if (n < 0 || n > in.capacity) std::abort();

    // What decoded must code back to a block that decodes the same.
    if (n > 0) {
        std::vector<uint8_t> block(size_t(n) + 8), header(KEFSYSLL_HUF_MAX_HEADER);
        int32_t headerLength = 0;
        const int32_t b = HufCompress(out.get(), n, block.data(), header.data(), &headerLength);
        if (b > 0) {
            std::unique_ptr<uint8_t[]> again(new uint8_t[size_t(n)]);
            if (HufDeCompress(block.data(), again.get(), header.data(), n) != n) std::abort();
            if (std::memcmp(again.get(), out.get(), size_t(n)) != 0) std::abort();
        }
    }
    return 0;
}
