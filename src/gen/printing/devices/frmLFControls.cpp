#include "src/gen/printing/devices/frmLFControls.h"

#include "platform/richtext/RichTextBox.h"
#include "platform/win/windows/Window.h"
#include "src/gen/core/modGeneric.h"
#include "src/gen/printing/PrinterModule.h"

namespace vlkGen {

using namespace platform::win;
namespace rt = platform::richtext;

namespace {

constexpr platform::TextView FormClass = u"vlkGenLFControls";

}  // namespace

frmLFControls::~frmLFControls() {
    if (box_ && IsWindow(box_->hWnd())) DestroyWindow(box_->hWnd());
    if (hwnd_ != 0 && IsWindow(hwnd_)) DestroyWindow(hwnd_);
}

std::shared_ptr<rt::RichTextBox> frmLFControls::RichTextBox1() {
    if (box_ && IsWindow(box_->hWnd())) return box_;
    if (!IsWindow(hwnd_)) {
        WNDCLASS wc;
        wc.lpszClassName = platform::Text(FormClass);
        WNDCLASS existing;
        if (!GetClassInfo(wc.lpszClassName, &existing)) RegisterClass(wc);
        // 3510 by 1890 twips at 15 twips per pixel.
        hwnd_ = CreateWindowEx(0, wc.lpszClassName, u"frmLFControls", WS_POPUP, 0, 0, 234, 126, 0, 0);
    }
    // 2325 by 1395 twips.
    box_ = rt::CreateRichTextBox(hwnd_, 0, 0, 155, 93);
    return box_;
}

frmLFControls& LFControls() {
    PrinterModule& module = printers();
    if (!module.LFControls) module.LFControls = std::make_shared<frmLFControls>();
    return *module.LFControls;
}

}  // namespace vlkGen
