#pragma once
// An object whose members are not known when the program is built (a
// stand-in for an object of another process): invoke (Dispatch.h) hands it
// every late-bound call by name when it lists no member of its own.
#include "platform/base/Api.h"

#include "platform/com/Dispatch.h"

PLATFORM_API_BEGIN

namespace platform::com {

class DynamicDispatch {
public:
    // The call as invoke received it: the arguments by reference, missing
    // ones as Variant::missing(); errors raise as the member's own would.
    virtual Variant invokeDynamic(TextView name, CallType kind, Args args) = 0;

protected:
    ~DynamicDispatch() = default;
};

}  // namespace platform::com

PLATFORM_API_END
