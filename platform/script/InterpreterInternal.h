#pragma once
// The interpreter behind Engine: it walks the compiled form, keeps the
// script's variables and procedures and reaches built-ins and host names.
//
// Names resolve through the running procedure's locals, the script's global
// variables and procedures, Err and the built-ins, then the host's objects and
// member sources in the order they were added. Errors are platform::Error
// exceptions; a statement under On Error Resume Next catches them, except the
// end of a run (step limit, the host's interrupt), which is kept in abort_ and
// raised again at every later step.
#include <functional>
#include <optional>
#include <unordered_map>

#include "platform/script/AstInternal.h"
#include "platform/script/Builtins.h"
#include "platform/script/Engine.h"
#include "platform/script/ErrObjectInternal.h"

namespace platform::script {

constexpr int kMaxCallDepth = 256;
constexpr size_t kDefaultMemoryLimit = size_t(256) << 20;

struct Variable {
    Variant value;
    Variant* ref = nullptr;  // a ByRef parameter: the caller's variable
    bool isConst = false;
    bool fixed = false;     // Dim a(3): ReDim raises 10
    bool isResult = false;  // a function's own name inside it: its result
    Variant& get() { return ref ? *ref : value; }
};
// Keyed by the folded name. Nodes keep their address, so a reference to a
// variable stays valid while other variables are added.
using Scope = std::unordered_map<Text, Variable>;

struct Frame {
    const Procedure* proc = nullptr;  // null at the global level
    Scope locals;
    std::vector<Variant> with;
    bool resumeNext = false;
};

enum class Flow : uint8_t { Next, ExitDo, ExitFor, ExitProc };
enum class Use : uint8_t { Get, Call };

// An argument on its way into a script procedure: the variable it names
// (passed by reference) or its value.
struct Arg {
    Variant value;
    Variant* ref = nullptr;
};

// The arguments of a call to an object, a built-in or a host: their values,
// and for each the variable to write a changed value back to.
struct CallArgs {
    std::vector<Variant> values;
    std::vector<Variant*> refs;
    void writeBack();
};

// The bytes a value made just now holds, and a text of that many
// characters (EngineMemory.cpp).
size_t bytesOf(const Variant& v);
size_t textBytes(size_t characters);

// Keeps a frame in the engine's list of running frames while it lives.
class FrameEntry {
public:
    FrameEntry(std::vector<const Frame*>& frames, const Frame& f) : frames_(frames) { frames_.push_back(&f); }
    ~FrameEntry() { frames_.pop_back(); }
    FrameEntry(const FrameEntry&) = delete;
    FrameEntry& operator=(const FrameEntry&) = delete;

private:
    std::vector<const Frame*>& frames_;
};

struct HostEntry {
    Text key;  // folded name of a named object; empty for a member source
    ObjectRef object;
    std::shared_ptr<GlobalMembers> members;
};

class Engine::Impl {
public:
    explicit Impl(Engine& owner);

    void addCode(TextView code);
    Variant run(TextView procedure, std::span<Variant> args);
    Variant eval(TextView expression);
    void reset();
    // The built-in Eval: the expression in the scope of the running code.
    Variant evalInCaller(TextView expression);

    Engine& owner_;
    Scope globals_;
    std::unordered_map<Text, std::shared_ptr<const Procedure>> procedures_;
    std::vector<HostEntry> hosts_;
    std::shared_ptr<ErrObject> err_;
    bool explicit_ = false;
    uint64_t stepLimit_ = 0;
    uint64_t steps_ = 0;
    std::function<void()> interrupt_;
    size_t memoryLimit_ = kDefaultMemoryLimit;
    std::shared_ptr<ScriptDialogs> dialogs_;

    // The memory bound (EngineMemory.cpp). held_ is never below what the
    // engine's values hold: what the last count found plus every text and
    // array made since. When it would pass the limit the values are counted
    // again, so freed values are found only then.
    // A value of that many bytes is about to be made: 7 when it would pass.
    void reserve(size_t bytes);
    // A value was made: count it; 7 (the value is dropped) when it passes.
    void charge(const Variant& made);
    void charge(size_t bytes);
    // The bytes the script's variables, arrays and objects hold now.
    size_t measure();
    bool mayMeasure() const;

private:
    template <class F>
    auto entered(F&& body) -> decltype(body());
    ScriptError located(const Error& e);
    void place(Pos p);
    void step();
    void guardStack() const;
    // Bounds 0 to each upper; 9 below -1, 7 past the memory limit.
    std::vector<VArray::Bound> boundsOf(const std::vector<int64_t>& uppers);
    void declare(const VarDecl& d, Scope& scope);
    static void declare(const ConstDecl& c, Scope& scope);

    // statements (InterpreterStatements.cpp)
    Flow exec(const Block& b, Frame& f);
    Flow run(const Stmt& s, Frame& f);
    Flow dispatch(const Stmt& s, Frame& f);
    void callStatement(const CallStmt& s, Frame& f);
    Flow ifStatement(const IfStmt& s, Frame& f);
    Flow selectStatement(const SelectStmt& s, Frame& f);
    Flow forStatement(const ForStmt& s, Frame& f);
    Flow forEachStatement(const ForEachStmt& s, Frame& f);
    Flow loopStatement(const LoopStmt& s, Frame& f);
    Flow withStatement(const WithStmt& s, Frame& f);
    void reDimStatement(const ReDimStmt& s, Frame& f);
    bool truth(const Expr& condition, Frame& f);

    // expressions and names (Interpreter.cpp)
    Variant eval(const Expr& e, Frame& f);
    Variant value(const Expr& e, Frame& f) {
        Variant v = eval(e, f);
        if (v.isObject()) return defaultValue(v);
        return v;
    }
    Variant operand(const Expr& e, Frame& f, bool& numeric);
    Variant chain(const Chain& c, Frame& f);
    Variant compare(const Compare& c, Frame& f);
    Variant callName(const NameRef& n, const ArgList* args, Frame& f, Use use, bool* undefined = nullptr);
    Variant callHost(const NameRef& n, const ArgList* args, Frame& f, Use use, bool* undefined);
    Variant callBuiltin(const Builtin& b, const ArgList* args, Frame& f);
    Variant member(const Member& m, const ArgList* args, Frame& f, Use use);
    Variant memberObject(const Member& m, Frame& f);
    Variant indexed(const Variant& base, const ArgList& args, Frame& f);
    Variant callProcedure(const Procedure& p, std::vector<Arg>& args);
    std::vector<Arg> procedureArgs(const ArgList* args, Frame& f);
    CallArgs callArgs(const ArgList* args, Frame& f);
    Variant* reference(const Expr& e, Frame& f, Variant& byValue);
    std::vector<Long> indexes(const ArgList& args, Frame& f);
    Variable* findVariable(const Text& key, Frame& f);
    std::shared_ptr<const Procedure> findProcedure(const Text& key) const;
    void assign(const Expr& target, Variant v, bool set, Frame& f);
    void assignName(const NameRef& n, const ArgList* args, Variant v, bool set, Frame& f);
    void assignElement(const Expr& target, Variant v, Frame& f);

    Frame* caller_ = nullptr;  // the frame a running built-in was called from
    std::vector<const Frame*> frames_;  // the frames running, for measure()
    size_t held_ = 0;
    size_t countedValues_ = 0;  // what the last measure() visited, and when
    uint64_t countedAt_ = 0;
    int entries_ = 0;
    int depth_ = 0;
    const char* stackGuard_ = nullptr;
    std::optional<Error> abort_;
    bool placed_ = false;
    Pos placedAt_;
};

}  // namespace platform::script
