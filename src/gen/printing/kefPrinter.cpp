#include "vlkGen/kefPrinter.h"

namespace vlkGen {

kefPrinter::kefPrinter() = default;
kefPrinter::~kefPrinter() = default;

Text kefPrinter::ClassVersion() const { return u"0001.0000.0003.0000"; }

Variant kefPrinter::AbortDocument(Args) { unfinishedMember(ClassName); }
Variant kefPrinter::LastEffectivePrintRect(Args) { unfinishedMember(ClassName); }
Variant kefPrinter::CenterCoordinates(Args) { unfinishedMember(ClassName); }
Variant kefPrinter::GETPageSize(Args) { unfinishedMember(ClassName); }
Variant kefPrinter::GETPageMargins(Args) { unfinishedMember(ClassName); }
Variant kefPrinter::PrinterDefinitionStrcture(Args) { unfinishedMember(ClassName); }
Variant kefPrinter::CopyPrinterDefinition(Args) { unfinishedMember(ClassName); }
Variant kefPrinter::CopyPrinterDefinitionStructure(Args) { unfinishedMember(ClassName); }
Variant kefPrinter::SetUpRTF(Args) { unfinishedMember(ClassName); }
Variant kefPrinter::CellBarCode(Args) { unfinishedMember(ClassName); }
Variant kefPrinter::CellPicture(Args) { unfinishedMember(ClassName); }
Variant kefPrinter::CellRectangle(Args) { unfinishedMember(ClassName); }
Variant kefPrinter::CellLine(Args) { unfinishedMember(ClassName); }
Variant kefPrinter::CellText(Args) { unfinishedMember(ClassName); }
Variant kefPrinter::CellTextRTF(Args) { unfinishedMember(ClassName); }
Variant kefPrinter::CellGrid(Args) { unfinishedMember(ClassName); }
Variant kefPrinter::CellVariable(Args) { unfinishedMember(ClassName); }
Variant kefPrinter::CellTextOutline(Args) { unfinishedMember(ClassName); }
Variant kefPrinter::CellAdd(Args) { unfinishedMember(ClassName); }
Variant kefPrinter::CellAddX(Args) { unfinishedMember(ClassName); }
Variant kefPrinter::CellAddY(Args) { unfinishedMember(ClassName); }
Variant kefPrinter::CellWidth(Args) { unfinishedMember(ClassName); }
Variant kefPrinter::CellHeight(Args) { unfinishedMember(ClassName); }
Variant kefPrinter::OtherDCClose(Args) { unfinishedMember(ClassName); }
Variant kefPrinter::OtherDCOpen(Args) { unfinishedMember(ClassName); }
Variant kefPrinter::PrinterClose(Args) { unfinishedMember(ClassName); }
Variant kefPrinter::GetTextWidth(Args) { unfinishedMember(ClassName); }
Variant kefPrinter::GetTextHeight(Args) { unfinishedMember(ClassName); }
Variant kefPrinter::PrintCode(Args) { unfinishedMember(ClassName); }
Variant kefPrinter::EndDocument(Args) { unfinishedMember(ClassName); }
Variant kefPrinter::PrinterOpen(Args) { unfinishedMember(ClassName); }
Variant kefPrinter::PageBreak(Args) { unfinishedMember(ClassName); }
Variant kefPrinter::PrintCell(Args) { unfinishedMember(ClassName); }
Variant kefPrinter::PrintTextLine(Args) { unfinishedMember(ClassName); }
Variant kefPrinter::SimpleTextPrint(Args) { unfinishedMember(ClassName); }
Variant kefPrinter::StartDocument(Args) { unfinishedMember(ClassName); }
Variant kefPrinter::TranslatePaperSize(Args) { unfinishedMember(ClassName); }
Variant kefPrinter::TranslateToPaperSizeString(Args) { unfinishedMember(ClassName); }
Variant kefPrinter::ScaleFactor(Args) { unfinishedMember(ClassName); }
void kefPrinter::let_ScaleFactor(Args) { unfinishedMember(ClassName); }
Variant kefPrinter::InsertFields(Args) { unfinishedMember(ClassName); }
Variant kefPrinter::isBitMap(Args) { unfinishedMember(ClassName); }
void kefPrinter::let_isBitMap(Args) { unfinishedMember(ClassName); }
Variant kefPrinter::SetScaleFactors(Args) { unfinishedMember(ClassName); }

}  // namespace vlkGen
