#include "platform/web/PageBridge.h"

#include <map>

#include "platform/base/Error.h"
#include "platform/base/Strings.h"

namespace platform::web {

namespace {

std::map<Text, PageObjectHandler>& handlers() {
    static std::map<Text, PageObjectHandler> map;
    return map;
}

}  // namespace

void RegisterPageObject(const Text& progId, PageObjectHandler handler) {
    if (handler) handlers()[foldCase(progId)] = std::move(handler);
    else handlers().erase(foldCase(progId));
}

Variant CallPageObject(const ObjectRef& caller, const Text& progId, const Text& member, std::span<Variant> arguments) {
    auto it = handlers().find(foldCase(progId));
    if (it == handlers().end())
        raise(err::CantCreateObject, u"PageBridge", u"ActiveX component can't create object: " + progId);
    // A copy, so a handler that re-registers its name does not pull itself away.
    PageObjectHandler handler = it->second;
    return handler(caller, member, arguments);
}

}  // namespace platform::web
