// The vector (0, 1) turned by many angles at once, as the hue field needs it
// for every pixel: to the bit what RotateVector gives, for a fraction of the
// cost of libm's sine and cosine.
#pragma once

#include <cstdint>

namespace wex::forcefield {

// x[i], y[i] = (0, 1) turned by angle[i] degrees, exactly as
// RotateVector(angle[i], x, y) leaves x = 0, y = 1. Any angle is allowed;
// those of 0..400 degrees take the fast way.
void turnUp(const float* angle, int32_t n, float* x, float* y);

}  // namespace wex::forcefield
