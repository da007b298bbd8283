#pragma once
// Smaller limits for the picture loads of one caller: within a LoadLimits'
// scope every load on this thread refuses (error 481), from the header and
// before any pixel is allocated, a raster picture with a side above `side`
// or more than `pixels` pixels. The loaders' own limits stay the upper
// bound; scopes nest, the innermost and smallest holding.
#include "platform/base/Api.h"

#include <cstdint>

PLATFORM_API_BEGIN

namespace platform::imaging {

class LoadLimits {
public:
    LoadLimits(int side, int64_t pixels);
    ~LoadLimits();
    LoadLimits(const LoadLimits&) = delete;
    LoadLimits& operator=(const LoadLimits&) = delete;

private:
    int side_;
    int64_t pixels_;
};

}  // namespace platform::imaging

PLATFORM_API_END
