#pragma once
// The mark of the library's internal classes and functions that its own
// tests call: exported from test builds only, hidden otherwise.
#ifdef VLK_TESTING
#define VLKCELLED_TEST_VISIBLE __attribute__((visibility("default")))
#else
#define VLKCELLED_TEST_VISIBLE
#endif
