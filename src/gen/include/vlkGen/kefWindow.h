#pragma once
// OTA_WND: window services (placement, effects, tray icons, window search).
// Members that are not built yet keep their place and raise 9999.
#include "vlkGen/Api.h"

namespace vlkGen {

class VLKGEN_API kefWindow : public platform::com::Object {
public:
    static constexpr platform::TextView ClassName = u"kefWindow";

    kefWindow();
    ~kefWindow() override;

    Text Creator() const { return creator_; }
    void Creator(const Text& value) { creator_ = value; }
    Variant FadeWindow(Args args = {});
    Variant CenterForm(Args args = {});
    Variant EnumWindows(Args args = {});
    Variant FindWindowByCaption(Args args = {});
    Variant DCPaintDisabled(Args args = {});
    Variant DCPaintTransparent(Args args = {});
    Variant SetListBoxHScroll(Args args = {});
    Variant AddShape(Args args = {});
    Variant ClickButton(Args args = {});
    Variant SetParentWindow(Args args = {});
    Variant TaskbarModifyIcon(Args args = {});
    Variant TaskbarModifyIconByIPicDisp(Args args = {});
    Variant WaterMark(Args args = {});
    Variant WindowSetFront(Args args = {});
    Variant WindowStartDrag(Args args = {});
    Variant WindowTitleBar(Args args = {});
    Variant ScreenResolution(Args args = {});
    Variant ScreenColors(Args args = {});
    Variant ScreenGrab(Args args = {});
    Variant ToolBarSetFlat(Args args = {});
    Variant TaskbarRestoreForm(Args args = {});
    Variant TaskbarRemove(Args args = {});
    Variant TaskbarSendTo(Args args = {});
    Variant ControlSelectText(Args args = {});
    Variant InList(Args args = {});
    Text ClassVersion() const;
    Variant CenterControl(Args args = {});
    Variant CenterNShowFormOver(Args args = {});
    Variant WindowTopmost(Args args = {});
    Variant WindowSwitchRepaint(Args args = {});
    Variant FormPosLoad(Args args = {});
    Variant FormPosSave(Args args = {});
    Variant ExpandControl(Args args = {});

    Text typeName() const override { return Text(ClassName); }

private:
    Text creator_;
};

}  // namespace vlkGen
