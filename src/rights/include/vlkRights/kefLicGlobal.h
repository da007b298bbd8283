#pragma once
// The user-rights library's global object (an application object, one per
// process): hands out the one shared user-rights object and fetches its
// rights text, once, from the registered rights provider.
#include <memory>

#include "platform/com/Events.h"
#include "vlkRights/vlkUserLic.h"

namespace vlkRights {

// Events of kefLicGlobal.
class VLKRIGHTS_API __kefLicGlobal {
public:
    virtual ~__kefLicGlobal() = default;
    // Raised by the error handler on the terminate request.
    virtual void PleaseTerminate() {}
};

class VLKRIGHTS_API kefLicGlobal : public platform::com::Object {
public:
    static constexpr platform::TextView ClassName = u"kefLicGlobal";

    kefLicGlobal();
    ~kefLicGlobal() override;

    // The shared user-rights object, made and loaded on first use. Without a
    // rights provider its rights text stays empty and every request is
    // denied.
    std::shared_ptr<vlkUserLic> UserLic();

    // Drops the shared object; the next UserLic asks the provider again.
    void ResetUserLicense();

    // The rights provider: any object with the late-bound member
    // GetDBInformation(pQuestion), asked with "UserLicense". It stays
    // registered across ResetUserLicense.
    void RightsProvider(ObjectRef provider);

    platform::com::EventSource<__kefLicGlobal>& events() noexcept { return events_; }

    const platform::com::DispatchTable* dispatchTable() const noexcept override;
    Text typeName() const override { return Text(ClassName); }

private:
    class Listener;

    void answerGetUserRights(Text& oUserRights);

    std::shared_ptr<vlkUserLic> userLic_;
    // Held weakly: the provider (the label host control) lives as long as
    // its host keeps it; the library must not keep it past its host's form.
    std::weak_ptr<platform::com::Object> provider_;
    std::shared_ptr<Listener> listener_;
    platform::com::EventSource<__kefLicGlobal> events_;
};

}  // namespace vlkRights
