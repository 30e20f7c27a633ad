/*
 * Reference painters that an editor's painters are checked against pixel for pixel, written as
 * plain loops over whole tables. plainShowThumb first fills a table at twice the canvas resolution
 * with bilinear samples of the result planes. It then averages each 2 x 2 block and blends that
 * average over a grey checkerboard by the source alpha. plainDrawThumbStrip nearest-samples each
 * frame into an n x n square, n being the strip's height. It writes only pixels whose alpha is
 * non-zero and that lie inside the strip.
 */
#include "plain_painters.h"

#include <algorithm>
#include <cmath>

#include "pixels/rounding.h"

namespace wex::testing {
namespace {

// Packs an opaque 0xFFRRGGBB word; the shifts don't mask, so each channel must already be in
// 0..255.
uint32_t rgb(int32_t r, int32_t g, int32_t b) {
    return 0xFF000000u | (static_cast<uint32_t>(r) << 16) | (static_cast<uint32_t>(g) << 8) |
           static_cast<uint32_t>(b);
}

}  // namespace

void plainShowThumb(PlainPicture& canvas, const PlaneSet& result, const Plane& sourceAlpha,
                    int32_t W, int32_t H) {
    // 1. The canvas size as floats, the table bounds by nearest value.
    const float w = static_cast<float>(canvas.width);
    const float h = static_cast<float>(canvas.height);
    const int32_t w2 = roundEven(2.0f * w);
    const int32_t h2 = roundEven(2.0f * h);
    Grid<int32_t> S[3] = {Grid<int32_t>(w2, h2), Grid<int32_t>(w2, h2), Grid<int32_t>(w2, h2)};

    // 2. Supersampling pass.
    const float sy = static_cast<float>(static_cast<double>(H) / (2.0 * h));
    // Source pixels per supersample: with W = 20 on a 100-wide canvas sx = 0.1, so column j = 15
    // lands at xf = 1.5, giving x0 = 1, x1 = 2 and tx = 0.5, an even mix of the two.
    const float sx = static_cast<float>(static_cast<double>(W) / (2.0 * w));
    for (int32_t i = 0; i <= h2; ++i) {
        for (int32_t j = 0; j <= w2; ++j) {
            const double yf = i * static_cast<double>(sy);
            const int32_t y0 = static_cast<int32_t>(std::floor(yf));
            const double ty = yf - y0;
            const int32_t y1 = std::min(y0 + 1, H);
            const double xf = j * static_cast<double>(sx);
            const int32_t x0 = static_cast<int32_t>(std::floor(xf));
            const double tx = xf - x0;
            const int32_t x1 = std::min(x0 + 1, W);
            for (int c = 0; c < 3; ++c) {
                const Plane& P = result.channel(c);
                S[c](j, i) = roundEven(ty * (tx * P(x1, y1) + (1 - tx) * P(x0, y1)) +
                                       (1 - ty) * (tx * P(x1, y0) + (1 - tx) * P(x0, y0)));
            }
        }
    }

    // 3. Output pass.
    for (int32_t i = 0; i <= roundEven(h - 1); ++i) {
        for (int32_t j = 0; j <= roundEven(w - 1); ++j) {
            int32_t a[3];
            // Truncating integer mean of the 2 x 2 supersamples behind canvas pixel (j, i).
            for (int c = 0; c < 3; ++c)
                a[c] = (S[c](2 * j, 2 * i) + S[c](2 * j + 1, 2 * i) + S[c](2 * j, 2 * i + 1) +
                        S[c](2 * j + 1, 2 * i + 1)) /
                       4;
            float ya = static_cast<float>(i * (static_cast<double>(H) / h));
            if (ya > H) ya = static_cast<float>(H);
            float xa = static_cast<float>((static_cast<double>(W) / w) * j);
            if (xa > W) xa = static_cast<float>(W);
            // Alpha comes from the nearest source pixel rather than the supersampled table, its
            // position clamped to the planes' bound.
            const int32_t A = sourceAlpha(roundEven(xa), roundEven(ya));
            const int32_t g = ((i % 32 < 16) == (j % 32 < 16)) ? 192 : 128;
            int32_t out[3];
            for (int c = 0; c < 3; ++c)
                out[c] = (a[c] * A + (255 - A) * g) / 255;
            canvas.at(j, i) = rgb(out[0], out[1], out[2]);
        }
    }
}

void plainDrawThumbStrip(PlainPicture& strip, const FrameStackSet& frames, int32_t W, int32_t H,
                         int32_t FrameCount) {
    const int32_t n = strip.height;
    if (W == 0) return;
    const float fy = static_cast<float>(static_cast<double>(H) / n);
    const float fx = static_cast<float>(static_cast<double>(W) / n);
    for (int32_t i = 0; i <= FrameCount - 1; ++i) {
        // A frame whose square would start at n * i at or past the width is skipped whole; the
        // per-pixel check still drops columns that spill over.
        if (!(n * i < strip.width)) continue;
        for (int32_t r = 0; r <= n - 1; ++r) {
            for (int32_t q = 0; q <= n - 1; ++q) {
                // Nearest-below sampling: with n = 32 and H = 64, fy = 2, so strip row r = 5 reads
                // source row 10.
                const int32_t y = std::min(static_cast<int32_t>(std::floor(r * double{fy})), H);
                const int32_t x = std::min(static_cast<int32_t>(std::floor(double{fx} * q)), W);
                const uint8_t R = frames.r(x, y, i), G = frames.g(x, y, i), B = frames.b(x, y, i),
                              A = frames.a(x, y, i);
                const int32_t px = 48 + n * i + q;
                // Pixels whose alpha is 0 leave what the strip held.
                if (A != 0 && px < strip.width) strip.at(px, r) = rgb(R, G, B);
            }
        }
    }
}

}  // namespace wex::testing
