#pragma once
// OTA_CONTSTYL: the shared input-control manager.
// Members that are not built yet keep their place and raise 9999.
#include "vlkGen/Api.h"

namespace vlkGen {

class VLKGEN_API kefControl : public platform::com::Object {
public:
    static constexpr platform::TextView ClassName = u"kefControl";

    kefControl();
    ~kefControl() override;

    Text Creator() const { return creator_; }
    void Creator(const Text& value) { creator_ = value; }
    Variant CollectionItemExist(Args args = {});
    Variant AddStatusHandler(Args args = {});
    Text ClassVersion() const;
    Variant AddAll(Args args = {});
    void let_ListIndexByItemData(Args args);
    Variant RemoveStatusHandler(Args args = {});
    Variant StatusObject(Args args = {});
    void let_StdWaterMark(Args args);
    void let_Marked(Args args);
    void let_Marked2(Args args);
    Variant RemoveAllInput(Args args = {});
    Variant CurrencySigns(Args args = {});
    Variant Add(Args args = {});
    Variant ItemData(Args args = {});
    void let_ItemData(Args args);
    Variant Remove(Args args = {});
    // Unregisters every control and removes every subclassing of the manager.
    void Terminate();
    Variant TXTBoxValue(Args args = {});
    void let_TXTBoxValue(Args args);
    Variant Valid(Args args = {});
    Variant ColorScheme(Args args = {});
    void let_ColorScheme(Args args);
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

    // The library end calls Terminate by name.
    const platform::com::DispatchTable* dispatchTable() const noexcept override;
    Text typeName() const override { return Text(ClassName); }

private:
    Text creator_;
};

}  // namespace vlkGen
