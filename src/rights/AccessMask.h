#pragma once
// Reading an access mask out of the user rights text.
#include <cstdint>
#include <optional>

#include "vlkRights/Api.h"

namespace vlkRights {

// The bits of a normalised number text (an optional "-", digits and at most
// one "."): whole numbers from -2147483648 to 4294967295, after rounding
// halves to even, so that a mask written signed or unsigned gives the same
// bits. Nothing for a value outside that range or a text that is no number.
std::optional<uint32_t> maskBits(platform::TextView normalised);

// The mask the rights text grants for the action on the resource: the field
// named after the resource inside the structure named after the action; 0
// when either is missing or the field holds no number.
std::optional<uint32_t> accessMask(platform::TextView rights, Long action, Long resource);

}  // namespace vlkRights
