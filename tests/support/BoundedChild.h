#pragma once
// Runs a piece of code that might hang or fill the memory in a child
// process with a deadline: the child is killed when the deadline passes, so
// the test reports a hang instead of being one. Outside the sanitizers the
// child also gets an address-space limit (RLIMIT_AS); under AddressSanitizer
// that limit would fail every allocation (the shadow counts), so there the
// body measures what it holds itself (tests/support/HeapPeak.h). The body's
// text answer comes back through a pipe.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <string>

#include "tests/support/HeapPeak.h"

namespace vlk::testsupport {

struct ChildOutcome {
    bool ended = false;  // false: killed at the deadline
    int exitCode = -1;   // the child's exit code when it exited
    int signal = 0;      // the signal that ended it, else 0
    std::string answer;  // what the body answered
};

// The body runs in a child made by fork() and answers a text; an exception
// in it ends the child with exit code 3.
template <class Body>
ChildOutcome runBoundedChild(Body&& body, std::chrono::milliseconds deadline, size_t memoryBytes) {
    ChildOutcome outcome;
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) return outcome;
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        return outcome;
    }
    if (child == 0) {
        ::close(pipeFds[0]);
        if (!kSanitized) {
            const rlimit limit{memoryBytes, memoryBytes};
            ::setrlimit(RLIMIT_AS, &limit);
        }
        int code = 0;
        try {
            const std::string answer = body();
            size_t done = 0;
            while (done < answer.size()) {
                const ssize_t n = ::write(pipeFds[1], answer.data() + done, answer.size() - done);
                if (n <= 0) break;
                done += static_cast<size_t>(n);
            }
        } catch (...) {
            code = 3;
        }
        ::_exit(code);
    }
    ::close(pipeFds[1]);
    const auto end = std::chrono::steady_clock::now() + deadline;
    bool open = true;
    while (open) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd p{pipeFds[0], POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
        char buffer[4096];
        const ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
        if (n > 0) outcome.answer.append(buffer, static_cast<size_t>(n));
        else open = false;
    }
    ::close(pipeFds[0]);
    if (open) ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    outcome.ended = !open;
    if (WIFEXITED(status)) outcome.exitCode = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) outcome.signal = WTERMSIG(status);
    return outcome;
}

}  // namespace vlk::testsupport
