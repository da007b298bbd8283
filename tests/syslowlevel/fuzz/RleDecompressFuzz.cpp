// Any stream and any capacity: the decoder stays inside both buffers, and
// whatever it decodes codes back to a stream that decodes the same.
#include "kefSysLL/kefSysLL.h"

#include <cstdlib>
#include <cstring>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const int32_t capacity = data[0] | (data[1] << 8);
    const size_t length = size - 2;
    // Exact-size copies, so any read or write past them is caught.
    std::unique_ptr<uint8_t[]> stream(new uint8_t[length]);
    if (length) std::memcpy(stream.get(), data + 2, length);
    std::unique_ptr<uint8_t[]> out(new uint8_t[size_t(capacity)]);
    const int32_t n = RLEDeCompress(stream.get(), int32_t(length), out.get(), capacity);
    if (n < 0 || n > capacity) std::abort();

    std::unique_ptr<uint8_t[]> packed(new uint8_t[size_t(n) * 3]);
    const int32_t p = RLECompress(out.get(), n, packed.get());
    std::unique_ptr<uint8_t[]> again(new uint8_t[size_t(n)]);
    if (RLEDeCompress(packed.get(), p, again.get(), n) != n) std::abort();
    if (n && std::memcmp(again.get(), out.get(), size_t(n)) != 0) std::abort();
    return 0;
}
