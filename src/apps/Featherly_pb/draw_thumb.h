// The preview of the brush with its feathered transparency.
#pragma once

#include <QImage>

#include "transparency/transparency.h"

namespace wex {

// The working set over a checkerboard, sampled down (or up) to a pw x ph
// picture (RGB32). Preview pixel (j, i) shows the brush pixel
// (floor(single(W / pw) × j), floor(single(H / ph) × i)), the product taken
// in double, as (k × (255 − a) + C × a) \ 255 per channel, where a is the
// working alpha there, C the colour channel and k the checker tone: 128 on
// the 16-pixel square at the top-left and on every square diagonal to it,
// 190 on the others. Only the preview's own pixels are painted: nothing
// reaches past its last row and column. Throws std::invalid_argument when
// the working Planes do not have bounds (W, H) or the picture would be empty.
QImage DrawThumb(const transparency::BrushStore& brush, int pw, int ph);

}  // namespace wex
