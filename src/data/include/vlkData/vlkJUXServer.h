#pragma once
// The RPC client: every server question of the label product goes through
// CallVeltmarkServer as one HTTP POST to "<base address>px32/post.asp".
// Creating one finds the library-wide base address while it is unknown.
#include <map>
#include <memory>
#include <vector>

#include "platform/com/Events.h"
#include "vlkData/Api.h"

namespace vlk::data {
class vlkHTTP;
}

namespace vlkData {

class VLKDATA_API __vlkJUXServer {
public:
    virtual ~__vlkJUXServer() = default;
    virtual void PleaseTerminate() {}
};

class VLKDATA_API vlkJUXServer : public platform::com::Object {
public:
    static constexpr TextView ClassName = u"vlkJUXServer";

    vlkJUXServer();
    ~vlkJUXServer() override;

    // The payload of the server's reply to iQuestion. With iGenerateFile an
    // empty ioFilePathName receives a new temporary file name ("vlk…"); a
    // non-empty one receives the reply text. ioObject is not used.
    Text CallVeltmarkServer(const Text& iQuestion, Text& ioFilePathName, ObjectRef* ioObject = nullptr,
                            bool iGenerateFile = false);
    Text CallVeltmarkServer(const Text& iQuestion);
    Variant ResolveLocalPicPath(Args args = {});
    Variant PathByName(Args args = {});

    platform::com::EventSource<__vlkJUXServer>& events() { return events_; }
    const platform::com::DispatchTable* dispatchTable() const noexcept override;
    Text typeName() const override { return Text(ClassName); }

private:
    struct HttpSink;
    friend struct HttpSink;
    friend struct vlkJUXServerAccess;

    Text zzzGetJUXInfo(const Text& key);
    void zzzLoggedOut();
    Text zzzPost(const Text& question);

    std::shared_ptr<vlk::data::vlkHTTP> http_;
    std::shared_ptr<HttpSink> httpSink_;
    Text versionText_;
    Long applicationID_ = 15;
    std::map<Text, Text> shellAnswers_;
    // Error event codes of the HTTP client, newest last (kept short).
    std::vector<Long> httpErrors_;
    platform::com::EventSource<__vlkJUXServer> events_;
};

}  // namespace vlkData
