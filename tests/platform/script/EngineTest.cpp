// The engine's entry points, its errors with their places, its bounds and the
// host's names.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ScriptTestSupport.h"

using namespace platform;
using namespace scripttest;
using script::Engine;
using script::ScriptError;

namespace {

// Drives the script engine through its entry points and checks what comes back: values, host
// objects, and the number, place and text of every failure. A script failure is caught in one
// helper and turned into a plain record, so a test can compare an error and a success in the same
// way. Many tests keep one engine across several calls, so later lines depend on what earlier ones
// declared. Table tests build a new engine for each row, which keeps rows independent. Host names
// come from a page object and a counting source defined here, and the last tests cover the bounds
// on nesting, steps, memory and time.
struct Failure {
    // Number 0 stands for success, which is how tests assert that a text was accepted.
    Long number = 0;
    Long line = -1;
    Long column = -1;
    Text source;
    Text description;
};

// Only ScriptError is turned into a record. Any other exception passes through and fails the
// calling test, so a wrong exception type is not mistaken for a script error.
template <class F>
Failure failureOf(F&& f) {
    try {
        f();
    } catch (const ScriptError& e) {
        return {e.number(), e.line(), e.column(), e.source(), e.description()};
    }
    return {};
}

std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

TEST(ScriptEngine, CompileErrorsCarryNumberLineAndColumn) {
    struct Case {
        const char* code;
        Long number, line, column;
    };
    const Case cases[] = {
        /* 0 */ {"x = \"abc", 1033, 1, 8},
        /* 1 */ {"x = 1\ny = \"ab\r\nz = 2", 1033, 2, 7},
        /* 2 */ {"If x Then\ny = 1\n", 1014, 3, 0},
        /* 3 */ {"If x Then\ny = 1", 1014, 2, 5},
        /* 4 */ {"x = 1\nNext", 1055, 2, 0},
        /* 5 */ {"If x Then\n  Next\nEnd If", 1055, 2, 2},
        /* 6 */ {"Class Foo\nEnd Sub", 1047, 2, 4},
        /* 7 */ {"Foo(a, b)", 1044, 1, 3},
        /* 8 */ {"x = 1\n  PageElements.Move(1, 2)", 1044, 2, 19},
        /* 9 */ {"x = 1 + _", 1002, 1, 8},
        /* 10 */ {"x = 1 _\n", 1002, 1, 6},
        /* 11 */ {"x = 1 _ y", 1032, 1, 6},
        /* 12 */ {"x = (1", 1006, 1, 6},
        /* 13 */ {"If x y", 1017, 1, 5},
        /* 14 */ {"For i = 1\nNext", 1013, 1, 9},
        /* 15 */ {"For i = 1 To 2\nx = 1", 1020, 2, 5},
        /* 16 */ {"Do\nx = 1\n", 1019, 3, 0},
        /* 17 */ {"While x\nLoop", 1038, 2, 0},
        /* 18 */ {"Dim x\nDim X", 1041, 2, 4},
        /* 19 */ {"Sub S(a, A)\nEnd Sub", 1041, 1, 9},
        /* 20 */ {"x = ", 1023, 1, 4},
        /* 21 */ {"x = 1 2", 1025, 1, 6},
        /* 22 */ {"Sub S\nExit For\nEnd Sub", 1039, 2, 0},
        /* 23 */ {"Function F\nExit Sub\nEnd Function", 1039, 2, 0},
        /* 24 */ {"Sub S\nx = 1\nEnd Function", 1016, 3, 4},
        /* 25 */ {"If x Then\nEnd Sub", 1012, 2, 4},
        /* 26 */ {"d = #13/45/2024#", 1002, 1, 4},
        /* 27 */ {"x = 1 @ 2", 1032, 1, 6},
        /* 28 */ {"Property Get X\nEnd Property", 1048, 1, 0},
        /* 29 */ {"x = &O77777777777", 1031, 1, 4},
        /* 30 */ {"Erase", 1010, 1, 5},
        /* 31 */ {"x = 1E999", 1031, 1, 4},
        /* 32 */ {"Dim a(n)", 1026, 1, 6},
        /* 33 */ {"Const c = x", 1045, 1, 10},
        /* 34 */ {"Select Case x\nx = 1\nEnd Select", 1021, 2, 0},
        /* 35 */ {"Sub A\nSub B\nEnd Sub\nEnd Sub", 1024, 2, 0},
        /* 36 */ {"With x\n.a = 1\nEnd If", 1029, 3, 4},
        /* 37 */ {"Set = 1", 1010, 1, 4},
        /* 38 */ {"Call f 1", 1025, 1, 7},
        /* 39 */ {"x = .a", 1002, 1, 4},
        /* 40 */ {"Do x\nLoop", 1028, 1, 3},
        /* 41 */ {"For Each x Of y\nNext", 1046, 1, 11},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        Engine engine;
        // Parsing alone must find these errors; nothing is run, so undefined names such as x or
        // Foo cannot add runtime errors.
        const Failure f = failureOf([&] { engine.parse(fromUtf8(c.code)); });
        EXPECT_EQ(f.number, c.number) << "row " << i;
        EXPECT_EQ(f.line, c.line) << "row " << i;
        EXPECT_EQ(f.column, c.column) << "row " << i;
        EXPECT_EQ(f.source, u"VBScript compilation error") << "row " << i;
    }
    const Failure f = failureOf([] { Engine().parse(u"x = \"abc"); });
    EXPECT_EQ(f.description, u"Unterminated string constant");
    // Tests both sides of the limit on a name: 256 characters are refused, and the 255 left by
    // substr(1) are accepted.
    const std::string name(256, 'n');
    EXPECT_EQ(failureOf([&] { Engine().parse(fromUtf8(name + " = 1")); }).number, 1030);
    EXPECT_EQ(failureOf([&] { Engine().parse(fromUtf8(name.substr(1) + " = 1")); }).number, 0);
}

TEST(ScriptEngine, RuntimeErrorsCarryThePlaceOfTheFailingStatement) {
    Engine engine;
    // The column is that of the statement, 0, and not that of the division further along the line.
    Failure f = failureOf([&] { engine.addCode(u"x = 1\ny = 1 / 0"); });
    EXPECT_EQ(f.number, 11);
    EXPECT_EQ(f.line, 2);
    EXPECT_EQ(f.column, 0);
    EXPECT_EQ(f.source, u"VBScript runtime error");
    EXPECT_EQ(f.description, u"Division by zero");

    f = failureOf([&] { engine.addCode(u"Sub S\n  If True Then\n    z = 1 / 0\n  End If\nEnd Sub\nS"); });
    EXPECT_EQ(f.line, 3);
    EXPECT_EQ(f.column, 4);

    f = failureOf([&] { engine.eval(u"1 + \"a\""); });
    EXPECT_EQ(f.number, 13);
    EXPECT_EQ(f.line, 1);

    f = failureOf([&] { engine.addCode(u"Err.Raise 1234"); });
    EXPECT_EQ(f.number, 1234);
    EXPECT_EQ(f.description, u"Application-defined or object-defined error");
    f = failureOf([&] { engine.addCode(u"Err.Raise 1234, \"Mine\", \"Own text\""); });
    EXPECT_EQ(f.source, u"Mine");
    EXPECT_EQ(f.description, u"Own text");

    // The name b must not have been used earlier on this engine, since variables outlive the text
    // that made them.
    f = failureOf([&] { engine.addCode(u"Option Explicit\nDim a\na = b"); });
    EXPECT_EQ(f.number, 500);
    EXPECT_EQ(f.description, u"Variable is undefined");
    EXPECT_EQ(f.line, 3);
}

TEST(ScriptEngine, EntryPoints) {
    Engine engine;
    // A compile error adds nothing, not even the procedures before it.
    EXPECT_EQ(failureOf([&] { engine.addCode(u"Sub A\nEnd Sub\nx = ("); }).number, 1023);
    EXPECT_EQ(failureOf([&] { engine.run(u"A"); }).number, 35);
    engine.parse(u"Sub A\nEnd Sub");
    // A successful parse declares nothing either, so A is still unknown.
    EXPECT_EQ(failureOf([&] { engine.run(u"A"); }).number, 35);

    engine.addCode(u"Dim total\ntotal = 10\nSub Dbl(x)\nx = x * 2\nEnd Sub\nFunction Add(a, b)\nAdd = a + b\nEnd Function");
    Variant args[] = {Variant(Long(4))};
    // The procedure is declared as Dbl and called as dbl, so lookup ignores case. A Sub gives back
    // Empty.
    EXPECT_TRUE(engine.run(u"dbl", args).isEmpty());
    EXPECT_EQ(args[0].toLong(), 8);  // by reference
    Variant two[] = {Variant(Long(2)), Variant(Long(3))};
    EXPECT_EQ(engine.run(u"ADD", two).toLong(), 5);
    // The array holds one value and Add takes two, so the argument count is refused.
    EXPECT_EQ(failureOf([&] { engine.run(u"Add", args); }).number, 450);
    EXPECT_EQ(failureOf([&] { engine.run(u"Missing"); }).line, 0);

    // A later text keeps what the earlier ones declared.
    engine.addCode(u"Dim total\ntotal = total + 1");
    EXPECT_EQ(engine.eval(u"total").toLong(), 11);
    engine.execute(u"total = Add(total, 1)");
    EXPECT_EQ(engine.eval(u"total").toLong(), 12);

    EXPECT_EQ(engine.eval(u"total = 12").toBool(), true);  // = compares in an expression
    // An expression entry takes exactly one expression, so a colon or a new line after it is an
    // error, and an empty text lacks the expression itself.
    EXPECT_EQ(failureOf([&] { engine.eval(u"1: 2"); }).number, 1025);
    EXPECT_EQ(failureOf([&] { engine.eval(u"x = 1\ny = 2"); }).number, 1025);
    EXPECT_EQ(failureOf([&] { engine.eval(u""); }).number, 1023);

    auto page = std::make_shared<Page>();
    engine.addObject(u"Page", page);
    EXPECT_TRUE(engine.eval(u"Page").isObject());
    EXPECT_EQ(failureOf([&] { engine.addCode(u"Caption = \"x\""); }).number, 0);  // not global: a variable
    EXPECT_EQ(page->caption, u"");

    // A reset drops procedures, variables and host objects alike. The two names then evaluate to
    // Empty instead of raising an error, as undeclared variables do without Option Explicit.
    engine.reset();
    EXPECT_EQ(failureOf([&] { engine.run(u"Add", two); }).number, 35);
    EXPECT_TRUE(engine.eval(u"total").isEmpty());
    EXPECT_TRUE(engine.eval(u"Page").isEmpty());
}

// A host's own source of names, counting what it was asked.
class Counter : public script::GlobalMembers {
public:
    // Every question is counted, including those answered with false, so the totals show which
    // names got as far as this source.
    int gets = 0, lets = 0, calls = 0;
    Variant stored;
    bool get(TextView name, std::span<Variant>, Variant& result) override {
        ++gets;
        if (name != u"Stored") return false;
        result = stored;
        return true;
    }
    bool let(TextView name, std::span<Variant>, const Variant& value, bool) override {
        ++lets;
        if (name != u"Stored") return false;
        stored = value;
        return true;
    }
    bool call(TextView name, std::span<Variant> args, Variant&) override {
        ++calls;
        if (name != u"Bump") return false;
        // Writes the result back through the argument, so the script's own variable changes. Needs
        // at least one argument, as the size is not checked.
        args[0] = Variant(args[0].toLong() + 1);
        return true;
    }
};

TEST(ScriptEngine, HostNamesAreAskedInTheOrderTheyWereAdded) {
    Engine engine;
    auto page = std::make_shared<Page>();
    auto counter = std::make_shared<Counter>();
    engine.addObject(u"PageElements", page, true);
    engine.addGlobalMembers(counter);
    engine.addCode(u"Caption = \"cap\"\nStored = 5\nn = 1\nBump n\nBump n\nr = Stored + n");
    EXPECT_EQ(page->caption, u"cap");  // reaches the first source that has it
    EXPECT_EQ(counter->stored.toLong(), 5);
    // The two Bump calls take n from 1 to 3, and Stored gives 5, so r is 8.
    EXPECT_EQ(engine.eval(u"r").toLong(), 8);
    // Caption is missing from this count because the page, added first, had already taken it.
    EXPECT_EQ(counter->lets, 3);  // Stored, and n and r before they became variables

    // The script's own names come first: a global variable hides the host's.
    engine.addCode(u"Dim Caption\nCaption = \"mine\"");
    EXPECT_EQ(page->caption, u"cap");
    // A host's name cannot be assigned as an object.
    EXPECT_EQ(failureOf([&] { engine.addCode(u"PageElements = 1"); }).number, 501);
    // An error inside the host reaches the script.
    EXPECT_EQ(failureOf([&] { engine.addCode(u"Fail"); }).number, 70);
}

TEST(ScriptEngine, NestingIsBoundedAtFiveHundredTwelve) {
    struct Case {
        std::string code;
        Long number;
    };
    // Rows stay well to either side of the limit, at 500 and 600. Rows 9 to 11 chain operators
    // side by side, which must not count as nesting however long the chain is.
    const Case cases[] = {
        /* 0 */ {"r = " + repeat("(", 500) + "1" + repeat(")", 500), 0},
        /* 1 */ {"r = " + repeat("(", 600) + "1" + repeat(")", 600), 1002},
        /* 2 */ {"r = " + repeat("Not ", 600) + "1", 1002},
        /* 3 */ {"r = " + repeat("- ", 600) + "1", 1002},
        /* 4 */ {"r = " + repeat("f(", 300) + "1" + repeat(")", 300), 1002},  // a call and its arguments: two levels
        /* 5 */ {repeat("If 1 Then\n", 500) + repeat("End If\n", 500), 0},
        /* 6 */ {repeat("If 1 Then\n", 600) + repeat("End If\n", 600), 1002},
        /* 7 */ {repeat("For i = 1 To 1\n", 600) + repeat("Next\n", 600), 1002},
        /* 8 */ {"r = x" + repeat(".a", 600), 1002},
        /* 9 */ {"r = 1" + repeat(" + 1", 20000), 0},
        /* 10 */ {"r = \"\"" + repeat(" & \"x\"", 20000), 0},
        /* 11 */ {"If " + repeat("1 = ", 5000) + "1 Then r = 1", 0},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        Engine engine;
        EXPECT_EQ(failureOf([&] { engine.parse(fromUtf8(cases[i].code)); }).number, cases[i].number) << "row " << i;
    }
    Engine engine;
    // Running the long sum shows that evaluation copes with it as well as parsing: 1 plus 20,000
    // ones is 20,001.
    engine.addCode(fromUtf8(cases[9].code));
    EXPECT_EQ(engine.eval(u"r").toLong(), 20001);
}

TEST(ScriptEngine, RunsEndAtTheStepLimitWhateverTheErrorHandling) {
    struct Case {
        const char* code;
        Long number;
        Long line;
    };
    // A line of 0 means the place is not checked. On Error Resume Next cannot swallow the step
    // limit, or rows 0 to 2 would never end with 9991. Running out of stack can be handled: row 6
    // finishes without a failure and finds 28 in Err, while row 5, with no handler, ends with it.
    const Case cases[] = {
        /* 0 */ {"On Error Resume Next\nDo: Loop", 9991, 2},
        /* 1 */ {"On Error Resume Next\ns = \"x\"\nDo\ns = s & s\nLoop", 9991, 4},
        /* 2 */ {"Sub R(n)\nOn Error Resume Next\nR n + 1\nR n + 1\nEnd Sub\nR 0", 9991, 0},
        /* 3 */ {"For i = 1 To 2 Step 0\nNext", 9991, 1},
        /* 4 */ {"While True\nWend", 9991, 1},
        /* 5 */ {"Sub R\nR\nEnd Sub\nR", 28, 2},
        /* 6 */ {"Function F(n)\nF = F(n + 1) + 1\nEnd Function\nOn Error Resume Next\nx = F(0)\nr = Err.Number", 0, 0},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        Engine engine;
        engine.setStepLimit(5000);
        engine.setMemoryLimit(size_t(1) << 20);
        const Failure f = failureOf([&] { engine.addCode(fromUtf8(cases[i].code)); });
        EXPECT_EQ(f.number, cases[i].number) << "row " << i;
        if (cases[i].line) {
            EXPECT_EQ(f.line, cases[i].line) << "row " << i;
        }
        if (f.number == 9991) {
            EXPECT_EQ(f.description, u"Script step limit reached") << "row " << i;
        }
        if (i == 6) {
            EXPECT_EQ(engine.eval(u"r").toLong(), 28);
        }
    }

    // The doubling text met the memory bound first (the old text and the
    // new one together), went to Err and the loop went on.
    Engine engine;
    engine.setStepLimit(1000);
    engine.setMemoryLimit(size_t(1) << 20);
    // The result is dropped on purpose: the loop has no exit of its own, and only the state it
    // leaves behind matters here.
    failureOf([&] { engine.addCode(u"Dim e\nOn Error Resume Next\ns = \"x\"\nDo\ns = s & s\nIf Err Then e = Err\nLoop"); });
    EXPECT_EQ(engine.eval(u"e").toLong(), 7);
    // At two bytes a character, 2^18 characters take 512 KiB. The next doubling needs 1 MiB more
    // beside them, which breaks the 1 MiB bound, while the step before needed only 256 plus 512
    // KiB. The failed assignment leaves the old text in s.
    EXPECT_EQ(engine.eval(u"s").toText().size(), size_t(1) << 18);
    // The next run counts its steps afresh.
    EXPECT_EQ(engine.eval(u"1 + 1").toLong(), 2);
}

TEST(ScriptEngine, TextsAndArraysAreBoundedBySize) {
    Engine engine;
    // The limit is inclusive: exactly 256 MiB passes and one byte more throws.
    engine.checkSize(size_t(256) << 20);
    EXPECT_THROW(engine.checkSize((size_t(256) << 20) + 1), Error);
    EXPECT_EQ(failureOf([&] { engine.addCode(u"ReDim a(9000000)"); }).number, 7);  // more than 256 MiB of Variants
    EXPECT_EQ(failureOf([&] { engine.addCode(u"Dim a(2000000000)"); }).number, 7);
    // Each dimension is modest, but together they make about ten billion elements, more than 32
    // bits can count, so the product has to be checked too.
    EXPECT_EQ(failureOf([&] { engine.addCode(u"ReDim b(100000, 100000)"); }).number, 7);
    // A negative size is a subscript error, 9, and not a memory error.
    EXPECT_EQ(failureOf([&] { engine.addCode(u"ReDim b(-2)"); }).number, 9);
    engine.addCode(u"ReDim c(100000)\nc(100000) = 1");
}

TEST(ScriptEngine, TheHostInterruptEndsTheRun) {
    Engine engine;
    int asked = 0;
    engine.setInterrupt([&] {
        // The first 50 questions pass and the 51st raises. The count of 51 below shows that the
        // interrupt is not asked again once it has thrown, even under On Error Resume Next.
        if (++asked > 50) raise(9992, u"Host", u"Time-out");
    });
    const Failure f = failureOf([&] { engine.addCode(u"On Error Resume Next\nDo\nx = x + 1\nLoop"); });
    EXPECT_EQ(f.number, 9992);
    EXPECT_EQ(f.source, u"Host");
    EXPECT_EQ(f.description, u"Time-out");
    EXPECT_EQ(asked, 51);
}

TEST(ScriptEngine, AResetWhileRunningIsRefused) {
    Engine engine;
    Long number = 0;
    engine.setInterrupt([&] {
        // The refusal is caught inside the callback, so it never reaches the script and the run
        // goes on to finish its assignment.
        try {
            engine.reset();
        } catch (const Error& e) {
            number = e.number();
        }
    });
    engine.addCode(u"x = 1");
    // A number still at 0 would mean that the interrupt was never asked or that the reset went
    // through.
    EXPECT_EQ(number, 5);
    EXPECT_EQ(engine.eval(u"x").toLong(), 1);
}

}  // namespace
