#pragma once
// The page bridge: how a page's script reaches an object of the program by
// its programmatic identifier. The program registers a handler; a page's
// call reaches it with the browser object of the calling document, the
// member's name and the arguments (by reference), and its answer goes back
// to the page.
#include "platform/base/Api.h"

#include <functional>
#include <span>

#include "platform/base/Variant.h"

PLATFORM_API_BEGIN

namespace platform::web {

using PageObjectHandler =
    std::function<Variant(const ObjectRef& caller, const Text& member, std::span<Variant> arguments)>;

// An empty handler removes the name. Names are compared without case.
void RegisterPageObject(const Text& progId, PageObjectHandler handler);

// A page's call. Raises 429 naming progId when nothing is registered under
// it; the handler's own errors pass through.
Variant CallPageObject(const ObjectRef& caller, const Text& progId, const Text& member,
                       std::span<Variant> arguments = {});

}  // namespace platform::web

PLATFORM_API_END
