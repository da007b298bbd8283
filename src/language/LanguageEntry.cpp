// The entry of one language library; built once per library with its own
// table (VLK_LNG_TABLE) and file name (VLK_LNG_NAME).
#include "src/language/LanguageObjects.h"
#include "src/language/clsLanguage.h"

extern "C" __attribute__((visibility("default"))) void vlkLngCreateLanguage(
    std::shared_ptr<vlkLng::_clsLanguage>* out) {
    *out = std::make_shared<vlkLng::clsLanguage>(vlkLng::VLK_LNG_TABLE, VLK_LNG_NAME,
                                                 &vlkLng::createLanguageObject);
}
