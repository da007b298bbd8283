#pragma once
// Where the current call into the program's objects came from. An object
// that does something a page must not steer (start programs, write files)
// asks before it acts. The origin belongs to the calling thread and is set
// for the length of a call by whoever received it.
#include "platform/base/Api.h"

#include <cstdint>

PLATFORM_API_BEGIN

namespace platform::com {

enum class CallOrigin : uint8_t {
    InProcess,     // the program's own code
    OtherProcess,  // a client in another process of the same user
    Protocol,      // a protocol address a web page or another program passed
};

// The origin of the call in progress on this thread; InProcess by default.
CallOrigin currentCallOrigin() noexcept;

// Sets the thread's origin while it lives and puts the previous one back.
class ScopedCallOrigin {
public:
    explicit ScopedCallOrigin(CallOrigin origin) noexcept;
    ~ScopedCallOrigin();
    ScopedCallOrigin(const ScopedCallOrigin&) = delete;
    ScopedCallOrigin& operator=(const ScopedCallOrigin&) = delete;

private:
    CallOrigin previous_;
};

}  // namespace platform::com

PLATFORM_API_END
