#include "vlkRights/kefLicGlobal.h"

#include <array>

#include "platform/com/Dispatch.h"
#include "src/common/Operation.h"

namespace vlkRights {

using platform::Variant;
using platform::com::Args;
using platform::com::VbGet;
using platform::com::VbMethod;
using platform::com::VbSet;

// Listens to the user-rights object that UserLic is loading. A member
// object rather than the global object itself, so that connecting needs no
// shared reference to the global object.
class kefLicGlobal::Listener final : public __vlkUserLic {
public:
    explicit Listener(kefLicGlobal& owner) : owner_(owner) {}
    void GetUserRights(Text& oUserRights) override { owner_.answerGetUserRights(oUserRights); }

private:
    kefLicGlobal& owner_;
};

kefLicGlobal::kefLicGlobal() : listener_(std::make_shared<Listener>(*this)) {}
kefLicGlobal::~kefLicGlobal() = default;

std::shared_ptr<vlkUserLic> kefLicGlobal::UserLic() {
    if (userLic_) return userLic_;
    vlk::common::Operation op{ClassName, u"UserLic",
                              [this] { events_.raise(&__kefLicGlobal::PleaseTerminate); }};
    auto fresh = std::make_shared<vlkUserLic>();
    const platform::com::Cookie cookie = fresh->events().connect(listener_);
    op.step([&] { fresh->LoadUserRights(); });
    fresh->events().disconnect(cookie);
    userLic_ = fresh;
    return fresh;
}

void kefLicGlobal::ResetUserLicense() { userLic_.reset(); }

void kefLicGlobal::RightsProvider(ObjectRef provider) { provider_ = std::move(provider); }

void kefLicGlobal::answerGetUserRights(Text& oUserRights) {
    // No provider registered: the rights stay empty and every request is
    // denied, with no error box.
    const ObjectRef provider = provider_.lock();
    if (!provider) return;
    vlk::common::Operation op{ClassName, u"GetUserRights",
                              [this] { events_.raise(&__kefLicGlobal::PleaseTerminate); }};
    op.step([&] {
        std::array<Variant, 1> question{Variant(u"UserLicense")};
        oUserRights = platform::com::invoke(provider, u"GetDBInformation", VbMethod, question).toText();
    });
}

const platform::com::DispatchTable* kefLicGlobal::dispatchTable() const noexcept {
    using C = kefLicGlobal;
    static const platform::com::DispatchTable table = platform::com::dispatchTableOf<C>(ClassName, {
        {u"UserLic", VbGet, [](C& c) { return ObjectRef(c.UserLic()); }},
        {u"ResetUserLicense", VbMethod, [](C& c) { c.ResetUserLicense(); }},
        {u"RightsProvider", VbSet, [](C& c, Args a) { c.RightsProvider(a[0].toObject()); }, 1},
    });
    return &table;
}

}  // namespace vlkRights
