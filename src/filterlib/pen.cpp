// The anti-aliased round pen.
#include <algorithm>
#include <cmath>

#include "filterlib/filterlib.h"
#include "filterlib/pixel_math.h"

namespace wex::filterlib {

namespace {

// First and last index of 0..n-1 within [lo, hi]; first > last when none. The
// bounds are limited before conversion so that far-off discs cannot overflow.
void indexRange(double lo, double hi, int32_t n, int32_t& first, int32_t& last) {
    first = static_cast<int32_t>(std::clamp(std::ceil(lo), 0.0, static_cast<double>(n)));
    last = static_cast<int32_t>(std::clamp(std::floor(hi), -1.0, static_cast<double>(n - 1)));
}

}  // namespace

void AAcpen(uint8_t* P, float x, float y, float radius, float value, float opacity, int32_t PW,
            int32_t PH) {
    if (PW <= 0 || PH <= 0) return;
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(value) || !(radius > 0.0f) ||
        !std::isfinite(radius) || !(opacity > 0.0f))
        return;
    const double r = radius;
    const double strength = std::min(1.0, static_cast<double>(opacity));
    int32_t x0, x1, y0, y1;
    indexRange(x - r - 0.5, x + r + 0.5, PW, x0, x1);
    indexRange(y - r - 0.5, y + r + 0.5, PH, y0, y1);
    for (int32_t j = y0; j <= y1; ++j) {
        uint8_t* row = P + ptrdiff_t{PW} * j;
        for (int32_t i = x0; i <= x1; ++i) {
            const double cover = detail::discCoverage(i - double{x}, j - double{y}, r);
            if (cover > 0.0) row[i] = detail::penBlend(row[i], value, cover * strength);
        }
    }
}

}  // namespace wex::filterlib
