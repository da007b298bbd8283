#include "src/language/LanguageObjects.h"

#include "platform/com/Factory.h"

namespace vlkLng {

std::shared_ptr<_clsLanguage> createLanguageObject(platform::TextView library) {
    const platform::ObjectRef object = platform::com::CreateObject(Text(library) + u".clsLanguage");
    return platform::com::queryInterface<_clsLanguage>(object);
}

}  // namespace vlkLng
