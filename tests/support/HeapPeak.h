#pragma once
// The most heap a piece of code held at once, above what was held when it
// started, from the sanitizer allocator's statistics: an address-space limit
// does not work under AddressSanitizer, whose shadow memory counts too. gcc
// ships no header for the statistics, so they are declared here, weakly: a
// build without a sanitizer has none, and measure() then answers nothing.
#include <atomic>
#include <cstddef>
#include <optional>

extern "C" {
__attribute__((weak)) size_t __sanitizer_get_current_allocated_bytes();
__attribute__((weak)) int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, size_t),
                                                                    void (*free_hook)(const volatile void*));
}

namespace vlk::testsupport {

// Whether this build runs under AddressSanitizer, whose allocator keeps the
// statistics peakHeapOf reads. Test code may be compiled without the
// instrumentation while the process still runs on the sanitizer's runtime.
#if defined(__SANITIZE_ADDRESS__) || defined(VLK_TEST_PROCESS_SANITIZED)
inline constexpr bool kSanitized = true;
#else
inline constexpr bool kSanitized = false;
#endif

namespace heappeak {

inline std::atomic<bool> measuring{false};
inline std::atomic<size_t> highest{0};

inline void afterMalloc(const volatile void*, size_t) {
    if (!measuring.load(std::memory_order_relaxed)) return;
    const size_t now = __sanitizer_get_current_allocated_bytes();
    size_t seen = highest.load(std::memory_order_relaxed);
    while (now > seen && !highest.compare_exchange_weak(seen, now, std::memory_order_relaxed)) {
    }
}

inline void afterFree(const volatile void*) {}

// The allocator keeps a few hook slots for the whole process: one is taken,
// the first time a measurement is asked for.
inline bool hooked() {
    static const bool ok = __sanitizer_get_current_allocated_bytes != nullptr &&
                           __sanitizer_install_malloc_and_free_hooks != nullptr &&
                           __sanitizer_install_malloc_and_free_hooks(&afterMalloc, &afterFree) != 0;
    return ok;
}

}  // namespace heappeak

// Runs body and answers the peak of the bytes allocated meanwhile above
// those allocated before it; nothing without the sanitizer's statistics.
template <class F>
std::optional<size_t> peakHeapOf(F&& body) {
    if (!heappeak::hooked()) {
        body();
        return std::nullopt;
    }
    const size_t before = __sanitizer_get_current_allocated_bytes();
    heappeak::highest.store(before);
    heappeak::measuring.store(true);
    struct Stop {
        ~Stop() { heappeak::measuring.store(false); }
    } stop;
    body();
    heappeak::measuring.store(false);
    const size_t peak = heappeak::highest.load();
    return peak > before ? peak - before : 0;
}

}  // namespace vlk::testsupport
