// The private state of the effect families that keep something between calls.
#pragma once

#include <array>
#include <vector>

#include "effects/random.h"
#include "pixels/pixels.h"

namespace wex {

// Colour effects keep nothing between calls: the random dither builds its
// table anew on every call and draws from EffectState::rnd.
struct ColorState {};

// One flake of "Snowfall": its place, its depth (1 nearest, towards 0 far
// away) and its velocity in pixels per step.
struct SnowFlake {
    float x, y, depth, vx, vy;
};

// Noise and procedural effects.
struct NoiseState {
    // Made by each preview of "Snowfall"; a render moves them on frame by frame.
    std::vector<SnowFlake> SnowFlakes;
};

// Artistic and key effects.
struct ArtisticState {
    // "Wet paint" restarts it on every call so that equal frames drip alike.
    UniformRandom wetPaintRandom;
};

// Working planes that the heavier effects fill anew on every call. They are
// kept so that each preview and each frame of a render reuses their memory:
// fresh planes of a frame's size cost more, in page faults and zeroing, than
// the work done in them. They carry nothing from one call to the next.
struct EffectScratch {
    std::array<FloatPlane, 7> floats;
    std::array<Plane, 3> bytes;
};

struct FamilyState {
    ColorState color;
    NoiseState noise;
    ArtisticState artistic;
    EffectScratch scratch;
};

}  // namespace wex
