// The library's ports filled when the library is loaded: the message boxes
// with the user-interaction object's boxes, the work controls with the
// library's container form, the language object's class with the one the
// settings choose. The families below the windows reach them through the
// ports alone.
#include <memory>

#include "src/gen/core/modGeneric.h"
#include "src/gen/ports/Language.h"
#include "src/gen/ports/MessageBoxes.h"
#include "src/gen/ports/SharedObjects.h"
#include "src/gen/ports/WorkControls.h"
#include "src/gen/ui/UiForms.h"
#include "src/gen/ui/windows/frmControlContainer.h"
#include "vlkGen/kefUserInteraction.h"

namespace vlkGen {

namespace {

class UserInteractionBoxes final : public MessageBoxes {
public:
    Long Ask(const Text& message, Long buttons, const Text& caption) override {
        return UserInteractionOrNew()->MessageBox(message, buttons, caption, 0, true, u"[-none-]", {},
                                                  LookupGenericHWnd(u"MainWindow"), {});
    }
    void HTMLBox(const Text& html, const Text& caption) override { UserInteractionOrNew()->HTMLBox(html, caption); }
    void MissingAccessRights(Long context, const Text& resourceName) override {
        ShowMissingAccessRights(context, resourceName);
    }
};

std::shared_ptr<WorkControls> containerForm() {
    const std::shared_ptr<frmControlContainer>& form = uiForms().ControlContainer;
    return form ? std::shared_ptr<WorkControls>(form) : std::make_shared<frmControlContainer>();
}

UserInteractionBoxes boxes;

[[maybe_unused]] const bool filled = [] {
    SetMessageBoxes(boxes);
    SetWorkControlsSource(&containerForm);
    SetLanguageChooser(&LanguageProgID);
    return true;
}();

}  // namespace

}  // namespace vlkGen
