// Painting a render onto a picture area the way the brush walk lays it out.
#pragma once

#include <cstdint>

#include "halo/render.h"

namespace wex {

class Canvas;

// Paints the pixels a brush of size S takes from `result`, centred on the
// canvas; the rest of the canvas keeps its drawing.
void paintRender(Canvas& canvas, const halo::RgbPlanes& result, int32_t S);

}  // namespace wex
