#include "effects/perlin_curves.h"

#include <bit>
#include <cmath>
#include <vector>

#include "pixels/row_kernel.h"

namespace wex {

float addOctave(float sum, float v, int32_t type) {
    switch (type) {
        case 0:
            return sum + (v * 256 + 128);
        case 1:
            return sum + std::fabs(v) * 512;
        case 2:
            return static_cast<float>(sum + (std::sin(v * 360 * 0.01745) + 1) * 128);
        case 3:
            return static_cast<float>(sum + (std::cos(v * 360 * 0.01745) + 1) * 128);
        default:
            return sum;
    }
}

namespace {

// The plain and ridged curves, eight samples a step, which the compiler turns
// into vector operations.
template <int32_t Type>
void addOctaveRow(float* __restrict sum, const float* __restrict v, size_t n) {
    size_t x = 0;
    for (; x + 8 <= n; x += 8)
        for (size_t j = 0; j < 8; ++j)
            sum[x + j] = addOctave(sum[x + j], v[x + j], Type);
    for (; x < n; ++x)
        sum[x] = addOctave(sum[x], v[x], Type);
}

// --- The sine and cosine curves ------------------------------------------------
//
// The library's sine costs more than everything else of the effect together,
// and no faster sine gives its bits. But the sum keeps only a float, and a
// float needs the sine only to within its rounding. So the sine is worked out
// here to within kSlack of the library's, and the sum rounded twice, with the
// sine kSlack below and kSlack above it: each step of the sum (add 1, times
// 128, add to the sum, round to a float) never decreases as the sine grows, so
// where both give the same float the library's sine gives it too. Where they
// differ (the sum lies within a hair of the midpoint between two floats, a
// few samples in a hundred thousand) the sample takes the library's sine itself.

// How far the sine below may lie from the library's. Over every float v * 360
// that reaches it (|t| <= kReducedRange) it lies within 4.4e-14 of glibc's sine
// and cosine, the Taylor series' own error; the slack is twenty times that.
constexpr double kSlack = 0x1p-40;

// The arguments the reduction below handles within that error; others (from v
// outside -1..1, which the noise never gives) take the library's sine.
constexpr double kReducedRange = 8.0;

// sin(t) (phase 0) or cos(t) (phase 1) for |t| <= kReducedRange, written
// without branches or library calls so that a row of them is worked out in
// vector registers. cos(t) is sin(t + pi/2), and sin(t) is (-1)^k sin(r) for
// r = t - k pi: the remainder r = t - m pi/2 for m = 2k - phase, with k the
// whole number nearest t / pi (+ 1/2 for the cosine), which keeps |r| <= pi/2
// give or take a rounding. pi/2 comes in two parts, the first exact in 33
// bits, so that m times it is exact. The Taylor series of sin(r) to r^17
// leaves out less than 5e-14 there.
inline double wave(double t, double phase) {
    constexpr double kOneOverPi = 0.31830988618379067154;
    constexpr double kPiOver2High = 1.57079632673412561417;
    constexpr double kPiOver2Low = 6.07710050650619224932e-11;
    constexpr double kShift = 6755399441055744.0;  // 1.5 * 2^52: rounds to a whole number
    const double shifted = (t * kOneOverPi + 0.5 * phase) + kShift;
    const double k = shifted - kShift;
    const bool odd = std::bit_cast<uint64_t>(shifted) & 1;  // the last bit is k's
    const double m = 2 * k - phase;
    const double r = (t - m * kPiOver2High) - m * kPiOver2Low;
    const double r2 = r * r;
    double p = 1.0 / 355687428096000.0;  // 1 / 17!
    for (const double c : {-1.0 / 1307674368000.0, 1.0 / 6227020800.0, -1.0 / 39916800.0,
                           1.0 / 362880.0, -1.0 / 5040.0, 1.0 / 120.0, -1.0 / 6.0})
        p = p * r2 + c;
    const double sine = r + r * r2 * p;
    return odd ? -sine : sine;
}

// The curve where the slack allows (see above); unsure[x] is set for the
// samples it leaves as they were, and the result says whether there are any.
WEX_ROW_KERNEL
bool addWaveRow(float* __restrict sum, const float* __restrict v, uint8_t* __restrict unsure,
                size_t n, double phase) {
    uint8_t any = 0;
    for (size_t x = 0; x < n; ++x) {
        const double t = static_cast<double>(v[x] * 360) * 0.01745;
        const double w = wave(t, phase);
        const float kept = sum[x];
        const double s = kept;
        const float below = static_cast<float>(s + ((w - kSlack) + 1) * 128);
        const float above = static_cast<float>(s + ((w + kSlack) + 1) * 128);
        const bool sure = (below == above) & (std::fabs(t) <= kReducedRange);
        sum[x] = sure ? below : kept;
        unsure[x] = !sure;
        any |= unsure[x];
    }
    return any != 0;
}

void addWaveRow(float* sum, const float* v, size_t n, int32_t type) {
    thread_local std::vector<uint8_t> unsure;
    unsure.resize(n);
    if (!addWaveRow(sum, v, unsure.data(), n, type == 3 ? 1.0 : 0.0)) return;
    for (size_t x = 0; x < n; ++x)
        if (unsure[x]) sum[x] = addOctave(sum[x], v[x], type);
}

}  // namespace

void addOctaveRow(float* sum, const float* v, size_t n, int32_t type) {
    switch (type) {
        case 0:
            return addOctaveRow<0>(sum, v, n);
        case 1:
            return addOctaveRow<1>(sum, v, n);
        case 2:
        case 3:
            return addWaveRow(sum, v, n, type);
        default:
            return;  // adds nothing
    }
}

}  // namespace wex
