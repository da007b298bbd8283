// Rich-text cells: the label editor library's rich-text printer draws the
// RTF (straight into the context, or into a temporary metafile that is then
// drawn as a picture), or, when that printer cannot be made or the settings
// ask for it, the hidden rich-text box formats the RTF into the context.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/base/conversion/Conversions.h"
#include "platform/base/errors/Error.h"
#include "platform/base/text/Strings.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Factory.h"
#include "platform/files/Files.h"
#include "platform/files/Paths.h"
#include "platform/gdi/Gdi.h"
#include "platform/richtext/RichTextBox.h"
#include "platform/win/messages/Message.h"
#include "src/gen/core/modGeneric.h"
#include "src/gen/ports/SharedObjects.h"
#include "src/gen/printing/PrinterEngine.h"
#include "src/gen/printing/PrinterModule.h"
#include "src/gen/printing/cells/CellDrawers.h"
#include "src/gen/printing/devices/frmLFControls.h"
#include "src/gen/printing/modules/CellRecord.h"
#include "src/gen/registry/LibrarySettings.h"
#include "vlkGen/kefFiles.h"
#include "vlkGen/kefGeneric.h"
#include "vlkGen/kefPrinter.h"

#ifdef VLK_TESTING
#include "src/gen/printing/TestHooks.h"
#endif

namespace vlkGen {

namespace gdi = platform::gdi;
namespace rt = platform::richtext;
namespace com = platform::com;
using detail::AddChecked;
using platform::Currency;

namespace {

constexpr platform::TextView RtfPrinterProgID = u"vlkCellEd.vlkRTFPrinter";
constexpr platform::TextView ParagraphEnd = u" \\par }";
// The size field callers of the box have always sent with single spacing.
constexpr uint32_t ParaFormatSize = 206;

// The paragraph-format record with room for all the bytes its size field
// claims.
struct ParaFormatRecord {
    rt::ParaFormat format;
    uint8_t reserve[ParaFormatSize - sizeof(rt::ParaFormat)] = {};
};
static_assert(sizeof(ParaFormatRecord) >= ParaFormatSize);

// The RTF with its font sizes scaled by the zoom of all printer objects.
Text scaledRtf(const Text& rtf) { return GenericOrNew()->ScaleRTF(rtf, printers().printerScaleFactor); }

// A drive path ("c:\name.ext") or this system's absolute form ("/name.ext").
bool namesAFile(const Text& text) {
    return platform::Like(text, u"?:\\*.*") || platform::Like(text, u"/*.*");
}

// The text PrintRTF left is the metafile it made only when it differs from
// the RTF it was given and names an existing file right in the product's
// temporary folder. Anything else (a cell whose RTF is itself a path) is
// neither drawn nor deleted.
bool isTemporaryMetafile(const Text& returned, const Text& given) {
    if (returned == given || !namesAFile(returned)) return false;
    std::shared_ptr<kefFiles> f = FilesOrNew();
    if (!f->FileExist(returned)) return false;
    const std::optional<std::string> file = platform::files::nativePath(returned);
    const std::optional<std::string> folder = platform::files::nativePath(f->SystemTempDirectory());
    if (!file || !folder) return false;
    std::error_code ec;
    const std::filesystem::path path = std::filesystem::weakly_canonical(*file, ec);
    if (ec) return false;
    return std::filesystem::equivalent(path.parent_path(), *folder, ec) && !ec;
}

// Puts the zoom back however the picture drawing ends.
struct ZoomKept {
    Currency saved = printers().printerScaleFactor;
    ZoomKept() = default;
    ZoomKept(const ZoomKept&) = delete;
    ZoomKept& operator=(const ZoomKept&) = delete;
    ~ZoomKept() { printers().printerScaleFactor = saved; }
};

// Deletes the temporary metafile however its drawing ends.
struct FileRemoved {
    explicit FileRemoved(Text file) : path(std::move(file)) {}
    FileRemoved(const FileRemoved&) = delete;
    FileRemoved& operator=(const FileRemoved&) = delete;
    ~FileRemoved() { platform::files::deleteFile(path); }
    Text path;
};

void drawThroughPrinterObject(CellDrawing& d, const platform::ObjectRef& rtfPrinter) {
    const gdi::HDC dc = gdi::dcFromHandle(d.dc);
    // The cell as the picture drawer places it: on the printable area.
    const gdi::RECT cell = d.rect;
    gdi::RECT& r = d.rect;
    // The printer counts from the paper's edge.
    const Long offsetX = gdi::GetDeviceCaps(dc, gdi::PHYSICALOFFSETX);
    const Long offsetY = gdi::GetDeviceCaps(dc, gdi::PHYSICALOFFSETY);
    r = {AddChecked(std::abs(r.left), offsetX), AddChecked(std::abs(r.top), offsetY),
         AddChecked(std::abs(r.right), offsetX), AddChecked(std::abs(r.bottom), offsetY)};
    d.engine.deviceToLogical(dc, r.left, r.top);
    d.engine.deviceToLogical(dc, r.right, r.bottom);

    const Text given = scaledRtf(d.text);
    std::vector<Variant> args{Variant(given),          Variant(d.dc),           Variant(Long(std::abs(r.left))),
                              Variant(Long(std::abs(r.top))), Variant(Long(std::abs(r.right))),
                              Variant(Long(std::abs(r.bottom)))};
    com::invoke(rtfPrinter, u"PrintRTF", com::VbMethod, args);
    const Text returned = args[0].toText();
    if (!isTemporaryMetafile(returned, given)) return;

    const FileRemoved removed{returned};
    const ZoomKept zoom;
    printers().printerScaleFactor = Currency::fromRaw(Currency::Scale);
    const detail::RenderPage record(d.printer.CellPicture(returned, -1, -1, 0, 0, CPSFile, true, false, caDefault));
    Text name = returned;
    gdi::RECT rect = cell;
    CellDrawing picture{d.printer, d.engine, record.top(), name, rect, d.dc, d.cell};
    DrawPictureCell(picture);
}

void drawThroughBox(CellDrawing& d) {
    const gdi::HDC dc = gdi::dcFromHandle(d.dc);
    gdi::RECT& r = d.rect;
    gdi::POINT corners[2] = {{r.left, r.top}, {r.right, r.bottom}};
    const int mode = gdi::SetMapMode(dc, gdi::MM_TWIPS);
    gdi::DPtoLP(dc, corners, 2);
    gdi::SetMapMode(dc, mode);
    r = {corners[0].x, corners[0].y, corners[1].x, corners[1].y};
    if (r.left == r.right || r.top == r.bottom) return;

    Long target = d.printer.myHDC != 0 ? d.printer.myHDC : d.dc;
    std::shared_ptr<rt::RichTextBox> box = LFControls().RichTextBox1();
    platform::ObjectRef control = box;
    Long x1 = r.left, y1 = r.top, x2 = AddChecked(r.right, 1), y2 = AddChecked(r.bottom, 1);
    d.printer.SetUpRTF(control, x1, y1, x2, y2, &target);

    Text& rtf = d.text;
    if (rtf.ends_with(u'}') && !rtf.ends_with(ParagraphEnd)) rtf.replace(rtf.size() - 1, 1, ParagraphEnd);
    box->setTextRTF(scaledRtf(rtf));

    rt::FormatRange range;
    range.hdc = dc;
    range.hdcTarget = dc;
    range.rc = {r.left, detail::NegChecked(r.top), r.right, detail::NegChecked(r.bottom)};
    range.rcPage = range.rc;
    range.chrg = {0, -1};
    platform::win::SendMessage(box->hWnd(), rt::EM_FORMATRANGE, 1, reinterpret_cast<platform::win::LPARAM>(&range));
    platform::win::SendMessage(box->hWnd(), rt::EM_FORMATRANGE, 0, 0);
}

}  // namespace

void kefPrinter::SetUpRTF(platform::ObjectRef& pRTF, Long& x1, Long& /*y1*/, Long& x2, Long& /*y2*/, Long* phDC) {
    const Long dc = engine_->contextFor(phDC);
    if (!pRTF || dc == 0) return;
    const auto hwnd = static_cast<platform::win::HWND>(com::invoke(pRTF, u"hWnd", com::VbGet).toLong());
    // Tenths of a millimetre to twips.
    const Long width = platform::CLng(std::abs(static_cast<double>(x2) - x1) * 1440.0 / 254.0);
    platform::win::SendMessage(hwnd, rt::EM_SETTARGETDEVICE,
                               reinterpret_cast<platform::win::WPARAM>(gdi::dcFromHandle(dc)), width);
    ParaFormatRecord record;
    record.format.cbSize = ParaFormatSize;
    record.format.dwMask = rt::PFM_LINESPACING;
    platform::win::SendMessage(hwnd, rt::EM_SETPARAFORMAT, 0, reinterpret_cast<platform::win::LPARAM>(&record));
}

void DrawRtfCell(CellDrawing& d) {
    const gdi::RECT& r = d.rect;
    if (r.left == r.right || r.top == r.bottom) return;
    platform::ObjectRef rtfPrinter;
    try {
        rtfPrinter = com::CreateObject(RtfPrinterProgID);
    } catch (const platform::Error&) {
        // Without the label editor library the box draws the cell.
    }
    if (rtfPrinter && !ReadSettingBool(u"UseRTFPrinting", false)) {
        drawThroughPrinterObject(d, rtfPrinter);
    } else {
        drawThroughBox(d);
    }
}

#ifdef VLK_TESTING
void testhooks::drawRtfCell(kefPrinter& printer, Text& rtf, gdi::RECT& rect, Long dc) {
    PrinterEngine engine(printer);
    engine.dataPath = gen().XRDataPath;
    const detail::RenderPage record(printer.CellTextRTF(rtf));
    CellDrawing drawing{printer, engine, record.top(), rtf, rect, dc, rect};
    DrawRtfCell(drawing);
}

bool testhooks::lfControlsLoaded() { return printers().LFControls != nullptr; }
#endif  // VLK_TESTING

}  // namespace vlkGen
