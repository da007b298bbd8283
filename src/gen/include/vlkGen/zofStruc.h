#pragma once
// OTA_STRUC: the structured record codec (an application object).
// Members that are not built yet keep their place and raise 9999.
#include "vlkGen/Api.h"

namespace vlkGen {

class VLKGEN_API zofStruc : public platform::com::Object {
public:
    static constexpr platform::TextView ClassName = u"zofStruc";

    zofStruc();
    ~zofStruc() override;

    Text Creator() const { return creator_; }
    void Creator(const Text& value) { creator_ = value; }
    Variant reccombine(Args args = {});
    Text ClassVersion() const;
    void let_Coding(Args args);
    Variant Coding(Args args = {});
    void let_Crypting(Args args);
    Variant Crypting(Args args = {});
    Variant FieldName(Args args = {});
    void let_HashIsIntact(Args args);
    Variant HashIsIntact(Args args = {});
    void let_PasswordName(Args args);
    Variant FieldExists(Args args = {});
    Variant ReadField(Args args = {});
    Variant ReadFieldBA(Args args = {});
    Variant RenameField(Args args = {});
    Variant ReadFieldBoolean(Args args = {});
    Variant ReadFieldValue(Args args = {});
    Variant ReadFieldDBL(Args args = {});
    Variant ReadStruc(Args args = {});
    Variant ReadProperty(Args args = {});
    Variant ReadPropertyValue(Args args = {});
    Variant ReadPropertyDBL(Args args = {});
    Variant ReadPropertyLng(Args args = {});
    Variant ReadPropertyCur(Args args = {});
    Variant ReadPropertyBool(Args args = {});
    Variant ReadPropertyBool2(Args args = {});
    Variant WriteFieldBA(Args args = {});
    Variant WriteProperty(Args args = {});
    Variant WriteField(Args args = {});
    Variant WriteStruc(Args args = {});
    Variant ConvertFromOldVersion(Args args = {});
    Variant recarray(Args args = {});
    Variant recrow(Args args = {});
    Variant recfld(Args args = {});

    // Created by identifier and called by name.
    const platform::com::DispatchTable* dispatchTable() const noexcept override;
    Text typeName() const override { return Text(ClassName); }

private:
    Text creator_;
};

}  // namespace vlkGen
