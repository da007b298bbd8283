#pragma once
// What the system class reads of the machine: version, processor and
// memory, in the platform's record shapes. The library's tests put facts of
// their own in place, so the texts built from them can be checked.
#include <functional>
#include <optional>

#include "platform/system/System.h"

namespace vlkGen::detail {

struct SystemFacts {
    std::optional<platform::system::OsVersionInfo> version;  // none: it could not be read
    platform::system::SystemInfo processor;
    platform::system::MemoryStatus memory;
};

// The machine's facts, or the test's.
SystemFacts currentSystemFacts();

#ifdef VLK_TESTING
// Null restores the machine's facts.
void setSystemFactsSource(std::function<SystemFacts()> source);
#endif

}  // namespace vlkGen::detail
