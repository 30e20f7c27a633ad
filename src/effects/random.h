// The editor's random numbers: uniform single-precision values in [0, 1),
// one sequence for the program's life, never reseeded behind a caller's back.
#pragma once

#include <cstdint>
#include <random>

namespace wex {

class UniformRandom {
  public:
    explicit UniformRandom(uint32_t seed = 0x5EED1234u) : engine_(seed) {}

    // 24 random bits scaled to [0, 1): every value is exact in a float.
    float next() { return static_cast<float>(engine_() >> 8) * (1.0f / 16777216.0f); }
    void reseed(uint32_t seed) { engine_.seed(seed); }

  private:
    std::mt19937 engine_;
};

}  // namespace wex
