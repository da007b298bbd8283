#include <gtest/gtest.h>
#include "platform/base/Conversions.h"
