// The header-tree path: building, decoding with and freeing the tree for
// any header and block.
#include "tests/syslowlevel/fuzz/HufFuzzInput.h"

#include <cstdlib>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    HufFuzzInput in(data, size);
    if (in.block.empty()) return 0;
    void* tree = HufCreateTreeFromHeader(in.header.data());
    if (tree == nullptr) return 0;
    std::unique_ptr<uint8_t[]> out(new uint8_t[size_t(in.capacity)]);
    const int32_t n = HufDecompWithTree(in.block.data(), tree, out.get(), in.capacity);
    if (n < 0 || n > in.capacity) std::abort();
    // The one-shot decoder must agree with the tree.
    std::unique_ptr<uint8_t[]> again(new uint8_t[size_t(in.capacity)]);
    if (HufDeCompress(in.block.data(), again.get(), in.header.data(), in.capacity) != n) std::abort();
    if (n > 0 && std::memcmp(again.get(), out.get(), size_t(n)) != 0) std::abort();
    if (HufFreeTree(tree) != 1) std::abort();
    return 0;
}
