#pragma once
// The program's application object: what belongs to the whole program
// rather than to one form.
#include "platform/base/Api.h"

#include "platform/base/Text.h"

PLATFORM_API_BEGIN

namespace platform::forms {

// QueryUnload's mode when the session of the desktop ends.
constexpr Integer vbAppWindows = 2;

namespace App {
// Whether the program shows in the task list; true at the start. A display
// backend gives the program's windows the skip-taskbar hint while it is
// false.
bool TaskVisible();
void TaskVisible(bool visible);
}  // namespace App

}  // namespace platform::forms

PLATFORM_API_END
