#include "effects/random.h"

#include <algorithm>

#include "pixels/row_kernel.h"

namespace wex {

namespace {

constexpr size_t kShift = 397;  // the Mersenne Twister's middle word

// One word of the twist: the top bit of a, the rest of b, mixed into m.
inline uint32_t twisted(uint32_t a, uint32_t b, uint32_t m) {
    const uint32_t y = (a & 0x80000000u) | (b & 0x7fffffffu);
    return m ^ (y >> 1) ^ ((y & 1u) ? 0x9908b0dfu : 0u);
}

// The twist in three loops whose words never read what the same loop writes
// within a vector's reach, so each vectorises: the first reads words 397 on,
// not yet renewed; the second reads words 227 back, renewed by then.
WEX_ROW_KERNEL
void renewState(uint32_t* __restrict s, size_t n) {
    for (size_t i = 0; i < n - kShift; ++i)
        s[i] = twisted(s[i], s[i + 1], s[i + kShift]);
    for (size_t i = n - kShift; i < n - 1; ++i)
        s[i] = twisted(s[i], s[i + 1], s[i - (n - kShift)]);
    s[n - 1] = twisted(s[n - 1], s[0], s[kShift - 1]);
}

}  // namespace

void UniformRandom::reseed(uint32_t seed) {
    state_[0] = seed;
    for (uint32_t i = 1; i < kStateSize; ++i)
        state_[i] = 1812433253u * (state_[i - 1] ^ (state_[i - 1] >> 30)) + i;
    used_ = kStateSize;
}

void UniformRandom::renew() {
    renewState(state_.data(), kStateSize);
    used_ = 0;
}

namespace {

WEX_ROW_KERNEL
void temperedUnits(const uint32_t* __restrict words, float* __restrict out, size_t n) {
    for (size_t i = 0; i < n; ++i)
        out[i] = detail::unitOfWord(detail::temperedWord(words[i]));
}

}  // namespace

void UniformRandom::fill(float* out, size_t n) {
    while (n > 0) {
        if (used_ == kStateSize) renew();
        const size_t take = std::min(n, kStateSize - used_);
        temperedUnits(state_.data() + used_, out, take);
        used_ += take;
        out += take;
        n -= take;
    }
}

}  // namespace wex
