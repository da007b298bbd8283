#pragma once
// Seams of the rendering engine for its own tests; not part of the public
// interface.
#include "src/gen/core/TestHooks.h"
#include "src/gen/printing/CellDrawers.h"

#ifdef VLK_TESTING
namespace vlkGen::testhooks {

// Puts a drawer in place of the library's for a cell type (lower case) on
// this thread; nullptr gives the type back to the library.
VLKGEN_TEST_API void setCellDrawer(platform::TextView type, CellDrawer drawer);

}  // namespace vlkGen::testhooks
#endif  // VLK_TESTING
