// Runs a test body on a thread of its own, where no library has started its
// per-thread module data yet; exceptions and failed assertions come back.
#pragma once

#include <exception>
#include <thread>
#include <utility>

namespace vlk::testsupport {

template <class F>
void onFreshThread(F&& body) {
    std::exception_ptr failure;
    std::thread worker([&] {
        try {
            std::forward<F>(body)();
        } catch (...) {
            failure = std::current_exception();
        }
    });
    worker.join();
    if (failure) std::rethrow_exception(failure);
}

}  // namespace vlk::testsupport
