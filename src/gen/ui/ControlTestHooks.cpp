#include "src/gen/ui/ControlTestHooks.h"

namespace vlkGen::testhooks {

ParsedInputType parseInputType(const platform::Text& spec, bool noTabShift, platform::Date today) {
    ParsedInputType parsed;
    detail::ResetOptions(parsed.entry);
    parsed.outcome = detail::ParseInputType(spec, parsed.entry, noTabShift, today);
    return parsed;
}

detail::ControlEntry controlEntry(platform::Long index) {
    const detail::ControlEntry* entry = detail::EntryAt(index);
    return entry ? *entry : detail::ControlEntry{};
}

platform::Long controlTableSize() { return static_cast<platform::Long>(detail::ControlTable().size()); }

platform::Long findEntryByControl(const platform::ObjectRef& control) { return detail::FindEntryByControl(control); }

}  // namespace vlkGen::testhooks
