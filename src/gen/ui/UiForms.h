#pragma once
// The library's shared hidden forms of a thread: the container form that
// lends its work controls, the HTML window and the window of collected
// messages.
#include <memory>

namespace vlkGen {

class frmControlContainer;
class frmHTML;
class frmMessageIncremental;

struct UiForms {
    // Made by the library start; the families below the windows reach it
    // through the work-controls port.
    std::shared_ptr<frmControlContainer> ControlContainer;
    std::shared_ptr<frmHTML> HTML;
    // Made on first use.
    std::shared_ptr<frmMessageIncremental> MessageIncremental;
};

// This thread's forms.
UiForms& uiForms();

}  // namespace vlkGen
