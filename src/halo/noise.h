// Randomness and smooth noise for the renderer.
//
// Everything is computed from integer hashes of the seed, so a setting gives
// the same picture on every machine and in every build. Noise coordinates are
// in units (see layers.h); time is counted in animation cycles, and every
// noise returns to where it started after a whole number of cycles, so an
// animation loops without a jump.
#pragma once

#include <cstdint>
#include <vector>

namespace wex::halo {

uint32_t hashOf(uint32_t a, uint32_t b, uint32_t c = 0, uint32_t d = 0);

// A stream of random numbers; the same seed and salt give the same stream.
class Random {
  public:
    Random(uint64_t seed, uint64_t salt);
    double unit();                         // 0 <= u < 1
    double between(double lo, double hi);  // lo <= u < hi
    int below(int n);                      // 0 <= i < n

  private:
    uint64_t state_;
};

// An axis-aligned region of noise coordinates.
struct Bounds {
    double u0, v0, u1, v1;
};

// Noise is sampled a row of points at a time: u[i], v[i] for i < n, the
// results written to out[i].

// One octave of value noise: random values on a lattice, blended smoothly
// between lattice points, with a third lattice axis for time that wraps after
// `period` steps. Only the plane of one moment is kept, precomputed over the
// given bounds, so a sample costs one 2-D lookup; samples outside the bounds
// take the nearest edge value.
class NoiseOctave {
  public:
    NoiseOctave(uint32_t seed, int octave, double cellsPerUnit, double angle, Bounds bounds,
                double cycles, int period);
    void sampleRow(const float* u, const float* v, int n, float* out) const;
    // Adds amplitude x the noise to out[i].
    void addRow(const float* u, const float* v, int n, float amplitude, float* out) const;

  private:
    float cos_, sin_, scale_, offsetU_, offsetV_;
    int32_t i0_ = 0, j0_ = 0, columns_ = 0, rows_ = 0;
    std::vector<float> lattice_;
};

struct FractalSettings {
    uint32_t seed = 1;
    double scale = 0.5;  // size of the coarsest features in units
    int octaves = 5;
    double roughness = 0.5;  // amplitude of each octave relative to the one before
};

// Fractal (fBm) value noise with values about 0..1 around a mean of 0.5.
// Octaves finer than a pixel would only alias, so they are left out and
// stand in at their mean: the picture keeps its brightness at every size.
class FractalNoise {
  public:
    FractalNoise(const FractalSettings& settings, Bounds bounds, double pixelsPerUnit,
                 double cycles);
    void sampleRow(const float* u, const float* v, int n, float* out) const;

  private:
    std::vector<NoiseOctave> octaves_;
    std::vector<float> amplitudes_;
    float restMean_ = 0;  // what the skipped octaves contribute
    float gain_ = 1;
};

// Bounds grown by a margin on every side.
Bounds grown(Bounds b, double margin);

}  // namespace wex::halo
