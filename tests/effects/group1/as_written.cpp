/*
 * Recomputes each effect of the group as plain per-pixel loops over a PlaneSet, giving the exact
 * bytes the tests compare the effect code against. Each PlaneSet-returning function copies S into
 * D, reads only S and writes D, then returns D. Unless noted, the loops run x from 0 to W and y
 * from 0 to H inclusive, so the spare column and row are processed as well. The private helpers
 * lighten and mixWithSource are the closing stages of light diffusion, in that order; mystic
 * vision ends with lighten alone. The random dithers consume the caller's UniformRandom, so a
 * replay needs a generator in the same state.
 */
#include "as_written.h"

#include <cmath>
#include <vector>

#include "filterlib/filterlib.h"
#include "pixels/rounding.h"

namespace wex::test {

namespace {

// The dither matrix as tabled: rows x mod 4, columns y mod 4.
constexpr int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

// Clamps before narrowing, so -3 gives 0 and 300 gives 255 instead of wrapping.
uint8_t limitedByte(int32_t v) {
    return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
}

// MixWithSource(amount) as described.
void mixWithSource(const PlaneSet& S, PlaneSet& D, int32_t W, int32_t H, float amount) {
    // t weighs the current result and u the source: amount 255 keeps D, 0 restores S, and 127.5
    // takes S = 225 and D = 25 to 125.
    const float t = amount / 255;
    const float u = 1 - t;
    for (int32_t y = 0; y <= H; ++y)
        for (int32_t x = 0; x <= W; ++x)
            for (int c = 0; c < 3; ++c) {
                const double mixed = static_cast<double>(u) * S.channel(c)(x, y) +
                                     static_cast<double>(t) * D.channel(c)(x, y);
                D.channel(c)(x, y) = limitedByte(roundEven(mixed));
            }
}

// s + max(d - s, 0) is the larger of source and result per channel, so the output never falls
// below the source.
void lighten(const PlaneSet& S, PlaneSet& D, int32_t W, int32_t H) {
    for (int32_t y = 0; y <= H; ++y)
        for (int32_t x = 0; x <= W; ++x)
            for (int c = 0; c < 3; ++c) {
                const int32_t s = S.channel(c)(x, y), d = D.channel(c)(x, y);
                D.channel(c)(x, y) = limitedByte(s + std::max(d - s, 0));
            }
}

}  // namespace

// Stretches each level i about 128, then shifts it by the offset, scales it by the gain and bends
// it by the exponent. With all four settings at 100, step is 255 / 256, so i = 128 gives 127.5,
// rounded to 128, and i = 255 gives 254.
std::array<uint8_t, 256> valueTableAsWritten(float v1, float v2, float v3, float v4) {
    float gain = v1 / 100;
    float offset = (v2 - 100) * 2.55f;
    float spread = (200 - v3) / 100;
    // The eighth power makes v4 = 50 an exponent of 1 / 256.
    float exponent = std::pow(v4 / 100, 8.0f);
    int32_t low = roundEven(128 - 128 * spread);
    int32_t high = roundEven(128 + 128 * spread);
    float range = static_cast<float>(high - low);
    // When low meets or passes high (v3 of 200 or more), step becomes huge and the table turns
    // into a hard threshold at low.
    if (range <= 0) range = 0.0001f;
    float step = 255 / range;
    std::array<uint8_t, 256> table{};
    for (int32_t i = 0; i <= 255; ++i) {
        float t = (i - low) * step;
        t = t + offset;
        t = t * gain;
        // Negative values skip the curve and are clamped to 0 below. v4 = 0 gives exponent 0,
        // which sends every non-negative entry to 255.
        if (t / 255 >= 0) t = std::pow(t / 255, exponent) * 255;
        if (t < 0) t = 0;
        if (t > 255) t = 255;
        table[i] = static_cast<uint8_t>(roundEven(t));
    }
    return table;
}

PlaneSet valueAdjustmentAsWritten(const PlaneSet& S, int32_t W, int32_t H, float v1, float v2,
                                  float v3, float v4) {
    const std::array<uint8_t, 256> table = valueTableAsWritten(v1, v2, v3, v4);
    PlaneSet D = S;
    // The library's loops cover the picture, not the spare column and row.
    for (int32_t y = 0; y < H; ++y)
        for (int32_t x = 0; x < W; ++x)
            for (int c = 0; c < 3; ++c)
                D.channel(c)(x, y) = table[D.channel(c)(x, y)];
    return D;
}

PlaneSet saturationAsWritten(const PlaneSet& S, int32_t W, int32_t H, float v1) {
    PlaneSet D = S;
    // s weighs the channel and 1 - s the channel mean. v1 = 0 turns (255, 0, 0) into (85, 85, 85).
    // v1 = 510 pushes it away from grey: 425 and -85, clamped to 255 and 0.
    float s = v1 / 255;
    float k = 1 - s;
    for (int32_t y = 0; y <= H; ++y)
        for (int32_t x = 0; x <= W; ++x) {
            float grey = (static_cast<float>(S.r(x, y) + S.g(x, y) + S.b(x, y)) / 3) * k;
            D.r(x, y) = limitedByte(roundEven(S.r(x, y) * s + grey));
            D.g(x, y) = limitedByte(roundEven(grey + s * S.g(x, y)));
            D.b(x, y) = limitedByte(roundEven(grey + s * S.b(x, y)));
        }
    return D;
}

PlaneSet mapToGradientAsWritten(const PlaneSet& S, int32_t W, int32_t H, const Plane& gradient) {
    PlaneSet D = S;
    // These loops stop short of the spare column and row, which keep the bytes copied from S.
    for (int32_t y = 0; y <= H - 1; ++y)
        for (int32_t x = 0; x <= W - 1; ++x) {
            // Integer division truncates, so (10, 20, 31) gives index 20. The gradient must hold
            // columns 0..255 and rows 0..2, one row per output channel.
            int32_t i = (S.g(x, y) + S.r(x, y) + S.b(x, y)) / 3;
            D.r(x, y) = gradient(i, 0);
            D.g(x, y) = gradient(i, 1);
            D.b(x, y) = gradient(i, 2);
        }
    return D;
}

PlaneSet negativeAsWritten(const PlaneSet& S, int32_t W, int32_t H) {
    PlaneSet D = S;
    for (int32_t y = 0; y <= H; ++y)
        for (int32_t x = 0; x <= W; ++x)
            for (int c = 0; c < 3; ++c)
                D.channel(c)(x, y) = 255 - S.channel(c)(x, y);
    return D;
}

PlaneSet invertValueAsWritten(const PlaneSet& S, int32_t W, int32_t H) {
    PlaneSet D = S;
    for (int32_t y = 0; y <= H; ++y)
        for (int32_t x = 0; x <= W; ++x) {
            float yy, u, v;
            // Only the luma is flipped, so greys become their negatives. The back conversion may
            // leave 0..1, hence the clamping below.
            filterlib::f_rgb2yuv(S.r(x, y) / 255.0f, S.g(x, y) / 255.0f, S.b(x, y) / 255.0f, yy, u,
                                 v);
            yy = 1 - yy;
            float r, g, b;
            filterlib::f_yuv2rgb(yy, u, v, r, g, b);
            D.r(x, y) = limitedByte(roundEven(r * 255));
            D.g(x, y) = limitedByte(roundEven(g * 255));
            D.b(x, y) = limitedByte(roundEven(b * 255));
        }
    return D;
}

PlaneSet swapChannelsAsWritten(const PlaneSet& S, int32_t W, int32_t H) {
    PlaneSet D = S;
    for (int32_t y = 0; y <= H; ++y)
        for (int32_t x = 0; x <= W; ++x) {
            // Red and blue trade places, so applying this twice restores the frame.
            D.r(x, y) = S.b(x, y);
            D.g(x, y) = S.g(x, y);
            D.b(x, y) = S.r(x, y);
        }
    return D;
}

PlaneSet rollChannelsAsWritten(const PlaneSet& S, int32_t W, int32_t H) {
    PlaneSet D = S;
    for (int32_t y = 0; y <= H; ++y)
        for (int32_t x = 0; x <= W; ++x) {
            // Each channel takes the previous one in r, g, b order, cycling blue into red; three
            // applications restore the frame.
            D.r(x, y) = S.b(x, y);
            D.g(x, y) = S.r(x, y);
            D.b(x, y) = S.g(x, y);
        }
    return D;
}

PlaneSet orderedDither8AsWritten(const PlaneSet& S, int32_t W, int32_t H) {
    PlaneSet D = S;
    uint8_t T[4][4];
    // Scaling maps Bayer 0..15 to thresholds 0..48, all below the step of 51. For example 7 gives
    // 22, and 8 gives 26 because 25.5 rounds to even.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            T[i][j] = static_cast<uint8_t>(roundEven(kBayer[i][j] * 3.1875));
    for (int32_t y = 0; y <= H; ++y)
        for (int32_t x = 0; x <= W; ++x) {
            int32_t q[3];
            for (int c = 0; c < 3; ++c) {
                int32_t v = S.channel(c)(x, y);
                int32_t t = T[x % 4][y % 4];
                // q is the cube level below v, and the remainder decides the step up. v = 50 rises
                // at every threshold, while v = 25 rises only where the threshold is below 25.
                q[c] = floorInt(v / 51.0);
                if (v % 51 > t) q[c] = q[c] + 1;
                q[c] = std::min(q[c], 5);
            }
            for (int c = 0; c < 3; ++c)
                D.channel(c)(x, y) = static_cast<uint8_t>(51 * q[c]);
        }
    return D;
}

PlaneSet randomDither8AsWritten(const PlaneSet& S, int32_t W, int32_t H, UniformRandom& rnd) {
    // The static table is refilled on every call: it draws 36 * 32 * 32 values in level, row,
    // column order before any pixel is touched.
    static uint8_t table[36][32][32];
    for (int level = 0; level <= 35; ++level)
        for (int row = 0; row <= 31; ++row)
            for (int column = 0; column <= 31; ++column) {
                double r = rnd.next();
                table[level][row][column] =
                    static_cast<uint8_t>(51 * roundEven(level * 2.82 / 200 + r * 0.5));
            }
    PlaneSet D = S;
    for (int32_t y = 0; y <= H; ++y)
        for (int32_t x = 0; x <= W; ++x)
            for (int c = 0; c < 3; ++c) {
                int32_t v = S.channel(c)(x, y);
                int32_t q = floorInt(v / 51.0);
                // level maps the fraction of a step to 0..35. v = 100 gives q = 1 and level
                // round(49 / 51 * 35) = 34.
                int32_t level = roundEven((v / 51.0 - q) * 35);
                // The noise repeats every 31 pixels, with rows indexed by y and columns by x.
                int32_t noise = table[level][y % 31][x % 31];
                D.channel(c)(x, y) = static_cast<uint8_t>(std::min(51 * q + noise, 255));
            }
    return D;
}

PlaneSet orderedDither1AsWritten(const PlaneSet& S, int32_t W, int32_t H) {
    PlaneSet D = S;
    for (int32_t y = 0; y <= H; ++y)
        for (int32_t x = 0; x <= W; ++x) {
            // The rounded mean is compared with Bayer times 16. Grey 128 turns white exactly where
            // the Bayer value is 0..7.
            int32_t v = roundEven(static_cast<float>(S.g(x, y) + S.r(x, y) + S.b(x, y)) / 3.0f);
            uint8_t out = kBayer[x % 4][y % 4] * 16 < v ? 255 : 0;
            D.r(x, y) = D.g(x, y) = D.b(x, y) = out;
        }
    return D;
}

PlaneSet randomDither1AsWritten(const PlaneSet& S, int32_t W, int32_t H, UniformRandom& rnd) {
    PlaneSet D = S;
    for (int32_t y = 0; y <= H; ++y)
        for (int32_t x = 0; x <= W; ++x) {
            int32_t v = roundEven(static_cast<float>(S.g(x, y) + S.r(x, y) + S.b(x, y)) / 3.0f);
            // One draw per pixel in row-major order, the spare column and row included, so replays
            // must cover the same area.
            double r = rnd.next();
            uint8_t out = (r - 0.5) * 255 + v > 128 ? 255 : 0;
            D.r(x, y) = D.g(x, y) = D.b(x, y) = out;
        }
    return D;
}

PlaneSet powerCurveAsWritten(const PlaneSet& S, int32_t W, int32_t H, float v1) {
    PlaneSet D = S;
    float p = v1 / 100;
    for (int32_t y = 0; y <= H; ++y)
        for (int32_t x = 0; x <= W; ++x) {
            float r = S.r(x, y) / 255.0f, g = S.g(x, y) / 255.0f, b = S.b(x, y) / 255.0f;
            double lum = 0.299 * r + 0.587 * g + 0.114 * b;
            // At p = 0.5 the factor 1 / p - 2 vanishes and k equals the luminance. At p = 0.25,
            // lum 0.5 gives k = 0.5 / (2 * 0.5 + 1) = 0.25.
            float k = static_cast<float>(lum / ((1.0 / p - 2) * (1 - lum) + 1));
            // With this m any grey maps to itself, since c * k + c * (1 - k) = c. Only colour is
            // reshaped.
            float m = static_cast<float>(lum * (1 - k));
            D.r(x, y) = limitedByte(roundEven((static_cast<double>(r) * k + m) * 255));
            D.g(x, y) = limitedByte(roundEven((m + static_cast<double>(g) * k) * 255));
            D.b(x, y) = limitedByte(roundEven((m + static_cast<double>(b) * k) * 255));
        }
    return D;
}

PlaneSet lightDiffusionAsWritten(const PlaneSet& S, int32_t W, int32_t H, float v1, float v2) {
    PlaneSet D = S;
    int32_t radius = roundEven(v1);
    if (radius >= 2) {
        // Truncating to an even n makes radius 3 blur like 2. Anything below 2 skips the blur,
        // leaving D a copy of S.
        int32_t n = 2 * (radius / 2);
        int32_t half = n / 2;
        std::vector<float> weight(half + 3, 0.0f);
        for (int32_t i = 0; i <= half; ++i) {
            // 0.0174 falls short of pi / 180, so at i = half the angle is 3.132 and the weight is
            // tiny but positive. The two extra entries stay 0.
            double angle = 0.0174 * (360.0 * i / n);
            weight[i] = static_cast<float>((1 + std::cos(angle)) / 2);
        }
        Plane workR(W, H), workG(W, H), workB(W, H);
        filterlib::xFastGaussPass1(workR.data(), workG.data(), workB.data(), S.r.data(), S.g.data(),
                                   S.b.data(), W, H, weight.data(), half);
        filterlib::xFastGaussPass2(D.r.data(), D.g.data(), D.b.data(), workR.data(), workG.data(),
                                   workB.data(), W, H, weight.data(), half);
    }
    // Mixing S with a value no lower than S keeps every byte at or above the source.
    lighten(S, D, W, H);
    mixWithSource(S, D, W, H, v2);
    return D;
}

PlaneSet mysticVisionAsWritten(const PlaneSet& S, int32_t W, int32_t H, float v1, float v2,
                               float v3, float v4) {
    PlaneSet D = S;
    int32_t fx = floorInt(W * static_cast<double>(v1) / 100);
    int32_t fy = floorInt(H * static_cast<double>(v2) / 100);
    // Four units of v4 per sample, with at least one: 50 gives 12 samples, 7 gives 1.
    int32_t count = floorInt(v4 / 4.0);
    if (count < 1) count = 1;
    // m is the total shrink of the sampling scale across all samples. Negative m pushes samples
    // away from the focus, and m above 1 carries them past it.
    float m = v3 / 100;
    if (m == 0) m = 0.0001f;
    for (int32_t y = 0; y <= H; ++y)
        for (int32_t x = 0; x <= W; ++x) {
            float t = 1;
            int32_t sumR = 0, sumG = 0, sumB = 0;
            for (int32_t i = 0; i < count; ++i) {
                // The first sample, at t = 1, is the pixel itself. For v3 = 20 and 12 samples, the
                // last t is about 1 - 11 / 60 = 0.817.
                int32_t px = roundEven((x - fx) * static_cast<double>(t) + fx);
                int32_t py = roundEven(static_cast<double>(t) * (y - fy) + fy);
                px = std::clamp(px, 0, W);
                py = std::clamp(py, 0, H);
                sumR += S.r(px, py);
                sumG += S.g(px, py);
                sumB += S.b(px, py);
                t = static_cast<float>(t - static_cast<double>(m) / count);
            }
            // Integer division truncates. With a single sample D equals S, so lighten then leaves
            // it unchanged.
            D.r(x, y) = static_cast<uint8_t>(sumR / count);
            D.g(x, y) = static_cast<uint8_t>(sumG / count);
            D.b(x, y) = static_cast<uint8_t>(sumB / count);
        }
    lighten(S, D, W, H);
    return D;
}

}  // namespace wex::test
