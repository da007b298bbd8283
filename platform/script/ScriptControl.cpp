// The script control on the engine: its settings, the dialogs it lends
// scripts, its time-out and its Error object.
#include "platform/script/ScriptControl.h"

#include <optional>

#include "platform/base/text/Strings.h"
#include "platform/com/Dispatch.h"
#include "platform/script/Engine.h"
#include "platform/script/parser/LexerInternal.h"
#include "platform/win/Constants.h"
#include "platform/win/dialogs/Dialogs.h"
#include "platform/win/messages/Message.h"

namespace platform::script {

namespace {

constexpr TextView kSource = u"ScriptControl";
constexpr Long kControlTimedOut = 9990;

// One name of the language: a single name token and nothing else.
bool isIdentifier(TextView name) {
    try {
        const std::vector<Token> tokens = lex(name);
        return tokens.size() == 2 && tokens[0].type == Tok::Name && tokens[0].text == name &&
               tokens[1].type == Tok::End;
    } catch (const platform::Error&) {
        return false;
    }
}

// Line `line` (from 1) of a text, without its line end.
Text lineOf(TextView code, Long line) {
    if (line < 1) return {};
    size_t start = 0;
    for (Long n = 1; n < line; ++n) {
        const size_t end = code.find_first_of(u"\r\n", start);
        if (end == TextView::npos) return {};
        start = end + ((code[end] == u'\r' && end + 1 < code.size() && code[end + 1] == u'\n') ? 2 : 1);
    }
    const size_t end = code.find_first_of(u"\r\n", start);
    return Text(code.substr(start, end == TextView::npos ? TextView::npos : end - start));
}

}  // namespace

// =================================================================== Error

void ScriptControlError::Clear() {
    number_ = 0;
    description_.clear();
    source_.clear();
    line_ = 0;
    column_ = 0;
    text_.clear();
}

void ScriptControlError::fill(const ScriptError& e, TextView code) {
    number_ = e.number();
    description_ = e.description();
    source_ = e.source();
    line_ = e.line();
    column_ = e.column();
    text_ = lineOf(code, line_);
}

Text ScriptControlError::typeName() const { return u"Error"; }

const com::DispatchTable* ScriptControlError::dispatchTable() const noexcept {
    using E = ScriptControlError;
    static const com::DispatchTable table = com::dispatchTableOf<E>(
        u"Error", {
                      {u"Number", com::VbGet, [](E& e) { return e.Number(); }},
                      {u"Description", com::VbGet, [](E& e) { return e.Description(); }},
                      {u"Source", com::VbGet, [](E& e) { return e.Source(); }},
                      {u"Line", com::VbGet, [](E& e) { return e.Line(); }},
                      {u"Column", com::VbGet, [](E& e) { return e.Column(); }},
                      {u"Text", com::VbGet, [](E& e) { return e.TextOfLine(); }},
                      {u"Clear", com::VbMethod, [](E& e) { e.Clear(); }},
                  });
    return &table;
}

// ========================================================== time and boxes

// The time a call has run on the window core's clock, less the time its
// boxes were shown; asked at every step of the language.
class ScriptControl::Timer : public ScriptDialogs {
public:
    struct Call;
    Long limit = kDefaultTimeout;
    int depth = 0;

    void start() {
        started_ = win::ClockMilliseconds();
        paused_ = 0;
    }

    void check() const {
        if (limit < 0) return;
        const uint64_t now = win::ClockMilliseconds();
        const uint64_t spent = now - started_ - std::min(paused_, now - started_);
        if (spent > static_cast<uint64_t>(limit))
            throw platform::Error(kControlTimedOut, u"Script timed out", Text(kRuntimeErrorSource));
    }

    Long msgBox(TextView prompt, Long buttons, TextView title) override {
        return shown([&] {
            return Long(win::MessageBox(0, Text(prompt), title.empty() ? Text(u"VBScript") : Text(title),
                                        static_cast<win::UINT>(buttons)));
        });
    }

    std::optional<Text> inputBox(TextView prompt, TextView title, TextView defaultText) override {
        return shown([&] {
            return std::optional<Text>(
                win::InputBox(Text(prompt), title.empty() ? Text(u"VBScript") : Text(title), Text(defaultText)));
        });
    }

private:
    template <class F>
    auto shown(F&& box) -> decltype(box()) {
        const uint64_t before = win::ClockMilliseconds();
        struct Count {
            uint64_t before;
            uint64_t& paused;
            ~Count() { paused += win::ClockMilliseconds() - before; }
        } count{before, paused_};
        return box();
    }

    uint64_t started_ = 0;
    uint64_t paused_ = 0;
};

// One call into the control: the outermost starts the clock.
struct ScriptControl::Timer::Call {
    explicit Call(Timer& t) : timer(t) {
        if (timer.depth++ == 0) timer.start();
    }
    ~Call() { --timer.depth; }
    Call(const Call&) = delete;
    Call& operator=(const Call&) = delete;
    Timer& timer;
};

// ================================================================ control

ScriptControl::ScriptControl()
    : engine_(std::make_unique<Engine>()),
      timer_(std::make_shared<Timer>()),
      error_(std::make_shared<ScriptControlError>()) {
    engine_->setStepLimit(maxSteps_);
    engine_->setMemoryLimit(maxMemory_);
    engine_->setInterrupt([timer = timer_.get()] { timer->check(); });
}

// The script's instances terminate as at a Reset, with the time-out still
// in force; their errors have nobody to reach.
ScriptControl::~ScriptControl() {
    try {
        Reset();
    } catch (const platform::Error&) {
    }
}

Text ScriptControl::Language() const { return u"VBScript"; }

void ScriptControl::Language(TextView name) {
    if (foldCase(name) != foldCase(u"VBScript")) raise(err::InvalidPropertyValue, Text(kSource));
}

void ScriptControl::AllowUI(bool allow) {
    allowUI_ = allow;
    engine_->setDialogs(allow ? std::shared_ptr<ScriptDialogs>(timer_) : nullptr);
}

void ScriptControl::Timeout(Long ms) {
    if (ms < kNoTimeout) raise(err::InvalidPropertyValue, Text(kSource));
    timeout_ = ms;
    timer_->limit = ms;
}

void ScriptControl::MaxSteps(uint64_t steps) {
    maxSteps_ = steps;
    engine_->setStepLimit(steps);
}

void ScriptControl::MaxMemory(size_t bytes) {
    maxMemory_ = bytes;
    engine_->setMemoryLimit(bytes);
}

void ScriptControl::Reset() {
    const Timer::Call call(*timer_);
    engine_->reset();
    objectKeys_.clear();
    lastCode_.clear();
}

void ScriptControl::AddObject(TextView name, ObjectRef object, bool addMembers) {
    if (!isIdentifier(name)) raise(err::InvalidProcedureCall, Text(kSource));
    Text key = foldCase(name);
    for (const Text& k : objectKeys_)
        if (k == key) raise(err::KeyAlreadyAssociated, Text(kSource));
    engine_->addObject(name, std::move(object), addMembers);
    objectKeys_.push_back(std::move(key));
}

// Clears Error, starts the clock for the outermost call, and turns a failure
// into Error's fields before it reaches the caller. `code` is the text the
// error's line refers to.
template <class F>
auto ScriptControl::guarded(TextView code, F&& body) -> decltype(body()) {
    error_->Clear();
    const Timer::Call call(*timer_);
    try {
        return body();
    } catch (const ScriptError& e) {
        error_->fill(e, code);
        throw;
    }
}

void ScriptControl::AddCode(TextView code) {
    guarded(code, [&] { engine_->addCode(code); });
    lastCode_ = Text(code);
}

// A procedure's lines are those of the code it was added with; label
// scripts add one text per run, so that is the last one added.
Variant ScriptControl::Run(TextView procedure, std::span<Variant> args) {
    const Text code = lastCode_;
    return guarded(code, [&] { return engine_->run(procedure, args); });
}

Variant ScriptControl::Eval(TextView expression) {
    return guarded(expression, [&] { return engine_->eval(expression); });
}

void ScriptControl::ExecuteStatement(TextView statement) {
    guarded(statement, [&] { engine_->execute(statement); });
}

Text ScriptControl::typeName() const { return u"ScriptControl"; }

const com::DispatchTable* ScriptControl::dispatchTable() const noexcept {
    using C = ScriptControl;
    using com::Args;
    static const com::DispatchTable table = com::dispatchTableOf<C>(
        u"ScriptControl",
        {
            {u"Language", com::VbGet, [](C& c) { return c.Language(); }},
            {u"Language", com::VbLet, [](C& c, Args a) { c.Language(a[0].toText()); }, 1},
            {u"AllowUI", com::VbGet, [](C& c) { return c.AllowUI(); }},
            {u"AllowUI", com::VbLet, [](C& c, Args a) { c.AllowUI(a[0].toBool()); }, 1},
            {u"UseSafeSubset", com::VbGet, [](C& c) { return c.UseSafeSubset(); }},
            {u"UseSafeSubset", com::VbLet, [](C& c, Args a) { c.UseSafeSubset(a[0].toBool()); }, 1},
            {u"Timeout", com::VbGet, [](C& c) { return c.Timeout(); }},
            {u"Timeout", com::VbLet, [](C& c, Args a) { c.Timeout(a[0].toLong()); }, 1},
            {u"Reset", com::VbMethod, [](C& c) { c.Reset(); }},
            {u"AddObject", com::VbMethod,
             [](C& c, Args a) { c.AddObject(a[0].toText(), a[1].toObject(), a[2].toBool()); }, 2, {Variant(false)}},
            {u"AddCode", com::VbMethod, [](C& c, Args a) { c.AddCode(a[0].toText()); }, 1},
            {u"Run", com::VbMethod,
             [](C& c, Args a) {
                 std::vector<Variant> rest;
                 for (size_t i = 1; i < a.size() && !a[i].isMissing(); ++i) rest.push_back(a[i]);
                 return c.Run(a[0].toText(), rest);
             },
             1, {Variant::missing(), Variant::missing(), Variant::missing(), Variant::missing(),
                 Variant::missing(), Variant::missing(), Variant::missing(), Variant::missing()}},
            {u"Eval", com::VbMethod, [](C& c, Args a) { return c.Eval(a[0].toText()); }, 1},
            {u"ExecuteStatement", com::VbMethod, [](C& c, Args a) { c.ExecuteStatement(a[0].toText()); }, 1},
            {u"Error", com::VbGet, [](C& c) { return ObjectRef(c.ErrorObject()); }},
        });
    return &table;
}

}  // namespace platform::script
