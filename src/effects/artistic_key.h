// The "Artistic" group (paper texture, wet paint) and the "Key" group
// (green and blue screen, colour key).
//
// The key effects compute a key per pixel and write the frame's alpha from it
// (255 opaque, 0 transparent). Outside a render run (flag not 255) they also
// paint the colours over a grey checkerboard, so that the preview shows what
// the key removes; during a run the colours stay the source's.
#pragma once

#include <array>
#include <cstdint>

#include "effects/effect.h"
#include "effects/random.h"

namespace wex {

// Shades D's colours by the host's paper bump map, tiled, by amount (0..255).
// The paper is asked of the host on every call; without a paper (a width or
// height of 0) nothing changes.
void applyCurrentPaper(EffectFrame& f, int32_t amount, EffectHost& host);

// Colours run downward in drips, longer where the source is bright (amount > 0)
// or dark (amount < 0). The generator restarts from one fixed state on every
// call, so equal frames get equal drips. Covers the spare column and row.
// columns is working memory, reused from call to call.
void wetPaint(EffectFrame& f, int32_t amount, UniformRandom& rnd, std::array<Plane, 3>& columns);

// Where "Wet paint" restarts its generator.
inline constexpr uint32_t WetPaintSeed = 0x57E7u;

using KeyTable = std::array<uint8_t, 256>;

// 0 up to low, a ramp from 0 towards 255 between low and high, 255 from high
// on (high wins where they meet). Clips are limited to 0..255.
KeyTable KeyRamp(int32_t low, int32_t high);

// The preview's checkerboard: 128 and 192 in 16 x 16 squares, 192 at (0, 0).
uint8_t CheckerShade(int32_t x, int32_t y);

// Keys out a green (blue) backdrop: the key rises with how far the pixel's
// green (blue) outweighs its red, through KeyRamp(low, high). The keyed
// backdrop becomes transparent; in the preview it shows the checkerboard and
// loses its colour spill at the edges. Covers the spare column and row.
void greenscreen(EffectFrame& f, int32_t low, int32_t high, uint8_t keyRenderFlag);
void bluescreen(EffectFrame& f, int32_t low, int32_t high, uint8_t keyRenderFlag);

// Keys out the colours near (keyR, keyG, keyB): the key is KeyRamp(floor(low),
// floor(high)) at the colour's city-block distance from the key colour, so the
// key colour itself becomes transparent. Covers the spare column and row.
void colorKey(EffectFrame& f, float low, float high, int32_t keyR, int32_t keyG, int32_t keyB,
              uint8_t keyRenderFlag);

}  // namespace wex
