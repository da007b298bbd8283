#include "vlkCellEd/kefPlugIn.h"

#include "platform/base/text/Strings.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Factory.h"
#include "platform/win/messages/Input.h"
#include "platform/win/messages/Message.h"
#include "platform/win/windows/Window.h"
#include "src/celleditor/model/HostedPlugIn.h"
#include "src/celleditor/model/kefCellEdModule.h"
#include "src/common/Operation.h"
#include "src/common/kefConstEnums.h"
#include "src/gen/registry/vlkRegistry.h"
#include "vlkGen/PlugIn.h"
#include "vlkGen/kefCreator.h"
#include "vlkGen/kefCrypt.h"
#include "vlkGen/kefFiles.h"
#include "vlkGen/kefGeneric.h"
#include "vlkGen/kefGlobal.h"
#include "vlkGen/kefUserInteraction.h"
#include "vlkGen/kefWindow.h"
#include "vlkGen/zofStruc.h"

namespace vlkCellEd {

using namespace platform;
using com::invoke;
using com::VbGet;
using com::VbLet;
using com::VbMethod;
using vlk::common::Operation;
using vlkGen::IStdPlugIn;
using vlkGen::kefPlugInRec;

namespace {

// The library's plug-ins: the type a host names (lower case), the class
// and how it is made (0 a control added to the host's window, 2 a plain
// object).
struct PlugInRow {
    TextView type;
    TextView className;
    Long kind;
};
constexpr PlugInRow PlugInTable[] = {
    {u"celleditor", u"ctlCellEdit", 0},
    {u"celldialog", u"kefCellDlg", 2},
};

// The row of that type; of two equal types the later one.
const PlugInRow* rowOf(const Text& type) {
    Text wanted = LCase(type);
    const PlugInRow* found = nullptr;
    for (const PlugInRow& row : PlugInTable) {
        if (row.type == wanted) {
            found = &row;
        }
    }
    return found;
}

bool hasMember(const ObjectRef& object, TextView name) {
    const com::DispatchTable* table = object ? object->dispatchTable() : nullptr;
    return table && table->find(name, VbGet);
}

win::HWND hwndOf(const ObjectRef& window) { return static_cast<win::HWND>(invoke(window, u"hWnd", VbGet).toLong()); }

ObjectRef objectArg(const Variant& v) { return v.isObject() ? v.toObject() : ObjectRef(); }

// "Resume next": a statement whose error is of no interest.
template <class F>
void ignoringErrors(F&& statement) {
    try {
        statement();
    } catch (const Error&) {
    }
}

template <class T>
void obtainShared(std::shared_ptr<T>& slot, Long kind) {
    if (!slot) {
        slot = com::queryInterface<T>(GenCreator()->GetNewObject(kind));
    }
}

}  // namespace

__kefPlugIn::~__kefPlugIn() = default;

kefPlugIn::kefPlugIn() {
    Operation op{ClassName, u"Class_Initialize", [this] { events_.raise(&__kefPlugIn::PleaseTerminate); }};
    StartLibrary();
    CellEdLibrary& lib = library();
    ++lib.factoryCount;
    op.step([&] { obtainShared(lib.Struc, vlkGen::OTA_STRUC); });
    op.step([&] { obtainShared(lib.Generic, vlkGen::OTA_GEN); });
    op.step([&] {
        // Written back as false when missing, so the switch is visible.
        bool serverSide = GenRegistry()->ValueBoolean(u"ServerSideFileSystem", false, vlk::kStdKeyPath,
                                                      vlk::VLKREGISTRYWRITEBACK::WriteBack |
                                                          vlk::VLKREGISTRYWRITEBACK::WriteStdValue);
        if (lib.Files) {
            return;
        }
        if (serverSide) {
            lib.Files = com::queryInterface<vlkGen::IkefFiles>(com::CreateObject(u"vlkData.vlkFileByDB"));
        } else {
            obtainShared(lib.Files, vlkGen::OTA_FILE);
        }
    });
    op.step([&] { obtainShared(lib.UserInteraction, vlkGen::OTA_USR); });
    op.step([&] { obtainShared(lib.Window, vlkGen::OTA_WND); });
    op.step([&] { obtainShared(lib.Crypt, vlkGen::OTA_CRYPT); });
    op.step([&] {
        if (!lib.Generic) {
            raise(err::ObjectVariableNotSet);
        }
        lib.Generic->InitDefaultCurrencies(u"EUR", u"EUR", 1, false);
    });
}

kefPlugIn::~kefPlugIn() {
    CellEdLibrary& lib = library();
    if (--lib.factoryCount > 0) {
        return;
    }
    // The host reference stays with the library.
    lib.Struc.reset();
    lib.Generic.reset();
    lib.Files.reset();
    lib.UserInteraction.reset();
    lib.Window.reset();
    lib.Crypt.reset();
}

Text kefPlugIn::LibVersion() { return LibraryVersionText(); }

Text kefPlugIn::ObjectName(const Text& pObjType) {
    const PlugInRow* row = rowOf(pObjType);
    return row ? Text(row->className) : Text();
}

Long kefPlugIn::PlugInType(const Text& pObjType) {
    const PlugInRow* row = rowOf(pObjType);
    return row ? row->kind : 0;
}

void kefPlugIn::move(const ObjectRef& pControl, Long pX, bool /*pStandalone*/, Long pY, Long pDX, Long pDY) {
    Operation op{ClassName, u"move", [this] { events_.raise(&__kefPlugIn::PleaseTerminate); }};
    op.step([&] {
        const double tx = win::TwipsPerPixelX();
        const double ty = win::TwipsPerPixelY();
        invoke(pControl, u"Move", VbMethod, {Variant(pX * tx), Variant(pY * ty), Variant(pDX * tx), Variant(pDY * ty)});
    });
}

Text kefPlugIn::SetUp(const ObjectRef& pMainWindow, ObjectRef& bkPlugInWindow,
                      std::shared_ptr<IStdPlugIn>& bkPlugInClass, const Text& pObjType,
                      const std::shared_ptr<kefPlugInRec>& pRecieverObject, const ObjectRef& /*pSenderObject*/,
                      ObjectRef& pTitleDestination) {
    Text result;
    Operation op{ClassName, u"SetUp", [this] { events_.raise(&__kefPlugIn::PleaseTerminate); }};
    CellEdLibrary& lib = library();

    // A permission that cannot be asked counts as refused.
    bool permitted = false;
    op.step([&] {
        if (!pRecieverObject) {
            raise(err::ObjectVariableNotSet);
        }
        Text action = u"create " + pObjType;
        permitted = pRecieverObject->Permission(action);
    });
    if (!permitted) {
        return result;
    }

    Text name;
    op.step([&] {
        name = u"o" + Replace(Replace(Replace(GenGlobal()->NewGUID(), u"-", u""), u"}", u""), u"{", u"");
    });
    if (lib.host.expired() && pRecieverObject) {
        lib.host = pRecieverObject;
    }
    const Text progId = u"vlkCellEd." + ObjectName(pObjType);

    op.step([&] {
        if (!pMainWindow) {
            bkPlugInWindow = com::CreateObject(progId);
            return;
        }
        // A form adds to its Controls; anything else is taken for a
        // controls collection itself.
        ObjectRef controls = hasMember(pMainWindow, u"Controls") ? invoke(pMainWindow, u"Controls", VbGet).toObject()
                                                                 : pMainWindow;
        // The new control's initialisation already asks its host.
        struct SettingUp {
            std::weak_ptr<kefPlugInRec> before;
            explicit SettingUp(const std::shared_ptr<kefPlugInRec>& receiver) : before(library().settingUp) {
                library().settingUp = receiver;
            }
            ~SettingUp() { library().settingUp = before; }
        } settingUp{pRecieverObject};
        bkPlugInWindow = invoke(controls, u"Add", VbMethod, {Variant(progId), Variant(name)}).toObject();
        // The new control initialises.
        win::DoEvents();
        if (bkPlugInWindow) {
            result = name;
        }
    });

    op.step([&] {
        if (!bkPlugInWindow) {
            return;
        }
        // A control's extender hands out the control's own object.
        ObjectRef plugIn = hasMember(bkPlugInWindow, u"Object") ? invoke(bkPlugInWindow, u"Object", VbGet).toObject()
                                                                : bkPlugInWindow;
        bkPlugInClass = com::queryInterface<IStdPlugIn>(plugIn);
        if (auto hosted = std::dynamic_pointer_cast<HostedPlugIn>(bkPlugInClass)) {
            hosted->setHost(pRecieverObject);
        }
    });

    ObjectRef title;
    op.step([&] {
        if (bkPlugInClass) {
            title = bkPlugInClass->TitleWnd();
        }
    });
    if (title) {
        op.step([&] {
            if (!pTitleDestination) {
                pTitleDestination = invoke(pMainWindow, u"picTitle", VbGet).toObject();
            }
        });
        op.step([&] { win::SetParent(hwndOf(title), hwndOf(pTitleDestination)); });
        op.step([&] { invoke(title, u"Move", VbMethod, {Variant(Long(0)), Variant(Long(0))}); });
        op.step([&] { invoke(title, u"ZOrder", VbMethod); });
    }

    op.step([&] {
        // The host the new plug-in talks to.
        std::shared_ptr<kefPlugInRec> host = pRecieverObject ? pRecieverObject : lib.host.lock();
        if (host) {
            Text profile;
            host->AskForProfile(profile);
            lib.profile = profile;
        }
    });
    return result;
}

void kefPlugIn::Remove(const std::shared_ptr<IStdPlugIn>& pPlugInWindow) {
    if (!pPlugInWindow) {
        return;
    }
    ignoringErrors([&] { pPlugInWindow->Visible(false); });

    ObjectRef container;
    ignoringErrors([&] { container = pPlugInWindow->TitleContainer(); });
    ignoringErrors([&] { win::SetParent(hwndOf(container), static_cast<win::HWND>(pPlugInWindow->hWnd())); });
    ignoringErrors([&] { invoke(container, u"Visible", VbLet, {Variant(false)}); });

    ObjectRef title;
    ignoringErrors([&] { title = pPlugInWindow->TitleWnd(); });
    // As with "resume next", a comparison that fails lets the statements run.
    bool separate = true;
    ignoringErrors([&] { separate = hwndOf(title) != hwndOf(container); });
    if (separate) {
        ignoringErrors([&] { win::SetParent(hwndOf(title), hwndOf(container)); });
        ignoringErrors([&] { invoke(title, u"Visible", VbLet, {Variant(false)}); });
    }
}

const com::DispatchTable* kefPlugIn::dispatchTable() const noexcept {
    using namespace platform::com;
    using C = kefPlugIn;
    static const DispatchTable table = dispatchTableOf<C>(ClassName, {
        {u"Creator", VbGet, [](C& c) { return c.Creator(); }},
        {u"Creator", VbLet, [](C& c, Args a) { c.Creator(a[0].toObject()); }, 1},
        {u"Creator", VbSet, [](C& c, Args a) { c.Creator(a[0].toObject()); }, 1},
        {u"LibVersion", VbGet, [](C& c) { return c.LibVersion(); }},
        {u"ObjectName", VbMethod, [](C& c, Args a) { return c.ObjectName(a[0].toText()); }, 1},
        {u"move", VbMethod, [](C& c, Args a) {
             c.move(objectArg(a[0]), a[1].toLong(), a[2].toBool(), a[3].toLong(), a[4].toLong(), a[5].toLong());
         }, 6},
        {u"PlugInType", VbMethod, [](C& c, Args a) { return c.PlugInType(a[0].toText()); }, 1},
        {u"Register", VbMethod, [](C& c) { c.Register(); }},
        {u"SetUp", VbMethod, [](C& c, Args a) {
             ObjectRef window = objectArg(a[1]);
             auto plugIn = com::queryInterface<IStdPlugIn>(objectArg(a[2]));
             auto receiver = com::queryInterface<kefPlugInRec>(objectArg(a[4]));
             ObjectRef title = objectArg(a[6]);
             Text name = c.SetUp(objectArg(a[0]), window, plugIn, a[3].toText(), receiver, objectArg(a[5]), title);
             a[1] = Variant(window);
             a[2] = Variant(std::dynamic_pointer_cast<com::Object>(plugIn));
             a[6] = Variant(title);
             return name;
         }, 7},
        {u"Remove", VbMethod, [](C& c, Args a) { c.Remove(com::queryInterface<IStdPlugIn>(objectArg(a[0]))); }, 1},
        {u"Terminate", VbMethod, [](C& c) { c.Terminate(); }},
    });
    return &table;
}

}  // namespace vlkCellEd
