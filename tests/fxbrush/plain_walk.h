// The brush walk written out pixel by pixel: the reference the library's walk
// and preview are checked and timed against.
#pragma once

#include "fxbrush/fx_brush.h"

namespace wex::fxbrush::testing {

// Pixel numbers i = 0, 1, ... with a column x and a row y from 0; x wraps to 0
// of the next row after x = S, and the walk ends after row S - 1, or earlier
// where the result ends.
PlaneSet plainBrush(const halo::RgbPlanes& result, int32_t S);

// The same walk painting pixel (x, y) at (floor(a + x − S / 2),
// floor(b + y − S / 2)), (a, b) = (round(width / 2), round(height / 2)).
void plainPreview(const halo::RgbPlanes& result, int32_t S, const PreviewSurface& surface);

// A render of size S whose pixels all differ, the spare column and row
// included, so that a walk that lands a pixel in the wrong place shows.
halo::RgbPlanes patternResult(int32_t S);

}  // namespace wex::fxbrush::testing
