#pragma once
// Device contexts cross the object model as 32-bit numbers (a picture box's
// hDC, a grid's DrawCell event, a printer's myHDC). The handle table keeps
// every handle within 32 bits, so a number widens back without its sign:
// a handle past 2^31 arrives as a negative number and must not sign-extend.
#include <cstdint>

#include "platform/base/Api.h"
#include "platform/gdi/Types.h"

PLATFORM_API_BEGIN

namespace platform::gdi {

inline HDC dcFromHandle(int32_t value) {
    return reinterpret_cast<HDC>(static_cast<uintptr_t>(static_cast<uint32_t>(value)));
}

}  // namespace platform::gdi

PLATFORM_API_END
