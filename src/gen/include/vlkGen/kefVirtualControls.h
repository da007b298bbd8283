#pragma once
// OTA_VCONT: region-based virtual buttons and tabs drawn on any object that
// offers HasDC, hDC, Line and Refresh. Members not built yet raise 9999.
#include "vlkGen/Api.h"
#include "vlkGen/kefCoolBar.h"

#include <vector>

namespace vlkGen {

// Tab style bits.
enum ButtonStyleConstants : Long {
    SimpleButton = 0,
    SimpleTab = 1,
    Rounded = 2,
    StandardColors = 4,
    UpSideDown = 8,
    Draw3d = 16,
};

// A button without a window; the caller hit-tests and repaints it.
struct VirtualButton {
    Long Region = 0;  // a rectangular region handle, as a 32-bit number
    Long Left = 0;
    Long Top = 0;
    Long Right = 0;
    Long Bottom = 0;
    Text Caption;
    Long Status = 0;  // 1 pressed
    bool Vertical = false;
    ObjectRef PBox;
    bool Valid = false;
};

class VLKGEN_API kefVirtualControls : public platform::com::Object {
public:
    static constexpr platform::TextView ClassName = u"kefVirtualControls";

    kefVirtualControls();
    ~kefVirtualControls() override;
    kefVirtualControls(const kefVirtualControls&) = delete;
    kefVirtualControls& operator=(const kefVirtualControls&) = delete;

    Text Creator() const { return creator_; }
    void Creator(const Text& value) { creator_ = value; }
    Text ClassVersion() const;
    // Non-zero when (x, y) lies in the button's region; the right and bottom
    // edges lie outside, as for every region.
    Long HitTest(const VirtualButton& button, Long x, Long y) const;
    // Fills the region; with paint3D a light and a dark rim two pixels wide
    // surround it. The region ends where it started.
    void PaintObject(Long hdc, Long rgn, Long fillColor, bool paint3D = false);
    Variant TabColors(Args args = {});
    void let_TabColors(Args args);
    Variant ButtonColors(Args args = {});
    void let_ButtonColors(Args args);
    Variant PaintSimpleTab(Args args = {});
    Variant PrintText(Args args = {});
    Variant PaintSimpleButton(Args args = {});
    Variant CreateButton(Args args = {});

    Text typeName() const override { return Text(ClassName); }

private:
    Text creator_;
    // Regions made by CreateButton, deleted with the instance; 0 is a free place.
    std::vector<Long> buttonRegionList_ = std::vector<Long>(1, 0);
};

}  // namespace vlkGen
