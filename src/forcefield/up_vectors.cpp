#include "forcefield/up_vectors.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "effects/rotate_vector.h"
#include "pixels/row_kernel.h"

namespace wex::forcefield {
namespace {

// RotateVector turns (0, 1) into (0 - sin t, cos t), both worked out in
// double from the float t = angle x 0.01745 and rounded to float. Here t is
// split into the nearest anchor k / 64 and a remainder r = t - k / 64, which
// is exact (t has 24 significant bits, the anchor 6 bits after the point),
// and sin t, cos t follow from the anchor's sine and cosine and short series
// for |r| <= 1/128. The anchors (libm's, within 2^-53), the series' left-out
// terms (below 2^-51.5) and the roundings on the way (below 2^-51) keep ours
// within 2^-49.5 of the true values, and libm's are within 2^-53 of them, so
// the two differ by less than kDoubt. Wherever every number within kDoubt of
// ours rounds to one float, libm's rounds to it too, and that float is
// RotateVector's. The rare result nearer than that to the midpoint between
// two floats (under one in 100000 of the hues of byte colours) is left to
// RotateVector itself.
constexpr double kDoubt = 0x1p-48;
constexpr double kAnchorsPerRadian = 64.0;
constexpr double kLargestT = 7.0;  // a little beyond the full turn the hues reach
constexpr int32_t kAnchorCount = 449;
static_assert(kLargestT * kAnchorsPerRadian + 1 == kAnchorCount);

struct Anchors {
    std::array<double, kAnchorCount> sin, cos;
};

const Anchors& anchors() {
    static const Anchors table = [] {
        Anchors a;
        for (int32_t k = 0; k < kAnchorCount; ++k) {
            a.sin[k] = std::sin(k / kAnchorsPerRadian);
            a.cos[k] = std::cos(k / kAnchorsPerRadian);
        }
        return a;
    }();
    return table;
}

bool roundsSurely(double d) {
    return static_cast<float>(d - kDoubt) == static_cast<float>(d + kDoubt);
}

// x and y for every angle; unsure[i] marks those whose x and y may be off,
// and the result counts them.
WEX_ROW_KERNEL
int32_t turnUpRow(const float* __restrict angle, int32_t n, float* __restrict x,
                  float* __restrict y, int32_t* __restrict unsure) {
    int32_t unsureCount = 0;
    const double* anchorSin = anchors().sin.data();
    const double* anchorCos = anchors().cos.data();
    for (int32_t i = 0; i < n; ++i) {
        const double t = static_cast<float>(angle[i] * 0.01745);
        const bool inRange = (t >= 0.0) & (t <= kLargestT);
        const double k = std::nearbyint((inRange ? t : 0.0) * kAnchorsPerRadian);
        const auto anchor = static_cast<int32_t>(k);
        const double r = t - k / kAnchorsPerRadian;
        const double z = r * r;
        const double sinR = r + r * z * (-1.0 / 6.0 + z * (1.0 / 120.0));
        const double cosR = 1.0 + z * (-1.0 / 2.0 + z * (1.0 / 24.0));
        const double sinT = anchorSin[anchor] * cosR + anchorCos[anchor] * sinR;
        const double cosT = anchorCos[anchor] * cosR - anchorSin[anchor] * sinR;
        // As RotateVector's c x 0 - s x 1 gives it: +0, not -0, where t is 0.
        const double turnedX = 0.0 - sinT;
        x[i] = static_cast<float>(turnedX);
        y[i] = static_cast<float>(cosT);
        // At t = 0 (every grey) both are exact.
        const bool sure = (t == 0.0) | (inRange & roundsSurely(turnedX) & roundsSurely(cosT));
        unsure[i] = !sure;
        unsureCount += !sure;
    }
    return unsureCount;
}

}  // namespace

void turnUp(const float* angle, int32_t n, float* x, float* y) {
    constexpr int32_t kChunk = 1024;
    std::array<int32_t, kChunk> unsure;
    for (int32_t first = 0; first < n; first += kChunk) {
        const int32_t count = std::min(kChunk, n - first);
        if (turnUpRow(angle + first, count, x + first, y + first, unsure.data()) == 0) continue;
        for (int32_t i = 0; i < count; ++i) {
            if (!unsure[i]) continue;
            float& turnedX = x[first + i];
            float& turnedY = y[first + i];
            turnedX = 0.0f;
            turnedY = 1.0f;
            RotateVector(angle[first + i], turnedX, turnedY);
        }
    }
}

}  // namespace wex::forcefield
