// The "Adjust" group: effects that change each pixel's colour on its own.
//
// Every effect reads the frame's source S and writes the colours of D; none
// touches D.A. The arguments are the slot values as the dispatch passes them
// (already rounded where an effect takes whole numbers).
#pragma once

#include <array>
#include <cstdint>

#include "effects/effect.h"

namespace wex {

// Multiplies D's R, G and B by red / 255, green / 255 and blue / 255 (255 keeps
// a channel, 512 about doubles it).
void colorAdjustment(EffectFrame& f, float red, float green, float blue);

// Adds round(red), round(green) and round(blue) to D's channels, limited.
void colorAdd(EffectFrame& f, float red, float green, float blue);

// The byte-to-byte map of "Value adjustment": gain, brightness offset, contrast
// spread and gamma, all at 100 for the neutral setting. Worked in 32-bit floats.
using ValueTable = std::array<uint8_t, 256>;
ValueTable valueTable(float value, float brightness, float contrast, float gamma);

// Every colour byte of D through valueTable.
void valueAdjustment(EffectFrame& f, float value, float brightness, float contrast, float gamma);

// D = S thresholded by luminance at level.
void threshold(EffectFrame& f, int32_t level);

// Pulls each colour of S towards the float average of its channels:
// saturation 255 keeps it, 0 gives the plain grey. Covers the spare column and row.
void saturation(EffectFrame& f, float saturation);

// D turned by hue degrees, its saturation times saturation / 100 and its value
// times value / 255, over every byte of the planes.
void hueSatValue(EffectFrame& f, float hue, float saturation, float value);

// D = S tinted with the colour (red, green, blue).
void tint(EffectFrame& f, int32_t red, int32_t green, int32_t blue);

}  // namespace wex
