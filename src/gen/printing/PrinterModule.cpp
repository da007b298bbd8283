#include "src/gen/printing/PrinterModule.h"

#include "platform/com/ThreadModule.h"
#include "src/gen/printing/devices/frmLFControls.h"
#include "src/gen/printing/devices/frmPrinterPrev.h"
#include "vlkGen/PlugIn.h"

namespace vlkGen {

namespace {
constexpr std::string_view ModuleName = "vlkGen.printers";
}  // namespace

PrinterModule& printers() { return platform::com::threadModule<PrinterModule>(ModuleName); }

bool hasPrinters() noexcept { return platform::com::hasThreadModule(ModuleName); }

}  // namespace vlkGen
