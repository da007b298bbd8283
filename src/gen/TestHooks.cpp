#include "src/gen/core/TestHooks.h"

#include "platform/forms/lists/ListBox.h"
#include "platform/win/windows/Window.h"
#include "src/gen/core/modGeneric.h"
#include "src/gen/files/DllRegistration.h"
#include "src/gen/ports/SharedObjects.h"
#include "src/gen/ui/UiForms.h"
#include "src/gen/ui/interaction/frmHTML.h"
#include "src/gen/ui/windows/frmControlContainer.h"
#include "vlkGen/kefGeneric.h"
#include "vlkGen/kefSystem.h"
#include "vlkGen/kefUserInteraction.h"

namespace vlkGen::testhooks {

using platform::Text;

bool started() { return gen().started; }
Text specialChars() { return gen().specialChars; }
Text numberChars(bool withBlank) { return withBlank ? gen().numberCharsBlank : gen().numberChars; }
Text decimalSeparator() { return gen().decimalSeparator; }
Text groupingSeparator() { return gen().groupingSeparator; }
Text dateSeparator() { return gen().dateSeparator; }
double sine(int index) { return gen().sine.at(static_cast<size_t>(index)); }
double cosine(int index) { return gen().cosine.at(static_cast<size_t>(index)); }
bool bypassPrintFix() { return gen().BypassPrintFix; }
bool noHooks() { return gen().NoHooks; }

ColorSchemes colorSchemes() {
    auto list = [](const ColorScheme& s) {
        return std::vector<platform::Long>{s.BackColorFoc,         s.BackColorTxt,
                                           s.BackColorFocTxt,      s.BackColorNoTxtNoFoc,
                                           s.BackColorFocError,    s.BackColorTxtError,
                                           s.BackColorFocTxtError, s.BackColorNoTxtNoFocError,
                                           s.BorderColorNormal,    s.BorderColorActive,
                                           s.TextColorNormal,      s.TextColorMouseOver,
                                           s.TextColorActive,      s.TextColorActiveMouseOver};
    };
    GenModule& m = gen();
    return {list(m.defaultColors), list(m.buttonColors), list(m.tabColors)};
}

Text languageProgID() { return LanguageProgID(); }
std::vector<Text> releaseOrder() { return gen().releaseOrder; }

int sharedInstanceCount() {
    const SharedObjects& s = shared();
    int n = 0;
    for (bool held : {bool(s.Registry), bool(s.Debug), bool(s.ESC), bool(s.Files), bool(s.Generic), bool(s.Window),
                      bool(s.System), bool(s.Struc), bool(s.Crypt), bool(s.UserInteraction), bool(s.Control),
                      bool(s.Creator), bool(uiForms().ControlContainer), bool(s.Global)}) {
        n += held ? 1 : 0;
    }
    return n;
}

bool htmlWindowExists() { return uiForms().HTML != nullptr; }
Text htmlWindowCaption() { return uiForms().HTML ? uiForms().HTML->Caption() : Text(); }
Text htmlWindowText() { return uiForms().HTML ? uiForms().HTML->HTML() : Text(); }
bool htmlWindowShown() {
    return uiForms().HTML && uiForms().HTML->Loaded() && platform::win::IsWindowVisible(uiForms().HTML->hWnd());
}
unsigned containerWindow() { return uiForms().ControlContainer ? uiForms().ControlContainer->hWnd() : 0; }
bool containerExists() { return uiForms().ControlContainer != nullptr; }
platform::Long safeUBound(const platform::Variant& array, platform::Long dimension) {
    return SafeUBound(array, dimension);
}
Text hexToText(const Text& hex) { return HexToText(hex); }
bool callDllRegistration(const Text& library, bool unregister) { return CallDllRegistration(library, unregister); }
std::shared_ptr<kefSystem> sharedSystem() { return shared().System; }
platform::ObjectRef containerList() {
    return uiForms().ControlContainer ? uiForms().ControlContainer->lstTemp() : nullptr;
}
void setSystemFacts(std::function<detail::SystemFacts()> source) { detail::setSystemFactsSource(std::move(source)); }
void playBeepSequence(const Text& beeps) { PlayBeepSequence(beeps); }
std::shared_ptr<kefGeneric> sharedGeneric() { return shared().Generic; }
std::shared_ptr<kefUserInteraction> sharedUserInteraction() { return shared().UserInteraction; }

}  // namespace vlkGen::testhooks
