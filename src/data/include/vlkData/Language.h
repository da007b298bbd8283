#pragma once
// The language library the data library takes its texts from, for the
// components that show texts beside it and must speak the same language.
#include "vlkData/Api.h"

namespace vlkData {

// The programmatic identifier of the language object to create
// ("vlkLngDE.clsLanguage" unless the machine setting "Language" names
// another known language library).
VLKDATA_API Text SelectedLanguageClass();

}  // namespace vlkData
