#pragma once
// The shared language object, once per thread, made on first need from the
// language library the library's top chooses (the one its settings name),
// so that every family shows its texts without reaching up for the
// settings.
#include "platform/base/text/Text.h"
#include "platform/com/Object.h"

namespace vlkGen {

using platform::Long;
using platform::Text;

// The identifier of the language library's class; the library's top names
// the function that chooses it, once, when the library is loaded.
using LanguageChooser = Text (*)();
void SetLanguageChooser(LanguageChooser choose);

// The shared language object, created on first need; Nothing when the
// language library cannot be created.
platform::ObjectRef SharedLanguage();
// The language text of that number from the shared language object; raises
// when there is none.
Text LanguageText(Long id);

}  // namespace vlkGen
