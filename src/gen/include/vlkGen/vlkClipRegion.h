#pragma once
// The pixels of a bitmap that are not of one colour as a clipping region,
// scaled and moved onto the surface the bitmap's picture is drawn on.
#include "platform/com/Object.h"
#include "vlkGen/Api.h"

namespace vlkGen {

class VLKGEN_API vlkClipRegion : public platform::com::Object {
public:
    static constexpr platform::TextView ClassName = u"vlkClipRegion";

    // Each run of other pixels in a row becomes a rectangle (x times the
    // factor plus the offset, likewise y), joined to the region in
    // *ioRegionHandle, or made the new region there while it is 0. Returns
    // that region, which the caller deletes; a bitmap all of the colour
    // leaves it as it was. iHDC shows the bitmap at full size: bitmaps of
    // other depths than 32 bits compare against the colour it stores.
    Long GetClipRegionByColor(Long iBitMapHandle, Long iHDC, Long iTransparenceColor, platform::Single iFactorX = 1,
                              platform::Single iFactorY = 1, Long iOffSetX = 0, Long iOffSetY = 0,
                              Long* ioRegionHandle = nullptr);
    // The colour the context really stores for iColor, which comes back in
    // it; the context's pixel at (0, 0) is put back.
    Long ProbeColor(Long iHDC, Long& iColor);

    const platform::com::DispatchTable* dispatchTable() const noexcept override;
    Text typeName() const override { return Text(ClassName); }
};

}  // namespace vlkGen
