// The class hosts create by identifier ("Brindlet.vlkBrindlet").
#include "Brindlet/vlkBrindlet.h"
#include "platform/com/Factory.h"

VLK_EXPORT void vlkRegisterClasses(platform::com::Registrar& r) {
    r.add(u"vlkBrindlet", [] { return platform::ObjectRef(std::make_shared<Brindlet::vlkBrindlet>()); },
          platform::com::Instancing::Creatable);
}
