// 3 x 3 convolutions of bytes with whole-number weights, in integer arithmetic.
// Internal to the library.
//
// When the weights are whole numbers small enough that every partial sum of a
// window stays below 2^24, the float loop's sum is exact, so the same sum in
// integers gives the same bytes. With a divisor of 1, 2, 4, ... 256 the whole
// quotient is exact too and the bytes come out of an integer rounding shift;
// other divisors finish the exact sum with the float loop's own division.
// Sums that fit in 16 bits run twice as many pixels per instruction, and on
// AVX2 two taps per instruction when the weights fit in signed bytes.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "filterlib/pixel_math.h"

namespace wex::filterlib::detail {

struct IntegerKernel3 {
    int32_t k[9];
    bool bySixteenBits;  // every sum, offset included, fits in int16_t
    bool byShift;        // the divisor is 2^shift; else divide as the float loop does
    int32_t shift;
    int32_t offset;  // bias * 2^shift, added before the shift
    float div, bias;
};

// The integer form of k, when it gives exactly the bytes the float loop gives.
std::optional<IntegerKernel3> integerKernel(const Kernel3& k);

// Instruction sets the row kernels are built for, from the plainest up.
enum class VectorLevel { plain, avx2, avx512 };

// The levels this processor runs, plainest first; the best of them is used
// unless limitVectorLevel has set a lower one (tests run each in turn). A
// limit above what the processor runs leaves the best it runs; none restores
// the best.
const std::vector<VectorLevel>& supportedVectorLevels();
void limitVectorLevel(std::optional<VectorLevel> level);
// The level the kernels chosen at run time (integerConvolveRow, the round
// pen's) run at now.
VectorLevel activeVectorLevel();

// out[x] for x 0..w-1 from the rows around it, each widened by one clamped
// byte on either side (up[x + 1] is above out[x]).
void integerConvolveRow(uint8_t* out, const uint8_t* up, const uint8_t* mid, const uint8_t* down,
                        int32_t w, const IntegerKernel3& k);

}  // namespace wex::filterlib::detail
