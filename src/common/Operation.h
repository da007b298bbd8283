#pragma once
// The error handler of an operation. The operation runs as a sequence of
// steps; a step that fails is reported through ReportError, and the reply
// runs it again, goes on with the next step, or leaves the operation, after
// which every later step is skipped and the operation returns what it holds.
//
//     Long result = 0;
//     Operation op{u"vlkFileUtility", u"FileSize"};
//     op.step([&] { result = sizeOf(path); });
//     return result;
//
// The terminate request (error 9999999) is passed on unchanged by modules
// and forms; a class hands the Operation its PleaseTerminate event instead.
// See docs/error-handling.md.
#include <functional>
#include <type_traits>
#include <utility>

#include "src/common/modError.h"

namespace vlk::common {

class Operation {
public:
    // A module's or form's operation: the terminate request passes on.
    Operation(TextView component, TextView procedure) : component_(component), procedure_(procedure) {}
    // A class's or control's operation: the terminate request raises its
    // PleaseTerminate event and is still reported.
    Operation(TextView component, TextView procedure, std::function<void()> pleaseTerminate)
        : component_(component), procedure_(procedure), pleaseTerminate_(std::move(pleaseTerminate)) {}
    Operation(const Operation&) = delete;
    Operation& operator=(const Operation&) = delete;

    // The additional text of every later report (a file's path, say).
    Operation& additional(TextView text) {
        additional_ = Text(text);
        return *this;
    }
    // The source a module gives the terminate request it passes on; by
    // default the component name, "." and the module's name.
    Operation& terminateSource(TextView source) {
        terminateSource_ = Text(source);
        return *this;
    }

    // Runs the body under the handler. True when it completed; false when it
    // failed and was skipped, or when the operation had already been left.
    template <class Body>
    bool step(Body&& body) {
        if (left_) {
            return false;
        }
        return run(&body, [](void* b) { (*static_cast<std::remove_reference_t<Body>*>(b))(); });
    }

    bool left() const noexcept { return left_; }

private:
    bool run(void* body, void (*call)(void*));
    [[noreturn]] void passTerminateOn() const;
    void terminate();

    Text component_;
    Text procedure_;
    Text additional_;
    Text terminateSource_;
    std::function<void()> pleaseTerminate_;
    bool left_ = false;
};

// Where the program ends at once instead of passing the terminate request
// on (the shell's modules and forms). Empty: pass it on.
void setProgramEnd(std::function<void()> end);

}  // namespace vlk::common
