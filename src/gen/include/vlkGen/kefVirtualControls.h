#pragma once
// OTA_VCONT: region-based virtual buttons and tabs drawn on any object that
// offers HasDC, hDC, Line and Refresh.
#include "vlkGen/Api.h"
#include "vlkGen/ColorScheme.h"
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

struct SizeRecord {
    Long Width = 0;
    Long Height = 0;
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
    // Shared by every instance of the thread.
    ColorScheme TabColors() const;
    void TabColors(const ColorScheme& value);
    ColorScheme ButtonColors() const;
    void ButtonColors(const ColorScheme& value);
    // Draws a tab as wide as its bold caption plus 6 whatever x2 says; x2 and,
    // when 0, y2 are set. A bkRgn other than -1 grows by the tab's region.
    void PaintSimpleTab(const ObjectRef& dest, const Text& caption, Long x1, Long y1, Long& x2, Long& y2,
                        Long status = 0, bool upsideDown = false, Long bkRgn = -1, Long style = SimpleTab);
    // Writes text on obj's hDC at (x, y) in a font made for the call, or with
    // justMeasure answers its size and writes nothing. A font that cannot be
    // made is reported and the context's current font is used instead.
    SizeRecord PrintText(const ObjectRef& obj, const Text& text, Long x, Long y, Long textColor = 0,
                         Long angle = 0, Text fontName = u"Arial", Long fontSize = 14, bool bold = true,
                         bool italic = false, bool underline = false, bool justMeasure = false);
    // Draws a button flat with a 3-D edge and sets its status: pressed -2
    // turns it over, another non-zero value presses it, 0 releases it. Zero
    // coordinates, an empty caption and no surface come from a valid record.
    void PaintSimpleButton(VirtualButton& button, Long pressed = -2, ObjectRef dest = {}, Text caption = {},
                           Long x1 = 0, Long y1 = 0, Long x2 = 0, Long y2 = 0, bool vertical = false);
    // A button with a region of its own; with a text the button is as wide
    // (or, vertical, as tall) as the text with two blanks either side.
    VirtualButton CreateButton(const ObjectRef& picBox, Long x1, Long y1, Long x2, Long y2, const Text& text = {},
                               bool vertical = false, bool pressed = false);

    Text typeName() const override { return Text(ClassName); }

private:
    Text creator_;
    // Regions made by CreateButton, deleted with the instance; 0 is a free place.
    std::vector<Long> buttonRegionList_ = std::vector<Long>(1, 0);
};

}  // namespace vlkGen
