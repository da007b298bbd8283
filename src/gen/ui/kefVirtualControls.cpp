// Virtual buttons and tabs: regions and outlines painted on a borrowed
// device context; the class owns only the button regions it made.
#include "vlkGen/kefVirtualControls.h"

#include <algorithm>
#include <cstdint>

#include "platform/gdi/Gdi.h"
#include "src/gen/ui/TabShape.h"

namespace vlkGen {

namespace gdi = platform::gdi;

namespace {

// Handles travel as 32-bit numbers (see the drawing layer's table).
template <typename Handle>
Handle handleFromLong(Long value) {
    // The step through an unsigned 32-bit value keeps a handle with its top bit set from being
    // sign-extended on 64-bit: -2 becomes 0xFFFFFFFE, not 0xFFFFFFFFFFFFFFFE.
    return reinterpret_cast<Handle>(static_cast<std::uintptr_t>(static_cast<std::uint32_t>(value)));
}

// OffsetRgn changes the caller's region in place, so the opposite shift must follow the fill;
// otherwise the offsets of successive calls would add up. The brush lives for this one fill.
void fillMoved(gdi::HDC dc, gdi::HRGN rgn, gdi::COLORREF colour, int dx, int dy) {
    gdi::HBRUSH brush = gdi::CreateSolidBrush(colour);
    gdi::OffsetRgn(rgn, dx, dy);
    gdi::FillRgn(dc, rgn, brush);
    gdi::OffsetRgn(rgn, -dx, -dy);
    gdi::DeleteObject(brush);
}

}  // namespace

kefVirtualControls::kefVirtualControls() = default;

kefVirtualControls::~kefVirtualControls() {
    // Frees the regions in the list and skips slots holding 0. Regions passed in to PaintObject
    // stay with their caller.
    for (Long rgn : buttonRegionList_)
        if (rgn != 0) gdi::DeleteObject(handleFromLong<gdi::HRGN>(rgn));
}

Text kefVirtualControls::ClassVersion() const { return u"0001.0000.0003.0000"; }

Long kefVirtualControls::HitTest(const VirtualButton& button, Long x, Long y) const {
    return gdi::PtInRegion(handleFromLong<gdi::HRGN>(button.Region), x, y) ? 1 : 0;
}

// Paints the shifted edge copies first and the unshifted fill last, so that the fill covers the
// middle and only narrow rims of the edges remain visible.
void kefVirtualControls::PaintObject(Long hdc, Long rgn, Long fillColor, bool paint3D) {
    const auto dc = handleFromLong<gdi::HDC>(hdc);
    const auto region = handleFromLong<gdi::HRGN>(rgn);
    const auto fill = static_cast<gdi::COLORREF>(fillColor);
    if (paint3D) {
        // The cap at 192 leaves room for the 63 added below, as 192 + 63 = 255. A channel of 230
        // is cut to 192 and gives 255 light and 129 dark; one of 30 gives 93 light and 0 dark,
        // because -33 is raised to 0.
        const int r = std::min(gdi::GetRValue(fill), 192);
        const int g = std::min(gdi::GetGValue(fill), 192);
        const int b = std::min(gdi::GetBValue(fill), 192);
        const gdi::COLORREF light = gdi::RGB(r + 63, g + 63, b + 63);
        const gdi::COLORREF dark = gdi::RGB(std::max(r - 63, 0), std::max(g - 63, 0), std::max(b - 63, 0));
        fillMoved(dc, region, light, -2, 2);
        fillMoved(dc, region, light, -2, -2);
        fillMoved(dc, region, light, 2, -2);
        // Drawn after the light copies, so dark wins where they overlap on the lower and right
        // side.
        fillMoved(dc, region, dark, 2, 1);
        fillMoved(dc, region, dark, 0, 1);
    }
    // Uses the colour as passed in, not the capped channels.
    fillMoved(dc, region, fill, 0, 0);
}

Variant kefVirtualControls::TabColors(Args) { unfinishedMember(ClassName); }
void kefVirtualControls::let_TabColors(Args) { unfinishedMember(ClassName); }
Variant kefVirtualControls::ButtonColors(Args) { unfinishedMember(ClassName); }
void kefVirtualControls::let_ButtonColors(Args) { unfinishedMember(ClassName); }
Variant kefVirtualControls::PaintSimpleTab(Args) { unfinishedMember(ClassName); }
Variant kefVirtualControls::PrintText(Args) { unfinishedMember(ClassName); }
Variant kefVirtualControls::PaintSimpleButton(Args) { unfinishedMember(ClassName); }
Variant kefVirtualControls::CreateButton(Args) { unfinishedMember(ClassName); }

}  // namespace vlkGen
