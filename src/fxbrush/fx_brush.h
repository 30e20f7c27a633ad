// The computations behind the effects brush windows: the brush size a drag
// on the pad sets, the renderer settings of a still brush and of one frame
// of an animated brush, the walk that turns a render into brush pixels, and
// the frame count typed for an animated brush.
//
// What the walks share: a render of size S x S arrives as the renderer's
// RgbPlanes, whose flat run of pixels (pixel i at r.data()[i], g.data()[i],
// b.data()[i]) is walked from i = 0 with a column that wraps to 0 of the next
// row after x = S, over every row of the picture: S x (S + 1) pixels. The
// brush's rows are S + 1 apart like the result's, so the walk lands every
// pixel where the picture has it, the spare column included. A brush pixel
// takes the three values as they are, and alpha the mean of the three
// truncated: (r + g + b) \ 3. The spare row, and whatever a result too short
// for S lacks, stays 0.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "halo/halocaster.h"
#include "pixels/pixel_view.h"
#include "pixels/pixels.h"

namespace wex::fxbrush {

// The brush size when the panel opens, and the range a drag keeps it in:
// from a size at which a light effect still shows as more than a blurred dot
// (a click on the pad's centre would otherwise make a 2-pixel brush), to the
// largest picture the renderer makes.
inline constexpr int32_t kStartSize = 120;
inline constexpr int32_t kSmallestSize = 8;
inline constexpr int32_t kLargestSize = halo::kMaxRenderSize;

// √(|x1 − x2|² + |y1 − y2|²) in single precision.
float Distance(float x1, float y1, float x2, float y2);

// The size a drag ending `distance` pixels from the pad's centre sets:
// 2 × round(distance), ties to even, at least kSmallestSize and at most
// kLargestSize.
int32_t sizeForDrag(float distance);

// What the panel hands the renderer: the selected file and the folder it
// lies in, the brush size and the five tuning values.
struct EffectSettings {
    std::filesystem::path folder;
    std::string file;
    int32_t size = kStartSize;
    int16_t red = 200;
    int16_t green = 200;
    int16_t blue = 200;
    int16_t noiseAmount = 0;
    uint8_t noiseType = 0;
};

// A still brush: the noise texture is on only when a noise type is chosen.
// The animation properties are left as they are.
void setStill(halo::Halocaster& caster, const EffectSettings& settings);

// Frame `frame` of an animated brush: animation on, noise always on, and no
// noise type counts as grain (type 1), so the frames always have a texture
// that moves.
void setFrame(halo::Halocaster& caster, const EffectSettings& settings, float noiseSpeed,
              float streakSpeed, int16_t frame);

// The still brush of a render of size S: four Planes with bounds (S, S).
PlaneSet brushFromResult(const halo::RgbPlanes& result, int32_t S);

// Frame f of an animated brush whose stacks have bounds (S, S, m). Throws
// std::out_of_range when the stacks are of another size or f is not one of
// their frames.
void storeFrame(const halo::RgbPlanes& result, int32_t S, int32_t f, FrameStackSet& frames);

// A picture to paint a preview into: 32-bit pixels 0xFFRRGGBB, rows `stride`
// pixels apart.
using PreviewSurface = PixelView;

// Paints the pixels the walk visits, centred on (round(width / 2),
// round(height / 2)): walk pixel (x, y) lands on
// (floor(round(width / 2) + x − S / 2), floor(round(height / 2) + y − S / 2)).
// What falls outside the surface is left out; the rest of the surface is
// left as it was.
void paintPreview(const halo::RgbPlanes& result, int32_t S, const PreviewSurface& surface);

// The number a text starts with, 0 when it starts with none: blanks, then an
// optional sign, digits with an optional decimal point, and an optional
// exponent ("2.5", " -3", ".5x", "1e3"). Numbers too large for a double give
// ± infinity.
double leadingNumber(std::string_view text);

// The frame numbers an animated brush may have: at least three frames, and
// no more than the renderer's 16-bit frame index can name.
inline constexpr int32_t kFewestLastFrame = 2;
inline constexpr int32_t kMostLastFrame = 32767;

// The last frame index m of the brush a frame-count text asks for:
// round(leadingNumber(text) − 1), ties to even, limited to kFewestLastFrame ..
// kMostLastFrame. "30" gives 29; "", "0", "1", "2.5" and "3.5" give 2.
int32_t lastFrameIndex(std::string_view text);

}  // namespace wex::fxbrush
