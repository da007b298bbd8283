#include "src/gen/printing/devices/frmPrinterPrev.h"

#include "platform/base/errors/Error.h"
#include "platform/win/windows/Window.h"
#include "src/gen/core/modGeneric.h"
#include "src/gen/ports/Language.h"
#include "src/gen/printing/PrinterModule.h"

namespace vlkGen {

using namespace platform::win;

namespace {

constexpr platform::TextView PrinterPrevClass = u"vlkGenPrinterPrev";
constexpr Long TextCaption = 3472;

platform::Text caption() {
    try {
        if (SharedLanguage()) return LanguageText(TextCaption);
    } catch (const platform::Error&) {
        // No language library installed.
    }
    return u"Vorschau";
}

}  // namespace

frmPrinterPrev::~frmPrinterPrev() {
    if (hwnd_ != 0 && IsWindow(hwnd_)) DestroyWindow(hwnd_);
}

HWND frmPrinterPrev::hWnd() {
    if (hwnd_ != 0) return hwnd_;
    WNDCLASS wc;
    wc.lpszClassName = platform::Text(PrinterPrevClass);
    WNDCLASS existing;
    if (!GetClassInfo(wc.lpszClassName, &existing)) RegisterClass(wc);
    // 6585 by 6495 twips at 15 twips per pixel.
    hwnd_ = CreateWindowEx(WS_EX_TOOLWINDOW, wc.lpszClassName, caption(), WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0,
                           439, 433, 0, 0);
    return hwnd_;
}

HWND PrinterOwnerWindow() {
    PrinterModule& module = printers();
    if (!module.PrinterPrev) module.PrinterPrev = std::make_shared<frmPrinterPrev>();
    return module.PrinterPrev->hWnd();
}

}  // namespace vlkGen
