#pragma once
// OTA_REG: the product registry and the plug-in definitions.
// Members that are not built yet keep their place and raise 9999.
#include "vlkGen/Api.h"

namespace vlkGen {

class VLKGEN_API kefRegistry : public platform::com::Object {
public:
    static constexpr platform::TextView ClassName = u"kefRegistry";

    kefRegistry();
    ~kefRegistry() override;

    Variant mySettingBase(Args args = {});
    void let_mySettingBase(Args args);
    Variant registry_error(Args args = {});
    void let_registry_error(Args args);
    Text Creator() const { return creator_; }
    void Creator(const Text& value) { creator_ = value; }
    Variant GetMyValueBoolean(Args args = {});
    Variant GetMyValueDBL(Args args = {});
    Variant GetPlugInArray(Args args = {});
    Text ClassVersion() const;
    Variant Export(Args args = {});
    Variant GetMainKey(Args args = {});
    Variant DelKey(Args args = {});
    Variant DelVal(Args args = {});
    Variant EnumKeys(Args args = {});
    Variant EnumValues(Args args = {});
    Variant GetMyValue(Args args = {});
    Variant GetValue(Args args = {});
    Variant GetValueBoolean(Args args = {});
    Variant SetMyValue(Args args = {});
    Variant EnumMyKeys(Args args = {});
    Variant EnumMyValues(Args args = {});
    Variant DelMyValue(Args args = {});
    Variant SetValue(Args args = {});
    Variant RegError(Args args = {});

    Text typeName() const override { return Text(ClassName); }

private:
    Text creator_;
};

}  // namespace vlkGen
