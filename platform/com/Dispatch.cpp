#include "platform/com/Dispatch.h"

#include <new>

#include "platform/com/DynamicDispatch.h"

namespace platform::com {

namespace {

// Member names are ASCII identifiers: folding A-Z is all the case rule needs.
constexpr char16_t fold(char16_t c) noexcept { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c; }

int slotOf(CallType kind) noexcept {
    switch (kind) {
    case VbMethod: return 0;
    case VbGet: return 1;
    case VbLet: return 2;
    case VbSet: return 3;
    }
    return -1;
}

// Late-bound callers and scripts only ever handle run-time errors, so a
// standard exception from a member's body arrives as the error the error
// handler would make of it: 7 for memory, 51 for anything else.
Variant callMember(const MemberInfo& member, Object& object, Args args) {
    try {
        return member.call(object, args);
    } catch (const Error&) {
        throw;
    } catch (const std::bad_alloc&) {
        raise(err::OutOfMemory);
    } catch (const std::exception&) {
        raise(err::InternalError);
    }
}

}  // namespace

size_t DispatchTable::FoldHash::operator()(TextView s) const noexcept {
    // FNV-1a over the folded characters.
    uint64_t h = 0xcbf29ce484222325ull;
    for (char16_t c : s) {
        h = (h ^ fold(c)) * 0x100000001b3ull;
    }
    return static_cast<size_t>(h);
}

bool DispatchTable::FoldEqual::operator()(TextView a, TextView b) const noexcept {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (fold(a[i]) != fold(b[i])) {
            return false;
        }
    }
    return true;
}

DispatchTable::DispatchTable(TextView className, std::vector<MemberInfo> members)
    : className_(className), members_(std::move(members)) {
    byName_.reserve(members_.size());
    for (size_t i = 0; i < members_.size(); ++i) {
        const MemberInfo& m = members_[i];
        int slot = slotOf(m.kind);
        auto [it, added] = byName_.try_emplace(m.name, Slots{-1, -1, -1, -1});
        if (slot < 0 || it->second[slot] >= 0 || m.call == nullptr) {
            raise(err::AutomationError, Text(className),
                  u"Member listed twice or without a kind: " + Text(m.name));
        }
        it->second[slot] = static_cast<int16_t>(i);
    }
}

const MemberInfo* DispatchTable::find(TextView name, CallType kind) const noexcept {
    auto it = byName_.find(name);
    int slot = slotOf(kind);
    if (it == byName_.end() || slot < 0) {
        return nullptr;
    }
    int16_t index = it->second[slot];
    if (index < 0 && (kind == VbMethod || kind == VbGet)) {
        index = it->second[kind == VbMethod ? 1 : 0];
    }
    return index < 0 ? nullptr : &members_[static_cast<size_t>(index)];
}

namespace {

// Fills the member's full argument list from the caller's, and moves the
// caller's arguments back afterwards, also when the member raises, so that
// by-reference changes reach the caller.
class FullArguments {
public:
    FullArguments(const MemberInfo& m, Args given) : given_(given), full_(m.maxArguments()), taken_(given.size(), false) {
        // Checked before anything is moved, so a refused call leaves the
        // caller's arguments as they were.
        for (size_t i = 0; i < m.required; ++i) {
            if (i >= given.size() || given[i].isMissing()) {
                raise(err::ArgumentNotOptional);
            }
        }
        for (size_t i = 0; i < full_.size(); ++i) {
            if (i < given.size() && !given[i].isMissing()) {
                full_[i] = std::move(given[i]);
                taken_[i] = true;
            } else {
                full_[i] = m.defaults[i - m.required];
            }
        }
    }
    ~FullArguments() {
        for (size_t i = 0; i < given_.size(); ++i) {
            if (taken_[i]) {
                given_[i] = std::move(full_[i]);
            }
        }
    }
    FullArguments(const FullArguments&) = delete;
    FullArguments& operator=(const FullArguments&) = delete;

    Args args() { return full_; }

private:
    Args given_;
    std::vector<Variant> full_;
    std::vector<bool> taken_;
};

}  // namespace

Variant invoke(const ObjectRef& object, TextView name, CallType kind, Args args) {
    if (!object) {
        raise(err::ObjectVariableNotSet);
    }
    const DispatchTable* table = object->dispatchTable();
    const MemberInfo* member = table ? table->find(name, kind) : nullptr;
    if (!member) {
        // Only objects without a table of their own can answer by name alone.
        if (!table) {
            if (auto* dynamic = dynamic_cast<DynamicDispatch*>(object.get())) {
                return dynamic->invokeDynamic(name, kind, args);
            }
        }
        raise(err::NoSuchMember);
    }
    if (args.size() > member->maxArguments()) {
        raise(err::WrongNumberOfArguments);
    }
    bool complete = args.size() == member->maxArguments();
    for (size_t i = 0; complete && i < args.size(); ++i) {
        complete = !args[i].isMissing();
    }
    if (complete) {
        // The common case: the caller's own Variants go straight through.
        return callMember(*member, *object, args);
    }
    FullArguments full(*member, args);
    return callMember(*member, *object, full.args());
}

Variant invoke(const ObjectRef& object, TextView name, CallType kind, std::initializer_list<Variant> args) {
    std::vector<Variant> copies(args);
    return invoke(object, name, kind, Args(copies));
}

}  // namespace platform::com
