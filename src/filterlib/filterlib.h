// The filter library: the pixel loops the effects and the force field call.
//
// Every entry point keeps the name and the argument order its callers use. What
// they share is said here once; a function's own comment says where it differs.
//
// Planes
// - A plane is passed as the address of its element (0, 0). Its rows hold W + 1
//   elements (the picture's W pixels and one spare), x fastest; there are H + 1
//   rows. Byte planes hold uint8_t, float planes (names ending in F, and the bump
//   map) hold 32-bit floats.
// - W and H are the picture's width and height. Only the picture, x 0..W-1 and
//   y 0..H-1, is read and written: the spare column and row are left alone.
//   A width or height of 0 or below does nothing. Functions whose size arguments
//   mean something else (FastZoom, FastHSVandRGB, AAcpen, GoodTransform_32,
//   ApplyPaperTexture's paper) say so.
// - Destinations never overlap sources, except where a function works in place.
// - Alpha planes are read only, unless a function says it writes dA.
//
// Arithmetic
// - Neighbours and samples outside the picture take the nearest picture pixel
//   (edges clamp), unless a function says otherwise.
// - Float to integer conversions round to the nearest integer with ties to even.
//   Byte results are limited to 0..255, and NaN gives 0. Float results are not
//   limited.
// - 3 x 3 kernels take their nine weights k1..k9 in reading order: k1..k3 weigh
//   the row above, k4..k6 the pixel's own row, k7..k9 the row below. The result
//   is (sum of k * s) / div + bias, summed in that order in 32-bit floats; a
//   divisor of 0 is taken as 1.
//
// The mode byte m
// - A pixel is written when the alpha that goes with it (the alpha plane the
//   function takes) is at least 255 - m; other pixels keep what the destination
//   holds. m = 255 writes every pixel (what the effects pass), 254 every pixel
//   that is not fully transparent, 0 only fully opaque pixels.
//
// Randomness
// - ApplyValueNoise, ApplyColorNoise and FastJitter take a fresh seed from the
//   library's noise sequence on every call, so successive frames get different
//   noise; within a call every pixel's draw depends only on that seed and the
//   pixel's position. seedNoise restarts the sequence, making runs repeatable.
//
// Threads
// - Large planes are split into bands of rows over threadCount() threads. The
//   result never depends on the number of threads.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace wex::filterlib {

// Threads the library may use inside one call. 0 or below restores the default,
// the number of processors the process may run on (its affinity mask, as
// taskset sets it; OMP_NUM_THREADS where that is set).
void setThreadCount(int threads);
int threadCount();

// Restarts the noise sequence: the calls that follow draw the same noise as the
// calls that followed the last seedNoise with the same seed.
void seedNoise(uint32_t seed);

// --- Convolutions -----------------------------------------------------------

// d = 3 x 3 convolution of s for R, G and B. sA serves the mode byte only: the
// colours are convolved as they stand, not weighted by alpha, since sharpening
// and embossing kernels (negative weights, zero sums) have no alpha-weighted
// meaning. No alpha is written.
void ConvolveAlpha(uint8_t* dR, uint8_t* dG, uint8_t* dB, const uint8_t* sR, const uint8_t* sG,
                   const uint8_t* sB, const uint8_t* sA, uint8_t m, int16_t W, int16_t H, float k1,
                   float k2, float k3, float k4, float k5, float k6, float k7, float k8, float k9,
                   float div, int32_t bias);

// The same on one plane, every pixel.
void Convolve8(uint8_t* d, const uint8_t* s, int16_t W, int16_t H, float k1, float k2, float k3,
               float k4, float k5, float k6, float k7, float k8, float k9, float div, int32_t bias);

// The same on float planes, unlimited.
void ConvolveF(const float* src, float* dst, int32_t W, int32_t H, float k1, float k2, float k3,
               float k4, float k5, float k6, float k7, float k8, float k9, float div, int32_t bias);

// dst = sqrt(gx^2 + gy^2) with gx, gy the 3 x 3 Sobel responses (weights 1 2 1
// across the derivative): a vertical step of height h gives 4h on both columns
// next to the step.
void SobelF(const float* src, float* dst, int32_t W, int32_t H);

// --- Separable blur ---------------------------------------------------------

// One axis of a separable blur of radius c: pass 1 along x, pass 2 along y, so
// pass 1 into work planes and pass 2 from them into the result is a 2-D blur.
// weights[0..c] are mirrored about the centre: the tap at offset i (-c..c) has
// weight weights[|i|], weights[0] the centre. The taps are divided by their sum
// over -c..c, so a flat plane stays flat; when that sum is 0 or not finite, or c
// is below 0, the pass copies s. Per pixel: acc = w0 * s(0), then for
// i = 1..c, acc += wi * (s(-i) + s(+i)), with the normalised weights.
void xFastGaussPass1(uint8_t* dR, uint8_t* dG, uint8_t* dB, const uint8_t* sR, const uint8_t* sG,
                     const uint8_t* sB, int32_t W, int32_t H, const float* weights, int32_t c);
void xFastGaussPass2(uint8_t* dR, uint8_t* dG, uint8_t* dB, const uint8_t* sR, const uint8_t* sG,
                     const uint8_t* sB, int32_t W, int32_t H, const float* weights, int32_t c);

// --- Colour -----------------------------------------------------------------

// Monochrome tint: with lum = 0.299 R + 0.587 G + 0.114 B of s, each channel of d
// is lum * (its tint value) / 255. Tint values are limited to 0..255; white
// gives the grey picture, (255, 0, 0) a red one.
void FastTint(const uint8_t* sR, const uint8_t* sG, const uint8_t* sB, uint8_t* dR, uint8_t* dG,
              uint8_t* dB, int32_t r, int32_t g, int32_t b, int32_t W, int32_t H);

// perChannel 0: a pixel becomes white when 0.299 R + 0.587 G + 0.114 B of s is at
// least level (computed exactly), else black. perChannel not 0: each channel
// becomes 255 when it is at least level, else 0.
void FastThreshold(const uint8_t* sR, const uint8_t* sG, const uint8_t* sB, uint8_t* dR,
                   uint8_t* dG, uint8_t* dB, int32_t W, int32_t H, int32_t level,
                   int32_t perChannel);

// levels (limited to 2..256) evenly spaced output values per channel, 0 and 255
// among them: each value goes to the nearest level.
void FastPosterize(uint8_t* dR, uint8_t* dG, uint8_t* dB, int32_t W, int32_t H, const uint8_t* sR,
                   const uint8_t* sG, const uint8_t* sB, int32_t levels);

// In place on bytes 0..n of R, G and B in memory order (n is a last index, not
// a picture size, so the spare column and row are included; below 0 does
// nothing). Each colour goes through HSV: hue turned by hue degrees, saturation
// times sat (limited to 0..1), value times val (not limited); then the channels
// are multiplied by gainR, gainG, gainB. (0, 1, 1) with unit gains leaves every
// byte unchanged.
void FastHSVandRGB(float hue, float sat, float val, float gainR, float gainG, float gainB,
                   uint8_t* R, uint8_t* G, uint8_t* B, int32_t n);

// In place: P + amount, limited.
void FastChannelAdd(uint8_t* P, int32_t W, int32_t H, int32_t amount);

// In place: P * factor, rounded and limited.
void FastChannelMultiply(uint8_t* P, int32_t W, int32_t H, float factor);

// In place on R, G and B: d = table[d]; table holds 256 bytes.
void SetValue(uint8_t* dR, uint8_t* dG, uint8_t* dB, const uint8_t* table, int16_t W, int16_t H);

// y = 0.299 r + 0.587 g + 0.114 b, u = 0.492 (b - y), v = 0.877 (r - y), and the
// exact inverse. Linear, so 0..1 and 0..255 inputs both work. Defined here so
// that a loop over pixels inlines them and can be vectorised.
namespace detail {
inline constexpr double kLumaR = 0.299, kLumaG = 0.587, kLumaB = 0.114;
inline constexpr double kU = 0.492, kV = 0.877;
// The inverse multiplies by these (a double's rounding is far below a float's).
inline constexpr double kPerU = 1.0 / kU, kPerV = 1.0 / kV, kPerLumaG = 1.0 / kLumaG;
}  // namespace detail

inline void f_rgb2yuv(float r, float g, float b, float& y, float& u, float& v) {
    using namespace detail;
    const double luma = kLumaR * r + kLumaG * g + kLumaB * b;
    y = static_cast<float>(luma);
    u = static_cast<float>(kU * (b - luma));
    v = static_cast<float>(kV * (r - luma));
}

inline void f_yuv2rgb(float y, float u, float v, float& r, float& g, float& b) {
    using namespace detail;
    const double red = y + v * kPerV;
    const double blue = y + u * kPerU;
    r = static_cast<float>(red);
    g = static_cast<float>((y - kLumaR * red - kLumaB * blue) * kPerLumaG);
    b = static_cast<float>(blue);
}

// h in degrees 0 <= h < 360 (0 for greys), s = (max - min) / max (0 for black),
// v = max of r, g, b.
void RGB_To_HSV(float r, float g, float b, float& h, float& s, float& v);

// RGB_To_HSV's h and v for n colours given as bytes, each byte b taken as the
// float nearest to b / 255: h[i] and v[i] are exactly what RGB_To_HSV gives for
// pixel i. Not a plane: n is a count, below 1 does nothing.
void RGB_To_HSV_Row(const uint8_t* r, const uint8_t* g, const uint8_t* b, int32_t n, float* h,
                    float* v);

// --- Noise ------------------------------------------------------------------

// In place on R, G and B: one offset per pixel added to all three channels,
// round((u - 0.5) * amount) for u uniform in [0, 1); amount is limited to
// 0..255. dA serves the mode byte.
void ApplyValueNoise(uint8_t* dR, uint8_t* dG, uint8_t* dB, const uint8_t* dA, uint8_t m, int32_t W,
                     int32_t H, int32_t amount);

// The same with an offset of its own for each channel.
void ApplyColorNoise(uint8_t* dR, uint8_t* dG, uint8_t* dB, const uint8_t* dA, uint8_t m, int32_t W,
                     int32_t H, int32_t amount);

// d(x, y) = s(x + jx, y + jy), jx and jy uniform whole numbers in -amount..amount
// (amount limited to 0..1048576), one pair per pixel for all three channels;
// sources outside the picture clamp. mode is the mode byte (limited to 0..255),
// with sA.
void FastJitter(uint8_t* dR, uint8_t* dG, uint8_t* dB, const uint8_t* sA, int32_t W, int32_t H,
                const uint8_t* sR, const uint8_t* sG, const uint8_t* sB, int32_t amount,
                int32_t mode);

// Smooth gradient noise of the point v[0..2]: continuous with continuous
// derivatives, no visible grid, deterministic, within -1..1. The lattice has no
// period within the range of coordinates, which are held within +-2^30 (NaN and
// infinities count as 0).
float noise3(const float v[3]);

// noise3 along a row: out[i] = noise3({xs[i], y, z}) for i < n, exactly (bit
// for bit). One call per row does the y and z work once, shares the lattice
// work of the samples that fall in one cell and takes the samples eight at a
// time, which makes it several times as fast as a call per sample.
void noise3Row(const float* xs, int32_t n, float y, float z, float* out);

// The x coordinates of noise3Row taken apart once (lattice cells, fractions and
// their fades, runs of samples in one cell) for many rows that share them, as
// the rows of a picture do.
class Noise3Columns {
  public:
    void set(const float* xs, int32_t n);
    int32_t size() const { return n_; }

    // Samples first..end-1 lie in lattice cell `cell`.
    struct Run {
        int32_t cell, first, end;
    };

  private:
    friend void noise3Row(const Noise3Columns& columns, float y, float z, float* out);
    int32_t n_ = 0;
    std::vector<float> fractions_, fades_;  // padded with zeros to whole vectors
    std::vector<Run> runs_;
};

// noise3Row on the columns' x coordinates: out[i] = noise3({xs[i], y, z}) for i
// < columns.size(), exactly.
void noise3Row(const Noise3Columns& columns, float y, float z, float* out);

// In place on R, G and B: d = d * (1 + amount / 255 * b), b the bump map (values
// -1..1) tiled over the picture: pixel (x, y) takes b(x mod PW, y mod PH). The
// bump map is a float plane of its own size, rows of PW + 1 floats; PW or PH of 0
// or below does nothing. dA serves the mode byte.
void ApplyPaperTexture(uint8_t* dR, uint8_t* dG, uint8_t* dB, const uint8_t* dA, const float* bump,
                       uint8_t m, int32_t W, int32_t H, int32_t PW, int32_t PH, int32_t amount);

// --- Blurs that move samples ------------------------------------------------

// Radial blur towards (cx, cy). xMax and yMax are the last pixel's x and y (the
// picture is xMax + 1 by yMax + 1, rows of xMax + 2 bytes). Each pixel p is the
// mean of steps (at least 1) bilinear samples at c + (p - c) * (1 - factor * i /
// steps), i = 0..steps-1, sample positions clamped to the picture. factor 0
// leaves the picture unchanged. sA serves the mode byte.
void FastZoom(const uint8_t* sR, const uint8_t* sG, const uint8_t* sB, const uint8_t* sA,
              uint8_t* dR, uint8_t* dG, uint8_t* dB, uint8_t m, int32_t xMax, int32_t yMax,
              int32_t cx, int32_t cy, int32_t steps, float factor);

// Linear blur: the mean of s at the offsets along the segment (x1, y1)..(x2, y2),
// taken at n = max(|x2 - x1|, |y2 - y1|) / step + 1 points (step below 1 counts as
// 1), each offset rounded to whole pixels; sources outside the picture clamp. A
// segment of zero length at (0, 0) leaves the picture unchanged. sA serves the
// mode byte.
void FastMotionBlur(const uint8_t* sR, const uint8_t* sG, const uint8_t* sB, const uint8_t* sA,
                    uint8_t* dR, uint8_t* dG, uint8_t* dB, uint8_t m, int32_t W, int32_t H,
                    int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t step);

// --- Geometry ---------------------------------------------------------------

// d = s moved by (tx, ty) pixels, scaled by scale percent about the picture
// centres and turned by angle degrees (clockwise on screen, y growing downwards),
// bilinear, all four channels written. Source sW x sH, destination dW x dH, each
// with its own spare column and row. Each destination pixel centre is mapped back
// into the source; colours interpolate between the nearest source pixels
// (clamped), while alpha counts pixels outside the source as transparent, so
// edges fade without dark fringes. With edge 0, a pixel whose sample has no
// source pixel within one pixel becomes transparent black (0, 0, 0, 0); with edge
// not 0 the source's edge pixels, alpha included, extend outwards instead. A
// scale of 0 or below, a non-finite parameter or an empty source make the whole
// destination transparent black. Shift 0, scale 100 and angle 0 reproduce the
// source exactly.
void GoodTransform_32(const uint8_t* sR, const uint8_t* sG, const uint8_t* sB, const uint8_t* sA,
                      uint8_t* dR, uint8_t* dG, uint8_t* dB, uint8_t* dA, int32_t sW, int32_t sH,
                      int32_t dW, int32_t dH, float tx, float ty, float scale, float angle,
                      int32_t edge);

// Blends an anti-aliased filled disc of the given centre and radius into P:
// P = P + (value - P) * coverage * opacity, coverage the exact area of the disc
// within the pixel, pixel (i, j) being the unit square centred on (i, j).
// PW and PH are the plane's full size (rows of PW bytes, PH rows, spare column and
// row included); the disc is clipped to it. opacity is limited to 0..1.
void AAcpen(uint8_t* P, float x, float y, float radius, float value, float opacity, int32_t PW,
            int32_t PH);

// The same disc blended into each of the planes, with the bytes separate calls
// for each plane in turn would give: the disc's shape is found once for all.
void AAcpenPlanes(std::span<uint8_t* const> planes, float x, float y, float radius, float value,
                  float opacity, int32_t PW, int32_t PH);

// --- Rank filter ------------------------------------------------------------

// d = median of the 3 x 3 neighbourhood of s, per channel. sA serves the mode byte.
void FastMedian(const uint8_t* sR, const uint8_t* sG, const uint8_t* sB, uint8_t* dR, uint8_t* dG,
                uint8_t* dB, const uint8_t* sA, uint8_t m, int32_t W, int32_t H);

}  // namespace wex::filterlib
