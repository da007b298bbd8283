#pragma once
// The model of one label page: its cells in drawing order, each read once
// into a typed cell and written from it, the page scripts, the background
// picture and the change snapshot. It draws nothing; every change a view
// must show goes out through its events.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/com/Events.h"
#include "src/celleditor/model/LibraryServices.h"
#include "src/celleditor/model/TestVisible.h"
#include "src/gen/printing/modules/Cell.h"
#include "vlkCellEd/Api.h"
#include "vlkCellEd/CellControl.h"

namespace vlk::common {
class Operation;
}

namespace vlkGen {
class kefCrypt;
class IkefFiles;
class kefPlugInRec;
class kefPrinter;
class zofStruc;
}  // namespace vlkGen

namespace vlkCellEd {

// Events of kefCell, in their declaration order. Every argument is the
// raiser's variable: what a handler leaves in Reciever (or the name, the
// value, the control) is what the model goes on with.
class VLKCELLED_TEST_VISIBLE __kefCell {
public:
    virtual ~__kefCell();
    virtual void AddNew(ObjectRef& /*Reciever*/, Long& /*Typ*/, Long& /*PageCellIndex*/, Text& /*LogicName*/) {}
    virtual void Change(ObjectRef& /*Reciever*/, Long& /*Typ*/, Long& /*PageCellIndex*/, Text& /*Value*/) {}
    virtual void Delete(ObjectRef& /*Reciever*/, Long& /*Typ*/, Long& /*PageCellIndex*/) {}
    virtual void MoveIt(ObjectRef& /*Reciever*/, Long& /*Typ*/, Long& /*PageCellIndex*/, Long& /*Left*/,
                        Long& /*Top*/, Long& /*Width*/, Long& /*Height*/, bool& /*NoRedraw*/,
                        bool& /*ForceRepaint*/) {}
    virtual void ReName(ObjectRef& /*Reciever*/, Long& /*Typ*/, Long& /*PageCellIndex*/, Text& /*NewName*/,
                        bool& /*NoReturn*/) {}
    virtual void Locked(ObjectRef& /*Reciever*/, Long& /*Typ*/, Long& /*PageCellIndex*/, Long& /*Locked*/) {}
    virtual void ReadId(ObjectRef& /*Reciever*/, Long& /*Typ*/, Long& /*PageCellIndex*/, Text& /*Value*/) {}
    virtual void PatternChanged(ObjectRef& /*Reciever*/, Long& /*Typ*/, Long& /*PageCellIndex*/,
                                Text& /*OldPattern*/, Text& /*NewPattern*/) {}
    virtual void UpdatePattern(ObjectRef& /*Reciever*/, Long& /*Typ*/, Long& /*PageCellIndex*/, Text& /*Pattern*/) {}
    virtual void QueryRTFControl(Long& /*PageCellIndex*/, ObjectRef& /*Control*/) {}
    virtual void SelectCell(ObjectRef& /*Reciever*/, Long& /*Typ*/, Long& /*PageCellIndex*/) {}
    virtual void CellsReorganized() {}
    virtual void PleaseTerminate() {}
    virtual void ZOrdered() {}
};

// The editor's switches every page model reads: on while "alltoprintlist"
// runs, and on while AddCell announces a price cell during that command.
VLKCELLED_TEST_VISIBLE bool AllToPrintList();
VLKCELLED_TEST_VISIBLE void SetAllToPrintList(bool value);
VLKCELLED_TEST_VISIBLE bool PriceCellFlag();
VLKCELLED_TEST_VISIBLE void SetPriceCellFlag(bool value);

class VLKCELLED_TEST_VISIBLE kefCell {
public:
    static constexpr TextView ClassName = u"kefCell";

    // The host of the editor the model belongs to; without one the model
    // asks the library's host. Held weakly.
    explicit kefCell(const std::shared_ptr<vlkGen::kefPlugInRec>& host = nullptr);
    ~kefCell();
    kefCell(const kefCell&) = delete;
    kefCell& operator=(const kefCell&) = delete;

    // Page members.
    std::shared_ptr<vlkGen::kefPrinter> prt;
    Text PageScriptStart;
    Text PageScriptStartAlways;
    Text PageScriptEnd;
    Text PageScriptEndAlways;
    Text Creator;
    Text BackGroundPicture;

    bool InternalBatch() const { return internalBatch_; }
    // For the editor's own loops over all cells.
    void setInternalBatch(bool value) {
        if (value && !internalBatch_) ++batchNumber_;
        internalBatch_ = value;
    }
    // Counts the batches begun: what the editor reads once for a batch
    // belongs to the batch of this number.
    uint64_t BatchNumber() const { return batchNumber_; }

    // Reading and finding cells.
    Long CellCount();
    Long CellIndex(const ObjectRef& iCellControl, const Text& iLogicName);
    Long IndexByName(const Text& iLogicName);
    ObjectRef Control(Long index);
    CellControl CellObject(Long index);
    Long TypeID(Long index);
    Text CellName(Long index);
    Text CellTypeNames(Long lTypID);
    // A negative lIndex takes the cell count, written back.
    Text CellNameForTypeID(Long lTypID, Long& lIndex);
    bool isPageCell(const Text& pText);

    // Value, properties and texts.
    Text Value(Long index, bool send = false);
    void Value(Long index, bool send, const Text& value);
    Text CellProperty(Long index, const Text& pPropName);
    void CellProperty(Long index, const Text& pPropName, const Text& pPropValue);
    Text Pattern(Long index);
    void Pattern(Long index, const Text& value);
    Text PreDefText(Long index);
    void PreDefText(Long index, const Text& value);
    Text Mapping(Long index);
    void Mapping(Long index, const Text& value);
    Text VBScript(Long index);
    void VBScript(Long index, const Text& value);
    Text Content(Long index);
    void Content(Long index, const Text& value);
    Text LogicName(Long index);
    void LogicName(Long index, const Text& value);
    bool Visible(Long index);
    void Visible(Long index, bool lVisible);
    Text OriginalPattern(Long index);
    Text OriginalContent(Long index);
    void SetOriginalContent(Long index);
    void SetOriginalContentAll();

    // Geometry, page units. The send flag of the getters is ignored.
    Long Left(Long index, bool send = false);
    Long Top(Long index, bool send = false);
    Long width(Long index, bool send = false);
    Long height(Long index, bool send = false);
    void Left(Long index, bool send, Long value);
    void Top(Long index, bool send, Long value);
    void width(Long index, bool send, Long value);
    void height(Long index, bool send, Long value);
    void CellProperties(Long index, Long& bkLeft, Long& bkTop, Long& bkWidth, Long& bkHeight);
    void ChangePosition(Long pCellIndex, Long pLeft, Long pTop, Long pWidth, Long pHeight, Long pMask,
                        bool pSendEvent);
    // All four edges, whatever the mask.
    void move(Long pCellIndex, Long pLeft, Long pTop, Long pWidth, Long pHeight, bool pSendEvent, Long pMask);
    std::shared_ptr<clsRect> EffectiveRECT(Long index);
    void EffectiveRECT(Long index, const std::shared_ptr<clsRect>& rect);

    // Page state.
    bool Changed();
    void Changed(bool value);
    void Dirty(Long index, bool pDirty);

    // Changes, each announced through the events.
    void AddCell(Text iCell, bool iSetTemplateIndex, bool iReadOnly);
    Text Create(Long pCellTypeID, const Text& pPattern, Long pLeft, Long pTop, Long pWidth, Long pHeight,
                Text& pName, const Text& pValue, const Text& pParentName = {}, Long pParentNr = 0,
                bool pVisible = true);
    void Delete(Long pCellIndex, bool pSendReorganized);
    void BringToFront(Long index);
    void BringToBack(Long index);
    void ZOrderObjects();
    void RedrawCell(Long pCellIndex, bool iForce);
    void CleanUp(Long pCellIndex);
    // The member the type library calls Text: the plain text of a text
    // cell's text control.
    Text PlainText(Long iCellIndex);
    void Terminate();

    // The page as a record and back.
    Text Serialize(Text& pStructure, Long pCellNo, Long pType, bool iClearMacroElements);
    void DeSerialize(const Text& pStructure, const Text& iFileName);

    // The page as DeSerialize left it, kept to be put back: its cells'
    // records (their views held weakly), the page scripts and the
    // background picture.
    struct Kept {
        struct Cell {
            CellControl cell;  // without its view and record text
            vlkGen::detail::Cell record;
            std::weak_ptr<platform::com::Object> view;
        };
        std::vector<Cell> cells;
        Text scriptStart, scriptStartAlways, scriptEnd, scriptEndAlways, backGroundPicture;
    };
    Kept Keep() const;
    // Whether the page still holds the kept cells' views, in their order:
    // no cell added, deleted or moved in the list since.
    bool HoldsViewsOf(const Kept& kept) const;
    // Puts the page back as it was kept, as DeSerialize of the same record
    // would leave it, keeping the views: each cell that changed takes its
    // record again and announces what its view shows, its place (MoveIt)
    // and its content (Change), as a change would. False, and nothing
    // changed, when the page no longer holds the kept views.
    bool ResetTo(const Kept& kept);
    Text Cell(Long index, Long pTyp);
    Text CellStructureOnly(Long index);
    Text CellStrucContent(Long index);
    Long ReOrganize(Text& pString, Long pStartNr);

    platform::com::EventSource<__kefCell>& events() { return events_; }

private:
    struct Entry {
        // Its Content stays empty: the record is held typed and written
        // out when asked for.
        CellControl cell;
        vlkGen::detail::Cell record;
        Text originalPattern;
        Text originalContent;
        std::shared_ptr<clsRect> effectiveRect;
    };

    // The class's error handler for one member.
    vlk::common::Operation operation(TextView procedure);
    std::shared_ptr<vlkGen::kefPlugInRec> host() const;
    vlkGen::zofStruc& struc();
    vlkGen::IkefFiles& files();
    vlkGen::kefCrypt& crypt();
    void pleaseTerminate();

    Entry& entry(Long index);
    // "CELL0"'s property and field in the cell's text.
    Text cellProperty(Long index, TextView name);
    void writeCellProperty(Long index, TextView name, const Text& value);
    Text cellField(Long index, TextView path);
    void writeCellField(Long index, TextView path, const Text& value);
    // A change the codec makes to the cell's written record, which is
    // then read anew.
    template <class Change>
    void rewrite(Long index, Change&& change);
    Long corner(Long index, vlkGen::detail::Cell::Corner which);
    Text storedPicturePath(const Text& path);
    void writeValue(Long index, bool send, const Text& text);
    void changePosition(Long index, Long left, Long top, Long width, Long height, Long mask, bool send);
    Text logicName(Long index);
    Text cellNameForTypeID(Long typ, Long& index);
    void cleanUp(Long index);
    Text cellText(Long index, Long form);
    Text pageDigest();
    void zOrderObjects();
    // The appended last cell's view brought to the top when every other
    // view stands as the last restack left it; else all views restacked.
    void zOrderAppended();
    // The views restacked in list order, unless the last restack left them
    // so; ZOrdered either way.
    void zOrderKept();
    void raiseCellsReorganized();

    platform::com::EventSource<__kefCell> events_;
    std::vector<Entry> cells_;
    std::weak_ptr<vlkGen::kefPlugInRec> host_;
    bool hostGiven_ = false;
    bool internalBatch_ = false;
    uint64_t batchNumber_ = 0;
    bool geometryBusy_ = false;
    // The views as the last restack stacked them, bottom first: the cells'
    // controls then, in list order, each brought to the top without error
    // (a view appended since goes on top of them).
    std::vector<ObjectRef> stacked_;
    Text savedHash_;
    // The library's shared objects, or the model's own outside a factory.
    LibraryServices services_;
};

template <class Change>
void kefCell::rewrite(Long index, Change&& change) {
    Entry& e = entry(index);
    Text record = e.record.write();
    change(record);
    e.record = vlkGen::detail::Cell(record);
}

}  // namespace vlkCellEd
