#pragma once
// OTA_COOLBAR: the button bar.
// Members that are not built yet keep their place and raise 9999.
#include "vlkGen/Api.h"

namespace vlkGen {

class VLKGEN_API kefCoolBar : public platform::com::Object {
public:
    static constexpr platform::TextView ClassName = u"kefCoolBar";

    kefCoolBar();
    ~kefCoolBar() override;

    Variant SetLogo(Args args = {});
    Text ClassVersion() const;
    void let_ButtonIsPressed(Args args);
    Variant ButtonIsPressed(Args args = {});
    Variant SelectedButton(Args args = {});
    Variant SetElementRECT(Args args = {});
    Variant Terminate(Args args = {});
    Variant AddButton(Args args = {});
    Variant RePaintBar(Args args = {});
    Variant Setup(Args args = {});
    Variant TxtSize(Args args = {});
    void let_TxtSize(Args args);
    Variant ButtonStatus(Args args = {});
    Variant ButtonCommand(Args args = {});
    void let_ButtonCommand(Args args);
    void let_ButtonStatus(Args args);
    void let_ButtonHidden(Args args);
    void let_ButtonCaption(Args args);
    Variant ButtonHidden(Args args = {});
    Variant ButtonCaption(Args args = {});
    Variant BackGroundMode(Args args = {});
    void let_BackGroundMode(Args args);

    Text typeName() const override { return Text(ClassName); }
};

}  // namespace vlkGen
