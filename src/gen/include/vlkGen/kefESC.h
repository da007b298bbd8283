#pragma once
// OTA_ESC: the shared LAN message records object.
// Members that are not built yet keep their place and raise 9999.
#include "vlkGen/Api.h"

namespace vlkGen {

class VLKGEN_API kefESC : public platform::com::Object {
public:
    static constexpr platform::TextView ClassName = u"kefESC";

    kefESC();
    ~kefESC() override;

    Text Creator() const { return creator_; }
    void Creator(const Text& value) { creator_ = value; }
    Variant Ready(Args args = {});
    void let_Ready(Args args);
    Variant AppName(Args args = {});
    void let_AppName(Args args);
    Variant RecName(Args args = {});
    void let_RecName(Args args);
    Variant MsgFilter(Args args = {});
    void let_MsgFilter(Args args);
    Variant SMTPServer(Args args = {});
    void let_SMTPServer(Args args);
    Variant INIT(Args args = {});
    Variant IdentifyToServer(Args args = {});
    Variant LookUpClients(Args args = {});
    Variant SendEMail(Args args = {});
    Variant SendGenericInformation(Args args = {});
    Text ClassVersion() const;
    Variant SendMessage(Args args = {});
    Variant DataArrival(Args args = {});

    Text typeName() const override { return Text(ClassName); }

private:
    Text creator_;
};

}  // namespace vlkGen
