// The button bar's members, setup and mouse handling; the layout and the
// painting are in CoolBarPaint.cpp.
#include "vlkGen/kefCoolBar.h"

#include <algorithm>

#include "platform/base/conversion/Conversions.h"
#include "platform/base/errors/Error.h"
#include "platform/base/text/Strings.h"
#include "platform/com/Dispatch.h"
#include "platform/win/Constants.h"
#include "platform/win/messages/Input.h"
#include "platform/win/painting/Paint.h"
#include "platform/win/windows/Window.h"
#include "src/gen/core/modGeneric.h"
#include "src/gen/ports/SharedObjects.h"
#include "src/gen/printing/modules/Coordinates.h"
#include "src/gen/ui/LateBound.h"
#include "src/gen/ui/bars/CoolBarImpl.h"
#include "src/gen/ui/bars/CoolBarStates.h"
#include "src/gen/ui/bars/OrientedDrawing.h"
#include "src/gen/ui/windows/Subclassing.h"
#include "src/gen/ui/windows/WindowObjects.h"
#include "vlkGen/kefImageList.h"

namespace vlkGen {

namespace gdi = platform::gdi;
namespace win = platform::win;
using detail::getMember;

namespace {

constexpr Long BarMessages[] = {win::WM_LBUTTONDOWN, win::WM_LBUTTONUP, win::WM_MOUSEMOVE, win::WM_PAINT,
                                win::WM_SIZE};
const Text PropertyPrefix = u"kefCoolBar";

bool contains(const gdi::RECT& r, Long x, Long y) {
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

std::vector<Text> commandsOf(const std::vector<detail::CoolBarSlot>& buttons) {
    std::vector<Text> out;
    out.reserve(buttons.size());
    for (const auto& b : buttons) out.push_back(b.command);
    return out;
}

}  // namespace

kefCoolBarEvents::~kefCoolBarEvents() = default;

bool CoolBarBitmap::make(gdi::HDC like, Long w, Long h) {
    release();
    // A fresh memory context holds a one-bit bitmap: the screen gives the colours.
    const gdi::HDC screen = like ? nullptr : gdi::GetDC(nullptr);
    dc = gdi::CreateCompatibleDC(like);
    if (dc && w > 0 && h > 0) bitmap = gdi::CreateCompatibleBitmap(like ? like : screen, w, h);
    if (screen) gdi::ReleaseDC(nullptr, screen);
    if (!dc) return false;
    if (bitmap) old = gdi::SelectObject(dc, bitmap);
    width = w;
    height = h;
    return true;
}

void fillSolid(gdi::HDC dc, const gdi::RECT& r, Long colour) {
    const gdi::HBRUSH brush = gdi::CreateSolidBrush(static_cast<gdi::COLORREF>(colour));
    gdi::FillRect(dc, &r, brush);
    gdi::DeleteObject(brush);
}

void CoolBarBitmap::release() {
    if (dc && old) gdi::SelectObject(dc, old);
    if (bitmap) gdi::DeleteObject(bitmap);
    if (dc) gdi::DeleteDC(dc);
    *this = CoolBarBitmap{};
}

void kefCoolBar::Impl::detachMessages() {
    if (attachedWindow == 0) return;
    for (Long message : BarMessages) detail::DetachWindowMessage(relay, attachedWindow, message);
    attachedWindow = 0;
}

kefWindow& kefCoolBar::Impl::effects() {
    if (!window) window = WindowOrNew();
    return *window;
}

kefCoolBar::kefCoolBar() : impl_(std::make_unique<Impl>()) {
    impl_->relay->bar = this;
    TxtSize(platform::Currency::fromLong(8));
}

kefCoolBar::~kefCoolBar() {
    Terminate();
    impl_->relay->bar = nullptr;
    if (impl_->fontNormal) gdi::DeleteObject(impl_->fontNormal);
    if (impl_->fontBold) gdi::DeleteObject(impl_->fontBold);
}

Text kefCoolBar::ClassVersion() const { return u"0001.0000.0003.0000"; }

// ---- setup and end

void kefCoolBar::Setup(const ObjectRef& ppicBarPicBox, const ObjectRef& pimlBarImageList,
                       const ObjectRef& pLogoWindow, bool pDisableLeftLine, bool pDisableLeftBorder,
                       bool pDisableRightBorder, Long pPosOffsetLeft, Long pPosOffsetTop, Long pPosOffsetRight,
                       Long pHeight, bool pManualAdd) {
    if (!ppicBarPicBox) return;
    Impl& m = *impl_;
    const bool autoShrink = AutoShrink;
    AutoShrink = false;
    Orientation = LandScape;
    DisableLeftLine = pDisableLeftLine;
    DisableLeftBorder = pDisableLeftBorder;
    DisableRightBorder = pDisableRightBorder;
    PosOffsetLeft = pPosOffsetLeft;
    PosOffsetTop = pPosOffsetTop;
    PosOffsetRight = pPosOffsetRight;

    detail::letMember(ppicBarPicBox, u"AutoRedraw", true);
    detail::letMember(ppicBarPicBox, u"BorderStyle", platform::Integer(0));
    const Text tag = pManualAdd ? Text() : platform::CStr(getMember(ppicBarPicBox, u"Tag"));
    // A second Setup would otherwise handle every mouse message twice.
    m.detachMessages();
    const auto window = static_cast<win::HWND>(platform::CLng(getMember(ppicBarPicBox, u"hWnd")));
    // The box the bar leaves must not name it any more.
    if (m.barWindow != 0 && m.barWindow != window)
        detail::SetWindowObjectProperty(m.barWindow, PropertyPrefix, nullptr);
    m.barWindow = window;
    if (!IconsBuild) detail::callMember(ppicBarPicBox, u"Cls");

    if (pimlBarImageList) {
        m.imageList = pimlBarImageList;
        m.isKefImageList = pimlBarImageList->typeName() == kefImageList::ClassName;
    }
    SetLogo(pLogoWindow);

    Long count = 0;
    std::vector<Text> captions, commands;
    if (!m.imageList) {
        captions = platform::Split(tag, u"~");
        count = static_cast<Long>(captions.size());
        m.iconWidth = 0;
        m.iconHeight = detail::TextExtentHeight(u"TIjgpy\u00B0~,;", nullptr, m.barWindow) + 4;
    } else if (m.isKefImageList) {
        auto list = std::static_pointer_cast<kefImageList>(m.imageList);
        count = list->ImageCount();
        m.iconWidth = m.iconHeight = list->IconSize();
    } else {
        const ObjectRef images = getMember(m.imageList, u"ListImages").toObject();
        if (!pManualAdd) {
            count = platform::CLng(getMember(images, u"Count"));
            for (Long i = 1; i <= count; ++i) {
                const ObjectRef image = detail::callMember(images, u"Item", {i}).toObject();
                captions.push_back(platform::CStr(getMember(image, u"Tag")));
                commands.push_back(platform::CStr(getMember(image, u"Key")));
            }
        }
        // The bar is always across at this point, so the list's height runs
        // along it.
        m.iconWidth = platform::CLng(getMember(m.imageList, u"ImageHeight"));
        m.iconHeight = platform::CLng(getMember(m.imageList, u"ImageWidth"));
    }
    if (pHeight >= 0) m.iconHeight = pHeight;
    m.contentHeight = std::max(m.contentHeight, m.iconHeight);

    m.buttons.assign(static_cast<std::size_t>(count) + 1, detail::CoolBarSlot{});
    if (!m.strip.dc) {
        const Long screen = win::GetSystemMetrics(win::SM_CXSCREEN);
        if (m.strip.make(nullptr, screen, 2 * m.iconHeight + 20))
            fillSolid(m.strip.dc, gdi::RECT{0, 0, m.strip.width, m.strip.height}, MaskColor);
    }
    detail::SetWindowObjectProperty(m.barWindow, PropertyPrefix, shared_from_this());
    if (!m.isKefImageList && (!pManualAdd || m.imageList)) {
        for (std::size_t i = 0; i < captions.size() && i + 1 < m.buttons.size(); ++i) {
            m.buttons[i + 1].caption = captions[i];
            if (i < commands.size()) m.buttons[i + 1].command = commands[i];
        }
    }
    for (Long message : BarMessages) detail::AttachWindowMessage(m.relay, m.barWindow, message);
    m.attachedWindow = m.barWindow;

    RePaintBar();
    AutoShrink = autoShrink;
    if (AutoShrink) RePaintBar();
}

void kefCoolBar::Terminate() {
    Impl& m = *impl_;
    m.detachMessages();
    if (m.barWindow != 0) detail::SetWindowObjectProperty(m.barWindow, PropertyPrefix, nullptr);
    m.imageList.reset();
    m.isKefImageList = false;
    m.logo.release();
    m.strip.release();
}

void kefCoolBar::SetLogo(const ObjectRef& pLogoWindow) {
    Impl& m = *impl_;
    m.logo.release();
    if (!pLogoWindow) return;
    detail::letMember(pLogoWindow, u"ScaleMode", platform::Integer(3));
    const Long width = platform::CLng(getMember(pLogoWindow, u"ScaleWidth"));
    const Long height = platform::CLng(getMember(pLogoWindow, u"ScaleHeight"));
    const gdi::HDC source = gdi::dcFromHandle(platform::CLng(getMember(pLogoWindow, u"hDC")));
    if (!m.logo.make(source, width, height)) return;
    gdi::BitBlt(m.logo.dc, 0, 0, width, height, source, 0, 0, gdi::SRCCOPY);
}

Long kefCoolBar::AddButton(const Text& pCaption, Long pType, Long pState, const Text& pCommand,
                           Long pConnectedWindow, Long pImageListID) {
    Impl& m = *impl_;
    detail::CoolBarSlot b;
    b.caption = pCaption;
    b.type = pType;
    b.state = pState;
    b.command = pCommand;
    b.window = pConnectedWindow;
    b.imageIndex = pImageListID;
    m.buttons.push_back(std::move(b));
    if (pConnectedWindow != 0) {
        gdi::RECT r{};
        win::GetWindowRect(static_cast<win::HWND>(pConnectedWindow), &r);
        if (r.bottom - r.top > m.contentHeight) m.contentHeight = r.bottom - r.top - 4;
    }
    IconsBuild = false;
    repaintSuspended();
    if (AutoShrink) RePaintBar();
    return 0;
}

void kefCoolBar::repaintSuspended() {
    const bool autoShrink = AutoShrink;
    AutoShrink = false;
    RePaintBar();
    AutoShrink = autoShrink;
}

// ---- button members

namespace {

Long resolve(const kefCoolBar::Impl& m, const Variant& reference) {
    return detail::buttonIndex(reference, commandsOf(m.buttons));
}

// The button a reference names; null outside 0..last. Impl is the bar's
// Impl, const or not.
template <typename Impl>
auto slotOf(Impl& m, const Variant& reference) -> decltype(&m.at(0)) {
    const Long i = resolve(m, reference);
    return i < 0 || i > m.last() ? nullptr : &m.at(i);
}

}  // namespace

bool kefCoolBar::ButtonIsPressed(const Variant& pIndex) const {
    const Long i = resolve(*impl_, pIndex);
    if (i == -1) return false;
    if (i < 0 || i > impl_->last()) platform::raise(platform::err::SubscriptOutOfRange);
    return (impl_->at(i).state & Pressed) != 0;
}

void kefCoolBar::ButtonIsPressed(const Variant& pIndex, bool value) {
    Impl& m = *impl_;
    const Long i = resolve(m, pIndex);
    if (i == -1) return;
    if (i < 0 || i > m.last()) platform::raise(platform::err::SubscriptOutOfRange);
    if (value) m.at(i).state |= Pressed;
    else m.at(i).state &= ~Long{Pressed};
    if (m.hotButton != -1) leaveHotButton();
    m.hotButton = i;
    mouseRelease(0, 0);
}

Long kefCoolBar::SelectedButton(Long pStart) const {
    for (Long i = std::max<Long>(pStart, 0); i <= impl_->last(); ++i)
        if (impl_->at(i).state & Pressed) return i;
    return -1;
}

void kefCoolBar::SetElementRECT(const Variant& Index, Long& x1, Long& y1, Long& x2, Long& y2) const {
    const Impl& m = *impl_;
    if (!Index.isObject() && !platform::IsNumeric(Index) && platform::CStr(Index) == u"*") {
        x1 = m.at(0).outline.left;
        y1 = m.at(0).outline.top;
        x2 = m.at(m.last()).outline.right;
        y2 = m.at(m.last()).outline.bottom;
        return;
    }
    const Long i = resolve(m, Index);
    if (i < 0 || i > m.last()) platform::raise(platform::err::SubscriptOutOfRange);
    const gdi::RECT& r = m.at(i).outline;
    x1 = r.left;
    y1 = r.top;
    x2 = r.right;
    y2 = r.bottom;
}

Long kefCoolBar::ButtonStatus(const Variant& Index) const {
    const detail::CoolBarSlot* b = slotOf(*impl_, Index);
    return b ? b->state & 3 : -1;
}

void kefCoolBar::ButtonStatus(const Variant& Index, Long value) {
    if (detail::CoolBarSlot* b = slotOf(*impl_, Index)) b->state = (b->state & ~Long{3}) | (value & 3);
}

Text kefCoolBar::ButtonCommand(const Variant& Index) const {
    const detail::CoolBarSlot* b = slotOf(*impl_, Index);
    return b ? b->command : Text();
}

void kefCoolBar::ButtonCommand(const Variant& Index, const Text& value) {
    if (detail::CoolBarSlot* b = slotOf(*impl_, Index)) b->command = value;
}

bool kefCoolBar::ButtonHidden(const Variant& Index) const {
    const detail::CoolBarSlot* b = slotOf(*impl_, Index);
    return b && (b->state & Hidden) != 0;
}

void kefCoolBar::ButtonHidden(const Variant& Index, bool value) {
    detail::CoolBarSlot* b = slotOf(*impl_, Index);
    if (!b) return;
    if (value) b->state |= Hidden;
    else b->state &= NotHidden;
    IconsBuild = false;
    repaintSuspended();
}

Text kefCoolBar::ButtonCaption(const Variant& Index) const {
    const detail::CoolBarSlot* b = slotOf(*impl_, Index);
    return b ? b->caption : Text();
}

void kefCoolBar::ButtonCaption(const Variant& Index, const Text& value) {
    detail::CoolBarSlot* b = slotOf(*impl_, Index);
    if (!b) return;
    b->caption = value;
    IconsBuild = false;
    repaintSuspended();
}

platform::Currency kefCoolBar::TxtSize() const { return impl_->txtSize; }

void kefCoolBar::TxtSize(platform::Currency value) {
    Impl& m = *impl_;
    m.txtSize = value;
    if (m.fontNormal) gdi::DeleteObject(m.fontNormal);
    if (m.fontBold) gdi::DeleteObject(m.fontBold);
    const Long height = platform::CLng(Variant(value));
    m.fontNormal = gdi::CreateFont(height, 0, 0, 0, 400, 0, 0, 0, gdi::ANSI_CHARSET, 0, 0, 0, 0, u"MS Sans Serif");
    m.fontBold = gdi::CreateFont(height, 0, 0, 0, 700, 0, 0, 0, gdi::ANSI_CHARSET, 0, 0, 0, 0, u"MS Sans Serif");
}

Long kefCoolBar::BackGroundMode() const { return impl_->backGroundMode; }

void kefCoolBar::BackGroundMode(Long value) {
    impl_->backGroundMode = value;
    RePaintBar();
}

// ---- the mouse

win::LRESULT kefCoolBar::WindowProc(Long, Long iMsg, win::WPARAM wParam, win::LPARAM lParam) {
    // A handler may drop the last reference to the bar.
    const auto keep = weak_from_this().lock();
    const Long low = static_cast<Long>(lParam & 0xFFFF), high = static_cast<Long>((lParam >> 16) & 0xFFFF);
    const Long x = Orientation == LandScape ? low : high, y = Orientation == LandScape ? high : low;
    switch (static_cast<win::UINT>(iMsg)) {
        case win::WM_SIZE:
        case win::WM_PAINT:
            RePaintBar();
            break;
        case win::WM_MOUSEMOVE:
            mouseMoveOrDown(x, y, (wParam & 1) == 0 ? 1 : 3);
            break;
        case win::WM_LBUTTONDOWN:
            mouseMoveOrDown(x, y, 3);
            break;
        case win::WM_LBUTTONUP:
            mouseRelease(x, y);
            break;
        default:
            break;
    }
    return 0;
}

void kefCoolBar::raise(void (kefCoolBarEvents::*event)(Long&, Long&, Text&), Long state) {
    Impl& m = *impl_;
    const Long index = m.hotButton;
    Text command = m.at(index).command;
    events_.raise(event, m.hotButton, state, command);
    // The handler may have added or dropped buttons meanwhile.
    if (index <= m.last()) m.at(index).command = command;
}

void kefCoolBar::mouseMoveOrDown(Long x, Long y, Long request) {
    Impl& m = *impl_;
    Long hit = -1;
    for (Long i = 1; i <= m.last(); ++i) {
        if (contains(m.at(i).outline, x, y)) {
            hit = i;
            break;
        }
    }
    if (hit > 0) win::SetCapture(m.barWindow);
    else win::ReleaseCapture();
    if (m.hotButton != -1 && (m.hotButton > m.last() || !contains(m.at(m.hotButton).outline, x, y)))
        leaveHotButton();
    if (hit == -1) return;
    m.hotButton = hit;
    if (contains(m.at(hit).drop, x, y)) {
        if (request == 3) request = 3 + 8;
        else raise(&kefCoolBarEvents::MouseOverDrop, 1);
        if (m.hotButton < 0 || m.hotButton > m.last()) return;
        paintButton(request & ~Long{Pressed}, m.hotButton, nullptr);
    } else {
        if (request == 1) raise(&kefCoolBarEvents::MouseOverButton, 1);
        if (m.hotButton < 0 || m.hotButton > m.last()) return;
        paintButton(request, m.hotButton, nullptr);
    }
}

void kefCoolBar::mouseRelease(Long x, Long y) {
    Impl& m = *impl_;
    if (m.hotButton < 0 || m.hotButton > m.last()) {
        m.hotButton = -1;
        RePaintBar();
        return;
    }
    std::vector<Long> states, types;
    for (const auto& b : m.buttons) {
        states.push_back(b.state);
        types.push_back(b.type);
    }
    detail::applyCoolBarClick(states, types, m.hotButton);
    for (std::size_t i = 0; i < states.size(); ++i) m.buttons[i].state = states[i];
    const bool inDrop = contains(m.at(m.hotButton).drop, x, y);
    raise(inDrop ? &kefCoolBarEvents::DropClick : &kefCoolBarEvents::ButtonClick, m.at(m.hotButton).state & 3);
    leaveHotButton();
    RePaintBar();
}

void kefCoolBar::leaveHotButton() {
    Impl& m = *impl_;
    const Long hot = m.hotButton;
    m.hotButton = -1;
    if (hot < 1 || hot > m.last()) return;
    const detail::CoolBarSlot& b = m.at(hot);
    paintButton(b.type == 0 ? 0 : (b.state & Pressed), hot, nullptr);
    // A button painted from a drop request or one with an embedded window
    // keeps its bit otherwise.
    m.at(hot).state &= ~Long{MouseOver};
}

// ---- late binding

const platform::com::DispatchTable* kefCoolBar::dispatchTable() const noexcept {
    using C = kefCoolBar;
    using namespace platform::com;
    static const DispatchTable table = dispatchTableOf<C>(ClassName, {
        {u"Creator", VbGet, [](C& c) { return c.Creator; }},
        {u"Creator", VbLet, [](C& c, Args a) { c.Creator = a[0].toText(); }, 1},
        {u"ClassVersion", VbGet, [](C& c) { return c.ClassVersion(); }},
        {u"Setup", VbMethod, [](C& c, Args a) {
             auto object = [](const Variant& v) { return v.isMissing() ? ObjectRef() : v.toObject(); };
             c.Setup(object(a[0]), object(a[1]), object(a[2]), a[3].toBool(), a[4].toBool(), a[5].toBool(),
                     a[6].toLong(), a[7].toLong(), a[8].toLong(), a[9].toLong(), a[10].toBool());
         }, 1, {Variant::missing(), Variant::missing(), false, false, false, Long(0), Long(0), Long(0), Long(-1),
                false}},
        {u"Terminate", VbMethod, [](C& c) { c.Terminate(); }},
        {u"AddButton", VbMethod, [](C& c, Args a) {
             return c.AddButton(a[0].toText(), a[1].toLong(), a[2].toLong(), a[3].toText(), a[4].toLong(),
                                a[5].toLong());
         }, 2, {Long(0), Text(), Long(0), Long(-1)}},
        {u"RePaintBar", VbMethod, [](C& c) { c.RePaintBar(); }},
        {u"SetLogo", VbMethod, [](C& c, Args a) { c.SetLogo(a[0].toObject()); }, 1},
        {u"SetElementRECT", VbMethod, [](C& c, Args a) {
             Long x1 = 0, y1 = 0, x2 = 0, y2 = 0;
             c.SetElementRECT(a[0], x1, y1, x2, y2);
             a[1] = x1;
             a[2] = y1;
             a[3] = x2;
             a[4] = y2;
         }, 5},
        {u"SelectedButton", VbGet, [](C& c, Args a) { return c.SelectedButton(a[0].toLong()); }, 0, {Long(0)}},
        {u"ButtonIsPressed", VbGet, [](C& c, Args a) { return c.ButtonIsPressed(a[0]); }, 1},
        {u"ButtonIsPressed", VbLet, [](C& c, Args a) { c.ButtonIsPressed(a[0], a[1].toBool()); }, 2},
        {u"ButtonStatus", VbGet, [](C& c, Args a) { return c.ButtonStatus(a[0]); }, 1},
        {u"ButtonStatus", VbLet, [](C& c, Args a) { c.ButtonStatus(a[0], a[1].toLong()); }, 2},
        {u"ButtonCommand", VbGet, [](C& c, Args a) { return c.ButtonCommand(a[0]); }, 1},
        {u"ButtonCommand", VbLet, [](C& c, Args a) { c.ButtonCommand(a[0], a[1].toText()); }, 2},
        {u"ButtonHidden", VbGet, [](C& c, Args a) { return c.ButtonHidden(a[0]); }, 1},
        {u"ButtonHidden", VbLet, [](C& c, Args a) { c.ButtonHidden(a[0], a[1].toBool()); }, 2},
        {u"ButtonCaption", VbGet, [](C& c, Args a) { return c.ButtonCaption(a[0]); }, 1},
        {u"ButtonCaption", VbLet, [](C& c, Args a) { c.ButtonCaption(a[0], a[1].toText()); }, 2},
        {u"TxtSize", VbGet, [](C& c) { return c.TxtSize(); }},
        {u"TxtSize", VbLet, [](C& c, Args a) { c.TxtSize(a[0].toCurrency()); }, 1},
        {u"BackGroundMode", VbGet, [](C& c) { return c.BackGroundMode(); }},
        {u"BackGroundMode", VbLet, [](C& c, Args a) { c.BackGroundMode(a[0].toLong()); }, 1},
    });
    return &table;
}

}  // namespace vlkGen
