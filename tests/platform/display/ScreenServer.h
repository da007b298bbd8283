#pragma once
// The display tests' private X server (Xvfb, no window manager), one per
// test program: the toolkit, once started, keeps its connection to the end.
// Without Xvfb the tests skip; under CI=true that fails. Include it after
// the project's headers: it brings Xlib's macros.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include <X11/Xlib.h>

extern char** environ;

namespace screentest {

struct ScreenServer {
    pid_t pid = 0;
    std::string display;
    std::string failure;

    void start() {
        int fds[2];
        if (::pipe(fds) != 0) {
            failure = "no pipe";
            return;
        }
        const std::string fd = std::to_string(fds[1]);
        std::vector<std::string> args = {"Xvfb", "-displayfd", fd, "-screen", "0", "1024x768x24",
                                         "-nolisten", "tcp", "-noreset"};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        const int rc = posix_spawnp(&pid, "Xvfb", &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        if (rc != 0) {
            pid = 0;
            ::close(fds[0]);
            failure = "Xvfb is not installed";
            return;
        }
        // The server writes its display number once it listens.
        std::string number;
        pollfd p{fds[0], POLLIN, 0};
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < until) {
            if (::poll(&p, 1, 200) <= 0) continue;
            char c = 0;
            if (::read(fds[0], &c, 1) != 1 || c == '\n') break;
            number += c;
        }
        ::close(fds[0]);
        if (number.empty()) {
            failure = "Xvfb did not start";
            stop();
            return;
        }
        display = ":" + number;
    }

    void stop() {
        if (pid > 0) {
            ::kill(pid, SIGTERM);
            ::waitpid(pid, nullptr, 0);
            pid = 0;
        }
    }
};

inline ScreenServer& server() {
    static ScreenServer s;
    return s;
}

// The tests' own connection to the server (null: none).
inline Display*& xdisplay() {
    static Display* d = nullptr;
    return d;
}

class ScreenEnvironment : public ::testing::Environment {
public:
    void TearDown() override {
        // The toolkit's connection stays open to the end; the server goes
        // with the program.
        server().stop();
    }
};
inline const auto* const screenEnvironment = ::testing::AddGlobalTestEnvironment(new ScreenEnvironment);

// Starts the server once and names it as the display for the toolkit.
inline void startScreen() {
    auto& s = server();
    if (s.pid != 0 || !s.failure.empty()) return;
    s.start();
    if (s.display.empty()) return;
    ::setenv("DISPLAY", s.display.c_str(), 1);
    ::setenv("NO_AT_BRIDGE", "1", 1);
    ::unsetenv("GDK_BACKEND");
    ::unsetenv("WAYLAND_DISPLAY");
    xdisplay() = XOpenDisplay(s.display.c_str());
}

// Why there is no screen ("" when there is one).
inline std::string noScreenReason() {
    if (xdisplay()) return {};
    return server().failure.empty() ? "no X server" : server().failure;
}

inline bool underCi() {
    const char* ci = std::getenv("CI");
    return ci && std::string(ci) == "true";
}

}  // namespace screentest

// In a fixture's SetUp: skips without a screen (fails under CI).
#define VLK_REQUIRE_SCREEN()                                                                  \
    do {                                                                                      \
        if (const std::string why = ::screentest::noScreenReason(); !why.empty()) {           \
            if (::screentest::underCi()) FAIL() << "the display tests need an X server under CI: " << why; \
            GTEST_SKIP() << why;                                                              \
        }                                                                                     \
    } while (0)
