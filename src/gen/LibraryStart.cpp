// The library's start and end: the shared objects of every family made and
// released in the library's fixed order. They stand at the library's top,
// above the families they make; the core declares them (modGeneric.h) and
// calls them when its global object or factory asks. The shared objects go
// to the ports, where every family reaches them.
#include "platform/base/text/Strings.h"
#include "src/gen/core/modGeneric.h"
#include "src/gen/ports/SharedObjects.h"
#include "src/gen/printing/modules/TextOutline.h"
#include "src/gen/registry/LibrarySettings.h"
#include "src/gen/ui/UiForms.h"
#include "src/gen/ui/interaction/frmHTML.h"
#include "src/gen/ui/windows/frmControlContainer.h"
#include "src/gen/values/CharacterSets.h"
#include "vlkGen/kefControl.h"
#include "vlkGen/kefCreator.h"
#include "vlkGen/kefCrypt.h"
#include "vlkGen/kefDebug.h"
#include "vlkGen/kefESC.h"
#include "vlkGen/kefFiles.h"
#include "vlkGen/kefGeneric.h"
#include "vlkGen/kefGlobal.h"
#include "vlkGen/kefRegistry.h"
#include "vlkGen/kefSystem.h"
#include "vlkGen/kefUserInteraction.h"
#include "vlkGen/kefWindow.h"
#include "vlkGen/zofStruc.h"

namespace vlkGen {

using namespace platform;

void CreateSingletons() {
    SharedObjects& s = shared();
    s.Registry = std::make_shared<kefRegistry>();
    s.Debug = std::make_shared<kefDebug>();
    s.ESC = std::make_shared<kefESC>();
    s.Files = std::make_shared<kefFiles>();
    s.Generic = std::make_shared<kefGeneric>();
    s.Window = std::make_shared<kefWindow>();
    s.System = std::make_shared<kefSystem>();
    s.Struc = std::make_shared<zofStruc>();
    s.Crypt = std::make_shared<kefCrypt>();
    s.UserInteraction = std::make_shared<kefUserInteraction>();
    s.Control = std::make_shared<kefControl>();
    s.Creator = std::make_shared<kefCreator>();
    uiForms().ControlContainer = std::make_shared<frmControlContainer>();
    s.Global = std::make_shared<kefGlobal>();
}

void InitLibrary() {
    GenModule& m = gen();
    if (m.started) {
        return;
    }
    // Set first, so that the objects created below find the start done.
    m.started = true;

    // Common controls are window classes of the window core; the field and
    // record separators are constants of this port.
    InitCurrencyTable();
    InitDefaultColours();
    CreateSingletons();
    if (m.decimalSeparator.empty()) {
        SetSeparatorChars(u",", u" ", u".");
    }
    m.numberChars = Text(NumberChars);
    m.numberCharsBlank = m.numberChars + u" ";
    m.specialChars = SpecialCharacters();

    m.genericHWndCreated = true;
    m.BypassPrintFix = ReadSettingBool(u"BypassPrintFix", false);
    m.NoHooks = ReadSettingBool(u"NoHooks", false);
    detail::FillHalfDegreeTables(m.sine, m.cosine);
}

void TerminateLibrary() {
    GenModule& m = gen();
    SharedObjects& s = shared();
    UiForms& forms = uiForms();
    m.terminationFlag = true;
    try {
        if (forms.HTML) {
            forms.HTML->Finish = true;
            forms.HTML->Unload();
        }
    } catch (...) {
    }
    forms.HTML.reset();
    try {
        if (s.UserInteraction) s.UserInteraction->CloseCollectingWindow();
    } catch (...) {
    }
    try {
        if (forms.ControlContainer) {
            forms.ControlContainer->Unload();
        }
    } catch (...) {
    }
    forms.ControlContainer.reset();
    m.terminating = true;

    // The release order is fixed; it is not the reverse of the creation.
    TerminateObject(s.System);
    TerminateObject(s.Registry);
    TerminateObject(s.Struc);
    TerminateObject(s.Window);
    TerminateObject(s.Crypt);
    TerminateObject(s.Generic);
    TerminateObject(s.ESC);
    TerminateObject(s.Debug);
    TerminateObject(s.UserInteraction);
    TerminateObject(s.Files);
    TerminateObject(s.Control);
    TerminateObject(s.Global);
    s.Creator.reset();
}

}  // namespace vlkGen
