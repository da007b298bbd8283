#pragma once
// Who may do what: the sender of a page command from the address of the
// sending page or from the origin of the call, and the verbs each sender
// may run.
#include <optional>

#include "platform/base/Text.h"
#include "src/shell/startup/ShellState.h"

namespace JUX {

// The sender of a page at that address; nothing for a page outside the
// program's pages, the portal origin and the maker's hosts.
std::optional<CommandSender> PageSender(platform::TextView address);
// The sender of a call without a browser, from the thread's call origin.
CommandSender CallerSender();
// Whether the sender may run the verb (lower case) with that argument.
bool VerbAllowed(CommandSender sender, platform::TextView verb, platform::TextView argument);
const char16_t* SenderName(CommandSender sender);

}  // namespace JUX
