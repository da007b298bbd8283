#include "src/shell/skin/frame/cNCCalcSize.h"

#include <initializer_list>

#include "platform/base/errors/Error.h"
#include "platform/com/Dispatch.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/drawing/FrameControl.h"
#include "platform/system/System.h"
#include "platform/win/menus/Menu.h"
#include "platform/win/menus/MenuBar.h"
#include "platform/win/messages/Input.h"
#include "platform/win/messages/Message.h"
#include "platform/win/painting/Paint.h"
#include "platform/win/windows/Frame.h"
#include "platform/win/windows/Window.h"
#include "src/common/Operation.h"
#include "src/shell/skin/frame/INCAreaModifier.h"
#include "src/shell/skin/kit/cMemDC.h"
#include "src/shell/skin/kit/mDeclares.h"

namespace JUX {

namespace win = platform::win;
namespace gdi = platform::gdi;
using vlk::common::Operation;
using win::LPARAM;
using win::LRESULT;
using win::WPARAM;

namespace {

// The messages the frame listens to, in the order it attaches to them;
// WM_SIZE only for a child of an MDI client; WM_GETMINMAXINFO last, as no
// classic answer depends on it.
constexpr win::UINT kFrameMessages[] = {
    win::WM_NCCALCSIZE,   win::WM_NCPAINT,        win::WM_NCACTIVATE,    win::WM_NCLBUTTONDOWN,
    win::WM_NCLBUTTONUP,  win::WM_NCLBUTTONDBLCLK, win::WM_NCHITTEST,    win::WM_SETCURSOR,
    win::WM_INITMENU,     win::WM_INITMENUPOPUP,  win::WM_STYLECHANGED,  win::WM_SETTEXT,
    win::WM_ACTIVATEAPP,  win::WM_ENTERMENULOOP,  win::WM_EXITMENULOOP,  win::WM_SIZE,
    win::WM_DESTROY,      win::WM_GETMINMAXINFO,
};

// SetWindowPos flags: the caption drag moves only; Display recomputes the
// frame and changes nothing else.
constexpr win::UINT kMoveOnly = win::SWP_NOSIZE | win::SWP_NOZORDER | win::SWP_NOOWNERZORDER;
constexpr win::UINT kFrameChanged =
    win::SWP_NOSIZE | win::SWP_NOMOVE | win::SWP_NOZORDER | win::SWP_NOOWNERZORDER | win::SWP_FRAMECHANGED;
constexpr win::UINT kRedrawAll = win::RDW_INVALIDATE | win::RDW_INTERNALPAINT | win::RDW_ALLCHILDREN | win::RDW_UPDATENOW;

win::HWND calcSizeHandle(Long hWnd) { return static_cast<win::HWND>(hWnd); }

win::RECT windowRect(Long hWnd) {
    win::RECT r{};
    win::GetWindowRect(calcSizeHandle(hWnd), &r);
    return r;
}

// The window's rectangle in its parent's client coordinates (the screen's
// for a top-level window), as SetWindowPos takes it.
win::RECT placeInParent(Long hWnd) {
    win::RECT r = windowRect(hWnd);
    const win::HWND parent = (win::GetWindowLong(calcSizeHandle(hWnd), win::GWL_STYLE) & win::WS_CHILD)
                                 ? win::GetParent(calcSizeHandle(hWnd))
                                 : 0;
    if (parent) {
        win::POINT corners[2] = {{r.left, r.top}, {r.right, r.bottom}};
        win::MapWindowPoints(0, parent, corners, 2);
        r = {corners[0].x, corners[0].y, corners[1].x, corners[1].y};
    }
    return r;
}

// A window context released on every way out.
class WindowContext {
public:
    explicit WindowContext(Long hWnd) : hwnd_(calcSizeHandle(hWnd)), dc_(win::GetWindowDC(hwnd_)) {}
    ~WindowContext() {
        if (dc_) win::ReleaseDC(hwnd_, dc_);
    }
    WindowContext(const WindowContext&) = delete;
    WindowContext& operator=(const WindowContext&) = delete;
    gdi::HDC dc() const { return dc_; }

private:
    win::HWND hwnd_;
    gdi::HDC dc_;
};

}  // namespace

std::shared_ptr<cNCCalcSize> cNCCalcSize::New() { return std::shared_ptr<cNCCalcSize>(new cNCCalcSize); }

cNCCalcSize::cNCCalcSize() : listener_(std::make_shared<OwnedListener<cNCCalcSize>>(this)) {}

cNCCalcSize::~cNCCalcSize() { Detach(); }

void cNCCalcSize::Attach(const std::shared_ptr<INCAreaModifier>& painter) {
    Operation op{u"cNCCalcSize", u"Attach", [this] { raiseTerminate(); }};
    op.step([&] { Detach(); });
    op.step([&] {
        if (!painter) platform::raise(platform::err::ObjectVariableNotSet, u"JUX.cNCCalcSize");
        window_ = painter->hWnd();
        menu_ = win::GetMenu(calcSizeHandle(window_));
        mdiChild_ = IsMDIChildForm(window_);
        method_ = painter->Method();
    });
    op.step([&] { attachMessages(true); });
    op.step([&] {
        work_ = std::make_unique<cMemDC>();
        work_->Width(win::GetSystemMetrics(win::SM_CXSCREEN));
        work_->Height(win::GetSystemMetrics(win::SM_CYCAPTION) * 4);
    });
    op.step([&] {
        win::SetProp(calcSizeHandle(window_), platform::Text(ImplementationProperty), MSubclass::ObjectNumber(painter));
    });
    op.step([&] { mDeclares::AttachKeyboardHook(shared_from_this()); });
}

void cNCCalcSize::Detach() {
    Operation op{u"cNCCalcSize", u"Detach", [this] { raiseTerminate(); }};
    op.step([&] { mDeclares::DetachKeyboardHook(this); });
    op.step([&] {
        if (window_ == 0) return;
        attachMessages(false);
        mdiChild_ = false;
    });
    op.step([&] { work_.reset(); });
    op.step([&] {
        if (window_ != 0) win::RemoveProp(calcSizeHandle(window_), platform::Text(ImplementationProperty));
        window_ = 0;
        menu_ = 0;
    });
}

void cNCCalcSize::attachMessages(bool attach) {
    for (win::UINT message : kFrameMessages) {
        if (message == win::WM_SIZE && !mdiChild_) continue;
        if (attach) MSubclass::AttachMessage(listener_, window_, static_cast<Long>(message));
        else MSubclass::DetachMessage(listener_, window_, static_cast<Long>(message));
    }
}

void cNCCalcSize::Display(const platform::ObjectRef& form) {
    try {
        if (form) platform::com::invoke(form, u"Refresh", platform::com::VbMethod);
    } catch (...) {
    }
    try {
        win::SetWindowPos(calcSizeHandle(window_), 0, 0, 0, 0, 0, kFrameChanged);
    } catch (...) {
    }
}

void cNCCalcSize::Redraw(Long hWnd) {
    Operation op{u"cNCCalcSize", u"Redraw", [this] { raiseTerminate(); }};
    op.step([&] { win::RedrawWindow(calcSizeHandle(hWnd), nullptr, nullptr, kRedrawAll); });
}

void cNCCalcSize::SysCommand(Long command) {
    Operation op{u"cNCCalcSize", u"SysCommand", [this] { raiseTerminate(); }};
    op.step([&] { win::PostMessage(calcSizeHandle(window_), win::WM_SYSCOMMAND, static_cast<WPARAM>(command), 0); });
}

void cNCCalcSize::TitleBarMouseDown() {
    Operation op{u"cNCCalcSize", u"TitleBarMouseDown", [this] { raiseTerminate(); }};
    op.step([&] {
        win::ReleaseCapture();
        win::POINT p{};
        win::GetCursorPos(&p);
        win::SendMessage(calcSizeHandle(window_), win::WM_NCLBUTTONDOWN, static_cast<WPARAM>(win::HTCAPTION),
                         win::MAKELPARAM(p.x, p.y));
    });
}

bool cNCCalcSize::AltKeyAccelerator(Long vKey) {
    bool used = false;
    Operation op{u"cNCCalcSize", u"AltKeyAccelerator", [this] { raiseTerminate(); }};
    op.step([&] {
        std::shared_ptr<INCAreaModifier> painter;
        if (GetImplementation(painter)) used = painter->AltKeyAccelerator(vKey);
    });
    return used;
}

bool cNCCalcSize::GetImplementation(std::shared_ptr<INCAreaModifier>& painter) const {
    if (window_ == 0) return false;
    const win::LONG_PTR number = win::GetProp(calcSizeHandle(window_), platform::Text(ImplementationProperty));
    if (number <= 0 || number > 0x7FFFFFFF) return false;
    std::shared_ptr<INCAreaModifier> found = MSubclass::NumberedObject<INCAreaModifier>(static_cast<Long>(number));
    if (!found) return false;
    painter = std::move(found);
    return true;
}

bool cNCCalcSize::IsMDIChildForm(Long hWnd) {
    const win::HWND parent = win::GetParent(calcSizeHandle(hWnd));
    if (!parent) return false;
    return win::GetClassName(parent).substr(0, 259) == u"MDIClient";
}

bool cNCCalcSize::isMaximisedMDIChild() const { return mdiChild_ && win::IsZoomed(calcSizeHandle(window_)); }

EMsgResponse cNCCalcSize::MsgResponse() const {
    switch (static_cast<win::UINT>(MSubclass::CurrentMessage())) {
        case win::WM_SIZE: case win::WM_SETTEXT: case win::WM_SETCURSOR: case win::WM_STYLECHANGED:
        case win::WM_NCHITTEST: case win::WM_NCPAINT: case win::WM_NCLBUTTONDOWN: case win::WM_NCLBUTTONDBLCLK:
        case win::WM_INITMENU: case win::WM_INITMENUPOPUP: case win::WM_ENTERMENULOOP: case win::WM_EXITMENULOOP:
            return emrConsume;
        default:
            return emrPreprocess;
    }
}

LRESULT cNCCalcSize::WindowProc(Long hWnd, Long iMsg, WPARAM wParam, LPARAM lParam) {
    LRESULT answer = 0;
    Operation op{u"cNCCalcSize", u"ISubclass_WindowProc", [this] { raiseTerminate(); }};
    op.step([&] {
        const auto message = static_cast<win::UINT>(iMsg);
        auto callOld = [&] { return MSubclass::CallOldWindowProc(hWnd, iMsg, wParam, lParam); };
        std::shared_ptr<INCAreaModifier> painter;
        switch (message) {
            case win::WM_DESTROY:
                Detach();
                break;
            case win::WM_ACTIVATEAPP:
                appActive_ = wParam != 0;
                break;
            case win::WM_GETMINMAXINFO:
                // Maximised, the classic desktop lays a window's frame outside
                // the work area, so only the client area shows. A painted
                // frame is part of what the user works with (the caption's
                // buttons stand at its right edge): it covers the work area
                // exactly, so nothing of it lies beyond the screen.
                if (!mdiChild_ && lParam != 0 && GetImplementation(painter)) {
                    auto* info = reinterpret_cast<win::MINMAXINFO*>(lParam);
                    const win::RECT work = win::GetWorkArea();
                    info->ptMaxPosition = {work.left, work.top};
                    info->ptMaxSize = {work.right - work.left, work.bottom - work.top};
                }
                break;
            case win::WM_NCCALCSIZE:
                // The window's own procedure ran before (emrPreprocess); its
                // answer stands for the rectangle alone.
                if (wParam != 0) {
                    calcSize(lParam);
                    answer = win::WVR_VALIDRECTS;
                } else {
                    answer = MSubclass::CurrentAnswer();
                }
                break;
            case win::WM_NCPAINT:
                ncPaint();
                break;
            case win::WM_NCACTIVATE:
                windowActive_ = wParam != 0;
                answer = MSubclass::CurrentAnswer();
                ncPaint();
                Redraw(hWnd);
                break;
            case win::WM_NCHITTEST:
                if (!GetImplementation(painter)) {
                    answer = callOld();
                    break;
                }
                lastHitCode_ = pGetHitTestCode({win::GET_X_LPARAM(lParam), win::GET_Y_LPARAM(lParam)});
                answer = lastHitCode_ == win::HTMENU ? win::HTCLIENT : lastHitCode_;
                break;
            case win::WM_NCLBUTTONDOWN:
                lButtonDown(wParam, lParam);
                break;
            case win::WM_NCLBUTTONUP:
                lButtonUp(lParam);
                break;
            case win::WM_NCLBUTTONDBLCLK: case win::WM_SETTEXT: case win::WM_STYLECHANGED:
                answer = callOld();
                if (!inSetCursor_) ncPaint();
                break;
            case win::WM_SETCURSOR: {
                // The window's own pointer handling must neither show the
                // system frame nor bring the menu back that the painter draws.
                struct InSetCursor {
                    bool& flag;
                    win::HWND window;
                    win::LONG style;
                    ~InSetCursor() {
                        win::SetWindowLong(window, win::GWL_STYLE, style);
                        flag = false;
                    }
                } guard{inSetCursor_, calcSizeHandle(hWnd), win::GetWindowLong(calcSizeHandle(hWnd), win::GWL_STYLE)};
                inSetCursor_ = true;
                win::SetWindowLong(guard.window, win::GWL_STYLE, guard.style & ~static_cast<win::LONG>(win::WS_VISIBLE));
                answer = callOld();
                if (win::GetMenu(guard.window) != 0) win::SetMenu(guard.window, 0);
                break;
            }
            case win::WM_INITMENU: case win::WM_SIZE: case win::WM_ENTERMENULOOP:
                callOld();
                ncPaint();
                break;
            case win::WM_INITMENUPOPUP:
                callOld();
                ncPaint();
                if (win::HIWORD(static_cast<std::uintptr_t>(lParam)) == 0 && GetImplementation(painter))
                    painter->InitMenuPopup(wParam, lParam);
                break;
            case win::WM_EXITMENULOOP:
                callOld();
                ncPaint();
                if (GetImplementation(painter)) painter->ExitMenuLoop();
                break;
            default:
                break;
        }
    });
    return answer;
}

void cNCCalcSize::calcSize(LPARAM lParam) {
    auto* given = reinterpret_cast<win::NCCALCSIZE_PARAMS*>(lParam);
    if (!given) return;
    win::NCCALCSIZE_PARAMS params = *given;
    win::RECT& r = params.rgrc[0];
    // Without the place being set the first rectangle already is the new
    // window rectangle.
    if (params.lppos) {
        const win::WINDOWPOS pos = *params.lppos;
        r = {pos.x, pos.y, pos.x + pos.cx, pos.y + pos.cy};
    }
    Long left = win::GetSystemMetrics(win::SM_CXFRAME);
    Long right = left;
    Long top = win::GetSystemMetrics(win::SM_CYCAPTION) + win::GetSystemMetrics(win::SM_CYFRAME);
    Long bottom = win::GetSystemMetrics(win::SM_CYFRAME);
    std::shared_ptr<INCAreaModifier> painter;
    if (!isMaximisedMDIChild() && GetImplementation(painter)) {
        painter->GetLeftMarginWidth(left);
        painter->GetTopMarginHeight(top);
        painter->GetRightMarginWidth(right);
        painter->GetBottomMarginHeight(bottom);
    }
    marginLeft_ = left;
    marginTop_ = top;
    marginRight_ = right;
    marginBottom_ = bottom;
    r.left += left;
    r.top += top;
    r.right -= right + 1;
    r.bottom -= bottom + 1;
    params.rgrc[1] = params.rgrc[0];
    *given = params;
}

void cNCCalcSize::ncPaint() {
    if (window_ == 0 || !win::IsWindowVisible(calcSizeHandle(window_)) || isMaximisedMDIChild()) return;
    const win::RECT r = windowRect(window_);
    const Long width = r.right - r.left, height = r.bottom - r.top;
    WindowContext context(window_);
    if (!context.dc()) return;
    std::shared_ptr<INCAreaModifier> painter;
    if (GetImplementation(painter)) painter->NCPaint(context.dc(), 0, 0, width, height);
    else DefaultNCPaint(context.dc(), 0, 0, width, height);
}

Long cNCCalcSize::pGetHitTestCode(win::POINT screenPoint) const {
    std::shared_ptr<INCAreaModifier> painter;
    if (!GetImplementation(painter)) return win::HTNOWHERE;
    const bool canSize = painter->CanSize();
    Long code = win::HTCLIENT;
    const win::RECT r = windowRect(window_);
    const Long x = screenPoint.x - r.left, y = screenPoint.y - r.top;
    const Long width = r.right - r.left, height = r.bottom - r.top;
    if (x >= 0 && y >= 0 && x < width && y < height) {
        // The top sizing zone is as deep as the bottom margin, not the top
        // one, which holds the caption.
        const int column = x <= marginLeft_ ? 0 : (x >= width - marginRight_ ? 2 : 1);
        const int row = y <= marginBottom_ ? 0 : (y >= height - marginBottom_ ? 2 : 1);
        static constexpr Long kSizing[3][3] = {
            {win::HTTOPLEFT, win::HTTOP, win::HTTOPRIGHT},
            {win::HTLEFT, win::HTCLIENT, win::HTRIGHT},
            {win::HTBOTTOMLEFT, win::HTBOTTOM, win::HTBOTTOMRIGHT},
        };
        if (row != 1 || column != 1) {
            if (canSize) code = kSizing[row][column];
        } else {
            const Long caption = win::GetSystemMetrics(win::SM_CYCAPTION);
            if (y <= marginTop_ && y <= marginBottom_ + caption) code = x <= caption ? win::HTSYSMENU : win::HTCAPTION;
        }
    }
    painter->HitTest(x, y, code);
    return code;
}

void cNCCalcSize::lButtonDown(WPARAM wParam, LPARAM lParam) {
    // A small move of the pointer with every press, back and forth.
    if (nudgeX_ == 0) nudgeX_ = 1;
    if (nudgeY_ == 0) nudgeY_ = 1;
    nudgeX_ = -nudgeX_;
    nudgeY_ = -nudgeY_;
    win::mouse_event(win::MOUSEEVENTF_MOVE, static_cast<win::DWORD>(nudgeX_), static_cast<win::DWORD>(nudgeY_), 0, 0);

    const win::POINT press{win::GET_X_LPARAM(lParam), win::GET_Y_LPARAM(lParam)};
    std::shared_ptr<INCAreaModifier> painter;
    // Without a painter the window's own hit code stands: the frame worked
    // none out.
    if (GetImplementation(painter)) {
        if (wParam != static_cast<WPARAM>(win::HTBOTTOMRIGHT)) wParam = static_cast<WPARAM>(pGetHitTestCode(press));
        if (lastHitCode_ == win::HTCAPTION) {
            if (!windowActive_) win::SetForegroundWindow(calcSizeHandle(window_));
            MyMoveWindow({press.x + nudgeX_, press.y + nudgeY_});
            return;
        }
        const win::RECT r = windowRect(window_);
        bool handled = false;
        {
            WindowContext context(window_);
            painter->NCMouseDown(press.x - r.left, press.y - r.top, handled, context.dc(), 0, 0, r.right - r.left,
                                 r.bottom - r.top);
        }
        if (handled) return;
    }
    MSubclass::CallOldWindowProc(window_, static_cast<Long>(win::WM_NCLBUTTONDOWN), wParam, lParam);
    ncPaint();
}

void cNCCalcSize::lButtonUp(LPARAM lParam) {
    std::shared_ptr<INCAreaModifier> painter;
    if (!GetImplementation(painter)) return;
    const win::RECT r = windowRect(window_);
    const Long x = win::GET_X_LPARAM(lParam) - r.left, y = win::GET_Y_LPARAM(lParam) - r.top;
    const Long width = r.right - r.left, height = r.bottom - r.top;
    WindowContext context(window_);
    bool handled = false;
    painter->NCMouseDown(x, y, handled, context.dc(), 0, 0, width, height);
    painter->NCMouseUp(x, y, context.dc(), 0, 0, width, height);
}

void cNCCalcSize::MyMoveWindow(win::POINT start) {
    const Long window = window_;
    if (win::GetWindowLong(calcSizeHandle(window), win::GWL_STYLE) & win::WS_MAXIMIZE) return;
    win::RECT r = placeInParent(window);
    win::POINT last = start;
    while (win::GetAsyncKeyState(win::VK_LBUTTON) != 0 && windowActive_ && window_ == window) {
        win::POINT now{};
        win::GetCursorPos(&now);
        if (now.x != last.x || now.y != last.y) {
            win::SetWindowPos(calcSizeHandle(window), 0, r.left + now.x - last.x, r.top + now.y - last.y, 0, 0,
                              kMoveOnly);
            last = now;
            r = placeInParent(window);
        }
        win::DoEvents();
        if (win::IsManualClock()) {
            if (!win::InputWaiting()) break;
        } else {
            platform::system::Sleep(1);
        }
    }
}

void cNCCalcSize::DefaultNCPaint(gdi::HDC hdc, Long lLeft, Long lTop, Long lRight, Long lBottom) {
    Operation op{u"cNCCalcSize", u"DefaultNCPaint", [this] { raiseTerminate(); }};
    op.step([&] {
        const bool active = windowActive_;
        const gdi::HBRUSH captionBrush =
            gdi::GetSysColorBrush(active ? gdi::COLOR_ACTIVECAPTION : gdi::COLOR_INACTIVECAPTION);
        const gdi::HBRUSH borderBrush = gdi::GetSysColorBrush(active ? gdi::COLOR_ACTIVEBORDER : gdi::COLOR_INACTIVEBORDER);
        const Long cxFrame = win::GetSystemMetrics(win::SM_CXFRAME);
        const Long cyFrame = win::GetSystemMetrics(win::SM_CYFRAME);
        const Long cyCaption = win::GetSystemMetrics(win::SM_CYCAPTION);

        const Long line = cyFrame + cyCaption - 1;
        for (const gdi::RECT& part : {gdi::RECT{lLeft, cyFrame, cxFrame, lBottom - cyFrame},
                                      gdi::RECT{lLeft, lTop, lRight, cyFrame},
                                      gdi::RECT{lRight - cxFrame, cyFrame, lRight, lBottom - cyFrame},
                                      gdi::RECT{lLeft, lBottom - cyFrame, lRight, lBottom},
                                      gdi::RECT{lLeft, line, lRight, line + 1}})
            gdi::FillRect(hdc, &part, borderBrush);

        const gdi::RECT caption{lLeft + cxFrame, lTop + cyFrame, lRight - cxFrame, lTop + cyFrame + cyCaption - 1};
        const Long w = caption.right - caption.left, h = caption.bottom - caption.top;
        if (work_ && w > 0 && h > 0) {
            const gdi::HDC mem = work_->hdc();
            const Long textRight = w - (3 * h + 2);
            const gdi::RECT text{0, 0, textRight, h};
            win::DrawCaption(calcSizeHandle(window_), mem, &text,
                             win::DC_TEXT | win::DC_ICON | (active ? win::DC_ACTIVE : 0));
            const gdi::RECT rest{textRight, 0, w, h};
            gdi::FillRect(mem, &rest, captionBrush);

            const Long buttonTop = 2, buttonBottom = h - 2;
            const Long hs = buttonBottom - buttonTop;
            gdi::RECT button{w - hs - 4, buttonTop, w - 2, buttonBottom};
            gdi::DrawFrameControl(mem, &button, gdi::DFC_CAPTION, gdi::DFCS_CAPTIONCLOSE);
            const Long buttonWidth = button.right - button.left;
            button.left -= buttonWidth + 2;
            button.right -= buttonWidth + 2;
            gdi::DrawFrameControl(
                mem, &button, gdi::DFC_CAPTION,
                win::IsZoomed(calcSizeHandle(window_)) ? gdi::DFCS_CAPTIONRESTORE : gdi::DFCS_CAPTIONMAX);
            button.left -= buttonWidth;
            button.right -= buttonWidth;
            gdi::DrawFrameControl(mem, &button, gdi::DFC_CAPTION, gdi::DFCS_CAPTIONMIN);

            gdi::BitBlt(hdc, caption.left, caption.top, w, h, mem, 0, 0, gdi::SRCCOPY);
        }
        gdi::RECT whole{lLeft, lTop, lRight, lBottom};
        gdi::DrawEdge(hdc, &whole, gdi::EDGE_RAISED, gdi::BF_RECT);
    });
}

#ifdef VLK_TESTING
gdi::HDC cNCCalcSize::testWorkSurface() const { return work_ ? work_->hdc() : nullptr; }
#endif

}  // namespace JUX
