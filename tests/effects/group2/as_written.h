// The noise, procedural and wet-paint effects written out again as plain
// per-pixel loops straight from their description, for byte-for-byte checks
// of the effect code and as the benchmark's reference. Each writes D, which
// starts as a copy of S, as the frame processing hands it over.
#pragma once

#include <cstdint>
#include <vector>

#include "effects/family_state.h"
#include "effects/random.h"
#include "pixels/pixels.h"

namespace wex::test {

// W and H are the host's answer for the brush size.
void filmGrainAsWritten(const PlaneSet& S, PlaneSet& D, int32_t W, int32_t H, float v1, float v2,
                        float v3, float v4, UniformRandom& rnd);
void perlinAsWritten(PlaneSet& D, int32_t W, int32_t H, int32_t n, int32_t sc, int32_t sp,
                     int32_t type, int32_t currentFrame);
void snowfallAsWritten(const PlaneSet& S, PlaneSet& D, int32_t W, int32_t H, float v1, float v2,
                       float v3, float v4, float v5, uint8_t flag, std::vector<SnowFlake>& flakes,
                       UniformRandom& rnd);
void wetPaintAsWritten(const PlaneSet& S, PlaneSet& D, int32_t W, int32_t H, float v1);

}  // namespace wex::test
