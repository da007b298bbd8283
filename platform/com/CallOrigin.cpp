#include "platform/com/CallOrigin.h"

namespace platform::com {
namespace {
thread_local CallOrigin tOrigin = CallOrigin::InProcess;
}  // namespace

CallOrigin currentCallOrigin() noexcept { return tOrigin; }

ScopedCallOrigin::ScopedCallOrigin(CallOrigin origin) noexcept : previous_(tOrigin) { tOrigin = origin; }

ScopedCallOrigin::~ScopedCallOrigin() { tOrigin = previous_; }

}  // namespace platform::com
