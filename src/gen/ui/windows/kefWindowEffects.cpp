// Window effects: a colour gradient, transparent and embossed copies of an
// area, window shapes, the watermark, flat toolbars and the screen grab.
#include <algorithm>
#include <cstdint>

#include "platform/base/errors/Error.h"
#include "platform/forms/Forms.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/HandleNumbers.h"
#include "platform/win/messages/Message.h"
#include "platform/win/painting/Paint.h"
#include "platform/win/windows/Window.h"
#include "src/gen/core/modGeneric.h"
#include "src/gen/ui/LateBound.h"
#include "src/gen/ui/UiForms.h"
#include "src/gen/ui/windows/frmControlContainer.h"
#include "vlkGen/kefWindow.h"

namespace vlkGen {

using detail::callMember;
using detail::getMember;
using detail::getNumber;
using detail::letMember;
using platform::CLng;
namespace gdi = platform::gdi;
namespace win = platform::win;

namespace {

constexpr win::UINT TB_SETSTYLE = 0x438;
constexpr win::UINT TB_GETSTYLE = 0x439;
constexpr win::LPARAM TBSTYLE_FLAT = 0x800;
constexpr gdi::DWORD DestinationAndNotSource = 0x220326;
constexpr gdi::COLORREF White = 0xFFFFFF;

Long LongFromDc(gdi::HDC dc) {
    return static_cast<Long>(static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(dc)));
}

gdi::COLORREF translate(Long colour) {
    gdi::COLORREF out = 0;
    if (gdi::OleTranslateColor(static_cast<gdi::OLE_COLOR>(colour), nullptr, &out) != gdi::S_OK)
        platform::raise(platform::err::InvalidProcedureCall);
    return out;
}

// A memory context with a bitmap of its own, both freed together.
class WorkBitmap {
public:
    WorkBitmap(int width, int height, unsigned bitsPixel)
        : dc_(gdi::CreateCompatibleDC(nullptr)),
          bitmap_(gdi::CreateBitmap(std::max(width, 1), std::max(height, 1), 1, bitsPixel, nullptr)) {
        old_ = gdi::SelectObject(dc_, bitmap_);
    }
    // A top-down 1-bit section with the colour table black, white.
    explicit WorkBitmap(int width, int height) : dc_(gdi::CreateCompatibleDC(nullptr)) {
        gdi::BITMAPINFO info;
        info.bmiHeader.biWidth = std::max(width, 1);
        info.bmiHeader.biHeight = -std::max(height, 1);
        info.bmiHeader.biBitCount = 1;
        info.bmiColors[0] = gdi::RGBQUAD{0, 0, 0, 0};
        info.bmiColors[1] = gdi::RGBQUAD{255, 255, 255, 0};
        bitmap_ = gdi::CreateDIBSection(dc_, &info, gdi::DIB_RGB_COLORS, nullptr);
        old_ = gdi::SelectObject(dc_, bitmap_);
    }
    ~WorkBitmap() {
        gdi::SelectObject(dc_, old_);
        gdi::DeleteObject(bitmap_);
        gdi::DeleteDC(dc_);
    }
    WorkBitmap(const WorkBitmap&) = delete;
    WorkBitmap& operator=(const WorkBitmap&) = delete;
    gdi::HDC dc() const { return dc_; }

private:
    gdi::HDC dc_;
    gdi::HBITMAP bitmap_ = nullptr;
    gdi::HGDIOBJ old_ = nullptr;
};

void fill(gdi::HDC dc, int left, int top, int right, int bottom, gdi::COLORREF colour) {
    gdi::HBRUSH brush = gdi::CreateSolidBrush(colour);
    const gdi::RECT r{left, top, right, bottom};
    gdi::FillRect(dc, &r, brush);
    gdi::DeleteObject(brush);
}

frmControlContainer& container() {
    auto& slot = uiForms().ControlContainer;
    if (!slot) slot = std::make_shared<frmControlContainer>();
    return *slot;
}

}  // namespace

void kefWindow::FadeWindow(const ObjectRef& pWnd, Long pLeftOffset, Long pRightOffset, Long pCol1, Long pCol2,
                           Long pDirection) {
    const Variant mode = getMember(pWnd, u"ScaleMode");
    letMember(pWnd, u"ScaleMode", Variant(platform::Integer(3)));
    letMember(pWnd, u"AutoRedraw", Variant(true));
    const Long width = CLng(getMember(pWnd, u"ScaleWidth"));
    const Long height = CLng(getMember(pWnd, u"ScaleHeight"));
    const Long n = width - pRightOffset - pLeftOffset;
    if (pDirection == 0) {
        gdi::HDC dc = gdi::dcFromHandle(getMember(pWnd, u"hDC").toLong());
        // The boxes take their corner pixels too, as the toolkit's filled
        // boxes do.
        fill(dc, 0, 0, pLeftOffset + 1, height + 1, static_cast<gdi::COLORREF>(pCol1));
        if (n > 0) {
            // Steps on the masked channel values, not shifted down.
            const std::uint32_t c1 = static_cast<std::uint32_t>(pCol1), c2 = static_cast<std::uint32_t>(pCol2);
            const std::uint32_t masks[3] = {0xFF, 0xFF00, 0xFF0000};
            double value[3], stepBy[3];
            for (int c = 0; c < 3; ++c) {
                value[c] = static_cast<double>(c1 & masks[c]);
                stepBy[c] = (static_cast<double>(c2 & masks[c]) - value[c]) / n;
            }
            for (Long i = 0; i < n; ++i) {
                std::uint32_t colour = 0;
                for (int c = 0; c < 3; ++c) {
                    value[c] += stepBy[c];
                    colour |= static_cast<std::uint32_t>(CLng(value[c])) & masks[c];
                }
                fill(dc, i + pLeftOffset, 0, i + pLeftOffset + 1, height + 1, colour);
            }
        }
        fill(dc, pLeftOffset + std::max<Long>(n, 0), 0, width + 1, height + 1, static_cast<gdi::COLORREF>(pCol2));
        try {
            callMember(pWnd, u"Refresh");
        } catch (const platform::Error&) {  // drawn; it shows on the next paint
        }
    }
    letMember(pWnd, u"ScaleMode", mode);
}

void kefWindow::DCPaintTransparent(Long hDCDest, Long xDest, Long yDest, Long width, Long height, Long hdcSrc,
                                   Long xSrc, Long ySrc, Long clrMask, Long) {
    // The display has no palette, so none is selected.
    const gdi::COLORREF mask = translate(clrMask);
    gdi::HDC dest = gdi::dcFromHandle(hDCDest), source = gdi::dcFromHandle(hdcSrc);
    WorkBitmap background(width, height, 32);
    gdi::BitBlt(background.dc(), 0, 0, width, height, dest, xDest, yDest, gdi::SRCCOPY);
    WorkBitmap image(width, height, 32);
    // A one-bit source keeps its colours.
    gdi::SetBkColor(image.dc(), gdi::GetBkColor(source));
    gdi::SetTextColor(image.dc(), gdi::GetTextColor(source));
    gdi::BitBlt(image.dc(), 0, 0, width, height, source, xSrc, ySrc, gdi::SRCCOPY);
    WorkBitmap maskBits(width, height, 1);
    gdi::SetBkColor(image.dc(), mask);
    gdi::SetTextColor(image.dc(), White);
    gdi::BitBlt(maskBits.dc(), 0, 0, width, height, image.dc(), 0, 0, gdi::SRCCOPY);
    gdi::SetTextColor(image.dc(), 0);
    gdi::SetBkColor(image.dc(), White);
    gdi::BitBlt(image.dc(), 0, 0, width, height, maskBits.dc(), 0, 0, DestinationAndNotSource);
    gdi::BitBlt(background.dc(), 0, 0, width, height, maskBits.dc(), 0, 0, gdi::SRCAND);
    gdi::BitBlt(background.dc(), 0, 0, width, height, image.dc(), 0, 0, gdi::SRCPAINT);
    gdi::BitBlt(dest, xDest, yDest, width, height, background.dc(), 0, 0, gdi::SRCCOPY);
}

void kefWindow::DCPaintDisabled(Long hDCDest, Long xDest, Long yDest, Long width, Long height, Long hdcSrc,
                                Long xSrc, Long ySrc, Long clrMask, Long clrHighlight, Long clrShadow, Long hPal) {
    const gdi::COLORREF shadow = translate(clrShadow), highlight = translate(clrHighlight);
    const gdi::COLORREF mask = translate(clrMask);
    gdi::HDC dest = gdi::dcFromHandle(hDCDest), source = gdi::dcFromHandle(hdcSrc);

    WorkBitmap bits(width, height);
    if (mask == White) {
        gdi::BitBlt(bits.dc(), 0, 0, width, height, source, xSrc, ySrc, gdi::SRCCOPY);
    } else {
        // The mask colour counts as white from here on.
        WorkBitmap colour(width, height, 32);
        fill(colour.dc(), 0, 0, width, height, White);
        DCPaintTransparent(LongFromDc(colour.dc()), 0, 0, width, height, hdcSrc, xSrc, ySrc, clrMask, hPal);
        gdi::BitBlt(bits.dc(), 0, 0, width, height, colour.dc(), 0, 0, gdi::SRCCOPY);
    }
    WorkBitmap work(width, height, 32);
    gdi::BitBlt(work.dc(), 0, 0, width, height, dest, xDest, yDest, gdi::SRCCOPY);

    gdi::COLORREF key = 0;
    for (gdi::COLORREF candidate : {gdi::COLORREF(0), gdi::COLORREF(0xFF), gdi::COLORREF(0xFF0000)}) {
        key = candidate;
        if (candidate != highlight && candidate != shadow) break;
    }
    // Swapped, the section's dark parts copy as set bits.
    const gdi::RGBQUAD inverted[2] = {{255, 255, 255, 0}, {0, 0, 0, 0}};
    gdi::SetDIBColorTable(bits.dc(), 0, 2, inverted);

    WorkBitmap plane(width, height, 1);
    gdi::SetMapMode(plane.dc(), gdi::GetMapMode(source));
    const Long planeDc = LongFromDc(plane.dc());
    const Long workDc = LongFromDc(work.dc());
    gdi::SetBkColor(plane.dc(), highlight);
    gdi::SetTextColor(plane.dc(), key);
    gdi::BitBlt(plane.dc(), 0, 0, width, height, bits.dc(), 0, 0, gdi::SRCCOPY);
    DCPaintTransparent(workDc, 1, 1, width, height, planeDc, 0, 0, static_cast<Long>(key), hPal);
    gdi::SetBkColor(plane.dc(), shadow);
    gdi::SetTextColor(plane.dc(), key);
    gdi::BitBlt(plane.dc(), 0, 0, width, height, bits.dc(), 0, 0, gdi::SRCCOPY);
    DCPaintTransparent(workDc, 0, 0, width, height, planeDc, 0, 0, static_cast<Long>(key), hPal);
    gdi::BitBlt(dest, xDest, yDest, width, height, work.dc(), 0, 0, gdi::SRCCOPY);
}

void kefWindow::AddShape(const ObjectRef& pObject, Long pShapeType, Long& pDX, Long& pDY, Long& pQX, Long& pQY) {
    if (pDX == -1) pDX = CLng(getMember(pObject, u"Width"));
    if (pDY == -1) pDY = CLng(getMember(pObject, u"Height"));
    auto screen = platform::forms::TheScreen();
    const Long tx = CLng(static_cast<double>(screen->TwipsPerPixelX()));
    const Long ty = CLng(static_cast<double>(screen->TwipsPerPixelY()));
    if (tx == 0 || ty == 0) platform::raise(11);
    pDX /= tx;
    pQX /= tx;
    pDY /= ty;
    pQY /= ty;
    gdi::HRGN region = nullptr;
    switch (pShapeType) {
        case 0: region = gdi::CreateRectRgn(0, 0, pDX, pDY); break;
        case 1: region = gdi::CreateRoundRectRgn(0, 0, pDX, pDY, pQX, pQY); break;
        case 2: region = gdi::CreateEllipticRgn(0, 0, pDX, pDY); break;
        default: return;
    }
    const auto hwnd = static_cast<win::HWND>(getMember(pObject, u"hWnd").toLong());
    // The window keeps the region; on failure it is ours to free.
    if (!win::SetWindowRgn(hwnd, region, true)) gdi::DeleteObject(region);
}

void kefWindow::WaterMark(const ObjectRef& pObject, Long pFlag) { container().WaterMark(pObject, pFlag); }

void kefWindow::ScreenGrab(const ObjectRef& pDestPicBox, bool pStretch, bool pXOR, bool pFirstTime) {
    const Long w = CLng(getMember(pDestPicBox, u"ScaleWidth"));
    const Long h = CLng(getMember(pDestPicBox, u"ScaleHeight"));
    gdi::HDC dest = gdi::dcFromHandle(getMember(pDestPicBox, u"hDC").toLong());
    const Long sw = screenWidth_, sh = screenHeight_;
    auto& form = container();
    auto box1 = form.ScreenCaptureBox1();
    auto box2 = form.ScreenCaptureBox2();
    if (pFirstTime) {
        box2->Left(0);
        box2->Top(0);
        box2->Width(w);
        box2->Height(h);
    }
    // The new picture must fit whole, whatever size the box had.
    if (box1->Width() < w || box1->Height() < h) {
        box1->Width(std::max(box1->Width(), static_cast<platform::Single>(w)));
        box1->Height(std::max(box1->Height(), static_cast<platform::Single>(h)));
    }
    gdi::HDC screen = win::GetDC(0);
    try {
        if (!pXOR) {
            if (pStretch) gdi::StretchBlt(dest, 0, 0, w, h, screen, 0, 0, sw, sh, gdi::SRCCOPY);
            else gdi::BitBlt(dest, 0, 0, sw, sh, screen, 0, 0, gdi::SRCCOPY);
        } else {
            if (pFirstTime) box2->Cls();
            gdi::HDC one = box1->hDC(), two = box2->hDC();
            if (pStretch) {
                gdi::StretchBlt(one, 0, 0, w, h, screen, 0, 0, sw, sh, gdi::SRCCOPY);
                gdi::BitBlt(two, 0, 0, w, h, one, 0, 0, gdi::SRCINVERT);
                gdi::BitBlt(dest, 0, 0, w, h, two, 0, 0, gdi::SRCINVERT);
                gdi::BitBlt(two, 0, 0, w, h, one, 0, 0, gdi::SRCCOPY);
            } else {
                gdi::BitBlt(one, 0, 0, w, h, screen, 0, 0, gdi::SRCCOPY);
                gdi::BitBlt(two, 0, 0, sw, sh, one, 0, 0, gdi::SRCINVERT);
                gdi::BitBlt(dest, 0, 0, sw, sh, two, 0, 0, gdi::SRCCOPY);
                gdi::BitBlt(two, 0, 0, sw, sh, one, 0, 0, gdi::SRCCOPY);
            }
        }
    } catch (...) {
        win::ReleaseDC(0, screen);
        throw;
    }
    win::ReleaseDC(0, screen);
}

void kefWindow::ToolBarSetFlat(const ObjectRef& ptlbTemp) {
    const auto hwnd = static_cast<win::HWND>(getMember(ptlbTemp, u"hWnd").toLong());
    const win::HWND bar = win::FindWindowEx(hwnd, 0, u"ToolbarWindow32", {});
    const win::LRESULT style = win::SendMessage(bar, TB_GETSTYLE, 0, 0);
    win::SendMessage(bar, TB_SETSTYLE, 0, style | TBSTYLE_FLAT);
    callMember(ptlbTemp, u"Refresh");
}

}  // namespace vlkGen
