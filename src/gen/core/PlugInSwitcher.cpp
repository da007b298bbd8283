// The plug-in part of kefGeneric: switching a host between its plug-ins and
// moving a plug-in's toolbar.
#include "platform/base/conversion/Conversions.h"
#include "platform/base/text/Strings.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Factory.h"
#include "platform/win/windows/Window.h"
#include "src/gen/core/modGeneric.h"
#include "src/gen/ports/Language.h"
#include "src/gen/ports/SharedObjects.h"
#include "vlkGen/kefGeneric.h"
#include "vlkGen/kefUserInteraction.h"

namespace vlkGen {

using namespace platform;
using com::invoke;
using com::VbGet;
using com::VbLet;
using com::VbMethod;

namespace {

// The object behind an interface reference, for late-bound calls and for
// handing it on as a Variant.
ObjectRef objectOf(const std::shared_ptr<IStdPlugIn>& plugIn) {
    return std::dynamic_pointer_cast<com::Object>(plugIn);
}

win::HWND hwndOf(const ObjectRef& object) {
    if (auto plugIn = std::dynamic_pointer_cast<IStdPlugIn>(object)) {
        return static_cast<win::HWND>(plugIn->hWnd());
    }
    return static_cast<win::HWND>(invoke(object, u"hWnd", VbGet).toLong());
}

// Runs one step of a procedure whose errors may be ignored: an ignored
// error skips the rest of that step only.
template <class F>
void step(bool ignoreErrors, F&& body) {
    if (!ignoreErrors) {
        body();
        return;
    }
    try {
        body();
    } catch (const Error&) {
    }
}

bool isNumericText(const Text& text) { return IsNumeric(Variant(text)); }

// The plug-in number in a numeric selection: "," and "." both mark the
// decimals, halves round to even, and the runtime's conversion reads the
// rest ("&H1" is 1) with its errors (13 not a number, 6 beyond Long).
Long selectedIndex(const Text& text) {
    Locale point = locale();
    point.decimalSeparator = u'.';
    point.groupingSeparator = u'.';  // the same as the decimals: no grouping
    return CLng(textToDouble(Replace(text, u",", u"."), point));
}

}  // namespace

bool kefGeneric::RegisterPlugIn(Text&) { return false; }

void kefGeneric::pluginSwap(ObjectRef& pWindow, Text& pObjectTypeOrNumber, std::vector<PlugInArray>& pPlugIn,
                            std::shared_ptr<kefPlugInRec>& pRecObj, std::shared_ptr<kefPlugInRec>& pSndObj,
                            Long& pActivePlugIn, ObjectRef pTitleDestination, Text pConfiguration) {
    ObjectRef titleBox = std::move(pTitleDestination);
    bool ignoreErrors = true;

    step(ignoreErrors, [&] { SharedLanguage(); });

    if (pActivePlugIn >= 0 && static_cast<size_t>(pActivePlugIn) < pPlugIn.size()) {
        PlugInArray& running = pPlugIn[static_cast<size_t>(pActivePlugIn)];
        step(ignoreErrors, [&] {
            if (running.LibClass) {
                Variant plugIn(objectOf(running.Class));
                invoke(running.LibClass, u"Remove", VbMethod, Args(&plugIn, 1));
                running.Class = com::queryInterface<IStdPlugIn>(plugIn.toObject());
            }
        });
        step(ignoreErrors, [&] {
            Long action = ReInsert;
            pluginToolBar(running.Class, action);
        });
        step(ignoreErrors, [&] {
            if (!running.Class) {
                raise(err::ObjectVariableNotSet);
            }
            running.Class->DeActivate();
        });
    }
    pActivePlugIn = -1;
    if (pObjectTypeOrNumber.empty()) {
        return;
    }

    if (isNumericText(pObjectTypeOrNumber)) {
        pActivePlugIn = selectedIndex(pObjectTypeOrNumber);
    } else {
        Text wanted = LCase(pObjectTypeOrNumber);
        for (size_t i = 0; i < pPlugIn.size(); ++i) {
            if (LCase(pPlugIn[i].Command) == wanted) {
                pActivePlugIn = static_cast<Long>(i);
                break;
            }
        }
    }
    // An index outside the list names no plug-in.
    if (pActivePlugIn < 0 || static_cast<size_t>(pActivePlugIn) >= pPlugIn.size()) {
        pActivePlugIn = -1;
        return;
    }

    PlugInArray& entry = pPlugIn[static_cast<size_t>(pActivePlugIn)];
    if (!entry.LibClass) {
        Long creationError = 0;
        try {
            entry.LibClass = com::CreateObject(entry.LibName + u".kefPlugIn");
        } catch (const Error& e) {
            creationError = e.number();
        }
        // From a fresh factory on, failures reach the caller.
        ignoreErrors = false;
        if (!entry.LibClass || creationError == err::CantCreateObject) {
            auto user = UserInteractionOrNew();
            Text title;
            try {
                title = LanguageText(3567);
            } catch (const Error&) {
                // Without a language library the message still shows.
            }
            user->MessageBox(u"problem creating plugin", msgWarning, title, 15, false, u"[-none-]", Text(),
                             LookupGenericHWnd(u"MainWindow"), Text());
            entry.LibClass.reset();
            pActivePlugIn = -1;
            return;
        }
    }

    step(ignoreErrors, [&] {
        if (entry.Class) {
            return;
        }
        Text type = entry.Command;
        while (!type.empty() && type.back() >= u'0' && type.back() <= u'9') {
            type.pop_back();
        }
        Variant args[] = {Variant(pWindow),
                          Variant(entry.Window),
                          Variant(ObjectRef()),
                          Variant(type),
                          Variant(ObjectRef(pRecObj)),
                          Variant(ObjectRef(pSndObj)),
                          Variant(titleBox)};
        invoke(entry.LibClass, u"Setup", VbMethod, Args(args));
        entry.Window = args[1].isObject() ? args[1].toObject() : ObjectRef();
        entry.Class = com::queryInterface<IStdPlugIn>(args[2].isObject() ? args[2].toObject() : ObjectRef());
        pRecObj = com::queryInterface<kefPlugInRec>(args[4].isObject() ? args[4].toObject() : ObjectRef());
        pSndObj = com::queryInterface<kefPlugInRec>(args[5].isObject() ? args[5].toObject() : ObjectRef());
    });
    if (!entry.Class) {
        pActivePlugIn = -1;
        return;
    }

    step(ignoreErrors, [&] {
        entry.Class->INIT(pConfiguration);
        entry.Class->Activate();
    });

    step(ignoreErrors, [&] {
        ObjectRef title = entry.Class->TitleWnd();
        if (!titleBox) {
            titleBox = invoke(pWindow, u"picTitle", VbGet).toObject();
        }
        invoke(title, u"Visible", VbLet, {Variant(false)});
        win::SetParent(hwndOf(title), hwndOf(titleBox));
        invoke(title, u"Move", VbMethod, {Variant(Long(0)), Variant(Long(30))});
        invoke(title, u"Visible", VbLet, {Variant(true)});
        invoke(title, u"ZOrder", VbMethod);
    });
}

void kefGeneric::pluginToolBar(std::shared_ptr<IStdPlugIn>& pPlugInWindow, Long& pAction, ObjectRef* pDestination) {
    ObjectRef local;
    ObjectRef& destination = pDestination ? *pDestination : local;
    try {
        if (pAction == ReInsert) {
            destination = objectOf(pPlugInWindow);
        }
        if (!pPlugInWindow) {
            raise(err::ObjectVariableNotSet);
        }
        win::SetParent(hwndOf(pPlugInWindow->ToolBar()), hwndOf(destination));
    } catch (const Error&) {
        return;
    }
    bool extract = pAction == Extract;
    pPlugInWindow->ToolBarExtracted(extract);
    if (ObjectRef container = pPlugInWindow->ToolBarContainer()) {
        invoke(container, u"Visible", VbLet, {Variant(!extract)});
    }
}

}  // namespace vlkGen
