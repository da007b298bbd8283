#pragma once
// The data query object: puts one server question and hands back the reply
// text, announcing it by two events; fetches product pictures and
// pictograms into temporary files.
#include <memory>

#include "platform/com/Events.h"
#include "vlkData/Api.h"

namespace vlk::data {
class vlkHTTP;
}

namespace vlkData {

class vlkJUXServer;

class VLKDATA_API __kefHighData {
public:
    virtual ~__kefHighData() = default;
    // Right after the reply arrived; a replaced text is what the caller and
    // DataCompleted see.
    virtual void DataArrived(Text& /*pData*/, Long /*pID*/) {}
    virtual void DataCompleted(Text /*pData*/, Long /*pID*/) {}
    virtual void PleaseTerminate() {}
    // Declared for callers; nothing raises it.
    virtual void Error(Long /*bkNumber*/, Text /*bkDescription*/) {}
};

class VLKDATA_API kefHighData : public platform::com::Object {
public:
    static constexpr TextView ClassName = u"kefHighData";

    kefHighData();
    ~kefHighData() override;

    // Free texts of the caller; the object never reads them.
    Text creator() const { return creator_; }
    void creator(const Text& value) { creator_ = value; }
    Text Data() const { return data_; }
    void Data(const Text& value) { data_ = value; }

    // The reply payload to pQuestion (written into iFilePathName too when it
    // names a file); raises DataArrived and DataCompleted in every case. The
    // identity, password, GUID and no-event arguments are not used.
    Text GetDBInformation(const Text& pQuestion, const Text& pID = {}, const Text& pPass = {},
                          const Text& pGUID = {}, bool pNoEvent = false, const Text& iFilePathName = {},
                          ObjectRef ioObject = {});
    // Always the empty text.
    Text EANtoPicPath(const Text& pEAN, const Variant& WithFileName = {});
    // Raises 9999 "ChangePW is not implemented".
    void ChangePW(const Text& pUID, const Text& pPWOld, const Text& pPWNew);
    // Sends "set" and the question; no event.
    Text SetDBInformation(const Text& pQuestion, const Text& pID = {}, const Text& pPass = {});
    bool SQLTrace() const { return false; }
    void SQLTrace(bool) {}
    // The search syntax comes with the search family.
    Text SyntaxUserToKEF(const Text& pUserInput, bool& pBigSelection);
    Text SyntaxUserToAddress(const Text& pUserInput);
    // The product picture of an EAN (1 to 14 digits, optionally after "@")
    // in a new temporary file, or "" when the server sent none. A type that
    // is not one word of letters and digits, or another EAN, asks nothing.
    Text GetPictureFromHD(const Text& iEAN, const Text& iID, const Text& iPass, const Text& iType);
    // The file "vlkpictog<id>" in the temporary folder, holding the
    // pictogram or the empty picture. An id of anything but letters, digits,
    // "_", "-" and "." (1 to 64 characters) asks nothing and answers "".
    Text GetPictogramFromHD(const Text& iPicID, const Text& iID, const Text& iPass);
    // A 1×1 transparent PNG, one character per byte.
    Text emptypng();

    platform::com::EventSource<__kefHighData>& events() { return events_; }
    const platform::com::DispatchTable* dispatchTable() const noexcept override;
    Text typeName() const override { return Text(ClassName); }

private:
    friend struct kefHighDataAccess;

    void pleaseTerminate();
    vlkJUXServer& server();

    Text CorrectTime(Long pMilliseconds);
    bool GetDBCache(const Text& pQuestion, const Text& pSuffix, Long pFlags, Long& pMarker, Text& pCached,
                    Text& pKey);
    void PushToCache(Text& pReply);
    Text GetStringFileURL(const Text& pSource);
    Text URLDecode(const Text& pText);
    Text privHlpReplaceOnce(const Text& pBuffer, const Text& pSearched, const Text& pReplacement);
    void PrepareGetDBInfoInitializeParameters(Text& pQuestion, const Text& pID, Text& pPass, Text& pU, Text& pH,
                                              Text& pV, Text& pGUID, bool& pAU);

    Text creator_;
    Text data_;
    std::shared_ptr<vlkJUXServer> server_;
    std::shared_ptr<vlk::data::vlkHTTP> http_;
    platform::com::EventSource<__kefHighData> events_;
};

}  // namespace vlkData
