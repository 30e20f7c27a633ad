// The "Color" group: effects that remap colours, mostly pixel by pixel.
//
// Every effect reads S and writes D's R, G and B; D.A stays the source alpha.
// Unless an effect says otherwise it covers the spare column and row too.
// Random numbers come from the editor's one sequence, which is never reseeded
// here, so every call of a random dither draws fresh noise.
#pragma once

#include <array>
#include <cstdint>

#include "effects/effect.h"
#include "effects/random.h"

namespace wex {

struct CubeColor {
    uint8_t r, g, b;
};

// The 6 x 6 x 6 colour cube: entry r + 6 g + 36 b is (51 r, 51 g, 51 b).
inline constexpr std::array<CubeColor, 216> ColorCube216 = [] {
    std::array<CubeColor, 216> cube{};
    for (int b = 0; b < 6; ++b)
        for (int g = 0; g < 6; ++g)
            for (int r = 0; r < 6; ++r)
                cube[r + 6 * g + 36 * b] = {static_cast<uint8_t>(51 * r),
                                            static_cast<uint8_t>(51 * g),
                                            static_cast<uint8_t>(51 * b)};
    return cube;
}();

// The ordered dither matrix, Bayer4[x mod 4][y mod 4], values 0..15.
inline constexpr std::array<std::array<uint8_t, 4>, 4> Bayer4 = {{
    {0, 8, 2, 10},
    {12, 4, 14, 6},
    {3, 11, 1, 9},
    {15, 7, 13, 5},
}};

// Noise of "8 bit random dither", [level 0..35][row 0..31][column 0..31]: 0 or
// 51, more often 51 the higher the level.
using RandomDitherTable = std::array<std::array<std::array<uint8_t, 32>, 32>, 36>;
RandomDitherTable makeRandomDitherTable(UniformRandom& rnd);

// D = the gradient's colour at the pixel's integer grey level. The gradient is
// a Plane with bounds (255, 2): entry x, channel y (red, green, blue). Only the
// picture is written, not the spare column and row.
void mapToGradient(EffectFrame& f, const Plane& gradient);

void negative(EffectFrame& f);

// Inverts the luma of each pixel and keeps its chroma.
void invertValue(EffectFrame& f);

// D = (S.B, S.G, S.R).
void swapChannels(EffectFrame& f);

// D = (S.B, S.R, S.G).
void rollChannels(EffectFrame& f);

// Each channel to the nearest of the six levels of ColorCube216 below or above
// it, chosen by the Bayer matrix.
void orderedDither8(EffectFrame& f);

// The same six levels, chosen by fresh noise (a new RandomDitherTable per call).
void randomDither8(EffectFrame& f, UniformRandom& rnd);

// Black or white by the grey level against the Bayer matrix.
void orderedDither1(EffectFrame& f);

// Black or white by the grey level plus noise, a fresh draw per pixel.
void randomDither1(EffectFrame& f, UniformRandom& rnd);

// Pulls colours towards their luminance, the more the darker they are; p in
// (0, 1): 0.5 keeps greys and weighs colours by their luminance.
void powerCurve(EffectFrame& f, float p);

// D = S posterised to round(levels) levels; exactly 0 leaves D as it is.
void posterize(EffectFrame& f, float levels);

}  // namespace wex
