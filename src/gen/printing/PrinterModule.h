#pragma once
// What all printer objects of a thread share: the zoom of page units to
// device units, the graphics filter their picture cells load files with,
// and the printers' hidden forms.
#include <memory>

#include "platform/base/values/Values.h"

namespace vlkGen {

class IStdGraphFilter;
class frmPrinterPrev;
class frmLFControls;

struct PrinterModule {
    platform::Currency printerScaleFactor = platform::Currency::fromRaw(platform::Currency::Scale);
    std::shared_ptr<IStdGraphFilter> graphicsFilter;
    // The hidden owner window of the printer drivers' calls, made on first use.
    std::shared_ptr<frmPrinterPrev> PrinterPrev;
    // The hidden form of the rich-text cells, made on first use.
    std::shared_ptr<frmLFControls> LFControls;
};

// This thread's printer module.
PrinterModule& printers();
// Whether this thread holds one (it has ended with the thread).
bool hasPrinters() noexcept;

}  // namespace vlkGen
