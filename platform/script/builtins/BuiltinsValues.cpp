// Inspection and arrays, Eval, and the dialogs MsgBox and InputBox that go
// to the host.
#include "platform/base/conversion/Conversions.h"
#include "platform/base/conversion/Locale.h"
#include "platform/script/Engine.h"
#include "platform/script/builtins/BuiltinsInternal.h"
#include "platform/script/interpreter/InterpreterInternal.h"

namespace platform::script::builtins {

namespace {

// The inspection functions look at the value itself: an object stays one.
const Variant& raw(Args a) { return a[0]; }

Variant isNumeric(Engine&, Args a) { return Variant(IsNumeric(raw(a))); }
Variant isDate(Engine&, Args a) { return Variant(IsDate(raw(a))); }
Variant isEmpty(Engine&, Args a) { return Variant(raw(a).isEmpty()); }
Variant isNull(Engine&, Args a) { return Variant(raw(a).isNull()); }
Variant isArray(Engine&, Args a) { return Variant(raw(a).isArray()); }
Variant isObject(Engine&, Args a) { return Variant(raw(a).isObject()); }
Variant typeName(Engine&, Args a) { return Variant(TypeName(raw(a))); }
Variant varType(Engine&, Args a) { return Variant(static_cast<Integer>(VarTypeOf(raw(a)))); }

Variant array(Engine& engine, Args a) {
    engine.checkSize(a.size() * sizeof(Variant));
    VArray out(VarType::Variant, {{0, static_cast<Long>(a.size())}});
    for (size_t i = 0; i < a.size(); ++i) out[i] = a[i];
    return Variant(std::move(out));
}

int dimensionArg(Args a) {
    const Long d = longArg(a, 1, 1);
    if (d < 1 || d > 60) raise(err::SubscriptOutOfRange);
    return static_cast<int>(d);
}

Variant uBound(Engine&, Args a) {
    const int d = dimensionArg(a);
    return Variant(UBound(plain(a, 0), d));
}

Variant lBound(Engine&, Args a) {
    const int d = dimensionArg(a);
    return Variant(LBound(plain(a, 0), d));
}

Variant eval(Engine& engine, Args a) { return engine.impl().evalInCaller(textArg(a, 0)); }

Variant execute(Engine& engine, Args a) {
    engine.impl().executeInCaller(textArg(a, 0));
    return Variant();
}

Variant executeGlobal(Engine& engine, Args a) {
    engine.impl().executeGlobal(textArg(a, 0));
    return Variant();
}

Variant getRef(Engine& engine, Args a) { return Variant(engine.impl().procedureReference(textArg(a, 0))); }

// CreateObject(progId[, server]): the dictionary and the regular
// expression; every other object is refused (70). A server is no place the
// engine reaches.
Variant createObject(Engine& engine, Args a) {
    if (given(a, 1) && !textArg(a, 1).empty()) raise(err::PermissionDenied);
    return Variant(engine.impl().createObject(textArg(a, 0)));
}

ScriptDialogs& dialogs(Engine& engine) {
    ScriptDialogs* d = engine.dialogs();
    if (!d) raise(err::PermissionDenied);
    return *d;
}

// MsgBox(prompt[, buttons[, title[, helpfile, context]]]): the help file
// and its context are read and not shown (the system has no help files).
Variant msgBox(Engine& engine, Args a) {
    ScriptDialogs& host = dialogs(engine);
    const Text prompt = textArg(a, 0);
    const Long buttons = longArg(a, 1);
    const Text title = given(a, 2) ? textArg(a, 2) : Text();
    if (given(a, 3)) textArg(a, 3);
    if (given(a, 4)) longArg(a, 4);
    return Variant(host.msgBox(prompt, buttons, title));
}

// InputBox(prompt[, title[, default[, xpos, ypos[, helpfile, context]]]]):
// the place and the help are read and left to the host's dialog.
Variant inputBox(Engine& engine, Args a) {
    ScriptDialogs& host = dialogs(engine);
    const Text prompt = textArg(a, 0);
    const Text title = given(a, 1) ? textArg(a, 1) : Text();
    const Text fallback = given(a, 2) ? textArg(a, 2) : Text();
    for (size_t i : {3, 4, 6})
        if (given(a, i)) longArg(a, i);
    if (given(a, 5)) textArg(a, 5);
    std::optional<Text> answer = host.inputBox(prompt, title, fallback);
    if (!answer) return Variant();
    return Variant(std::move(*answer));
}

// GetLocale: the locale identifier of the regional setting (1031 German,
// 1033 English).
Variant getLocale(Engine&, Args) { return Variant(Long(locale().name.starts_with(u"en") ? 1033 : 1031)); }

Variant scriptEngine(Engine&, Args) { return Variant(Text(u"VBScript")); }
Variant majorVersion(Engine&, Args) { return Variant(Long(5)); }
Variant minorVersion(Engine&, Args) { return Variant(Long(8)); }
Variant buildVersion(Engine&, Args) { return Variant(Long(1)); }

// Each file of builtins names its table alike.
namespace valueBuiltins {

constexpr auto F = Builtin::Function;

const Builtin kTable[] = {
    {u"IsNumeric", F, 1, 1, isNumeric},
    {u"IsDate", F, 1, 1, isDate},
    {u"IsEmpty", F, 1, 1, isEmpty},
    {u"IsNull", F, 1, 1, isNull},
    {u"IsArray", F, 1, 1, isArray},
    {u"IsObject", F, 1, 1, isObject},
    {u"TypeName", F, 1, 1, typeName},
    {u"VarType", F, 1, 1, varType},
    {u"Array", F, 0, 0xffff, array},
    {u"UBound", F, 1, 2, uBound},
    {u"LBound", F, 1, 2, lBound},
    {u"Eval", F, 1, 1, eval, true},
    {u"Execute", F, 1, 1, execute, true},
    {u"ExecuteGlobal", F, 1, 1, executeGlobal, true},
    {u"GetRef", F, 1, 1, getRef},
    {u"CreateObject", F, 1, 2, createObject},
    {u"GetLocale", F, 0, 0, getLocale},
    {u"ScriptEngine", F, 0, 0, scriptEngine},
    {u"ScriptEngineMajorVersion", F, 0, 0, majorVersion},
    {u"ScriptEngineMinorVersion", F, 0, 0, minorVersion},
    {u"ScriptEngineBuildVersion", F, 0, 0, buildVersion},
    {u"MsgBox", F, 1, 5, msgBox},
    {u"InputBox", F, 1, 7, inputBox},
};

}  // namespace valueBuiltins

}  // namespace

std::span<const Builtin> valueTable() { return valueBuiltins::kTable; }

}  // namespace platform::script::builtins
