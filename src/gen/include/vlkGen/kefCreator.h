#pragma once
// The generic library's object factory (an application object): hands out
// its service objects by object kind. Creating one starts the library on
// this thread.
#include "platform/com/Events.h"
#include "vlkGen/Api.h"

namespace vlkGen {

// One bit per kind. The factory compares a request with each value, so a
// combination of kinds names no object.
enum ObjectsToActivate : Long {
    OTA_COMM = 0x1,
    OTA_GEN = 0x2,
    OTA_HTTP = 0x4,
    OTA_FTP = 0x8,
    OTA_SYS = 0x10,
    OTA_STRUC = 0x20,
    OTA_USR = 0x40,
    OTA_WND = 0x80,
    OTA_PRT = 0x100,
    OTA_CRYPT = 0x200,
    OTA_FILE = 0x400,
    OTA_REG = 0x800,
    OTA_ERR = 0x1000,
    OTA_ESC = 0x2000,
    OTA_DBG = 0x4000,
    OTA_INET = 0x8000,
    ota_DATALOW = 0x10000,
    OTA_DATAHIGH = 0x20000,
    OTA_COOLBAR = 0x40000,
    OTA_DATASEC = 0x80000,
    OTA_DATASQL = 0x100000,
    OTA_VCONT = 0x200000,
    OTA_CONTSTYL = 0x400000,
    OTA_DATAGRID = 0x800000,
    OTA_DATALIST = 0x1000000,
    OTA_DATATREE = 0x2000000,
    OTA_SPLITTER = 0x4000000,
    OTA_DATATRANS = 0x8000000,
    OTA_MENU = 0x10000000,
    OTA_alles = 0x7FFFFFFF,
};

// Events of kefCreator; the factory raises neither.
class VLKGEN_API __kefCreator {
public:
    virtual ~__kefCreator() = default;
    virtual void Identify(Text& /*pIDString*/) {}
    virtual void PleaseTerminate() {}
};

class VLKGEN_API kefCreator : public platform::com::Object {
public:
    static constexpr platform::TextView ClassName = u"kefCreator";

    kefCreator();
    ~kefCreator() override;

    Text Creator() const { return creator_; }
    void Creator(const Text& value) { creator_ = value; }
    // A new object, or a shared instance, of exactly that kind; Nothing for
    // a kind without an object here, a combination of kinds, or a shared
    // kind before the library start or after its end.
    ObjectRef GetNewObject(Long& pOTA);
    void InstallExceptionHandler();
    // Only the registry bits have an effect: they create the shared
    // registry object when it is missing. Every error is ignored.
    void Instance(Long& potaActivateFlags, ObjectRef* o = nullptr);
    Text LibVersion();
    void Terminate();
    // Passes a division-by-zero error (11) to the caller for "error", in
    // any case; answers a fixed text otherwise.
    Text TestThis(Text& pa);

    platform::com::EventSource<__kefCreator>& events() { return events_; }

    const platform::com::DispatchTable* dispatchTable() const noexcept override;
    Text typeName() const override { return Text(ClassName); }

private:
    Text creator_;
    platform::com::EventSource<__kefCreator> events_;
};

// The library's version.
inline constexpr Long VersionMajor = 1;
inline constexpr Long VersionMinor = 21;
inline constexpr Long VersionRevision = 878;

}  // namespace vlkGen
