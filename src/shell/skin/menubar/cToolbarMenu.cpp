#include "src/shell/skin/menubar/cToolbarMenu.h"

#include "platform/win/Constants.h"
#include "platform/win/messages/Message.h"
#include "src/common/Operation.h"
#include "src/shell/skin/kit/mDeclares.h"
#include "src/shell/skin/menubar/cMenuBar.h"

namespace JUX {

namespace win = platform::win;
using vlk::common::Operation;
using win::LPARAM;
using win::LRESULT;
using win::WPARAM;

namespace {
win::HWND toolbarHandle(Long hWnd) { return static_cast<win::HWND>(hWnd); }
}  // namespace

std::shared_ptr<cToolbarMenu> cToolbarMenu::New() { return std::shared_ptr<cToolbarMenu>(new cToolbarMenu()); }

cToolbarMenu::cToolbarMenu() : listener_(std::make_shared<OwnedListener<cToolbarMenu>>(this)) {}

cToolbarMenu::~cToolbarMenu() { CoolMenuDetach(); }

void cToolbarMenu::CoolMenuAttach(Long hWnd, const std::weak_ptr<cMenuBar>& bar) {
    CoolMenuDetach();
    Operation op{u"cToolBarMenu", u"CoolMenuAttach", [this] { raiseTerminate(); }};
    op.step([&] {
        window_ = hWnd;
        win::SendMessage(toolbarHandle(hWnd), win::WM_ENTERMENULOOP, 0, 0);
        MSubclass::AttachMessage(listener_, hWnd, static_cast<Long>(win::WM_MENUSELECT));
        bar_ = bar;
    });
}

void cToolbarMenu::CoolMenuDetach() {
    Operation op{u"cToolBarMenu", u"CoolMenuDetach", [this] { raiseTerminate(); }};
    op.step([&] {
        if (window_ == 0) return;
        win::SendMessage(toolbarHandle(window_), win::WM_EXITMENULOOP, 0, 0);
        MSubclass::DetachMessage(listener_, window_, static_cast<Long>(win::WM_MENUSELECT));
    });
    window_ = 0;
    bar_.reset();
}

bool cToolbarMenu::GetBar(std::shared_ptr<cMenuBar>& bar) const {
    bar = mDeclares::ObjectFromPtr(bar_);
    return bar != nullptr;
}

Long cToolbarMenu::TrackPopup(Long item) {
    if (inTrack_) return 0;
    Operation op{u"cToolBarMenu", u"TrackPopup", [this] { raiseTerminate(); }};
    // The bar's window may detach the tracker from inside the menu loop.
    const std::shared_ptr<cToolbarMenu> self = shared_from_this();
    Long answer = 0;
    inTrack_ = true;
    nextItem_ = item;
    op.step([&] {
        std::shared_ptr<cMenuBar> bar;
        if (!GetBar(bar)) return;
        Long b = item;
        while (nextItem_ >= 0) {
            nextItem_ = -1;
            bar->PressButton(b, true);
            SetTrackingState(2, b);
            mDeclares::AttachMsgHook(self);
            win::RECT rect{};
            GetRect(b, rect);
            win::TPMPARAMS params;
            win::POINT point{};
            ComputeMenuTrackPoint(rect, params, point);
            const win::HMENU popup = bar->GetMenuHandle(b);
            int result = 0;
            if (popup != 0) {
                trackedPopup_ = popup;
                result =
                    win::TrackPopupMenuEx(popup, win::TPM_VERTICAL, point.x, point.y, toolbarHandle(window_), &params);
            }
            mDeclares::DetachMsgHook();
            bar->PressButton(b, false);
            SetTrackingState(0, b);
            answer = result;
            b = nextItem_;
        }
    });
    inTrack_ = false;
    return answer;
}

void cToolbarMenu::ComputeMenuTrackPoint(const win::RECT& rect, win::TPMPARAMS& params, win::POINT& point) {
    params.cbSize = 20;
    params.rcExclude = rect;
    point = win::POINT{rect.left, rect.bottom};
}

void cToolbarMenu::SetTrackingState(Long state, Long item) {
    if (state == state_) return;
    if (state == 0) item = -1;
    SetHotItem(item);
    if (state == 2) {
        rightMovesOn_ = true;
        leftMovesBack_ = true;
        popupItem_ = item;
    }
    state_ = state;
}

void cToolbarMenu::ToggleTrackButtonMode() {
    if (state_ == 0) SetTrackingState(1, 1);
    else if (state_ == 1) SetTrackingState(0, 1);
}

Long cToolbarMenu::GetNextOrPrevButton(Long item, bool previous) const {
    const Long count = GetButtonCount();
    if (previous) return item - 1 < 1 ? count : item - 1;
    return item + 1 > count ? 1 : item + 1;
}

void cToolbarMenu::CancelMenuAndTrackNewOne(Long item) {
    if (item <= 0 || item == popupItem_) return;
    std::shared_ptr<cMenuBar> bar;
    if (!GetBar(bar) || bar->GetMenuHandle(item) == 0) return;
    win::PostMessage(toolbarHandle(window_), win::WM_CANCELMODE, 0, 0);
    nextItem_ = item;
}

bool cToolbarMenu::MenuInput(const win::MSG& message) {
    switch (message.message) {
        case win::WM_KEYDOWN: {
            const auto key = static_cast<int>(message.wParam);
            if ((key == win::VK_LEFT && leftMovesBack_) || (key == win::VK_RIGHT && rightMovesOn_)) {
                CancelMenuAndTrackNewOne(GetNextOrPrevButton(popupItem_, key == win::VK_LEFT));
                return true;
            }
            return false;
        }
        case win::WM_MOUSEMOVE: {
            win::POINT point = message.pt;
            const Long item = HitTest(point);
            if (item > 0 && item != popupItem_) CancelMenuAndTrackNewOne(item);
            return false;
        }
        case win::WM_LBUTTONDOWN: {
            win::POINT point = message.pt;
            if (HitTest(point) != popupItem_) return false;
            // A click on the open item closes its popup, as a classic bar
            // does; no other popup follows.
            win::PostMessage(toolbarHandle(window_), win::WM_CANCELMODE, 0, 0);
            nextItem_ = -1;
            return true;
        }
        default:
            return false;
    }
}

void cToolbarMenu::MenuSelect(win::HMENU menu, Long item) {
    if (state_ <= 0) return;
    rightMovesOn_ = win::GetSubMenu(menu, item) == 0;
    leftMovesBack_ = menu == trackedPopup_;
}

Long cToolbarMenu::GetButtonCount() const {
    std::shared_ptr<cMenuBar> bar;
    return GetBar(bar) ? bar->Count() : 0;
}

Long cToolbarMenu::GetHotItem() const {
    std::shared_ptr<cMenuBar> bar;
    return GetBar(bar) ? bar->HotItem() : 0;
}

void cToolbarMenu::SetHotItem(Long item) {
    std::shared_ptr<cMenuBar> bar;
    if (GetBar(bar)) bar->HotItem(item);
}

Long cToolbarMenu::HitTest(win::POINT& point) const {
    std::shared_ptr<cMenuBar> bar;
    return GetBar(bar) ? bar->HitTest(point) : 0;
}

void cToolbarMenu::PressButton(Long item, bool state) {
    std::shared_ptr<cMenuBar> bar;
    if (GetBar(bar) && item >= 1 && item <= bar->Count()) bar->PressButton(item, state);
}

void cToolbarMenu::GetRect(Long item, win::RECT& rect) const {
    std::shared_ptr<cMenuBar> bar;
    rect = win::RECT{};
    if (GetBar(bar) && item >= 1 && item <= bar->Count()) bar->GetRect(item, rect);
}

EMsgResponse cToolbarMenu::MsgResponse() const {
    return MSubclass::CurrentMessage() == static_cast<Long>(win::WM_MENUSELECT) ? emrPreprocess : emrConsume;
}

LRESULT cToolbarMenu::WindowProc(Long, Long iMsg, WPARAM wParam, LPARAM lParam) {
    if (static_cast<win::UINT>(iMsg) == win::WM_MENUSELECT)
        MenuSelect(static_cast<win::HMENU>(lParam), static_cast<Long>(win::LOWORD(wParam)));
    return 0;
}

}  // namespace JUX
