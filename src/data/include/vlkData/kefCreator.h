#pragma once
// The data library's global object: hands out the RPC client and the data
// objects, and takes the session identifier from the host. Every instance
// shares the library-wide state; creating one starts the library.
#include <memory>

#include "platform/com/Events.h"
#include "vlkData/Api.h"

namespace vlkData {

class vlkJUXServer;

enum dataredir : Long { dataredirUndefined = -1, dataredirLocalDB = 0, dataredirHTTP = 1 };

class VLKDATA_API __kefCreator {
public:
    virtual ~__kefCreator() = default;
    virtual void PleaseTerminate() {}
};

class VLKDATA_API kefCreator : public platform::com::Object {
public:
    static constexpr TextView ClassName = u"kefCreator";
    // The name the error reports give the class.
    static constexpr TextView ReportName = u"kefCreator (DATA)";

    kefCreator();
    ~kefCreator() override;

    // Free text of the caller; the library does not read it.
    Text creator() const { return creator_; }
    void creator(const Text& value) { creator_ = value; }
    std::shared_ptr<vlkJUXServer> Server() const { return server_; }
    void Server(std::shared_ptr<vlkJUXServer> value) { server_ = std::move(value); }
    // Stores the session identifier library-wide; there is no reader.
    void JUXSessionID(Text& value);
    // Kept for callers only: no request of the library uses it.
    Text HTTPAddress();
    void HTTPAddress(const Text& value);
    Text LibVersion();
    // The writer ignores its value; the reader always answers 0.
    void DataBaseType(dataredir value);
    dataredir DataBaseType();
    // A new data object of exactly that kind (OTA_DATAHIGH: a query object);
    // Nothing for any other value.
    ObjectRef GetNewObject(Long& pOTA);
    // Loads the server's field-name table unless it is loaded; the
    // arguments are ignored.
    Variant Instance(Args args = {});
    // Gives the library a new shared query object; a loaded field-name
    // table stays.
    Variant Restart(Args args = {});
    // Does nothing; the host calls it at shut-down.
    void Terminate();

    platform::com::EventSource<__kefCreator>& events() { return events_; }
    const platform::com::DispatchTable* dispatchTable() const noexcept override;
    Text typeName() const override { return Text(ClassName); }

private:
    Text creator_;
    std::shared_ptr<vlkJUXServer> server_;
    platform::com::EventSource<__kefCreator> events_;
};

}  // namespace vlkData
