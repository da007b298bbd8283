// Window placement: remembered form positions, centring and expanding,
// topmost and owner state, list search and the small window helpers.
#include "vlkGen/kefWindow.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "platform/base/errors/Error.h"
#include "platform/base/text/Strings.h"
#include "platform/forms/Forms.h"
#include "platform/forms/lists/ComboBox.h"
#include "platform/gdi/Gdi.h"
#include "platform/win/messages/Input.h"
#include "platform/win/messages/Message.h"
#include "platform/win/painting/Paint.h"
#include "platform/win/windows/ListBox.h"
#include "platform/win/windows/Window.h"
#include "src/gen/core/modGeneric.h"
#include "src/gen/registry/LibrarySettings.h"
#include "src/gen/registry/vlkRegistry.h"
#include "src/gen/ui/LateBound.h"
#include "src/gen/ui/SkipOnFailure.h"
#include "src/gen/values/ValueConversions.h"

namespace vlkGen {

using namespace platform::win;
using detail::attemptRaised;
using detail::callMember;
using detail::getMember;
using detail::getNumber;
using detail::letMember;
using platform::CDbl;
using platform::CInt;
using platform::CLng;
namespace forms = platform::forms;

namespace {

constexpr platform::TextView FormPosKey = u".\\FormPos";
constexpr Long Overflow = 6;
constexpr Long ObjectVariableNotSet = 91;

vlk::vlkRegistry& settings() { return LibrarySettings(); }

bool numeric(const Variant& v) { return !v.isMissing() && platform::IsNumeric(v); }

// A margin or percentage argument: missing or not numeric gives 0, a
// negative one its absolute value.
double magnitude(const Variant& v) {
    if (!numeric(v)) return 0;
    return std::abs(CDbl(v));
}

Long checked32(std::int64_t v) {
    if (v < std::numeric_limits<Long>::min() || v > std::numeric_limits<Long>::max()) platform::raise(Overflow);
    return static_cast<Long>(v);
}

// The classic integer division: both sides rounded to whole numbers first.
Long intDiv(double a, double b) {
    const Long d = CLng(b);
    if (d == 0) platform::raise(11);
    return CLng(a) / d;
}

enum class Kind { Screen, MdiForm, Form, Other };

Kind kindOf(const ObjectRef& o) {
    if (!o) return Kind::Other;
    if (dynamic_cast<forms::Screen*>(o.get())) return Kind::Screen;
    const Text type = o->typeName();
    if (platform::equalsNoCase(type, u"MDIForm")) return Kind::MdiForm;
    if (dynamic_cast<forms::Form*>(o.get()) || platform::equalsNoCase(type, u"Form")) return Kind::Form;
    if (platform::equalsNoCase(type, u"Screen")) return Kind::Screen;
    return Kind::Other;
}

ObjectRef firstMdiForm() {
    for (forms::Form* f : forms::TheScreen()->Forms()) {
        if (platform::equalsNoCase(f->typeName(), u"MDIForm")) return f->shared_from_this();
    }
    return nullptr;
}

HWND hwndOf(const ObjectRef& o) { return static_cast<HWND>(getMember(o, u"hWnd").toLong()); }

}  // namespace

kefWindow::kefWindow() {
    auto screen = forms::TheScreen();
    screenWidth_ = intDiv(screen->Width(), screen->TwipsPerPixelX());
    screenHeight_ = intDiv(screen->Height(), screen->TwipsPerPixelY());
}

Text kefWindow::ClassVersion() const { return Text(StdClassVersion); }

// ---------------------------------------------------------------- FormPos

void kefWindow::FormPosLoad(const ObjectRef& pForm) {
    Variant l = Variant::missing(), t = Variant::missing(), w = Variant::missing(), h = Variant::missing();
    FormPosLoad(pForm, l, t, w, h);
}

void kefWindow::FormPosLoad(const ObjectRef& pForm, Variant& pdefLeft, Variant& pdefTop, Variant& pdefWidth,
                            Variant& pdefHeight) {
    auto screen = forms::TheScreen();
    const double sw = screen->Width(), sh = screen->Height();
    if (!numeric(pdefWidth)) pdefWidth = getMember(pForm, u"Width");
    if (!numeric(pdefHeight)) pdefHeight = getMember(pForm, u"Height");
    if (!numeric(pdefLeft)) pdefLeft = Variant(intDiv(sw - CDbl(pdefWidth), 2));
    // A third from the top, as dialogs sit best.
    if (!numeric(pdefTop)) pdefTop = Variant(intDiv(sh - CDbl(pdefHeight), 3));
    for (Variant* v : {&pdefWidth, &pdefHeight, &pdefLeft, &pdefTop}) {
        if (CDbl(*v) < 0) *v = Variant(-CDbl(*v));
    }
    if (CDbl(pdefWidth) > sw) pdefWidth = Variant(sw);
    if (CDbl(pdefHeight) > sh) pdefHeight = Variant(sh);
    if (CDbl(pdefLeft) > sw - 10) pdefLeft = Variant(intDiv(sw - CDbl(pdefWidth), 2));
    if (CDbl(pdefTop) > sh - 10) pdefTop = Variant(intDiv(sh - CDbl(pdefHeight), 2));

    const Text name = getMember(pForm, u"Name").toText();
    auto& reg = settings();
    struct Edge {
        const char16_t* suffix;
        const Variant* fallback;
        double limit;
        Long value = 0;
    } edges[] = {{u"-Left", &pdefLeft, sw - 10},
                 {u"-Top", &pdefTop, sh - 10},
                 {u"-Width", &pdefWidth, sw - 10},
                 {u"-Height", &pdefHeight, sh - 10}};
    for (Edge& e : edges) {
        const Long fallback = CLng(CorrectDBL(e.fallback->toText()));
        e.value = reg.ValueLong(name + e.suffix, fallback, FormPosKey, vlk::VLKREGISTRYWRITEBACK::Std,
                                vlk::VLKREGISTRYMAINKEYS::HKEY_CURRENT_USER);
        // A window remembered off a larger or second screen comes back
        // where it can be seen.
        if (e.value > e.limit) e.value = CLng(CDbl(*e.fallback));
        if (e.value < 10) e.value = 10;
    }
    attemptRaised([&] {
        callMember(pForm, u"Move", {Variant(edges[0].value), Variant(edges[1].value), Variant(edges[2].value),
                                    Variant(edges[3].value)});
    });
    const Text state = platform::LCase(reg.Value(name + u"-State", u"", FormPosKey, vlk::VLKREGISTRYWRITEBACK::Std,
                                                 vlk::VLKREGISTRYMAINKEYS::HKEY_CURRENT_USER));
    if (state == u"max") letMember(pForm, u"WindowState", Variant(platform::Integer(2)));
    else if (state == u"min") letMember(pForm, u"WindowState", Variant(platform::Integer(1)));
}

void kefWindow::FormPosSave(const ObjectRef& pForm) {
    const Text name = getMember(pForm, u"Name").toText();
    auto& reg = settings();
    auto store = [&](const Text& value, const Text& text) {
        reg.LetValue(value, u"", FormPosKey, vlk::VLKREGISTRYWRITEBACK::Std, vlk::VLKREGISTRYMAINKEYS::HKEY_CURRENT_USER,
                     nullptr, nullptr, text);
    };
    const Long state = CLng(getMember(pForm, u"WindowState"));
    const Text stateText = state == 1 ? Text(u"min") : state == 2 ? Text(u"max") : state == 0 ? Text(u"normal") : Text();
    if (!stateText.empty()) store(name + u"-State", stateText);
    // The normal rectangle is what comes back when the state is restored.
    letMember(pForm, u"WindowState", Variant(platform::Integer(0)));
    store(name + u"-Left", platform::CStr(CLng(getMember(pForm, u"Left"))));
    store(name + u"-Top", platform::CStr(CLng(getMember(pForm, u"Top"))));
    store(name + u"-Width", platform::CStr(CLng(getMember(pForm, u"Width"))));
    store(name + u"-Height", platform::CStr(CLng(getMember(pForm, u"Height"))));
}

// ---------------------------------------------------------------- centring

void kefWindow::CenterForm(Long pMe, Long pOver) {
    RECT target{0, 0, GetSystemMetrics(SM_CXFULLSCREEN), GetSystemMetrics(SM_CYFULLSCREEN)};
    if (pOver != 0) GetWindowRect(static_cast<HWND>(pOver), &target);
    RECT me;
    GetWindowRect(static_cast<HWND>(pMe), &me);
    const std::int64_t w = std::int64_t(me.right) - me.left, h = std::int64_t(me.bottom) - me.top;
    const std::int64_t tw = std::int64_t(target.right) - target.left, th = std::int64_t(target.bottom) - target.top;
    POINT at{checked32(target.left + (tw - w) / 2), checked32(target.top + (th - h) / 3)};
    if (HWND parent = GetParent(static_cast<HWND>(pMe))) ScreenToClient(parent, &at);
    MoveWindow(static_cast<HWND>(pMe), at.x, at.y, static_cast<int>(w), static_cast<int>(h), true);
}

void kefWindow::CenterControl(const ObjectRef& pControl, const ObjectRef& pForm, Variant pLeftOffset,
                              Variant pRightOffset, Variant pTopOffset, Variant pDownOffset) {
    double l = 0, r = 0, t = 0, d = 0, scaleW = 0, scaleH = 0, w = 0, h = 0;
    attemptRaised([&] { l = magnitude(pLeftOffset); });
    attemptRaised([&] { r = magnitude(pRightOffset); });
    attemptRaised([&] { t = magnitude(pTopOffset); });
    attemptRaised([&] { d = magnitude(pDownOffset); });
    attemptRaised([&] { scaleW = getNumber(pForm, u"ScaleWidth"); });
    attemptRaised([&] { scaleH = getNumber(pForm, u"ScaleHeight"); });
    attemptRaised([&] { w = getNumber(pControl, u"Width"); });
    attemptRaised([&] { h = getNumber(pControl, u"Height"); });
    l = std::min(l, scaleW - w);
    r = std::min(r, scaleW - w);
    t = std::min(t, scaleH - h);
    d = std::min(d, scaleH - h);
    const double left = (l - r) + 0.5 * ((scaleW - l + r) - w);
    const double top = (t - d) + 0.5 * ((scaleH - t + d) - h);
    attemptRaised([&] { callMember(pControl, u"Move", {Variant(left), Variant(top)}); });
}

void kefWindow::CenterNShowFormOver(const ObjectRef& pobjToCenter, Variant& pobjParent, Variant pMode,
                                    Variant pLeftOffset, Variant pTopOffset, bool, bool pCenterMode2) {
    if (pobjParent.isMissing()) pobjParent = Variant(ObjectRef(forms::TheScreen()));
    const ObjectRef parent = pobjParent.toObject();
    const double d = pCenterMode2 ? 3 : 2;
    const bool child = getMember(pobjToCenter, u"MDIChild").toBool();
    const double w = getNumber(pobjToCenter, u"Width"), h = getNumber(pobjToCenter, u"Height");
    double x = 0, y = 0;
    auto overForm = [&](const ObjectRef& p) {
        x = getNumber(p, u"Left") + 0.5 * (getNumber(p, u"Width") - w);
        y = getNumber(p, u"Top") + (getNumber(p, u"Height") - h) / d;
    };
    switch (kindOf(parent)) {
        case Kind::MdiForm:
            if (child) {
                x = 0.5 * (getNumber(parent, u"ScaleWidth") - w);
                y = (getNumber(parent, u"ScaleHeight") - h) / d;
            } else {
                overForm(parent);
            }
            break;
        case Kind::Screen: {
            auto screen = forms::TheScreen();
            x = 0.5 * (screen->Width() - w);
            y = (screen->Height() - h) / d;
            break;
        }
        case Kind::Form:
            overForm(parent);
            if (getMember(parent, u"MDIChild").toBool()) {
                // A child's position is inside its MDI form's client area.
                const ObjectRef mdi = firstMdiForm();
                if (!mdi) platform::raise(ObjectVariableNotSet);
                x += 0.5 * (getNumber(mdi, u"Width") - getNumber(mdi, u"ScaleWidth")) + getNumber(mdi, u"Left");
                y += (getNumber(mdi, u"Height") - getNumber(mdi, u"ScaleHeight")) / d + getNumber(mdi, u"Top");
            }
            break;
        case Kind::Other: return;
    }
    const platform::Integer style =
        child || pMode.isMissing() ? platform::Integer(0) : CInt(std::floor(CDbl(pMode)));
    const platform::Integer lo = pLeftOffset.isMissing() ? platform::Integer(0) : CInt(std::floor(CDbl(pLeftOffset)));
    const platform::Integer to = pTopOffset.isMissing() ? platform::Integer(0) : CInt(std::floor(CDbl(pTopOffset)));
    const platform::Integer left = CInt(static_cast<double>(CInt(x)) + lo);
    const platform::Integer top = CInt(static_cast<double>(CInt(y)) + to);
    callMember(pobjToCenter, u"Move", {Variant(left), Variant(top)});
    if (!getMember(pobjToCenter, u"Visible").toBool()) callMember(pobjToCenter, u"Show", {Variant(style)});
}

void kefWindow::ExpandControl(const ObjectRef& pControl, ObjectRef pForm, Variant pPercentage, Variant pLeftOffset,
                              Variant pRightOffset, Variant pTopOffset, Variant pDownOffset) {
    double areaW = 0, areaH = 0, originX = 0, originY = 0;
    if (kindOf(pForm) == Kind::Form || kindOf(pForm) == Kind::MdiForm) {
        attemptRaised([&] { areaW = getNumber(pForm, u"ScaleWidth"); });
        attemptRaised([&] { areaH = getNumber(pForm, u"ScaleHeight"); });
    } else {
        attemptRaised([&] { areaW = getNumber(pForm, u"Width"); });
        attemptRaised([&] { areaH = getNumber(pForm, u"Height"); });
        attemptRaised([&] {
            // A control beside the container in the same parent is placed
            // over it, one inside it from its corner.
            const ObjectRef container = getMember(pControl, u"Container").toObject();
            if (getMember(container, u"Name").toText() != getMember(pForm, u"Name").toText()) {
                originX = getNumber(pForm, u"Left");
                originY = getNumber(pForm, u"Top");
            }
        });
    }
    double p = 100;
    attemptRaised([&] { p = numeric(pPercentage) ? std::min(std::abs(CDbl(pPercentage)), 100.0) : 100.0; });
    auto margin = [&](const Variant& v, double extent) {
        double m = 0;
        attemptRaised([&] { m = magnitude(v); });
        return m > extent ? 0 : m;
    };
    const double l = margin(pLeftOffset, areaW), r = margin(pRightOffset, areaW);
    const double t = margin(pTopOffset, areaH), d = margin(pDownOffset, areaH);
    const double w = 0.01 * p * (areaW - l - r), h = 0.01 * p * (areaH - t - d);
    const double left = originX + 0.5 * ((l - r) + areaW - w);
    const double top = originY + 0.5 * ((t - d) + areaH - h);
    attemptRaised([&] { callMember(pControl, u"Move", {Variant(left), Variant(top), Variant(w), Variant(h)}); });
}

// ---------------------------------------------------------------- states

void kefWindow::WindowTopmost(Long pHWnd, Long pState, Long pParentHWnd) {
    const auto hwnd = static_cast<HWND>(pHWnd);
    if (pState == TopMostSystem) {
        SetWindowPos(hwnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    } else if (pState == TopMostWindow) {
        // An owned window stays above its owner without the topmost band.
        SetWindowLongPtr(hwnd, GWL_HWNDPARENT, static_cast<LONG_PTR>(static_cast<std::uint32_t>(pParentHWnd)));
    } else {
        SetWindowLongPtr(hwnd, GWL_HWNDPARENT, 0);
        SetWindowPos(hwnd, HWND_NOTOPMOST, 0, 0, 0, 0,
                     SWP_NOSIZE | SWP_NOMOVE | SWP_NOREDRAW | SWP_NOACTIVATE | SWP_NOCOPYBITS | SWP_NOOWNERZORDER |
                         SWP_NOSENDCHANGING | SWP_DEFERERASE);
    }
}

Long kefWindow::InList(const ObjectRef& pListBox, const Text& pSearchString, bool pExactMatch, Long pFromIndex) {
    const bool combo = pListBox && platform::equalsNoCase(pListBox->typeName(), u"ComboBox");
    UINT message;
    if (combo) message = pExactMatch ? CB_FINDSTRINGEXACT : CB_FINDSTRING;
    else message = pExactMatch ? LB_FINDSTRINGEXACT : LB_FINDSTRING;
    const LRESULT found = SendMessage(hwndOf(pListBox), message, static_cast<WPARAM>(static_cast<LPARAM>(pFromIndex)),
                                      reinterpret_cast<LPARAM>(pSearchString.c_str()));
    return found < 0 ? -1 : static_cast<Long>(found);
}

void kefWindow::WindowSwitchRepaint(Long pHWnd, bool pState) {
    SendMessage(static_cast<HWND>(pHWnd), WM_SETREDRAW, pState ? 1 : 0, 0);
}

void kefWindow::ControlSelectText(const ObjectRef& pControl) {
    attemptRaised([&] { letMember(pControl, u"SelStart", Variant(Long(0))); });
    attemptRaised([&] {
        letMember(pControl, u"SelLength", Variant(static_cast<Long>(getMember(pControl, u"Text").toText().size())));
    });
}

void kefWindow::SetListBoxHScroll(Long pWnd, Long pWidth) {
    SendMessage(static_cast<HWND>(pWnd), LB_SETHORIZONTALEXTENT, static_cast<WPARAM>(pWidth), 0);
}

void kefWindow::SetParentWindow(const ObjectRef& pControl, const ObjectRef& pParent) {
    SetParent(hwndOf(pControl), hwndOf(pParent));
    callMember(pControl, u"Move", {Variant(Long(0)), Variant(Long(0))});
}

void kefWindow::WindowStartDrag(const ObjectRef& Wnd) {
    ReleaseCapture();
    SendMessage(hwndOf(Wnd), WM_NCLBUTTONDOWN, static_cast<WPARAM>(HTCAPTION), 0);
}

void kefWindow::WindowTitleBar(const ObjectRef& pForm, bool pShowTitle) {
    const HWND hwnd = hwndOf(pForm);
    LONG style = GetWindowLong(hwnd, GWL_STYLE);
    if (!pShowTitle) {
        // The identifier word of a top-level window is its menu.
        if (GetWindowWord(hwnd, GWL_ID) != 0) SetWindowWord(hwnd, GWL_ID, 0);
        style &= ~static_cast<LONG>(WS_DLGFRAME | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX);
    }
    SetWindowLong(hwnd, GWL_STYLE, style);
    // Setting the position again makes the frame follow the new style.
    letMember(pForm, u"Left", getMember(pForm, u"Left"));
    callMember(pForm, u"Refresh");
}

Text kefWindow::ScreenResolution() {
    return platform::CStr(GetSystemMetrics(SM_CXSCREEN)) + u"x" + platform::CStr(GetSystemMetrics(SM_CYSCREEN));
}

platform::Currency kefWindow::ScreenColors() {
    HDC dc = GetDC(GetDesktopWindow());
    const int planes = platform::gdi::GetDeviceCaps(dc, platform::gdi::PLANES);
    const int bits = platform::gdi::GetDeviceCaps(dc, platform::gdi::BITSPIXEL);
    ReleaseDC(GetDesktopWindow(), dc);
    return platform::Currency::fromDouble(static_cast<double>(planes) * std::pow(2.0, bits));
}

// ---------------------------------------------------------------- late binding

const platform::com::DispatchTable* kefWindow::dispatchTable() const noexcept {
    using namespace platform::com;
    using C = kefWindow;
    const Variant missing = Variant::missing();
    static const DispatchTable table = dispatchTableOf<C>(ClassName, {
        {u"Creator", VbGet, [](C& c) { return c.Creator(); }},
        {u"Creator", VbLet, [](C& c, Args a) { c.Creator(a[0].toText()); }, 1},
        {u"FadeWindow", VbMethod,
         [](C& c, Args a) {
             c.FadeWindow(a[0].toObject(), a[1].toLong(), a[2].toLong(), a[3].toLong(), a[4].toLong(), a[5].toLong());
         },
         1, {Long(0), Long(0), Long(0xC00000), Long(0xFFFFFF), Long(0)}},
        {u"CenterForm", VbMethod, [](C& c, Args a) { c.CenterForm(a[0].toLong(), a[1].toLong()); }, 1, {Long(0)}},
        {u"EnumWindows", VbMethod, [](C& c, Args a) { c.EnumWindows(a[0].toBool()); }, 0, {false}},
        {u"FindWindowByCaption", VbMethod,
         [](C& c, Args a) { return c.FindWindowByCaption(a[0].toText(), a[1].toBool(), a[2].toBool()); }, 1,
         {false, false}},
        {u"DCPaintDisabled", VbMethod,
         [](C& c, Args a) {
             c.DCPaintDisabled(a[0].toLong(), a[1].toLong(), a[2].toLong(), a[3].toLong(), a[4].toLong(),
                               a[5].toLong(), a[6].toLong(), a[7].toLong(), a[8].toLong(), a[9].toLong(),
                               a[10].toLong(), a[11].toLong());
         },
         8, {Long(0xC0C0C0), static_cast<Long>(0x80000014u), static_cast<Long>(0x80000010u), Long(0)}},
        {u"DCPaintTransparent", VbMethod,
         [](C& c, Args a) {
             c.DCPaintTransparent(a[0].toLong(), a[1].toLong(), a[2].toLong(), a[3].toLong(), a[4].toLong(),
                                  a[5].toLong(), a[6].toLong(), a[7].toLong(), a[8].toLong(), a[9].toLong());
         },
         9, {Long(0)}},
        {u"SetListBoxHScroll", VbMethod, [](C& c, Args a) { c.SetListBoxHScroll(a[0].toLong(), a[1].toLong()); }, 2},
        {u"AddShape", VbMethod,
         [](C& c, Args a) {
             Long dx = a[2].toLong(), dy = a[3].toLong(), qx = a[4].toLong(), qy = a[5].toLong();
             c.AddShape(a[0].toObject(), a[1].toLong(), dx, dy, qx, qy);
             a[2] = Variant(dx);
             a[3] = Variant(dy);
             a[4] = Variant(qx);
             a[5] = Variant(qy);
         },
         2, {Long(-1), Long(-1), Long(0), Long(0)}},
        {u"ClickButton", VbMethod,
         [](C& c, Args a) { return c.ClickButton(a[0].toText(), a[1].toText(), a[2].toBool(), a[3].toBool()); }, 2,
         {false, false}},
        {u"SetParentWindow", VbMethod, [](C& c, Args a) { c.SetParentWindow(a[0].toObject(), a[1].toObject()); }, 2},
        {u"TaskbarModifyIcon", VbMethod, [](C& c, Args a) { c.TaskbarModifyIcon(a[0].toLong(), a[1].toObject()); },
         2, {missing}},
        {u"TaskbarModifyIconByIPicDisp", VbMethod,
         [](C& c, Args a) { c.TaskbarModifyIconByIPicDisp(a[0].toLong(), a[1].toObject()); }, 2, {missing}},
        {u"WaterMark", VbMethod, [](C& c, Args a) { c.WaterMark(a[0].toObject(), a[1].toLong()); }, 2},
        {u"WindowSetFront", VbMethod,
         [](C& c, Args a) {
             Long h = a[0].toLong();
             c.WindowSetFront(h, a[1].isMissing() ? Text() : a[1].toText(), !a[2].isMissing() && a[2].toBool());
             a[0] = Variant(h);
         },
         1, {missing, missing}},
        {u"WindowStartDrag", VbMethod, [](C& c, Args a) { c.WindowStartDrag(a[0].toObject()); }, 1},
        {u"WindowTitleBar", VbMethod, [](C& c, Args a) { c.WindowTitleBar(a[0].toObject(), a[1].toBool()); }, 2},
        {u"ScreenResolution", VbMethod, [](C& c) { return c.ScreenResolution(); }},
        {u"ScreenColors", VbGet, [](C& c) { return c.ScreenColors(); }},
        {u"ScreenGrab", VbMethod,
         [](C& c, Args a) {
             c.ScreenGrab(a[0].toObject(), a[1].toBool(), a[2].toBool(), !a[3].isMissing() && a[3].toBool());
         },
         1, {false, false, missing}},
        {u"ToolBarSetFlat", VbMethod, [](C& c, Args a) { c.ToolBarSetFlat(a[0].toObject()); }, 1},
        {u"TaskbarRestoreForm", VbMethod,
         [](C& c, Args a) { c.TaskbarRestoreForm(a[0].toLong(), a[1].toObject()); }, 2},
        {u"TaskbarRemove", VbMethod, [](C& c, Args a) { c.TaskbarRemove(a[0].toLong()); }, 1},
        {u"TaskbarSendTo", VbMethod,
         [](C& c, Args a) { c.TaskbarSendTo(a[0].toLong(), a[1].toObject(), a[2].toObject(), a[3].toText()); }, 4},
        {u"ControlSelectText", VbMethod, [](C& c, Args a) { c.ControlSelectText(a[0].toObject()); }, 1},
        {u"InList", VbMethod,
         [](C& c, Args a) { return c.InList(a[0].toObject(), a[1].toText(), a[2].toBool(), a[3].toLong()); }, 2,
         {true, Long(-1)}},
        {u"ClassVersion", VbGet, [](C& c) { return c.ClassVersion(); }},
        {u"CenterControl", VbMethod,
         [](C& c, Args a) { c.CenterControl(a[0].toObject(), a[1].toObject(), a[2], a[3], a[4], a[5]); }, 2,
         {missing, missing, missing, missing}},
        {u"CenterNShowFormOver", VbMethod,
         [](C& c, Args a) {
             c.CenterNShowFormOver(a[0].toObject(), a[1], a[2], a[3], a[4], !a[5].isMissing() && a[5].toBool(),
                                   !a[6].isMissing() && a[6].toBool());
         },
         1, {missing, missing, missing, missing, missing, missing}},
        {u"WindowTopmost", VbMethod,
         [](C& c, Args a) { c.WindowTopmost(a[0].toLong(), a[1].toLong(), a[2].isMissing() ? 0 : a[2].toLong()); }, 1,
         {Long(TopMostSystem), missing}},
        {u"WindowSwitchRepaint", VbMethod,
         [](C& c, Args a) { c.WindowSwitchRepaint(a[0].toLong(), a[1].toBool()); }, 2},
        {u"FormPosLoad", VbMethod, [](C& c, Args a) { c.FormPosLoad(a[0].toObject(), a[1], a[2], a[3], a[4]); }, 1,
         {missing, missing, missing, missing}},
        {u"FormPosSave", VbMethod, [](C& c, Args a) { c.FormPosSave(a[0].toObject()); }, 1},
        {u"ExpandControl", VbMethod,
         [](C& c, Args a) { c.ExpandControl(a[0].toObject(), a[1].toObject(), a[2], a[3], a[4], a[5], a[6]); }, 2,
         {missing, missing, missing, missing, missing}},
    });
    return &table;
}

}  // namespace vlkGen
