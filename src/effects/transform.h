// The "Transform" group: effects that move pixels rather than change them.
//
// "Transform" and "Globe" write all four channels of D; "Mosaic" and
// "Mirrage" write R, G and B only.
#pragma once

#include <cstdint>

#include "effects/effect.h"

namespace wex {

// D = S moved by (shiftX / 2, shiftY / 2) pixels, scaled by scale percent and
// turned by angle degrees, through the library's GoodTransform_32. Pixels the
// moved picture leaves empty become transparent black.
void transformFrame(EffectFrame& f, float shiftX, float shiftY, float scale, float angle);

// The picture mapped onto a disc centred in the brush: samples are drawn in
// towards the centre and brightened by up to about 64 towards the rim; outside
// the disc D is transparent black. Covers the spare column and row.
void globe(EffectFrame& f);

// Each step x step block takes the colour of its centre pixel (limited to the
// picture). A step below 1 leaves the frame as it is.
void mosaic(EffectFrame& f, int32_t step);

// Each row y blends the source with the picture mirrored upside down,
// (y S(x, H - y) + (H - y) S(x, y)) div H; row 0 and column 0 keep the copy.
void mirrage(EffectFrame& f);

}  // namespace wex
