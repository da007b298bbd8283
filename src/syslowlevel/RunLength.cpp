// Byte-oriented run-length coding: 0xFF count value stands for a run, any
// other byte for itself. 0xFF itself is always escaped, never gathered.
#include "kefSysLL/kefSysLL.h"

#include <cstring>

namespace {

constexpr uint8_t kEscape = 0xFF;
// Shorter runs cost no more as literals than as an escape.
constexpr int32_t kMinRun = 5;
constexpr int32_t kMaxRun = 255;

}  // namespace

extern "C" {

int32_t RLECompress(const uint8_t* input, int32_t length, uint8_t* output) {
    int32_t out = 0;
    int32_t i = 0;
    while (i < length) {
        const uint8_t b = input[i];
        if (b == kEscape) {
            output[out++] = kEscape;
            output[out++] = 1;
            output[out++] = kEscape;
            ++i;
            continue;
        }
        int32_t run = 1;
        while (run < kMaxRun && i + run < length && input[i + run] == b) ++run;
        if (run >= kMinRun) {
            output[out++] = kEscape;
            output[out++] = uint8_t(run);
            output[out++] = b;
            i += run;
        } else {
            output[out++] = b;
            ++i;
        }
    }
    return out;
}

int32_t RLEDeCompress(const uint8_t* stream, int32_t length, uint8_t* output, int32_t capacity) {
    int32_t out = 0;
    int32_t i = 0;
    while (i < length) {
        const uint8_t b = stream[i];
        if (b == kEscape) {
            if (length - i < 3) return 0;  // escape cut off
            const int32_t count = stream[i + 1];
            if (count > capacity - out) return 0;
            if (count > 0) std::memset(output + out, stream[i + 2], size_t(count));
            out += count;
            i += 3;
        } else {
            if (out >= capacity) return 0;
            output[out++] = b;
            ++i;
        }
    }
    return out;
}

}  // extern "C"
