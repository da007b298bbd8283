#pragma once
// A test that hangs (a dialog nobody answers, a call into the toolkit that
// never returns) ends the program after a while with its name and the main
// thread's stack, instead of a silent kill by the test driver's timeout that
// leaves nothing to read. Include it once per test program; the watch starts
// with the first test.
#include <execinfo.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>

extern "C" void __sanitizer_print_stack_trace() __attribute__((weak));

namespace hangwatch {

inline void printStack(int) {
    // Not async-signal-safe; the program ends right after, so a stack
    // printed most of the time is worth that.
    if (__sanitizer_print_stack_trace) {
        __sanitizer_print_stack_trace();
    } else {
        void* frames[64];
        backtrace_symbols_fd(frames, backtrace(frames, 64), STDERR_FILENO);
    }
}

class Watch : public ::testing::EmptyTestEventListener {
public:
    explicit Watch(std::chrono::seconds limit) : limit_(limit) {}

    void OnTestProgramStart(const ::testing::UnitTest&) override {
        mainThread_ = ::pthread_self();
        struct sigaction action {};
        action.sa_handler = &printStack;
        ::sigaction(SIGUSR2, &action, nullptr);
        thread_ = std::thread([this] { watch(); });
    }

    void OnTestStart(const ::testing::TestInfo& test) override {
        std::lock_guard lock(mutex_);
        name_ = std::string(test.test_suite_name()) + "." + test.name();
        started_ = std::chrono::steady_clock::now();
        running_ = true;
    }

    void OnTestEnd(const ::testing::TestInfo&) override {
        std::lock_guard lock(mutex_);
        running_ = false;
    }

    // A global environment's tear-down (stopping a private server) is
    // watched as well.
    void OnEnvironmentsTearDownStart(const ::testing::UnitTest&) override {
        std::lock_guard lock(mutex_);
        name_ = "The tear-down of the test environments";
        started_ = std::chrono::steady_clock::now();
        running_ = true;
    }

    void OnTestProgramEnd(const ::testing::UnitTest&) override {
        {
            std::lock_guard lock(mutex_);
            ended_ = true;
        }
        changed_.notify_all();
        if (thread_.joinable()) thread_.join();
    }

private:
    void watch() {
        std::unique_lock lock(mutex_);
        while (!ended_) {
            changed_.wait_for(lock, std::chrono::seconds(1));
            if (ended_ || !running_ || std::chrono::steady_clock::now() - started_ < limit_) continue;
            std::fprintf(stderr, "\n%s has run for %lld s and hangs; the main thread's stack:\n", name_.c_str(),
                         static_cast<long long>(limit_.count()));
            std::fflush(stderr);
            ::pthread_kill(mainThread_, SIGUSR2);
            lock.unlock();
            std::this_thread::sleep_for(std::chrono::seconds(3));
            std::fflush(stderr);
            ::_exit(1);
        }
    }

    const std::chrono::seconds limit_;
    pthread_t mainThread_{};
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::string name_;
    std::chrono::steady_clock::time_point started_;
    bool running_ = false;
    bool ended_ = false;
};

// Well inside the test driver's 300 s for the whole program; a program
// whose single tests wait longer (the program's own start on a screen)
// defines VLK_HANG_WATCH_SECONDS before including this.
#ifndef VLK_HANG_WATCH_SECONDS
#define VLK_HANG_WATCH_SECONDS 120
#endif
inline Watch* const installed = [] {
    auto* watch = new Watch(std::chrono::seconds(VLK_HANG_WATCH_SECONDS));
    ::testing::UnitTest::GetInstance()->listeners().Append(watch);
    return watch;
}();

}  // namespace hangwatch
