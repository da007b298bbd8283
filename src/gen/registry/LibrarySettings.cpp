#include "src/gen/registry/LibrarySettings.h"

#include <memory>

#include "platform/com/ThreadModule.h"
#include "src/gen/registry/vlkRegistry.h"

namespace vlkGen {

namespace {

constexpr platform::TextView LibrarySettingsKey = u"Software\\Veltmark\\Brindlet";

struct SettingsModule {
    std::shared_ptr<vlk::vlkRegistry> accessor;
};

SettingsModule& settingsModule() { return platform::com::threadModule<SettingsModule>("vlkGen.settings"); }

}  // namespace

vlk::vlkRegistry& LibrarySettings() { return static_cast<vlk::vlkRegistry&>(*LibrarySettingsObject()); }

platform::ObjectRef LibrarySettingsObject() {
    SettingsModule& m = settingsModule();
    if (!m.accessor) {
        m.accessor = std::make_shared<vlk::vlkRegistry>();
        m.accessor->LetRegBasePath(LibrarySettingsKey);
        m.accessor->LetWriteBackBehaviour(vlk::VLKREGISTRYWRITEBACK::DontWrite);
    }
    return m.accessor;
}

bool ReadSettingBool(const Text& name, bool defaultValue) {
    return LibrarySettings().ValueBoolean(name, defaultValue, vlk::kStdKeyPath);
}

Text ReadSettingText(const Text& name, const Text& defaultValue) {
    return LibrarySettings().Value(name, defaultValue, vlk::kStdKeyPath);
}

}  // namespace vlkGen
