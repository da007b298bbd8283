// The engine's entry points, its limits and the host's names.
#include "platform/script/Engine.h"

#include <pthread.h>

#include <algorithm>
#include <new>
#include <stdexcept>

#include "platform/base/Strings.h"
#include "platform/com/Dispatch.h"
#include "platform/script/InterpreterInternal.h"
#include "platform/script/ParserInternal.h"

namespace platform::script {

ScriptError::ScriptError(Long number, Text description, Text source, Long line, Long column)
    : Error(number, std::move(description), std::move(source), line), column_(column) {}

GlobalMembers::~GlobalMembers() = default;
ScriptDialogs::~ScriptDialogs() = default;

namespace {

// The members of an object added with its members global, as its dispatch
// table lists them.
class ObjectMembers : public GlobalMembers {
public:
    explicit ObjectMembers(ObjectRef object) : object_(std::move(object)) {}

    bool get(TextView name, std::span<Variant> args, Variant& result) override {
        if (!has(name, com::VbGet)) return false;
        result = com::invoke(object_, name, com::VbGet, args);
        return true;
    }

    bool let(TextView name, std::span<Variant> args, const Variant& value, bool set) override {
        const com::CallType kind = set ? com::VbSet : com::VbLet;
        if (!has(name, kind)) return false;
        std::vector<Variant> all(args.begin(), args.end());
        all.push_back(value);
        com::invoke(object_, name, kind, std::span<Variant>(all));
        std::copy(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(args.size()), args.begin());
        return true;
    }

    bool call(TextView name, std::span<Variant> args, Variant& result) override {
        if (!has(name, com::VbMethod)) return false;
        result = com::invoke(object_, name, com::VbMethod, args);
        return true;
    }

private:
    bool has(TextView name, com::CallType kind) const {
        const com::DispatchTable* table = object_ ? object_->dispatchTable() : nullptr;
        return table && table->find(name, kind);
    }

    ObjectRef object_;
};

}  // namespace

// The lowest stack address a run may reach: what is left below it serves the
// calls a statement makes (host objects, conversions), so deep nesting ends
// with 28 before the thread's stack does.
const char* threadStackGuard() {
    thread_local const char* guard = [] {
        pthread_attr_t attr;
        if (pthread_getattr_np(pthread_self(), &attr) != 0) return static_cast<const char*>(nullptr);
        void* low = nullptr;
        size_t size = 0;
        const int rc = pthread_attr_getstack(&attr, &low, &size);
        pthread_attr_destroy(&attr);
        if (rc != 0 || !low) return static_cast<const char*>(nullptr);
        return static_cast<const char*>(low) + std::min<size_t>(size / 4, size_t(256) << 10);
    }();
    return guard;
}

// ================================================================= Impl

Engine::Impl::Impl(Engine& owner) : owner_(owner), err_(std::make_shared<ErrObject>()) {}

// Around every entry point. The outermost entry starts the step count;
// errors leave as ScriptError with the place of the statement that failed.
template <class F>
auto Engine::Impl::entered(F&& body) -> decltype(body()) {
    if (entries_ == 0) {
        steps_ = 0;
        depth_ = 0;
        abort_.reset();
        placed_ = false;
        stackGuard_ = threadStackGuard();
    }
    ++entries_;
    struct Leave {
        int& entries;
        ~Leave() { --entries; }
    } leave{entries_};
    try {
        return body();
    } catch (const Error& e) {
        throw located(e);
    } catch (const std::bad_alloc&) {
        throw located(Error(err::OutOfMemory));
    } catch (const std::length_error&) {
        throw located(Error(err::OutOfMemory));
    }
}

ScriptError Engine::Impl::located(const Error& e) {
    ScriptError out(e.number(), e.description(), e.source().empty() ? Text(kRuntimeErrorSource) : e.source(),
                    placed_ ? placedAt_.line : 0, placed_ ? placedAt_.column : 0);
    placed_ = false;
    return out;
}

void Engine::Impl::place(Pos p) {
    if (placed_) return;
    placed_ = true;
    placedAt_ = p;
}

void Engine::Impl::step() {
    if (abort_) throw *abort_;
    ++steps_;
    if (stepLimit_ != 0 && steps_ > stepLimit_) {
        abort_.emplace(err::ScriptStepLimit, Text(), Text(kRuntimeErrorSource));
        throw *abort_;
    }
    if (interrupt_) {
        try {
            interrupt_();
        } catch (const Error& e) {
            abort_.emplace(e);
            throw;
        }
    }
}

void Engine::Impl::guardStack() const {
    if (stackGuard_ && static_cast<const char*>(__builtin_frame_address(0)) < stackGuard_)
        raise(err::OutOfStackSpace);
}

std::vector<VArray::Bound> Engine::Impl::boundsOf(const std::vector<int64_t>& uppers) {
    std::vector<VArray::Bound> bounds;
    const size_t most = memoryLimit_ / sizeof(Variant);
    size_t total = 1;
    for (int64_t upper : uppers) {
        if (upper < -1) raise(err::SubscriptOutOfRange);
        const size_t count = static_cast<size_t>(upper + 1);
        if (count != 0 && total > most / count) raise(err::OutOfMemory);
        total *= count;
        bounds.push_back({0, static_cast<Long>(count)});
    }
    reserve(total * sizeof(Variant));
    return bounds;
}

// Global declarations keep a variable that is already there (a second
// AddCode with Dim x); locals are always new.
void Engine::Impl::declare(const VarDecl& d, Scope& scope) {
    auto [it, inserted] = scope.try_emplace(d.key);
    if (!inserted || !d.array) return;
    Variable& v = it->second;
    if (d.uppers.empty()) {
        v.value = Variant(VArray());
        return;
    }
    const std::vector<VArray::Bound> bounds = boundsOf(std::vector<int64_t>(d.uppers.begin(), d.uppers.end()));
    v.value = Variant(VArray(VarType::Variant, bounds));
    v.fixed = true;
    charge(v.value);
}

void Engine::Impl::declare(const ConstDecl& c, Scope& scope) {
    Variable& v = scope[c.key];
    v.ref = nullptr;
    v.value = c.value;
    v.isConst = true;
}

void Engine::Impl::addCode(TextView code) {
    const Unit unit = parseCode(code);
    entered([&] {
        if (unit.optionExplicit) explicit_ = true;
        for (const VarDecl& d : unit.vars) {
            try {
                declare(d, globals_);
            } catch (const Error&) {
                place(d.pos);
                throw;
            }
        }
        for (const ConstDecl& c : unit.consts) declare(c, globals_);
        for (const auto& p : unit.procedures) procedures_[p->key] = p;
        Frame top;
        const FrameEntry entry(frames_, top);
        exec(unit.body, top);
    });
}

Variant Engine::Impl::run(TextView procedure, std::span<Variant> args) {
    return entered([&] {
        const std::shared_ptr<const Procedure> proc = findProcedure(foldCase(procedure));
        if (!proc) raise(err::SubOrFunctionNotDefined);
        std::vector<Arg> refs(args.size());
        for (size_t i = 0; i < args.size(); ++i) refs[i].ref = &args[i];
        return callProcedure(*proc, refs);
    });
}

Variant Engine::Impl::eval(TextView expression) {
    const Unit unit = parseExpression(expression);
    return entered([&] {
        Frame top;
        const FrameEntry entry(frames_, top);
        try {
            return eval(*unit.expression, top);
        } catch (const Error&) {
            place(unit.expression->pos);
            throw;
        }
    });
}

void Engine::Impl::reset() {
    if (entries_ > 0) raise(err::InvalidProcedureCall);
    globals_.clear();
    procedures_.clear();
    hosts_.clear();
    err_->clear();
    explicit_ = false;
    held_ = 0;
}

// ================================================================ Engine

Engine::Engine() : impl_(std::make_unique<Impl>(*this)) {}
Engine::~Engine() = default;

void Engine::parse(TextView code) const { parseCode(code); }
void Engine::addCode(TextView code) { impl_->addCode(code); }
Variant Engine::run(TextView procedure, std::span<Variant> args) { return impl_->run(procedure, args); }
Variant Engine::eval(TextView expression) { return impl_->eval(expression); }
void Engine::execute(TextView statements) { impl_->addCode(statements); }
void Engine::reset() { impl_->reset(); }

void Engine::addObject(TextView name, ObjectRef object, bool globalMembers) {
    HostEntry entry;
    entry.key = foldCase(name);
    if (globalMembers) entry.members = std::make_shared<ObjectMembers>(object);
    entry.object = std::move(object);
    impl_->hosts_.push_back(std::move(entry));
}

void Engine::addGlobalMembers(std::shared_ptr<GlobalMembers> members) {
    HostEntry entry;
    entry.members = std::move(members);
    impl_->hosts_.push_back(std::move(entry));
}

void Engine::setStepLimit(uint64_t steps) { impl_->stepLimit_ = steps; }
void Engine::setInterrupt(std::function<void()> check) { impl_->interrupt_ = std::move(check); }
void Engine::setMemoryLimit(size_t bytes) { impl_->memoryLimit_ = bytes; }

void Engine::setDialogs(std::shared_ptr<ScriptDialogs> dialogs) { impl_->dialogs_ = std::move(dialogs); }
ScriptDialogs* Engine::dialogs() const { return impl_->dialogs_.get(); }

void Engine::checkSize(size_t bytes) { impl_->reserve(bytes); }

}  // namespace platform::script
