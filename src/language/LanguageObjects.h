#pragma once
// The language object of another language library, created by its
// programmatic identifier "<library>.clsLanguage".
#include <memory>

#include "vlkLng/clsLanguage.h"

namespace vlkLng {

// library is a library name such as "vlklngde"; raises 429 when nothing can
// be created.
std::shared_ptr<_clsLanguage> createLanguageObject(platform::TextView library);

}  // namespace vlkLng
