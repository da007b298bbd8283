// kefGlobal's members of the placeholder formatter.
#include "src/gen/values/Printf.h"
#include "vlkGen/kefGlobal.h"

namespace vlkGen {

Text kefGlobal::sprintf(const Text& message, const platform::VArray& Values) {
    return FormatPlaceholders(message, Values);
}

Text kefGlobal::RepeateIt(const Text& pFIX, const Text& pVarList) { return vlkGen::RepeateIt(pFIX, pVarList); }

}  // namespace vlkGen
