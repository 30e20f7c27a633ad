/*
 * Turns integer seeds into reproducible random numbers and smooth value noise. hashOf chains mix
 * over its four inputs, and Random scrambles a stepped 64-bit state into doubles. NoiseOctave
 * fills a rotated, offset lattice over the given bounds at one moment, already blended between two
 * hashed time slices, so sampling is only a bilinear lookup. FractalNoise keeps the octaves
 * coarser than a pixel, weighs them by roughness and stretches their sum about 0.5.
 */
#include "halo/noise.h"

#include <algorithm>
#include <cmath>

namespace wex::halo {
namespace {

// Scrambles all 32 bits with alternating xor-shifts and odd multiplies, so neighbouring inputs
// give unrelated outputs.
uint32_t mix(uint32_t h) {
    h ^= h >> 16;
    h *= 0x7feb352dU;
    h ^= h >> 15;
    h *= 0x846ca68bU;
    h ^= h >> 16;
    return h;
}

// Keeps the top 24 bits and scales them by 2^-24, so the result lies in [0, 1) and never reaches
// 1.
float unitOf(uint32_t h) {
    return static_cast<float>(h >> 8) * (1.0f / 16777216.0f);
}

// Gives 0 at 0 and 1 at 1 with zero slope at both ends, so blends between lattice values show no
// creases.
float smooth(float t) {
    return t * t * (3 - 2 * t);
}

// Octaves are turned against each other so that the lattice's rows and
// columns never line up into a visible grid.
constexpr double kOctaveTurn = 0.93;

// Steps of the time axis per cycle: finer octaves change faster, like real
// turbulence, and every count is whole so each octave loops.
int periodOf(int octave) {
    // Octave 0 loops over 3 time steps, and octave 2 loops over 7.
    return 3 + 2 * octave;
}

}  // namespace

uint32_t hashOf(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    // Mixes d first, then folds each earlier argument into the result and mixes again, so every
    // argument passes through at least one mix.
    return mix(a ^ mix(b ^ mix(c ^ mix(d + 0x9e3779b9U))));
}

Random::Random(uint64_t seed, uint64_t salt)
    : state_(seed * 0x9e3779b97f4a7c15ULL + salt * 0xbf58476d1ce4e5b9ULL) {}

double Random::unit() {
    // Steps the state by a fixed odd amount and scrambles a copy. The top 53 bits times 2^-53 give
    // a double in [0, 1).
    uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    z ^= z >> 31;
    return static_cast<double>(z >> 11) * (1.0 / 9007199254740992.0);
}

double Random::between(double lo, double hi) {
    return lo + (hi - lo) * unit();
}

int Random::below(int n) {
    // unit() * n can round up to n in floating point, so the min keeps the result at most n - 1.
    return std::min(n - 1, static_cast<int>(unit() * n));
}

Bounds grown(Bounds b, double margin) {
    return {b.u0 - margin, b.v0 - margin, b.u1 + margin, b.v1 + margin};
}

NoiseOctave::NoiseOctave(uint32_t seed, int octave, double cellsPerUnit, double angle,
                         Bounds bounds, double cycles, int period)
    : cos_(static_cast<float>(std::cos(angle))),
      sin_(static_cast<float>(std::sin(angle))),
      scale_(static_cast<float>(cellsPerUnit)) {
    const uint32_t salt = hashOf(seed, static_cast<uint32_t>(octave));
    offsetU_ = static_cast<float>((salt & 0xffff) / 256.0);
    offsetV_ = static_cast<float>((salt >> 16) / 256.0);
    // Rotates, scales and offsets the four corners of the bounds. Their extent is the lattice area
    // that samples inside the bounds can touch.
    double aMin = 1e300, aMax = -1e300, bMin = 1e300, bMax = -1e300;
    for (double u : {bounds.u0, bounds.u1}) {
        for (double v : {bounds.v0, bounds.v1}) {
            const double a = (u * cos_ - v * sin_) * scale_ + offsetU_;
            const double b = (u * sin_ + v * cos_) * scale_ + offsetV_;
            aMin = std::min(aMin, a), aMax = std::max(aMax, a);
            bMin = std::min(bMin, b), bMax = std::max(bMax, b);
        }
    }
    i0_ = static_cast<int32_t>(std::floor(aMin));
    j0_ = static_cast<int32_t>(std::floor(bMin));
    // The +2 covers the cell holding floor(aMax) and the lattice point it blends toward. For
    // example, a from 2.3 to 5.7 gives i0 2 and 5 columns, which are points 2 to 6.
    columns_ = static_cast<int32_t>(std::floor(aMax)) - i0_ + 2;
    rows_ = static_cast<int32_t>(std::floor(bMax)) - j0_ + 2;

    // z counts period steps per cycle. k0 is floor(z) taken into 0..period-1 even for negative z,
    // and k1 wraps after the last step, so whole cycles return to slice 0 with w 0. With period 3
    // at 1.5 cycles, z is 4.5, giving k0 1, k1 2 and w 0.5.
    const double z = cycles * period;
    const double zFloor = std::floor(z);
    const auto k0 =
        static_cast<uint32_t>(((static_cast<int64_t>(zFloor) % period) + period) % period);
    const uint32_t k1 = (k0 + 1) % static_cast<uint32_t>(period);
    const float w = smooth(static_cast<float>(z - zFloor));
    const uint32_t octaveSeed = seed ^ (static_cast<uint32_t>(octave) * 0x9e3779b9U);
    lattice_.resize(static_cast<size_t>(columns_) * static_cast<size_t>(rows_));
    for (int32_t r = 0; r < rows_; ++r) {
        for (int32_t c = 0; c < columns_; ++c) {
            const auto i = static_cast<uint32_t>(i0_ + c), j = static_cast<uint32_t>(j0_ + r);
            const float now = unitOf(hashOf(i, j, k0, octaveSeed));
            const float next = unitOf(hashOf(i, j, k1, octaveSeed));
            lattice_[static_cast<size_t>(r) * columns_ + c] = now + (next - now) * w;
        }
    }
}

void NoiseOctave::addRow(const float* u, const float* v, int n, float amplitude, float* out) const {
    // Positions and weights first, in a loop the compiler can run on whole
    // vectors; then the lattice lookups, which it cannot.
    constexpr int kBlock = 64;
    // Clamping just under columns - 1 keeps the cell index at most columns - 2, so p[1] and
    // p[columns + 1] stay inside the lattice. Points outside the bounds take the edge values this
    // way.
    const float aMax = static_cast<float>(columns_) - 1.0001f;
    const float bMax = static_cast<float>(rows_) - 1.0001f;
    const float aShift = offsetU_ - static_cast<float>(i0_);
    const float bShift = offsetV_ - static_cast<float>(j0_);
    int32_t at[kBlock];
    float tx[kBlock], ty[kBlock];
    for (int start = 0; start < n; start += kBlock) {
        const int m = std::min(kBlock, n - start);
        const float* bu = u + start;
        const float* bv = v + start;
        for (int k = 0; k < m; ++k) {
            const float a = std::clamp((bu[k] * cos_ - bv[k] * sin_) * scale_ + aShift, 0.0f, aMax);
            const float b = std::clamp((bu[k] * sin_ + bv[k] * cos_) * scale_ + bShift, 0.0f, bMax);
            const auto i = static_cast<int32_t>(a), j = static_cast<int32_t>(b);
            tx[k] = smooth(a - static_cast<float>(i));
            ty[k] = smooth(b - static_cast<float>(j));
            at[k] = j * columns_ + i;
        }
        float* bo = out + start;
        for (int k = 0; k < m; ++k) {
            const float* p = lattice_.data() + at[k];
            const float top = p[0] + (p[1] - p[0]) * tx[k];
            const float bottom = p[columns_] + (p[columns_ + 1] - p[columns_]) * tx[k];
            bo[k] += amplitude * (top + (bottom - top) * ty[k]);
        }
    }
}

void NoiseOctave::sampleRow(const float* u, const float* v, int n, float* out) const {
    std::fill(out, out + n, 0.0f);
    addRow(u, v, n, 1, out);
}

FractalNoise::FractalNoise(const FractalSettings& s, Bounds bounds, double pixelsPerUnit,
                           double cycles) {
    // Totals run over every octave, skipped or not. amplitudes_ and restMean_ therefore share one
    // divisor, and their weights sum to 1.
    double total = 0, squares = 0, amplitude = 1;
    for (int o = 0; o < s.octaves; ++o, amplitude *= s.roughness) {
        total += amplitude;
        squares += amplitude * amplitude;
    }
    double rest = 0;
    amplitude = 1;
    for (int o = 0; o < s.octaves; ++o, amplitude *= s.roughness) {
        // Cells per unit double each octave, so scale 0.5 gives 2, 4, 8, 16 and 32. At 10 pixels
        // per unit the last two are skipped: roughness 0.5 makes rest 0.5 x (0.125 + 0.0625) =
        // 0.094, a restMean_ of 0.094 / 1.9375 = 0.048.
        const double cellsPerUnit = std::ldexp(1.0 / s.scale, o);
        if (cellsPerUnit > pixelsPerUnit) {
            rest += 0.5 * amplitude;
            continue;
        }
        octaves_.emplace_back(s.seed, o, cellsPerUnit, o * kOctaveTurn, bounds, cycles,
                              periodOf(o));
        amplitudes_.push_back(static_cast<float>(amplitude / total));
    }
    restMean_ = static_cast<float>(rest / total);
    // A single octave spreads about 0.2 around its mean; a sum of octaves
    // spreads less, so it is widened back to that spread.
    gain_ = static_cast<float>(total / std::sqrt(squares));
}

// Each sample starts at the skipped octaves' mean and adds the kept octaves. It is then stretched
// about 0.5 by gain_, which for five octaves at roughness 0.5 is 1.9375 / sqrt(1.332) = 1.68, so
// values can leave 0..1.
void FractalNoise::sampleRow(const float* u, const float* v, int n, float* out) const {
    std::fill(out, out + n, restMean_);
    for (size_t o = 0; o < octaves_.size(); ++o)
        octaves_[o].addRow(u, v, n, amplitudes_[o], out);
    for (int k = 0; k < n; ++k)
        out[k] = 0.5f + (out[k] - 0.5f) * gain_;
}

}  // namespace wex::halo
