#include "vlkGen/kefCreator.h"

#include "platform/base/text/Strings.h"
#include "platform/win/Constants.h"
#include "platform/win/dialogs/Dialogs.h"
#include "src/gen/core/modGeneric.h"
#include "src/gen/ports/SharedObjects.h"
#include "src/gen/ui/UiForms.h"
#include "src/gen/ui/interaction/frmHTML.h"
#include "vlkGen/kefControl.h"
#include "vlkGen/kefCoolBar.h"
#include "vlkGen/kefCrypt.h"
#include "vlkGen/kefDebug.h"
#include "vlkGen/kefESC.h"
#include "vlkGen/kefFiles.h"
#include "vlkGen/kefGeneric.h"
#include "vlkGen/kefMenu.h"
#include "vlkGen/kefPrinter.h"
#include "vlkGen/kefRegistry.h"
#include "vlkGen/kefSplitterPic.h"
#include "vlkGen/kefSystem.h"
#include "vlkGen/kefUserInteraction.h"
#include "vlkGen/kefVirtualControls.h"
#include "vlkGen/kefWindow.h"
#include "vlkGen/zofStruc.h"

namespace vlkGen {

using namespace platform;

kefCreator::kefCreator() { InitLibrary(); }
kefCreator::~kefCreator() = default;

ObjectRef kefCreator::GetNewObject(Long& pOTA) {
    switch (pOTA) {
        case OTA_GEN: return std::make_shared<kefGeneric>();
        case OTA_SYS: return std::make_shared<kefSystem>();
        case OTA_STRUC: return std::make_shared<zofStruc>();
        case OTA_USR: {
            auto user = std::make_shared<kefUserInteraction>();
            if (!uiForms().HTML) {
                uiForms().HTML = std::make_shared<frmHTML>();
            }
            return user;
        }
        case OTA_WND: return std::make_shared<kefWindow>();
        case OTA_PRT: return std::make_shared<kefPrinter>();
        case OTA_CRYPT: return std::make_shared<kefCrypt>();
        case OTA_FILE: return std::make_shared<kefFiles>();
        case OTA_REG: return std::make_shared<kefRegistry>();
        case OTA_ESC: return shared().ESC;
        case OTA_DBG: return shared().Debug;
        case OTA_COOLBAR: return std::make_shared<kefCoolBar>();
        case OTA_VCONT: return std::make_shared<kefVirtualControls>();
        case OTA_CONTSTYL: return shared().Control;
        case OTA_SPLITTER: return std::make_shared<kefSplitterPic>();
        case OTA_MENU: return std::make_shared<kefMenu>();
        default: return {};
    }
}

void kefCreator::InstallExceptionHandler() {
    win::MessageBox(0, u"installation of ExceptionFilters not supported", Text(), win::MB_OK);
}

void kefCreator::Instance(Long& potaActivateFlags, ObjectRef* /*o*/) {
    try {
        if ((potaActivateFlags & (OTA_REG | OTA_ERR)) != 0 && !shared().Registry) {
            Long kind = OTA_REG;
            shared().Registry = std::static_pointer_cast<kefRegistry>(GetNewObject(kind));
        }
    } catch (...) {
    }
}

Text kefCreator::LibVersion() {
    return T(std::to_string(VersionMajor) + "." + std::to_string(VersionMinor) + "." + std::to_string(VersionRevision));
}

void kefCreator::Terminate() {}

Text kefCreator::TestThis(Text& pa) {
    if (LCase(pa) == u"error") {
        raise(err::DivisionByZero, Text(ClassName));
    }
    return u"8234589159436";
}

const com::DispatchTable* kefCreator::dispatchTable() const noexcept {
    using namespace platform::com;
    using C = kefCreator;
    static const DispatchTable table = dispatchTableOf<C>(
        ClassName, {
                       {u"Creator", VbGet, [](C& c) { return c.Creator(); }},
                       {u"Creator", VbLet, [](C& c, Args a) { c.Creator(a[0].toText()); }, 1},
                       {u"GetNewObject", VbMethod,
                        [](C& c, Args a) {
                            Long kind = a[0].toLong();
                            return c.GetNewObject(kind);
                        },
                        1},
                       {u"InstallExceptionHandler", VbMethod, [](C& c) { c.InstallExceptionHandler(); }},
                       {u"Instance",
                        VbMethod,
                        [](C& c, Args a) {
                            Long flags = a[0].toLong();
                            c.Instance(flags);
                        },
                        1,
                        {Variant::missing()}},
                       {u"LibVersion", VbMethod, [](C& c) { return c.LibVersion(); }},
                       {u"Terminate", VbMethod, [](C& c) { c.Terminate(); }},
                       {u"TestThis", VbMethod,
                        [](C& c, Args a) {
                            Text pa = a[0].toText();
                            return c.TestThis(pa);
                        },
                        1},
                   });
    return &table;
}

}  // namespace vlkGen
