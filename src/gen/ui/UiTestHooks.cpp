#include "src/gen/ui/UiTestHooks.h"

#include "src/gen/ui/WindowObjects.h"

namespace vlkGen::testhooks {

void setWindowObjectProperty(platform::win::HWND window, const platform::Text& prefix,
                             const platform::ObjectRef& object) {
    detail::SetWindowObjectProperty(window, prefix, object);
}

platform::ObjectRef objectFromWindowProperty(platform::win::HWND window, const platform::Text& prefix) {
    return detail::ObjectFromWindowProperty(window, prefix);
}

}  // namespace vlkGen::testhooks
