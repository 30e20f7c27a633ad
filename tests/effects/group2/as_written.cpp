/*
 * Plain-loop versions of film grain, Perlin noise, snowfall and wet paint, which the tests compare
 * with the effects byte for byte. Each reads source S and writes into D. Those that take a
 * UniformRandom draw from it in a fixed order, and the effect must draw in the same order to
 * match. Wet paint uses its own generator, reseeded with WetPaintSeed on every call. Snowfall
 * keeps its flakes in a vector owned by the caller, from one call to the next.
 */
#include "group2/as_written.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "effects/artistic_key.h"
#include "filterlib/filterlib.h"

namespace wex::test {

// An amount v4 of 0 returns with D untouched. Otherwise e = v4 / 10 is the size of a grain cell:
// v4 = 40 gives e = 4, so a width of 37 makes cw = 9. Random values are drawn in the order R, B, G
// for each cell. They are smoothed by filterlib::ConvolveF and then interpolated bilinearly onto
// the pixels. For x = 6 and e = 4, xs = 1.5, which blends cells 1 and 2 half and half. The pixel
// loops stop at W - 1 and H - 1.
void filmGrainAsWritten(const PlaneSet& S, PlaneSet& D, int32_t W, int32_t H, float v1, float v2,
                        float v3, float v4, UniformRandom& rnd) {
    if (v4 == 0) return;
    const float e = v4 / 10;
    const int32_t cw = int32_t(std::floor(W / e)), ch = int32_t(std::floor(H / e));
    FloatPlane rawR(cw + 1, ch + 1), rawG(cw + 1, ch + 1), rawB(cw + 1, ch + 1);
    FloatPlane gR(cw + 1, ch + 1), gG(cw + 1, ch + 1), gB(cw + 1, ch + 1);
    for (int32_t gy = 0; gy <= ch; ++gy)
        for (int32_t gx = 0; gx <= cw; ++gx) {
            rawR(gx, gy) = std::nearbyint((rnd.next() - 0.5f) * v1);
            rawB(gx, gy) = std::nearbyint((rnd.next() - 0.5f) * v3);
            rawG(gx, gy) = std::nearbyint((rnd.next() - 0.5f) * v2);
        }
    filterlib::ConvolveF(rawR.data(), gR.data(), cw + 1, ch + 1, 1, 1, 1, 1, 2, 1, 1, 1, 1, 10, 0);
    filterlib::ConvolveF(rawG.data(), gG.data(), cw + 1, ch + 1, 1, 1, 1, 1, 2, 1, 1, 1, 1, 10, 0);
    filterlib::ConvolveF(rawB.data(), gB.data(), cw + 1, ch + 1, 1, 1, 1, 1, 2, 1, 1, 1, 1, 10, 0);
    const FloatPlane* grids[3] = {&gR, &gG, &gB};
    for (int32_t y = 0; y <= H - 1; ++y)
        for (int32_t x = 0; x <= W - 1; ++x) {
            const float s = 1 / e;
            const float ys = y * s;
            const int32_t gy = int32_t(std::floor(ys));
            const float fy = ys - gy;
            const float xs = s * x;
            const int32_t gx = int32_t(std::floor(xs));
            const float fx = xs - gx;
            for (int c = 0; c < 3; ++c) {
                const FloatPlane& g = *grids[c];
                const int32_t grain = int32_t(
                    std::nearbyint(fy * (fx * g(gx + 1, gy + 1) + (1 - fx) * g(gx, gy + 1)) +
                                   (1 - fy) * (fx * g(gx + 1, gy) + (1 - fx) * g(gx, gy))));
                D.channel(c)(x, y) = uint8_t(std::clamp(S.channel(c)(x, y) + grain, 0, 255));
            }
        }
}

// The third noise coordinate is the animation time: speed 50 on frame 10 gives 0.5 * 2 = 1.0.
// Octave k is offset by round(k * 13.154), so k = 1 gives 13 and k = 2 gives 26, and it is scaled
// down by k * 0.372 + 1 and by sc * 4. type chooses how each noise value is mapped before summing.
// The average is clamped to 0..255 and written as grey to R, G and B, while alpha is not touched.
void perlinAsWritten(PlaneSet& D, int32_t W, int32_t H, int32_t n, int32_t sc, int32_t sp,
                     int32_t type, int32_t currentFrame) {
    float vec[3];
    vec[2] = float(sp / 100.0 * (currentFrame / 5.0));
    for (int32_t y = 0; y <= H; ++y)
        for (int32_t x = 0; x <= W; ++x) {
            float sum = 0;
            for (int32_t k = 1; k <= n; ++k) {
                const int32_t o = int32_t(std::nearbyint(k * 13.154));
                const float m = float(k * 0.372 + 1);
                const float q = float(sc * 4);
                float qx = float(x) / m;
                qx = qx / q;
                vec[0] = float(o) + qx;
                float qy = float(y) / m;
                qy = qy / q;
                vec[1] = qy + float(o);
                const float v = filterlib::noise3(vec);
                if (type == 0) sum = sum + (v * 256 + 128);
                if (type == 1) sum = sum + std::fabs(v) * 512;
                if (type == 2) sum = float(sum + (std::sin(v * 360 * 0.01745) + 1) * 128);
                if (type == 3) sum = float(sum + (std::cos(v * 360 * 0.01745) + 1) * 128);
            }
            float value = sum / n;
            if (value > 255) value = 255;
            if (value < 0) value = 0;
            D.r(x, y) = D.g(x, y) = D.b(x, y) = uint8_t(std::nearbyint(value));
        }
}

// Wind and turbulence are divided by 100: v3 = 50 gives 0.5. Only a call with flag other than 255
// builds floor(v1) new flakes. Each flake draws depth, x, y and vx in that order, so deeper flakes
// fall faster. A call with flag 255 moves and draws whatever the vector already holds, and an
// empty vector leaves D's colours equal to S.
void snowfallAsWritten(const PlaneSet& S, PlaneSet& D, int32_t W, int32_t H, float v1, float v2,
                       float v3, float v4, float v5, uint8_t flag, std::vector<SnowFlake>& flakes,
                       UniformRandom& rnd) {
    const float wind = v3 / 10 / 10;
    const float turb = (v4 / 10) / 10;
    if (flag != 255) {
        const int32_t count = int32_t(std::floor(v1));
        const float speed = v2 / 10;
        flakes.assign(size_t(count), SnowFlake{});
        for (SnowFlake& fl : flakes) {
            fl.depth = 1 - rnd.next();
            fl.x = rnd.next() * W;
            fl.y = rnd.next() * H;
            fl.vx = rnd.next() * wind;
            fl.vy = fl.depth * speed;
        }
    }
    D.r = S.r;
    D.g = S.g;
    D.b = S.b;
    // Each flake takes ten steps but is drawn only in the first five, with a radius scaled by its
    // depth. The flake is moved after each step and wrapped to the opposite edge once it is more
    // than v5 past a border.
    for (SnowFlake& fl : flakes)
        for (int step = 0; step <= 9; ++step) {
            const float radius = v5 * fl.depth;
            if (step <= 4) {
                filterlib::AAcpen(D.r.data(), fl.x, fl.y, radius, 255.0f, 0.2f, W + 1, H + 1);
                filterlib::AAcpen(D.g.data(), fl.x, fl.y, radius, 255.0f, 0.2f, W + 1, H + 1);
                filterlib::AAcpen(D.b.data(), fl.x, fl.y, radius, 255.0f, 0.2f, W + 1, H + 1);
            }
            const float vec[3] = {float(fl.x / (W / 4.0)), float(fl.y / (H / 4.0)), fl.depth};
            const float v = filterlib::noise3(vec);
            fl.vx = turb * v + wind;
            fl.x = fl.x + fl.vx;
            fl.y = fl.y + fl.vy;
            if (fl.x < -v5) fl.x = W + v5;
            if (fl.x > W + v5) fl.x = -v5;
            if (fl.y < -v5) fl.y = H + v5;
            if (fl.y > H + v5) fl.y = -v5;
        }
}

// Rows run from the bottom up, so a drip from a higher row paints over earlier drips below it. A
// drip's length scales with brightness, or with darkness when a < 0. Take y = 10, a = 40, a pixel
// of brightness 255 and r = 0.5: end = 0.5 * 50 = 25. Then n = 15 and step = 17, so the drip runs
// from the pure source colour at row 10 to the existing D at row 25. max(..., 1) keeps step
// defined when end does not pass y.
void wetPaintAsWritten(const PlaneSet& S, PlaneSet& D, int32_t W, int32_t H, float v1) {
    UniformRandom rnd;
    const int32_t a = int32_t(std::nearbyint(v1));
    rnd.reseed(WetPaintSeed);
    for (int32_t y = H; y >= 0; --y)
        for (int32_t x = 0; x <= W; ++x) {
            int32_t e = (S.r(x, y) + S.g(x, y) + S.b(x, y)) / 3;
            if (a < 0) e = 255 - e;
            const float r = rnd.next();
            int32_t end = int32_t(std::nearbyint(r * double(y + (std::abs(a) * e) / 255)));
            if (end > H) end = H;
            const int32_t n = std::max(end - y, 1);
            const int32_t step = 255 / n;
            for (int32_t j = y; j <= end; ++j) {
                const int32_t l = step * (j - y);
                for (int c = 0; c < 3; ++c)
                    D.channel(c)(x, j) =
                        uint8_t((S.channel(c)(x, y) * (255 - l) + D.channel(c)(x, j) * l) / 255);
            }
        }
}

}  // namespace wex::test
