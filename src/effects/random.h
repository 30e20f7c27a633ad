// The editor's random numbers: uniform single-precision values in [0, 1),
// one sequence for the program's life, never reseeded behind a caller's back.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace wex {

namespace detail {

// The Mersenne Twister's tempering of one state word.
inline uint32_t temperedWord(uint32_t y) {
    y ^= y >> 11;
    y ^= (y << 7) & 0x9d2c5680u;
    y ^= (y << 15) & 0xefc60000u;
    return y ^ (y >> 18);
}

// The top 24 bits scaled to [0, 1). They fit a signed int, whose conversion
// vectorises where an unsigned one does not.
inline float unitOfWord(uint32_t word) {
    return static_cast<float>(static_cast<int32_t>(word >> 8)) * (1.0f / 16777216.0f);
}

}  // namespace detail

// The numbers are those of std::mt19937 from the same seed, each taken as its
// top 24 bits scaled to [0, 1), so every value is exact in a float. The
// generator is written out here rather than wrapped so that a caller needing
// many numbers can have them a block at a time: the state is renewed and the
// numbers tempered in loops the compiler vectorises, where one call per
// number costs more than the work it feeds.
class UniformRandom {
  public:
    explicit UniformRandom(uint32_t seed = 0x5EED1234u) { reseed(seed); }

    float next() {
        if (used_ == kStateSize) renew();
        return detail::unitOfWord(detail::temperedWord(state_[used_++]));
    }

    // The next n numbers, as n calls of next() would give them.
    void fill(float* out, size_t n);

    void reseed(uint32_t seed);

  private:
    static constexpr size_t kStateSize = 624;

    void renew();

    std::array<uint32_t, kStateSize> state_;
    size_t used_ = kStateSize;
};

}  // namespace wex
