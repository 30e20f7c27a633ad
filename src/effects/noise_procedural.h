// The "Noise" group (random offsets, jitter, film grain) and the "Animated"
// group (Perlin noise that moves with the frame number, snowfall).
//
// Every effect writes D's R, G and B only. Random numbers come from the
// editor's one sequence, never reseeded here; the library's noise calls draw
// from the library's own sequence.
#pragma once

#include <cstdint>

#include "effects/effect.h"
#include "effects/family_state.h"
#include "effects/random.h"

namespace wex {

// The library's per-pixel noise: one offset for all three channels, or one
// each, of up to amount / 2 either way.
void valueNoise(EffectFrame& f, int32_t amount);
void colorNoise(EffectFrame& f, int32_t amount);

// Each pixel of D takes the colour of a source pixel up to amount away.
void jitter(EffectFrame& f, int32_t amount);

// Adds grains of (grainScale / 10) pixels, up to level / 2 either way per
// channel, drawn on a coarse grid, softened and spread bilinearly. A grain
// scale of 0 (or below) does nothing. The host is asked for the brush size
// again, as the frame's size, though never beyond the planes the frame has.
void filmGrain(EffectFrame& f, float redLevel, float greenLevel, float blueLevel, float grainScale,
               EffectHost* host, UniformRandom& rnd, EffectScratch& scratch);

// Replaces the picture, spare column and row included, by grey noise: the mean
// of iterations octaves of noise3, each laid out by scale, through the curve
// type (0 plain, 1 ridged, 2 sine, 3 cosine; other types add nothing). The
// third noise coordinate moves speed / 100 every five frames.
void perlinNoise(EffectFrame& f, int32_t iterations, int32_t scale, int32_t speed, int32_t type,
                 int32_t currentFrame);

// Draws flakes over the source and moves each one ten steps on, wrapping at a
// margin of size pixels. Outside a render run (flag not 255) a new set of
// floor(flakes) flakes replaces the kept one first; during a run the kept set
// moves on, so consecutive frames continue the fall.
void snowfall(EffectFrame& f, float flakes, float velocity, float windSpeed, float turbulence,
              float size, uint8_t snowRenderFlag, NoiseState& state, UniformRandom& rnd);

}  // namespace wex
