// The "Blur" group.
//
// Every effect reads S and writes D's R, G and B, except "Blur key", which
// blurs the alpha alone. The library calls get the frame's mode byte. Effects
// with a mixing slot end by mixing their result with the source (MixWithSource).
#pragma once

#include <cstdint>
#include <vector>

#include "effects/effect.h"
#include "effects/family_state.h"

namespace wex {

// 3 x 3 box blur of the colours, mixed in by blur / 255.
void simpleBlur(EffectFrame& f, float blur);

// 3 x 3 box blur of the alpha; colours untouched, nothing mixed.
void blurKey(EffectFrame& f);

// The raised-cosine weights of a Gaussian blur of the given radius: entries
// 0..n/2 + 2 with n the radius made even, 0..n/2 filled, the rest 0. Empty for
// a radius below 2. Degrees become radians with 0.0174, so the outermost
// weight is a small positive number instead of 0.
std::vector<float> gaussianWeights(int32_t radius);

// Blurs S's colours into D with gaussianWeights, one axis after the other,
// through three of the scratch byte planes; a radius below 2 leaves D as it is.
void GaussianBlurPlanes(EffectFrame& f, int32_t radius, EffectScratch& scratch);

void gaussianBlur(EffectFrame& f, int32_t radius, float dissolve, EffectScratch& scratch);

// The lighter of the source and its Gaussian blur, mixed in by level / 255.
void lightDiffusion(EffectFrame& f, int32_t radius, float level, EffectScratch& scratch);

// The whole-pixel offset that a motion blur of length pixels at angle degrees
// spans: (length, 0) turned by RotateVector, each part floored.
struct MotionOffset {
    int32_t dx, dy;
};
MotionOffset motionOffset(float angle, float length);

void motionBlur(EffectFrame& f, float angle, float length);

// Radial blurs towards the centre (centerX, centerY) in percent of the frame,
// factor in percent of the distance, quality setting the number of samples.
void zoomBlur(EffectFrame& f, float centerX, float centerY, float factor, float quality);

// A radial blur whose samples snap to whole pixels, lightening the source
// only; covers the spare column and row.
void mysticVision(EffectFrame& f, float centerX, float centerY, float factor, float quality);

}  // namespace wex
