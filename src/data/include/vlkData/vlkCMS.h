#pragma once
// The document-server client: logs in and out, fetches documents by number,
// uploads files as documents and passes requests on to server-side
// providers, each as one call of the server page with an "action".
#include <memory>

#include "platform/com/Events.h"
#include "vlkData/Api.h"

namespace vlk::data {
class vlkHTTP;
}

namespace vlkData {

class IVLKCompress;

class VLKDATA_API __vlkCMS {
public:
    virtual ~__vlkCMS() = default;
    virtual void PleaseTerminate() {}
};

class VLKDATA_API vlkCMS : public platform::com::Object {
public:
    static constexpr TextView ClassName = u"vlkCMS";

    vlkCMS();
    ~vlkCMS() override;

    Text LogInUserID() const { return LogInUserID_; }
    void LetLogInUserID(TextView value) { LogInUserID_ = Text(value); }
    Text LogInPassword() const { return LogInPassword_; }
    void LetLogInPassword(TextView value) { LogInPassword_ = Text(value); }
    Text LogInDomain() const { return LogInDomain_; }
    void LetLogInDomain(TextView value) { LogInDomain_ = Text(value); }
    Text LogInProvider() const { return LogInProvider_; }
    void LetLogInProvider(TextView value) { LogInProvider_ = Text(value); }
    Text CMSServerAddress() const { return CMSServerAddress_; }
    void LetCMSServerAddress(TextView value) { CMSServerAddress_ = Text(value); }

    // Uploads the file; the number the server gives the document lands in
    // ioDocumentID (unchanged when the reply is no XML). An empty name
    // becomes the path, an empty format the file type's content type.
    // Errors reading the file or the number reach the caller. Answers 0.
    Long DocumentUploadByFile(TextView iPath, Text& ioName, Text& ioFormat, Long& ioDocumentID);
    Text EncodeURL(TextView iStr);
    Text CMSQueryExternal(TextView iProvider, Text& iAddParams, Long iDocID = 0, TextView iVerb = u"GET",
                          TextView iRawData = {});
    Text DocumentByID(Long iDocID);
    // True when the server answers exactly "Session Killed"; the session id
    // is kept either way.
    bool LogOut();
    void LetUserAgent(TextView value);
    // True when the server hands out a session id (GUID form), which is then
    // sent with every later request; any other answer keeps the old one.
    bool LogIn();
    // One call of the server page. Parameters not beginning with "&" get
    // one, in the caller's text too. "GET" (exactly) goes as a GET, any
    // other verb as a form POST with iRawData as its body.
    Text CMSQuery(TextView iAction, Long iDocID, TextView iProvider, Text& iAddParams, TextView iVerb = u"GET",
                  TextView iRawData = {});
    Text CMSQuery(TextView iAction, Long iDocID = 0, TextView iProvider = {});

    platform::com::EventSource<__vlkCMS>& events() { return events_; }
    const platform::com::DispatchTable* dispatchTable() const noexcept override;
    Text typeName() const override { return Text(ClassName); }

private:
    struct HttpSink;
    friend struct HttpSink;

    Text coded(TextView value);
    Text contentType(const Text& extension);
    void pleaseTerminate();

    Text LogInUserID_;
    Text LogInPassword_;
    Text LogInDomain_;
    Text LogInProvider_ = u"vlkJUXCMSSide.vlkLogin";
    Text CMSServerAddress_ = u"http://localhost/ui.asp";
    Text sessionID_;
    std::shared_ptr<vlk::data::vlkHTTP> http_;
    std::shared_ptr<HttpSink> httpSink_;
    std::unique_ptr<IVLKCompress> compress_;
    platform::com::EventSource<__vlkCMS> events_;
};

}  // namespace vlkData
