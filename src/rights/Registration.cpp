// The classes of the user-rights library as the factory knows them
// ("vlkRights.<class>").
#include "platform/com/Factory.h"
#include "vlkRights/kefLicGlobal.h"

VLK_EXPORT void vlkRegisterClasses(platform::com::Registrar& r) {
    using platform::com::Instancing;
    r.add(u"kefLicGlobal", [] { return platform::ObjectRef(std::make_shared<vlkRights::kefLicGlobal>()); },
          Instancing::Application);
    // Handed out only by kefLicGlobal.UserLic.
    r.add(u"vlkUserLic", [] { return platform::ObjectRef(std::make_shared<vlkRights::vlkUserLic>()); },
          Instancing::NotCreatable);
}
