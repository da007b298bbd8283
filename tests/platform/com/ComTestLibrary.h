#pragma once
// The public face of the test component vlkComTest: the interfaces its
// classes implement and the events they raise. Tests reach the classes only
// through these and by name, as other components do.
#include "platform/com/Events.h"
#include "platform/com/Object.h"

namespace comtest {

using platform::Long;
using platform::Text;

// Events of Greeter. A sink overrides the events it handles.
class GreeterEvents {
public:
    virtual ~GreeterEvents() = default;
    virtual void Greeting(const Text& /*name*/, bool& /*Cancel*/) {}
};

class IGreeter {
public:
    virtual ~IGreeter() = default;
    // Raises Greeting first; a sink that sets Cancel gets "" back.
    virtual Text Greet(const Text& name) = 0;
    virtual platform::com::EventSource<GreeterEvents>& events() = 0;
};

class ICounter {
public:
    virtual ~ICounter() = default;
    virtual Long Count() const = 0;
};

// An interface no class of the library implements.
class IUnrelated {
public:
    virtual ~IUnrelated() = default;
    virtual void Nothing() = 0;
};

}  // namespace comtest
