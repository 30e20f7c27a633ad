/*
 * Reference filters written as plain loops over every pixel, computing each value through the
 * pixel_math helpers. Each channel is its own byte or float plane whose rows hold w + 1 elements,
 * and every read goes through at, which clamps it to the picture so edge pixels repeat outwards;
 * AAcpen alone steps rows by PW. Most byte filters first ask written whether the alpha plane lets
 * the pixel change under the mode byte. Noisy filters take one seed per call from nextCallSeed and
 * hash it with the row and column, so a pixel's draw does not depend on the order pixels are
 * visited.
 */
#include "filterlib/reference/reference.h"

#include <algorithm>
#include <array>
#include <vector>

#include "filterlib/pixel_math.h"
#include "filterlib/rows.h"

namespace wex::filterlib::reference {

namespace {

using namespace detail;

// Element (x, y) of a plane with rows of w + 1 elements, the position clamped to
// the w x h picture.
template <typename T>
T& at(T* p, int32_t w, int32_t h, int64_t x, int64_t y) {
    // Clamping both coordinates lets callers read past any edge. Example: w 4, h 3, (x, y) = (-2,
    // 5) clamps to (0, 2), element 5 * 2 + 0 = 10. The stride is widened to ptrdiff_t before the
    // multiply, so large planes do not overflow int32.
    return p[(ptrdiff_t{w} + 1) * clampIndex(y, h) + clampIndex(x, w)];
}

// The 3 x 3 neighbourhood of (x, y) in reading order, a[4] being the pixel itself; at repeats edge
// pixels, so the window of corner (0, 0) holds that pixel four times.
template <typename T>
std::array<float, 9> window(const T* s, int32_t w, int32_t h, int32_t x, int32_t y) {
    std::array<float, 9> a;
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i)
            a[3 * j + i] = static_cast<float>(at(s, w, h, x + i - 1, y + j - 1));
    return a;
}

// Always takes weigh's division by k.div, never weighByReciprocal.
float weighWindow(const Kernel3& k, const std::array<float, 9>& a) {
    return weigh(k, a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8]);
}

// Whether the mode byte lets pixel (x, y) be written, given its alpha.
bool written(const uint8_t* alpha, int32_t w, int32_t h, int32_t x, int32_t y, int32_t mode) {
    // alphaNeeded is 255 minus the mode. A mode of 255 needs 0, so every pixel is written without
    // reading alpha; mode 200 needs 55, so a pixel of alpha 54 keeps its old value. Modes above
    // 255 (FastJitter's int mode) clamp to 255.
    return alphaNeeded(mode) == 0 || at(alpha, w, h, x, y) >= alphaNeeded(mode);
}

void gaussPass(uint8_t* d, const uint8_t* s, int32_t W, int32_t H, const float* weights, int32_t c,
               bool alongX) {
    const double total = mirroredWeightSum(weights, c);
    for (int32_t y = 0; y < H; ++y) {
        for (int32_t x = 0; x < W; ++x) {
            // A total of 0 (c below 0, weights summing to 0 or not finite) would divide by zero,
            // so the pass copies s unchanged.
            if (total == 0.0) {
                at(d, W, H, x, y) = at(s, W, H, x, y);
                continue;
            }
            auto tap = [&](int32_t i) {
                return alongX ? static_cast<float>(at(s, W, H, x + i, y))
                              : static_cast<float>(at(s, W, H, x, y + i));
            };
            float acc = normalisedWeight(weights, 0, total) * tap(0);
            for (int32_t i = 1; i <= c; ++i)
                acc += normalisedWeight(weights, i, total) * (tap(-i) + tap(i));
            at(d, W, H, x, y) = toByte(acc);
        }
    }
}

// Visits row by row, left to right; a W or H of 0 or below visits nothing.
template <typename F>
void eachPixel(int32_t W, int32_t H, F&& f) {
    for (int32_t y = 0; y < H; ++y)
        for (int32_t x = 0; x < W; ++x)
            f(x, y);
}

// Shared body of value and colour noise. amount is clamped to 0..255 and each offset is round((u -
// 0.5) * amount), so with 255 the offsets span -128..127; the sum with the byte is clamped to
// 0..255.
void addNoise(uint8_t* dR, uint8_t* dG, uint8_t* dB, const uint8_t* dA, uint8_t m, int32_t W,
              int32_t H, int32_t amount, bool perChannel) {
    // Returning before nextCallSeed means nextCallSeed is not called for an empty picture.
    if (W <= 0 || H <= 0) return;
    const uint32_t seed = nextCallSeed();
    const float a = static_cast<float>(std::clamp(amount, 0, 255));
    uint8_t* planes[3] = {dR, dG, dB};
    eachPixel(W, H, [&](int32_t x, int32_t y) {
        if (!written(dA, W, H, x, y, m)) return;
        for (uint32_t c = 0; c < 3; ++c) {
            // Value noise reads stream 0 for all three channels, giving R, G and B the same offset
            // (a grey grain); colour noise gives each channel its own stream.
            const uint32_t stream = perChannel ? c : 0;
            const int32_t offset = noiseOffset(pixelDraw(rowKey(seed, stream, y), x), a);
            uint8_t& v = at(planes[c], W, H, x, y);
            v = clampToByte(v + offset);
        }
    });
}

}  // namespace

// 3 x 3 convolution of each colour plane, skipping pixels whose alpha in sA the mode m does not
// allow; skipped pixels keep what dR, dG, dB held. makeKernel3 turns a div of 0 into 1; results
// are rounded to even and clamped to 0..255.
void ConvolveAlpha(uint8_t* dR, uint8_t* dG, uint8_t* dB, const uint8_t* sR, const uint8_t* sG,
                   const uint8_t* sB, const uint8_t* sA, uint8_t m, int16_t W, int16_t H, float k1,
                   float k2, float k3, float k4, float k5, float k6, float k7, float k8, float k9,
                   float div, int32_t bias) {
    const Kernel3 k = makeKernel3(k1, k2, k3, k4, k5, k6, k7, k8, k9, div, bias);
    eachPixel(W, H, [&](int32_t x, int32_t y) {
        if (!written(sA, W, H, x, y, m)) return;
        at(dR, W, H, x, y) = toByte(weighWindow(k, window(sR, W, H, x, y)));
        at(dG, W, H, x, y) = toByte(weighWindow(k, window(sG, W, H, x, y)));
        at(dB, W, H, x, y) = toByte(weighWindow(k, window(sB, W, H, x, y)));
    });
}

// The same convolution of one plane, with no alpha test.
void Convolve8(uint8_t* d, const uint8_t* s, int16_t W, int16_t H, float k1, float k2, float k3,
               float k4, float k5, float k6, float k7, float k8, float k9, float div,
               int32_t bias) {
    const Kernel3 k = makeKernel3(k1, k2, k3, k4, k5, k6, k7, k8, k9, div, bias);
    eachPixel(W, H, [&](int32_t x, int32_t y) {
        at(d, W, H, x, y) = toByte(weighWindow(k, window(s, W, H, x, y)));
    });
}

// Float version: results are neither rounded nor limited, so negative values and values above 255
// pass through.
void ConvolveF(const float* src, float* dst, int32_t W, int32_t H, float k1, float k2, float k3,
               float k4, float k5, float k6, float k7, float k8, float k9, float div,
               int32_t bias) {
    const Kernel3 k = makeKernel3(k1, k2, k3, k4, k5, k6, k7, k8, k9, div, bias);
    eachPixel(W, H, [&](int32_t x, int32_t y) {
        at(dst, W, H, x, y) = weighWindow(k, window(src, W, H, x, y));
    });
}

// The centre a[4] has weight 0 in both Sobel sums and is not passed.
void SobelF(const float* src, float* dst, int32_t W, int32_t H) {
    eachPixel(W, H, [&](int32_t x, int32_t y) {
        const std::array<float, 9> a = window(src, W, H, x, y);
        at(dst, W, H, x, y) = sobelMagnitude(a[0], a[1], a[2], a[3], a[5], a[6], a[7], a[8]);
    });
}

// Passes with taps along x on each colour plane; xFastGaussPass2 takes its taps along y.
void xFastGaussPass1(uint8_t* dR, uint8_t* dG, uint8_t* dB, const uint8_t* sR, const uint8_t* sG,
                     const uint8_t* sB, int32_t W, int32_t H, const float* weights, int32_t c) {
    gaussPass(dR, sR, W, H, weights, c, true);
    gaussPass(dG, sG, W, H, weights, c, true);
    gaussPass(dB, sB, W, H, weights, c, true);
}

void xFastGaussPass2(uint8_t* dR, uint8_t* dG, uint8_t* dB, const uint8_t* sR, const uint8_t* sG,
                     const uint8_t* sB, int32_t W, int32_t H, const float* weights, int32_t c) {
    gaussPass(dR, sR, W, H, weights, c, false);
    gaussPass(dG, sG, W, H, weights, c, false);
    gaussPass(dB, sB, W, H, weights, c, false);
}

// luma1000 is at most 255000 and the tint at most 255, so their product stays within 65,025,000
// and 32-bit unsigned arithmetic is exact. Example: grey 100 gives luma1000 100000; tint 128 gives
// 12,800,000 / 255000 = 50.2, so 50.
void FastTint(const uint8_t* sR, const uint8_t* sG, const uint8_t* sB, uint8_t* dR, uint8_t* dG,
              uint8_t* dB, int32_t r, int32_t g, int32_t b, int32_t W, int32_t H) {
    eachPixel(W, H, [&](int32_t x, int32_t y) {
        const int32_t luma = luma1000(at(sR, W, H, x, y), at(sG, W, H, x, y), at(sB, W, H, x, y));
        at(dR, W, H, x, y) = tintChannel(luma, std::clamp(r, 0, 255));
        at(dG, W, H, x, y) = tintChannel(luma, std::clamp(g, 0, 255));
        at(dB, W, H, x, y) = tintChannel(luma, std::clamp(b, 0, 255));
    });
}

// With perChannel each channel becomes 255 when it is at least level, else 0; otherwise all three
// share luma1000 >= level * 1000, which compares the luma exactly without fractions. Example:
// level 128, pure red 255 gives 76245 < 128000, so black. The products are 64-bit, so a large
// level cannot overflow.
void FastThreshold(const uint8_t* sR, const uint8_t* sG, const uint8_t* sB, uint8_t* dR,
                   uint8_t* dG, uint8_t* dB, int32_t W, int32_t H, int32_t level,
                   int32_t perChannel) {
    eachPixel(W, H, [&](int32_t x, int32_t y) {
        const uint8_t r = at(sR, W, H, x, y), g = at(sG, W, H, x, y), b = at(sB, W, H, x, y);
        auto cut = [&](int64_t v, int64_t scale) -> uint8_t {
            return v >= int64_t{level} * scale ? 255 : 0;
        };
        if (perChannel != 0) {
            at(dR, W, H, x, y) = cut(r, 1);
            at(dG, W, H, x, y) = cut(g, 1);
            at(dB, W, H, x, y) = cut(b, 1);
        } else {
            const uint8_t v = cut(luma1000(r, g, b), 1000);
            at(dR, W, H, x, y) = at(dG, W, H, x, y) = at(dB, W, H, x, y) = v;
        }
    });
}

void FastPosterize(uint8_t* dR, uint8_t* dG, uint8_t* dB, int32_t W, int32_t H, const uint8_t* sR,
                   const uint8_t* sG, const uint8_t* sB, int32_t levels) {
    // Levels clamp to 2..256. Example with 4: value 100 gives q = round(300 / 255) = 1 and output
    // 85; 128 gives round(384 / 255) = 2 and output 170.
    const int32_t l = std::clamp(levels, 2, 256);
    eachPixel(W, H, [&](int32_t x, int32_t y) {
        at(dR, W, H, x, y) = posterized(at(sR, W, H, x, y), l);
        at(dG, W, H, x, y) = posterized(at(sG, W, H, x, y), l);
        at(dB, W, H, x, y) = posterized(at(sB, W, H, x, y), l);
    });
}

// Adjusts R[i], G[i], B[i] in place for i = 0..n, so n is the last index and n + 1 pixels change;
// n below 0 changes none. The hue turn is reduced to sixths once, before the loop.
void FastHSVandRGB(float hue, float sat, float val, float gainR, float gainG, float gainB,
                   uint8_t* R, uint8_t* G, uint8_t* B, int32_t n) {
    const HsvAdjust a = makeHsvAdjust(hue, sat, val, gainR, gainG, gainB);
    for (int64_t i = 0; i <= n; ++i)
        adjustHsv(a, R[i], G[i], B[i]);
}

void FastChannelAdd(uint8_t* P, int32_t W, int32_t H, int32_t amount) {
    eachPixel(W, H, [&](int32_t x, int32_t y) {
        uint8_t& v = at(P, W, H, x, y);
        // The sum is taken in 64 bits and clamped, so any amount saturates at 0 or 255.
        v = clampToByte(int64_t{v} + amount);
    });
}

void FastChannelMultiply(uint8_t* P, int32_t W, int32_t H, float factor) {
    eachPixel(W, H, [&](int32_t x, int32_t y) {
        uint8_t& v = at(P, W, H, x, y);
        // toByte rounds to even and clamps, so a negative or NaN factor gives 0.
        v = toByte(static_cast<float>(v) * factor);
    });
}

// Replaces each byte of the three planes in place by table at that byte, so table needs 256
// entries.
void SetValue(uint8_t* dR, uint8_t* dG, uint8_t* dB, const uint8_t* table, int16_t W, int16_t H) {
    eachPixel(W, H, [&](int32_t x, int32_t y) {
        for (uint8_t* p : {dR, dG, dB})
            at(p, W, H, x, y) = table[at(p, W, H, x, y)];
    });
}

void ApplyValueNoise(uint8_t* dR, uint8_t* dG, uint8_t* dB, const uint8_t* dA, uint8_t m, int32_t W,
                     int32_t H, int32_t amount) {
    addNoise(dR, dG, dB, dA, m, W, H, amount, false);
}

void ApplyColorNoise(uint8_t* dR, uint8_t* dG, uint8_t* dB, const uint8_t* dA, uint8_t m, int32_t W,
                     int32_t H, int32_t amount) {
    addNoise(dR, dG, dB, dA, m, W, H, amount, true);
}

// Each written pixel copies the colour of a source pixel up to amount away on each axis, clamped
// to the picture; amount clamps to 0..2^20. x draws from stream 0, y from stream 1. Example:
// amount 2 gives a span of 5; a draw of 0x80000000 gives (5 * 2^31) >> 32 = 2, minus 2, offset 0.
void FastJitter(uint8_t* dR, uint8_t* dG, uint8_t* dB, const uint8_t* sA, int32_t W, int32_t H,
                const uint8_t* sR, const uint8_t* sG, const uint8_t* sB, int32_t amount,
                int32_t mode) {
    if (W <= 0 || H <= 0) return;
    const uint32_t seed = nextCallSeed();
    const int32_t a = std::clamp(amount, 0, 1 << 20);
    eachPixel(W, H, [&](int32_t x, int32_t y) {
        if (!written(sA, W, H, x, y, mode)) return;
        const int64_t fromX = x + jitterOffset(pixelDraw(rowKey(seed, 0, y), x), a);
        const int64_t fromY = y + jitterOffset(pixelDraw(rowKey(seed, 1, y), x), a);
        at(dR, W, H, x, y) = at(sR, W, H, fromX, fromY);
        at(dG, W, H, x, y) = at(sG, W, H, fromX, fromY);
        at(dB, W, H, x, y) = at(sB, W, H, fromX, fromY);
    });
}

// Multiplies each written pixel by 1 + amount / 255 * bump, the bump plane (rows of PW + 1) tiled
// by x % PW and y % PH. Example: amount 51 and bump -1 give factor 0.8, turning 200 into 160.
void ApplyPaperTexture(uint8_t* dR, uint8_t* dG, uint8_t* dB, const uint8_t* dA, const float* bump,
                       uint8_t m, int32_t W, int32_t H, int32_t PW, int32_t PH, int32_t amount) {
    // The tile sizes divide below, so an empty tile returns before any modulo by zero.
    if (PW <= 0 || PH <= 0) return;
    const float amountScale = static_cast<float>(amount) / 255.0f;
    eachPixel(W, H, [&](int32_t x, int32_t y) {
        if (!written(dA, W, H, x, y, m)) return;
        const float b = at(bump, PW, PH, x % PW, y % PH);
        for (uint8_t* p : {dR, dG, dB}) {
            uint8_t& v = at(p, W, H, x, y);
            v = shaded(v, paperFactor(amountScale, b));
        }
    });
}

// xMax and yMax are last indices, so the picture is (xMax + 1) x (yMax + 1). Each channel averages
// steps bilinear samples on the line from the pixel towards (cx, cy); steps below 1 count as 1.
// Example: steps 4, factor 0.5 give t = 1, 0.875, 0.75, 0.625, the first sample being the pixel
// itself.
void FastZoom(const uint8_t* sR, const uint8_t* sG, const uint8_t* sB, const uint8_t* sA,
              uint8_t* dR, uint8_t* dG, uint8_t* dB, uint8_t m, int32_t xMax, int32_t yMax,
              int32_t cx, int32_t cy, int32_t steps, float factor) {
    const int32_t W = xMax + 1, H = yMax + 1;
    const int32_t n = std::max(steps, 1);
    const uint8_t* sources[3] = {sR, sG, sB};
    uint8_t* targets[3] = {dR, dG, dB};
    eachPixel(W, H, [&](int32_t x, int32_t y) {
        if (!written(sA, W, H, x, y, m)) return;
        for (int c = 0; c < 3; ++c) {
            float sum = 0.0f;
            for (int32_t i = 0; i < n; ++i) {
                const float t = zoomT(factor, i, n);
                sum += bilinearClamped(sources[c], ptrdiff_t{W} + 1, W, H, zoomPosition(cx, x, t),
                                       zoomPosition(cy, y, t));
            }
            at(targets[c], W, H, x, y) = toByte(sum / static_cast<float>(n));
        }
    });
}

// Averages n samples along the segment from (x1, y1) to (x2, y2), taken as offsets from each
// pixel, reads clamped. Example: (0, 0) to (4, 0), step 2: n = 4 / 2 + 1 = 3, offsets 0, 2, 4.
// Whole bytes are summed in 64 bits and the double average rounds to even.
void FastMotionBlur(const uint8_t* sR, const uint8_t* sG, const uint8_t* sB, const uint8_t* sA,
                    uint8_t* dR, uint8_t* dG, uint8_t* dB, uint8_t m, int32_t W, int32_t H,
                    int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t step) {
    const int64_t spanX = int64_t{x2} - x1, spanY = int64_t{y2} - y1;
    const int64_t n = motionSamples(spanX, spanY, step);
    const uint8_t* sources[3] = {sR, sG, sB};
    uint8_t* targets[3] = {dR, dG, dB};
    eachPixel(W, H, [&](int32_t x, int32_t y) {
        if (!written(sA, W, H, x, y, m)) return;
        for (int c = 0; c < 3; ++c) {
            uint64_t sum = 0;
            for (int64_t i = 0; i < n; ++i)
                sum += at(sources[c], W, H, x + motionOffset(x1, spanX, i, n),
                          y + motionOffset(y1, spanY, i, n));
            at(targets[c], W, H, x, y) = toByte(static_cast<double>(sum) / static_cast<double>(n));
        }
    });
}

// Each destination pixel takes the source colour and alpha at its inverse-mapped point; scale is a
// percentage, so 200 moves half a source pixel per destination step. Source rows hold sW + 1,
// destination rows dW + 1. An empty map (scale not above 0, or anything not finite) or an empty
// source gives transparent black everywhere; edge non-zero extends edge pixels outwards for alpha.
void GoodTransform_32(const uint8_t* sR, const uint8_t* sG, const uint8_t* sB, const uint8_t* sA,
                      uint8_t* dR, uint8_t* dG, uint8_t* dB, uint8_t* dA, int32_t sW, int32_t sH,
                      int32_t dW, int32_t dH, float tx, float ty, float scale, float angle,
                      int32_t edge) {
    const InverseMap map = makeInverseMap(sW, sH, dW, dH, tx, ty, scale, angle);
    const SourceRgba source{{sR, sG, sB, sA}, ptrdiff_t{sW} + 1, sW, sH};
    eachPixel(dW, dH, [&](int32_t x, int32_t y) {
        uint8_t px[4] = {0, 0, 0, 0};
        if (!map.empty && sW > 0 && sH > 0) {
            const MapRow row = mapRow(map, y);
            sampleRgba(source, sourceX(row, x), sourceY(row, x), edge != 0, px);
        }
        at(dR, dW, dH, x, y) = px[0];
        at(dG, dW, dH, x, y) = px[1];
        at(dB, dW, dH, x, y) = px[2];
        at(dA, dW, dH, x, y) = px[3];
    });
}

// Paints an antialiased disc into one plane whose rows are PW elements, with no extra element;
// pixel (i, j) has its centre at (i, j). A non-finite position, value or radius, a radius not
// above 0 or an opacity not above 0 (NaN included) draws nothing; opacity above 1 counts as 1.
void AAcpen(uint8_t* P, float x, float y, float radius, float value, float opacity, int32_t PW,
            int32_t PH) {
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(value) || !(radius > 0.0f) ||
        !std::isfinite(radius) || !(opacity > 0.0f))
        return;
    const double strength = std::min(1.0, static_cast<double>(opacity));
    for (int32_t j = 0; j < PH; ++j) {
        for (int32_t i = 0; i < PW; ++i) {
            const double cover = discCoverage(i - double{x}, j - double{y}, radius);
            uint8_t& p = P[ptrdiff_t{PW} * j + i];
            // Each pixel moves towards value by its covered fraction times the strength; pixels
            // the disc misses are untouched. Example: radius 0.5 centred on a pixel covers pi / 4
            // of it, so 0 under value 255 at full opacity becomes round(200.3) = 200.
            if (cover > 0.0) p = penBlend(p, value, cover * strength);
        }
    }
}

// Median of each 3 x 3 neighbourhood per colour plane, alpha-gated: nth_element puts the fifth
// smallest of nine at a[4]. The values are whole bytes held in floats, so the cast back is exact.
void FastMedian(const uint8_t* sR, const uint8_t* sG, const uint8_t* sB, uint8_t* dR, uint8_t* dG,
                uint8_t* dB, const uint8_t* sA, uint8_t m, int32_t W, int32_t H) {
    const uint8_t* sources[3] = {sR, sG, sB};
    uint8_t* targets[3] = {dR, dG, dB};
    eachPixel(W, H, [&](int32_t x, int32_t y) {
        if (!written(sA, W, H, x, y, m)) return;
        for (int c = 0; c < 3; ++c) {
            std::array<float, 9> a = window(sources[c], W, H, x, y);
            std::nth_element(a.begin(), a.begin() + 4, a.end());
            at(targets[c], W, H, x, y) = static_cast<uint8_t>(a[4]);
        }
    });
}

}  // namespace wex::filterlib::reference
