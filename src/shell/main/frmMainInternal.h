#pragma once
// What the main window's two source files share.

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

}  // namespace JUX::mainform
