// vlkComTest: a small component library, loaded by the tests through its
// programmatic identifiers like any other component.
#include "tests/platform/com/ComTestLibrary.h"

#include "platform/com/Dispatch.h"
#include "platform/com/Factory.h"

namespace comtest {
namespace {

using namespace platform;
using namespace platform::com;

// Early-bound callers come in through the two interfaces and late-bound ones through the table,
// but both run the same Greet and share count_.
class Greeter : public Object, public IGreeter, public ICounter {
public:
    Text Greet(const Text& name) override {
        bool cancel = false;
        // The sinks write their answer into cancel by reference, so it is read only after raise
        // returns. A cancelled greeting leaves before the increment and is not counted.
        events_.raise(&GreeterEvents::Greeting, name, cancel);
        if (cancel) {
            return {};
        }
        ++count_;
        return u"Hello, " + name;
    }
    EventSource<GreeterEvents>& events() override { return events_; }
    Long Count() const override { return count_; }

    const DispatchTable* dispatchTable() const noexcept override {
        // Built on the first call and shared by every Greeter; the lambdas take the object as an
        // argument and capture nothing.
        static const DispatchTable table = dispatchTableOf<Greeter>(u"Greeter", {
            {u"Greet", VbMethod, [](Greeter& g, Args a) { return g.Greet(a[0].toText()); }, 1},
            {u"Count", VbGet, [](Greeter& g) { return g.Count(); }},
        });
        return &table;
    }

private:
    EventSource<GreeterEvents> events_;
    Long count_ = 0;
};

// Shared per thread as the library's application object.
class Settings : public Object {};

// Handed out by the library only.
class Internal : public Object {};

}  // namespace
}  // namespace comtest

VLK_EXPORT void vlkRegisterClasses(platform::com::Registrar& r) {
    using platform::ObjectRef;
    using platform::com::Instancing;
    // The last argument decides how a class can be had: CreateObject refuses NotCreatable, and
    // applicationObject refuses the merely Creatable Greeter.
    r.add(u"Greeter", [] { return ObjectRef(std::make_shared<comtest::Greeter>()); }, Instancing::Creatable);
    r.add(u"Settings", [] { return ObjectRef(std::make_shared<comtest::Settings>()); }, Instancing::Application);
    r.add(u"Internal", [] { return ObjectRef(std::make_shared<comtest::Internal>()); }, Instancing::NotCreatable);
}

VLK_EXPORT platform::Long DllRegisterServer() { return platform::com::S_OK; }
// The failure goes back as an ordinary return value, not as a raised error.
VLK_EXPORT platform::Long DllUnregisterServer() { return platform::com::E_FAIL; }
