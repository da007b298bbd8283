// The button bar's painting: the frame and size of the bar window, the
// icon strip, each button in its state, captions and the logo. Geometry is
// worked out across; a standing bar exchanges the axes only when drawing.
#include <algorithm>
#include <cstdint>

#include "platform/base/conversion/Conversions.h"
#include "platform/win/Constants.h"
#include "platform/win/messages/Message.h"
#include "platform/win/painting/Paint.h"
#include "platform/win/windows/Window.h"
#include "src/gen/printing/modules/Coordinates.h"
#include "src/gen/ui/LateBound.h"
#include "src/gen/ui/bars/CoolBarImpl.h"
#include "src/gen/ui/bars/CoolBarStates.h"
#include "src/gen/ui/bars/OrientedDrawing.h"
#include "vlkGen/kefImageList.h"

namespace vlkGen {

namespace gdi = platform::gdi;
namespace win = platform::win;
using detail::LongFromDc;

namespace {

gdi::HDC dcOf(void* dc) { return static_cast<gdi::HDC>(dc); }

// A context of the bar window unless the caller gave one; released at the end.
class BarContext {
public:
    BarContext(win::HWND window, gdi::HDC given) : window_(window), dc_(given) {
        if (!dc_) {
            dc_ = win::GetDC(window);
            own_ = true;
        }
    }
    ~BarContext() {
        if (own_ && dc_) win::ReleaseDC(window_, dc_);
    }
    BarContext(const BarContext&) = delete;
    BarContext& operator=(const BarContext&) = delete;
    gdi::HDC get() const { return dc_; }

private:
    win::HWND window_;
    gdi::HDC dc_;
    bool own_ = false;
};

void paintDropPart(gdi::HDC dc, const detail::CoolBarSlot& b, Long r, bool swap) {
    if (r & 1) {
        detail::DrawEdgeOriented(dc, b.drop, (r & 8) ? gdi::BDR_SUNKENINNER : gdi::BDR_RAISEDINNER, gdi::BF_RECT,
                                 swap);
    }
    const Long w = (b.drop.right - b.drop.left) / 3, h = w / 2, middle = (b.drop.top + b.drop.bottom) / 2;
    // The arrow keeps its points on a standing bar too.
    const gdi::POINT arrow[] = {{b.drop.left + w, middle - h},
                                {b.drop.right - w, middle - h},
                                {(b.drop.left + b.drop.right) / 2, middle + h}};
    const gdi::HGDIOBJ oldBrush = gdi::SelectObject(dc, gdi::GetStockObject(gdi::BLACK_BRUSH));
    const gdi::HGDIOBJ oldPen = gdi::SelectObject(dc, gdi::GetStockObject(gdi::BLACK_PEN));
    const int oldMode = gdi::SetPolyFillMode(dc, gdi::WINDING);
    gdi::Polygon(dc, arrow, 3);
    gdi::SetPolyFillMode(dc, oldMode);
    gdi::SelectObject(dc, oldPen);
    gdi::SelectObject(dc, oldBrush);
}

}  // namespace

void kefCoolBar::drawButtonEdge(Long x1, Long y1, Long x2, Long y2, void* dc) {
    BarContext context(impl_->barWindow, dcOf(dc));
    if (!context.get()) return;
    // A standing bar's line runs across it, two pixels along.
    gdi::RECT r = impl_->exchange(*this) ? gdi::RECT{y1, x1, y2, x2 + 2} : gdi::RECT{x1, y1, x2 + 2, y2};
    gdi::DrawEdge(context.get(), &r, gdi::BDR_RAISEDINNER, gdi::BF_RECT);
}

void kefCoolBar::paintBarFrame(void* dcHandle) {
    Impl& m = *impl_;
    gdi::HDC dc = dcOf(dcHandle);
    const bool swap = m.exchange(*this);
    gdi::RECT bar{}, parentClient{};
    win::GetClientRect(m.barWindow, &bar);
    if (swap) bar = gdi::RECT{bar.top, bar.left, bar.bottom, bar.right};
    const win::HWND parent = win::GetParent(m.barWindow);
    win::GetClientRect(parent, &parentClient);
    const Long parentLength = swap ? parentClient.bottom : parentClient.right;
    const Long parentCross = swap ? parentClient.right : parentClient.bottom;
    const Long length = parentLength - PosOffsetLeft - PosOffsetRight;
    if (length < 0) return;
    if (parentCross < bar.bottom) {
        gdi::RECT outer{};
        win::GetWindowRect(parent, &outer);
        const Long grow = bar.bottom - parentCross;
        const Long w = outer.right - outer.left + (swap ? grow : 0);
        const Long h = outer.bottom - outer.top + (swap ? 0 : grow);
        win::SetWindowPos(parent, 0, 0, 0, w, h,
                          win::SWP_NOMOVE | win::SWP_NOZORDER | win::SWP_NOREDRAW | win::SWP_NOACTIVATE);
    }
    detail::RectangleOriented(dc, 0, 0, bar.right, bar.bottom, BackColor, swap);
    m.contentHeight = std::max(m.contentHeight, m.iconHeight);
    detail::MoveWindowOriented(m.barWindow, PosOffsetLeft, PosOffsetTop, length,
                               detail::coolBarThickness(m.contentHeight, DisableButtonBorders, DisableAllBorders),
                               swap);
    if (DisableAllBorders) return;
    gdi::UINT sides = gdi::BF_TOP | gdi::BF_BOTTOM | gdi::BF_SOFT;
    if (!DisableLeftBorder) sides |= gdi::BF_LEFT;
    if (!DisableRightBorder) sides |= gdi::BF_RIGHT;
    detail::DrawEdgeOriented(dc, gdi::RECT{0, 0, bar.right, bar.bottom}, gdi::EDGE_ETCHED, sides, swap);
    if (!DisableLeftLine) {
        drawButtonEdge(6, 3, 6, bar.bottom - 3, dc);
        drawButtonEdge(9, 3, 9, bar.bottom - 3, dc);
    }
}

void kefCoolBar::RePaintBar() {
    Impl& m = *impl_;
    if (m.barWindow == 0) return;
    BarContext context(m.barWindow, nullptr);
    gdi::HDC dc = context.get();
    if (!dc) return;
    const bool swap = m.exchange(*this);
    gdi::SetBkColor(dc, static_cast<gdi::COLORREF>(BackColor));
    win::SendMessage(m.barWindow, win::WM_ERASEBKGND, reinterpret_cast<win::WPARAM>(dc), 0);
    paintBarFrame(dc);
    gdi::RECT client{};
    win::GetClientRect(m.barWindow, &client);
    const Long cross = swap ? client.right : client.bottom;
    const gdi::HGDIOBJ oldFont = gdi::SelectObject(dc, m.fontBold);

    CoolBarBitmap icon;
    if (!IconsBuild) icon.make(dc, m.iconWidth, m.iconHeight);
    auto textWidth = [&](const Text& text) { return detail::TextExtentWidth(text, dc, m.barWindow); };

    detail::CoolBarMetrics metrics;
    auto fillMetrics = [&] {
        metrics.buttonSpacing = ButtonSpacing;
        metrics.buttonSpacing2 = ButtonSpacing2;
        metrics.disableAllBorders = DisableAllBorders;
        metrics.disableLeftBorder = DisableLeftBorder;
        metrics.disableLeftLine = DisableLeftLine;
        metrics.disableRightBorder = DisableRightBorder;
        metrics.disableButtonBorders = DisableButtonBorders;
        metrics.disableText = DisableText;
        metrics.use2ndText = Use2ndText;
        metrics.hasImageList = m.imageList != nullptr;
        metrics.iconsBuild = IconsBuild;
        metrics.iconWidth = m.iconWidth;
        metrics.iconHeight = m.iconHeight;
        metrics.contentHeight = m.contentHeight;
        metrics.clientWidth = client.right - client.left;
        metrics.cross = cross;
        metrics.logoWidth = m.logo.dc && !DisableLogo ? m.logo.width : 0;
    };
    if (AutoShrink) {
        const detail::CoolBarShrink before{DisableText, Use2ndText, DisableLogo};
        fillMetrics();
        const detail::CoolBarShrink chosen =
            detail::chooseAutoShrink(metrics, m.buttons, textWidth, m.logo.dc ? m.logo.width : 0);
        DisableText = chosen.disableText;
        Use2ndText = chosen.use2ndText;
        DisableLogo = chosen.disableLogo;
        IconsBuild = chosen == before;
    }
    fillMetrics();

    const bool hasImages = m.imageList != nullptr;
    const bool kefList = m.isKefImageList;
    auto buildIcon = [&](Long index, Long column) -> bool {
        if (!hasImages) return false;
        if (!icon.dc || !m.strip.dc) return true;
        const detail::CoolBarSlot& b = m.at(index);
        if (kefList) {
            // This list counts its images from 0, so button 1 shows the first.
            const Long image = b.imageIndex >= 0 ? b.imageIndex : index - 1;
            auto list = std::static_pointer_cast<kefImageList>(m.imageList);
            if (image < 0 || image >= list->ImageCount()) return true;
            fillSolid(icon.dc, gdi::RECT{0, 0, m.iconWidth, m.iconHeight}, MaskColor);
            list->DrawImage(image, LongFromDc(icon.dc), 0, 0);
        } else {
            const Long image = b.imageIndex >= 0 ? b.imageIndex : index;
            const platform::ObjectRef images = detail::getMember(m.imageList, u"ListImages").toObject();
            if (image == 0 || image > platform::CLng(detail::getMember(images, u"Count"))) return true;
            const platform::ObjectRef item = detail::callMember(images, u"Item", {image}).toObject();
            const platform::ObjectRef picture = detail::getMember(item, u"Picture").toObject();
            const Long handle = platform::CLng(detail::getMember(picture, u"Handle"));
            const gdi::HDC pictureDc = gdi::CreateCompatibleDC(icon.dc);
            const gdi::HGDIOBJ old = gdi::SelectObject(
                pictureDc, reinterpret_cast<gdi::HGDIOBJ>(static_cast<std::uintptr_t>(static_cast<std::uint32_t>(handle))));
            gdi::BitBlt(icon.dc, 0, 0, m.iconWidth, m.iconHeight, pictureDc, 0, 0, gdi::SRCCOPY);
            gdi::SelectObject(pictureDc, old);
            gdi::DeleteDC(pictureDc);
        }
        gdi::BitBlt(m.strip.dc, column, 5, m.iconWidth, m.iconHeight, icon.dc, 0, 0, gdi::SRCCOPY);
        const Long row2 = m.iconHeight + 10;
        if (PaintSolid) {
            gdi::BitBlt(m.strip.dc, column, row2, m.iconWidth, m.iconHeight, icon.dc, 0, 0, gdi::SRCCOPY);
        } else {
            // The embossed copy only draws the shape; the rest stays transparent.
            fillSolid(m.strip.dc, gdi::RECT{column, row2, column + m.iconWidth, row2 + m.iconHeight}, MaskColor);
            m.effects().DCPaintDisabled(LongFromDc(m.strip.dc), column, row2, m.iconWidth, m.iconHeight,
                                        LongFromDc(icon.dc), 0, 0, 0xC0C0C0);
        }
        return true;
    };

    for (auto& b : m.buttons) {
        b.hasWindow = b.window != 0;
        b.showWindow = b.hideWindow = false;
        if (b.hasWindow) {
            gdi::RECT r{};
            win::GetWindowRect(static_cast<win::HWND>(b.window), &r);
            b.windowWidth = r.right - r.left;
            b.windowHeight = r.bottom - r.top;
        }
    }
    const detail::CoolBarLayoutResult layout = detail::layoutCoolBar(metrics, m.buttons, textWidth, buildIcon);
    m.contentHeight = layout.contentHeight;
    for (Long x : layout.separators) drawButtonEdge(x, 3, x, cross - 3, dc);
    for (Long i = 1; i <= m.last(); ++i) {
        detail::CoolBarSlot& b = m.at(i);
        const auto window = static_cast<win::HWND>(b.window);
        if (b.hideWindow) win::ShowWindow(window, win::SW_HIDE);
        if (b.state & Hidden) continue;
        if (b.showWindow && !win::IsWindowVisible(window)) win::ShowWindow(window, win::SW_SHOW);
        const Long r = b.state & 3;
        paintButton(r == 0 ? -4 : -r, i, nullptr);
    }

    if (m.logo.dc && !DisableLogo) {
        const Long x = client.right - (!DisableAllBorders && !DisableRightBorder ? 3 : 0) - client.left - m.logo.width;
        const Long y = (client.bottom - client.top - m.logo.height) / 2;
        gdi::BitBlt(dc, x, y, m.logo.width, m.logo.height, m.logo.dc, 0, 0, gdi::SRCCOPY);
    }
    icon.release();
    gdi::SelectObject(dc, oldFont);
    IconsBuild = true;
}

void kefCoolBar::paintButton(Long request, Long index, void* dcHandle) {
    Impl& m = *impl_;
    if (index <= 0 || index > m.last()) return;
    detail::CoolBarSlot& b = m.at(index);
    const detail::CoolBarLook look = detail::coolBarLook(b.state, request, b.type);
    if (look.skip) return;
    BarContext context(m.barWindow, dcOf(dcHandle));
    gdi::HDC dc = context.get();
    if (!dc) return;
    const bool swap = m.exchange(*this);

    if (b.window != 0) {
        const auto window = static_cast<win::HWND>(b.window);
        if (win::GetParent(window) != m.barWindow) win::SetParent(window, m.barWindow);
        const Long end = drawCaption(dc, index, b.parsed.text, 0, 0);
        gdi::RECT r{};
        win::GetWindowRect(window, &r);
        win::MoveWindow(window, end + ButtonSpacing, b.content.top, r.right - r.left, r.bottom - r.top, true);
        return;
    }

    b.state = look.state;
    const Long r = look.request;
    if (r <= 3) {
        static constexpr int BackOf[] = {0, 1, 2, 2};
        const Long backs[] = {BackColor, BackColorFocus, BackColorSelected};
        const Long texts[] = {TextColor, TextColorFocus, TextColorSelected, TextColorFocus};
        const Long back = backs[BackOf[look.colours]];
        const Long text = texts[look.colours];
        detail::RectangleOriented(dc, b.outline.left, b.outline.top, b.outline.right, b.outline.bottom, back, swap);
        gdi::RECT edge = b.outline;
        if (b.parsed.drop) edge.right = b.drop.left;
        if (!DisableButtonBorders) {
            if (r == 1) detail::DrawEdgeOriented(dc, edge, gdi::BDR_RAISEDINNER, gdi::BF_RECT, swap);
            else if (r == 2 || r == 3) detail::DrawEdgeOriented(dc, edge, gdi::BDR_SUNKENINNER, gdi::BF_RECT, swap);
        }
        const Long p = look.pressOffset;
        if (b.parsed.icon && m.strip.dc) {
            const Long sourceY = look.iconRow == 2 ? m.iconHeight + 10 : 5;
            const Long centre = (m.contentHeight - m.iconHeight) / 2;
            Long x = b.content.left + p, y = b.content.top + 2 + p + centre + PaintingYOffset;
            if (swap) {
                x = b.content.top + 1 + p + PaintingYOffset;
                y = b.content.left + 1 + p + centre;
            }
            m.effects().DCPaintTransparent(LongFromDc(dc), x, y, m.iconWidth, m.iconHeight, LongFromDc(m.strip.dc),
                                           b.iconSource.left, sourceY, MaskColor);
        }
        if (b.parsed.drop) paintDropPart(dc, b, r, swap);
        drawCaption(dc, index, b.parsed.text, p, text);
    } else if (b.parsed.drop) {
        paintDropPart(dc, b, r, swap);
    }
}

Long kefCoolBar::drawCaption(void* dcHandle, Long index, const Text& text, Long press, Long colour) {
    Impl& m = *impl_;
    const detail::CoolBarSlot& b = m.at(index);
    if (text.empty()) return b.content.right + ButtonSpacing + press;
    gdi::HDC dc = dcOf(dcHandle);
    const gdi::HGDIOBJ oldFont = gdi::SelectObject(dc, m.fontBold);
    const Long boldWidth = detail::TextExtentWidth(text, dc, m.barWindow);
    if (!(b.state & MouseOver)) gdi::SelectObject(dc, m.fontNormal);
    const gdi::SIZE extent = detail::TextExtent(text, dc, m.barWindow);
    const Long width = extent.cx, height = extent.cy;
    const Long x = b.content.right + ButtonSpacing2 + (boldWidth - width) / 2;
    const Long y = (detail::ClientHeight(m.barWindow) - height) / 2;
    gdi::SetTextColor(dc, static_cast<gdi::COLORREF>(colour < 0 ? -colour : colour));
    Long end = 0;
    if (m.exchange(*this)) {
        gdi::TextOut(dc, y + press + TxtPosOffsetY + PaintingYOffset, x + press, text);
        end = x + press + height;
    } else {
        gdi::TextOut(dc, x + press, y + press + TxtPosOffsetY + PaintingYOffset, text);
        end = x + press + width;
    }
    gdi::SelectObject(dc, oldFont);
    return end;
}

}  // namespace vlkGen
