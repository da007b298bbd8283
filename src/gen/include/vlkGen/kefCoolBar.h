#pragma once
// OTA_COOLBAR: the button bar.
// Members that are not built yet keep their place and raise 9999.
#include "vlkGen/Api.h"

namespace vlkGen {

// A bar button's state bits; the virtual tabs share them.
enum ButtonStateConst : Long {
    MouseOver = 1,
    Pressed = 2,
    Hidden = 4,
    NotHidden = -5,
};

enum Orientations : Long {
    Portrait = 0,
    LandScape = 1,
};

class VLKGEN_API kefCoolBar : public platform::com::Object {
public:
    static constexpr platform::TextView ClassName = u"kefCoolBar";

    kefCoolBar();
    ~kefCoolBar() override;

    // The bar's public properties.
    Text Creator;
    bool IconsBuild = false;
    bool AutoShrink = false;
    bool DisableText = false;
    bool DisableLogo = false;
    bool Use2ndText = false;
    bool DisableLeftBorder = false;
    bool DisableRightBorder = false;
    bool DisableTopBorder = false;
    bool DisableBottomBorder = false;
    bool DisableLeftLine = false;
    bool DisableAllBorders = false;
    bool DisableButtonBorders = false;
    Long PosOffsetLeft = 0;
    Long PosOffsetTop = 0;
    Long PosOffsetRight = 0;
    Long ButtonSpacing = 4;
    Long ButtonSpacing2 = 2;
    Long Orientation = 1;  // LandScape
    Long TxtPosOffsetY = 0;
    Long BackColor = 0xC0C0C0;
    Long TextColor = 0;
    Long BackColorFocus = 0xC0C0C0;
    Long TextColorFocus = 0xFF0000;
    Long BackColorSelected = 0xE0E0E0;
    Long TextColorSelected = 0x0000FF;
    Long MaskColor = 0xC0C0C0;
    bool PaintSolid = true;
    Long PaintingYOffset = 0;

    Variant SetLogo(Args args = {});
    Text ClassVersion() const;
    void let_ButtonIsPressed(Args args);
    Variant ButtonIsPressed(Args args = {});
    Variant SelectedButton(Args args = {});
    Variant SetElementRECT(Args args = {});
    Variant Terminate(Args args = {});
    Variant AddButton(Args args = {});
    Variant RePaintBar(Args args = {});
    Variant Setup(Args args = {});
    Variant TxtSize(Args args = {});
    void let_TxtSize(Args args);
    Variant ButtonStatus(Args args = {});
    Variant ButtonCommand(Args args = {});
    void let_ButtonCommand(Args args);
    void let_ButtonStatus(Args args);
    void let_ButtonHidden(Args args);
    void let_ButtonCaption(Args args);
    Variant ButtonHidden(Args args = {});
    Variant ButtonCaption(Args args = {});
    Variant BackGroundMode(Args args = {});
    void let_BackGroundMode(Args args);

    Text typeName() const override { return Text(ClassName); }
};

}  // namespace vlkGen
