// The painter of the skinned caption: the caption assembled from slices of
// the caption bitmap, the title, the menu bar and the buttons, and the
// borders doubled out of the border tiles, all drawn into the two work
// buffers and copied to the target in a few block transfers.
#include <algorithm>
#include <cmath>

#include "platform/base/errors/Error.h"
#include "platform/base/values/Variant.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/text/StdFont.h"
#include "platform/win/Constants.h"
#include "platform/win/messages/Input.h"
#include "platform/win/windows/Window.h"
#include "src/common/Operation.h"
#include "src/shell/skin/KitErrors.h"
#include "src/shell/skin/frame/cNCCalcSize.h"
#include "src/shell/skin/frame/cNeoCaption.h"
#include "src/shell/skin/kit/PictureCopy.h"
#include "src/shell/skin/kit/cMemDC.h"
#include "src/shell/skin/menubar/cMenuBar.h"
#include "src/shell/skin/skins/mSkinEffects.h"

namespace JUX {

namespace win = platform::win;
namespace gdi = platform::gdi;
using vlk::common::Operation;

namespace {

win::HWND captionPaintHandle(Long hWnd) { return static_cast<win::HWND>(hWnd); }

bool isPopupMenuObject(const platform::Variant& menu) {
    return menu.isObject() && platform::TypeName(menu) == u"cPopupMenu";
}

}  // namespace

Long cNeoCaption::TranslateColor(Long oleColour, Long& /*palette*/) { return mSkinEffects::TranslateColor(oleColour); }

void cNeoCaption::pOLEFontToLogFont(const gdi::StdFont& font, gdi::HDC hdc, gdi::LOGFONT& record) {
    record.lfFaceName = font.Name().substr(0, gdi::LF_FACESIZE - 1);
    // Whole points, halves to the even neighbour.
    const auto points = static_cast<std::int32_t>(std::nearbyint(font.Size().toDouble()));
    record.lfHeight = -gdi::MulDiv(points, gdi::GetDeviceCaps(hdc, gdi::LOGPIXELSY), 72);
    record.lfItalic = font.Italic() ? 1 : 0;
    record.lfUnderline = font.Underline() ? 1 : 0;
    record.lfStrikeOut = font.Strikethrough() ? 1 : 0;
    record.lfWeight = font.Bold() ? gdi::FW_BOLD : gdi::FW_NORMAL;
    record.lfCharSet = static_cast<std::uint8_t>(font.Charset());
}

void cNeoCaption::Paint(gdi::HDC hdc, Long& lLeft, Long& lTop, Long& lWidth, Long& lHeight,
                        const platform::Variant& menu) {
    Operation op{u"cNeoCaption", u"Paint", [this] { raiseTerminate(); }};
    op.step([&] {
        if (menu.type() != platform::VarType::Long && !isPopupMenuObject(menu))
            platform::raise(ErrInvalidMenu, detail::KitErrorSource(u"cNeoCaption"),
                            u"Invalid Menu Parameter: must be hMenu or cPopupMenu object");
        NCPaint(hdc, window_, lLeft, lTop, lLeft + lWidth, lTop + lHeight, menu, frame_ && frame_->WindowActive(),
                false);
        lLeft = clientRect_.left;
        lTop = clientRect_.top;
        lWidth = clientRect_.right - clientRect_.left;
        lHeight = clientRect_.bottom - clientRect_.top;
    });
}

void cNeoCaption::NCPaint(gdi::HDC hdc, Long hWnd, Long lLeft, Long lTop, Long lRight, Long lBottom,
                          const platform::Variant& menu, bool active, bool sample) {
    Operation op{u"cNeoCaption", u"NCPaint", [this] { raiseTerminate(); }};
    if (!captionDC_ || !borderDC_ || !hdc) return;
    const Long W = lRight - lLeft, V = lBottom - lTop;
    const Long H = captionSize_.cy, t = tileSize(), bh = borderSize_.cy;
    if (W <= 0 || V <= 0 || H <= 0) return;
    gdi::HDC cap = nullptr, bor = nullptr;
    gdi::HFONT titleFont = nullptr;
    gdi::HGDIOBJ replacedFont = nullptr;
    Long o = 0, xr = 0, rw = 0, tg = 0;
    bool narrow = false, sizable = false, maximised = false;
    bool shown[3]{};
    Text title;

    op.step([&] {
        // The buffers only grow; neither needs more than the window.
        captionWork_->Width(W);
        captionWork_->Height(std::max(H, t));
        borderWork_->Width(std::max<Long>(2 * t, 1));
        borderWork_->Height(V);
        cap = captionWork_->hdc();
        bor = borderWork_->hdc();
        if (!sample) active = frame_ && frame_->WindowActive();
        o = active ? 0 : v_.inactiveOffset;
        if (v_.drawTitle && v_.captionFont) {
            gdi::LOGFONT lf;
            pOLEFontToLogFont(*v_.captionFont, hdc, lf);
            if (active) lf.lfWeight = gdi::FW_BOLD;
            titleFont = gdi::CreateFontIndirect(&lf);
            replacedFont = gdi::SelectObject(cap, titleFont);
        }
    });
    op.step([&] {
        detail::CopyCut(cap, 0, 0, v_.activeLeftEnd, H, captionDC_->hdc(), o, 0, captionSize_);
        rw = v_.activeRightEnd - v_.activeRightStart + 1;
        narrow = W - rw + 1 < lLeft + rw;
        xr = narrow ? lLeft + rw : W - rw + 1;
        detail::CopyCut(cap, xr, 0, rw, H, captionDC_->hdc(), o + v_.activeRightStart, 0, captionSize_);

        const auto style =
            static_cast<win::DWORD>(hWnd ? win::GetWindowLong(captionPaintHandle(hWnd), win::GWL_STYLE) : 0);
        shown[Close] = canClose(hWnd);
        shown[Maximise] = (style & win::WS_MAXIMIZEBOX) != 0;
        shown[Minimise] = (style & win::WS_MINIMIZEBOX) != 0;
        sizable = canSize(hWnd);
        maximised = (style & win::WS_MAXIMIZE) != 0;
        if (!sample) std::copy(shown, shown + 3, shown_);

        Long x = v_.activeLeftEnd;
        const Long tile = v_.activeRightStart - v_.activeLeftEnd >= 1 ? v_.activeRightStart - v_.activeLeftEnd : 16;
        do {
            const Long width = x + tile > xr ? xr - x : tile;
            if (width <= 0) break;
            detail::CopyCut(cap, x, 0, width, H, captionDC_->hdc(), o + v_.activeLeftEnd + 1, 0, captionSize_);
            x += width;
        } while (x < xr);
    });
    op.step([&] {
        if (narrow || !v_.drawTitle) return;
        Long palette = 0;
        gdi::SetBkMode(cap, gdi::TRANSPARENT);
        gdi::SetTextColor(cap, static_cast<gdi::COLORREF>(
                                   TranslateColor(active ? v_.activeCaptionColor : v_.inActiveCaptionColor, palette)));
        if (hWnd == 0 || win::GetWindowTextLength(captionPaintHandle(hWnd)) <= 0) return;
        gdi::RECT r{v_.activeLeftEnd + 2, 0, W + v_.activeRightStart - v_.activeRightEnd, 0};
        if (v_.titleStartOffsetY < 1) {
            r.top = bh + 1;
            r.bottom = bh + (H - bh - 2) / 2 + 1;
        } else {
            gdi::RECT m{0, 0, 0, 0};
            gdi::DrawText(cap, u"Tg", &m, gdi::DT_CALCRECT | gdi::DT_SINGLELINE);
            tg = m.bottom - m.top;
            r.top = v_.titleStartOffsetY;
            r.bottom = r.top + tg;
        }
        title = win::GetWindowText(captionPaintHandle(hWnd));
        gdi::DrawText(cap, title, &r, gdi::DT_END_ELLIPSIS | gdi::DT_NOPREFIX | gdi::DT_SINGLELINE);
    });
    op.step([&] {
        if (!menuBar_) return;
        gdi::LOGFONT lf;
        if (v_.menuFont) pOLEFontToLogFont(*v_.menuFont, hdc, lf);
        lf.lfWeight = gdi::FW_NORMAL;
        if (isPopupMenuObject(menu)) menuBar_->PopupMenuObject(menu.toObject());
        else menuBar_->hMenu(static_cast<win::HMENU>(static_cast<std::uint32_t>(menu.isEmpty() ? 0 : menu.toLong())));
        const Long ml = v_.activeLeftEnd - v_.menuStartOffsetX + 2;
        const Long mw = v_.menuStartOffsetX + xr - v_.activeLeftEnd;
        Long mt = H / 2;
        if (v_.topSizingBorderHeight > 0) {
            mt = v_.topSizingBorderHeight + 1;
            if (v_.drawTitle) mt += v_.menuStartOffsetY >= 1 ? v_.menuStartOffsetY : tg;
        }
        const gdi::HFONT menuFont = gdi::CreateFontIndirect(&lf);
        Long right = 0;
        menuBar_->Render(menuFont, cap, v_.activeLeftEnd - v_.menuStartOffsetX, mt, mw, H - mt, mt - H + 2, active, right);
        gdi::DeleteObject(menuFont);
        if (!sample) menuRect_ = {ml, mt, ml + right, H};
    });
    op.step([&] {
        Long refX = xr + rw - bh + 4, refY = 5;
        if (v_.customControlButtonPosition) {
            refX = W + v_.controlButtonOffsetX;
            refY = v_.controlButtonOffsetY;
        }
        win::POINT cursor{};
        gdi::RECT place{};
        if (!sample) {
            win::GetCursorPos(&cursor);
            win::GetWindowRect(captionPaintHandle(hWnd), &place);
        }
        Long x = refX;
        for (int i : {Close, Maximise, Minimise}) {
            if (!shown[i]) continue;
            const gdi::RECT r{x - v_.buttonWidth - 1, refY, x, refY + v_.buttonHeight};
            x -= v_.buttonWidth + 1;
            Long state = 0;
            if (!sample) {
                buttonRects_[i] = r;
                const gdi::POINT at{cursor.x - place.left, cursor.y - place.top};
                if (pressed_[i] && gdi::PtInRect(&r, at)) state = 1;
            }
            drawButtonImage(cap, i, state, r, active, maximised);
        }
        gdi::BitBlt(hdc, lLeft, lTop, W, H, cap, 0, 0, gdi::SRCCOPY);
    });
    op.step([&] {
        if (t < 1) return;
        const Long y1 = v_.borderHasInactiveVersion && !active ? t : 0;
        const gdi::HDC tiles = borderDC_->hdc();
        const gdi::SIZE strips{2 * t, V};
        detail::CopyCut(bor, 0, 0, t, t, tiles, 0, y1, borderSize_);
        detail::CopyCut(bor, t, 0, t, t, tiles, 4 * t, y1, borderSize_);
        // Each copy doubles the strips.
        for (Long y = t; y < V; y *= 2) gdi::BitBlt(bor, 0, y, 2 * t, std::min(y, V - y), bor, 0, 0, gdi::SRCCOPY);
        detail::CopyCut(hdc, lLeft, lTop + H, v_.leftBorderWidth >= 1 ? v_.leftBorderWidth : t, V - H, bor, 0, 0, strips);
        if (v_.rightBorderWidth < 1)
            detail::CopyCut(hdc, lRight - t, lTop + H, t, V - H, bor, t, 0, strips);
        else
            detail::CopyCut(hdc, lRight - v_.rightBorderWidth - 1, lTop + H, v_.rightBorderWidth + 1, V - H, bor,
                            2 * t - v_.rightBorderWidth - 1, 0, strips);

        detail::CopyCut(cap, 0, 0, t, t, tiles, 3 * t, y1, borderSize_);
        for (Long x = t; x < W; x *= 2) gdi::BitBlt(cap, x, 0, std::min(x, W - x), t, cap, 0, 0, gdi::SRCCOPY);
        detail::CopyCut(cap, 0, 0, t, t, tiles, 2 * t, y1, borderSize_);
        detail::CopyCut(cap, W - t, 0, t, t, tiles, (sizable ? 6 : 5) * t, y1, borderSize_);
        gdi::BitBlt(hdc, lLeft, lBottom - t, W, t, cap, 0, 0, gdi::SRCCOPY);
    });
    op.step([&] {
        if (!titleFont) return;
        gdi::SelectObject(cap, replacedFont);
        gdi::DeleteObject(titleFont);
        titleFont = nullptr;
    });
    if (titleFont) {  // a step was left
        gdi::SelectObject(cap, replacedFont);
        gdi::DeleteObject(titleFont);
    }
    op.step([&] {
        clientRect_ = {lLeft + (v_.leftBorderWidth >= 1 ? v_.leftBorderWidth : t), lTop + H,
                       lRight - (v_.rightBorderWidth >= 1 ? v_.rightBorderWidth : t), lBottom - t};
    });
    op.step([&] {
        if (!sample) return;
        Long palette = 0;
        const gdi::HBRUSH brush =
            gdi::CreateSolidBrush(static_cast<gdi::COLORREF>(TranslateColor(v_.menuBackgroundColor, palette)));
        gdi::FillRect(hdc, &clientRect_, brush);
        gdi::DeleteObject(brush);
        gdi::SetTextColor(hdc, static_cast<gdi::COLORREF>(TranslateColor(v_.activeMenuColorOver, palette)));
        gdi::RECT client = clientRect_;
        gdi::DrawText(hdc, title, &client,
                      gdi::DT_WORD_ELLIPSIS | gdi::DT_SINGLELINE | gdi::DT_VCENTER | gdi::DT_CENTER);
    });
}

}  // namespace JUX
