#include "src/gen/ui/UiTestHooks.h"

#include "src/gen/core/modGeneric.h"
#include "src/gen/ui/UiForms.h"
#include "src/gen/ui/interaction/frmHTML.h"
#include "src/gen/ui/interaction/frmMessageIncremental.h"
#include "src/gen/ui/interaction/frmMissingAccessRights.h"
#include "src/gen/ui/windows/WindowObjects.h"
#include "src/gen/ui/windows/frmControlContainer.h"

namespace vlkGen::testhooks {

void setWindowObjectProperty(platform::win::HWND window, const platform::Text& prefix,
                             const platform::ObjectRef& object) {
    detail::SetWindowObjectProperty(window, prefix, object);
}

platform::ObjectRef objectFromWindowProperty(platform::win::HWND window, const platform::Text& prefix) {
    return detail::ObjectFromWindowProperty(window, prefix);
}

platform::Text showMissingAccessRights(platform::Long context, const platform::Text& resourceName) {
    auto notice = std::make_shared<frmMissingAccessRights>();
    platform::Long c = context;
    platform::Text name = resourceName;
    notice->Display(c, name);
    return notice->control(u"lblMessage").Caption();
}

platform::win::HWND htmlWindow() { return uiForms().HTML ? uiForms().HTML->hWnd() : 0; }
platform::forms::WebBrowser* htmlBrowser() { return uiForms().HTML ? &uiForms().HTML->WebBrowser1() : nullptr; }
platform::win::HWND htmlHostWindow() { return uiForms().HTML ? uiForms().HTML->hostWindow() : 0; }
platform::win::HWND htmlDocumentWindow() { return uiForms().HTML ? uiForms().HTML->documentWindow() : 0; }

namespace {
frmControlContainer& container() {
    auto& slot = uiForms().ControlContainer;
    if (!slot) slot = std::make_shared<frmControlContainer>();
    return *slot;
}
}  // namespace

platform::Long watermarkWidth(platform::Long index) {
    return static_cast<platform::Long>(container().watermarks(index)->ScaleWidth());
}

platform::Long watermarkHeight(platform::Long index) {
    return static_cast<platform::Long>(container().watermarks(index)->ScaleHeight());
}

std::shared_ptr<platform::forms::PictureBox> containerPicture(int number) {
    return number == 2 ? container().Picture2() : container().Picture1();
}

std::shared_ptr<frmMessageIncremental> collectingWindow() { return uiForms().MessageIncremental; }

void markLibraryTerminating() { gen().terminationFlag = true; }

}  // namespace vlkGen::testhooks
