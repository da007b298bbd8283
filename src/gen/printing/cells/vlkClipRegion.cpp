// Transparency as a clipping region: the drawing layer finds the runs of
// other pixels in one pass over the rows; here they are scaled and moved
// onto the target and joined to the caller's region.
#include "vlkGen/vlkClipRegion.h"

#include <cstdint>
#include <vector>

#include "platform/base/conversion/Conversions.h"
#include "platform/com/Dispatch.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/regions/MappedRegions.h"
#include "src/gen/printing/modules/Coordinates.h"

namespace vlkGen {

namespace gdi = platform::gdi;
using detail::HandleFromLong;
using detail::LongFromHandle;

namespace {

Long scaled(double factor, int32_t value, Long offset) {
    return platform::CLng(factor * value + static_cast<double>(offset));
}

// The scaled value of every coordinate from first to last, so that each
// edge is looked up rather than converted again for every rectangle. The
// scale is monotonic, so a coordinate in between overflows only where one
// of the ends, both edges of some rectangle, does too.
std::vector<int32_t> scaledRange(double factor, int32_t first, int32_t last, Long offset) {
    std::vector<int32_t> values;
    values.reserve(static_cast<size_t>(int64_t(last) - first + 1));
    for (int64_t v = first; v <= last; ++v) values.push_back(scaled(factor, static_cast<int32_t>(v), offset));
    return values;
}

}  // namespace

Long vlkClipRegion::GetClipRegionByColor(Long iBitMapHandle, Long iHDC, Long iTransparenceColor,
                                         platform::Single iFactorX, platform::Single iFactorY, Long iOffSetX,
                                         Long iOffSetY, Long* ioRegionHandle) {
    Long none = 0;
    Long& target = ioRegionHandle != nullptr ? *ioRegionHandle : none;
    const auto bitmap = HandleFromLong<gdi::HBITMAP>(iBitMapHandle);
    gdi::BITMAP info;
    if (gdi::GetObject(bitmap, &info) == 0 || info.bmWidth <= 0 || info.bmHeight <= 0) return target;

    Long colour = iTransparenceColor;
    // Only a 32-bit bitmap holds every colour as given; at other depths the
    // colour is compared as the context showing the bitmap stores it.
    if (info.bmBitsPixel != 32 && iHDC != 0) ProbeColor(iHDC, colour);
    gdi::HRGN found = gdi::CreateRegionFromBitmap(bitmap, static_cast<gdi::COLORREF>(colour) & 0xFFFFFFu);
    if (found == nullptr) return target;
    gdi::RECT box;
    if (gdi::GetRgnBox(found, &box) == gdi::NULLREGION) {
        gdi::DeleteObject(found);
        return target;
    }

    if (iFactorX == 1 && iFactorY == 1) {
        gdi::OffsetRgn(found, iOffSetX, iOffSetY);
    } else {
        const std::vector<int32_t> x = scaledRange(iFactorX, box.left, box.right, iOffSetX),
                                   y = scaledRange(iFactorY, box.top, box.bottom, iOffSetY);
        gdi::HRGN scaledRegion = nullptr;
        if (iFactorX > 0 && iFactorY > 0) {
            // Scaled by a positive factor the bands stay bands: each is moved
            // and scaled in one pass.
            scaledRegion = gdi::CreateRegionMapped(found, box.left, x, box.top, y);
        } else {
            // Other factors turn rectangles round: the general join.
            std::vector<gdi::RECT> rects = gdi::GetRegionRects(found);
            const auto at = [](const std::vector<int32_t>& table, int32_t first, int32_t v) {
                return table[static_cast<size_t>(int64_t(v) - first)];
            };
            for (gdi::RECT& r : rects)
                r = gdi::RECT{at(x, box.left, r.left), at(y, box.top, r.top), at(x, box.left, r.right),
                              at(y, box.top, r.bottom)};
            scaledRegion = gdi::CreateRegionFromRects(std::move(rects));
        }
        gdi::DeleteObject(found);
        found = scaledRegion;
    }

    if (target == 0) {
        target = LongFromHandle(found);
    } else {
        gdi::CombineRgn(HandleFromLong<gdi::HRGN>(target), HandleFromLong<gdi::HRGN>(target), found, gdi::RGN_OR);
        gdi::DeleteObject(found);
    }
    return target;
}

Long vlkClipRegion::ProbeColor(Long iHDC, Long& iColor) {
    const gdi::HDC dc = gdi::dcFromHandle(iHDC);
    const gdi::COLORREF saved = gdi::GetPixel(dc, 0, 0);
    gdi::SetPixel(dc, 0, 0, static_cast<gdi::COLORREF>(iColor));
    iColor = static_cast<Long>(gdi::GetPixel(dc, 0, 0));
    gdi::SetPixel(dc, 0, 0, saved);
    return iColor;
}

const platform::com::DispatchTable* vlkClipRegion::dispatchTable() const noexcept {
    using namespace platform::com;
    using C = vlkClipRegion;
    static const DispatchTable table = dispatchTableOf<C>(ClassName, {
        {u"GetClipRegionByColor", VbMethod, [](C& c, Args a) {
             Long region = a[7].toLong();
             const Long result = c.GetClipRegionByColor(a[0].toLong(), a[1].toLong(), a[2].toLong(), a[3].toSingle(),
                                                        a[4].toSingle(), a[5].toLong(), a[6].toLong(), &region);
             a[7] = Variant(region);
             return result;
         }, 3, {platform::Single(1), platform::Single(1), Long(0), Long(0), Long(0)}},
        {u"ProbeColor", VbMethod, [](C& c, Args a) {
             Long colour = a[1].toLong();
             const Long result = c.ProbeColor(a[0].toLong(), colour);
             a[1] = Variant(colour);
             return result;
         }, 2},
    });
    return &table;
}

}  // namespace vlkGen
