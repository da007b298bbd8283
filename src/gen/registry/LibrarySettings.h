#pragma once
// The library's settings accessor, once per thread, and the settings of
// its "[_Std]" section as every family above the registry reads them.
#include "platform/base/text/Text.h"
#include "platform/com/Object.h"

namespace vlk {
class vlkRegistry;
}

namespace vlkGen {

using platform::Text;

// The registry accessor on "Software\\Veltmark\\Brindlet", write-back off:
// made when the thread first asks for it.
vlk::vlkRegistry& LibrarySettings();
// The same accessor as the object other classes keep.
platform::ObjectRef LibrarySettingsObject();

bool ReadSettingBool(const Text& name, bool defaultValue);
Text ReadSettingText(const Text& name, const Text& defaultValue);

}  // namespace vlkGen
