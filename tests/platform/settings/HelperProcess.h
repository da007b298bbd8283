#pragma once
// The settings helper program (SETTINGS_HELPER, see SettingsHelper.cpp) as a
// second process on the same store, with its standard output on a pipe.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char** environ;

namespace settingstest {

class HelperProcess {
public:
    explicit HelperProcess(std::vector<std::string> args) {
        int fds[2];
        if (::pipe(fds) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        args.insert(args.begin(), SETTINGS_HELPER);
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, SETTINGS_HELPER, &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        out_ = fds[0];
    }
    ~HelperProcess() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            wait();
        }
        if (out_ >= 0) ::close(out_);
    }
    HelperProcess(const HelperProcess&) = delete;
    HelperProcess& operator=(const HelperProcess&) = delete;

    bool started() const { return pid_ > 0; }
    // Blocks until the helper signals (true) or its output closes (false).
    bool awaitSignal() {
        char c = 0;
        return ::read(out_, &c, 1) == 1 && c == 'x';
    }
    // The exit code, or 128 + signal.
    int wait() {
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    int kill() {
        ::kill(pid_, SIGKILL);
        return wait();
    }

    // Writes a text value under the current user in a process of its own;
    // true when it did.
    static bool set(const std::string& path, const std::string& name, const std::string& value) {
        HelperProcess child({"set", path, name, value});
        return child.started() && child.wait() == 0;
    }

private:
    pid_t pid_ = -1;
    int out_ = -1;
};

}  // namespace settingstest
