#include "src/shell/skin/menubar/cMenuBar.h"

#include "platform/base/errors/Error.h"
#include "platform/base/text/Strings.h"
#include "platform/com/Dispatch.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/text/StdFont.h"
#include "platform/win/Constants.h"
#include "platform/win/menus/Menu.h"
#include "platform/win/messages/Input.h"
#include "platform/win/messages/Message.h"
#include "platform/win/windows/Window.h"
#include "src/common/Operation.h"
#include "src/common/modDebugger.h"
#include "src/shell/skin/kit/MTimer.h"
#include "src/shell/skin/kit/cMemDC.h"
#include "src/shell/skin/kit/mDeclares.h"
#include "src/shell/skin/menubar/cToolbarMenu.h"
#include "src/shell/skin/skins/mSkinEffects.h"

namespace JUX {

namespace win = platform::win;
namespace gdi = platform::gdi;
using platform::Text;
using vlk::common::Operation;
using win::LPARAM;
using win::LRESULT;
using win::WPARAM;

namespace {

win::HWND menuBarHandle(Long hWnd) { return static_cast<win::HWND>(hWnd); }

// The character after the first "&", upper-cased; none when "&" is last.
Text acceleratorOf(const Text& text) {
    const auto amp = text.find(u'&');
    if (amp == Text::npos || amp + 1 >= text.size()) return {};
    return Text(1, platform::upperChar(text[amp + 1]));
}

// The item text as a classic 128-character buffer holds it.
Text cutText(Text text) {
    if (text.size() > 127) text.resize(127);
    return text;
}

std::shared_ptr<gdi::StdFont> namedFont(const Text& name, platform::Currency size) {
    auto font = std::make_shared<gdi::StdFont>();
    font->Name(name);
    if (size.toDouble() > 0) font->Size(size);
    return font;
}

platform::Currency scaled(platform::Currency size) {
    return platform::Currency::fromDouble(size.toDouble() * 1.2);
}

}  // namespace

class cMenuBar::TimerSink final : public __CTimer {
public:
    explicit TimerSink(cMenuBar* owner) : owner_(owner) {}
    void ThatTime() override { owner_->pMouseMove(); }

private:
    cMenuBar* owner_;
};

std::shared_ptr<cMenuBar> cMenuBar::New() { return std::shared_ptr<cMenuBar>(new cMenuBar()); }

cMenuBar::cMenuBar() : memDC_(std::make_unique<cMemDC>()) {
    listener_ = std::make_shared<OwnedListener<cMenuBar>>(this);
    font_ = namedFont(u"MS Sans Serif", {});
    symbolFont_ = namedFont(u"Marlett", scaled(font_->Size()));
}

cMenuBar::~cMenuBar() {
    Detach();
    if (timer_) timer_->Interval(0);
    releaseFonts();
}

void cMenuBar::releaseFonts() {
    if (hFont_) gdi::DeleteObject(hFont_);
    if (hSymbol_) gdi::DeleteObject(hSymbol_);
    hFont_ = hSymbol_ = nullptr;
}

void cMenuBar::Attach(Long lhWnd, bool bUseClient) {
    Detach();
    Operation op{u"cMenuBar", u"Attach", [this] { raiseTerminate(); }};
    op.step([&] {
        window_ = lhWnd;
        useClient_ = bUseClient;
        tracker_ = cToolbarMenu::New();
        tracker_->CoolMenuAttach(lhWnd, weak_from_this());
        attachMessages(true);
    });
}

void cMenuBar::Detach() {
    Operation op{u"cMenuBar", u"Detach", [this] { raiseTerminate(); }};
    op.step([&] {
        if (window_ != 0) attachMessages(false);
    });
    op.step([&] {
        if (tracker_) tracker_->CoolMenuDetach();
        tracker_.reset();
        window_ = 0;
    });
}

void cMenuBar::attachMessages(bool attach) {
    for (win::UINT message : {win::WM_LBUTTONDOWN, win::WM_MOUSEMOVE, win::WM_MENUCHAR, win::WM_DRAWITEM,
                              win::WM_MEASUREITEM}) {
        if (useClient_ && (message == win::WM_DRAWITEM || message == win::WM_MEASUREITEM)) continue;
        if (attach) MSubclass::AttachMessage(listener_, window_, static_cast<Long>(message));
        else MSubclass::DetachMessage(listener_, window_, static_cast<Long>(message));
    }
}

void cMenuBar::FontByRef(const FontRef& font) {
    Operation op{u"cMenuBar", u"Font", [this] { raiseTerminate(); }};
    op.step([&] {
        font_ = font ? font : namedFont(u"MS Sans Serif", {});
        if (hFont_) gdi::DeleteObject(hFont_);
        hFont_ = nullptr;
    });
}

void cMenuBar::Font(const FontRef& font) {
    FontByRef(font);
    Operation op{u"cMenuBar", u"Font", [this] { raiseTerminate(); }};
    op.step([&] {
        symbolFont_ = namedFont(u"Marlett", scaled(font_->Size()));
        if (hSymbol_) gdi::DeleteObject(hSymbol_);
        hSymbol_ = nullptr;
    });
}

gdi::HFONT cMenuBar::hFont() {
    if (!hFont_) {
        const gdi::LOGFONT lf = font_->logFont(96);
        hFont_ = gdi::CreateFontIndirect(&lf);
    }
    return hFont_;
}

gdi::HFONT cMenuBar::hFontSymbol() {
    if (!hSymbol_) {
        const gdi::LOGFONT lf = symbolFont_->logFont(96);
        hSymbol_ = gdi::CreateFontIndirect(&lf);
    }
    return hSymbol_;
}

void cMenuBar::SetColors(gdi::OLE_COLOR active, gdi::OLE_COLOR over, gdi::OLE_COLOR inactive,
                         gdi::OLE_COLOR background) {
    active_ = active;
    over_ = over;
    inactive_ = inactive;
    background_ = background;
}

void cMenuBar::Render(gdi::HFONT hFnt, gdi::HDC lHDC, Long lLeft, Long lTop, Long lWidth, Long lHeight, Long lYoffset,
                      bool bActiveWin, Long& lActualRight) {
    Operation op{u"cMenuBar", u"Render", [this] { raiseTerminate(); }};
    if (menu_ == 0 && !menuObject_) return;
    gdi::HDC dc = nullptr;
    gdi::HGDIOBJ oldFont = nullptr;
    win::HMENU source = menu_;
    int n = 0;
    op.step([&] {
        memDC_->Width(lWidth);
        memDC_->Height(lHeight);
        dc = memDC_->hdc();
        oldFont = gdi::SelectObject(dc, hFnt);
        items_.clear();
        if (menu_ == 0) {
            namespace com = platform::com;
            if (com::invoke(menuObject_, u"Count", com::VbGet).toLong() > 0) {
                source = static_cast<win::HMENU>(
                    com::invoke(menuObject_, u"hMenu", com::VbGet, {platform::Variant(Long(1))}).toLong());
                n = win::GetMenuItemCount(source);
            }
        } else {
            n = win::GetMenuItemCount(menu_);
        }
    });
    op.step([&] {
        if (n <= 0) return;
        gdi::BitBlt(dc, 0, 0, lWidth, lHeight, lHDC, lLeft, lTop + 2, gdi::SRCCOPY);
        gdi::SetBkMode(dc, gdi::TRANSPARENT);
        Long x = 8;
        for (int position = 0; position < n; ++position) {
            Text text;
            win::HMENU stored = 0;
            if (menu_ != 0) {
                if (win::GetMenuItemID(menu_, position) != win::MENU_FAILED) continue;
                win::MENUITEMINFO info;
                info.fMask = win::MIIM_STRING | win::MIIM_SUBMENU;
                win::GetMenuItemInfo(menu_, static_cast<win::UINT>(position), true, &info);
                text = cutText(info.dwTypeData);
                stored = info.hSubMenu;
            } else {
                namespace com = platform::com;
                const Long id = static_cast<Long>(win::GetMenuItemID(source, position));
                const Long index = com::invoke(menuObject_, u"ItemForID", com::VbMethod, {platform::Variant(id)}).toLong();
                if (index <= 0) continue;
                text = cutText(
                    com::invoke(menuObject_, u"Caption", com::VbGet, {platform::Variant(index)}).toText());
                stored = static_cast<win::HMENU>(static_cast<std::uint32_t>(id));
            }
            win::RECT t{0, 0, 0, lHeight};
            gdi::DrawText(dc, text, &t, gdi::DT_CALCRECT);
            gdi::OffsetRect(&t, x, 2);
            win::RECT r = t;
            gdi::InflateRect(&r, 2, 2);
            r.right += 7;
            const Long k = Count() + 1;
            gdi::OLE_COLOR colour = bActiveWin ? active_ : inactive_;
            win::RECT textRect = t;
            if (k == pressed_ && k == hover_) {
                colour = over_;
                DrawEdge(dc, r, gdi::BDR_SUNKENOUTER, gdi::BF_RECT);
                gdi::OffsetRect(&textRect, 1, 1);
            } else if (k == pressed_ || k == hover_) {
                colour = over_;
                DrawEdge(dc, r, gdi::BDR_RAISEDINNER, gdi::BF_RECT);
            }
            gdi::SetTextColor(dc, TranslateColor(colour));
            gdi::DrawText(dc, text, &textRect, gdi::DT_SINGLELINE);
            Item item;
            if (useClient_) {
                item.rect.left = lLeft + r.left;
                item.rect.top = lTop + 2;
                item.rect.right = item.rect.left + (r.right - r.left);
                item.rect.bottom = item.rect.top + (r.bottom - r.top);
            } else {
                item.rect = r;
                gdi::OffsetRect(&item.rect, lLeft, lYoffset);
            }
            item.submenu = stored;
            item.accelerator = acceleratorOf(text);
            items_.push_back(std::move(item));
            x += (t.right - t.left) + 11;
        }
        lActualRight = x;
        gdi::BitBlt(lHDC, lLeft, lTop + 2, lWidth, lHeight, dc, 0, 0, gdi::SRCCOPY);
    });
    op.step([&] {
        if (dc) gdi::SelectObject(dc, oldFont);
    });
    menuObject_.reset();
}

#ifdef VLK_TESTING
gdi::HDC cMenuBar::testSurface() const { return memDC_->hdc(); }
#endif

win::HMENU cMenuBar::GetMenuHandle(Long index) const {
    if (index < 1 || index > Count()) return 0;
    return items_[static_cast<std::size_t>(index - 1)].submenu;
}

void cMenuBar::HotItem(Long item) {
    Operation op{u"cMenuBar", u"HotItem", [this] { raiseTerminate(); }};
    op.step([&] {
        hover_ = item;
        pRepaint();
    });
}

void cMenuBar::PressButton(Long index, bool state) {
    Operation op{u"cMenuBar", u"PressButton", [this] { raiseTerminate(); }};
    op.step([&] {
        if (state) pressed_ = index;
        else if (pressed_ == index) pressed_ = -1;
        pRepaint();
    });
}

void cMenuBar::GetRect(Long index, win::RECT& rect) const {
    if (index < 1 || index > Count()) return;
    win::RECT window{};
    win::GetWindowRect(menuBarHandle(window_), &window);
    rect = items_[static_cast<std::size_t>(index - 1)].rect;
    gdi::OffsetRect(&rect, window.left, window.top + (useClient_ ? 0 : captionHeight_));
}

Long cMenuBar::HitTest(win::POINT& point) const {
    if (useClient_) {
        win::RECT window{};
        win::GetWindowRect(menuBarHandle(window_), &window);
        point.x -= window.left;
        point.y -= window.top;
    } else {
        win::ScreenToClient(menuBarHandle(window_), &point);
    }
    for (Long i = 1; i <= Count(); ++i)
        if (gdi::PtInRect(&items_[static_cast<std::size_t>(i - 1)].rect, point)) return i;
    return 0;
}

Long cMenuBar::MenuHitTest() const {
    if (Count() == 0) return 0;
    win::POINT point{};
    win::GetCursorPos(&point);
    return HitTest(point);
}

bool cMenuBar::AltKeyAccelerator(Long vKey) {
    Operation op{u"cMenuBar", u"AltKeyAccelerator", [this] { raiseTerminate(); }};
    bool matched = false;
    op.step([&] {
        const Text key(1, platform::upperChar(static_cast<char16_t>(vKey)));
        for (Long i = 1; i <= Count(); ++i) {
            if (items_[static_cast<std::size_t>(i - 1)].accelerator != key) continue;
            matched = true;
            PressButton(i, true);
            stopTimer();
            if (tracker_) tracker_->TrackPopup(pressed_);
        }
    });
    return matched;
}

void cMenuBar::GetEdgeColors(gdi::OLE_COLOR colour, gdi::COLORREF& lighter, gdi::COLORREF& darker) const {
    const gdi::COLORREF rgb = TranslateColor(colour);
    float hue = 0, saturation = 0, lightness = 0;
    mDeclares::RGBToHLS(gdi::GetRValue(rgb), gdi::GetGValue(rgb), gdi::GetBValue(rgb), hue, saturation, lightness);
    saturation *= 0.9f;
    float light = 0, dark = 0;
    if (lightness > 0.85f) {
        light = lightness - 0.2f;
        dark = lightness - 0.5f;
    } else if (lightness < 0.2f) {
        dark = lightness + 0.2f;
        light = lightness + 0.4f;
    } else {
        dark = std::max(0.0f, lightness - 0.2f);
        light = std::min(1.0f, lightness + 0.2f);
    }
    Long r = 0, g = 0, b = 0;
    mDeclares::HLSToRGB(hue, saturation, light, r, g, b);
    lighter = gdi::RGB(r, g, b);
    mDeclares::HLSToRGB(hue, saturation, dark, r, g, b);
    darker = gdi::RGB(r, g, b);
}

void cMenuBar::DrawEdge(gdi::HDC hdc, const win::RECT& rect, win::UINT edge, win::UINT flags) {
    if (!NoPalette(false)) {
        win::RECT r = rect;
        gdi::DrawEdge(hdc, &r, edge, flags);
        return;
    }
    gdi::HPEN first = nullptr, second = nullptr;
    gdi::HGDIOBJ old = nullptr;
    try {
        gdi::COLORREF lighter = 0, darker = 0;
        GetEdgeColors(background_, lighter, darker);
        const bool sunken = edge == gdi::BDR_SUNKENOUTER;
        if (sunken && flags != gdi::BF_RECT) {
            first = gdi::CreatePen(gdi::PS_SOLID, 1, darker);
            old = gdi::SelectObject(hdc, first);
            gdi::MoveToEx(hdc, rect.left, rect.top, nullptr);
            gdi::LineTo(hdc, rect.right - 1, rect.top);
        } else {
            first = gdi::CreatePen(gdi::PS_SOLID, 1, sunken ? darker : lighter);
            second = gdi::CreatePen(gdi::PS_SOLID, 1, sunken ? lighter : darker);
            old = gdi::SelectObject(hdc, first);
            gdi::MoveToEx(hdc, rect.left, rect.bottom - 1, nullptr);
            gdi::LineTo(hdc, rect.left, rect.top);
            gdi::LineTo(hdc, rect.right - 1, rect.top);
            gdi::SelectObject(hdc, second);
            gdi::LineTo(hdc, rect.right - 1, rect.bottom - 1);
            gdi::LineTo(hdc, rect.left, rect.bottom - 1);
        }
    } catch (const platform::Error& e) {
        vlk::common::WriteDebugLog(u"Error in DrawEdge: " + e.description());
    } catch (const std::exception& e) {
        vlk::common::WriteDebugLog(u"Error in DrawEdge: " + platform::fromUtf8(e.what()));
    }
    if (old) gdi::SelectObject(hdc, old);
    if (first) gdi::DeleteObject(first);
    if (second) gdi::DeleteObject(second);
}

gdi::COLORREF cMenuBar::TranslateColor(gdi::OLE_COLOR colour, const void* /*palette*/) {
    return static_cast<gdi::COLORREF>(mSkinEffects::TranslateColor(static_cast<Long>(colour)));
}

bool cMenuBar::NoPalette(bool force) {
    if (force) depthRead_ = false;
    if (!depthRead_) {
        if (gdi::HDC screen = gdi::GetDC(nullptr)) {
            const int bits = gdi::GetDeviceCaps(screen, gdi::BITSPIXEL);
            if (bits != 0) {
                depthRead_ = true;
                noPalette_ = bits > 8;
            }
            gdi::ReleaseDC(nullptr, screen);
        }
    }
    return depthRead_ && noPalette_;
}

void cMenuBar::pRepaint() {
    if (useClient_) events_.raise(&__cMenuBar::Repaint);
    else if (window_ != 0) win::SendMessage(menuBarHandle(window_), win::WM_NCPAINT, 0, 0);
}

void cMenuBar::stopTimer() {
    if (timer_) timer_->Interval(0);
}

void cMenuBar::pMouseMove() {
    Operation op{u"cMenuBar", u"pMouseMove", [this] { raiseTerminate(); }};
    op.step([&] {
        const Long h = MenuHitTest();
        if (h != hover_) {
            hover_ = h;
            pRepaint();
        }
        if (!timer_) {
            timer_ = CTimer::New();
            timerSink_ = std::make_shared<TimerSink>(this);
            timer_->events().connect(timerSink_);
        }
        if (hover_ > 0 || pressed_ != 0) {
            if (pressed_ > 0 && win::GetAsyncKeyState(win::VK_LBUTTON) == 0) {
                pressed_ = 0;
                pRepaint();
            }
            timer_->Interval(50);
        } else {
            timer_->Interval(0);
        }
    });
}

Long cMenuBar::ParseMenuChar(win::HMENU popup, Text character) {
    // A letter of an item of the open popup chooses that item; the bar's
    // own letters are the keyboard hook's.
    const Text key = platform::UCase(character);
    for (const RestoreEntry& entry : restore_)
        if (entry.menu == popup && !entry.accelerator.empty() && entry.accelerator == key)
            return static_cast<Long>((win::MNC_EXECUTE << 16) | static_cast<LRESULT>(entry.position & 0xFFFF));
    return 0;
}

LRESULT cMenuBar::WindowProc(Long hWnd, Long iMsg, WPARAM wParam, LPARAM lParam) {
    const auto message = static_cast<win::UINT>(iMsg);
    switch (message) {
        case win::WM_MOUSEMOVE: {
            const LRESULT answer = MSubclass::CallOldWindowProc(hWnd, iMsg, wParam, lParam);
            pMouseMove();
            return answer;
        }
        case win::WM_LBUTTONDOWN: {
            const LRESULT answer = MSubclass::CallOldWindowProc(hWnd, iMsg, wParam, lParam);
            Operation op{u"cMenuBar", u"WindowProc", [this] { raiseTerminate(); }};
            op.step([&] {
                const Long h = MenuHitTest();
                if (h != pressed_) {
                    pressed_ = h;
                    pRepaint();
                }
                if (pressed_ > 0) {
                    stopTimer();
                    // The tracker may outlive a Detach made from the menu loop.
                    if (std::shared_ptr<cToolbarMenu> tracker = tracker_) tracker->TrackPopup(pressed_);
                    pRestoreList();
                }
            });
            return answer;
        }
        case win::WM_MENUCHAR:
            if ((win::HIWORD(wParam) & win::MF_SYSMENU) == 0) {
                const Long found = ParseMenuChar(static_cast<win::HMENU>(lParam), Text(1, static_cast<char16_t>(win::LOWORD(wParam))));
                if (found > 0) return found;
            }
            return MSubclass::CallOldWindowProc(hWnd, iMsg, wParam, lParam);
        case win::WM_DRAWITEM:
            return DrawItem(wParam, lParam);
        case win::WM_MEASUREITEM:
            return MeasureItem(wParam, lParam);
        default:
            return 0;
    }
}

}  // namespace JUX
