#pragma once
// The input controls' table and specification reader as their own tests
// see them; not part of the public interface.
#include "src/gen/ui/ControlTable.h"

#ifdef VLK_TESTING
#define VLKGEN_CONTROL_TEST_API __attribute__((visibility("default")))

namespace vlkGen::testhooks {

struct ParsedInputType {
    detail::ControlEntry entry;
    detail::InputTypeOutcome outcome;
};
// Reads the specification into a fresh record.
VLKGEN_CONTROL_TEST_API ParsedInputType parseInputType(const platform::Text& spec, bool noTabShift,
                                                       platform::Date today);
// A copy of the thread's record of that number (a free record outside the
// table) and the table's size.
VLKGEN_CONTROL_TEST_API detail::ControlEntry controlEntry(platform::Long index);
VLKGEN_CONTROL_TEST_API platform::Long controlTableSize();
VLKGEN_CONTROL_TEST_API platform::Long findEntryByControl(const platform::ObjectRef& control);

}  // namespace vlkGen::testhooks
#endif  // VLK_TESTING
