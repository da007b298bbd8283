#include "platform/system/ProcessAsUser.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <string.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <chrono>
#include <fstream>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/system/SystemError.h"

extern char** environ;

namespace platform::system {

namespace {

using Clock = std::chrono::steady_clock;

// How long su may take to ask, to refuse (PAM's delay after a wrong
// password included) or to start the program.
constexpr auto kSuLimit = std::chrono::seconds(30);
constexpr const char* kCommand = "cd \"$1\" && shift && exec \"$@\"";
// What the program started under the other account keeps of the caller's
// environment: where its windows go and its language.
constexpr const char* kPassedVariables =
    "--whitelist-environment=DISPLAY,XAUTHORITY,WAYLAND_DISPLAY,GDK_BACKEND,BROADWAY_DISPLAY,LANG,LANGUAGE";

std::mutex gSuMutex;
std::vector<std::string> gPrefix;
std::string gSuProgram;

void wipe(std::string& secret) {
    if (!secret.empty()) ::explicit_bzero(secret.data(), secret.size());
    secret.clear();
}

std::string suProgram() {
    {
        std::lock_guard lock(gSuMutex);
        if (!gSuProgram.empty()) return gSuProgram;
    }
    for (const char* candidate : {"/usr/bin/su", "/bin/su"})
        if (::access(candidate, X_OK) == 0) return candidate;
    return {};
}

std::optional<uid_t> uidOf(const std::string& user) {
    passwd entry{};
    passwd* found = nullptr;
    std::vector<char> buffer(16384);
    if (::getpwnam_r(user.c_str(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found) return std::nullopt;
    return found->pw_uid;
}

// The first number after "name:" in a /proc status file.
std::optional<long> statusField(const std::string& pid, const char* name) {
    std::ifstream in("/proc/" + pid + "/status");
    std::string line;
    const size_t length = std::strlen(name);
    while (std::getline(in, line)) {
        if (line.compare(0, length, name) != 0) continue;
        size_t at = line.find_first_of("0123456789", length);
        if (at == std::string::npos) return std::nullopt;
        long value = 0;
        std::from_chars(line.data() + at, line.data() + line.size(), value);
        return value;
    }
    return std::nullopt;
}

// su has made the program's process: a child of it that runs as the user.
bool startedAs(pid_t su, uid_t uid) {
    DIR* proc = ::opendir("/proc");
    if (!proc) return false;
    bool found = false;
    while (dirent* entry = ::readdir(proc)) {
        if (entry->d_name[0] < '1' || entry->d_name[0] > '9') continue;
        const std::string pid = entry->d_name;
        const auto parent = statusField(pid, "PPid:");
        if (!parent || *parent != su) continue;
        const auto real = statusField(pid, "Uid:");
        if (real && *real == static_cast<long>(uid)) {
            found = true;
            break;
        }
    }
    ::closedir(proc);
    return found;
}

// Keeps the terminal's master side open while anything writes to it: su
// ends with a hang-up when the master closes.
void drainInBackground(int master) {
    std::thread([master] {
        char buffer[1024];
        for (;;) {
            const ssize_t n = ::read(master, buffer, sizeof buffer);
            if (n > 0) continue;
            if (n < 0 && errno == EINTR) continue;
            break;
        }
        ::close(master);
    }).detach();
}

std::vector<std::string> environmentForSu() {
    std::vector<std::string> env;
    for (char** e = environ; e && *e; ++e)
        if (std::strncmp(*e, "LC_ALL=", 7) != 0) env.emplace_back(*e);
    // su's texts ("Password:", "Authentication failure") in one language;
    // the login start does not hand it on to the program.
    env.emplace_back("LC_ALL=C");
    return env;
}

}  // namespace

UserStart startProcessAsUser(TextView user, std::string& password, const std::vector<Text>& argv, TextView directory) {
    UserStart start;
    struct Wipe {
        std::string& secret;
        ~Wipe() { wipe(secret); }
    } wipeAtEnd{password};
    const std::string name = toUtf8(user);
    const std::string su = suProgram();
    if (su.empty() || ::access(su.c_str(), X_OK) != 0) {
        start.error = ERROR_FILE_NOT_FOUND;
        return start;
    }
    const auto uid = name.empty() || name[0] == '-' ? std::nullopt : uidOf(name);
    if (!uid) {
        start.error = ERROR_NO_SUCH_USER;
        return start;
    }
    if (argv.empty() || argv[0].empty()) {
        start.error = ERROR_INVALID_PARAMETER;
        return start;
    }

    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    char slave[128];
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0 || ::ptsname_r(master, slave, sizeof slave) != 0) {
        start.error = setLastErrorFromErrno(errno);
        if (master >= 0) ::close(master);
        return start;
    }

    std::vector<std::string> args;
    {
        std::lock_guard lock(gSuMutex);
        args = gPrefix;
    }
    // Options first and "--" before the user: nothing of the program's own
    // arguments is read by su as an option. A login start: the program gets
    // the account's own environment (its home, settings store and runtime
    // folder), not the caller's, whose variables could steer what a program
    // with the other account's rights reads and loads; only the display and
    // the language pass.
    for (const char* a : {su.c_str(), "--login", kPassedVariables, "-s", "/bin/sh", "-c", kCommand, "--"})
        args.emplace_back(a);
    args.push_back(name);
    args.emplace_back("sh");
    args.push_back(toUtf8(directory));
    for (const Text& a : argv) args.push_back(toUtf8(a));
    std::vector<char*> cargs;
    for (auto& a : args) cargs.push_back(a.data());
    cargs.push_back(nullptr);
    std::vector<std::string> env = environmentForSu();
    std::vector<char*> cenv;
    for (auto& e : env) cenv.push_back(e.data());
    cenv.push_back(nullptr);

    // A new session whose controlling terminal is the slave side: opened
    // after setsid, it becomes su's terminal, which su asks for the password.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, slave, O_RDWR, 0);
    posix_spawn_file_actions_adddup2(&actions, 0, 1);
    posix_spawn_file_actions_adddup2(&actions, 0, 2);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK);
    pid_t pid = 0;
    const int rc = ::posix_spawnp(&pid, cargs[0], &actions, &attributes, cargs.data(), cenv.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        ::close(master);
        start.error = setLastErrorFromErrno(rc);
        return start;
    }
    auto process = std::make_unique<Process>(pid);

    std::string output;
    bool answered = false;
    bool started = false;
    const auto deadline = Clock::now() + kSuLimit;
    while (Clock::now() < deadline) {
        pollfd p{master, POLLIN, 0};
        const int ready = ::poll(&p, 1, 50);
        if (ready > 0 && (p.revents & POLLIN)) {
            char buffer[512];
            const ssize_t n = ::read(master, buffer, sizeof buffer);
            if (n > 0) {
                output.append(buffer, static_cast<size_t>(n));
                if (output.size() > 8192) output.erase(0, output.size() - 4096);
            }
        }
        if (!answered && output.find("assword:") != std::string::npos) {
            std::string line = password + "\n";
            wipe(password);
            const ssize_t written = ::write(master, line.data(), line.size());
            wipe(line);
            answered = true;
            output.clear();
            if (written < 0) break;
        }
        if (output.find("Authentication failure") != std::string::npos ||
            output.find("does not exist") != std::string::npos) {
            // su ends after its message (and PAM's delay).
            process->wait(10000);
            break;
        }
        if (process->wait(0) == WAIT_OBJECT_0) break;
        if (startedAs(pid, *uid)) {
            started = true;
            break;
        }
    }
    if (started) {
        drainInBackground(master);
        start.process = std::move(process);
        return start;
    }
    if (process->wait(0) == static_cast<uint32_t>(WAIT_TIMEOUT)) {
        // Neither started nor refused in time.
        terminateProcessGroup(static_cast<uint32_t>(pid));
        process->wait(5000);
        ::close(master);
        start.error = ERROR_TIMEOUT;
        return start;
    }
    // su has ended: it refused and said why, or the program ran and ended
    // before it was seen.
    ::close(master);
    if (output.find("does not exist") != std::string::npos) start.error = ERROR_NO_SUCH_USER;
    else if (output.find("Authentication failure") != std::string::npos) start.error = ERROR_LOGON_FAILURE;
    else start.process = std::move(process);
    return start;
}

bool terminateProcessGroup(uint32_t processId) {
    if (processId == 0) return false;
    if (::kill(-static_cast<pid_t>(processId), SIGTERM) != 0) return (setLastErrorFromErrno(errno), false);
    return true;
}

#ifdef VLK_TESTING
namespace testing {
void setSuCommand(std::vector<std::string> prefix, std::string program) {
    std::lock_guard lock(gSuMutex);
    gPrefix = std::move(prefix);
    gSuProgram = std::move(program);
}
}  // namespace testing
#endif  // VLK_TESTING

}  // namespace platform::system
