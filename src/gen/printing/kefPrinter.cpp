#include "vlkGen/kefPrinter.h"

#include <limits>

#include "platform/base/conversion/Conversions.h"
#include "platform/base/errors/Error.h"
#include "platform/com/ThreadModule.h"
#include "platform/gdi/Gdi.h"
#include "src/gen/core/modGeneric.h"
#include "src/gen/ports/Language.h"
#include "src/gen/printing/PrinterEngine.h"
#include "src/gen/printing/PrinterModule.h"
#include "src/gen/printing/cells/PictureCells.h"
#include "src/gen/registry/LibrarySettings.h"
#include "src/gen/values/ValueConversions.h"
#include "vlkGen/PlugIn.h"

namespace vlkGen {

namespace gdi = platform::gdi;
using platform::Currency;

namespace {

constexpr Long TextFooter = 3578;
// The footer of the German table, the only one that has it.
constexpr platform::TextView FixedFooter = u"Seite \u00A7page\u00A7";

const Currency One = Currency::fromRaw(Currency::Scale);

Text footerText() {
    try {
        if (SharedLanguage()) return LanguageText(TextFooter);
    } catch (const platform::Error&) {
        // No language library installed.
    }
    return Text(FixedFooter);
}

// A cap of the renderer from the library settings; the default for a value
// that is missing or not a positive number.
Long cap(const Text& name, Long defaultValue) {
    const double value = CorrectDBL(ReadSettingText(name, Text()));
    if (!(value >= 1)) return defaultValue;
    if (value >= std::numeric_limits<Long>::max()) return std::numeric_limits<Long>::max();
    return platform::CLng(value);
}

}  // namespace

kefPrinter::kefPrinter() : engine_(std::make_unique<PrinterEngine>(*this)) {
    Footer = footerText();
    // The barcode tables are constants: there is nothing to prepare here.
    printers().printerScaleFactor = One;
    // Each of the following steps goes on when the one before fails.
    engine_->dataPath = gen().XRDataPath;
    try {
        engine_->useEuroFont = ReadSettingBool(u"UseKEFEuroFont", false);
    } catch (const platform::Error&) {
    }
    try {
        engine_->maxRepetitions = cap(u"MaxCellRepetitions", engine_->maxRepetitions);
        engine_->maxPageSteps = cap(u"MaxPageSteps", engine_->maxPageSteps);
    } catch (const platform::Error&) {
    }
    detail::EnsureGraphicsFilter();
}

kefPrinter::~kefPrinter() {
    try {
        PrinterClose();
    } catch (...) {
        // A job that fails to end at teardown has nobody left to tell.
    }
    // Ending one printer object ends the filter all of them share; the next
    // one made creates it again.
    if (!hasPrinters()) return;
    printers().LFControls.reset();
    std::shared_ptr<IStdGraphFilter> filter = std::move(printers().graphicsFilter);
    if (filter) {
        try {
            filter->Terminate();
        } catch (...) {
        }
    }
}

Text kefPrinter::ClassVersion() const { return u"0001.0000.0003.0000"; }

gdi::RECT kefPrinter::LastEffectivePrintRect() const { return engine_->lastEffectivePrintRect; }

bool kefPrinter::OtherDCOpen(Long pDC) {
    myHDC = pDC;
    const gdi::HDC dc = gdi::dcFromHandle(pDC);
    engine_->pagePixelWidth = gdi::GetDeviceCaps(dc, gdi::HORZRES);
    engine_->pagePixelHeight = gdi::GetDeviceCaps(dc, gdi::VERTRES);
    ppX = 0;
    ppY = 0;
    return true;
}

void kefPrinter::OtherDCClose() { myHDC = 0; }

bool kefPrinter::LentContext() const {
    return myHDC != 0 && (!engine_->printerDC || myHDC != detail::LongFromDc(engine_->printerDC));
}

Currency kefPrinter::ScaleFactor() const { return printers().printerScaleFactor; }

void kefPrinter::ScaleFactor(Currency value) { printers().printerScaleFactor = value; }

bool kefPrinter::isBitMap() const { return engine_->isBitMap; }

void kefPrinter::isBitMap(bool value) { engine_->isBitMap = value; }

void kefPrinter::SetScaleFactors(double iMaxValuePixX, double iMaxValuePixY, double iMaxValuemmX,
                                 double iMaxValuemmY) {
    printers().printerScaleFactor = One;
    Long width = platform::CLng(iMaxValuemmX);
    Long height = platform::CLng(-iMaxValuemmY);
    detail::LogicalToDevice(gdi::dcFromHandle(myHDC), width, height, detail::DeviceMapping{});
    if (width == 0 || height == 0) platform::raise(platform::err::DivisionByZero);
    engine_->bitmapFactorX = iMaxValuePixX / width;
    engine_->bitmapFactorY = iMaxValuePixY / height;
}

// The text members are in TextReports.cpp, PrintCode in BarcodeCells.cpp.

}  // namespace vlkGen
