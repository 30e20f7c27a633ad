// The filter library written as plain per-pixel loops: every entry point of
// filterlib.h with the same arguments and the same results, one pixel at a time,
// edges clamped by index, no threads and no row buffers. Tests check the
// library against it and the benchmarks measure the library's speed-up over it.
#pragma once

#include <cstdint>

namespace wex::filterlib::reference {

// Declares, in a namespace of its own so that both sets can be linked into one test or benchmark,
// a plain-loop twin for each filter entry point, each with the library's own parameter list.
// Colour comes as separate R, G, B and sometimes A plane pointers with a width and height, so each
// plane is passed on its own. The argument order is not uniform, with sources first in some calls
// and destinations first in others, so each call must be checked against its own declaration. The
// library code these must match walks planes whose rows hold W + 1 elements.
void ConvolveAlpha(uint8_t* dR, uint8_t* dG, uint8_t* dB, const uint8_t* sR, const uint8_t* sG,
                   const uint8_t* sB, const uint8_t* sA, uint8_t m, int16_t W, int16_t H, float k1,
                   float k2, float k3, float k4, float k5, float k6, float k7, float k8, float k9,
                   float div, int32_t bias);
// W and H are int16_t here, as in ConvolveAlpha and SetValue, so sizes above 32767 cannot be
// passed to these three.
void Convolve8(uint8_t* d, const uint8_t* s, int16_t W, int16_t H, float k1, float k2, float k3,
               float k4, float k5, float k6, float k7, float k8, float k9, float div, int32_t bias);
// The float variants take src before dst and 32-bit sizes, unlike the byte convolutions above.
void ConvolveF(const float* src, float* dst, int32_t W, int32_t H, float k1, float k2, float k3,
               float k4, float k5, float k6, float k7, float k8, float k9, float div, int32_t bias);
void SobelF(const float* src, float* dst, int32_t W, int32_t H);
void xFastGaussPass1(uint8_t* dR, uint8_t* dG, uint8_t* dB, const uint8_t* sR, const uint8_t* sG,
                     const uint8_t* sB, int32_t W, int32_t H, const float* weights, int32_t c);
void xFastGaussPass2(uint8_t* dR, uint8_t* dG, uint8_t* dB, const uint8_t* sR, const uint8_t* sG,
                     const uint8_t* sB, int32_t W, int32_t H, const float* weights, int32_t c);
// Sources come first here, but FastPosterize below takes its destinations first and its sources
// after the size.
void FastTint(const uint8_t* sR, const uint8_t* sG, const uint8_t* sB, uint8_t* dR, uint8_t* dG,
              uint8_t* dB, int32_t r, int32_t g, int32_t b, int32_t W, int32_t H);
void FastThreshold(const uint8_t* sR, const uint8_t* sG, const uint8_t* sB, uint8_t* dR,
                   uint8_t* dG, uint8_t* dB, int32_t W, int32_t H, int32_t level,
                   int32_t perChannel);
void FastPosterize(uint8_t* dR, uint8_t* dG, uint8_t* dB, int32_t W, int32_t H, const uint8_t* sR,
                   const uint8_t* sG, const uint8_t* sB, int32_t levels);
// Takes a pixel count n rather than a width and height, and writes R, G and B in place.
void FastHSVandRGB(float hue, float sat, float val, float gainR, float gainG, float gainB,
                   uint8_t* R, uint8_t* G, uint8_t* B, int32_t n);
// FastChannelAdd and FastChannelMultiply each work in place on a single plane P.
void FastChannelAdd(uint8_t* P, int32_t W, int32_t H, int32_t amount);
void FastChannelMultiply(uint8_t* P, int32_t W, int32_t H, float factor);
void SetValue(uint8_t* dR, uint8_t* dG, uint8_t* dB, const uint8_t* table, int16_t W, int16_t H);
void ApplyValueNoise(uint8_t* dR, uint8_t* dG, uint8_t* dB, const uint8_t* dA, uint8_t m, int32_t W,
                     int32_t H, int32_t amount);
void ApplyColorNoise(uint8_t* dR, uint8_t* dG, uint8_t* dB, const uint8_t* dA, uint8_t m, int32_t W,
                     int32_t H, int32_t amount);
void FastJitter(uint8_t* dR, uint8_t* dG, uint8_t* dB, const uint8_t* sA, int32_t W, int32_t H,
                const uint8_t* sR, const uint8_t* sG, const uint8_t* sB, int32_t amount,
                int32_t mode);
// The float bump map has its own size, PW by PH, separate from the picture's W by H.
void ApplyPaperTexture(uint8_t* dR, uint8_t* dG, uint8_t* dB, const uint8_t* dA, const float* bump,
                       uint8_t m, int32_t W, int32_t H, int32_t PW, int32_t PH, int32_t amount);
void FastZoom(const uint8_t* sR, const uint8_t* sG, const uint8_t* sB, const uint8_t* sA,
              uint8_t* dR, uint8_t* dG, uint8_t* dB, uint8_t m, int32_t xMax, int32_t yMax,
              int32_t cx, int32_t cy, int32_t steps, float factor);
void FastMotionBlur(const uint8_t* sR, const uint8_t* sG, const uint8_t* sB, const uint8_t* sA,
                    uint8_t* dR, uint8_t* dG, uint8_t* dB, uint8_t m, int32_t W, int32_t H,
                    int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t step);
// The library's version treats edge != 0 as its extend flag and returns at once when dW or dH is
// not positive. When sW or sH is not positive, or its inverse map is empty, it zeroes all four
// destination planes.
void GoodTransform_32(const uint8_t* sR, const uint8_t* sG, const uint8_t* sB, const uint8_t* sA,
                      uint8_t* dR, uint8_t* dG, uint8_t* dB, uint8_t* dA, int32_t sW, int32_t sH,
                      int32_t dW, int32_t dH, float tx, float ty, float scale, float angle,
                      int32_t edge);
void AAcpen(uint8_t* P, float x, float y, float radius, float value, float opacity, int32_t PW,
            int32_t PH);
void FastMedian(const uint8_t* sR, const uint8_t* sG, const uint8_t* sB, uint8_t* dR, uint8_t* dG,
                uint8_t* dB, const uint8_t* sA, uint8_t m, int32_t W, int32_t H);

}  // namespace wex::filterlib::reference
