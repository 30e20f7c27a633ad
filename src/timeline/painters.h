// The pictures the editor paints pixel by pixel: the preview of the current
// frame, the thumbnail strips of the source and rendered frames, and the
// shaded boxes behind the strips and the timeline.
//
// What they share:
// - They paint into a PixelView: rows of 32-bit 0xFFRRGGBB words (the
//   layout of a picture area's persistent image), width x height pixels.
//   Whatever falls outside the view is clipped; nothing else is touched.
// - W and H are the brush size (BrushWidth, BrushHeight). The Planes and
//   FrameStacks they read must span what the painter reads (see each one);
//   a painter given smaller arrays paints nothing rather than read outside.
// - "Round" is to the nearest whole number, ties to even.
#pragma once

#include <cstddef>
#include <cstdint>

#include "pixels/pixel_view.h"
#include "pixels/pixels.h"

namespace wex {

// Rows y1..y2, each a line from x1 to x2 (both ends included) in the colour
// round((1 - e) * c / 2 + e * c) per channel, e = |sin(sweep * (y - y1) /
// (y2 - y1) * 0.01745)|: half the colour where e is 0, the full colour where
// it is 1. Nothing when y1 >= y2.
void HighlightBox(const PixelView& target, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                  int32_t red, int32_t green, int32_t blue, int32_t sweep);

// A whole view shaded so from a back colour (0x00BBGGRR), over (0, 0)-(width,
// height).
void shadeBack(const PixelView& target, int32_t backColor, int32_t sweep);

// The preview: the frame in `result` (R, G, B) stretched over the whole view,
// bilinear on a table of twice the view's resolution and then averaged 2 x 2,
// over a checkerboard of 192 and 128 greys in 16-pixel squares, blended by
// the point-sampled alpha of the source frame (`sourceAlpha`, BrushPlanes.A).
// Reads x 0..W, y 0..H of all four Planes.
void ShowThumb(const PixelView& canvas, const PlaneSet& result, const Plane& sourceAlpha, int32_t W,
               int32_t H);

// One n x n thumbnail per frame 0..FrameCount - 1, n the view's height, side
// by side from x = 48 (room for the strip's label) while a thumbnail starts
// inside the view; point-sampled, and only pixels whose alpha is not 0 are
// set. Nothing when W is 0. Reads x up to min(W, the stacks' last column), y
// likewise, frames 0..FrameCount - 1.
void DrawThumbStrip(const PixelView& strip, const FrameStackSet& frames, int32_t W, int32_t H,
                    int32_t FrameCount);

// A whole strip: its back colour (0x00BBGGRR) shaded with a sweep of 80 over
// (0, 0)-(width, height), then the thumbnails.
void paintStrip(const PixelView& strip, int32_t backColor, const FrameStackSet& frames, int32_t W,
                int32_t H, int32_t FrameCount);

}  // namespace wex
