#pragma once
// The skin kit's colour conversion between red-green-blue and
// hue-lightness-saturation in 32-bit floats, and its small helpers.
#include "platform/base/Text.h"

namespace JUX::mDeclares {

using platform::Long;
using platform::TextView;

// Channels 0 to 255 in; hue in sextants from -1 to below 5, saturation and
// lightness from 0 to 1 out.
void RGBToHLS(Long red, Long green, Long blue, float& hue, float& saturation, float& lightness);
// Channels rounded to the nearest whole number, halves to even.
void HLSToRGB(float hue, float saturation, float lightness, Long& red, Long& green, Long& blue);

// The smallest and the largest of three, with the classic tie rules (which
// only show for values that do not compare, such as NaN).
float Minimum(float a, float b, float c);
float Maximum(float a, float b, float c);

// Kept for the kit's callers; writes nothing.
void LogEvent(TextView text);

}  // namespace JUX::mDeclares
