// The bounds that keep a label script from taking the machine: the memory
// its texts and arrays hold together, its time when built-ins do the slow
// work, and the parser's and interpreter's use of the thread's stack, which
// still lets scripts nest as deep as the classic engine runs them. A script
// that would fill memory or time runs in a child process with a deadline
// (and, without the sanitizers, an address-space limit); the child reports
// how it ended, the most heap it held and the CPU it took.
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
    double cpu = -1;      // seconds of CPU the body took
};

double processCpu() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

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
        const double started = processCpu();
        const std::optional<size_t> peak = vlk::testsupport::peakHeapOf([&] { ending = body(); });
        ending.cpu = processCpu() - started;
        ending.peak = peak ? static_cast<long long>(*peak) : residentPeak() - before;
        if (write(fds[1], &ending, sizeof ending) != sizeof ending) _exit(2);
        _exit(0);
    }
    close(fds[1]);
    Ending ending{-1, -1, -1, -1};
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

// Scripts whose time goes into built-ins, not into steps of their own: the
// control's time-out ends each, with its error, soon after the time is up.
TEST(ScriptBounds, SlowBuiltInsEndWithTheTimeOut) {
    // 400 runs of 22 "a" and a "c", then "cx": "(a+)+x" tries every way of
    // splitting each run at every start position.
    const std::string subject = "s = \"\"\nFor i = 1 To 400\n  s = s & String(22, \"a\") & \"c\"\nNext\ns = s & \"cx\"\n"
                                "Set re = New RegExp\nre.Pattern = \"(a+)+x\"\n";
    struct Case {
        const char* name;
        std::string code;
    } const cases[] = {
        {"one Test of a pattern that backtracks", subject + "r = re.Test(s)"},
        {"one Execute of it, global", subject + "re.Global = True\nSet m = re.Execute(s)"},
        {"one Replace with it", subject + "r = re.Replace(s, \"b\")"},
        {"Test in a loop", subject + "Do\n  r = re.Test(s)\nLoop"},
        {"Replace of a long text in a loop", "s = Space(2000000)\nDo\n  t = Replace(s, \" \", \"ab\")\nLoop"},
        {"InStr through a long text in a loop", "s = Space(3000000) & \"x\"\nDo\n  n = InStr(s, \"x\")\nLoop"},
        {"long texts made in a loop", "Do\n  t = String(3000000, \"a\")\nLoop"},
        {"Join and Split in a loop", "a = Split(Space(100000), \" \")\nDo\n  t = Join(a, \"ab\")\nLoop"},
        {"a plain loop", "Do\nLoop"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Ending e = inChild([&] {
            script::ScriptControl control;
            control.Timeout(500);
            try {
                control.AddCode(fromUtf8(c.code));
            } catch (const Error&) {
            }
            return Ending{control.Error().Number(), control.Error().Line()};
        });
        EXPECT_EQ(e.number, 9990);
        EXPECT_GE(e.cpu, 0);
        EXPECT_LT(e.cpu, 1.5);
    }
}

std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// Runs body on a thread whose stack is that many bytes.
template <class F>
void onStack(size_t bytes, F& body) {
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, bytes);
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
    onStack(size_t(128) << 10, body);
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_TRUE(results[i].parsed == 0 || results[i].parsed == 28) << "row " << i << ": " << results[i].parsed;
        EXPECT_TRUE(results[i].r == cases[i].r || results[i].r == "error 28") << "row " << i << ": " << results[i].r;
    }
}

// Scripts as deep as the classic engine runs them, on a stack of the
// program's own thread's size: recursion 1,000 deep and 200 parentheses
// within each other. Deeper still, they end with 28, never with the stack.
// The sanitizers' frames are about four and a half times the shipped
// build's (a level of recursion 9.5 KiB instead of 2.1), so under them the
// thread gets five times the stack; the debug preset runs the test without
// them on the program's own size.
TEST(ScriptBounds, DeepScriptsRunOnTheProgramsStack) {
    constexpr size_t kProgramStack = size_t(8) << 20;
    constexpr size_t kStack = vlk::testsupport::kSanitized ? 5 * kProgramStack : kProgramStack;
    const std::string countDown = "Function F(n)\n  If n = 0 Then\n    F = 0\n  Else\n    F = F(n - 1) + 1\n  End If\n"
                                  "End Function\n";
    struct Case {
        const char* name;
        std::string code;
        const char* r;
    };
    const Case cases[] = {
        {"a function 1,000 deep", countDown + "r = F(1000)", "1000"},
        {"a sub 1,000 deep with locals",
         "Sub S(n, ByRef total)\n  Dim a(3), t\n  t = \"x\" & n\n  a(1) = t\n  total = total + 1\n"
         "  If n > 0 Then S n - 1, total\nEnd Sub\nS 999, r",
         "1000"},
        {"a method of a class 1,000 deep",
         "Class C\n  Function Down(n)\n    If n = 0 Then Down = 0 Else Down = Me.Down(n - 1) + 1\n  End Function\n"
         "End Class\nSet c = New C\nr = c.Down(1000)",
         "1000"},
        {"a function 1,000 deep through Eval", countDown + "r = Eval(\"F(1000)\")", "1000"},
        {"200 parentheses", "r = " + repeat("(", 200) + "1" + repeat(")", 200), "1"},
        {"200 sums in parentheses", "r = " + repeat("(1 + ", 200) + "1" + repeat(")", 200), "201"},
        {"200 sums in parentheses through Eval",
         "r = Eval(\"" + repeat("(1 + ", 200) + "1" + repeat(")", 200) + "\")", "201"},
        {"200 calls within each other", "r = " + repeat("Abs(", 200) + "-1" + repeat(")", 200), "1"},
        {"200 parentheses in a function 1,000 deep",
         "Function G(n)\n  If n = 0 Then G = 0 Else G = " + repeat("(", 200) + "G(n - 1) + 1" + repeat(")", 200) +
             "\nEnd Function\nr = G(1000)",
         "1000"},
        {"recursion without end", "Function H(n)\n  H = H(n + 1)\nEnd Function\nr = H(0)", "error 28"},
    };
    std::vector<std::string> results(std::size(cases));
    auto body = [&] {
        for (size_t i = 0; i < std::size(cases); ++i) {
            Engine engine;
            results[i] = scripttest::outcome(engine, cases[i].code);
        }
    };
    onStack(kStack, body);
    for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(results[i], cases[i].r) << cases[i].name;
}

}  // namespace
