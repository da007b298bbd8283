#pragma once
// The public types of a label page's cells: the cell kinds, the record the
// page model keeps for each cell, and the rectangle a cell really covers.
#include "platform/com/Object.h"
#include "vlkCellEd/Api.h"

namespace vlkCellEd {

enum CellType : Long {
    idCELL = -2,
    idNothing = -1,
    idPic = 0,
    idTxt = 1,
    idLine = 2,
    idBarCode = 3,
    idFXText = 4,
    idPage = 5,
};

// One cell of a page. Content is the cell's record text; Control is its
// view control as the editor hands it back (Nothing until it does).
struct CellControl {
    Text Content;
    Text CellName;
    ObjectRef Control;
    CellType CType = idNothing;
    bool Dirty = false;
    Long TemplateIndex = -1;
    Text VBScript;
    bool NoManualEdit = false;
};

// Page units (tenths of a millimetre).
class VLKCELLED_API clsRect : public platform::com::Object {
public:
    static constexpr TextView ClassName = u"clsRect";

    Long Left = 0;
    Long Top = 0;
    Long Right = 0;
    Long Bottom = 0;

    const platform::com::DispatchTable* dispatchTable() const noexcept override;
    Text typeName() const override { return Text(ClassName); }
};

}  // namespace vlkCellEd
