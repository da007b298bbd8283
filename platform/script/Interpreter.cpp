// Expressions, names, calls and assignments of the interpreter.
#include <algorithm>
#include <utility>

#include "platform/base/Collection.h"
#include "platform/com/Dispatch.h"
#include "platform/script/InterpreterInternal.h"
#include "platform/script/ParserInternal.h"

namespace platform::script {

namespace {

// A number the language reads texts against (a numeric Const); Boolean and
// Date constants are not numbers here.
bool isNumber(const Variant& v) {
    switch (v.type()) {
    case VarType::Integer:
    case VarType::Long:
    case VarType::Single:
    case VarType::Double:
    case VarType::Currency:
    case VarType::Byte: return true;
    default: return false;
    }
}

bool sameObjects(const Variant& a, const Variant& b) {
    if (!a.isObject() || !b.isObject()) raise(err::ObjectRequired);
    return com::sameObject(a.toObject(), b.toObject());
}

// An object called with arguments or as a statement needs its default
// member, which no object scripts see has.
[[noreturn]] void noDefaultMember(const Variant& v) {
    if (v.isObject() && !v.toObject()) raise(err::ObjectVariableNotSet);
    if (v.isObject()) raise(err::NoSuchMember);
    raise(err::TypeMismatch);
}

}  // namespace

void CallArgs::writeBack() {
    for (size_t i = 0; i < refs.size(); ++i)
        if (refs[i]) *refs[i] = values[i];
}

// ------------------------------------------------------------ expressions

Variant Engine::Impl::eval(const Expr& e, Frame& f) {
    guardStack();
    switch (e.kind) {
    case ExprKind::Literal: return static_cast<const Literal&>(e).value;
    case ExprKind::Name: {
        const auto& n = static_cast<const NameRef&>(e);
        return callName(n, n.hasArgs ? &n.args : nullptr, f, Use::Get);
    }
    case ExprKind::Member: {
        const auto& m = static_cast<const Member&>(e);
        return member(m, m.hasArgs ? &m.args : nullptr, f, Use::Get);
    }
    case ExprKind::Index: {
        const auto& ix = static_cast<const Index&>(e);
        const Variant base = eval(*ix.object, f);
        return indexed(base, ix.args, f);
    }
    case ExprKind::Unary: {
        const auto& u = static_cast<const Unary&>(e);
        Variant v = value(*u.operand, f);
        switch (u.op) {
        case UnaryOp::Negate: return negateOp(v);
        case UnaryOp::Not: return notOp(v);
        case UnaryOp::Plus: return v;
        }
        return v;
    }
    case ExprKind::Chain: return chain(static_cast<const Chain&>(e), f);
    case ExprKind::Compare: return compare(static_cast<const Compare&>(e), f);
    }
    return Variant();
}

Variant Engine::Impl::chain(const Chain& c, Frame& f) {
    Variant acc = value(*c.first, f);
    for (const Chain::Link& link : c.rest) {
        Variant right = value(*link.operand, f);
        if (link.op == BinaryOp::Concat || link.op == BinaryOp::Add) {
            // A text that + or & would make past the memory bound is refused
            // before it is made (a number's text is short).
            auto length = [](const Variant& v) -> size_t {
                return v.type() == VarType::String ? v.text().size() : 32;
            };
            if (link.op == BinaryOp::Concat || acc.type() == VarType::String || right.type() == VarType::String)
                reserve(textBytes(length(acc) + length(right)));
            acc = binaryOp(link.op, acc, right);
            charge(acc);
        } else {
            acc = binaryOp(link.op, acc, right);
        }
    }
    return acc;
}

// An operand of a comparison, and whether the language knows it is a number:
// a number literal or a numeric constant makes the comparison read the other
// side's text as a number.
Variant Engine::Impl::operand(const Expr& e, Frame& f, bool& numeric) {
    numeric = false;
    if (e.kind == ExprKind::Literal) {
        const auto& lit = static_cast<const Literal&>(e);
        numeric = lit.number;
        return lit.value;
    }
    if (e.kind == ExprKind::Name && !static_cast<const NameRef&>(e).hasArgs) {
        const auto& n = static_cast<const NameRef&>(e);
        if (Variable* v = findVariable(n.key, f)) {
            numeric = v->isConst && isNumber(v->get());
            return defaultValue(v->get());
        }
        if (n.key != u"err" && !findProcedure(n.key)) {
            const Builtin* b = findBuiltin(n.key);
            if (b && b->kind == Builtin::Constant) {
                Variant c = b->call(owner_, {});
                numeric = isNumber(c);
                return c;
            }
        }
    }
    return value(e, f);
}

Variant Engine::Impl::compare(const Compare& c, Frame& f) {
    bool leftNumeric = false;
    Variant left = c.rest.front().is ? eval(*c.first, f) : operand(*c.first, f, leftNumeric);
    for (const Compare::Link& link : c.rest) {
        if (link.is) {
            const Variant right = eval(*link.operand, f);
            left = Variant(sameObjects(left, right));
        } else {
            bool rightNumeric = false;
            const Variant right = operand(*link.operand, f, rightNumeric);
            left = (leftNumeric || rightNumeric) ? compareNumericOp(left, right, link.op)
                                                 : compareOp(left, right, link.op);
        }
        leftNumeric = false;
    }
    return left;
}

// ------------------------------------------------------------------ names

Variable* Engine::Impl::findVariable(const Text& key, Frame& f) {
    if (f.proc) {
        auto it = f.locals.find(key);
        if (it != f.locals.end()) return &it->second;
    }
    auto it = globals_.find(key);
    return it == globals_.end() ? nullptr : &it->second;
}

std::shared_ptr<const Procedure> Engine::Impl::findProcedure(const Text& key) const {
    auto it = procedures_.find(key);
    return it == procedures_.end() ? nullptr : it->second;
}

Variant Engine::Impl::callName(const NameRef& n, const ArgList* args, Frame& f, Use use, bool* undefined) {
    if (Variable* v = findVariable(n.key, f); v && !(v->isResult && (args || use == Use::Call))) {
        if (args) return indexed(v->get(), *args, f);
        if (use == Use::Call) noDefaultMember(v->get());
        return v->get();
    }
    if (auto proc = findProcedure(n.key)) {
        std::vector<Arg> a = procedureArgs(args, f);
        return callProcedure(*proc, a);
    }
    if (n.key == u"err") {
        const Variant e{ObjectRef(err_)};
        if (args) return indexed(e, *args, f);
        if (use == Use::Call) noDefaultMember(e);
        return e;
    }
    if (const Builtin* b = findBuiltin(n.key)) return callBuiltin(*b, args, f);
    return callHost(n, args, f, use, undefined);
}

// Refused and left-out names fail before their arguments run, so nothing a
// refused call was handed is evaluated.
Variant Engine::Impl::callBuiltin(const Builtin& b, const ArgList* args, Frame& f) {
    switch (b.kind) {
    case Builtin::Constant:
        if (args && !args->empty()) raise(err::TypeMismatch);
        return b.call(owner_, {});
    case Builtin::Refused:
        raise(err::PermissionDenied, {}, errorDescription(err::PermissionDenied) + u": '" + Text(b.name) + u"'");
    case Builtin::NotBuilt:
        raise(err::SubOrFunctionNotDefined, {},
              errorDescription(err::SubOrFunctionNotDefined) + u": '" + Text(b.name) + u"'");
    case Builtin::Function: break;
    }
    // An array a plain variable holds is lent to the call (moved in and back)
    // instead of copied, when the other arguments run no code that could see
    // the variable meanwhile and the built-in runs none itself.
    bool lend = !b.reenters && args;
    if (lend)
        for (const ExprPtr& a : *args)
            if (a && a->kind != ExprKind::Literal &&
                (a->kind != ExprKind::Name || static_cast<const NameRef&>(*a).hasArgs))
                lend = false;
    std::vector<Variant> values;
    struct Lent {
        size_t index;
        Variant* home;
    };
    std::vector<Lent> lent;
    struct GiveBack {
        std::vector<Variant>& values;
        std::vector<Lent>& lent;
        ~GiveBack() {
            for (const Lent& l : lent) *l.home = std::move(values[l.index]);
        }
    } giveBack{values, lent};
    if (args) {
        values.reserve(args->size());
        for (const ExprPtr& a : *args) {
            if (lend && a && a->kind == ExprKind::Name) {
                Variable* v = findVariable(static_cast<const NameRef&>(*a).key, f);
                Variant* home = v ? &v->get() : nullptr;
                auto same = std::find_if(lent.begin(), lent.end(), [&](const Lent& l) { return l.home == home; });
                if (home && same != lent.end()) {
                    values.push_back(values[same->index]);
                    continue;
                }
                if (home && home->isArray()) {
                    lent.push_back({values.size(), home});
                    values.push_back(std::move(*home));
                    continue;
                }
            }
            values.push_back(a ? eval(*a, f) : Variant::missing());
        }
    }
    if (values.size() < b.minArgs || values.size() > b.maxArgs) raise(err::WrongNumberOfArguments);
    Frame* const outer = caller_;
    caller_ = &f;
    struct Restore {
        Frame*& slot;
        Frame* saved;
        ~Restore() { slot = saved; }
    } restore{caller_, outer};
    Variant result = b.call(owner_, values);
    charge(result);
    return result;
}

// Eval: the expression sees the names of the procedure that called the
// built-in. It counts as a call level, so an expression that evaluates
// itself ends with 28.
Variant Engine::Impl::evalInCaller(TextView expression) {
    const Unit unit = parseExpression(expression);
    if (depth_ >= kMaxCallDepth) raise(err::OutOfStackSpace);
    guardStack();
    ++depth_;
    struct Leave {
        int& depth;
        ~Leave() { --depth; }
    } leave{depth_};
    if (caller_) return eval(*unit.expression, *caller_);
    Frame top;
    const FrameEntry entry(frames_, top);
    return eval(*unit.expression, top);
}

// The host's names in the order it added them; a name nobody knows is Empty,
// or an error where it is called or where Option Explicit holds.
Variant Engine::Impl::callHost(const NameRef& n, const ArgList* args, Frame& f, Use use, bool* undefined) {
    CallArgs call;
    bool evaluated = false;
    for (size_t i = 0; i < hosts_.size(); ++i) {
        const HostEntry entry = hosts_[i];  // a call may add names
        if (!entry.key.empty() && entry.key == n.key) {
            const Variant object{entry.object};
            if (args) return indexed(object, *args, f);
            if (use == Use::Call) noDefaultMember(object);
            return object;
        }
        if (!entry.members) continue;
        if (!evaluated) {
            call = callArgs(args, f);
            evaluated = true;
        }
        Variant result;
        const bool known = use == Use::Call ? entry.members->call(n.name, call.values, result)
                                            : entry.members->get(n.name, call.values, result);
        if (known) {
            call.writeBack();
            charge(result);
            return result;
        }
    }
    if (explicit_) raise(err::VariableUndefined);
    if (args || use == Use::Call) raise(err::TypeMismatch);
    if (undefined) *undefined = true;
    return Variant();
}

Variant Engine::Impl::member(const Member& m, const ArgList* args, Frame& f, Use use) {
    const Variant base = memberObject(m, f);
    if (!base.isObject()) raise(err::ObjectRequired);
    CallArgs call = callArgs(args, f);
    Variant result = com::invoke(base.toObject(), m.name, use == Use::Call ? com::VbMethod : com::VbGet,
                                 std::span<Variant>(call.values));
    call.writeBack();
    charge(result);
    return result;
}

Variant Engine::Impl::memberObject(const Member& m, Frame& f) {
    if (m.object) return eval(*m.object, f);
    if (m.withDepth < 0 || static_cast<size_t>(m.withDepth) >= f.with.size()) raise(err::ObjectRequired);
    return f.with[m.withDepth];
}

std::vector<Long> Engine::Impl::indexes(const ArgList& args, Frame& f) {
    std::vector<Long> out;
    out.reserve(args.size());
    for (const ExprPtr& a : args) {
        if (!a) raise(err::WrongNumberOfArguments);
        out.push_back(value(*a, f).toLong());
    }
    return out;
}

Variant Engine::Impl::indexed(const Variant& base, const ArgList& args, Frame& f) {
    const std::vector<Long> at = indexes(args, f);
    if (base.isArray()) return base.array().at(std::span<const Long>(at));
    noDefaultMember(base);
}

// ------------------------------------------------------------------ calls

// A plain variable passes by reference; a name nobody knows becomes a
// variable here, so a procedure can fill it. Anything else passes its value.
Variant* Engine::Impl::reference(const Expr& e, Frame& f, Variant& byValue) {
    if (e.kind == ExprKind::Name && !e.parenthesized && !static_cast<const NameRef&>(e).hasArgs) {
        const auto& n = static_cast<const NameRef&>(e);
        if (Variable* v = findVariable(n.key, f)) {
            if (!v->isConst) return &v->get();
            byValue = v->get();
            return nullptr;
        }
        bool undefined = false;
        byValue = callName(n, nullptr, f, Use::Get, &undefined);
        if (undefined) return &(f.proc ? f.locals : globals_)[n.key].get();
        return nullptr;
    }
    byValue = eval(e, f);
    return nullptr;
}

std::vector<Arg> Engine::Impl::procedureArgs(const ArgList* args, Frame& f) {
    std::vector<Arg> out;
    if (!args) return out;
    out.resize(args->size());
    for (size_t i = 0; i < args->size(); ++i) {
        if (!(*args)[i])
            out[i].value = Variant::missing();
        else
            out[i].ref = reference(*(*args)[i], f, out[i].value);
    }
    return out;
}

CallArgs Engine::Impl::callArgs(const ArgList* args, Frame& f) {
    CallArgs out;
    if (!args) return out;
    out.values.reserve(args->size());
    out.refs.reserve(args->size());
    for (const ExprPtr& a : *args) {
        Variant v = Variant::missing();
        Variant* ref = a ? reference(*a, f, v) : nullptr;
        out.values.push_back(ref ? *ref : std::move(v));
        out.refs.push_back(ref);
    }
    return out;
}

Variant Engine::Impl::callProcedure(const Procedure& p, std::vector<Arg>& args) {
    if (args.size() != p.params.size()) raise(err::WrongNumberOfArguments);
    if (depth_ >= kMaxCallDepth) raise(err::OutOfStackSpace);
    guardStack();
    Frame frame;
    frame.proc = &p;
    const FrameEntry entry(frames_, frame);
    for (size_t i = 0; i < args.size(); ++i) {
        Variable& v = frame.locals[p.params[i].key];
        if (!p.params[i].byVal && args[i].ref)
            v.ref = args[i].ref;
        else
            v.value = args[i].ref ? *args[i].ref : std::move(args[i].value);
    }
    if (p.isFunction) {
        auto [it, inserted] = frame.locals.try_emplace(p.key);
        if (inserted) it->second.isResult = true;
    }
    for (const VarDecl& d : p.vars) declare(d, frame.locals);
    for (const ConstDecl& c : p.consts) declare(c, frame.locals);
    ++depth_;
    struct Leave {
        int& depth;
        ~Leave() { --depth; }
    } leave{depth_};
    exec(p.body, frame);
    if (!p.isFunction) return Variant();
    return frame.locals.find(p.key)->second.get();
}

// ------------------------------------------------------------ assignments

void Engine::Impl::assign(const Expr& target, Variant v, bool set, Frame& f) {
    if (set && !v.isObject()) raise(err::ObjectRequired);
    if (v.isArray()) charge(v);  // an array is a copy of its own
    switch (target.kind) {
    case ExprKind::Name: {
        const auto& n = static_cast<const NameRef&>(target);
        assignName(n, n.hasArgs ? &n.args : nullptr, std::move(v), set, f);
        return;
    }
    case ExprKind::Member: {
        const auto& m = static_cast<const Member&>(target);
        const Variant base = memberObject(m, f);
        if (!base.isObject()) raise(err::ObjectRequired);
        CallArgs call = callArgs(m.hasArgs ? &m.args : nullptr, f);
        call.values.push_back(std::move(v));
        com::invoke(base.toObject(), m.name, set ? com::VbSet : com::VbLet, std::span<Variant>(call.values));
        call.values.pop_back();
        call.writeBack();
        return;
    }
    case ExprKind::Index: assignElement(target, std::move(v), f); return;
    default: raise(err::IllegalAssignment);
    }
}

void Engine::Impl::assignName(const NameRef& n, const ArgList* args, Variant v, bool set, Frame& f) {
    if (Variable* var = findVariable(n.key, f); var && !(var->isResult && args)) {
        if (!args) {
            if (var->isConst) raise(err::IllegalAssignment);
            var->get() = std::move(v);
            return;
        }
        const std::vector<Long> at = indexes(*args, f);
        Variant& base = var->get();
        if (!base.isArray()) noDefaultMember(base);
        base.array().at(std::span<const Long>(at)) = std::move(v);
        return;
    }
    if (findProcedure(n.key) || n.key == u"err" || findBuiltin(n.key)) raise(err::IllegalAssignment);
    CallArgs call;
    bool evaluated = false;
    for (size_t i = 0; i < hosts_.size(); ++i) {
        const HostEntry entry = hosts_[i];
        if (!entry.key.empty() && entry.key == n.key) raise(err::IllegalAssignment);
        if (!entry.members) continue;
        if (!evaluated) {
            call = callArgs(args, f);
            evaluated = true;
        }
        if (entry.members->let(n.name, call.values, v, set)) {
            call.writeBack();
            return;
        }
    }
    if (explicit_) raise(err::VariableUndefined);
    if (args) raise(err::TypeMismatch);
    (f.proc ? f.locals : globals_)[n.key].value = std::move(v);
}

// a(1)(2) = v: every index is evaluated before any element is touched, so a
// call inside an index cannot leave a reference into a resized array.
void Engine::Impl::assignElement(const Expr& target, Variant v, Frame& f) {
    std::vector<const ArgList*> lists;
    const Expr* root = &target;
    while (root->kind == ExprKind::Index) {
        lists.push_back(&static_cast<const Index&>(*root).args);
        root = static_cast<const Index&>(*root).object.get();
    }
    if (root->kind == ExprKind::Name && !root->parenthesized) {
        const auto& n = static_cast<const NameRef&>(*root);
        if (n.hasArgs) lists.push_back(&n.args);
        std::vector<std::vector<Long>> at;
        for (auto it = lists.rbegin(); it != lists.rend(); ++it) at.push_back(indexes(**it, f));
        Variable* var = findVariable(n.key, f);
        if (var && !(var->isResult && n.hasArgs)) {
            Variant* slot = &var->get();
            if (!n.hasArgs && var->isConst) raise(err::IllegalAssignment);
            for (const std::vector<Long>& index : at) {
                if (!slot->isArray()) noDefaultMember(*slot);
                slot = &slot->array().at(std::span<const Long>(index));
            }
            *slot = std::move(v);
            return;
        }
    }
    noDefaultMember(eval(*static_cast<const Index&>(target).object, f));
}

}  // namespace platform::script
