#include "vlkGen/kefControl.h"

#include <optional>

#include "platform/base/conversion/Conversions.h"
#include "platform/base/conversion/DateTime.h"
#include "platform/base/text/Strings.h"
#include "platform/com/ThreadModule.h"
#include "platform/win/Constants.h"
#include "platform/win/messages/Input.h"
#include "platform/win/messages/Message.h"
#include "platform/win/windows/Window.h"
#include "src/common/kefConstEnums.h"
#include "src/gen/core/modGeneric.h"
#include "src/gen/ui/LateBound.h"
#include "src/gen/ui/UiForms.h"
#include "src/gen/ui/controls/ContClassModul.h"
#include "src/gen/ui/controls/ControlTable.h"
#include "src/gen/ui/interaction/frmMark.h"
#include "src/gen/ui/windows/Subclassing.h"
#include "src/gen/ui/windows/WindowObjects.h"
#include "src/gen/ui/windows/frmControlContainer.h"
#include "src/gen/values/Printf.h"
#include "vlkGen/kefUserInteraction.h"

namespace vlkGen {

using namespace platform::win;
using platform::Variant;
using namespace detail;

namespace {

void setEntryProperties(HWND window, Long entry, const platform::ObjectRef& control) {
    attempt([&] { SetProp(window, WindowPropertyName(u"I", window), entry); });
    attempt([&] { SetWindowObjectProperty(window, u"O", control); });
}
void removeEntryProperties(HWND window) {
    attempt([&] { RemoveProp(window, WindowPropertyName(u"I", window)); });
    attempt([&] { SetWindowObjectProperty(window, u"O", {}); });
}

void attach(HWND window, Long message) {
    attempt([&] { AttachWindowMessage(ControlSubclassClient(), window, message); });
}
void detach(HWND window, Long message) {
    attempt([&] { DetachWindowMessage(ControlSubclassClient(), window, message); });
}

void translateControlCaption(const platform::ObjectRef& control) {
    const Text type = ControlTypeName(control);
    for (const char16_t* kind : {u"CheckBox", u"Label", u"Frame", u"CommandButton", u"OptionButton", u"Menu"}) {
        if (type == kind) {
            letMember(control, u"Caption", vlk::common::TranslateStr(getMember(control, u"Caption").toText()));
            return;
        }
    }
}

// The screen rectangle of a help name's control, or of an element of it
// ("name:element") when the control is a tab strip or carries a button bar.
std::optional<RECT> elementScreenRect(const Text& name) {
    const Long colon = platform::InStr(name, u":");
    const Text helpName = colon > 0 ? platform::Left(name, colon - 1) : name;
    const Text element = colon > 0 ? platform::Mid(name, colon + 1) : Text();
    const auto& table = ControlTable();
    for (const ControlEntry& e : table) {
        // A record that no longer has a window is nothing to point at.
        if (e.Window == 0 || platform::LCase(e.HelpName) != platform::LCase(helpName)) continue;
        RECT r{};
        GetWindowRect(e.Window, &r);
        platform::ObjectRef control = ControlOfWindow(e.Window);
        platform::ObjectRef owner;
        if (platform::LCase(ControlTypeName(control)) == u"keftab") {
            owner = control;
        } else if (ControlTypeName(control) == u"PictureBox") {
            owner = ObjectFromWindowProperty(e.Window, u"kefCoolBar");
        }
        if (owner) {
            Variant args[] = {Variant(element), Variant(Long(0)), Variant(Long(0)), Variant(Long(0)), Variant(Long(0))};
            platform::com::invoke(owner, u"SetElementRECT", platform::com::VbMethod, args);
            const RECT inner{args[1].toLong(), args[2].toLong(), args[3].toLong(), args[4].toLong()};
            r = vlk::common::mRECTOffset(inner, r.left, r.top);
        }
        return r;
    }
    return std::nullopt;
}

void hideMark() {
    if (frmMark* mark = ExistingMarkForm(); mark && mark->loaded()) mark->Hide();
}

POINT markStart(const platform::ObjectRef* fromObject, const Text* fromName, const RECT& target) {
    if (fromObject && *fromObject) {
        const Long perPixelX = TwipsPerPixelX(), perPixelY = TwipsPerPixelY();
        const Long left = platform::CLng(getMember(*fromObject, u"Left"));
        const Long top = platform::CLng(getMember(*fromObject, u"Top"));
        return POINT{perPixelX ? left / perPixelX : 0, perPixelY ? top / perPixelY : 0};
    }
    if (fromName && !fromName->empty()) {
        if (auto r = elementScreenRect(*fromName)) return POINT{r->left, r->top};
    }
    POINT cursor{};
    GetCursorPos(&cursor);
    return POINT{cursor.x - (target.right - target.left) / 2, cursor.y - (target.bottom - target.top) / 2};
}

void markControl(const Text& name, const platform::ObjectRef* fromObject, const Text* fromName, bool value) {
    hideMark();
    if (name.empty() || !value) return;
    const std::optional<RECT> found = elementScreenRect(name);
    if (!found) {
        ControlMessage(FormatPlaceholders(u"ControlsControlNotFoundREPLACE : [*]", std::vector<Variant>{Variant(name)}),
                       u"MarkControl", msgCritical, 5, true);
        hideMark();
        return;
    }
    const RECT target = vlk::common::mRECTExpand(*found, 10, 10);
    frmMark& mark = MarkForm();
    mark.CutRing(target);
    mark.MoveIn(markStart(fromObject, fromName, target), target);
}

}  // namespace

kefControl::kefControl() = default;

kefControl::~kefControl() {
    // Another instance may still be working on the thread's table; only
    // an instance that ends while controls are still registered cleans up.
    // At the thread's end the tables may be gone already; they are not made
    // anew for the clean-up.
    if (!platform::com::hasThreadModule("vlkGen.kefControl") ||
        !platform::com::hasThreadModule("vlkGen.kefControl.client"))
        return;
    attempt([&] {
        for (const ControlEntry& e : ControlTable())
            if (e.Window != 0) return Terminate();
    });
}

Text kefControl::ClassVersion() const { return u"0001.0000.0003.0000"; }

bool kefControl::CollectionItemExist(const ObjectRef& pCollection, const Text& pKey) {
    try {
        platform::com::invoke(pCollection, u"Item", platform::com::VbGet, {Variant(pKey)});
        return true;
    } catch (...) {
        return false;
    }
}

void kefControl::Add(const ObjectRef& pObject, Text& pInputType, bool& NoTabShift) {
    const Text type = ControlTypeName(pObject);
    if (!IsSupportedKind(type)) return;
    const HWND window = ControlWindow(pObject);
    Long index = FindEntryByWindow(window);
    if (index >= 0) {
        pInputType = EntryOf(index).InputTypeText;
    } else {
        index = TakeFreeEntry();
    }
    {
        ControlEntry& e = EntryOf(index);
        e.InputTypeText = pInputType;
        e.Window = window;
    }
    setEntryProperties(window, index, pObject);
    InputTypeOutcome outcome;
    {
        ControlEntry& e = EntryOf(index);
        ResetOptions(e);
        attempt([&] { outcome = ParseInputType(pInputType, e, NoTabShift, platform::Today()); });
    }
    NoTabShift = outcome.noTabShift;
    if (outcome.controlText) attempt([&] { letMember(pObject, u"Text", *outcome.controlText); });
    {
        ControlEntry& e = EntryOf(index);
        e.EnterMovesFocus = !NoTabShift;
        if (type == u"TextBox") attempt([&] { e.EnterMovesFocus = !(NoTabShift || getMember(pObject, u"MultiLine").toBool()); });
    }
    if (type == u"TextBox") {
        attempt([&] {
            Text text = getMember(pObject, u"Text").toText();
            Long state = 0;
            NormalizeText(text, index, pObject, state);
            letMember(pObject, u"Text", text);
        });
    }
    EntryOf(index).State = EntryRegistered;
    if (!IsHookedKind(type) || outcome.noHooks) return;

    HWND focusWindow = window;
    attempt([&] { focusWindow = FocusWindowOf(pObject, window); });
    if (focusWindow != window) setEntryProperties(focusWindow, index, pObject);
    attach(focusWindow, WM_SETFOCUS);
    attach(focusWindow, WM_KILLFOCUS);
    attach(window, WM_PAINT);
    attempt([&] { SendMessage(focusWindow, WM_KILLFOCUS, 0, 0); });
    if (type == u"vsFlexGrid" || type == u"VSFlexGrid") attach(window, WM_MOUSEWHEEL);
    if (type != u"TreeView") {
        attach(window, WM_LBUTTONUP);
        attach(focusWindow, WM_CHAR);
        attach(window, WM_KEYUP);
        attach(window, WM_PASTE);
        attach(window, WM_KEYDOWN);
    }
    EntryOf(index).State = EntryHooked;
}

void kefControl::Remove(const ObjectRef& pObject) {
    const HWND window = ControlWindow(pObject);
    if (window == 0) return;
    const Long index = FindEntryByWindow(window);
    ControlEntry* e = EntryAt(index);
    if (!e || e->State == EntryFree) return;
    HWND focusWindow = window;
    attempt([&] { focusWindow = FocusWindowOf(pObject, window); });
    if (e->State == EntryHooked) {
        for (Long message : {WM_SETFOCUS, WM_KILLFOCUS, WM_CHAR}) detach(focusWindow, message);
        for (Long message : {WM_PAINT, WM_LBUTTONUP, WM_KEYUP, WM_PASTE, WM_KEYDOWN, WM_MOUSEWHEEL})
            detach(window, message);
    }
    attempt([&] {
        if (ControlTypeName(ControlOfWindow(window)) == u"ComboBox" && focusWindow != window)
            removeEntryProperties(focusWindow);
    });
    removeEntryProperties(window);
    e = EntryAt(index);
    e->State = EntryFree;
    e->InputKind = InputText;
    e->ItemDataRecord.clear();
    e->DefaultText.clear();
    e->UnitSign.clear();
    e->OldValue.clear();
    e->CheckExpression.clear();
}

void kefControl::AddAll(const ObjectRef& pfrmToAddFrom) {
    for (const ObjectRef& control : ControlsOf(pfrmToAddFrom)) {
        attempt([&] { translateControlCaption(control); });
        if (!OccursInKinds(ControlTypeName(control))) continue;
        attempt([&] {
            const Text tag = getMember(control, u"Tag").toText();
            if (platform::Left(tag, 2) == u"- ") {
                letMember(control, u"Tag", platform::Mid(tag, 3));
            } else if (tag == u"-") {
                letMember(control, u"Tag", Text());
            } else {
                Text inputType = tag;
                bool noTabShift = false;
                Add(control, inputType, noTabShift);
                letMember(control, u"Tag", Text());
            }
        });
    }
}

void kefControl::RemoveAllInput(const ObjectRef& pfrmToAddFrom) {
    for (const ObjectRef& control : ControlsOf(pfrmToAddFrom))
        if (OccursInKinds(ControlTypeName(control))) attempt([&] { Remove(control); });
}

void kefControl::Terminate() {
    auto& table = ControlTable();
    for (size_t i = 0; i < table.size(); ++i) {
        const HWND window = table[i].Window;
        if (window == 0) continue;
        attempt([&] {
            if (ObjectRef control = ControlOfWindow(window)) Remove(control);
        });
        for (Long message : {WM_SETFOCUS, WM_KILLFOCUS, WM_PAINT, WM_LBUTTONUP, WM_CHAR, WM_KEYUP, WM_PASTE, WM_KEYDOWN})
            detach(window, message);
        table[i].Window = 0;
    }
}

::vlkGen::ColorScheme kefControl::ColorScheme() const { return gen().defaultColors; }
void kefControl::ColorScheme(const ::vlkGen::ColorScheme& value) { gen().defaultColors = value; }

void kefControl::StdWaterMark(Long value) {
    auto& container = uiForms().ControlContainer;
    if (!container) container = std::make_shared<frmControlContainer>();
    container->WaterMarkIndex(value);
}

void kefControl::Marked(const Text& pControlsHelpName, Long, const ObjectRef& pMoveFrom, bool value) {
    markControl(pControlsHelpName, &pMoveFrom, nullptr, value);
}

void kefControl::Marked2(const Text& pControlsHelpName, Long, const Text& pMoveFrom, bool value) {
    markControl(pControlsHelpName, nullptr, &pMoveFrom, value);
}

LRESULT kefControl::WindowProc(Long hWnd, Long iMsg, WPARAM wParam, LPARAM lParam) {
    return ControlSubclassClient()->WindowProc(hWnd, iMsg, wParam, lParam);
}

const platform::com::DispatchTable* kefControl::dispatchTable() const noexcept {
    using namespace platform::com;
    using C = kefControl;
    static const DispatchTable table = [] {
        std::vector<MemberInfo> members = {
            Member<C>{u"Creator", VbGet, [](C& c) { return c.Creator(); }},
            Member<C>{u"Creator", VbLet, [](C& c, Args a) { c.Creator(a[0].toText()); }, 1},
            Member<C>{u"CollectionItemExist", VbMethod,
                      [](C& c, Args a) { return c.CollectionItemExist(a[0].toObject(), a[1].toText()); }, 2},
            Member<C>{u"ClassVersion", VbMethod, [](C& c) { return c.ClassVersion(); }},
            Member<C>{u"AddAll", VbMethod, [](C& c, Args a) { c.AddAll(a[0].toObject()); }, 1},
            Member<C>{u"StdWaterMark", VbLet, [](C& c, Args a) { c.StdWaterMark(a[0].toLong()); }, 1},
            Member<C>{u"Marked", VbLet,
                      [](C& c, Args a) { c.Marked(a[0].toText(), a[1].toLong(), a[2].toObject(), a[3].toBool()); }, 4},
            Member<C>{u"Marked2", VbLet,
                      [](C& c, Args a) { c.Marked2(a[0].toText(), a[1].toLong(), a[2].toText(), a[3].toBool()); }, 4},
            Member<C>{u"RemoveAllInput", VbMethod, [](C& c, Args a) { c.RemoveAllInput(a[0].toObject()); }, 1},
            Member<C>{u"Add", VbMethod,
                      [](C& c, Args a) {
                          Text inputType = a[1].isMissing() ? Text() : a[1].toText();
                          bool noTabShift = a[2].isMissing() ? false : a[2].toBool();
                          c.Add(a[0].toObject(), inputType, noTabShift);
                          if (!a[1].isMissing()) a[1] = inputType;
                          if (!a[2].isMissing()) a[2] = noTabShift;
                      },
                      1, {Variant::missing(), Variant::missing()}},
            Member<C>{u"Remove", VbMethod, [](C& c, Args a) { c.Remove(a[0].toObject()); }, 1},
            Member<C>{u"Terminate", VbMethod, [](C& c) { c.Terminate(); }},
        };
        for (auto& member : ControlValueMembers()) members.push_back(std::move(member));
        return DispatchTable(ClassName, std::move(members));
    }();
    return &table;
}

}  // namespace vlkGen
