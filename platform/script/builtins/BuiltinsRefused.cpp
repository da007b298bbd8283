// Names the engine answers with 70 ("Permission denied") instead of a
// value: fetching objects from elsewhere, switching the process's locale and
// loading pictures from files would let a label script reach past the
// objects its host lends it. They stay refused inside Eval and Execute too,
// which resolve names the same way, and whatever UseSafeSubset says.
// CreateObject makes only the dictionary and the regular expression
// (BuiltinsValues.cpp).
#include "platform/script/builtins/BuiltinsInternal.h"

namespace platform::script::builtins {

namespace {

constexpr auto R = Builtin::Refused;

// Each file of builtins names its table alike.
namespace refusedBuiltins {

const Builtin kTable[] = {
    {u"GetObject", R},
    {u"SetLocale", R},
    {u"LoadPicture", R},
};

}  // namespace refusedBuiltins

}  // namespace

std::span<const Builtin> refusedTable() { return refusedBuiltins::kTable; }

}  // namespace platform::script::builtins
