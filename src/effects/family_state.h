// The private state of the effect families that keep something between calls.
#pragma once

#include <vector>

#include "effects/random.h"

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

struct FamilyState {
    ColorState color;
    NoiseState noise;
    ArtisticState artistic;
};

}  // namespace wex
