#include "src/gen/ports/Language.h"

#include <atomic>

#include "platform/base/errors/Error.h"
#include "platform/base/values/Variant.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Factory.h"
#include "platform/com/ThreadModule.h"

namespace vlkGen {

namespace com = platform::com;

namespace {

std::atomic<LanguageChooser> chooser{nullptr};

struct LanguageModule {
    platform::ObjectRef language;
};

LanguageModule& languageModule() { return com::threadModule<LanguageModule>("vlkGen.language"); }

}  // namespace

void SetLanguageChooser(LanguageChooser choose) { chooser.store(choose); }

platform::ObjectRef SharedLanguage() {
    LanguageModule& m = languageModule();
    if (!m.language) {
        const LanguageChooser choose = chooser.load();
        // Only a library whose top has not been loaded lacks the chooser.
        if (!choose) platform::raise(91, u"vlkGen");
        m.language = com::CreateObject(choose());
    }
    return m.language;
}

Text LanguageText(Long id) {
    return com::invoke(SharedLanguage(), u"GetString", com::VbMethod, {platform::Variant(id)}).toText();
}

}  // namespace vlkGen
