// Names the engine answers with an error of its own instead of a value.
//
// Refused (70, "Permission denied"): creating or fetching objects, running
// code given as text, taking a procedure by name, switching the process's
// locale and loading pictures from files would let a label script reach
// past the objects its host lends it. They stay refused inside Eval too, as
// Eval resolves names the same way.
//
// Not built (35): the rest of the language's function library, which label
// scripts do not use; docs/platform.md lists both.
#include "platform/script/BuiltinsInternal.h"

namespace platform::script::builtins {

namespace {

constexpr auto R = Builtin::Refused;
constexpr auto N = Builtin::NotBuilt;

const Builtin kTable[] = {
    {u"CreateObject", R},
    {u"GetObject", R},
    {u"Execute", R},
    {u"ExecuteGlobal", R},
    {u"GetRef", R},
    {u"SetLocale", R},
    {u"LoadPicture", R},

    {u"Sin", N},
    {u"Cos", N},
    {u"Tan", N},
    {u"Atn", N},
    {u"Exp", N},
    {u"Log", N},
    {u"Oct", N},
    {u"Rnd", N},
    {u"Randomize", N},
    {u"Filter", N},
    {u"DatePart", N},
    {u"WeekdayName", N},
    {u"MonthName", N},
    {u"FormatPercent", N},
    {u"RGB", N},
    {u"GetLocale", N},
    {u"Escape", N},
    {u"Unescape", N},
    {u"AscB", N},
    {u"ChrB", N},
    {u"InStrB", N},
    {u"LenB", N},
    {u"LeftB", N},
    {u"RightB", N},
    {u"MidB", N},
    {u"ScriptEngine", N},
    {u"ScriptEngineBuildVersion", N},
    {u"ScriptEngineMajorVersion", N},
    {u"ScriptEngineMinorVersion", N},
};

}  // namespace

std::span<const Builtin> refusedTable() { return kTable; }

}  // namespace platform::script::builtins
