// A stand-in component: two libraries are built from this file, each with
// its own copy of the shared basic modules, so a test can see that their
// state stays apart.
#include "src/common/Component.h"
#include "src/common/kefConstEnums.h"
#include "src/common/modError.h"

#define PROBE_CAT2(a, b) a##b
#define PROBE_CAT(a, b) PROBE_CAT2(a, b)
#define PROBE(name) PROBE_CAT(name, PROBE_SUFFIX)
#define PROBE_EXPORT extern "C" __attribute__((visibility("default")))

PROBE_EXPORT const char16_t* PROBE(probeName)() { return vlk::common::componentName().data(); }
PROBE_EXPORT void PROBE(probeIncMP)() { vlk::common::IncMP(); }
PROBE_EXPORT int PROBE(probeBusyCount)() { return vlk::common::BusyPointerCount(); }
