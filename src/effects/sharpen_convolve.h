// The "Sharpen" and "Convolve" groups: 3 x 3 kernels, unsharp masking, a
// luminance detail enhancer with chroma smoothing, the Sobel magnitude and the
// rank filters.
//
// Every effect reads S and writes D's R, G and B; D.A stays the source alpha.
// Mixing with the source (the effects' amount slot) is the dispatch's last
// step, not part of these functions.
#pragma once

#include <array>
#include <cstdint>

#include "effects/effect.h"

namespace wex {

// Nine weights in reading order (the row above, the pixel's row, the row
// below), a divisor and a bias.
struct Kernel3x3 {
    std::array<float, 9> k;
    float divisor;
    int32_t bias;
};

extern const Kernel3x3 SharpenKernel;
extern const Kernel3x3 GreyEmbossKernel;
extern const Kernel3x3 ColorEmbossKernel;
extern const Kernel3x3 EdgeDetectKernel;

// D = the kernel applied to S through the library's ConvolveAlpha.
void convolveEffect(EffectFrame& f, const Kernel3x3& kernel);

// D = 3 S - 2 (box blur of S), limited: the blur's difference pushed back out.
void unsharpMask(EffectFrame& f);

// Over the inner pixels (x 1..W-2, y 1..H-2) dst = the kernel applied to src,
// in 32-bit floats; the picture's border (columns 0 and W-1, rows 0 and H-1)
// is copied from src. The planes have bounds (W, H); column W and row H of dst
// are left alone.
void Convolve3x3Float(const FloatPlane& src, FloatPlane& dst, const std::array<float, 9>& k,
                      float divisor);

// Works in YUV: the luminance is sharpened by unsharp masking and mixed back by
// detail (0..1); the chroma is box-blurred and mixed in by smooth (0..1).
void digitalPhotoEnhance(EffectFrame& f, float detail, float smooth, EffectScratch& scratch);

// D = the Sobel gradient magnitude of each channel of S, rounded and limited,
// over the whole plane: the library leaves the spare column and row of its
// output at 0, so D's become black there.
void sobelEdgeDetect(EffectFrame& f, EffectScratch& scratch);

// Over x 1..W-1 and y 1..H-1, D = the largest (smallest) of S at the pixel and
// its four direct neighbours. The cross at the last column and row reaches into
// the spare column and row.
void maximize(EffectFrame& f);
void minimize(EffectFrame& f);

// A maximize then a minimize (a closing: dark specks go, bright ones stay),
// and the reverse (an opening: bright specks go).
void maxMin(EffectFrame& f);
void minMax(EffectFrame& f);

// D = the 3 x 3 median of S.
void median(EffectFrame& f);

}  // namespace wex
