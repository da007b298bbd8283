#pragma once
// A program a test starts as a user would: its own environment, its
// standard output and error read through one pipe with a limit, its end
// waited for with a deadline. And the processes it started in turn, by
// their parent links in /proc.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace vlk::testsupport {

using Clock = std::chrono::steady_clock;

inline int remainingMs(Clock::time_point end) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// The environment a command gets: the test's own, with the given names
// set (an empty value removes the name).
inline std::vector<std::string> environmentWith(const std::map<std::string, std::string>& changes) {
    std::vector<std::string> out;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        if (!changes.count(name)) out.push_back(entry);
    }
    for (const auto& [name, value] : changes)
        if (!value.empty()) out.push_back(name + "=" + value);
    return out;
}

// A child whose standard output and error are one pipe, read with a limit.
// With ownGroup it leads a process group of its own (a terminal's Ctrl+C
// reaches the whole group), and takes SIGINT and SIGQUIT as a foreground
// program does, not ignored as a background one.
class Child {
public:
    Child(const std::vector<std::string>& args, const std::vector<std::string>& env, bool ownGroup = false) {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        sigset_t defaults;
        sigemptyset(&defaults);
        sigaddset(&defaults, SIGINT);
        sigaddset(&defaults, SIGQUIT);
        sigaddset(&defaults, SIGTERM);
        posix_spawnattr_setsigdefault(&attributes, &defaults);
        sigset_t none;
        sigemptyset(&none);
        posix_spawnattr_setsigmask(&attributes, &none);
        short flags = POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK;
        if (ownGroup) {
            flags |= POSIX_SPAWN_SETPGROUP;
            posix_spawnattr_setpgroup(&attributes, 0);
        }
        posix_spawnattr_setflags(&attributes, flags);
        std::vector<char*> argv, envp;
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
        envp.push_back(nullptr);
        if (posix_spawn(&pid_, argv[0], &actions, &attributes, argv.data(), envp.data()) != 0) pid_ = -1;
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        out_ = fds[0];
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child() {
        if (pid_ > 0 && !reaped_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (out_ >= 0) ::close(out_);
    }
    pid_t pid() const { return pid_; }
    // What it wrote so far (as far as read: see drain and waitForOutput).
    const std::string& output() const { return text_; }

    // Reads until the output matches or the time is up; *match gets the
    // matched text, *group the first group's (copies: the output grows on).
    bool waitForOutput(const std::regex& pattern, int ms, std::string* match = nullptr, std::string* group = nullptr) {
        const auto end = Clock::now() + std::chrono::milliseconds(ms);
        for (;;) {
            std::smatch found;
            if (std::regex_search(text_, found, pattern)) {
                if (match) *match = found.str(0);
                if (group && found.size() > 1) *group = found.str(1);
                return true;
            }
            // A command that keeps writing must not keep the wait going.
            if (Clock::now() >= end || !readSome(remainingMs(end))) return false;
        }
    }
    // Reads what is there without waiting.
    void drain() {
        while (readSome(0)) {
        }
    }
    void signal(int number) { ::kill(pid_, number); }
    void signalGroup(int number) { ::kill(-pid_, number); }
    bool endsWithin(int ms) {
        if (reaped_) return true;
        const auto end = Clock::now() + std::chrono::milliseconds(ms);
        for (;;) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                reaped_ = true;
                status_ = status;
                break;
            }
            if (Clock::now() >= end) return false;
            readSome(std::min(remainingMs(end), 50));
        }
        drain();
        return true;
    }
    // The wait status once it ended (see endsWithin).
    int status() const { return status_; }

    // Waits for any process (a descendant this process reaps) to end.
    static bool waitProcess(pid_t pid, int ms) {
        const int fd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
        if (fd < 0) return errno == ESRCH;
        pollfd p{fd, POLLIN, 0};
        const bool ended = ::poll(&p, 1, ms) > 0;
        ::close(fd);
        if (ended) ::waitpid(pid, nullptr, WNOHANG);
        return ended;
    }

private:
    bool readSome(int ms) {
        if (out_ < 0) {
            if (ms > 0) ::usleep(static_cast<useconds_t>(std::min(ms, 50)) * 1000);
            return false;
        }
        pollfd p{out_, POLLIN, 0};
        if (::poll(&p, 1, ms) <= 0) return false;
        char buffer[4096];
        const ssize_t n = ::read(out_, buffer, sizeof buffer);
        if (n <= 0) {
            ::close(out_);
            out_ = -1;
            return false;
        }
        text_.append(buffer, static_cast<size_t>(n));
        return true;
    }

    pid_t pid_ = -1;
    int out_ = -1;
    bool reaped_ = false;
    int status_ = 0;
    std::string text_;
};

// The process and all it started, by parent links in /proc.
inline std::set<pid_t> descendantsOf(pid_t root) {
    namespace fs = std::filesystem;
    std::map<pid_t, pid_t> parents;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        if (!std::getline(stat, line)) continue;
        const auto close = line.rfind(')');
        if (close == std::string::npos) continue;
        std::istringstream rest(line.substr(close + 2));
        std::string state;
        long parent = 0;
        rest >> state >> parent;
        pid_t pid = 0;
        std::from_chars(name.data(), name.data() + name.size(), pid);
        if (state != "Z") parents[pid] = static_cast<pid_t>(parent);
    }
    std::set<pid_t> found{root};
    for (bool grew = true; grew;) {
        grew = false;
        for (const auto& [pid, parent] : parents)
            if (found.count(parent) && found.insert(pid).second) grew = true;
    }
    found.erase(root);
    return found;
}

inline std::string commandOf(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/comm");
    std::string name;
    std::getline(in, name);
    return name;
}

}  // namespace vlk::testsupport
