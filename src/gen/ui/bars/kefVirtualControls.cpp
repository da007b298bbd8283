// Virtual buttons and tabs: regions and outlines painted on a borrowed
// device context; the class owns only the button regions it made.
#include "vlkGen/kefVirtualControls.h"

#include <algorithm>
#include <cstdint>

#include "platform/base/text/Text.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/HandleNumbers.h"
#include "src/common/modError.h"
#include "src/gen/core/modGeneric.h"
#include "src/gen/ui/LateBound.h"
#include "src/gen/ui/UiTestHooks.h"
#include "src/gen/ui/bars/TabShape.h"

namespace vlkGen {

namespace gdi = platform::gdi;

namespace {

constexpr platform::TextView Component = u"kefVirtCtrls";
constexpr gdi::DWORD OUT_TT_PRECIS = 4;
constexpr gdi::DWORD CLIP_LH_ANGLES = 0x10;
constexpr gdi::DWORD VARIABLE_PITCH_SWISS = 4;

#ifdef VLK_TESTING
bool refuseFonts = false;
#endif

gdi::HFONT makeFont(Long size, Long angle, const Text& face, bool bold, bool italic, bool underline) {
#ifdef VLK_TESTING
    if (refuseFonts) return nullptr;
#endif
    return gdi::CreateFont(size, 0, angle * 10, 0, bold ? gdi::FW_BOLD : gdi::FW_NORMAL, italic, underline, 0,
                           gdi::DEFAULT_CHARSET, OUT_TT_PRECIS, CLIP_LH_ANGLES, gdi::PROOF_QUALITY,
                           VARIABLE_PITCH_SWISS, face);
}

template <typename Handle>
Long longFromHandle(Handle h) {
    return static_cast<Long>(static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(h)));
}

// Handles travel as 32-bit numbers (see the drawing layer's table).
template <typename Handle>
Handle handleFromLong(Long value) {
    return reinterpret_cast<Handle>(static_cast<std::uintptr_t>(static_cast<std::uint32_t>(value)));
}

void fillMoved(gdi::HDC dc, gdi::HRGN rgn, gdi::COLORREF colour, int dx, int dy) {
    gdi::HBRUSH brush = gdi::CreateSolidBrush(colour);
    gdi::OffsetRgn(rgn, dx, dy);
    gdi::FillRgn(dc, rgn, brush);
    gdi::OffsetRgn(rgn, -dx, -dy);
    gdi::DeleteObject(brush);
}

// The closing point repeats the first; a region closes itself.
gdi::HRGN regionOf(const detail::TabShape& shape) {
    return gdi::CreatePolygonRgn(shape.points.data(), static_cast<int>(shape.points.size()) - 1, gdi::WINDING);
}

}  // namespace

kefVirtualControls::kefVirtualControls() = default;

kefVirtualControls::~kefVirtualControls() {
    for (Long rgn : buttonRegionList_)
        if (rgn != 0) gdi::DeleteObject(handleFromLong<gdi::HRGN>(rgn));
}

Text kefVirtualControls::ClassVersion() const { return u"0001.0000.0003.0000"; }

Long kefVirtualControls::HitTest(const VirtualButton& button, Long x, Long y) const {
    return gdi::PtInRegion(handleFromLong<gdi::HRGN>(button.Region), x, y) ? 1 : 0;
}

void kefVirtualControls::PaintObject(Long hdc, Long rgn, Long fillColor, bool paint3D) {
    const auto dc = gdi::dcFromHandle(hdc);
    const auto region = handleFromLong<gdi::HRGN>(rgn);
    const auto fill = static_cast<gdi::COLORREF>(fillColor);
    if (paint3D) {
        const int r = std::min(gdi::GetRValue(fill), 192);
        const int g = std::min(gdi::GetGValue(fill), 192);
        const int b = std::min(gdi::GetBValue(fill), 192);
        const gdi::COLORREF light = gdi::RGB(r + 63, g + 63, b + 63);
        const gdi::COLORREF dark = gdi::RGB(std::max(r - 63, 0), std::max(g - 63, 0), std::max(b - 63, 0));
        fillMoved(dc, region, light, -2, 2);
        fillMoved(dc, region, light, -2, -2);
        fillMoved(dc, region, light, 2, -2);
        fillMoved(dc, region, dark, 2, 1);
        fillMoved(dc, region, dark, 0, 1);
    }
    fillMoved(dc, region, fill, 0, 0);
}

ColorScheme kefVirtualControls::TabColors() const { return gen().tabColors; }
void kefVirtualControls::TabColors(const ColorScheme& value) { gen().tabColors = value; }
ColorScheme kefVirtualControls::ButtonColors() const { return gen().buttonColors; }
void kefVirtualControls::ButtonColors(const ColorScheme& value) { gen().buttonColors = value; }

void kefVirtualControls::PaintSimpleTab(const ObjectRef& dest, const Text& caption, Long x1, Long y1, Long& x2,
                                        Long& y2, Long status, bool upsideDown, Long bkRgn, Long style) {
    if (!platform::CBool(detail::getMember(dest, u"HasDC"))) return;
    const Long hdc = platform::CLng(detail::getMember(dest, u"hDC"));
    const Text text = u" " + caption + u" ";
    if (x1 == 0 && (style & Draw3d)) x1 = 2;

    const ColorScheme& colours = gen().tabColors;
    const Long fontSize = (style & Rounded) ? 16 : 14;
    const Long textColour = (status & MouseOver) ? colours.TextColorMouseOver : colours.TextColorNormal;
    const bool bold = (status & Pressed) != 0;
    const SizeRecord boldSize = PrintText(dest, text, 0, 0, textColour, 0, u"Arial", fontSize, true, false, false, true);
    const SizeRecord ownSize = PrintText(dest, text, 0, 0, textColour, 0, u"Arial", fontSize, bold, false, false, true);
    x2 = x1 + boldSize.Width + 6;
    if (y2 == 0) y2 = y1 + boldSize.Height + 2;
    if (upsideDown) style |= UpSideDown;

    const detail::TabShape outer = detail::tabShapePoints(x1, y1, x2, y2, style, status);
    gdi::HRGN outerRgn = regionOf(outer);
    Long fill = 0;
    if (style & StandardColors)
        fill = bold ? 0xE0E0E0 : 0xC0C0C0;
    else
        fill = bold ? colours.BackColorFocTxt : colours.BackColorTxt;
    const detail::TabShape inner = detail::tabShapePoints(x1, y1, x2, y2, style, status | detail::InnerOutline);
    if (style & Draw3d) {
        gdi::HRGN innerRgn = regionOf(inner);
        PaintObject(hdc, longFromHandle(innerRgn), fill, true);
        gdi::DeleteObject(innerRgn);
    } else {
        PaintObject(hdc, longFromHandle(outerRgn), fill, false);
        // A pressed tab stays open towards its page.
        const int count = static_cast<int>(inner.points.size()) - (bold ? 1 : 0);
        gdi::Polyline(gdi::dcFromHandle(hdc), inner.points.data(), count);
    }
    if (bkRgn != -1) {
        const auto background = handleFromLong<gdi::HRGN>(bkRgn);
        gdi::CombineRgn(background, background, outerRgn, gdi::RGN_OR);
    }
    gdi::DeleteObject(outerRgn);

    const gdi::RECT& area = outer.textArea;
    PrintText(dest, text, area.left + (boldSize.Width - ownSize.Width) / 2 + 3,
              area.top + (area.bottom - area.top - ownSize.Height) / 2, textColour, 0, u"Arial", fontSize, bold);
}

void kefVirtualControls::PaintSimpleButton(VirtualButton& button, Long pressed, ObjectRef dest, Text caption, Long x1,
                                           Long y1, Long x2, Long y2, bool vertical) {
    gdi::UINT edge = gdi::EDGE_RAISED;
    if (pressed == -2) {
        if (button.Status == 0) edge = gdi::BDR_SUNKENOUTER;
        button.Status = button.Status == 0 ? 1 : 0;
    } else if (pressed != 0) {
        button.Status = 1;
        edge = gdi::BDR_SUNKENOUTER;
    } else {
        button.Status = 0;
    }
    if (button.Valid) {
        if (x1 == 0) x1 = button.Left;
        if (y1 == 0) y1 = button.Top;
        if (x2 == 0) x2 = button.Right;
        if (y2 == 0) y2 = button.Bottom;
        if (!dest) dest = button.PBox;
        if (caption.empty()) caption = button.Caption;
        pressed = button.Status != 0 ? -1 : 0;
        vertical = button.Vertical;
    }
    if (!dest) return;

    // A record that is not valid keeps -2 here and so is drawn pressed.
    const Long fill = pressed != 0 ? 0xF0F0F0 : 0xE0E0E0;
    const Long offset = pressed != 0 ? 1 : 0;
    button.Status = pressed != 0 ? 1 : 0;
    const Text text = u"  " + caption + u"  ";
    const Long fontSize = vertical ? 13 : 14;
    const Long angle = vertical ? 90 : 0;
    const SizeRecord size = PrintText(dest, text, 0, 0, 0, angle, u"Arial", fontSize, true, false, false, true);
    if (vertical) {
        if (y2 == 0) y2 = y1 + size.Width;
    } else if (x2 == 0) {
        x2 = x1 + size.Width;
    }
    detail::callMember(dest, u"Line", {x1, y1, x2, y2, fill, Text(u"BF")});
    if (vertical)
        PrintText(dest, text, (x1 + x2 - size.Height) / 2 + offset, (y1 + y2 + size.Width) / 2 + offset, 0, angle,
                  u"Arial", fontSize);
    else
        PrintText(dest, text, (x1 + x2 - size.Width) / 2 + offset, (y1 + y2 - size.Height) / 2 + offset, 0, angle,
                  u"Arial", fontSize);
    gdi::RECT r{x1, y1, x2 + 1, y2 + 1};
    gdi::DrawEdge(gdi::dcFromHandle(platform::CLng(detail::getMember(dest, u"hDC"))), &r, edge, gdi::BF_RECT);
    detail::callMember(dest, u"Refresh");
}

SizeRecord kefVirtualControls::PrintText(const ObjectRef& obj, const Text& text, Long x, Long y, Long textColor,
                                         Long angle, Text fontName, Long fontSize, bool bold, bool italic,
                                         bool underline, bool justMeasure) {
    const auto dc = gdi::dcFromHandle(platform::CLng(detail::getMember(obj, u"hDC")));
    const gdi::COLORREF oldColour = gdi::SetTextColor(dc, static_cast<gdi::COLORREF>(textColor));
    if (fontName.empty()) fontName = u"Arial";
    gdi::HFONT font = makeFont(fontSize, angle, fontName, bold, italic, underline);
    gdi::HGDIOBJ oldFont = nullptr;
    if (font == nullptr) {
        vlk::common::ReportError(9999, u"Error while creating font for kefVirtualControls.PrintText ... aborting", 0,
                                 0, ClassName, Component, u"PrintText");
    } else {
        oldFont = gdi::SelectObject(dc, font);
    }
    SizeRecord size;
    if (justMeasure) {
        // Measured as the ANSI code page would write it.
        gdi::SIZE extent;
        gdi::GetTextExtentPoint32(dc, platform::fromAnsi(platform::toAnsi(text)), &extent);
        size = {extent.cx, extent.cy};
    } else {
        gdi::TextOut(dc, x, y, text);
    }
    if (font != nullptr) {
        gdi::SelectObject(dc, oldFont);
        gdi::DeleteObject(font);
    }
    gdi::SetTextColor(dc, oldColour);
    return size;
}

VirtualButton kefVirtualControls::CreateButton(const ObjectRef& picBox, Long x1, Long y1, Long x2, Long y2,
                                               const Text& text, bool vertical, bool pressed) {
    if (!text.empty()) {
        const SizeRecord size =
            PrintText(picBox, u"  " + text + u"  ", 0, 0, 0, vertical ? 90 : 0, u"Arial", 14, true, false, false, true);
        if (vertical)
            y2 = y1 + size.Width;
        else
            x2 = x1 + size.Width;
    }
    const Long region = longFromHandle(gdi::CreateRectRgn(x1, y1, x2, y2));
    auto freePlace = std::find(buttonRegionList_.begin(), buttonRegionList_.end(), 0);
    if (freePlace == buttonRegionList_.end())
        buttonRegionList_.push_back(region);
    else
        *freePlace = region;

    VirtualButton button;
    button.Region = region;
    button.Left = x1;
    button.Top = y1;
    button.Right = x2;
    button.Bottom = y2;
    button.Caption = text;
    button.Vertical = vertical;
    button.Status = pressed ? 1 : 0;
    button.Valid = true;
    if (picBox) {
        button.PBox = picBox;
    } else {
        vlk::common::ReportError(9999,
                                 u"Error while creating virtual button for kefVirtualControls.PrintText ... aborting",
                                 0, 0, ClassName, Component, u"Program will continue ...");
    }
    return button;
}

#ifdef VLK_TESTING
void testhooks::refuseVirtualControlFonts(bool refuse) { refuseFonts = refuse; }
#endif

}  // namespace vlkGen
