#pragma once
// The server chooser: three portal addresses as option buttons (the
// production portal, the test portal, the web server of this computer) and
// "&OK", which hides the window. Shown modally while the stored portal
// address is "?".
#include "platform/forms/Forms.h"

namespace JUX {

class frmChooseServer : public platform::forms::Form {
public:
    // The production and test portals' base addresses.
    frmChooseServer(const platform::Text& production, const platform::Text& test);

    void Control_Click(platform::forms::Control& sender) override;

    // The caption of the first selected option in index order; empty when
    // none is selected.
    platform::Text Server() const;
};

}  // namespace JUX
