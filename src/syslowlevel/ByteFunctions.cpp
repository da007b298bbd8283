// Small memory helpers for callers without pointers of their own: both
// addresses come through variables, and the copies allow any alignment.
#include "kefSysLL/kefSysLL.h"

#include <cstring>
#include <string>

namespace {

template <typename T>
T copyValue(void* const* destination, void* const* source) {
    // The value is read completely before anything is written, so source and destination may
    // overlap.
    T value;
    std::memcpy(&value, *source, sizeof(T));
    std::memcpy(*destination, &value, sizeof(T));
    return value;
}

// Only the destination variable moves on, by the size of T; the source variable stays, so repeated
// calls write the same source value one after another unless the caller moves it.
template <typename T>
void** copyAndAdvance(void** destination, void* const* source) {
    copyValue<T>(destination, source);
    *destination = static_cast<uint8_t*>(*destination) + sizeof(T);
    // Returns the address of the caller's variable, not the advanced address stored in it.
    return destination;
}

}  // namespace

extern "C" {

uint8_t CopyBytes1(void* const* destination, void* const* source) {
    return copyValue<uint8_t>(destination, source);
}

uint16_t CopyBytes2(void* const* destination, void* const* source) {
    return copyValue<uint16_t>(destination, source);
}

uint32_t CopyBytes4(void* const* destination, void* const* source) {
    return copyValue<uint32_t>(destination, source);
}

void** CopyBytes1i(void** destination, void* const* source) {
    return copyAndAdvance<uint8_t>(destination, source);
}

void** CopyBytes2i(void** destination, void* const* source) {
    return copyAndAdvance<uint16_t>(destination, source);
}

void** CopyBytes4i(void** destination, void* const* source) {
    return copyAndAdvance<uint32_t>(destination, source);
}

intptr_t kefVarAddress(intptr_t value) { return value; }

int32_t CallProcByAddress(int32_t (*procedure)(void)) {
    // A null procedure gives 0, the same as a procedure that returns 0.
    return procedure != nullptr ? procedure() : 0;
}

// Gives the 1-based position of the first match, negated when that match ends the haystack, and 0
// when there is none or the needle is null or empty. In "abc", "b" gives 2 and "c" gives -3.
int32_t fInString(const char16_t* haystack, const char16_t* needle) {
    if (haystack == nullptr) return -1;
    if (needle == nullptr || needle[0] == 0) return 0;
    const size_t hayLength = std::char_traits<char16_t>::length(haystack);
    const size_t needleLength = std::char_traits<char16_t>::length(needle);
    if (needleLength > hayLength) return 0;
    for (size_t at = 0; at + needleLength <= hayLength; ++at) {
        if (std::char_traits<char16_t>::compare(haystack + at, needle, needleLength) != 0) continue;
        const auto position = static_cast<int32_t>(at + 1);
        // The scan stops at the first match, so "a" in "aba" gives 1, although a later match ends
        // the text.
        return at + needleLength == hayLength ? -position : position;
    }
    return 0;
}

}  // extern "C"
