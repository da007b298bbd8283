#pragma once
// OTA_PRT: label rendering and printing.
// Members that are not built yet keep their place and raise 9999.
#include "vlkGen/Api.h"

namespace vlkGen {

class VLKGEN_API kefPrinter : public platform::com::Object {
public:
    static constexpr platform::TextView ClassName = u"kefPrinter";

    kefPrinter();
    ~kefPrinter() override;

    Variant AbortDocument(Args args = {});
    Variant LastEffectivePrintRect(Args args = {});
    Variant CenterCoordinates(Args args = {});
    Variant GETPageSize(Args args = {});
    Variant GETPageMargins(Args args = {});
    Variant PrinterDefinitionStrcture(Args args = {});
    Variant CopyPrinterDefinition(Args args = {});
    Variant CopyPrinterDefinitionStructure(Args args = {});
    Variant SetUpRTF(Args args = {});
    Variant CellBarCode(Args args = {});
    Variant CellPicture(Args args = {});
    Variant CellRectangle(Args args = {});
    Variant CellLine(Args args = {});
    Variant CellText(Args args = {});
    Variant CellTextRTF(Args args = {});
    Variant CellGrid(Args args = {});
    Variant CellVariable(Args args = {});
    Variant CellTextOutline(Args args = {});
    Variant CellAdd(Args args = {});
    Variant CellAddX(Args args = {});
    Variant CellAddY(Args args = {});
    Variant CellWidth(Args args = {});
    Variant CellHeight(Args args = {});
    Variant OtherDCClose(Args args = {});
    Variant OtherDCOpen(Args args = {});
    Variant PrinterClose(Args args = {});
    Variant GetTextWidth(Args args = {});
    Variant GetTextHeight(Args args = {});
    Variant PrintCode(Args args = {});
    Variant EndDocument(Args args = {});
    Variant PrinterOpen(Args args = {});
    Variant PageBreak(Args args = {});
    Variant PrintCell(Args args = {});
    Variant PrintTextLine(Args args = {});
    Variant SimpleTextPrint(Args args = {});
    Variant StartDocument(Args args = {});
    Variant TranslatePaperSize(Args args = {});
    Variant TranslateToPaperSizeString(Args args = {});
    Text ClassVersion() const;
    Variant ScaleFactor(Args args = {});
    void let_ScaleFactor(Args args);
    Variant InsertFields(Args args = {});
    Variant isBitMap(Args args = {});
    void let_isBitMap(Args args);
    Variant SetScaleFactors(Args args = {});

    Text typeName() const override { return Text(ClassName); }
};

}  // namespace vlkGen
