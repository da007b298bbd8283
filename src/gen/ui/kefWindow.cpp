#include "vlkGen/kefWindow.h"

namespace vlkGen {

kefWindow::kefWindow() = default;
kefWindow::~kefWindow() = default;

Text kefWindow::ClassVersion() const { return Text(StdClassVersion); }

Variant kefWindow::FadeWindow(Args) { unfinishedMember(ClassName); }
Variant kefWindow::CenterForm(Args) { unfinishedMember(ClassName); }
Variant kefWindow::EnumWindows(Args) { unfinishedMember(ClassName); }
Variant kefWindow::FindWindowByCaption(Args) { unfinishedMember(ClassName); }
Variant kefWindow::DCPaintDisabled(Args) { unfinishedMember(ClassName); }
Variant kefWindow::DCPaintTransparent(Args) { unfinishedMember(ClassName); }
Variant kefWindow::SetListBoxHScroll(Args) { unfinishedMember(ClassName); }
Variant kefWindow::AddShape(Args) { unfinishedMember(ClassName); }
Variant kefWindow::ClickButton(Args) { unfinishedMember(ClassName); }
Variant kefWindow::SetParentWindow(Args) { unfinishedMember(ClassName); }
Variant kefWindow::TaskbarModifyIcon(Args) { unfinishedMember(ClassName); }
Variant kefWindow::TaskbarModifyIconByIPicDisp(Args) { unfinishedMember(ClassName); }
Variant kefWindow::WaterMark(Args) { unfinishedMember(ClassName); }
Variant kefWindow::WindowSetFront(Args) { unfinishedMember(ClassName); }
Variant kefWindow::WindowStartDrag(Args) { unfinishedMember(ClassName); }
Variant kefWindow::WindowTitleBar(Args) { unfinishedMember(ClassName); }
Variant kefWindow::ScreenResolution(Args) { unfinishedMember(ClassName); }
Variant kefWindow::ScreenColors(Args) { unfinishedMember(ClassName); }
Variant kefWindow::ScreenGrab(Args) { unfinishedMember(ClassName); }
Variant kefWindow::ToolBarSetFlat(Args) { unfinishedMember(ClassName); }
Variant kefWindow::TaskbarRestoreForm(Args) { unfinishedMember(ClassName); }
Variant kefWindow::TaskbarRemove(Args) { unfinishedMember(ClassName); }
Variant kefWindow::TaskbarSendTo(Args) { unfinishedMember(ClassName); }
Variant kefWindow::ControlSelectText(Args) { unfinishedMember(ClassName); }
Variant kefWindow::InList(Args) { unfinishedMember(ClassName); }
Variant kefWindow::CenterControl(Args) { unfinishedMember(ClassName); }
Variant kefWindow::CenterNShowFormOver(Args) { unfinishedMember(ClassName); }
Variant kefWindow::WindowTopmost(Args) { unfinishedMember(ClassName); }
Variant kefWindow::WindowSwitchRepaint(Args) { unfinishedMember(ClassName); }
Variant kefWindow::FormPosLoad(Args) { unfinishedMember(ClassName); }
Variant kefWindow::FormPosSave(Args) { unfinishedMember(ClassName); }
Variant kefWindow::ExpandControl(Args) { unfinishedMember(ClassName); }

}  // namespace vlkGen
