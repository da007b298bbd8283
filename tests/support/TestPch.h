// The one header every test includes, compiled once for all test
// executables. Only GoogleTest pays for itself here: a header that compiles
// faster than the precompiled image it adds can be loaded (gmock and the
// standard headers measured so) stays with the files that include it.
#pragma once
#include <gtest/gtest.h>
