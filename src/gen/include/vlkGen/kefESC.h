#pragma once
// OTA_ESC: the workstation message records (identification, discovery,
// pop-up messages with receipts, system information queries). No transport
// belongs to the library: built records go to the record sink, and a
// transport hands received records to DataArrival.
#include <functional>

#include "platform/com/Events.h"
#include "vlkGen/Api.h"

namespace vlkGen {

// Events of kefESC, in their dispatch-id order.
class VLKGEN_API __kefESC {
public:
    virtual ~__kefESC();
    virtual void ClientEnumeration(const Text& /*ClientName*/, const Text& /*BackID*/) {}
    virtual void ServerWantsIdentification(const Text& /*SenderIP*/) {}
    virtual void InformationRequest(const Text& /*Sender*/, const Text& /*InfoType*/, const Text& /*Parameter*/,
                                    const Text& /*BackID*/) {}
    virtual void InformationToProceed(const Text& /*Sender*/, const Text& /*InfoType*/, const Text& /*Parameter*/,
                                      const Text& /*BackID*/) {}
    virtual void UnknownRequest(const Text& /*Request*/) {}
    virtual void ErrorMessageFromClient(const Text& /*SenderIP*/, const Text& /*dbgmsgError*/) {}
    virtual void PopUpMessage(const Text& /*Sender*/, const Text& /*message*/) {}
    virtual void RecieversConfirmation(const Text& /*Sender*/, const Text& /*BackID*/) {}
    virtual void ConfirmationNeededFor(const Text& /*Sender*/, const Text& /*BackID*/, const Text& /*message*/) {}
    virtual void PleaseTerminate() {}
};

class VLKGEN_API kefESC : public platform::com::Object {
public:
    static constexpr platform::TextView ClassName = u"kefESC";

    // Where a built record goes: its destination address and the record.
    using RecordSink = std::function<void(const Text& address, const Text& record)>;

    kefESC();
    ~kefESC() override;

    Text Creator() const { return creator_; }
    void Creator(const Text& value) { creator_ = value; }
    bool Ready() const { return ready_; }
    void Ready(bool value) { ready_ = value; }
    Text AppName() const { return appName_; }
    void AppName(const Text& value) { appName_ = value; }
    Text RecName() const { return recName_; }
    void RecName(const Text& value) { recName_ = value; }
    Long MsgFilter() const { return msgFilter_; }
    void MsgFilter(Long value) { msgFilter_ = value; }
    Text SMTPServer() const { return smtpServer_; }
    void SMTPServer(const Text& value) { smtpServer_ = value; }
    void INIT();
    void IdentifyToServer(const Text& pServerIP, const Text& pMyIP);
    // One record to the broadcast address, or one to each of .1 to .254
    // of the mask ("10.1.1." when empty).
    void LookUpClients(const Text& pMyIP, bool pUseBroadCast = true, const Text& pIPMask = {});
    // Sends nothing: answers Empty.
    Variant SendEMail(const Text& pFrom, const Text& pTo, const Text& pSubject, const Text& pMessage,
                      const Text& pFromName = {}, const Text& pToName = {});
    // With pConfirm, a back identifier that does not begin with twelve
    // digits gets the object's next message number in front (and comes back
    // so changed). pFilterFlags has no effect.
    void SendGenericInformation(const Text& pServerIP, const Text& pInfoType, const Text& pParamater,
                                Text& pBackID, bool pConfirm = false, Long pFilterFlags = 0);
    void SendGenericInformation(const Text& pServerIP, const Text& pInfoType, const Text& pParamater);
    Text ClassVersion() const;
    // A pop-up message with a receipt; "debug" and "debugme" send nothing.
    void SendMessage(const Text& pTo, const Text& pMessage);
    // Interprets a received record: events, automatic answers and the
    // receipt. The field "sender" is the transport's to add.
    void DataArrival(Text MessageRecieved, const Text& FromName, const Text& FromIP);

    // The transport's entry: null drops the records (the default).
    void SetRecordSink(RecordSink sink) { sink_ = std::move(sink); }

    platform::com::EventSource<__kefESC>& events() { return events_; }

    const platform::com::DispatchTable* dispatchTable() const noexcept override;
    Text typeName() const override { return Text(ClassName); }

private:
    void send(const Text& address, const Text& type, const Text& parameter, const Text& backID, bool confirm);
    void answerInformationRequest(const Text& sender, Text words, const Text& backID);

    Text creator_;
    bool ready_ = false;
    bool initDone_ = false;
    Text appName_, recName_, smtpServer_;
    Long msgFilter_ = 0;
    Long messageCounter_ = 0;
    RecordSink sink_;
    platform::com::EventSource<__kefESC> events_;
};

}  // namespace vlkGen
