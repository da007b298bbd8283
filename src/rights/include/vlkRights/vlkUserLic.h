#pragma once
// The user-rights object: holds the signed-in user's rights text and answers
// whether an action on a resource is allowed with a given access. Callers
// take the shared one from kefLicGlobal::UserLic.
#include "platform/com/Events.h"
#include "vlkRights/RightsEnums.h"

namespace platform::com {
class DispatchTable;
}

namespace vlkRights {

// Events of vlkUserLic.
class VLKRIGHTS_API __vlkUserLic {
public:
    virtual ~__vlkUserLic() = default;
    // Never raised by the library's own code; the error handler raises it on
    // the terminate request.
    virtual void PleaseTerminate() {}
    // LoadUserRights asks for the rights text: the handler fills
    // oUserRights, which arrives empty.
    virtual void GetUserRights(Text& oUserRights) { (void)oUserRights; }
};

class VLKRIGHTS_API vlkUserLic : public platform::com::Object {
public:
    static constexpr platform::TextView ClassName = u"vlkUserLic";

    vlkUserLic();
    ~vlkUserLic() override;

    // Raises GetUserRights and keeps a non-empty answer; an empty one leaves
    // the stored rights as they were.
    void LoadUserRights();

    // True when the rights grant every bit of iAccess (0 means AccessRead)
    // for the action on the resource. Anything that cannot be read as a
    // mask, and any failure on the way, denies.
    bool Action(Long iAction, Long iResourceID = 0, Long iAccess = 0);

    // The stored rights text.
    const Text& UserRights() const noexcept { return userRights_; }

    platform::com::EventSource<__vlkUserLic>& events() noexcept { return events_; }

    const platform::com::DispatchTable* dispatchTable() const noexcept override;
    Text typeName() const override { return Text(ClassName); }

private:
    Text userRights_;
    platform::com::EventSource<__vlkUserLic> events_;
};

}  // namespace vlkRights
