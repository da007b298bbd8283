#pragma once
// A private Xvfb for tests that need a screen of their own: the server picks
// its display number (-displayfd), so tests running side by side never meet
// on one. No Xlib here: tests that only hand the display to a program use it
// as well as those that draw on it.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

extern char** environ;

namespace testsupport {

// Ends a child the test started: SIGTERM, and SIGKILL when it has not gone
// within five seconds.
inline void endChild(pid_t pid) {
    if (pid <= 0) return;
    ::kill(pid, SIGTERM);
    for (int i = 0; i < 100 && ::waitpid(pid, nullptr, WNOHANG) == 0; ++i) ::usleep(50000);
    if (::waitpid(pid, nullptr, WNOHANG) == 0) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
}

class PrivateXvfb {
public:
    PrivateXvfb() = default;
    PrivateXvfb(int width, int height) { start(width, height); }
    PrivateXvfb(const PrivateXvfb&) = delete;
    PrivateXvfb& operator=(const PrivateXvfb&) = delete;
    ~PrivateXvfb() { stop(); }

    // The display's name (":N"), or empty with `failure()` saying why.
    const std::string& start(int width, int height) {
        stop();
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) return fail("no pipe");
        // The write end goes to the server as fd 3.
        const std::vector<std::string> args = {"Xvfb", "-displayfd", "3", "-screen", "0",
                                               std::to_string(width) + "x" + std::to_string(height) + "x24",
                                               "-nolisten", "tcp", "-noreset"};
        std::vector<char*> argv;
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        const int rc = posix_spawnp(&pid_, "Xvfb", &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        if (rc != 0) {
            pid_ = -1;
            ::close(fds[0]);
            return fail("Xvfb is not installed");
        }
        // The server writes its display number once it listens.
        std::string number;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        for (char c = 0;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            pollfd p{fds[0], POLLIN, 0};
            if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0 || ::read(fds[0], &c, 1) != 1 ||
                c == '\n')
                break;
            number += c;
        }
        ::close(fds[0]);
        if (number.empty()) {
            stop();
            return fail("Xvfb did not start");
        }
        display_ = ":" + number;
        return display_;
    }

    void stop() {
        endChild(pid_);
        pid_ = -1;
        display_.clear();
    }

    const std::string& display() const { return display_; }
    const std::string& failure() const { return failure_; }
    pid_t pid() const { return pid_; }

private:
    const std::string& fail(std::string why) {
        failure_ = std::move(why);
        display_.clear();
        return display_;
    }

    pid_t pid_ = -1;
    std::string display_;
    std::string failure_;
};

}  // namespace testsupport
