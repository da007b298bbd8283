#pragma once
// What the main window's source files share.
#include "platform/base/Conversions.h"
#include "platform/base/Variant.h"

namespace JUX::mainform {

// Runs a step with its errors ignored: the window's layout, showing and
// shutdown go on past a control that fails.
template <class Body>
void ignoringErrors(Body&& body) {
    try {
        body();
    } catch (...) {
    }
}

// A browser event's status code: 0 when missing or not a number, so a
// strange status cannot escape the event unlogged.
inline platform::Long statusOf(const platform::Variant& status) {
    platform::Long code = 0;
    ignoringErrors([&] {
        if (!status.isEmpty()) code = platform::CLng(status);
    });
    return code;
}

}  // namespace JUX::mainform
