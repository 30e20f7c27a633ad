// Turning a vector by an angle in degrees, as the motion blur and the force
// field do it.
#pragma once

namespace wex {

// (x, y) turned by angle degrees in place: x' = cos(a) x - sin(a) y,
// y' = sin(a) x + cos(a) y. Degrees become radians with the factor 0.01745,
// a little short of pi / 180, so whole quarter turns leave a small remainder
// across the axis: three quarters of (10, 0) give (-0.0089, -10).
void RotateVector(float angle, float& x, float& y);

}  // namespace wex
