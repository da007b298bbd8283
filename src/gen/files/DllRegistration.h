#pragma once
// Registration entry points of component libraries (DllRegisterServer and
// DllUnregisterServer), called through the native low-level library.
#include "platform/base/text/Text.h"

namespace vlkGen {

// Runs a component library's DllRegisterServer (or DllUnregisterServer):
// false when the entry answered 0; true when the library is not one of the
// library folders' components, cannot be loaded, lacks the entry or the
// entry answered anything else.
bool CallDllRegistration(const platform::Text& libraryPath, bool unregister);

}  // namespace vlkGen
