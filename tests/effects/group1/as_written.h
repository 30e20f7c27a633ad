// The effects whose arithmetic is given in full, written out again as plain
// per-pixel loops straight from their description, for byte-for-byte checks
// of the effect code. Each takes the source S and returns D, which starts as
// a copy of S, as the frame processing hands it over.
#pragma once

#include <array>
#include <cstdint>

#include "effects/random.h"
#include "pixels/pixels.h"

namespace wex::test {

std::array<uint8_t, 256> valueTableAsWritten(float v1, float v2, float v3, float v4);
PlaneSet valueAdjustmentAsWritten(const PlaneSet& S, int32_t W, int32_t H, float v1, float v2,
                                  float v3, float v4);
PlaneSet saturationAsWritten(const PlaneSet& S, int32_t W, int32_t H, float v1);

PlaneSet mapToGradientAsWritten(const PlaneSet& S, int32_t W, int32_t H, const Plane& gradient);
PlaneSet negativeAsWritten(const PlaneSet& S, int32_t W, int32_t H);
PlaneSet invertValueAsWritten(const PlaneSet& S, int32_t W, int32_t H);
PlaneSet swapChannelsAsWritten(const PlaneSet& S, int32_t W, int32_t H);
PlaneSet rollChannelsAsWritten(const PlaneSet& S, int32_t W, int32_t H);
PlaneSet orderedDither8AsWritten(const PlaneSet& S, int32_t W, int32_t H);
PlaneSet randomDither8AsWritten(const PlaneSet& S, int32_t W, int32_t H, UniformRandom& rnd);
PlaneSet orderedDither1AsWritten(const PlaneSet& S, int32_t W, int32_t H);
PlaneSet randomDither1AsWritten(const PlaneSet& S, int32_t W, int32_t H, UniformRandom& rnd);
PlaneSet powerCurveAsWritten(const PlaneSet& S, int32_t W, int32_t H, float v1);

// The blur's weights, both passes through the work planes, the lightening and
// the mix, each as described.
PlaneSet lightDiffusionAsWritten(const PlaneSet& S, int32_t W, int32_t H, float v1, float v2);
PlaneSet mysticVisionAsWritten(const PlaneSet& S, int32_t W, int32_t H, float v1, float v2,
                               float v3, float v4);

}  // namespace wex::test
