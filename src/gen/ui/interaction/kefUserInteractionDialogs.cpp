// kefUserInteraction's common dialogs: file and folder through the file
// services, and the print, font and colour dialogs of the window core.
#include <charconv>
#include <cmath>

#include "platform/base/conversion/Conversions.h"
#include "platform/base/errors/Error.h"
#include "platform/base/text/Strings.h"
#include "platform/gdi/Gdi.h"
#include "platform/print/DevMode.h"
#include "platform/settings/Registry.h"
#include "platform/win/dialogs/CommonDialogs.h"
#include "src/gen/core/modGeneric.h"
#include "src/gen/ports/SharedObjects.h"
#include "src/gen/printing/modules/Coordinates.h"
#include "src/gen/printing/modules/PrinterDefinition.h"
#include "src/gen/struc/StrucText.h"
#include "src/gen/ui/LateBound.h"
#include "src/gen/values/NulTerminated.h"
#include "vlkGen/kefFiles.h"
#include "vlkGen/kefRegistry.h"
#include "vlkGen/kefUserInteraction.h"
#include "vlkGen/zofStruc.h"

namespace vlkGen {

namespace win = platform::win;
namespace print = platform::print;
using platform::Bytes;
using platform::TextView;

namespace {

constexpr size_t PublicSize = print::DEVMODE_PUBLIC_SIZE;
constexpr size_t CustomColors = 16;
constexpr TextView SavedColorsValue = u"SavedColors";
constexpr TextView SavedColorsKey = u"kefGen";
// A fresh machine's custom colours: all grey.
constexpr platform::Long FreshCustomColor = static_cast<platform::Long>(0x80808080u);

// Records go through the library's shared record object with its own
// coding and protection, as the printer object writes them.
std::shared_ptr<zofStruc> recordObject() { return shared().Struc ? shared().Struc : std::make_shared<zofStruc>(); }

void writeRecordField(zofStruc& records, Text& record, TextView field, const Text& value) {
    Text name(field);
    Long start = 0, end = 0, crypt = -1, code = -1;
    records.WriteField(record, name, value, start, end, crypt, code);
}

Text recordField(const Text& record, TextView field) {
    return detail::ReadField(detail::CodecSettings{}, record, field);
}

// The settings block a record carries, without the one zero byte more its
// buffer has; nothing when the block is missing or lacks part of the
// public part, so a short block never reaches the dialog.
std::optional<Bytes> storedBlock(const Text& record) {
    std::optional<Bytes> stored = detail::RecordDevMode(record);
    if (stored && stored->size() > PublicSize && stored->back() == 0) stored->pop_back();
    return stored;
}

Text hexColor(uint32_t value) {
    const Text digits = platform::Hex(static_cast<Long>(value));
    return Text(8 - digits.size(), u'0') + digits;
}

// Eight hexadecimal digits per colour; what a group does not hold as
// digits counts as nothing behind its last digit, as the value reader
// of the classic code took it.
std::array<win::COLORREF, CustomColors> readSavedColors(const Text& saved) {
    std::array<win::COLORREF, CustomColors> colors{};
    if (saved.empty()) {
        colors.fill(static_cast<win::COLORREF>(FreshCustomColor));
        return colors;
    }
    const std::string text = platform::toUtf8(saved);
    for (size_t i = 0; i < CustomColors; ++i) {
        const size_t at = i * 8;
        if (at >= text.size()) break;
        const char* first = text.data() + at;
        const char* last = first + std::min<size_t>(8, text.size() - at);
        uint32_t value = 0;
        std::from_chars(first, last, value, 16);
        colors[i] = value;
    }
    return colors;
}

Long argLong(Args args, size_t i, Long fallback = 0) {
    return i < args.size() && !args[i].isMissing() ? args[i].toLong() : fallback;
}
Integer argInteger(Args args, size_t i) { return i < args.size() && !args[i].isMissing() ? args[i].toInteger() : 0; }
Text argText(Args args, size_t i) { return i < args.size() && !args[i].isMissing() ? args[i].toText() : Text(); }
template <class T>
void giveBack(Args args, size_t i, T value) {
    if (i < args.size() && !args[i].isMissing()) args[i] = Variant(value);
}

using FileDialog = Text (kefUserInteraction::*)(Long, Long&, const Text&, const Text&, const Text&, const Text&,
                                                Integer&, Long&);

// The open and the save dialog take the same arguments and give back the
// same three of them.
Variant lateFileDialog(kefUserInteraction& ui, FileDialog dialog, Args args) {
    Long error = argLong(args, 1);
    Integer index = argInteger(args, 6);
    Long flags = argLong(args, 7);
    Text path = (ui.*dialog)(argLong(args, 0), error, argText(args, 2), argText(args, 3), argText(args, 4),
                             argText(args, 5), index, flags);
    giveBack(args, 1, error);
    giveBack(args, 6, index);
    giveBack(args, 7, flags);
    return Variant(path);
}

}  // namespace

Text kefUserInteraction::DialogOpen(Long phWndOwner, Long& pFError, const Text& pFilter, const Text& pIDir,
                                    const Text& pFileMask, const Text& pTitle, Integer& pIndex, Long& pofnFlags) {
    return FilesOrNew()->DialogOpen(phWndOwner, pFError, pFilter, pIDir, pFileMask, pTitle, pIndex, pofnFlags);
}

Text kefUserInteraction::DialogSave(Long phWndOwner, Long& pFError, const Text& pFilter, const Text& pIDir,
                                    const Text& pFileMask, const Text& pTitle, Integer& pIndex, Long& pofnFlags) {
    return FilesOrNew()->DialogSave(phWndOwner, pFError, pFilter, pIDir, pFileMask, pTitle, pIndex, pofnFlags);
}

Text kefUserInteraction::DialogSelectFolder95(Long phWndOwner, Long pStartFolderID, const Text& pTitle) {
    return FilesOrNew()->DialogBrowseForFolder(pTitle, BIF_RETURNONLYFSDIRS, pStartFolderID, phWndOwner, Text());
}

bool kefUserInteraction::DialogPrinter(Long phWndOwner, Long& phDC, Long& pMode, Integer& pMinLBoundPrintRange,
                                       Integer& pMaxUBoundPrintRange, Integer& pLBoundPrintRange,
                                       Integer& pUBoundPrintRange, Text& pbkPrtDevStruc) {
    win::PRINTDLG pd;
    pd.hwndOwner = static_cast<win::HWND>(phWndOwner);
    pd.Flags = win::PD_USEDEVMODECOPIESANDCOLLATE | win::PD_HIDEPRINTTOFILE;
    if (pMode == PrinterSetup) pd.Flags |= win::PD_PRINTSETUP;
    if (pMode == PrintWithoutSelection) pd.Flags |= win::PD_NOSELECTION;
    if (pLBoundPrintRange >= pMinLBoundPrintRange && pMaxUBoundPrintRange > 1 &&
        pUBoundPrintRange <= pMaxUBoundPrintRange)
        pd.Flags |= win::PD_PAGENUMS;
    if (pMinLBoundPrintRange == pMaxUBoundPrintRange) pd.Flags |= win::PD_NOPAGENUMS;
    pd.nFromPage = static_cast<win::WORD>(pLBoundPrintRange);
    pd.nToPage = static_cast<win::WORD>(pUBoundPrintRange);
    pd.nMinPage = static_cast<win::WORD>(pMinLBoundPrintRange);
    pd.nMaxPage = static_cast<win::WORD>(pMaxUBoundPrintRange);
    pd.nCopies = 1;

    if (!pbkPrtDevStruc.empty()) {
        if (std::optional<Bytes> block = storedBlock(pbkPrtDevStruc)) {
            pd.hDevMode = std::move(*block);
            Text field = u"PrinterName";
            if (detail::FieldExists(pbkPrtDevStruc, field)) {
                pd.hDevNames = win::encodeDevNames({recordField(pbkPrtDevStruc, u"DriverName"),
                                                    recordField(pbkPrtDevStruc, u"PrinterName"),
                                                    recordField(pbkPrtDevStruc, u"OutputName"), 0});
            }
        }
    }
    if (!win::PrintDlg(pd)) return true;

    const bool bypass = gen().BypassPrintFix;
    std::optional<win::DEVNAMES> names;
    if (!bypass) names = win::decodeDevNames(pd.hDevNames);
    phDC = detail::LongFromDc(pd.hDC);
    pMode = (pd.Flags & win::PD_SELECTION) ? 1 : 0;
    if (pd.Flags & win::PD_PAGENUMS) {
        pLBoundPrintRange = static_cast<Integer>(pd.nFromPage);
        pUBoundPrintRange = static_cast<Integer>(pd.nToPage);
    } else {
        pLBoundPrintRange = pMinLBoundPrintRange;
        pUBoundPrintRange = pMaxUBoundPrintRange;
    }
    // The whole block, the driver's part included, and the one zero byte
    // every stored buffer has, so the driver's own choices survive.
    Bytes buffer = std::move(pd.hDevMode);
    buffer.push_back(0);
    std::shared_ptr<zofStruc> records = recordObject();
    writeRecordField(*records, pbkPrtDevStruc, u"DEVMODE", detail::EncodeDevModeField(buffer));
    if (!bypass) {
        const win::DEVNAMES chosen = names.value_or(win::DEVNAMES{});
        writeRecordField(*records, pbkPrtDevStruc, u"DriverName", chosen.driver);
        writeRecordField(*records, pbkPrtDevStruc, u"PrinterName", chosen.device);
        writeRecordField(*records, pbkPrtDevStruc, u"OutputName", chosen.output);
    }
    return false;
}

bool kefUserInteraction::DialogFont(const platform::ObjectRef& pOwner, Text& pFont, Long& pSize, Text& pStyle,
                                    Long& pColor, Long pFlags) {
    const Long ownerDc = detail::getMember(pOwner, u"HDC").toLong();
    const Long ownerWindow = detail::getMember(pOwner, u"hWnd").toLong();
    const auto dc = platform::gdi::dcFromHandle(ownerDc);
    const int64_t dpi = platform::gdi::GetDeviceCaps(dc, platform::gdi::LOGPIXELSY);
    platform::gdi::LOGFONT lf;
    // Rounded both ways (halves to even), so a size the user confirms
    // unchanged comes back as it went in: truncating turned 10 points at
    // 96 dpi into 13 pixels and those into 9 points.
    lf.lfHeight = -platform::CLng(static_cast<double>(dpi) * pSize / 72.0);
    // Regular is normal weight, not light.
    lf.lfWeight = pStyle.find(u'b') != Text::npos ? platform::gdi::FW_BOLD : platform::gdi::FW_NORMAL;
    lf.lfItalic = pStyle.find(u'i') != Text::npos;
    lf.lfStrikeOut = pStyle.find(u's') != Text::npos;
    lf.lfUnderline = pStyle.find(u'u') != Text::npos;
    // The face-name field holds 31 ANSI characters and its terminator.
    lf.lfFaceName = TrimAtNul(platform::fromAnsiBytes(platform::toAnsiBytes(platform::Left(pFont, 31))));

    win::CHOOSEFONT cf;
    cf.hwndOwner = static_cast<win::HWND>(ownerWindow);
    cf.hDC = dc;
    cf.lpLogFont = &lf;
    cf.Flags = static_cast<win::DWORD>(pFlags);
    cf.rgbColors = static_cast<win::COLORREF>(pColor);
    cf.nFontType = win::SCREEN_FONTTYPE;
    if (!win::ChooseFont(cf)) return false;

    if (dpi == 0) platform::raise(platform::err::DivisionByZero);
    pSize = platform::CLng(std::abs(static_cast<double>(lf.lfHeight) * 72.0 / static_cast<double>(dpi)));
    pFont = TrimAtNul(lf.lfFaceName);
    Text style;
    if (lf.lfWeight >= platform::gdi::FW_MEDIUM) style += u'b';
    if (lf.lfItalic) style += u'i';
    if (lf.lfStrikeOut) style += u's';
    if (lf.lfUnderline) style += u'u';
    pStyle = style;
    pColor = static_cast<Long>(cf.rgbColors);
    return true;
}

bool kefUserInteraction::DialogColor(Long phWndOwner, Long& CurrColor) {
    std::shared_ptr<kefRegistry> settings = RegistryOrNew();
    std::array<win::COLORREF, CustomColors> custom =
        readSavedColors(settings->GetMyValue(Text(SavedColorsValue), Text(SavedColorsKey)));
    win::CHOOSECOLOR cc;
    cc.hwndOwner = static_cast<win::HWND>(phWndOwner);
    cc.rgbResult = static_cast<win::COLORREF>(CurrColor);
    cc.lpCustColors = custom.data();
    cc.Flags = win::CC_RGBINIT | win::CC_FULLOPEN;
    if (!win::ChooseColor(cc)) return false;
    Text saved;
    for (win::COLORREF c : custom) saved += hexColor(c);
    // Silent: a machine key this user may not write keeps the old colours.
    settings->SetMyValue(Text(SavedColorsValue), saved, platform::settings::REG_SZ, Text(SavedColorsKey), false);
    CurrColor = static_cast<Long>(cc.rgbResult);
    return true;
}

Variant kefUserInteraction::DialogOpen(Args args) {
    return lateFileDialog(*this, &kefUserInteraction::DialogOpen, args);
}

Variant kefUserInteraction::DialogSave(Args args) {
    return lateFileDialog(*this, &kefUserInteraction::DialogSave, args);
}

Variant kefUserInteraction::DialogSelectFolder95(Args args) {
    if (args.size() < 2) platform::raise(platform::err::ArgumentNotOptional);
    return Variant(DialogSelectFolder95(args[0].toLong(), args[1].toLong(), argText(args, 2)));
}

Variant kefUserInteraction::DialogPrinter(Args args) {
    if (args.empty()) platform::raise(platform::err::ArgumentNotOptional);
    Long dc = argLong(args, 1);
    Long mode = argLong(args, 2, PrintWithoutSelection);
    Integer minPage = argInteger(args, 3), maxPage = argInteger(args, 4);
    Integer from = argInteger(args, 5), to = argInteger(args, 6);
    Text record = argText(args, 7);
    const bool cancelled = DialogPrinter(args[0].toLong(), dc, mode, minPage, maxPage, from, to, record);
    giveBack(args, 1, dc);
    giveBack(args, 2, mode);
    giveBack(args, 5, from);
    giveBack(args, 6, to);
    giveBack(args, 7, record);
    return Variant(cancelled);
}

Variant kefUserInteraction::DialogFont(Args args) {
    if (args.size() < 5) platform::raise(platform::err::ArgumentNotOptional);
    Text font = args[1].toText();
    Long size = args[2].toLong();
    Text style = args[3].toText();
    Long color = args[4].toLong();
    const bool confirmed = DialogFont(args[0].toObject(), font, size, style, color, argLong(args, 5, DefaultFontDialogFlags));
    args[1] = Variant(font);
    args[2] = Variant(size);
    args[3] = Variant(style);
    args[4] = Variant(color);
    return Variant(confirmed);
}

Variant kefUserInteraction::DialogColor(Args args) {
    if (args.size() < 2) platform::raise(platform::err::ArgumentNotOptional);
    Long color = args[1].toLong();
    const bool confirmed = DialogColor(args[0].toLong(), color);
    args[1] = Variant(color);
    return Variant(confirmed);
}

}  // namespace vlkGen
