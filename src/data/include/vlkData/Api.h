#pragma once
// What the data library's public classes share: the export mark and the
// placeholder form of members that are not built yet.
#include "platform/base/Text.h"
#include "platform/base/Variant.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Object.h"

// Public classes keep default visibility so that other components can call
// them early-bound and cast references to them.
#define VLKDATA_API __attribute__((visibility("default")))

namespace vlkData {

using platform::Long;
using platform::ObjectRef;
using platform::Text;
using platform::TextView;
using platform::Variant;
using platform::com::Args;

// A member that keeps its place in its class but is not built yet raises
// 9999 "not implemented" with the class as source.
[[noreturn]] VLKDATA_API void unfinishedMember(TextView className);

}  // namespace vlkData
