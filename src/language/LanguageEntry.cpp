// The registration of one language library; built once per library with its
// own table (VLK_LNG_TABLE) and file name (VLK_LNG_NAME).
#include "platform/com/Factory.h"
#include "src/language/LanguageObjects.h"
#include "src/language/clsLanguage.h"

VLK_EXPORT void vlkRegisterClasses(platform::com::Registrar& r) {
    r.add(u"clsLanguage", [] {
        return platform::ObjectRef(std::make_shared<vlkLng::clsLanguage>(vlkLng::VLK_LNG_TABLE, VLK_LNG_NAME,
                                                                          &vlkLng::createLanguageObject));
    }, platform::com::Instancing::Creatable);
}
