#pragma once
// Creating the language object of another language library by its name,
// as the programmatic identifier "<library>.clsLanguage" does: the library
// file lib<Component>.so is found without regard to case, loaded once and
// asked for a new object through its exported entry.
#include <memory>

#include "vlkLng/clsLanguage.h"

namespace vlkLng {

// The exported entry of each language library.
inline constexpr const char* CreateEntryName = "vlkLngCreateLanguage";
using CreateEntry = void (*)(std::shared_ptr<_clsLanguage>* out);

// Raises 429 when the library cannot be found or loaded.
std::shared_ptr<_clsLanguage> createLanguageObject(platform::TextView library);

}  // namespace vlkLng
