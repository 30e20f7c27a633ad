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

#include <bit>
#include <cstddef>
#include <cstdint>
#include <iterator>

namespace wex {

// One octave's curve applied to one sample.
float addOctave(float sum, float v, int32_t type);

// sum[i] = addOctave(sum[i], v[i], type) for i < n, to the bit.
void addOctaveRow(float* sum, const float* v, size_t n, int32_t type);

// One row of the effect's bytes: out[i] = round(sum / octaveCount), limited to
// 0..255, where sum starts at 0 and takes sample i of each octave row in turn
// through addOctave, to the bit.
void octaveRowBytes(const float* const* octaves, int32_t octaveCount, int32_t type, size_t n,
                    uint8_t* out);

namespace perlin {

// How far waveEstimate may lie from the library's sine (phase 0) and cosine
// (phase 1) of the exact argument double(v * 360) * 0.01745. Checked against
// glibc over every float v in -1..1 (bench/effects/checks/wave_bound.cpp): at
// most 5.2e-7 (2^-20.9) from the sine and 4.7e-7 (2^-21.0) from the cosine.
inline constexpr float kWaveError = 0x1p-19f;

// sin(t) (phase 0) or cos(t) (phase 1) in doubles within 5e-14 for |t| <= 8,
// and in floats within 6e-8 (plus the floats' roundings) for |t| <= 2 pi,
// written without branches or library calls so that a row of them is worked
// out in vector registers. cos(t) is sin(t + pi/2), and sin(t) is (-1)^k
// sin(r) for r = t - k pi: the remainder r = t - m pi/2 for m = 2k - phase,
// with k the whole number nearest t / pi (+ 1/2 for the cosine), which keeps
// |r| <= pi/2 give or take a rounding. pi/2 comes in two parts, the first
// exact in 33 bits (8 for floats), so that m times it is exact. The Taylor
// series of sin(r) to r^17 (r^11 for floats) leaves out the rest.
template <typename Real>
struct WaveTerms;

template <>
struct WaveTerms<double> {
    using Bits = uint64_t;
    static constexpr double kOneOverPi = 0.31830988618379067154;
    static constexpr double kPiOver2High = 1.57079632673412561417;
    static constexpr double kPiOver2Low = 6.07710050650619224932e-11;
    static constexpr double kShift = 6755399441055744.0;  // 1.5 * 2^52
    static constexpr double kTaylor[] = {
        1.0 / 355687428096000.0, -1.0 / 1307674368000.0, 1.0 / 6227020800.0, -1.0 / 39916800.0,
        1.0 / 362880.0,          -1.0 / 5040.0,          1.0 / 120.0,        -1.0 / 6.0};
};

template <>
struct WaveTerms<float> {
    using Bits = uint32_t;
    static constexpr float kOneOverPi = 0.318309886f;
    static constexpr float kPiOver2High = 1.5703125f;
    static constexpr float kPiOver2Low = 4.83826794897e-4f;
    static constexpr float kShift = 12582912.0f;  // 1.5 * 2^23
    static constexpr float kTaylor[] = {-1.0f / 39916800.0f, 1.0f / 362880.0f, -1.0f / 5040.0f,
                                        1.0f / 120.0f, -1.0f / 6.0f};
};

template <typename Real>
inline Real wave(Real t, Real phase) {
    using Terms = WaveTerms<Real>;
    // Adding and taking away kShift rounds to a whole number.
    const Real shifted = (t * Terms::kOneOverPi + Real(0.5) * phase) + Terms::kShift;
    const Real k = shifted - Terms::kShift;
    const bool odd = std::bit_cast<typename Terms::Bits>(shifted) & 1;  // the last bit is k's
    const Real m = 2 * k - phase;
    const Real r = (t - m * Terms::kPiOver2High) - m * Terms::kPiOver2Low;
    const Real r2 = r * r;
    Real p = Terms::kTaylor[0];
    for (size_t i = 1; i < std::size(Terms::kTaylor); ++i)
        p = p * r2 + Terms::kTaylor[i];
    const Real sine = r + r * r2 * p;
    return odd ? -sine : sine;
}

// The sine or cosine curve's wave of noise v, in floats.
inline float waveEstimate(float v, float phase) {
    return wave((v * 360) * 0.01745f, phase);
}

}  // namespace perlin

}  // namespace wex
