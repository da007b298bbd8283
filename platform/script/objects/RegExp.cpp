// RegExp, its Matches, Match and SubMatches, on PCRE2's 16-bit library.
//
// Patterns are the JavaScript-style expressions the classic object takes:
// compiled with PCRE2_UTF and PCRE2_MATCH_INVALID_UTF (a text with a lone
// surrogate still matches), PCRE2_ALT_BSUX (\uhhhh, \xhh, \U a plain U),
// PCRE2_ALLOW_EMPTY_CLASS ([] matches nothing, [^] anything),
// PCRE2_MATCH_UNSET_BACKREF (a reference to a group that did not take part
// matches the empty text) and PCRE2_DOLLAR_ENDONLY ($ without Multiline
// only at the very end), without PCRE2_UCP: \w, \d and \b stay ASCII while
// IgnoreCase folds every letter (ä and Ä). CR, LF and CR LF each end a line
// for ., ^ and $. A match that reaches the match limit ends the run with the
// time-out error (9990), as a script that runs too long would. The limit
// counts per start position, so a search tries a stretch of start positions
// at a time and reads the run's clock between stretches: a slow search ends
// with the time-out as a slow loop does.
#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

#include <chrono>
#include <memory>
#include <vector>

#include "platform/script/interpreter/InterpreterInternal.h"
#include "platform/script/objects/ScriptObjects.h"

namespace platform::script {

namespace {

constexpr Long kRegExpSyntaxError = 5017;
constexpr Long kUnexpectedQuantifier = 5018;
constexpr Long kExpectedBracket = 5019;
constexpr Long kExpectedParen = 5020;
constexpr Long kInvalidRange = 5021;
// Steps of the matcher per match attempt before it gives up.
constexpr uint32_t kMatchLimit = 10'000'000;
// A Match and its SubMatches beside their texts, for the memory bound.
constexpr size_t kMatchBytes = 320;
// The start positions one call of the matcher tries at most: the stretch
// grows while stretches take less than kQuickStretch and shrinks when one
// takes more than kSlowStretch, so the clock is read every few
// milliseconds however slow each position is.
constexpr size_t kFirstStretch = 64;
constexpr size_t kLongestStretch = size_t(1) << 24;
constexpr auto kQuickStretch = std::chrono::microseconds(500);
constexpr auto kSlowStretch = std::chrono::milliseconds(4);

PCRE2_SPTR units(TextView s) { return reinterpret_cast<PCRE2_SPTR>(s.data()); }
bool isHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool isLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

struct CodeFree {
    void operator()(pcre2_code* c) const { pcre2_code_free(c); }
};
struct DataFree {
    void operator()(pcre2_match_data* d) const { pcre2_match_data_free(d); }
};
struct ContextFree {
    void operator()(pcre2_match_context* c) const { pcre2_match_context_free(c); }
};
struct JitStackFree {
    void operator()(pcre2_jit_stack* s) const { pcre2_jit_stack_free(s); }
};

// The classic object's error for a pattern PCRE2 refuses.
Long compileErrorOf(int code) {
    switch (code) {
    case PCRE2_ERROR_QUANTIFIER_INVALID:
    case PCRE2_ERROR_QUANTIFIER_OUT_OF_ORDER:
    case PCRE2_ERROR_QUANTIFIER_TOO_BIG: return kUnexpectedQuantifier;
    case PCRE2_ERROR_MISSING_SQUARE_BRACKET: return kExpectedBracket;
    case PCRE2_ERROR_MISSING_CLOSING_PARENTHESIS: return kExpectedParen;
    case PCRE2_ERROR_CLASS_RANGE_ORDER: return kInvalidRange;
    default: return kRegExpSyntaxError;
    }
}

// One match: where it starts and ends and its groups (PCRE2_UNSET for a
// group that did not take part).
struct Hit {
    size_t start = 0, end = 0;
    std::vector<std::pair<PCRE2_SIZE, PCRE2_SIZE>> groups;
};

// --------------------------------------------------- SubMatches and Matches

// A read-only list by index from 0: a match's groups, or the matches.
class ItemList : public Made {
public:
    ItemList(std::shared_ptr<Runtime> runtime, std::vector<Variant> items)
        : Made(std::move(runtime)), items_(std::move(items)) {}

    Long Count() const { return static_cast<Long>(items_.size()); }
    Variant Item(Long i) const {
        if (i < 0 || static_cast<size_t>(i) >= items_.size()) raise(err::InvalidProcedureCall);
        return items_[static_cast<size_t>(i)];
    }
    Variant defaultGet(std::span<Variant> args) override {
        if (args.size() != 1) raise(err::WrongNumberOfArguments);
        return Item(args[0].toLong());
    }
    bool items(std::vector<Variant>& out) const override {
        out.insert(out.end(), items_.begin(), items_.end());
        return true;
    }
    void drop(std::vector<Variant>& sink) override {
        for (Variant& item : items_) sink.push_back(std::move(item));
        items_.clear();
    }

protected:
    template <class S>
    static com::DispatchTable tableOf(const char16_t* name) {
        return com::dispatchTableOf<S>(
            name, {
                      {u"Count", com::VbGet, [](S& s) { return s.Count(); }},
                      {u"Item", com::VbGet, [](S& s, com::Args a) { return s.Item(a[0].toLong()); }, 1},
                  });
    }

    std::vector<Variant> items_;
};

class SubMatches final : public ItemList {
public:
    using ItemList::ItemList;
    Text typeName() const override { return u"SubMatches"; }
    void values(ValueVisitor& v) const override {
        for (const Variant& item : items_) v.visit(item);
    }
    const com::DispatchTable* dispatchTable() const noexcept override {
        static const com::DispatchTable table = tableOf<SubMatches>(u"SubMatches");
        return &table;
    }
};

class Matches final : public ItemList {
public:
    using ItemList::ItemList;
    Text typeName() const override { return u"MatchCollection"; }
    size_t ownBytes() const override { return items_.size() * sizeof(Variant); }
    const com::DispatchTable* dispatchTable() const noexcept override {
        static const com::DispatchTable table = tableOf<Matches>(u"MatchCollection");
        return &table;
    }
};

// -------------------------------------------------------------------- Match

class Match final : public Made {
public:
    Match(std::shared_ptr<Runtime> runtime, Variant value, Long firstIndex, ObjectRef subMatches)
        : Made(std::move(runtime)), value_(std::move(value)), firstIndex_(firstIndex), subMatches_(std::move(subMatches)) {}

    Text typeName() const override { return u"Match"; }
    size_t ownBytes() const override { return kMatchBytes; }
    Variant defaultGet(std::span<Variant> args) override {
        if (!args.empty()) raise(err::WrongNumberOfArguments);
        return value_;
    }
    void values(ValueVisitor& v) const override { v.visit(value_); }
    void drop(std::vector<Variant>& sink) override {
        sink.push_back(std::move(value_));
        sink.push_back(Variant(std::move(subMatches_)));
        subMatches_ = nullptr;
    }
    const com::DispatchTable* dispatchTable() const noexcept override {
        using M = Match;
        static const com::DispatchTable table = com::dispatchTableOf<M>(
            u"Match", {
                          {u"Value", com::VbGet, [](M& m) { return m.value_; }},
                          {u"FirstIndex", com::VbGet, [](M& m) { return m.firstIndex_; }},
                          {u"Length", com::VbGet, [](M& m) { return Long(m.value_.text().size()); }},
                          {u"SubMatches", com::VbGet, [](M& m) { return m.subMatches_; }},
                      });
        return &table;
    }

private:
    Variant value_;
    Long firstIndex_;
    ObjectRef subMatches_;
};

// ------------------------------------------------------------------- RegExp

class RegExp final : public Made {
public:
    using Made::Made;

    Text typeName() const override { return u"RegExp"; }

    Text Pattern() const { return pattern_; }
    void Pattern(Text p) {
        pattern_ = std::move(p);
        code_.reset();
    }
    bool IgnoreCase() const { return ignoreCase_; }
    void IgnoreCase(bool on) {
        ignoreCase_ = on;
        code_.reset();
    }
    bool Multiline() const { return multiline_; }
    void Multiline(bool on) {
        multiline_ = on;
        code_.reset();
    }
    bool Global() const { return global_; }
    void Global(bool on) { global_ = on; }

    bool Test(TextView s) {
        Hit found;
        return next(s, 0, found);
    }

    Variant Execute(TextView s) {
        std::vector<Variant> items;
        Engine::Impl& run = engine();
        Hit found;
        for (size_t at = 0; at <= s.size() && next(s, at, found);) {
            run.charge(kMatchBytes);
            std::vector<Variant> groups;
            for (size_t g = 1; g < found.groups.size(); ++g) {
                const auto [from, to] = found.groups[g];
                groups.push_back(from == PCRE2_UNSET ? Variant() : Variant(Text(s.substr(from, to - from))));
                run.charge(groups.back());
            }
            ObjectRef subs = std::make_shared<SubMatches>(runtime(), std::move(groups));
            Variant value(Text(s.substr(found.start, found.end - found.start)));
            run.charge(value);
            items.push_back(Variant(ObjectRef(std::make_shared<Match>(runtime(), std::move(value),
                                                                      static_cast<Long>(found.start), subs))));
            if (!global_) break;
            at = following(s, found);
        }
        return Variant(ObjectRef(std::make_shared<Matches>(runtime(), std::move(items))));
    }

    // $1 … $99 a group (unset: nothing), $& the match, $` and $' the text
    // before and after it, $$ a $; a $ before anything else is itself.
    Variant Replace(TextView s, TextView with) {
        Engine::Impl& run = engine();
        Text out;
        size_t checked = 0;
        size_t copied = 0;
        Hit found;
        for (size_t at = 0; at <= s.size() && next(s, at, found);) {
            out.append(s.substr(copied, found.start - copied));
            expand(s, with, found, out);
            copied = found.end;
            if (out.size() > checked) {
                checked = out.size() * 2 + 1024;
                run.reserve(textBytes(checked));
            }
            if (!global_) break;
            at = following(s, found);
        }
        out.append(s.substr(copied));
        return Variant(std::move(out));
    }

    const com::DispatchTable* dispatchTable() const noexcept override;

private:
    pcre2_code* compiled() {
        if (code_) return code_.get();
        uint32_t options = PCRE2_UTF | PCRE2_MATCH_INVALID_UTF | PCRE2_ALT_BSUX | PCRE2_ALLOW_EMPTY_CLASS |
                           PCRE2_MATCH_UNSET_BACKREF | PCRE2_DOLLAR_ENDONLY | PCRE2_USE_OFFSET_LIMIT;
        if (ignoreCase_) options |= PCRE2_CASELESS;
        if (multiline_) options |= PCRE2_MULTILINE;
        std::unique_ptr<pcre2_compile_context, void (*)(pcre2_compile_context*)> context(
            pcre2_compile_context_create(nullptr), pcre2_compile_context_free);
        if (!context) raise(err::OutOfMemory);
        pcre2_set_newline(context.get(), PCRE2_NEWLINE_ANYCRLF);
        int error = 0;
        PCRE2_SIZE offset = 0;
        code_.reset(pcre2_compile(units(pattern_), pattern_.size(), options, &error, &offset, context.get()));
        if (!code_) raise(compileErrorOf(error));
        pcre2_jit_compile(code_.get(), PCRE2_JIT_COMPLETE);  // the interpreter serves where the JIT does not
        data_.reset(pcre2_match_data_create_from_pattern(code_.get(), nullptr));
        if (!match_) {
            match_.reset(pcre2_match_context_create(nullptr));
            stack_.reset(pcre2_jit_stack_create(32 * 1024, 1024 * 1024, nullptr));
            if (!match_ || !data_ || !stack_) raise(err::OutOfMemory);
            pcre2_set_match_limit(match_.get(), kMatchLimit);
            pcre2_jit_stack_assign(match_.get(), nullptr, stack_.get());
        }
        if (!data_) raise(err::OutOfMemory);
        return code_.get();
    }

    // The first match at or after `at`, searched a stretch of start
    // positions at a time.
    bool next(TextView s, size_t at, Hit& found) {
        pcre2_code* code = compiled();
        int rc = PCRE2_ERROR_NOMATCH;
        for (size_t from = at;;) {
            const size_t last = s.size() - from < stretch_ ? s.size() : from + stretch_ - 1;
            pcre2_set_offset_limit(match_.get(), last);
            const auto began = std::chrono::steady_clock::now();
            rc = pcre2_match(code, units(s), s.size(), from, 0, data_.get(), match_.get());
            const auto took = std::chrono::steady_clock::now() - began;
            if (took < kQuickStretch) stretch_ = std::min(stretch_ * 2, kLongestStretch);
            else if (took > kSlowStretch) stretch_ = std::max<size_t>(stretch_ / 4, 1);
            if (rc != PCRE2_ERROR_NOMATCH || last == s.size()) break;
            if (Engine::Impl* run = runtime()->engine) run->readClock();
            from = last + 1;
            // Never between the halves of a surrogate pair.
            if (from < s.size() && isLowSurrogate(s[from]) && isHighSurrogate(s[from - 1])) ++from;
        }
        if (rc == PCRE2_ERROR_NOMATCH) return false;
        if (rc == PCRE2_ERROR_MATCHLIMIT || rc == PCRE2_ERROR_DEPTHLIMIT || rc == PCRE2_ERROR_JIT_STACKLIMIT)
            engine().endRun(Error(kScriptTimedOut, u"Script timed out", Text(kRuntimeErrorSource)));
        if (rc < 0) raise(err::OutOfMemory);
        const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data_.get());
        const uint32_t pairs = pcre2_get_ovector_count(data_.get());
        found.start = ovector[0];
        found.end = ovector[1];
        found.groups.clear();
        for (uint32_t i = 0; i < pairs; ++i) found.groups.push_back({ovector[2 * i], ovector[2 * i + 1]});
        // Groups past the highest that took part are unset, whatever the
        // vector holds there.
        for (uint32_t i = static_cast<uint32_t>(rc); i < pairs; ++i) found.groups[i] = {PCRE2_UNSET, PCRE2_UNSET};
        return true;
    }

    // Where the search goes on: after the match, or one character further
    // after an empty one.
    static size_t following(TextView s, const Hit& found) {
        if (found.end > found.start) return found.end;
        size_t at = found.end + 1;
        if (at < s.size() && isHighSurrogate(s[at - 1]) && isLowSurrogate(s[at])) ++at;
        return at;
    }

    void expand(TextView s, TextView with, const Hit& found, Text& out) const {
        const size_t groups = found.groups.size() - 1;
        auto group = [&](size_t g) {
            const auto [from, to] = found.groups[g];
            if (from != PCRE2_UNSET) out.append(s.substr(from, to - from));
        };
        for (size_t i = 0; i < with.size(); ++i) {
            const char16_t c = with[i];
            if (c != u'$' || i + 1 >= with.size()) {
                out.push_back(c);
                continue;
            }
            const char16_t d = with[i + 1];
            if (d == u'$') {
                out.push_back(u'$');
                ++i;
            } else if (d == u'&') {
                out.append(s.substr(found.start, found.end - found.start));
                ++i;
            } else if (d == u'`') {
                out.append(s.substr(0, found.start));
                ++i;
            } else if (d == u'\'') {
                out.append(s.substr(found.end));
                ++i;
            } else if (d >= u'0' && d <= u'9') {
                const size_t one = d - u'0';
                const bool two = i + 2 < with.size() && with[i + 2] >= u'0' && with[i + 2] <= u'9';
                const size_t both = two ? one * 10 + (with[i + 2] - u'0') : 0;
                if (two && both >= 1 && both <= groups) {
                    group(both);
                    i += 2;
                } else if (one >= 1 && one <= groups) {
                    group(one);
                    ++i;
                } else {
                    out.push_back(c);
                }
            } else {
                out.push_back(c);
            }
        }
    }

    Text pattern_;
    bool ignoreCase_ = false;
    bool multiline_ = false;
    bool global_ = false;
    std::unique_ptr<pcre2_code, CodeFree> code_;
    std::unique_ptr<pcre2_match_data, DataFree> data_;
    std::unique_ptr<pcre2_match_context, ContextFree> match_;
    std::unique_ptr<pcre2_jit_stack, JitStackFree> stack_;
    size_t stretch_ = kFirstStretch;
};

// A text argument without a copy when it is one.
TextView textOf(const Variant& v, Text& scratch) {
    if (v.isText()) return v.storedText();
    scratch = (v.isObject() ? defaultValue(v) : v).toText();
    return scratch;
}

const com::DispatchTable* RegExp::dispatchTable() const noexcept {
    using R = RegExp;
    using com::Args;
    static const com::DispatchTable table = com::dispatchTableOf<R>(
        u"RegExp",
        {
            {u"Pattern", com::VbGet, [](R& r) { return r.Pattern(); }},
            {u"Pattern", com::VbLet, [](R& r, Args a) { r.Pattern(defaultValue(a[0]).toText()); }, 1},
            {u"IgnoreCase", com::VbGet, [](R& r) { return r.IgnoreCase(); }},
            {u"IgnoreCase", com::VbLet, [](R& r, Args a) { r.IgnoreCase(defaultValue(a[0]).toBool()); }, 1},
            {u"Global", com::VbGet, [](R& r) { return r.Global(); }},
            {u"Global", com::VbLet, [](R& r, Args a) { r.Global(defaultValue(a[0]).toBool()); }, 1},
            {u"Multiline", com::VbGet, [](R& r) { return r.Multiline(); }},
            {u"Multiline", com::VbLet, [](R& r, Args a) { r.Multiline(defaultValue(a[0]).toBool()); }, 1},
            {u"Test", com::VbMethod,
             [](R& r, Args a) {
                 Text scratch;
                 return r.Test(textOf(a[0], scratch));
             },
             1},
            {u"Execute", com::VbMethod,
             [](R& r, Args a) {
                 Text scratch;
                 return r.Execute(textOf(a[0], scratch));
             },
             1},
            {u"Replace", com::VbMethod,
             [](R& r, Args a) {
                 Text scratch, with;
                 const TextView s = textOf(a[0], scratch);
                 return r.Replace(s, textOf(a[1], with));
             },
             2},
        });
    return &table;
}

}  // namespace

ObjectRef newRegExp(const std::shared_ptr<Runtime>& runtime) { return std::make_shared<RegExp>(runtime); }

}  // namespace platform::script
