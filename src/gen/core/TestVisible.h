#pragma once
// The mark of the library's internal functions that its own tests call:
// exported from test builds only, hidden otherwise.
#ifdef VLK_TESTING
#define VLKGEN_TEST_VISIBLE __attribute__((visibility("default")))
#else
#define VLKGEN_TEST_VISIBLE
#endif
