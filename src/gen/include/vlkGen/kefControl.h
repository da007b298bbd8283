#pragma once
// OTA_CONTSTYL: the shared input-control manager. Every instance works on
// the thread's one control table; a registered control's window messages
// reach the manager's window procedure through the library's subclassing.
// Members that are not built yet keep their place and raise 9999.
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
    Variant AddStatusHandler(Args args = {});
    Text ClassVersion() const;
    // Registers every control of a form (or of a collection of controls)
    // with its Tag as the input type text; a Tag "-" or "- text" leaves it
    // out. Captions are translated first.
    void AddAll(const ObjectRef& pfrmToAddFrom);
    void let_ListIndexByItemData(Args args);
    Variant RemoveStatusHandler(Args args = {});
    Variant StatusObject(Args args = {});
    // The control container's watermark picture.
    void StdWaterMark(Long value);
    // Rings the control of that help name ("name:element" for an element of
    // a tab strip or button bar), moving the ring in from pMoveFrom's corner
    // (an object) or the cursor. An empty name or False takes it away.
    void Marked(const Text& pControlsHelpName, Long pColor, const ObjectRef& pMoveFrom, bool value);
    // The same, moving in from another help name's corner.
    void Marked2(const Text& pControlsHelpName, Long pColor, const Text& pMoveFrom, bool value);
    void RemoveAllInput(const ObjectRef& pfrmToAddFrom);
    Variant CurrencySigns(Args args = {});
    // Registers a control of a supported kind with an input type text. A
    // window registered before keeps its first text, which comes back in
    // pInputType; "-s" sets NoTabShift.
    void Add(const ObjectRef& pObject, Text& pInputType, bool& NoTabShift);
    Variant ItemData(Args args = {});
    void let_ItemData(Args args);
    void Remove(const ObjectRef& pObject);
    // Unregisters every control and removes every subclassing of the manager.
    void Terminate();
    Variant TXTBoxValue(Args args = {});
    void let_TXTBoxValue(Args args);
    Variant Valid(Args args = {});
    // A copy of the shared scheme; the let replaces it. Controls show new
    // colours at their next focus change or typed character.
    ::vlkGen::ColorScheme ColorScheme() const;
    void ColorScheme(const ::vlkGen::ColorScheme& value);
    Variant Changed(Args args = {});
    Variant OldValue(Args args = {});
    Variant ChangedAll(Args args = {});
    void let_Changed(Args args);
    void let_ChangedAll(Args args);
    Variant CountryID(Args args = {});
    Variant CurrencyID(Args args = {});
    void let_CountryID(Args args);
    void let_CurrencyID(Args args);
    void let_CountryIDAll(Args args);
    void let_CurrencyIDAll(Args args);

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
