#pragma once
// Page units (tenths of a millimetre) to device units and back, through the
// context's MM_LOMETRIC mapping, the printer objects' shared zoom and, for
// bitmap output, a factor per axis; and the handle values of device
// contexts as the engine's Long properties carry them.
#include <cstdint>

#include "platform/base/values/Values.h"
#include "platform/gdi/HandleNumbers.h"
#include "platform/gdi/Types.h"

namespace vlkGen::detail {

using platform::Currency;
using platform::Long;
using platform::gdi::HDC;

struct DeviceMapping {
    Currency scale = Currency::fromRaw(Currency::Scale);  // the zoom, four decimals
    bool bitmap = false;
    double factorX = 1.0;
    double factorY = 1.0;
};

// MM_LOMETRIC has y growing upward: callers negate page y values first.
// Results are rounded halves to even; 6 when one leaves the Long range.
void LogicalToDevice(HDC dc, Long& x, Long& y, const DeviceMapping& mapping);
// The way back: no zoom, divided by the bitmap factors.
void DeviceToLogical(HDC dc, Long& x, Long& y, const DeviceMapping& mapping);

// The drawing layer's handles fit 32 bits (see its handle table).
template <class H>
H HandleFromLong(Long value) {
    return reinterpret_cast<H>(static_cast<uintptr_t>(static_cast<uint32_t>(value)));
}
inline Long LongFromHandle(const void* handle) {
    return static_cast<Long>(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(handle)));
}
inline Long LongFromDc(HDC dc) { return LongFromHandle(dc); }

// Sums and differences of device coordinates; 6 outside the Long range.
Long AddChecked(Long a, Long b);
Long SubChecked(Long a, Long b);
Long NegChecked(Long a);

}  // namespace vlkGen::detail
