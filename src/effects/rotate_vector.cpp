/*
 * Turns (x, y) in place by degrees. The radian angle is rounded to a float, then the sines and
 * products are worked out in doubles.
 */
#include "effects/rotate_vector.h"

#include <cmath>

namespace wex {

void RotateVector(float angle, float& x, float& y) {
    const float theta = static_cast<float>(angle * 0.01745);
    const double c = std::cos(static_cast<double>(theta));
    const double s = std::sin(static_cast<double>(theta));
    const double x0 = x, y0 = y;
    x = static_cast<float>(c * x0 - s * y0);
    y = static_cast<float>(s * x0 + c * y0);
}

}  // namespace wex
