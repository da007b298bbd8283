#include "vlkRights/vlkUserLic.h"

#include "platform/com/Dispatch.h"
#include "src/common/Operation.h"
#include "src/rights/AccessMask.h"

namespace vlkRights {

using platform::com::Args;
using platform::com::VbGet;
using platform::com::VbMethod;

vlkUserLic::vlkUserLic() = default;
vlkUserLic::~vlkUserLic() = default;

void vlkUserLic::LoadUserRights() {
    vlk::common::Operation op{ClassName, u"LoadUserRights",
                              [this] { events_.raise(&__vlkUserLic::PleaseTerminate); }};
    op.step([&] {
        Text answer;
        events_.raise(&__vlkUserLic::GetUserRights, answer);
        if (!answer.empty()) userRights_ = std::move(answer);
    });
}

bool vlkUserLic::Action(Long iAction, Long iResourceID, Long iAccess) {
    // Stays false unless the one step that grants completes: a failure
    // answered with Ignore or Abort must never let the caller in.
    bool granted = false;
    vlk::common::Operation op{ClassName, u"Action",
                              [this] { events_.raise(&__vlkUserLic::PleaseTerminate); }};
    op.step([&] {
        const uint32_t asked = static_cast<uint32_t>(iAccess == 0 ? AccessRead : iAccess);
        const std::optional<uint32_t> mask = accessMask(userRights_, iAction, iResourceID);
        granted = mask && (*mask & asked) == asked;
    });
    return granted;
}

const platform::com::DispatchTable* vlkUserLic::dispatchTable() const noexcept {
    using C = vlkUserLic;
    static const platform::com::DispatchTable table = platform::com::dispatchTableOf<C>(ClassName, {
        {u"LoadUserRights", VbMethod, [](C& c) { c.LoadUserRights(); }},
        {u"Action", VbMethod, [](C& c, Args a) {
             return c.Action(a[0].toLong(), a[1].toLong(), a[2].toLong());
         }, 1, {Long(0), Long(0)}},
        {u"UserRights", VbGet, [](C& c) { return c.UserRights(); }},
    });
    return &table;
}

}  // namespace vlkRights
