#include "src/shell/startup/frmChooseServer.h"

#include "src/shell/startup/ServerDefaults.h"

namespace JUX {

namespace forms = platform::forms;
using platform::Integer;
using platform::Text;

namespace {
constexpr Integer kOptions = 3;
}

frmChooseServer::frmChooseServer(const Text& production, const Text& test) : Form(u"frmChooseServer") {
    Caption(u"Choose Server Location");
    BorderStyle(forms::vbFixedDialog);
    MinButton(false);
    MaxButton(false);
    ShowInTaskbar(false);
    StartUpPosition(forms::vbStartUpScreen);
    Width(4800);
    Height(2250);
    const Text captions[kOptions] = {production, test, servers::kLocalPortal};
    for (Integer i = 0; i < kOptions; ++i) {
        auto& option = add<forms::OptionButton>(u"optServer", nullptr, i);
        option.Move(240, 180 + 360 * i, 4200, 300);
        option.Caption(captions[i]);
    }
    static_cast<forms::OptionButton&>(control(u"optServer", 0)).Value(true);
    auto& ok = add<forms::CommandButton>(u"Command1");
    ok.Move(3240, 1320, 1200, 375);
    ok.Caption(u"&OK");
    ok.Default(true);
}

void frmChooseServer::Control_Click(forms::Control& sender) {
    if (sender.Name() == u"Command1") Hide();
}

Text frmChooseServer::Server() const {
    for (Integer i = 0; i < kOptions; ++i) {
        const auto& option = static_cast<const forms::OptionButton&>(control(u"optServer", i));
        if (option.Value()) return option.Caption();
    }
    return {};
}

}  // namespace JUX
