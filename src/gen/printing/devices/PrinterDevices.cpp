// kefPrinter's printers: opening one with a printer definition record or
// its defaults, describing it as a record, its jobs and pages, and the page
// size and margins of the context drawn on.
#include <algorithm>
#include <cstdint>
#include <exception>

#include "platform/base/errors/Error.h"
#include "platform/base/text/Strings.h"
#include "platform/gdi/Gdi.h"
#include "platform/print/DevMode.h"
#include "platform/print/Print.h"
#include "src/gen/core/modGeneric.h"
#include "src/gen/ports/SharedObjects.h"
#include "src/gen/printing/PrinterEngine.h"
#include "src/gen/printing/devices/frmPrinterPrev.h"
#include "src/gen/printing/modules/PaperSizes.h"
#include "src/gen/printing/modules/PrinterDefinition.h"
#include "src/gen/struc/StrucText.h"
#include "src/gen/values/NulTerminated.h"
#include "vlkGen/kefPrinter.h"
#include "vlkGen/zofStruc.h"

namespace vlkGen {

namespace gdi = platform::gdi;
namespace print = platform::print;
using platform::Bytes;
using platform::TextView;

namespace {

// Stands for the default printer: openPrinterByName treats it like an empty name, and PrinterOpen
// lets a record's printer take its place.
constexpr TextView DefaultPrinter = u"<default>";
// applyJobNameRule replaces this name alone, while StartDocument replaces StdJobName as well.
constexpr TextView OldJobName = u"Label-Pro - PrintJob";
constexpr TextView StdJobName = u"Label-Document";
constexpr TextView JobName = u"Brindlet";
constexpr size_t PublicSize = print::DEVMODE_PUBLIC_SIZE;

// Changes the caller's text in place, on an exact match of the whole name. A null pointer means
// there is no name to change.
void applyJobNameRule(Text* name) {
    if (name && *name == OldJobName) *name = Text(JobName);
}

// The profile's default printer entry, "name,driver,port", as the classic
// 128-character buffer holds it.
Text defaultPrinterDevice() {
    // The terminator takes the last of the 128 characters, which leaves 127 for the text.
    return platform::Left(TrimAtNul(print::GetProfileString(u"WINDOWS", u"DEVICE", Text())), 127);
}

// "Office,winspool,Ne00:" gives "Office". Without a comma the find returns npos and the whole
// entry is taken as the name.
Text deviceEntryPrinterName(const Text& entry) { return entry.substr(0, entry.find(u',')); }

// Opens the printer of that name, or the default one for an empty name or
// "<default>", whose actual name then comes back in name. Null on failure.
print::HANDLE openPrinterByName(Text& name) {
    // The resolved name is written back before the open, so name holds the actual printer even
    // when OpenPrinter then fails.
    if (name.empty() || name == DefaultPrinter) {
        const Text entry = defaultPrinterDevice();
        if (entry.empty()) return nullptr;
        name = deviceEntryPrinterName(entry);
    }
    print::PRINTER_DEFAULTS defaults;
    defaults.DesiredAccess = print::PRINTER_ACCESS_USE;
    print::HANDLE handle = nullptr;
    if (!print::OpenPrinter(name, &handle, &defaults)) return nullptr;
    return handle;
}

// The printer's current settings block in a buffer one byte longer than
// the driver says, as every record has stored it; nothing when the driver
// cannot answer.
std::optional<Bytes> driverBlock(print::HANDLE printer, const Text& name) {
    const print::HWND owner = PrinterOwnerWindow();
    // With mode 0 and no buffers the call returns the size the block needs, negative on failure.
    // The second call fills a buffer of that size.
    const print::LONG size = print::DocumentProperties(owner, printer, name, {}, {}, 0);
    if (size < 0) return std::nullopt;
    Bytes block(static_cast<size_t>(size) + 1, 0);
    if (print::DocumentProperties(owner, printer, name, block, {}, print::DM_OUT_BUFFER) != print::IDOK)
        return std::nullopt;
    return block;
}

// Copies the first PublicSize bytes. A shorter source leaves the destination as it was, a shorter
// destination grows with zeros first, and a longer one keeps its bytes past the public part.
void copyPublicPart(Bytes& destination, const Bytes& block) {
    if (block.size() < PublicSize) return;
    if (destination.size() < PublicSize) destination.resize(PublicSize, 0);
    std::copy_n(block.begin(), PublicSize, destination.begin());
}

// Records are written through the library's shared record object with its
// own coding and protection.
std::shared_ptr<zofStruc> recordObject() {
    if (std::shared_ptr<zofStruc> records = shared().Struc) return records;
    // A private instance serves where no shared one exists, and the returned pointer keeps either
    // alive for the caller.
    return std::make_shared<zofStruc>();
}

// Rewrites record in place. The field name is copied first, so the caller's text stays the same
// whatever WriteField does with its argument.
void writeRecordField(zofStruc& records, Text& record, const Text& field, const Text& value) {
    Text name = field;
    Long start = 0, end = 0, crypt = -1, code = -1;
    records.WriteField(record, name, value, start, end, crypt, code);
}

// The printer a record describes: the open one, or the one of that name,
// opened here and closed again when the description is done.
class DescribedPrinter {
public:
    // An open handle wins over the asked name, which is then ignored. The name is read from the
    // printer itself and stays empty when GetPrinter fails.
    DescribedPrinter(print::HANDLE open, const Text& askedName) {
        if (open) {
            handle_ = open;
            print::PRINTER_INFO_5 info;
            if (print::GetPrinter(open, &info)) name_ = info.pPrinterName;
            return;
        }
        name_ = askedName == DefaultPrinter ? Text() : askedName;
        // name_ goes in as the request and comes back as the actual printer, so name() gives the
        // resolved default. On failure the handle is null and there is nothing to close.
        handle_ = openPrinterByName(name_);
        own_ = handle_ != nullptr;
    }
    ~DescribedPrinter() {
        if (own_) print::ClosePrinter(handle_);
    }
    // A copy would close the same handle a second time.
    DescribedPrinter(const DescribedPrinter&) = delete;
    DescribedPrinter& operator=(const DescribedPrinter&) = delete;

    print::HANDLE handle() const { return handle_; }
    const Text& name() const { return name_; }

private:
    print::HANDLE handle_ = nullptr;
    Text name_;
    bool own_ = false;
};

[[noreturn]] void spoolerFailure(const Text& why) {
    platform::raise(platform::err::PrinterError, Text(kefPrinter::ClassName), why);
}

// Raises Overflow instead of wrapping: 2147483648 is one past the range and would otherwise turn
// negative.
Long narrowed(int64_t v) {
    if (v < INT32_MIN || v > INT32_MAX) platform::raise(platform::err::Overflow);
    return static_cast<Long>(v);
}

}  // namespace

bool kefPrinter::PrinterOpen(const Text& pPrinterName, bool, Text* pDocDisplayName, bool pLandScape,
                             const Text& pPrtDevStruc) {
    // Closing ends a running job and can raise its failure. In that case the old handles are
    // already released and no new printer is opened.
    if (engine_->printerHandle || engine_->printerDC) PrinterClose();
    DocPageNumber = 1;
    applyJobNameRule(pDocDisplayName);

    std::optional<Bytes> image;
    Text candidate;
    if (!pPrtDevStruc.empty()) {
        image = detail::RecordDevMode(pPrtDevStruc);
        if (image) candidate = platform::Trim(print::deviceName(print::decodeDevMode(*image)->dm));
        Text field = u"PrinterName";
        // Unless bypassed, the PrinterName field replaces the device name taken from the block,
        // even when the field is empty.
        if (!gen().BypassPrintFix && detail::FieldExists(pPrtDevStruc, field))
            candidate = detail::ReadField(detail::CodecSettings{}, pPrtDevStruc, u"PrinterName");
    }
    // The record's printer stands in for "<default>" alone. With a record naming "Lab",
    // "<default>" opens "Lab", "Office" opens "Office", and an empty name opens the default
    // printer.
    Text name = pPrinterName == DefaultPrinter && !candidate.empty() ? candidate : pPrinterName;

    print::HANDLE printer = openPrinterByName(name);
    gdi::HDC dc = nullptr;
    if (printer) {
        if (std::optional<Bytes> block = driverBlock(printer, name)) {
            // pLandScape counts only here, without a record. With one, the orientation is left to
            // the record's block.
            if (pPrtDevStruc.empty()) {
                // The driver's settings in the orientation asked for.
                if (std::optional<print::DevModeBlock> own = print::decodeDevMode(*block)) {
                    own->dm.dmOrientation = pLandScape ? print::DMORIENT_LANDSCAPE : print::DMORIENT_PORTRAIT;
                    // Orientation is the one field marked as set and the driver part is emptied,
                    // so the encoded block offers the overlay no other setting.
                    own->dm.dmFields = print::DM_ORIENTATION;
                    own->driverPart.clear();
                    detail::OverlayDevMode(*block, print::encodeDevMode(*own));
                }
            } else if (image) {
                detail::OverlayDevMode(*block, *image);
            }
            // A record without a whole block leaves the printer's defaults.
            dc = print::CreateDC(u"WINSPOOL", name, Text(), *block);
        }
    }
    // Reached when the printer, its settings block or the context could not be had. The local
    // handle is closed here because engine_ does not own it yet.
    if (!dc) {
        if (printer) print::ClosePrinter(printer);
        myHDC = 0;
        return false;
    }
    // From here engine_ owns both handles, and PrinterClose releases them.
    engine_->printerHandle = printer;
    engine_->printerDC = dc;
    myHDC = detail::LongFromDc(dc);
    engine_->pagePixelWidth = gdi::GetDeviceCaps(dc, gdi::HORZRES);
    engine_->pagePixelHeight = gdi::GetDeviceCaps(dc, gdi::VERTRES);
    ppX = 0;
    ppY = 0;
    return true;
}

// The job is ended first because that needs the context still alive. A failure there is held back
// until both handles are released, then passed on to the caller.
void kefPrinter::PrinterClose() {
    std::exception_ptr failure;
    try {
        EndDocument();
    } catch (...) {
        failure = std::current_exception();
    }
    if (engine_->printerDC) {
        // myHDC may have been pointed at another context meanwhile, such as a preview, and then
        // keeps its value.
        if (myHDC == detail::LongFromDc(engine_->printerDC)) myHDC = 0;
        gdi::DeleteDC(engine_->printerDC);
        engine_->printerDC = nullptr;
    }
    // EndDocument returns early when myHDC is 0 and leaves jobDC set, so it is cleared here too.
    engine_->jobDC = nullptr;
    if (engine_->printerHandle) {
        print::ClosePrinter(engine_->printerHandle);
        engine_->printerHandle = nullptr;
    }
    if (failure) std::rethrow_exception(failure);
}

// Builds a new record from the open printer, or else the named one. When no printer opens, DEVMODE
// is written empty. When the driver gives no block, the field is not written at all.
Text kefPrinter::PrinterDefinitionStrcture(const Text& pPrinterName, bool, Text* pDocDisplayName, bool) {
    applyJobNameRule(pDocDisplayName);
    DocPageNumber = 1;
    const DescribedPrinter printer(engine_->printerHandle, pPrinterName);
    std::shared_ptr<zofStruc> records = recordObject();
    Text record;
    if (printer.handle()) {
        if (std::optional<Bytes> block = driverBlock(printer.handle(), printer.name()))
            writeRecordField(*records, record, u"DEVMODE", detail::EncodeDevModeField(*block));
    } else {
        writeRecordField(*records, record, u"DEVMODE", Text());
    }
    if (!gen().BypassPrintFix) writeRecordField(*records, record, u"PrinterName", printer.name());
    return record;
}

// The caller's buffer stays unchanged when no printer opens or the driver gives no block, though
// the page number and job name have been set by then.
void kefPrinter::CopyPrinterDefinition(Bytes& pPRTDevMode, const Text& pPrinterName, bool, Text* pDocDisplayName,
                                       bool) {
    applyJobNameRule(pDocDisplayName);
    DocPageNumber = 1;
    const DescribedPrinter printer(engine_->printerHandle, pPrinterName);
    if (!printer.handle()) return;
    if (std::optional<Bytes> block = driverBlock(printer.handle(), printer.name())) copyPublicPart(pPRTDevMode, *block);
}

// Takes the block from the record without opening a printer. A record without one leaves the
// buffer unchanged.
void kefPrinter::CopyPrinterDefinitionStructure(Bytes& pPRTDevMode, const Text& pPrtDevStruc) {
    if (std::optional<Bytes> block = detail::RecordDevMode(pPrtDevStruc)) copyPublicPart(pPRTDevMode, *block);
}

// Sets a custom sheet in the record's block, in tenths of a millimetre: 2100 by 2970 is A4. A size
// outside 1 to 32767, or a record without a readable block, returns the record unchanged.
Text kefPrinter::PagePaperDefinition(const Text& pPrtDevStruc, Long pWidth, Long pHeight) {
    // The largest value the block's 16-bit size members hold, which makes the casts below
    // lossless.
    constexpr Long MaxTenths = 32767;
    if (pWidth <= 0 || pHeight <= 0 || pWidth > MaxTenths || pHeight > MaxTenths) return pPrtDevStruc;
    const std::optional<Bytes> stored = detail::RecordDevMode(pPrtDevStruc);
    if (!stored) return pPrtDevStruc;
    std::optional<print::DevModeBlock> block = print::decodeDevMode(*stored);
    if (!block) return pPrtDevStruc;
    print::DEVMODE& dm = block->dm;
    dm.dmPaperSize = print::DMPAPER_USER;
    dm.dmPaperWidth = print::SHORT(pWidth);
    dm.dmPaperLength = print::SHORT(pHeight);
    // Portrait keeps width and length as given, with no turn of the sheet.
    dm.dmOrientation = print::DMORIENT_PORTRAIT;
    // A form name would name the printer's own sheet beside the size.
    print::setFormName(dm, Text());
    dm.dmFields = (dm.dmFields | print::DM_PAPERSIZE | print::DM_PAPERWIDTH | print::DM_PAPERLENGTH |
                   print::DM_ORIENTATION) &
                  ~print::DM_FORMNAME;
    Text record = pPrtDevStruc;
    writeRecordField(*recordObject(), record, u"DEVMODE", detail::EncodeDevModeField(print::encodeDevMode(*block)));
    return record;
}

void kefPrinter::StartDocument(const Text& pDocDisplayName) {
    const Text job = pDocDisplayName == OldJobName || pDocDisplayName == StdJobName ? Text(JobName) : pDocDisplayName;
    DocPageNumber = 1;
    const gdi::HDC dc = gdi::dcFromHandle(myHDC);
    print::DOCINFO info;
    info.cbSize = 20;
    info.lpszDocName = job;
    if (print::StartDoc(dc, &info) <= 0) spoolerFailure(print::lastPrintErrorText());
    // Marks the job as open: PageBreak now treats failures as errors, and EndDocument has
    // something to finish.
    engine_->jobDC = dc;
    if (print::StartPage(dc) <= 0) {
        // The text is read before the abort, whose own print call could replace the last error.
        const Text why = print::lastPrintErrorText();
        AbortDocument();
        spoolerFailure(why);
    }
}

void kefPrinter::PageBreak() {
    ppX = 0;
    ppY = 0;
    const gdi::HDC dc = gdi::dcFromHandle(myHDC);
    // Without a job of this object the context is no page of a job (a
    // preview, a bitmap): the renderer's page steps only count pages there.
    const bool job = engine_->jobDC != nullptr && engine_->jobDC == dc;
    // EndPage is the left operand, so it runs with or without a job. Its failure counts only
    // within one.
    if (print::EndPage(dc) <= 0 && job) {
        const Text why = print::lastPrintErrorText();
        AbortDocument();
        spoolerFailure(why);
    }
    DocPageNumber = detail::AddChecked(DocPageNumber, 1);
    if (print::StartPage(dc) <= 0 && job) {
        const Text why = print::lastPrintErrorText();
        AbortDocument();
        spoolerFailure(why);
    }
}

void kefPrinter::EndDocument() {
    const gdi::HDC dc = engine_->jobDC;
    if (myHDC == 0 || !dc) return;
    // Cleared before the calls that can fail, so after an error the job is not ended a second
    // time, for example by PrinterClose.
    engine_->jobDC = nullptr;
    if (print::EndPage(dc) < 0) {
        const Text why = print::lastPrintErrorText();
        print::AbortDoc(dc);
        spoolerFailure(why);
    }
    if (print::EndDoc(dc) <= 0) spoolerFailure(print::lastPrintErrorText());
}

void kefPrinter::AbortDocument() {
    // Without a job of its own the object aborts on the current context, and does nothing when
    // that is null as well.
    const gdi::HDC dc = engine_->jobDC ? engine_->jobDC : gdi::dcFromHandle(myHDC);
    engine_->jobDC = nullptr;
    if (dc) print::AbortDoc(dc);
}

void kefPrinter::GETPageSize(Long& bkDX, Long& bkDY) {
    const gdi::HDC dc = gdi::dcFromHandle(myHDC);
    Long width = gdi::GetDeviceCaps(dc, gdi::PHYSICALWIDTH);
    Long height = -gdi::GetDeviceCaps(dc, gdi::PHYSICALHEIGHT);
    engine_->deviceToLogical(dc, width, height);
    bkDX = width;
    bkDY = height;
}

void kefPrinter::GETPageMargins(Long& bkLeft, Long& bkTop, Long& bkRight, Long& bkBottom) {
    const gdi::HDC dc = gdi::dcFromHandle(myHDC);
    // Device y is negated because y grows upwards in the metric mode set below, so the top margin
    // and page height come out positive.
    gdi::POINT corners[2] = {
        {gdi::GetDeviceCaps(dc, gdi::PHYSICALOFFSETX), -gdi::GetDeviceCaps(dc, gdi::PHYSICALOFFSETY)},
        {gdi::GetDeviceCaps(dc, gdi::PHYSICALWIDTH), -gdi::GetDeviceCaps(dc, gdi::PHYSICALHEIGHT)},
    };
    const int old = gdi::SetMapMode(dc, gdi::MM_LOMETRIC);
    gdi::DPtoLP(dc, corners, 2);
    // SetMapMode returns 0 on failure, and then there is no earlier mode to restore.
    if (old != 0) gdi::SetMapMode(dc, old);
    bkLeft = corners[0].x;
    bkTop = corners[0].y;
    // HORZSIZE is in millimetres, hence the factor of 10. With a page 2100 wide, a left margin of
    // 50 and a printable width of 200 mm, the right margin is 2100 - (2000 + 50) = 50.
    bkRight = narrowed(int64_t(corners[1].x) - (int64_t(gdi::GetDeviceCaps(dc, gdi::HORZSIZE)) * 10 + bkLeft));
    bkBottom = narrowed(int64_t(corners[1].y) - (int64_t(gdi::GetDeviceCaps(dc, gdi::VERTSIZE)) * 10 + bkTop));
}

// Moves the box to the middle of an area and keeps its size. The area is x1, y1 to x2, y2, unless
// pMode picks the page or its printable part, where those four are ignored.
void kefPrinter::CenterCoordinates(Long& bkLeft, Long& bkTop, Long& bkRight, Long& bkBottom, Long pMode, Long x1,
                                   Long y1, Long x2, Long y2) {
    const int64_t w = int64_t(bkRight) - bkLeft;
    const int64_t h = int64_t(bkBottom) - bkTop;
    int64_t tx1 = x1, ty1 = y1, tx2 = x2, ty2 = y2;
    if (pMode == ToPage || pMode == ToPrintableArea) {
        Long pageWidth = 0, pageHeight = 0;
        GETPageSize(pageWidth, pageHeight);
        tx1 = ty1 = 0;
        tx2 = pageWidth;
        ty2 = pageHeight;
        if (pMode == ToPrintableArea) {
            // The page less its unprintable margins.
            Long left = 0, top = 0, right = 0, bottom = 0;
            GETPageMargins(left, top, right, bottom);
            tx1 = left;
            ty1 = top;
            tx2 -= right;
            ty2 -= bottom;
        }
    }
    // Worked in 64 bits so that differences cannot overflow. A box 100 wide in an area from 0 to
    // 500 gets left 200 and right 300. One 600 wide gets -50 and 550, overhanging equally.
    const Long left = narrowed(tx1 + (tx2 - tx1 - w) / 2);
    const Long top = narrowed(ty1 + (ty2 - ty1 - h) / 2);
    const Long right = narrowed(left + w);
    const Long bottom = narrowed(top + h);
    // Assigned after all four values passed the range check, so an overflow leaves the caller's
    // box untouched.
    bkLeft = left;
    bkTop = top;
    bkRight = right;
    bkBottom = bottom;
}

void kefPrinter::TranslatePaperSize(Long pSelector, Long& bkX, Long& bkY) {
    const detail::PaperSize size = detail::PaperSizeOf(pSelector);
    bkX = size.width;
    bkY = size.height;
}

// A nonzero selector overrides pX and pY with its own paper's size. With a null or zero selector
// the given size is used.
Text kefPrinter::TranslateToPaperSizeString(Long pX, Long pY, Long* pbkSelector) {
    if (pbkSelector && *pbkSelector != 0) {
        const detail::PaperSize size = detail::PaperSizeOf(*pbkSelector);
        pX = size.width;
        pY = size.height;
    }
    const detail::PaperName paper = detail::PaperNameOf(pX, pY);
    // The selector comes back as the code found for the size, which replaces the one passed in.
    if (pbkSelector) *pbkSelector = paper.code;
    return detail::PaperSizeText(paper.name, pX, pY);
}

}  // namespace vlkGen
