#include "effects/perlin_curves.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <vector>

#include "pixels/rounding.h"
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

// The curve where the slack allows (see above); unsure[x] is set for the
// samples it leaves as they were, and the result says whether there are any.
WEX_ROW_KERNEL
bool addWaveRow(float* __restrict sum, const float* __restrict v, uint8_t* __restrict unsure,
                size_t n, double phase) {
    uint8_t any = 0;
    for (size_t x = 0; x < n; ++x) {
        const double t = static_cast<double>(v[x] * 360) * 0.01745;
        const double w = perlin::wave(t, phase);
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

// --- Whole rows of bytes for the sine and cosine curves ---------------------------
//
// The effect keeps only round(sum / n) of the sum, a byte. So the sum of all
// octaves is estimated here in floats, with a sine that is cheap in vector
// registers, and the byte is rounded from the estimate twice, kByteSlack
// below and above it; where both give one byte the exact sum gives it too, as
// rounding and limiting never decrease as the value grows. Elsewhere (the
// value within the slack of a midpoint between two bytes, about one sample in
// five hundred) the sample is summed exactly, octave by octave.
//
// Why kByteSlack holds, for at most kEstimatedOctaves octaves of noise within
// -1..1: every sum stays below 4096, where rounding to a float moves a number
// by at most 2^-13. Per octave the exact sum thus moves from the real sum of
// its curve by at most 2^-13 + 2^-40 (its double steps), the estimate from the
// real sum of its own terms by at most 2^-13 + 128 * 2^-24 (its addition, and
// the sine plus one), and the estimated sine lies within kWaveError = 2^-19 of
// the library's, 2^-12 once times 128. So the two sums part by less than
// 2^-11 + 2^-15 per octave, n times that over n octaves, and the values sum / n
// by 2^-11 + 2^-15 plus the rounding of the two divisions (values below 512:
// 2^-16 each): less than 2^-11 + 2^-14, half the slack, which is itself
// rounded by at most 2^-16 as it is added and taken away.

constexpr int32_t kEstimatedOctaves = 8;
constexpr float kByteSlack = 0x1p-10f;

// sum[i] += the estimated curve of v[i]; wild[i] is set where v[i] lies
// outside -1..1 (or is not a number), which the estimate does not cover.
WEX_ROW_KERNEL
void addWaveEstimate(float* __restrict sum, const float* __restrict v, uint8_t* __restrict wild,
                     size_t n, float phase) {
    for (size_t x = 0; x < n; ++x) {
        sum[x] += (perlin::waveEstimate(v[x], phase) + 1) * 128;
        wild[x] |= !(std::fabs(v[x]) <= 1.0f);
    }
}

// round(v) limited to 0..255, as roundClampByte has it (NaN to 0), in a form
// that vectorises: the limits are whole numbers, so limiting first changes
// nothing. The estimate of wild noise may be NaN; it is never converted as such.
inline float roundedByte(float v) {
    constexpr float kShift = 12582912.0f;  // 1.5 * 2^23
    v = v > 0.0f ? v : 0.0f;
    v = v < 255.0f ? v : 255.0f;
    return (v + kShift) - kShift;
}

// out[x] from the estimated sums where the slack allows; unsure[x] is set
// (it may be set already) for the samples it leaves, and the result says
// whether there are any.
WEX_ROW_KERNEL
bool estimatedBytes(const float* __restrict sum, float octaves, uint8_t* __restrict unsure,
                    uint8_t* __restrict out, size_t n) {
    uint8_t any = 0;
    for (size_t x = 0; x < n; ++x) {
        const float value = sum[x] / octaves;
        const float below = roundedByte(value - kByteSlack);
        const float above = roundedByte(value + kByteSlack);
        out[x] = static_cast<uint8_t>(below);
        unsure[x] |= below != above;
        any |= unsure[x];
    }
    return any != 0;
}

uint8_t exactByte(const float* const* octaves, int32_t octaveCount, int32_t type, size_t x) {
    float sum = 0.0f;
    for (int32_t k = 0; k < octaveCount; ++k)
        sum = addOctave(sum, octaves[k][x], type);
    return roundClampByte(sum / static_cast<float>(octaveCount));
}

void waveRowBytes(const float* const* octaves, int32_t octaveCount, int32_t type, size_t n,
                  uint8_t* out) {
    thread_local std::vector<float> sum;
    thread_local std::vector<uint8_t> unsure;
    sum.assign(n, 0.0f);
    unsure.assign(n, 0);
    for (int32_t k = 0; k < octaveCount; ++k)
        addWaveEstimate(sum.data(), octaves[k], unsure.data(), n, type == 3 ? 1.0f : 0.0f);
    if (!estimatedBytes(sum.data(), static_cast<float>(octaveCount), unsure.data(), out, n)) return;
    for (size_t x = 0; x < n; ++x)
        if (unsure[x]) out[x] = exactByte(octaves, octaveCount, type, x);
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

void octaveRowBytes(const float* const* octaves, int32_t octaveCount, int32_t type, size_t n,
                    uint8_t* out) {
    if ((type == 2 || type == 3) && octaveCount >= 1 && octaveCount <= kEstimatedOctaves)
        return waveRowBytes(octaves, octaveCount, type, n, out);
    thread_local std::vector<float> sum;
    sum.assign(n, 0.0f);
    for (int32_t k = 0; k < octaveCount; ++k)
        addOctaveRow(sum.data(), octaves[k], n, type);
    for (size_t x = 0; x < n; ++x)
        out[x] = roundClampByte(sum[x] / static_cast<float>(octaveCount));
}

}  // namespace wex
