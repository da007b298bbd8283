#pragma once
// OTA_PRT: label rendering and printing. Builds cell records and renders a
// tree of them in tenths of a millimetre onto any device context.
#include <memory>
#include <optional>
#include <vector>

#include "platform/base/values/Values.h"
#include "platform/com/Events.h"
#include "platform/gdi/Types.h"
#include "vlkGen/Api.h"

namespace vlkGen {

struct PrinterEngine;

enum kefBarCodeType : Long { EAN13 = 1, EAN8 = 2, UPC12 = 3, Code39 = 4, Code93 = 5 };
enum BarScaleModes : Long { Multiplier = 0, mmWidth = 1 };
enum CellPictureSources : Long { CPSFile = 0, CPSEvent = 1 };
enum CellAlignment : Long {
    caDefault = 0,
    hcaDefault = 0,
    vcaDefault = 0,
    hcaLeft = 1,
    hcaRight = 2,
    hcaCenter = 3,
    hcaMask = 3,
    vcaTop = 4,
    vcaBottom = 8,
    vcaCenter = 12,
    vcaMask = 12
};
enum Style1 : Long { none = 0, light = 1, medium = 2, heavy = 3 };
enum Style2 : Long { SOLID = 0, DASH = 1, DOT = 2 };
enum OddEven : Long { Odd = 0, even = 1 };
enum CellVariables : Long { PageNumber = 0, RowNumber = 1, UserDefined = 2 };
enum MaximizedBorder : Long { MaxNone = 0, MaxX = 1, MaxY = 2, MaxBoth = 3 };
enum PrintModes : Long { ToDevice = 0, toString = 1, ToNirwana = 2 };
enum CooCenterModes : Long { ToPage = 0, ToPrintableArea = 1, ToCoordinates = 2 };

// Events of kefPrinter, raised inside PrintCell (and the picture drawer)
// before the call goes on; by-reference arguments carry a handler's answer.
class VLKGEN_API __kefPrinter {
public:
    virtual ~__kefPrinter() = default;
    virtual void PleaseTerminate() {}
    // For a cell handed a repetition, before it is drawn: the handler may
    // change the cell's text, or stop the repetition.
    virtual void GetRepeaterData(Text& /*pbkData*/, bool& /*bkStop*/, const Text& /*pRepeater*/,
                                 std::vector<Long>& /*pRowIndices*/) {}
    virtual void GetPictureBox(Text& /*pIdentifier*/, ObjectRef& /*bkPictureBox*/) {}
    // Before a sub-cell (each repetition) and before each page step. The stop
    // flag is one per PrintCell call: it starts false and keeps what the
    // previous handler left.
    virtual void TestRepeater(const Text& /*pData*/, bool& /*bkStop*/, const Text& /*pRepeater*/,
                              std::vector<Long>& /*pRowIndices*/) {}
    virtual void ProgressPage(bool& /*pCancle*/, const Text& /*pPageNumber*/) {}
    virtual void ProgressCell(bool& /*pCancle*/, const Text& /*pPageNumber*/, Long /*pCellNumber*/,
                              const Text& /*pCellName*/) {}
    // Before a cell is drawn: the text drawn, the corners its sub-cells are
    // placed in (device units) and the repetition text may be changed.
    virtual void PrePrintCell(Text& /*c*/, Long& /*x1*/, Long& /*y1*/, Long& /*x2*/, Long& /*y2*/,
                              Text& /*pRepeater*/) {}
};

class VLKGEN_API kefPrinter : public platform::com::Object {
public:
    static constexpr platform::TextView ClassName = u"kefPrinter";

    kefPrinter();
    ~kefPrinter() override;

    // Cancels the job running on myHDC.
    void AbortDocument();
    // The area the last picture or effect-text cell covered, tenths of a
    // millimetre.
    platform::gdi::RECT LastEffectivePrintRect() const;
    // Moves the rectangle (tenths of a millimetre) to the middle of the
    // page, of the printable area or of (x1, y1)-(x2, y2), keeping its size.
    void CenterCoordinates(Long& bkLeft, Long& bkTop, Long& bkRight, Long& bkBottom, Long pMode = ToPage,
                           Long x1 = 0, Long y1 = 0, Long x2 = 0, Long y2 = 0);
    // The physical page of myHDC, tenths of a millimetre.
    void GETPageSize(Long& bkDX, Long& bkDY);
    // The unprintable margins of myHDC, tenths of a millimetre.
    void GETPageMargins(Long& bkLeft, Long& bkTop, Long& bkRight, Long& bkBottom);
    // Printer definition records. The open printer, when there is one, is
    // the printer described, whatever the name says; "<default>" is the
    // default printer. pLetUserSelect has no effect: no driver dialog is
    // shown. A job name "Label-Pro - PrintJob" comes back as "Brindlet".
    Text PrinterDefinitionStrcture(const Text& pPrinterName = u"<default>", bool pLetUserSelect = false,
                                   Text* pDocDisplayName = nullptr, bool pLandScape = false);
    // The public part (156 bytes) of the printer's settings block into the
    // first bytes of pPRTDevMode, which grows to hold them; nothing without
    // a printer.
    void CopyPrinterDefinition(platform::Bytes& pPRTDevMode, const Text& pPrinterName = u"<default>",
                               bool pLetUserSelect = false, Text* pDocDisplayName = nullptr,
                               bool pLandScape = false);
    // The same from a record; nothing when it carries no whole block.
    void CopyPrinterDefinitionStructure(platform::Bytes& pPRTDevMode, const Text& pPrtDevStruc);
    // The record with its settings block asking for a sheet of the page's
    // own size (tenths of a millimetre, width across, upright): the print
    // dialog starts on that sheet and offers it whatever printer is chosen.
    // A record without a whole block, or a size a block cannot hold, comes
    // back as it was.
    static Text PagePaperDefinition(const Text& pPrtDevStruc, Long pWidth, Long pHeight);
    // Prepares a rich-text control (anything with a window handle, hWnd) to
    // be formatted into a context: lines as wide as x1 to x2 (tenths of a
    // millimetre), single spacing. A phDC of 0 (or none) takes myHDC and
    // comes back; without a control or a context nothing happens.
    void SetUpRTF(ObjectRef& pRTF, Long& x1, Long& y1, Long& x2, Long& y2, Long* phDC = nullptr);

    // Builders: each returns a new cell record of its type. Enumerated
    // arguments are Long, as a value outside the enumeration writes its own
    // text (or none).
    Text CellBarCode(const Text& pText, Long Code = EAN13, Long pFontSpacePercentageY = -1);
    Text CellPicture(const Text& pName, Long dX = -1, Long dY = -1, Long x1 = 0, Long y1 = 0,
                     Long pSource = CPSEvent, bool pStretch = true, bool pFixRatio = true,
                     Long pAlignment = caDefault);
    Text CellRectangle(Long dX = -1, Long dY = -1, Long x1 = 0, Long y1 = 0, Long pRounded = none);
    Text CellLine(Long pColor = 0, Long pThickness = light, Long pStyle = SOLID, Long x1 = 0, Long y1 = 0,
                  Long x2 = -1, Long y2 = -1);
    // An empty font name and a size of 0 take StdFontName and StdFontSize,
    // which come back to the caller's variables.
    Text CellText(const Text& pText, bool pCenter = false, bool pWordWrap = false, Text* pFontName = nullptr,
                  Long* pFontSize = nullptr, Long pInsert = 0, bool pBold = false);
    Text CellTextRTF(const Text& pText);
    Text CellGrid(Long pRows, Long pCols, bool pFullBorder, bool pLeft = false, bool pRight = false,
                  bool pTop = false, bool pBottom = false, std::optional<Long> pShade = std::nullopt);
    Text CellVariable(Long pType, bool pCenter = false, bool pWordWrap = false,
                      const Text& pFontName = u"Times New Roman", Long pFontSize = 9, Long pInsert = 0);
    // An empty font name takes StdFontName, which comes back to the caller.
    Text CellTextOutline(const Text& pText, Text* pFontName = nullptr, Long pFontSize = 0, float pAngle = 0,
                         bool pOutlined = false, Long pOutlineColor = 0, bool pFilled = true, Long pFillColor = 0,
                         bool pBold = false, bool pItalic = false, bool pStrikethrough = false,
                         bool pUnderline = false, Long pWeight = 0, bool pOutlineBehind = false,
                         Long pPenWidth = 1, bool iShadow = false, Long iShadowColor = 0,
                         Long iShadowOutlineColor = 0, Long iShadowDX = 7, Long iShadowDY = -7);
    // Nests pCell into pMainStr as its next sub-cell, placed relative to the
    // parent's top-left corner (tenths of a millimetre); returns the entry's
    // name. A repetition text with a double quote or ">" raises 5.
    Text CellAdd(Text& pMainStr, const Text& pCell, Long pX1, Long pY1, Long pX2, Long pY2,
                 const Text& pRepeater = {}, bool pBorder = false, bool pNoReplace = false,
                 Long MaxBorder = MaxNone);
    // Right of (below) the last sub-cell; a size of 0 (or none) takes that
    // sub-cell's and comes back to the caller.
    Text CellAddX(Text& pMainStr, const Text& pCell, Long* pDX = nullptr, Long* pDY = nullptr,
                  const Text& pRepeater = {}, bool pBorder = false, bool pNoReplace = false);
    Text CellAddY(Text& pMainStr, const Text& pCell, Long* pDY = nullptr, Long* pDX = nullptr,
                  const Text& pRepeater = {}, bool pBorder = false, bool pNoReplace = false);
    // How far the direct sub-cells reach to the right (down), repetitions
    // included; 13 for an edge or count that is not a number.
    Long CellWidth(const Text& pCellStruc);
    Long CellHeight(const Text& pCellStruc);

    // Forgets the other context; the context stays the caller's.
    void OtherDCClose();
    // True while myHDC is a context lent with OtherDCOpen, not one that
    // PrinterOpen made: opening a printer over it would take it away.
    bool LentContext() const;
    // Draws on another context than a printer's from now on.
    bool OtherDCOpen(Long pDC);
    // Ends a running job, then lets the printer go. A job that fails to end
    // raises 482 after everything is released.
    void PrinterClose();
    // Extent of the text in the font selected into the context, device
    // units. A pDC of 0 (or none) takes myHDC and comes back; without either
    // the answer is 0. The height counts one more line for every CR LF
    // when pCrLf is set.
    Long GetTextWidth(const Text& pText, Long* pDC = nullptr);
    Long GetTextHeight(const Text& pText, Long* pDC = nullptr, bool pCrLf = false);
    // Draws a barcode with its text below it into the area. EAN-13 and
    // UPC-A replace pText by the 13 digits with the check digit. pQuietX
    // (default 0.1 of the width) and pBottomBorder (the text band, default
    // -1: a fifth of the height) come back as used; pScaleMode and
    // pPrintText have no effect. 0 "I was not able to determine the DC..."
    // without a context.
    void PrintCode(Text& pText, Long pType, Long pScaleMode = mmWidth, Long pDX = -1, Long pDY = -1, Long x1 = 0,
                   Long y1 = 0, float* pQuietX = nullptr, bool pBorder = false, Long* pDC = nullptr,
                   bool pExternal = true, Long pTopBorder = 0, Long* pBottomBorder = nullptr,
                   bool pPrintText = false);
    // Ends the page and hands the job to the printer; 482 with the
    // spooler's words when it fails. Nothing without a running job.
    void EndDocument();
    // Opens a printer (the default one for "<default>" or an empty name)
    // with the settings of a printer definition record, or the printer's
    // defaults in the orientation asked for, and makes myHDC. A printer
    // still open is closed first. False, with nothing open, on any failure.
    bool PrinterOpen(const Text& pPrinterName = u"<default>", bool pLetUserSelect = false,
                     Text* pDocDisplayName = nullptr, bool pLandScape = false, const Text& pPrtDevStruc = {});
    // Ends the page and starts the next; 482 when the spooler fails.
    void PageBreak();
    // Renders a cell record and its sub-cells. The rectangle is in tenths of
    // a millimetre from the paper's corner for a top-level call (pExternal),
    // otherwise in device units. A pDC of 0 (or none) takes myHDC and comes
    // back; without either nothing happens. The pointer arguments are the
    // caller's variables the renderer changes. Always answers false.
    bool PrintCell(const Text& pCellStruc, Long x1, Long y1, Long x2, Long y2, Long* pDC = nullptr,
                   bool pBorder = false, bool pExternal = true, Text* pRepeater = nullptr, bool* pNoReplace = nullptr,
                   Long* lx2 = nullptr, Long* ly2 = nullptr, Long pPrintMode = ToDevice, Text* pbkPrintString = nullptr,
                   bool pNoClipping = false);
    // Writes one paragraph at (ppX, ppY) of a running text report, with
    // the header and footer on each page and page breaks before the
    // footer. Margin and indent in tenths of a millimetre (negative: the
    // standard ones); "§center§" and "§line§" marks are taken out of
    // pText. bkPrinterNoDC without a context.
    Long PrintTextLine(Text& pText, bool pCenter = false, bool pWordWrap = true, const Text& pFontName = {},
                       Long pFontSize = 0, Long pIntend = -1, Long pMargin = -1, bool pShiftUp = false,
                       Long* pDC = nullptr, bool pInternal = false);
    // Writes pText into the rectangle from its top-left corner, on one line
    // or word-wrapped with later lines indented by pInsert (device units;
    // negative: stdIntend). pExternal: the rectangle is in tenths of a
    // millimetre. Leaves ppX, ppY behind the text. bkPrinterNoDC without a
    // context.
    Long SimpleTextPrint(Text& pText, Long x1, Long y1, Long x2, Long y2, bool pCenter = false,
                         bool pWordWrap = false, const Text& pFontName = {}, Long pFontSize = 0, Long pInsert = -1,
                         Long* pDC = nullptr, bool pExternal = true, bool pBold = false,
                         bool pUpdateCoordinates = false);
    // Starts a job on myHDC and its first page; 482 with the spooler's
    // words when it fails.
    void StartDocument(const Text& pDocDisplayName = u"Label-Document");
    // The sheet of a paper code (dmPaperSize), tenths of a millimetre.
    void TranslatePaperSize(Long pSelector, Long& bkX, Long& bkY);
    // "A4 21 x 29.7 cm" for a size, with the code of its name; a code given
    // on entry chooses the size instead.
    Text TranslateToPaperSizeString(Long pX, Long pY, Long* pbkSelector = nullptr);
    Text ClassVersion() const;
    // The zoom of every printer object of the thread.
    platform::Currency ScaleFactor() const;
    void ScaleFactor(platform::Currency value);
    // Fills the page fields of a header or footer text, in any letter case.
    void InsertFields(Text& a, const Text& DocTitle);
    bool isBitMap() const;
    void isBitMap(bool value);
    // The bitmap factors that make a page of the given extent (tenths of a
    // millimetre) fill a bitmap of the given pixels; the zoom becomes 1.
    void SetScaleFactors(double iMaxValuePixX, double iMaxValuePixY, double iMaxValuemmX, double iMaxValuemmY);

    platform::com::EventSource<__kefPrinter>& events() { return events_; }

    // Properties.
    Long ppX = 0;
    Long ppY = 0;
    Text Header = u"\u00A7title\u00A7";
    Text Footer;
    Text StdFontName = u"Times New Roman";
    Text StdFontSize = u"10";
    Long stdMargin = 20;
    Long stdIntend = 10;
    Text DocTitle;
    Text Creator;
    Text CellSource;
    Long myHDC = 0;
    Long DocPageNumber = 0;
    Long IDPreset = 0;
    bool DevCellBorders = false;

    const platform::com::DispatchTable* dispatchTable() const noexcept override;
    Text typeName() const override { return Text(ClassName); }

private:
    void BreakPageIfNeeded(const Text& text, bool center, bool wordWrap, const Text& fontName, Long fontSize,
                           Long indent, Long margin, Long lowerLimit, Long dc);
    // Writes the page's header from the top margin and its footer at the
    // foot of the page (device units); returns where the header ended.
    Long PrintHeaderAndFooter(bool center, bool wordWrap, const Text& fontName, Long fontSize, Long headerIndent,
                              Long margin, Long dc);

    platform::com::EventSource<__kefPrinter> events_;
    std::unique_ptr<PrinterEngine> engine_;
};

}  // namespace vlkGen
