#pragma once
// The compiled form of a script: expressions and statements as the parser
// builds them and the interpreter walks them. Operators of one precedence
// level are one node with a list of operands, so a long sum is a loop, not a
// deep tree; only parentheses, unary operators, argument lists, member
// chains and blocks nest, and the parser bounds those.
#include <memory>
#include <vector>

#include "platform/base/Variant.h"
#include "platform/base/VariantOps.h"

namespace platform::script {

struct Pos {
    Long line = 1;
    Long column = 0;
};

// ------------------------------------------------------------ expressions

enum class ExprKind : uint8_t { Literal, Name, Member, Index, Unary, Chain, Compare };

struct Expr {
    Expr(ExprKind k, Pos p) : kind(k), pos(p) {}
    virtual ~Expr() = default;
    ExprKind kind;
    Pos pos;
    bool parenthesized = false;  // (x) passes x by value
};
using ExprPtr = std::unique_ptr<Expr>;
using ArgList = std::vector<ExprPtr>;  // a left-out argument is null

struct Literal : Expr {
    Literal(Pos p, Variant v, bool isNumber) : Expr(ExprKind::Literal, p), value(std::move(v)), number(isNumber) {}
    Variant value;
    bool number;  // a number literal: comparisons with it read texts as numbers
};

// A name, perhaps with arguments: a variable, an array element, a procedure,
// a built-in or a host's name.
struct NameRef : Expr {
    explicit NameRef(Pos p) : Expr(ExprKind::Name, p) {}
    Text name;
    Text key;  // folded
    bool hasArgs = false;
    ArgList args;
};

// object.Name(args); a null object is the innermost With object.
struct Member : Expr {
    explicit Member(Pos p) : Expr(ExprKind::Member, p) {}
    ExprPtr object;
    int withDepth = 0;
    Text name;
    bool hasArgs = false;
    ArgList args;
};

// value(args) after another postfix part: a(1)(2), obj.Items(1)(2).
struct Index : Expr {
    explicit Index(Pos p) : Expr(ExprKind::Index, p) {}
    ExprPtr object;
    ArgList args;
};

enum class UnaryOp : uint8_t { Negate, Plus, Not };

struct Unary : Expr {
    Unary(Pos p, UnaryOp o, ExprPtr e) : Expr(ExprKind::Unary, p), op(o), operand(std::move(e)) {}
    UnaryOp op;
    ExprPtr operand;
};

// first op1 second op2 third ... of one precedence level, left to right.
struct Chain : Expr {
    struct Link {
        BinaryOp op;
        ExprPtr operand;
    };
    Chain(Pos p, ExprPtr f) : Expr(ExprKind::Chain, p), first(std::move(f)) {}
    ExprPtr first;
    std::vector<Link> rest;
};

// Comparisons and Is, left to right: a = b = c is (a = b) = c.
struct Compare : Expr {
    struct Link {
        CompareOp op;
        bool is;  // the Is operator
        ExprPtr operand;
    };
    Compare(Pos p, ExprPtr f) : Expr(ExprKind::Compare, p), first(std::move(f)) {}
    ExprPtr first;
    std::vector<Link> rest;
};

// ------------------------------------------------------------- statements

enum class StmtKind : uint8_t { Call, Assign, If, Select, For, ForEach, Loop, Exit, With, OnError, ReDim };

struct Stmt {
    Stmt(StmtKind k, Pos p) : kind(k), pos(p) {}
    virtual ~Stmt() = default;
    StmtKind kind;
    Pos pos;
};
using StmtPtr = std::unique_ptr<Stmt>;
using Block = std::vector<StmtPtr>;

// A call as a statement: callee is a NameRef or Member without arguments of
// its own (or any other expression, whose value is then called).
struct CallStmt : Stmt {
    explicit CallStmt(Pos p) : Stmt(StmtKind::Call, p) {}
    ExprPtr callee;
    bool hasArgs = false;
    ArgList args;
};

struct AssignStmt : Stmt {
    explicit AssignStmt(Pos p) : Stmt(StmtKind::Assign, p) {}
    ExprPtr target;  // NameRef, Member or Index
    ExprPtr value;
    bool set = false;
};

struct IfStmt : Stmt {
    struct Branch {
        ExprPtr condition;
        Block body;
    };
    explicit IfStmt(Pos p) : Stmt(StmtKind::If, p) {}
    std::vector<Branch> branches;
    Block otherwise;
};

struct CaseItem {
    enum Kind : uint8_t { Value, Range, Is } kind = Value;
    CompareOp op = CompareOp::Equal;
    ExprPtr low;   // the value, or the range's start
    ExprPtr high;  // the range's end
};

struct SelectStmt : Stmt {
    struct Clause {
        std::vector<CaseItem> items;
        Block body;
    };
    explicit SelectStmt(Pos p) : Stmt(StmtKind::Select, p) {}
    ExprPtr test;
    std::vector<Clause> clauses;
    Block otherwise;
};

struct ForStmt : Stmt {
    explicit ForStmt(Pos p) : Stmt(StmtKind::For, p) {}
    std::unique_ptr<NameRef> counter;
    ExprPtr from, to, step;  // step may be null (1)
    Block body;
};

struct ForEachStmt : Stmt {
    explicit ForEachStmt(Pos p) : Stmt(StmtKind::ForEach, p) {}
    std::unique_ptr<NameRef> element;
    ExprPtr group;
    Block body;
};

// Do ... Loop in its four forms, and While ... Wend (a test before).
struct LoopStmt : Stmt {
    enum Test : uint8_t { None, WhileBefore, UntilBefore, WhileAfter, UntilAfter };
    explicit LoopStmt(Pos p) : Stmt(StmtKind::Loop, p) {}
    Test test = None;
    bool wend = false;  // While ... Wend: Exit Do leaves the Do around it
    ExprPtr condition;
    Block body;
};

struct ExitStmt : Stmt {
    enum What : uint8_t { Do, For, Sub, Function };
    ExitStmt(Pos p, What w) : Stmt(StmtKind::Exit, p), what(w) {}
    What what;
};

struct WithStmt : Stmt {
    explicit WithStmt(Pos p) : Stmt(StmtKind::With, p) {}
    ExprPtr object;
    Block body;
};

struct OnErrorStmt : Stmt {
    OnErrorStmt(Pos p, bool resume) : Stmt(StmtKind::OnError, p), resumeNext(resume) {}
    bool resumeNext;
};

struct ReDimStmt : Stmt {
    struct Item {
        std::unique_ptr<NameRef> variable;
        std::vector<ExprPtr> uppers;
    };
    explicit ReDimStmt(Pos p) : Stmt(StmtKind::ReDim, p) {}
    bool preserve = false;
    std::vector<Item> items;
};

// ------------------------------------------------------------ declarations

// Dim x, Dim a(3, 4) (fixed), Dim a() (dynamic). Upper bounds; arrays of the
// language start at 0.
struct VarDecl {
    Text name, key;
    Pos pos;
    bool array = false;
    std::vector<Long> uppers;  // empty for a dynamic array
};

struct ConstDecl {
    Text name, key;
    Pos pos;
    Variant value;
};

struct Param {
    Text name, key;
    bool byVal = false;
};

struct Procedure {
    Text name, key;
    Pos pos;
    bool isFunction = false;
    std::vector<Param> params;
    std::vector<VarDecl> vars;
    std::vector<ConstDecl> consts;
    Block body;
};

// One compiled text: its declarations at the global level, its procedures
// and the statements outside them (or, for an expression, the expression).
struct Unit {
    bool optionExplicit = false;
    std::vector<VarDecl> vars;
    std::vector<ConstDecl> consts;
    std::vector<std::shared_ptr<const Procedure>> procedures;
    Block body;
    ExprPtr expression;
};

}  // namespace platform::script
