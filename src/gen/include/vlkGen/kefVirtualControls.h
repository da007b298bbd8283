#pragma once
// OTA_VCONT: region-based virtual buttons and tabs.
// Members that are not built yet keep their place and raise 9999.
#include "vlkGen/Api.h"

namespace vlkGen {

class VLKGEN_API kefVirtualControls : public platform::com::Object {
public:
    static constexpr platform::TextView ClassName = u"kefVirtualControls";

    kefVirtualControls();
    ~kefVirtualControls() override;

    Text Creator() const { return creator_; }
    void Creator(const Text& value) { creator_ = value; }
    Text ClassVersion() const;
    Variant HitTest(Args args = {});
    Variant PaintObject(Args args = {});
    Variant TabColors(Args args = {});
    void let_TabColors(Args args);
    Variant ButtonColors(Args args = {});
    void let_ButtonColors(Args args);
    Variant PaintSimpleTab(Args args = {});
    Variant PrintText(Args args = {});
    Variant PaintSimpleButton(Args args = {});
    Variant CreateButton(Args args = {});

    Text typeName() const override { return Text(ClassName); }

private:
    Text creator_;
};

}  // namespace vlkGen
