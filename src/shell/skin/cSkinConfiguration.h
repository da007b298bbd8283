#pragma once
// One skin: the sizes that cut the caption and border bitmaps into pieces,
// the title's and menu bar's colours and fonts, the colour effects, and the
// two bitmaps. Read from the skin document (Restore) and written back as one
// (Store). Colours are OLE colours, -1 meaning none.
#include <memory>

#include "platform/base/Text.h"
#include "platform/com/Events.h"
#include "platform/gdi/Types.h"

namespace platform::gdi {
class StdFont;
}
namespace platform::imaging {
class StdPicture;
}
namespace platform::xml {
class Node;
}

namespace JUX {

class cNeoCaption;
using platform::Long;
using platform::Text;
using platform::TextView;
using FontRef = std::shared_ptr<platform::gdi::StdFont>;
using PictureRef = std::shared_ptr<platform::imaging::StdPicture>;

class __cSkinConfiguration {
public:
    virtual ~__cSkinConfiguration() = default;
    virtual void PleaseTerminate() {}
};

class cSkinConfiguration {
public:
    // The limits a skin document is read under: skins carry no document type.
    static constexpr std::size_t MaxDocumentBytes = 1 << 20;
    static constexpr int MaxDocumentDepth = 64;
    // Both errors of Restore: the object-error base and 1561.
    static constexpr Long ErrSkinDocument = Long(0x80040619u);

    cSkinConfiguration();
    ~cSkinConfiguration();
    cSkinConfiguration(const cSkinConfiguration&) = delete;
    cSkinConfiguration& operator=(const cSkinConfiguration&) = delete;

    // Takes the pictures (shared with the caller), sets the defaults, then
    // reads the document. A document that does not load, or has no
    // NeoCaptionSkin element, is reported and leaves the defaults.
    void Restore(const Text& xml, PictureRef caption, PictureRef borders);
    // Every property but the pictures and Method as a skin document.
    Text Store();
    void SetDefaults();
    // A preview of the frame in this skin over the rectangle of the
    // context, with the window's title and menu; the client area is filled
    // with the menu background.
    void DrawSample(Long hWnd, platform::gdi::HDC hdc, Long lLeft, Long lTop, Long lWidth, Long lHeight, bool active);

    Long ButtonWidth() const { return buttonWidth_; }
    void ButtonWidth(Long v) { buttonWidth_ = v; }
    Long ButtonHeight() const { return buttonHeight_; }
    void ButtonHeight(Long v) { buttonHeight_ = v; }
    Long ActiveLeftEnd() const { return activeLeftEnd_; }
    void ActiveLeftEnd(Long v) { activeLeftEnd_ = v; }
    Long ActiveRightStart() const { return activeRightStart_; }
    void ActiveRightStart(Long v) { activeRightStart_ = v; }
    Long ActiveRightEnd() const { return activeRightEnd_; }
    void ActiveRightEnd(Long v) { activeRightEnd_ = v; }
    Long InactiveOffset() const { return inactiveOffset_; }
    void InactiveOffset(Long v) { inactiveOffset_ = v; }
    const PictureRef& Caption() const { return caption_; }
    void Caption(PictureRef v) { caption_ = std::move(v); }
    const PictureRef& Borders() const { return borders_; }
    void Borders(PictureRef v) { borders_ = std::move(v); }
    Long ActiveCaptionColor() const { return activeCaptionColor_; }
    void ActiveCaptionColor(Long v) { activeCaptionColor_ = v; }
    Long InActiveCaptionColor() const { return inActiveCaptionColor_; }
    void InActiveCaptionColor(Long v) { inActiveCaptionColor_ = v; }
    const FontRef& CaptionFont() const { return captionFont_; }
    void CaptionFont(FontRef v) { captionFont_ = std::move(v); }
    Long ActiveMenuColor() const { return activeMenuColor_; }
    void ActiveMenuColor(Long v) { activeMenuColor_ = v; }
    Long ActiveMenuColorOver() const { return activeMenuColorOver_; }
    void ActiveMenuColorOver(Long v) { activeMenuColorOver_ = v; }
    Long InActiveMenuColor() const { return inActiveMenuColor_; }
    void InActiveMenuColor(Long v) { inActiveMenuColor_ = v; }
    Long MenuBackgroundColor() const { return menuBackgroundColor_; }
    void MenuBackgroundColor(Long v) { menuBackgroundColor_ = v; }
    const FontRef& MenuFont() const { return menuFont_; }
    void MenuFont(FontRef v) { menuFont_ = std::move(v); }
    bool BorderHasInactiveVersion() const { return borderHasInactiveVersion_; }
    void BorderHasInactiveVersion(bool v) { borderHasInactiveVersion_ = v; }
    Long LeftBorderWidth() const { return leftBorderWidth_; }
    void LeftBorderWidth(Long v) { leftBorderWidth_ = v; }
    Long RightBorderWidth() const { return rightBorderWidth_; }
    void RightBorderWidth(Long v) { rightBorderWidth_ = v; }
    Long TopSizingBorderHeight() const { return topSizingBorderHeight_; }
    void TopSizingBorderHeight(Long v) { topSizingBorderHeight_ = v; }
    Long BottomSizingBorderHeight() const { return bottomSizingBorderHeight_; }
    void BottomSizingBorderHeight(Long v) { bottomSizingBorderHeight_ = v; }
    bool DrawTitle() const { return drawTitle_; }
    void DrawTitle(bool v) { drawTitle_ = v; }
    Long TitleStartOffsetY() const { return titleStartOffsetY_; }
    void TitleStartOffsetY(Long v) { titleStartOffsetY_ = v; }
    bool ControlButtonHasInactiveVersion() const { return controlButtonHasInactiveVersion_; }
    void ControlButtonHasInactiveVersion(bool v) { controlButtonHasInactiveVersion_ = v; }
    bool CustomControlButtonPosition() const { return customControlButtonPosition_; }
    void CustomControlButtonPosition(bool v) { customControlButtonPosition_ = v; }
    Long ControlButtonOffsetX() const { return controlButtonOffsetX_; }
    void ControlButtonOffsetX(Long v) { controlButtonOffsetX_ = v; }
    Long ControlButtonOffsetY() const { return controlButtonOffsetY_; }
    void ControlButtonOffsetY(Long v) { controlButtonOffsetY_ = v; }
    Long MenuStartOffsetY() const { return menuStartOffsetY_; }
    void MenuStartOffsetY(Long v) { menuStartOffsetY_ = v; }
    Long MenuStartOffsetX() const { return menuStartOffsetX_; }
    void MenuStartOffsetX(Long v) { menuStartOffsetX_ = v; }
    const Text& Name() const { return name_; }
    void Name(Text v) { name_ = std::move(v); }
    bool Colourise() const { return colourise_; }
    void Colourise(bool v) { colourise_ = v; }
    float Hue() const { return hue_; }
    void Hue(float v) { hue_ = v; }
    float Saturation() const { return saturation_; }
    void Saturation(float v) { saturation_ = v; }
    bool AdjustRGB() const { return adjustRGB_; }
    void AdjustRGB(bool v) { adjustRGB_ = v; }
    float PercentRed() const { return percentRed_; }
    void PercentRed(float v) { percentRed_ = v; }
    float PercentBlue() const { return percentBlue_; }
    void PercentBlue(float v) { percentBlue_ = v; }
    float PercentGreen() const { return percentGreen_; }
    void PercentGreen(float v) { percentGreen_ = v; }
    Long TransparentColor() const { return transparentColor_; }
    void TransparentColor(Long v) { transparentColor_ = v; }
    // Handed to the frame; never read from or written to a document.
    Long Method() const { return method_; }
    void Method(Long v) { method_ = v; }

    platform::com::EventSource<__cSkinConfiguration>& events() { return events_; }

private:
    void raiseTerminate() { events_.raise(&__cSkinConfiguration::PleaseTerminate); }
    void restoreCaption(const platform::xml::Node& element);
    void restoreButtons(const platform::xml::Node& element);
    void restoreMenu(const platform::xml::Node& element);
    void restoreEffects(const platform::xml::Node& element);
    void restoreBorders(const platform::xml::Node& element);
    FontRef restoreFont(const platform::xml::Node& element);
    // Reads each attribute of the element in its own step, so a value that
    // does not convert is reported and the next attribute is still read.
    template <class Reader>
    void readAttributes(const platform::xml::Node& element, TextView procedure, Reader&& read);

    Long buttonWidth_ = 0, buttonHeight_ = 0;
    Long activeLeftEnd_ = 0, activeRightStart_ = 0, activeRightEnd_ = 0, inactiveOffset_ = 0;
    PictureRef caption_, borders_;
    Long activeCaptionColor_ = 0, inActiveCaptionColor_ = 0;
    FontRef captionFont_;
    Long activeMenuColor_ = 0, activeMenuColorOver_ = 0, inActiveMenuColor_ = 0, menuBackgroundColor_ = 0;
    FontRef menuFont_;
    bool borderHasInactiveVersion_ = false;
    Long leftBorderWidth_ = 0, rightBorderWidth_ = 0, topSizingBorderHeight_ = 0, bottomSizingBorderHeight_ = 0;
    bool drawTitle_ = true;
    Long titleStartOffsetY_ = 0;
    bool controlButtonHasInactiveVersion_ = false, customControlButtonPosition_ = false;
    Long controlButtonOffsetX_ = 0, controlButtonOffsetY_ = 0;
    Long menuStartOffsetY_ = 0, menuStartOffsetX_ = 0;
    Text name_;
    bool colourise_ = false;
    float hue_ = 0, saturation_ = 0;
    bool adjustRGB_ = false;
    float percentRed_ = 0, percentBlue_ = 0, percentGreen_ = 0;
    Long transparentColor_ = -1;
    Long method_ = 0;
    std::shared_ptr<cNeoCaption> sample_;
    platform::com::EventSource<__cSkinConfiguration> events_;
};

namespace skinvalues {
// The value forms of the skin document.
// True when the text, trimmed of blanks and in upper case, is "YES".
bool ReadBool(TextView text);
// True only when the text in lower case is exactly "yes".
bool ReadStrictBool(TextView text);
// With a ".", read with "." as the decimal point whatever the locale;
// without, through the locale's conversion. A non-number raises 13.
double ReadDecimal(TextView text);
// The shortest text that reads back to the value, with ".".
Text WriteDecimal(double value);
Text WriteDecimal(float value);
}  // namespace skinvalues

}  // namespace JUX
