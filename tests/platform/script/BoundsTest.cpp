// The bounds that keep a label script from taking the machine: the memory
// its texts and arrays hold together, and the parser's use of the thread's
// stack. A script that would fill memory runs in a child process with a
// deadline (and, without the sanitizers, an address-space limit); the
// child reports how it ended and the most heap it held.
#include <gtest/gtest.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "ScriptTestSupport.h"
#include "platform/script/ScriptControl.h"
#include "tests/support/HeapPeak.h"

using namespace platform;
using script::Engine;
using script::ScriptError;

namespace {

constexpr size_t kBound = size_t(16) << 20;

struct Ending {
    Long number = 0;
    Long line = 0;
    long long peak = -1;  // bytes above the start; -1 unknown
};

// The peak resident size in bytes (for builds without the sanitizer's
// statistics).
long long residentPeak() {
    std::ifstream status("/proc/self/status");
    std::string word;
    while (status >> word)
        if (word == "VmHWM:") {
            long long kb = 0;
            status >> kb;
            return kb * 1024;
        }
    return -1;
}

long long addressSpace() {
    std::ifstream statm("/proc/self/statm");
    long long pages = 0;
    statm >> pages;
    return pages * sysconf(_SC_PAGESIZE);
}

// Runs body in a child that has `seconds` to report; a child that does not
// report in time is killed and the test fails.
template <class F>
Ending inChild(F&& body, int seconds = 60) {
    int fds[2];
    if (pipe(fds) != 0) ADD_FAILURE() << "pipe";
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        if (!vlk::testsupport::kSanitized) {
            // A bound that failed would end here instead of in the machine's swap.
            const rlim_t most = static_cast<rlim_t>(addressSpace()) + (rlim_t(1) << 30);
            const rlimit limit{most, most};
            setrlimit(RLIMIT_AS, &limit);
        }
        Ending ending;
        const long long before = residentPeak();
        const std::optional<size_t> peak = vlk::testsupport::peakHeapOf([&] { ending = body(); });
        ending.peak = peak ? static_cast<long long>(*peak) : residentPeak() - before;
        if (write(fds[1], &ending, sizeof ending) != sizeof ending) _exit(2);
        _exit(0);
    }
    close(fds[1]);
    Ending ending{-1, -1, -1};
    pollfd p{fds[0], POLLIN, 0};
    if (poll(&p, 1, seconds * 1000) == 1 && read(fds[0], &ending, sizeof ending) == sizeof ending) {
        waitpid(pid, nullptr, 0);
    } else {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        ADD_FAILURE() << "the child did not end within " << seconds << " s";
    }
    close(fds[0]);
    return ending;
}

Ending runUnderBound(const std::string& code) {
    Engine engine;
    engine.setMemoryLimit(kBound);
    try {
        engine.addCode(fromUtf8(code));
    } catch (const ScriptError& e) {
        return {e.number(), e.line()};
    }
    return {};
}

TEST(ScriptBounds, ScriptsThatFillMemoryEndWith7AtTheBound) {
    struct Case {
        const char* code;
        Long line;
    };
    const Case cases[] = {
        /* 0 */ {"s = \"x\"\nDo\n  s = s & s\nLoop", 3},
        /* 1 */ {"ReDim a(100000)\nFor i = 0 To 100000\n  a(i) = String(1000, \"x\") & i\nNext", 3},
        /* 2 */ {"n = 1000\nDo\n  ReDim Preserve a(n)\n  n = n * 2\nLoop", 3},
        /* 3 */ {"Do\n  x = Array(x, x)\nLoop", 2},
        /* 4 */ {"Function F(n)\n  Dim s\n  s = String(100000, \"x\") & n\n  F = F(n + 1)\nEnd Function\nx = F(0)", 3},
        /* 5 */ {"s = String(100000, \"x\")\nReDim a(100)\nFor i = 0 To 100\n  a(i) = s\nNext\nr = Join(a, \"\")", 6},
        /* 6 */ {"s = String(10000, \"a\")\nr = Replace(s, \"a\", String(1000, \"b\"))", 2},
        /* 7 */ {"s = String(1000000, \",\")\na = Split(s, \",\")", 2},
        /* 8 */ {"ReDim a(300000)\nb = a", 2},
        /* 9 */ {"On Error Resume Next\nReDim a(20000)\nFor i = 0 To 20000\n  a(i) = Space(1000) & i\nNext\n"
                 "e = Err.Number\nOn Error GoTo 0\nErr.Raise e",
                 8},
        /* 10 */ {"Set d = CreateObject(\"Scripting.Dictionary\")\nDo\n  n = n + 1\n  d.Add n, Space(100)\nLoop", 4},
        /* 11 */ {"Set d = CreateObject(\"Scripting.Dictionary\")\nDo\n  n = n + 1\n  d(n) = n\nLoop", 4},
        /* 12 */ {"Class Node\n  Public nxt\nEnd Class\nSet head = Nothing\nDo\n  Set n = New Node\n  Set n.nxt = head\n"
                  "  Set head = n\nLoop",
                  6},
        /* 13 */ {"Set re = New RegExp\nre.Pattern = \"a\"\nre.Global = True\nSet ms = re.Execute(String(1000000, \"a\"))", 4},
        /* 14 */ {"Do\n  n = n + 1\n  ExecuteGlobal \"Sub S\" & n & \"(a, b): x = a + b: End Sub\"\nLoop", 3},
        /* 15 */ {"Set re = New RegExp\nre.Pattern = \"a\"\nre.Global = True\nr = re.Replace(String(100000, \"a\"), Space(100))",
                  4},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Ending e = inChild([&] { return runUnderBound(cases[i].code); });
        EXPECT_EQ(e.number, 7) << "row " << i;
        EXPECT_EQ(e.line, cases[i].line) << "row " << i;
        // The bound, plus what the interpreter itself and the temporaries
        // of the failing statement take.
        EXPECT_LT(e.peak, static_cast<long long>(kBound * 2)) << "row " << i;
    }
}

// The bound is on what the script holds, not on what it has made: texts
// made and dropped again are found out when the bound comes near.
TEST(ScriptBounds, ScriptsThatMakeAndDropTextsRunOn) {
    const Ending e = inChild([] {
        return runUnderBound(
            "ReDim keep(9)\nFor i = 0 To 9\n  keep(i) = Space(500000) & i\nNext\n"
            "For i = 1 To 500\n  t = String(100000, \"x\") & i\nNext\n"
            "s = \"\"\nFor i = 1 To 20000\n  s = s & \"0123456789\"\n  If Len(s) > 20000 Then s = \"\"\nNext");
    });
    EXPECT_EQ(e.number, 0);
    EXPECT_LT(e.peak, static_cast<long long>(kBound * 2));
}

TEST(ScriptBounds, TheControlsBoundIsASetting) {
    script::ScriptControl control;
    EXPECT_EQ(control.MaxMemory(), size_t(256) << 20);
    const Ending e = inChild([] {
        script::ScriptControl bounded;
        bounded.MaxMemory(kBound);
        try {
            bounded.AddCode(u"Sub Main()\r\n  s = \"x\"\r\n  Do\r\n    s = s & s\r\n  Loop\r\nEnd Sub\r\nMain\r\n");
        } catch (const Error&) {
        }
        return Ending{bounded.Error().Number(), bounded.Error().Line()};
    });
    EXPECT_EQ(e.number, 7);
    EXPECT_EQ(e.line, 4);
    EXPECT_LT(e.peak, static_cast<long long>(kBound * 2));
}

std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// Runs body on a thread whose stack is 128 KiB.
template <class F>
void onSmallStack(F& body) {
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, size_t(128) << 10);
    pthread_t thread;
    auto run = [](void* arg) -> void* {
        (*static_cast<F*>(arg))();
        return nullptr;
    };
    ASSERT_EQ(pthread_create(&thread, &attr, run, &body), 0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attr);
}

// On a thread with a small stack the parser meets the stack guard before the
// end of the stack: a text nested 99 deep parses, or ends with 28.
TEST(ScriptBounds, DeepNestingOnASmallStackParsesOrEndsWith28) {
    struct Case {
        std::string code;
        const char* r;
    };
    const Case cases[] = {
        /* 0 */ {"r = " + repeat("(", 99) + "1" + repeat(")", 99), "1"},
        /* 1 */ {"r = " + repeat("(1 + ", 99) + "1" + repeat(")", 99), "100"},
        /* 2 */ {"r = " + repeat("Not ", 99) + "0", "-1"},
        /* 3 */ {"r = " + repeat("- ", 99) + "1", "-1"},
        /* 4 */ {"r = " + repeat("Abs(", 99) + "-1" + repeat(")", 99), "1"},
        /* 5 */ {repeat("If 1 Then\n", 99) + "r = 1\n" + repeat("End If\n", 99), "1"},
        /* 6 */ {"r = Eval(\"" + repeat("(1 + ", 99) + "1" + repeat(")", 99) + "\")", "100"},
    };
    struct Result {
        Long parsed = -1, ran = -1;
        std::string r;
    };
    std::vector<Result> results(std::size(cases));
    auto body = [&] {
        for (size_t i = 0; i < std::size(cases); ++i) {
            Engine engine;
            try {
                engine.parse(fromUtf8(cases[i].code));
                results[i].parsed = 0;
            } catch (const ScriptError& e) {
                results[i].parsed = e.number();
            }
            results[i].r = scripttest::outcome(engine, cases[i].code);
        }
    };
    onSmallStack(body);
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_TRUE(results[i].parsed == 0 || results[i].parsed == 28) << "row " << i << ": " << results[i].parsed;
        EXPECT_TRUE(results[i].r == cases[i].r || results[i].r == "error 28") << "row " << i << ": " << results[i].r;
    }
}

}  // namespace
