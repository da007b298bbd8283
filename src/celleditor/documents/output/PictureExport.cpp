// The page as a picture instead of on paper: drawn by page printing into a
// context lent to the printer object, the preview window's picture box or
// the bitmap of an imaging control, which is then fitted to a display's
// aspect ratio, turned, sized and saved as JPEG.
#include <cmath>

#include "platform/base/conversion/Conversions.h"
#include "platform/base/errors/Error.h"
#include "platform/base/text/Strings.h"
#include "platform/forms/controls/ImagingControl.h"
#include "platform/forms/controls/PictureBox.h"
#include "platform/win/Constants.h"
#include "src/celleditor/dialogs/export/frmPictureResolution.h"
#include "src/celleditor/dialogs/export/frmVorschau.h"
#include "src/celleditor/dialogs/parts/WindowServices.h"
#include "src/celleditor/documents/DocumentHost.h"
#include "src/celleditor/documents/IEditorControl.h"
#include "src/celleditor/documents/LabelDocuments.h"
#include "src/celleditor/documents/Refusals.h"
#include "src/celleditor/model/EditorState.h"
#include "src/celleditor/model/RecordAccess.h"
#include "src/celleditor/model/kefCellEdModule.h"
#include "src/common/Host.h"
#include "src/common/Operation.h"
#include "src/gen/printing/modules/Coordinates.h"
#include "vlkGen/PlugIn.h"
#include "vlkGen/kefFiles.h"
#include "vlkGen/kefPrinter.h"

namespace vlkCellEd {

namespace forms = platform::forms;
using platform::CStr;
using platform::Currency;
using platform::Integer;
using platform::Single;
using vlk::common::Operation;

namespace {

constexpr platform::gdi::OLE_COLOR White = 0xFFFFFF;
constexpr platform::gdi::OLE_COLOR Black = 0;
constexpr Integer JpegBits = 24;
constexpr Integer JpegQualityFactor = 2;
constexpr Long PasteCopy = 800;
constexpr Long QuarterTurn = 9000;

// Whole pixels, halves to the even neighbour.
Long pixels(double v) { return Long(std::nearbyint(v)); }

// Lends the printer object a context for one drawing and takes it back
// however the drawing ends: the lent context stays its owner's, and the
// printer's own context (the default printer's) is its drawing target
// again.
class LentDC {
public:
    LentDC(vlkGen::kefPrinter& printer, Long dc) : printer_(printer) {
        if (printer.myHDC != 0 && !printer.LentContext()) own_ = printer.myHDC;
        printer.OtherDCOpen(dc);
    }
    ~LentDC() {
        try {
            printer_.isBitMap(false);
            printer_.OtherDCClose();
            if (own_ != 0) printer_.OtherDCOpen(own_);
        } catch (...) {  // nothing left to give back
        }
    }
    LentDC(const LentDC&) = delete;
    LentDC& operator=(const LentDC&) = delete;

private:
    vlkGen::kefPrinter& printer_;
    Long own_ = 0;
};

// Marks the page as drawn only (for the preview, or by an export that
// decided already) while PrintPage runs.
class DrawingOnly {
public:
    explicit DrawingOnly(bool& flag) : flag_(flag), was_(flag) { flag = true; }
    ~DrawingOnly() { flag_ = was_; }
    DrawingOnly(const DrawingOnly&) = delete;
    DrawingOnly& operator=(const DrawingOnly&) = delete;

private:
    bool& flag_;
    bool was_;
};

}  // namespace

void LabelDocuments::preView() {
    host_.ShowPreview(editor_.PageViewWidth(), editor_.PageViewHeight(), [&](Long iDC) {
        const std::shared_ptr<vlkGen::kefPrinter> printer = editor_.PrinterObject();
        LentDC lent(*printer, iDC);
        DrawingOnly only(drawingOnly_);
        Text mode = u"print";
        PrintPage(editor_.ZoomFactor(), false, mode, {});
    });
}

#ifdef VLK_TESTING
std::shared_ptr<frmVorschau> LabelDocuments::previewWindow() const { return host_.PreviewWindow(); }
#endif

Text LabelDocuments::ExportFileName(const Text& iName) {
    // What no file name can hold, on this system or the one the picture may
    // be copied to.
    Text clean;
    for (char16_t c : iName) {
        if (c < 0x20 || c == 0x7F || Text(u"\\/:*?\"<>|").find(c) != Text::npos) continue;
        clean += c;
    }
    clean = platform::Trim(clean);
    // At most 255 bytes in UTF-8 with ".jpg", cut between characters.
    constexpr size_t MaxBytes = 255 - 4;
    size_t bytes = 0, keep = 0;
    for (size_t i = 0; i < clean.size();) {
        const char16_t c = clean[i];
        const bool pair = c >= 0xD800 && c <= 0xDBFF && i + 1 < clean.size() && clean[i + 1] >= 0xDC00 &&
                          clean[i + 1] <= 0xDFFF;
        const size_t width = pair ? 4 : c < 0x80 ? 1 : c < 0x800 ? 2 : 3;
        if (bytes + width > MaxBytes) break;
        bytes += width;
        i += pair ? 2 : 1;
        keep = i;
    }
    clean.resize(keep);
    return platform::Trim(clean);
}

void LabelDocuments::PrintToPictureFile() {
    Operation op = operation(u"PrintToPictureFile");
    EditorState& s = editor_.State();
    if (s.LoadFailed) {
        refuse(kTextLoadFailed);
        return;
    }
    bool withheld = false;
    op.step([&] { withheld = seriesWithholds(); });
    if (withheld || op.left()) return;
    const PageRecord& r = s.PageRec;
    std::shared_ptr<frmPictureResolution> dialog;
    std::shared_ptr<frmVorschau> window;
    bool go = false;
    Text file;
    // A failure of the export itself, told to the user in the end.
    const auto failed = [&](const Text& reason) {
        const Text folder = services_.files().OnlyPath(file);
        refuse(kTextExportFailed, {services_.files().OnlyName(file), folder}, false);
        if (s.Silent) return;
        host_.AskPlainBox(u"Das Bild \"" + services_.files().OnlyName(file) + u"\" konnte nicht in \"" + folder +
                              u"\" gespeichert werden.\r\n" + reason,
                          platform::win::MB_OK | platform::win::MB_ICONERROR, u"Bild-Export fehlgeschlagen");
    };

    op.step([&] {
        dialog = std::make_shared<frmPictureResolution>(hostLanguage());
        Text record = r.Product.ProductRecord;
        const Text name = records::firstRowCell(services_.struc(), record, u"NameOfTradeMark") + u" " +
                          records::firstRowCell(services_.struc(), record, u"NameOfProduct1");
        dialog->SetFilename(ExportFileName(name));
        dialog->SetSilent(s.Silent);
        dialog->SetPortraitMode(s.Portrait);
        if (s.Portrait) dialog->SetDimensions(platform::CInt(r.Height), platform::CInt(r.Width));
        else dialog->SetDimensions(platform::CInt(r.Width), platform::CInt(r.Height));
        if (!LogoutMode()) dialog->Show(forms::vbModal);
    });
    op.step([&] { go = dialog && dialog->IsValid() && !dialog->GetFileName().empty(); });
    if (!go) {
        // A silent dialog whose check failed has told nobody: the host hears it.
        if (dialog && !dialog->FailedCheck().empty()) {
            Text sentences;
            for (const Text& line : platform::Split(dialog->FailedCheck(), u"\r\n")) {
                const Text sentence = platform::Trim(line);
                if (!sentence.empty()) sentences += (sentences.empty() ? Text() : Text(u" ")) + sentence;
            }
            refuse(kTextExportChecks, {sentences});
        }
        // Its controls leave the input-control manager while it still lives.
        if (dialog) op.step([&] { dialog->Unload(); });
        return;
    }

    Long sw = 0, sh = 0;
    Currency scale = Currency::fromLong(1);
    op.step([&] {
        file = dialog->GetFileName() + u".jpg";
        window = std::make_shared<frmVorschau>(hostLanguage());
        window->Load();
        window->ScaleMode(forms::vbPixels);
        window->LEAD1.ScaleMode(forms::vbPixels);
        // The page in centimetres as the screen shows it.
        sw = pixels(window->ScaleX(Single(r.Width / 100.0), forms::vbCentimeters, forms::vbPixels));
        sh = pixels(window->ScaleY(Single(r.Height / 100.0), forms::vbCentimeters, forms::vbPixels));
        const Integer internal = dialog->GetInternalRes();
        if (internal >= 1 && sw > 0 && sh > 0)
            scale = Currency::fromDouble(double(internal) / double(sh < sw ? sw : sh));
    });
    // A page without an extent has nothing to draw and would give a bitmap
    // of no size.
    if (!op.left() && (sw <= 0 || sh <= 0)) {
        failed(u"Die Seite hat keine Breite oder H\u00F6he.");
        op.step([&] { window->Unload(); });
        op.step([&] { dialog->Unload(); });
        return;
    }

    if (op.left() || !window) return;
    forms::ImagingControl* lead1 = &window->LEAD1;
    op.step([&] {
        forms::ImagingControl& lead = *lead1;
        lead.Appearance(0);
        lead.BorderStyle(1);
        lead.BackColor(White);
        lead.AutoSize(false);
        for (const auto& [id, value] : {std::pair<Integer, platform::Variant>{6, Long(1)},
                                        {19, Long(0)},
                                        {2, true},
                                        {57, true},
                                        {154, Long(3)}})
            lead.DisplaySetting(id, value);
        const double renderW = (Currency::fromLong(sw) * scale).toDouble();
        const double renderH = (Currency::fromLong(sh) * scale).toDouble();
        // The box's frame is outside the render size: its inner area is it.
        lead.Move(0, 0, Single(renderW), Single(renderH));
        lead.Move(0, 0, Single(renderW) + (lead.Width() - lead.ScaleWidth()),
                  Single(renderH) + (lead.Height() - lead.ScaleHeight()));
        lead.ForceRepaint();
        lead.CreateBitmap(Long(lead.ScaleWidth()), Long(lead.ScaleHeight()), JpegBits);
        lead.Fill(White);
    });
    op.step([&] {
        forms::ImagingControl& lead = *lead1;
        const std::shared_ptr<vlkGen::kefPrinter> printer = editor_.PrinterObject();
        {
            LentDC lent(*printer, vlkGen::detail::LongFromDc(lead.GetBitmapDC()));
            printer->isBitMap(true);
            printer->SetScaleFactors(sw, sh, r.Width, r.Height);
            DrawingOnly only(drawingOnly_);
            Text mode = u"print";
            PrintPage(scale, false, mode, NoDialogWord);
        }
        lead.ReleaseBitmapDC();
    });
    op.step([&] {
        forms::ImagingControl& lead = *lead1;
        const Long W = lead.BitmapWidth(), H = lead.BitmapHeight();
        Integer rx = 0, ry = 0;
        dialog->GetAspectRatio(rx, ry);
        if (rx <= 0 || ry <= 0) return;
        const Long option = dialog->GetOptions();
        const float perX = float(W) / float(rx), perY = float(H) / float(ry);
        if (option == 2) {
            if (perX < perY) lead.Size(W, pixels(double(W) * ry / rx), 1);
            else lead.Size(pixels(double(H) * rx / ry), H, 1);
        } else if (option == 0 || option == 1) {
            Long cw = W, ch = H;
            if (perX > perY) ch = pixels(double(W) * ry / rx);
            else cw = pixels(double(H) * rx / ry);
            forms::ImagingControl& canvas = window->LEAD2;
            canvas.ScaleMode(forms::vbPixels);
            canvas.CreateBitmap(cw, ch, JpegBits);
            canvas.Fill(option == 0 ? Black : White);
            canvas.Paste(pixels((cw - W) / 2.0), pixels((ch - H) / 2.0), W, H, lead.Bitmap(), 0, 0, PasteCopy);
            lead.Bitmap(canvas.Bitmap());
        }
    });
    op.step([&] {
        if (s.Portrait && dialog->Rotate()) lead1->Rotate(QuarterTurn, true, 0);
    });
    op.step([&] {
        Long x = 0, y = 0;
        dialog->GetUserResolution(x, y);
        if (x > 0) lead1->Size(x, y, 1);
    });
    Integer saved = -1;
    op.step([&] {
        lead1->ForceRepaint();
        saved = lead1->Save(file, platform::forms::ImagingFormatJpeg, JpegBits, JpegQualityFactor, 0);
    });
    op.step([&] {
        if (saved == 0) {
            Text record = r.Product.ProductRecord;
            // Only a product number goes into the question, as into every
            // other; anything else is sent as for a page without product.
            Text ean = records::firstRowCell(services_.struc(), record, u"EAN");
            if (!records::isQuestionEan(ean)) ean.clear();
            serverCall(u"brindletexport " + ean);
            if (!s.Silent) {
                host_.AskPlainBox(u"Das Bild \"" + services_.files().OnlyName(file) + u"\" wurde in \"" +
                                      services_.files().OnlyPath(file) + u"\" erfolgreich exportiert.",
                                  platform::win::MB_OK, u"Bild erfolgreich exportiert");
            }
        } else if (saved > 0) {
            failed(u"Fehler " + CStr(Long(saved)) + u": " + platform::errorDescription(saved));
        }
    });
    op.step([&] {
        if (window) window->Unload();
    });
    op.step([&] { dialog->Unload(); });
}

}  // namespace vlkCellEd
