#pragma once
// The message boxes of the families below the windows, through one port:
// the library's top fills it with the boxes of the user-interaction object
// and the library's notices, so that the coder, the files and the registry
// ask and tell the user without reaching up for the windows.
#include "platform/base/text/Text.h"

namespace vlkGen {

using platform::Long;
using platform::Text;

class MessageBoxes {
public:
    virtual ~MessageBoxes() = default;
    // A question owned by the main window, with the buttons of the message
    // box style; the result of the button the user answered with.
    virtual Long Ask(const Text& message, Long buttons, const Text& caption) = 0;
    virtual void HTMLBox(const Text& html, const Text& caption) = 0;
    // The notice that the user lacks full access to the folder of a file
    // (context 0) or to a registry key given with a value name (context 1),
    // modal and top-most.
    virtual void MissingAccessRights(Long context, const Text& resourceName) = 0;
};

// The top fills the port once, when the library is loaded.
void SetMessageBoxes(MessageBoxes& boxes);
// The port's boxes; raises 91 while the top has not filled it.
MessageBoxes& messageBoxes();

}  // namespace vlkGen
