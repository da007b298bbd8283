// Page printing: the page as one cell record of the rendering engine (the
// print list entry), drawn by the editor's printer object, added to the
// print list or stored over a print job on the server; and the printer
// object's events while it draws: path repair and the pictures of cells
// whose source is "event", product pictures through a small cache.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <string>
#include <utility>

#include "platform/base/conversion/Conversions.h"
#include "platform/base/text/Strings.h"
#include "platform/base/text/Text.h"
#include "platform/base/values/Variant.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Factory.h"
#include "platform/files/Files.h"
#include "platform/forms/controls/PictureBox.h"
#include "platform/print/Print.h"
#include "platform/richtext/Rtf.h"
#include "platform/richtext/TextControl.h"
#include "platform/win/messages/Input.h"
#include "src/celleditor/documents/DocumentHost.h"
#include "src/celleditor/documents/DocumentView.h"
#include "src/celleditor/documents/IEditorControl.h"
#include "src/celleditor/documents/LabelDocuments.h"
#include "src/celleditor/documents/Refusals.h"
#include "src/celleditor/model/EditorState.h"
#include "src/celleditor/model/RecordAccess.h"
#include "src/celleditor/model/kefCell.h"
#include "src/celleditor/model/kefCellEdModule.h"
#include "src/common/Operation.h"
#include "src/data/http/vlkHTTP.h"
#include "src/gen/registry/vlkRegistry.h"
#include "vlkCellEd/CellControl.h"
#include "vlkCellEd/OutsideClasses.h"
#include "vlkGen/kefCreator.h"
#include "vlkGen/kefCrypt.h"
#include "vlkGen/kefFiles.h"
#include "vlkGen/kefGeneric.h"
#include "vlkGen/kefGlobal.h"
#include "vlkGen/kefPrinter.h"
#include "vlkGen/kefUserInteraction.h"
#include "vlkGen/zofStruc.h"

namespace vlkCellEd {

namespace rec = records;
namespace com = platform::com;
using platform::CStr;
using vlk::common::Operation;

namespace {

constexpr char16_t CacheCountSetting[] = u"PicCacheCount";
constexpr Long DefaultCacheCount = 10;
constexpr char16_t PictogramPrefix[] = u"vlkpictog";
constexpr Long VK_SHIFT = 16;
// What a text cell shows before anything filled it.
constexpr TextView Placeholder = u"Text:";
// The background picture's name in a refusal.
constexpr char16_t BackgroundName[] = u"BackGroundPicture";

// A print job id as the server's PrintList rows carry it.
bool isJobId(TextView text) {
    if (text.empty() || text.size() > 10) return false;
    for (char16_t c : text) {
        if (c < u'0' || c > u'9') return false;
    }
    return true;
}

// The coded job goes inside single quotes of the server's question.
bool isBase64(TextView text) {
    for (char16_t c : text) {
        const bool ok = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'+' ||
                        c == u'/' || c == u'=';
        if (!ok) return false;
    }
    return true;
}

bool beginsWith(TextView text, TextView prefix) { return text.substr(0, prefix.size()) == prefix; }

// The data library's query object, made through its creator by name: the
// library is loaded only when a picture is asked for.
ObjectRef newQueryObject() {
    const ObjectRef creator = com::applicationObject(u"vlkData.kefCreator");
    return com::invoke(creator, u"GetNewObject", com::VbMethod, {Variant(Long(vlkGen::OTA_DATAHIGH))}).toObject();
}

// Creates the file (never over an existing one, which is removed first, nor
// through a link) and writes the bytes, one per character.
bool writeNewFile(const Text& path, const Text& content) {
    platform::files::deleteFile(path);
    platform::files::File file;
    if (!file.open(path, platform::files::GENERIC_WRITE, 0, platform::files::CREATE_NEW)) return false;
    const std::string bytes = platform::toAnsi(content);
    size_t done = 0;
    const bool written = file.write(bytes.data(), bytes.size(), done) && done == bytes.size();
    return file.close() && written;
}

void writeIntoFile(const Text& path, const Text& content) {
    platform::files::File file;
    if (!file.open(path, platform::files::GENERIC_WRITE, 0, platform::files::TRUNCATE_EXISTING)) return;
    const std::string bytes = platform::toAnsi(content);
    size_t done = 0;
    file.write(bytes.data(), bytes.size(), done);
    file.close();
}

// Forwards the printer object's events to the documents of its editor.
class PrinterEventSink : public vlkGen::__kefPrinter {
public:
    explicit PrinterEventSink(LabelDocuments& docs) : docs_(docs) {}
    void PrePrintCell(Text& c, Long&, Long&, Long&, Long&, Text&) override { docs_.mPrinterObject_PrePrintCell(c); }
    void GetPictureBox(Text& pIdentifier, ObjectRef& bkPictureBox) override {
        bkPictureBox = docs_.mPrinterObject_GetPictureBox(pIdentifier);
    }

private:
    LabelDocuments& docs_;
};

}  // namespace

// Product pictures by identifier, oldest first; and the box loaded last
// with its identifier: the screen and the print of a label ask for the same
// picture one after the other, and it is decoded once.
struct LabelDocuments::PictureCache {
    std::deque<std::pair<Text, Text>> entries;
    Text lastKey;
    ObjectRef lastBox;

    Text find(const Text& key) const {
        for (const auto& [k, content] : entries) {
            if (k == key) return content;
        }
        return {};
    }
    void insert(const Text& key, const Text& content, Long limit) {
        for (auto it = entries.begin(); it != entries.end(); ++it) {
            if (it->first == key) {
                entries.erase(it);
                break;
            }
        }
        entries.emplace_back(key, content);
        while (!entries.empty() && Long(entries.size()) > limit) entries.pop_front();
    }
};

// Made here, where the picture cache is a complete type.
LabelDocuments::LabelDocuments(IEditorControl& editor, DocumentHost& host, DocumentView& view)
    : editor_(editor), host_(host), view_(view) {}
LabelDocuments::~LabelDocuments() = default;

std::shared_ptr<vlkGen::__kefPrinter> LabelDocuments::PrinterEvents() {
    if (!printerEvents_) printerEvents_ = std::make_shared<PrinterEventSink>(*this);
    return printerEvents_;
}

Text LabelDocuments::GetURLPicID(const Text& iAddress) {
    const size_t slash = iAddress.rfind(u'/');
    if (slash == Text::npos) return {};
    Text id = iAddress.substr(slash + 1);
    id = platform::Replace(id, u"PIC_", u"");
    return platform::Replace(id, u".png", u"");
}

namespace {

// The GS1 check digit rule: digits of a code of this length (or one less,
// which the symbol completes) whose last one checks the others.
bool gs1Code(TextView code, size_t length) {
    if (code.size() != length && code.size() != length - 1) return false;
    for (char16_t c : code) {
        if (c < u'0' || c > u'9') return false;
    }
    if (code.size() == length - 1) return true;
    int sum = 0;
    for (size_t i = 0; i + 1 < length; ++i) {
        const int digit = code[length - 2 - i] - u'0';
        sum += i % 2 == 0 ? 3 * digit : digit;
    }
    return (10 - sum % 10) % 10 == code[length - 1] - u'0';
}

}  // namespace

bool LabelDocuments::uncodableBarcode(Long& oCell, Text& oCode) {
    kefCell& cells = editor_.PageCell();
    vlkGen::kefCrypt& crypt = services_.crypt();
    for (Long n = 0; n < cells.CellCount(); ++n) {
        if (cells.TypeID(n) != idBarCode) continue;
        const Text code = cells.Value(n);
        if (code.empty()) continue;
        // The symbologies as the printer object names them; any other name
        // is drawn as an EAN-13.
        const Text kind = platform::LCase(cells.CellProperty(n, u"BCode"));
        bool codable = false;
        if (kind == u"code39") {
            codable = !crypt.encodeCODE39(code).empty();
        } else if (kind == u"code93") {
            codable = !crypt.encodeCODE93(code).empty();
        } else if (kind == u"ean8") {
            codable = gs1Code(code, 8);
        } else if (kind == u"upc12") {
            // A UPC-A, or a whole EAN-13, which the cell draws through the
            // EAN-13 encoder as it stands.
            codable = gs1Code(code, 12) || (code.size() == 13 && gs1Code(code, 13));
        } else {
            Text ean = code;
            crypt.encodeEAN13(ean);
            codable = !ean.empty();
        }
        if (codable) continue;
        oCell = n;
        oCode = code;
        return true;
    }
    return false;
}

bool LabelDocuments::hasPriceCell() {
    kefCell& cells = editor_.PageCell();
    for (Long n = 0; n < cells.CellCount(); ++n) {
        const Text words = u" " + platform::LCase(cells.Pattern(n)) + u" ";
        for (TextView price : {u" data price ", u" data ownprice ", u" data kefprice "}) {
            if (words.find(price) != Text::npos) return true;
        }
    }
    return false;
}

Long LabelDocuments::placeholderCell() {
    kefCell& cells = editor_.PageCell();
    for (Long n = 0; n < cells.CellCount(); ++n) {
        if (cells.TypeID(n) != idTxt) continue;
        const Text shown = platform::richtext::readRtf(cells.Value(n)).document.text();
        if (platform::Trim(shown) == Placeholder) return n;
    }
    return -1;
}

bool LabelDocuments::seriesWithholds() {
    const EditorState& s = editor_.State();
    if (!s.Silent) return false;
    kefCell& cells = editor_.PageCell();
    if (cells.CellCount() == 0) {
        refuse(kTextLabelEmpty);
        return true;
    }
    if (!s.UnknownProduct.empty()) {
        refuse(kTextProductUnknown, {s.UnknownProduct});
        return true;
    }
    if (const Long cell = placeholderCell(); cell >= 0) {
        refuse(kTextPlaceholder, {cells.LogicName(cell)});
        return true;
    }
    if (s.PageRec.Product.Price.raw() == 0 && hasPriceCell()) {
        refuse(kTextNoPrice);
        return true;
    }
    Long cell = -1;
    Text code;
    if (uncodableBarcode(cell, code)) {
        refuse(kTextBarcodeWithheld, {code, cells.LogicName(cell)});
        return true;
    }
    return false;
}

bool LabelDocuments::cutTextCell(Long& oCell, Text& oLine) {
    // The rich-text printer lays a cell's text out in twips at 5.67 to the
    // page unit, rounded, as wide and as high as the cell.
    const auto twips = [](Long units) { return Long(std::lround(double(std::abs(units)) * 5.67)); };
    kefCell& cells = editor_.PageCell();
    platform::richtext::TextControl& formatter = editor_.RtfFormater();
    for (Long n = 0; n < cells.CellCount(); ++n) {
        if (cells.TypeID(n) != idTxt) continue;
        formatter.setText(u"");
        editor_.TextRTF(formatter, cells.Value(n));
        const Long cut = formatter.cutPosition(twips(cells.width(n)), twips(cells.height(n)));
        if (cut < 0) continue;
        const Text text = formatter.text();
        const size_t from = std::min(size_t(cut), text.size());
        // Empty lines at the end cut nothing away.
        const Text rest = platform::Replace(platform::Replace(text.substr(from), u"\r", u" "), u"\n", u" ");
        if (platform::Trim(rest).empty()) continue;
        const size_t end = text.find_first_of(u"\r\n", from);
        oCell = n;
        oLine = platform::Trim(text.substr(from, end == Text::npos ? Text::npos : end - from));
        return true;
    }
    return false;
}

void LabelDocuments::recordMissingPictures() {
    if (!editor_.State().Silent) return;
    kefCell& cells = editor_.PageCell();
    const auto missing = [&](const Text& stored) {
        if (stored.empty() || isWebAddress(stored)) return false;
        const Text path = ReplaceDataPath(stored, false);
        return path.empty() || !services_.files().FileExist(path);
    };
    for (Long n = 0; n < cells.CellCount(); ++n) {
        if (cells.TypeID(n) != idPic || platform::LCase(cells.CellProperty(n, u"source")) != u"file") continue;
        const Text stored = cells.Value(n);
        if (missing(stored)) refuse(kTextPictureMissing, {stored, cells.LogicName(n)});
    }
    const Text background = cells.BackGroundPicture;
    if (missing(background)) refuse(kTextPictureMissing, {background, Text(BackgroundName)});
}

void LabelDocuments::refuseCutText(bool iShowBox) {
    Long cell = -1;
    Text line;
    if (cutTextCell(cell, line)) refuse(kTextTextCut, {editor_.PageCell().LogicName(cell), line}, iShowBox);
}

Text LabelDocuments::printListEntry(bool iFrames) {
    vlkGen::zofStruc& codec = services_.struc();
    kefCell& cells = editor_.PageCell();
    const PageRecord& r = editor_.State().PageRec;
    Text entry;
    const Long count = cells.CellCount();
    rec::writeField(codec, entry, u"cellCount", CStr(count));
    Long passed = 0;
    for (Long n = 0; n < count; ++n, ++passed) {
        bool visible = cells.Visible(n);
#ifdef VLK_TESTING
        if (hiddenCells.count(n) != 0) visible = false;
#endif
        if (!visible) continue;
        Text cell = cells.Cell(n, 3);
        const size_t end = platform::LCase(cell).find(u"</cellcount>");
        if (end != Text::npos) cell.erase(0, end + 12);
        Long start = 0, stop = 0;
        Text first = platform::Trim(codec.FieldName(cell, 0, start, stop));
        if (first.empty()) continue;
        start = 0;
        stop = 0;
        codec.RenameField(cell, first, u"CELL" + CStr(n), start, stop);
        // TranslateCellPath resolves only file pictures' paths.
        entry += TranslateCellPath(cell, n);
    }
    rec::writeField(codec, entry, u"cellCount", CStr(passed));
    rec::writeField(codec, entry, u"value", Text());
    rec::writeProperty(codec, entry, u"value", u"borderstyle",
                       u"offset l" + CStr(r.BorderZoneLeft) + u" t" + CStr(r.BorderZoneTop) + u" r" +
                           CStr(r.Width - r.BorderZoneRight) + u" b" + CStr(r.Height - r.BorderZoneBottom));
    if (iFrames) rec::writeProperty(codec, entry, u"value", u"devborders", u"true");
    return entry;
}

Text LabelDocuments::wrapEntry(vlkGen::kefPrinter& iPrinter, const Text& iEntry) {
    const PageRecord& r = editor_.State().PageRec;
    Text content = iEntry;
    const Text background = editor_.PageCell().BackGroundPicture;
    if (!background.empty()) {
        const Text path = ReplaceDataPath(background, false);
        Text picture;
        if (r.HasBorderZone != 0) {
            picture =
                iPrinter.CellPicture(path, r.BorderZoneRight - r.BorderZoneLeft, r.BorderZoneBottom - r.BorderZoneTop,
                                     r.BorderZoneLeft, r.BorderZoneTop, vlkGen::CPSFile, false, false, 0);
        } else {
            picture = iPrinter.CellPicture(path, r.Width, r.Height, 0, 0, vlkGen::CPSFile, true, false, 0);
        }
        content = picture + content;
    }
    Text wrapped;
    iPrinter.CellAdd(wrapped, content, 0, 0, r.Width, r.Height, {}, false, false, vlkGen::MaxNone);
    return wrapped;
}

void LabelDocuments::PrintPage(platform::Currency iScale, bool iToList, Text& ioMode, const Text& iJobWord) {
    EditorState& s = editor_.State();
    Operation op = operation(u"PrintPage");
    struct Pointer {
        DocumentView& view;
        ~Pointer() { view.MousePointer(platform::win::vbDefault); }
    } pointer{view_};
    bool frames = false;
    bool done = false;
    if (s.LoadFailed) {
        refuse(kTextLoadFailed);
        return;
    }
    bool withheld = false;
    op.step([&] { withheld = !drawingOnly_ && seriesWithholds(); });
    if (withheld || op.left()) return;
    op.step([&] {
        view_.MousePointer(platform::win::vbHourglass);
        if (iToList && !ioMode.empty() && services_.files().OnlyName(s.PageRec.TemplatePath).empty()) {
            if (!s.Silent) host_.AskMessageBox(text(3043), vlkGen::msgDefaultOkYesIgnore | vlkGen::msgInfo, text(3044));
            done = true;
        }
    });
    if (done) return;
    op.step([&] {
        if (editor_.DesignMode() && !s.Silent) {
            frames =
                host_.AskMessageBox(text(3045), vlkGen::msgYesNo | vlkGen::msgInfo, text(3703)) == vlkGen::msgResultYes;
        }
    });
    op.step([&] {
        // A price cell that would print 0 because no price was found is
        // printed, but never unseen.
        if (s.PageRec.Product.Price.raw() == 0 && hasPriceCell()) refuse(kTextPrintWithoutPrice);
    });
    op.step([&] { recordMissingPictures(); });
    op.step([&] {
        // A code its barcode cannot carry is drawn without bars, as before,
        // but told once for each print or export (never on a repaint).
        Long cell = -1;
        Text code;
        if (uncodableBarcode(cell, code)) {
            refuse(kTextBarcodeUncodable, {code, editor_.PageCell().LogicName(cell)});
        }
    });
    op.step([&] {
        // Text that does not fit its cell is cut at a whole line; a print
        // (not the preview's or the export's drawing) says so in a box.
        refuseCutText(!editor_.PrinterObject()->LentContext());
    });
    Text entry;
    op.step([&] { entry = printListEntry(frames); });
    if (op.left()) return;
    const std::shared_ptr<vlkGen::kefPrinter> printer = editor_.PrinterObject();
    if (iToList) {
        op.step([&] { printToList(ioMode, iJobWord, entry, *printer); });
    } else {
        op.step([&] { printDirect(iScale, iJobWord, entry, frames); });
    }
}

void LabelDocuments::printToList(Text& ioMode, const Text& iJobWord, Text iEntry, vlkGen::kefPrinter& iPrinter) {
    EditorState& s = editor_.State();
    vlkGen::zofStruc& codec = services_.struc();
    vlkGen::kefUserInteraction& ui = services_.userInteraction();
    Text wrapped = wrapEntry(iPrinter, iEntry);
    rec::writeField(codec, wrapped, u"LableID", CStr(s.PageRec.LabelID));

    if (ioMode == u"updprintjob") {
        // The server runs this question as SQL: only a plain job number and
        // the coded record, which holds no quote, ever reach it.
        if (!isJobId(iJobWord)) return;
        services_.crypt().CompressString(wrapped, vlkGen::deflate, vlkGen::base64);
        if (!isBase64(wrapped)) return;
        serverCall(u"sql UPDATE PrintList SET PrintJob = '" + wrapped +
                   u"', Destination = 'BrindletUpdated' WHERE PrintJobID = " + iJobWord);
        return;
    }

    const std::shared_ptr<IPrintList> list = editor_.PrintList();
    if (!list) return;
    const Text caption = host_.privSenderObjectLanguageTranslateString(s.PageRec.Caption, u"vlklngde");
    Text docName = PrintJobName;
    const Text definition = iPrinter.PrinterDefinitionStrcture(u"<default>", false, &docName, false);
    Text jobWord = iJobWord;
    Text result =
        list->Add(wrapped, caption, definition, 0, 1, services_.files().OnlyName(s.PageRec.TemplatePath), jobWord);
    if (ioMode != u"print") {
        ioMode = result;
        return;
    }
    const Text error = rec::field(codec, result, u"error");
    if (!error.empty()) {
        if (!s.Silent) host_.AskMessageBox(text(3046), vlkGen::msgWarning, text(3047));
        if (ui.KeyPressed(VK_SHIFT)) host_.AskMessageBox(error, vlkGen::msgInfo, text(3048));
    } else {
        Long count = 0;
        list->Count(0, count);
        if (!s.Silent) {
            platform::VArray values(platform::VarType::Variant, {{0, 1}});
            values[0] = Variant(count);
            const Text question = GenGlobal()->sprintf(text(3049), values);
            if (host_.AskMessageBox(question, vlkGen::msgQuestion | vlkGen::msgYesNo | vlkGen::msgDefaultRetryNo,
                                    text(3050)) == vlkGen::msgResultYes) {
                ObjectRef none;
                editor_.Action(u"printlist", none, {});
            }
        }
    }
    ioMode = error;
}

void LabelDocuments::printDirect(platform::Currency iScale, const Text& iJobWord, const Text& iEntry, bool iFrames) {
    EditorState& s = editor_.State();
    const PageRecord& r = s.PageRec;
    const std::shared_ptr<vlkGen::kefPrinter> printer = editor_.PrinterObject();
    Text docName = PrintJobName;
    Text chosen;
    bool reopened = false;
    if (iJobWord != NoDialogWord) {
        const Text standard = printer->PrinterDefinitionStrcture(u"<default>", false, &docName, false);
        // On the PDF printer, which makes any sheet, the label's own size is
        // the sheet the dialog starts on and offers for every printer, rather
        // than a sheet with the label in its corner; a real printer starts on
        // its own sheet, as it may take no size of the label's.
        const Text device = platform::print::GetProfileString(u"windows", u"device", Text());
        const bool pdf = platform::equalsNoCase(TextView(device).substr(0, device.find(u',')),
                                                platform::print::pdfPrinterSettings().name);
        chosen = pdf ? vlkGen::kefPrinter::PagePaperDefinition(standard, r.Width, r.Height) : standard;
        Long dc = 0, mode = vlkGen::PrinterSetup;
        platform::Integer minPage = 0, maxPage = 0, fromPage = 0, toPage = 0;
        if (services_.userInteraction().DialogPrinter(editor_.hWnd(), dc, mode, minPage, maxPage, fromPage, toPage,
                                                      chosen)) {
            return;
        }
        // The job goes to the printer and settings the user chose; a lent
        // context (the preview's) is never opened over.
        if (chosen != standard && !printer->LentContext()) {
            docName = PrintJobName;
            printer->PrinterOpen(u"<default>", false, &docName, false, chosen);
            reopened = true;
        }
    }
    struct Restore {
        vlkGen::kefPrinter& printer;
        bool active;
        ~Restore() {
            if (!active) return;
            try {
                Text name = PrintJobName;
                printer.PrinterOpen(u"<default>", false, &name, false);
            } catch (...) {
            }
        }
    } restore{*printer, reopened};
    if (printer->myHDC == 0) {
        if (!s.Silent) {
            host_.AskMessageBox(text(3051), vlkGen::msgDefaultOkYesIgnore | vlkGen::msgCritical, text(3052));
        }
        return;
    }
    printer->CellSource.clear();
    printer->ScaleFactor(iScale);
    const Text wrapped = wrapEntry(*printer, iEntry);
    printer->DevCellBorders = iFrames;
#ifdef VLK_TESTING
    if (recordPrinted) recordPrinted(wrapped);
#endif
    // A lent context (the preview's box, the export's bitmap) is no
    // printer's: it takes the page without a print job around it.
    const bool job = !printer->LentContext();
    if (job) printer->StartDocument(u"Label-Document");
    bool noReplace = false;
    printer->PrintCell(wrapped, 0, 0, r.Width, r.Height, nullptr, false, true, nullptr, &noReplace, nullptr, nullptr,
                       vlkGen::ToDevice, nullptr, false);
    if (job) printer->EndDocument();
}

void LabelDocuments::mPrinterObject_PrePrintCell(Text& ioCellText) {
    Operation op = operation(u"mPrinterObject_PrePrintCell");
    op.step([&] {
        if (!services_.generic().IsPath(ioCellText)) return;
        if (services_.files().FileExist(ioCellText)) return;
        ioCellText = ReplaceDataPath(ioCellText, false);
    });
}

bool LabelDocuments::isPictogramAddress(const Text& iAddress) {
    const Text host = editor_.State().PictogramHost();
    return !host.empty() && platform::LCase(iAddress).find(platform::LCase(host + u"/pictograms")) != Text::npos;
}

Text LabelDocuments::pictogramFile(const Text& iAddress, const Text& iLogin) {
    vlkGen::IkefFiles& files = services_.files();
    const Text id = GetURLPicID(iAddress);
    Text file = files.PathName(files.SystemTempDirectory(), Text(PictogramPrefix) + id);
    if (!files.FileExist(file)) {
        com::invoke(newQueryObject(), u"GetPictogramFromHD", com::VbMethod,
                    {Variant(id), Variant(Text(u"1")), Variant(iLogin)});
    }
    return file;
}

Text LabelDocuments::addressDigest(const Text& iAddress) {
    return platform::Replace(services_.crypt().CreateHashCode(iAddress, vlkGen::CALG_MD5, true), u"/", u"_");
}

Text LabelDocuments::fetchWebPicture(const Text& iAddress, const Text& iFile) {
    if (!isWebAddress(iAddress)) return {};
    vlk::data::vlkHTTP http;
    const Text body = http.HTTPGET(iAddress);
    services_.files().Makedir(services_.files().SystemTempDirectory());
    return writeNewFile(iFile, body) ? iFile : Text();
}

Text LabelDocuments::webPictureFile(const Text& iAddress, bool& oKeep) {
    if (isPictogramAddress(iAddress)) {
        oKeep = true;
        return pictogramFile(iAddress, library().login);
    }
    // The name is the address's digest: no part of the address ever
    // reaches the file system.
    const Text name = addressDigest(iAddress);
    if (name.empty()) return {};
    vlkGen::IkefFiles& files = services_.files();
    return fetchWebPicture(iAddress, files.PathName(files.SystemTempDirectory(), name));
}

ObjectRef LabelDocuments::mPrinterObject_GetPictureBox(const Text& iIdentifier) {
    Operation op = operation(u"mPrinterObject_GetPictureBox");
    ObjectRef box;
    Text cached, file;
    bool keep = false;
    const bool web = beginsWith(iIdentifier, u"http:") || beginsWith(iIdentifier, u"https:");
    op.step([&] {
        if (!pictureCache_) pictureCache_ = std::make_unique<PictureCache>();
        if (!web && pictureCache_->lastBox && pictureCache_->lastKey == iIdentifier) {
            box = pictureCache_->lastBox;
            return;
        }
        cached = pictureCache_->find(iIdentifier);
    });
    if (box) return box;
    op.step([&] {
        if (web) {
            file = webPictureFile(iIdentifier, keep);
        } else if (cached.empty()) {
            file = com::invoke(
                       newQueryObject(), u"GetPictureFromHD", com::VbMethod,
                       {Variant(iIdentifier), Variant(Text(u"1")), Variant(library().login), Variant(Text(u"fast"))})
                       .toText();
            if (file.empty()) return;
            const Text content = services_.files().StringFile(file);
            try {
                Long limit =
                    GenRegistry()->ValueLong(CacheCountSetting, 0, CellEdKey, vlk::VLKREGISTRYWRITEBACK::DontWrite);
                if (limit == 0) {
                    GenRegistry()->LetValueLong(CacheCountSetting, 0, CellEdKey, vlk::VLKREGISTRYWRITEBACK::DontWrite,
                                                vlk::VLKREGISTRYMAINKEYS::Std, nullptr, DefaultCacheCount);
                    limit = DefaultCacheCount;
                }
                pictureCache_->insert(iIdentifier, content, limit);
            } catch (...) {
            }
        } else {
            file = services_.files().SystemTempFile(u"vlk");
            writeIntoFile(file, cached);
        }
    });
    op.step([&] {
        if (file.empty()) return;
        auto picture = platform::forms::PictureBox::Create(0, 0, 0, 1, 1, false);
        picture->AutoSize(true);
        if (services_.generic().LoadPictureBox(file, picture, false, true)) box = picture;
        if (!web && box && pictureCache_) {
            pictureCache_->lastKey = iIdentifier;
            pictureCache_->lastBox = box;
        }
    });
    if (!keep && !file.empty()) platform::files::deleteFile(file);
    return box;
}

}  // namespace vlkCellEd
