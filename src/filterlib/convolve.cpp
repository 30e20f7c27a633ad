// 3 x 3 convolutions and the Sobel magnitude. Each source row is widened once
// into a float row with one clamped pixel on each side, so the row kernels run
// over every x without edge cases and vectorise.
#include <algorithm>
#include <optional>
#include <vector>

#include "filterlib/filterlib.h"
#include "filterlib/integer_convolve.h"
#include "filterlib/pixel_math.h"
#include "filterlib/rows.h"

namespace wex::filterlib {

namespace {

using detail::Kernel3;

// The two row kernels run the same loop with the quotient taken by a division or,
// when that is exact, by a multiplication.
template <bool kByReciprocal, typename Out>
inline void convolveRow(Out* __restrict out, const float* __restrict up,
                        const float* __restrict mid, const float* __restrict down, int32_t w,
                        const Kernel3& kernel) {
    // This local copy means stores through out, float ones included, cannot be taken as changing
    // the weights, which would force them to be reloaded on each pixel.
    const Kernel3 k = kernel;
    // up, mid and down are widened rows with one clamped pixel on each side. Index x is therefore
    // the left neighbour of pixel x, x + 1 the pixel itself and x + 2 the right neighbour.
    for (int32_t x = 0; x < w; ++x) {
        const float v =
            kByReciprocal
                ? detail::weighByReciprocal(k, up[x], up[x + 1], up[x + 2], mid[x], mid[x + 1],
                                            mid[x + 2], down[x], down[x + 1], down[x + 2])
                : detail::weigh(k, up[x], up[x + 1], up[x + 2], mid[x], mid[x + 1], mid[x + 2],
                                down[x], down[x + 1], down[x + 2]);
        // The output type is chosen at compile time. Bytes go through toByte (rounded, limited to
        // 0..255, NaN to 0), while floats are stored as they are.
        if constexpr (sizeof(Out) == 1)
            out[x] = detail::toByte(v);
        else
            out[x] = v;
    }
}

template <typename Out>
[[gnu::always_inline]] inline void convolveRowOf(Out* out, const float* up, const float* mid,
                                                 const float* down, int32_t w, const Kernel3& k) {
    // A non-zero exactReciprocal marks a divisor whose reciprocal gives the same quotient by
    // multiplication. The choice is made once per row, not once per pixel.
    if (k.exactReciprocal != 0.0f)
        convolveRow<true>(out, up, mid, down, w, k);
    else
        convolveRow<false>(out, up, mid, down, w, k);
}

// Each output type gets its own WEX_ROW_KERNEL function. Because convolveRowOf is forced inline,
// its loop is compiled under that attribute.
WEX_ROW_KERNEL
void convolveRowToBytes(uint8_t* __restrict out, const float* __restrict up,
                        const float* __restrict mid, const float* __restrict down, int32_t w,
                        const Kernel3& k) {
    convolveRowOf(out, up, mid, down, w, k);
}

WEX_ROW_KERNEL
void convolveRowToFloats(float* __restrict out, const float* __restrict up,
                         const float* __restrict mid, const float* __restrict down, int32_t w,
                         const Kernel3& k) {
    convolveRowOf(out, up, mid, down, w, k);
}

// The centre pixel mid[x + 1] is not passed, since neither Sobel response weighs it.
WEX_ROW_KERNEL
void sobelRow(float* __restrict out, const float* __restrict up, const float* __restrict mid,
              const float* __restrict down, int32_t w) {
    for (int32_t x = 0; x < w; ++x)
        out[x] = detail::sobelMagnitude(up[x], up[x + 1], up[x + 2], mid[x], mid[x + 2], down[x],
                                        down[x + 1], down[x + 2]);
}

// Convolves one byte plane into another, rows first..end-1, the mode byte applied
// with alpha: in integers where that gives the same bytes, else in floats.
void convolveBand(uint8_t* d, const uint8_t* s, const uint8_t* alpha, int32_t mode, int32_t w,
                  int32_t h, const Kernel3& k, const std::optional<detail::IntegerKernel3>& ik,
                  int64_t first, int64_t end) {
    const ptrdiff_t stride = ptrdiff_t{w} + 1;
    // Each row is written through masked.target(out) and then passed to masked.finish with that
    // row's alpha, which applies the mode byte.
    detail::MaskedRow masked(mode, w);
    auto finish = [&](int64_t y, uint8_t* out) {
        // With no alpha plane (Convolve8 passes null together with mode 255), finish receives
        // null.
        masked.finish(out, alpha ? detail::rowAt(alpha, stride, y) : nullptr);
    };
    // The integer path is taken only when integerKernel found an integer form of the kernel. The
    // choice is made once per band.
    if (ik) {
        // forEachWindow hands over each row y in first..end-1 together with the rows above and
        // below it: as bytes on this path, widened to floats on the other.
        detail::forEachWindow<uint8_t>(
            s, w, h, first, end,
            [&](int64_t y, const uint8_t* up, const uint8_t* mid, const uint8_t* down) {
                uint8_t* out = detail::rowAt(d, stride, y);
                detail::integerConvolveRow(masked.target(out), up, mid, down, w, *ik);
                finish(y, out);
            });
        // Returning here keeps the float path from writing the same rows again.
        return;
    }
    detail::forEachWindow<float>(
        s, w, h, first, end, [&](int64_t y, const float* up, const float* mid, const float* down) {
            uint8_t* out = detail::rowAt(d, stride, y);
            convolveRowToBytes(masked.target(out), up, mid, down, w, k);
            finish(y, out);
        });
}

// The work weight for each pixel of each plane, which parallelRows uses to size its bands.
constexpr int64_t kConvolveWork = 12;

}  // namespace

void ConvolveAlpha(uint8_t* dR, uint8_t* dG, uint8_t* dB, const uint8_t* sR, const uint8_t* sG,
                   const uint8_t* sB, const uint8_t* sA, uint8_t m, int16_t W, int16_t H, float k1,
                   float k2, float k3, float k4, float k5, float k6, float k7, float k8, float k9,
                   float div, int32_t bias) {
    if (W <= 0 || H <= 0) return;
    const Kernel3 k = detail::makeKernel3(k1, k2, k3, k4, k5, k6, k7, k8, k9, div, bias);
    // The integer form is looked for once per call and shared by all three planes and every band.
    const auto ik = detail::integerKernel(k);
    // Each band convolves all three planes over its own rows. A band reads rows next to its range
    // but writes only its own, and destinations never overlap sources, so bands do not depend on
    // each other.
    detail::parallelRows(H, 3 * W * kConvolveWork, [&](int64_t first, int64_t end) {
        // The same source alpha sA decides the mode for all three planes.
        convolveBand(dR, sR, sA, m, W, H, k, ik, first, end);
        convolveBand(dG, sG, sA, m, W, H, k, ik, first, end);
        convolveBand(dB, sB, sA, m, W, H, k, ik, first, end);
    });
}

void Convolve8(uint8_t* d, const uint8_t* s, int16_t W, int16_t H, float k1, float k2, float k3,
               float k4, float k5, float k6, float k7, float k8, float k9, float div,
               int32_t bias) {
    if (W <= 0 || H <= 0) return;
    const Kernel3 k = detail::makeKernel3(k1, k2, k3, k4, k5, k6, k7, k8, k9, div, bias);
    const auto ik = detail::integerKernel(k);
    detail::parallelRows(H, W * kConvolveWork, [&](int64_t first, int64_t end) {
        // With no alpha plane and mode 255, every pixel is written.
        convolveBand(d, s, nullptr, 255, W, H, k, ik, first, end);
    });
}

void ConvolveF(const float* src, float* dst, int32_t W, int32_t H, float k1, float k2, float k3,
               float k4, float k5, float k6, float k7, float k8, float k9, float div,
               int32_t bias) {
    if (W <= 0 || H <= 0) return;
    // The output is float here, so no integer kernel is sought.
    const Kernel3 k = detail::makeKernel3(k1, k2, k3, k4, k5, k6, k7, k8, k9, div, bias);
    const ptrdiff_t stride = ptrdiff_t{W} + 1;
    detail::parallelRows(H, W * kConvolveWork, [&](int64_t first, int64_t end) {
        detail::forEachWindow<float>(
            src, W, H, first, end,
            [&](int64_t y, const float* up, const float* mid, const float* down) {
                // Results are stored unlimited, and the kernel's bias is applied inside the
                // weighting.
                convolveRowToFloats(detail::rowAt(dst, stride, y), up, mid, down, W, k);
            });
    });
}

void SobelF(const float* src, float* dst, int32_t W, int32_t H) {
    if (W <= 0 || H <= 0) return;
    const ptrdiff_t stride = ptrdiff_t{W} + 1;
    // Each band widens only the source rows its window needs, clamping at the top and bottom
    // edges.
    detail::parallelRows(H, W * kConvolveWork, [&](int64_t first, int64_t end) {
        detail::forEachWindow<float>(
            src, W, H, first, end,
            [&](int64_t y, const float* up, const float* mid, const float* down) {
                sobelRow(detail::rowAt(dst, stride, y), up, mid, down, W);
            });
    });
}

}  // namespace wex::filterlib
