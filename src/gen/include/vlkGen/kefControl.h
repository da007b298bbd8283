#pragma once
// OTA_CONTSTYL: the shared input-control manager. Every instance works on
// the thread's one control table; a registered control's window messages
// reach the manager's window procedure through the library's subclassing.
#include "vlkGen/Api.h"
#include "vlkGen/ColorScheme.h"
#include "vlkGen/PlugIn.h"

namespace vlkGen {

// Events of kefControl; none is ever raised.
class VLKGEN_API __kefControl {
public:
    virtual ~__kefControl() = default;
    virtual void PleaseTerminate() {}
    virtual void MaxEntriesReached() {}
};

class VLKGEN_API kefControl : public platform::com::Object, public ISubclass {
public:
    static constexpr platform::TextView ClassName = u"kefControl";

    kefControl();
    ~kefControl() override;

    Text Creator() const { return creator_; }
    void Creator(const Text& value) { creator_ = value; }
    // Whether the collection's Item answers the key without an error.
    bool CollectionItemExist(const ObjectRef& pCollection, const Text& pKey);
    // Registers a status handler under a name (names may repeat). The table
    // keeps no reference: a handler that ends unremoved is simply gone.
    void AddStatusHandler(const ObjectRef& pObject, const Text& pName);
    Text ClassVersion() const;
    // Registers every control of a form (or of a collection of controls)
    // with its Tag as the input type text; a Tag "-" or "- text" leaves it
    // out. Captions are translated first.
    void AddAll(const ObjectRef& pfrmToAddFrom);
    // Selects the first entry of the list whose ItemData is the value.
    void ListIndexByItemData(const ObjectRef& pList, Long value);
    void RemoveStatusHandler(const Text& pName);
    // The first living handler of that name; Nothing when there is none.
    ObjectRef StatusObject(const Text& pName);
    // The control container's watermark picture.
    void StdWaterMark(Long value);
    // Rings the control of that help name ("name:element" for an element of
    // a tab strip or button bar), moving the ring in from pMoveFrom's corner
    // (an object) or the cursor. An empty name or False takes it away.
    void Marked(const Text& pControlsHelpName, Long pColor, const ObjectRef& pMoveFrom, bool value);
    // The same, moving in from another help name's corner.
    void Marked2(const Text& pControlsHelpName, Long pColor, const Text& pMoveFrom, bool value);
    void RemoveAllInput(const ObjectRef& pfrmToAddFrom);
    // The sign of the country's currency, its smallest unit in pBasis; ""
    // and pBasis untouched beyond the table. 5 for a country id of 0 or less.
    Text CurrencySigns(Long pCountryID, platform::Single& pBasis);
    // Registers a control of a supported kind with an input type text. A
    // window registered before keeps its first text, which comes back in
    // pInputType; "-s" sets NoTabShift.
    void Add(const ObjectRef& pObject, Text& pInputType, bool& NoTabShift);
    // A named data item of a registered control; an unregistered one
    // answers its Tag and keeps nothing.
    Text ItemData(const ObjectRef& pIndex, const Text& pDataName);
    void ItemData(const ObjectRef& pIndex, const Text& pDataName, const Text& value);
    void Remove(const ObjectRef& pObject);
    // Unregisters every control and removes every subclassing of the manager.
    void Terminate();
    // The control's value in machine form by its input kind (dates
    // "yyyymmdd hh:nn:ss", numbers with "."), and back.
    Text TXTBoxValue(const ObjectRef& vIndex);
    void TXTBoxValue(const ObjectRef& vIndex, const Text& value);
    // The EAN rule of the control's check expression; may ask the user.
    bool Valid(const ObjectRef& vIndex);
    // A copy of the shared scheme; the let replaces it. Controls show new
    // colours at their next focus change or typed character.
    ::vlkGen::ColorScheme ColorScheme() const;
    void ColorScheme(const ::vlkGen::ColorScheme& value);
    // Change tracking against the value recorded by Changed let (any value
    // assigned records the current one). Unregistered controls count as
    // changed.
    bool Changed(const ObjectRef& vIndex);
    Text OldValue(const ObjectRef& vIndex);
    bool ChangedAll(const ObjectRef& vIndex);
    void Changed(const ObjectRef& vIndex, bool value);
    void ChangedAll(const ObjectRef& vIndex, bool value);
    // The currency an amount control shows: country ids are bits, currency
    // ids rows of the currency table; -1 when unknown or unregistered.
    Long CountryID(const ObjectRef& vIndex);
    Long CurrencyID(const ObjectRef& vIndex);
    void CountryID(const ObjectRef& vIndex, Long value);
    void CurrencyID(const ObjectRef& vIndex, Long value);
    void CountryIDAll(const ObjectRef& vIndex, Long value);
    void CurrencyIDAll(const ObjectRef& vIndex, Long value);

    // Always emrConsume: the window procedure passes messages on itself.
    EMsgResponse MsgResponse() override { return emrConsume; }
    void MsgResponse(EMsgResponse) override {}
    platform::win::LRESULT WindowProc(Long hWnd, Long iMsg, platform::win::WPARAM wParam,
                                      platform::win::LPARAM lParam) override;

    platform::com::EventSource<__kefControl>& events() { return events_; }

    const platform::com::DispatchTable* dispatchTable() const noexcept override;
    Text typeName() const override { return Text(ClassName); }

private:
    Text creator_;
    platform::com::EventSource<__kefControl> events_;
};

}  // namespace vlkGen
