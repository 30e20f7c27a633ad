// How the octaves of "Perlin noise" add up: each octave's noise value v
// (-1..1) goes through the curve of the effect's type before it joins the sum.
//
//   0 plain:  sum + (v * 256 + 128)
//   1 ridged: sum + |v| * 512
//   2 sine:   sum + (sin(v * 360 * 0.01745) + 1) * 128
//   3 cosine: sum + (cos(v * 360 * 0.01745) + 1) * 128
//   other types add nothing.
//
// The sum is a float; the sine and cosine are taken in double precision and
// their sum rounded back to a float.
#pragma once

#include <cstddef>
#include <cstdint>

namespace wex {

// One octave's curve applied to one sample.
float addOctave(float sum, float v, int32_t type);

// sum[i] = addOctave(sum[i], v[i], type) for i < n, to the bit.
void addOctaveRow(float* sum, const float* v, size_t n, int32_t type);

}  // namespace wex
