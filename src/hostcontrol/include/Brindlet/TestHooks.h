#pragma once
// Test seams of the host control library (test builds only).
#ifdef VLK_TESTING
#include "Brindlet/Api.h"

namespace Brindlet::testhooks {

// The objects asked in place of the generic library's factory and the data
// library's global object on this thread (Nothing: the real ones).
BRINDLET_API void setServiceFactories(ObjectRef generic, ObjectRef data);
// The folder the debug log is written to (empty: the library's own).
BRINDLET_API void useLogFolder(const Text& folder);
// Whether the start routine ran on this thread, and the language object.
BRINDLET_API bool mainRan();
BRINDLET_API ObjectRef languageObject();

}  // namespace Brindlet::testhooks
#endif  // VLK_TESTING
