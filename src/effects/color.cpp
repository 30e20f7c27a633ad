/*
 * Implements the "Color" group's effects and adds them by name to the dispatch table. Most effects
 * map each pixel of S to D independently, through per-channel arithmetic or through lookup tables
 * built once into function-local statics. The random dithers draw from the caller's UniformRandom
 * in a fixed order, so that order decides which noise a frame gets. registerColorEffects converts
 * the slot values before each call: "Power curve" divides its slot by 100, and "Map to gradient"
 * floors its index and needs state.host.
 */
#include "effects/color.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "effects/families.h"
#include "filterlib/filterlib.h"
#include "pixels/rounding.h"
#include "pixels/row_kernel.h"

namespace wex {

namespace fl = filterlib;

namespace {

// Runs pixel(x, y) over every pixel of the frame's planes, spare column and
// row included, rows in order.
template <typename Pixel>
void forEveryPixel(const EffectFrame& f, Pixel&& pixel) {
    // The bounds are inclusive because the planes have bounds (W, H), so the spare column and row
    // get visited too.
    for (int32_t y = 0; y <= f.H; ++y)
        for (int32_t x = 0; x <= f.W; ++x)
            pixel(x, y);
}

// The grey level of the two 1-bit dithers: the channels' mean, divided as
// floats and rounded.
int32_t greyLevel(uint8_t r, uint8_t g, uint8_t b) {
    // The sum is taken in int and then divided as a float, so 255, 255, 254 gives 764 / 3 =
    // 254.67, which rounds to 255.
    return roundEven(static_cast<float>(g + r + b) / 3.0f);
}

void setGrey(EffectFrame& f, int32_t x, int32_t y, uint8_t v) {
    f.D.r(x, y) = v;
    f.D.g(x, y) = v;
    f.D.b(x, y) = v;
}

}  // namespace

void mapToGradient(EffectFrame& f, const Plane& gradient) {
    // A host may answer with a shorter array; reading past it would be worse
    // than refusing.
    if (gradient.xBound() < 255 || gradient.yBound() < 2)
        throw std::invalid_argument("Map to gradient: the gradient has too few entries");
    // The strict bounds leave the spare column and row as D's copy of the source.
    for (int32_t y = 0; y < f.H; ++y)
        for (int32_t x = 0; x < f.W; ++x) {
            // Integer division truncates, so (10 + 11 + 11) / 3 = 10. The largest result, 765 / 3
            // = 255, stays within the xBound that was checked above.
            const int32_t i = (f.S.g(x, y) + f.S.r(x, y) + f.S.b(x, y)) / 3;
            f.D.r(x, y) = gradient(i, 0);
            f.D.g(x, y) = gradient(i, 1);
            f.D.b(x, y) = gradient(i, 2);
        }
}

void negative(EffectFrame& f) {
    // Writes 255 - v into every element of each colour channel's storage, at the same index in D.
    for (int c = 0; c < 3; ++c)
        std::transform(f.S.channel(c).data(), f.S.channel(c).data() + f.S.channel(c).size(),
                       f.D.channel(c).data(), [](uint8_t v) { return uint8_t(255 - v); });
}

namespace {

// The conversions are inlined, so the loop is vectorised.
WEX_ROW_KERNEL
void invertValueRun(const uint8_t* __restrict sr, const uint8_t* __restrict sg,
                    const uint8_t* __restrict sb, uint8_t* __restrict dr, uint8_t* __restrict dg,
                    uint8_t* __restrict db, size_t n) {
    // n is D.r's whole element count, so the spare column and row are converted as well.
    for (size_t i = 0; i < n; ++i) {
        float y, u, v;
        fl::f_rgb2yuv(sr[i] / 255.0f, sg[i] / 255.0f, sb[i] / 255.0f, y, u, v);
        // Only the luma is flipped; u and v pass through unchanged.
        y = 1.0f - y;
        float r, g, b;
        fl::f_yuv2rgb(y, u, v, r, g, b);
        // The round trip can leave 0..1, so each channel is clamped after rounding.
        dr[i] = clampByte(roundEven(r * 255.0f));
        dg[i] = clampByte(roundEven(g * 255.0f));
        db[i] = clampByte(roundEven(b * 255.0f));
    }
}

}  // namespace

void invertValue(EffectFrame& f) {
    invertValueRun(f.S.r.data(), f.S.g.data(), f.S.b.data(), f.D.r.data(), f.D.g.data(),
                   f.D.b.data(), f.D.r.size());
}

void swapChannels(EffectFrame& f) {
    f.D.r = f.S.b;
    f.D.g = f.S.g;
    f.D.b = f.S.r;
}

void rollChannels(EffectFrame& f) {
    f.D.r = f.S.b;
    f.D.g = f.S.r;
    f.D.b = f.S.g;
}

namespace {

// Level 0..5 of the colour cube for each Bayer value and channel byte: the
// level below the byte, or the one above when the byte's remainder exceeds the
// Bayer threshold round(bayer * 51 / 16).
using CubeLevels = std::array<std::array<uint8_t, 256>, 16>;

CubeLevels orderedCubeLevels() {
    CubeLevels levels{};
    for (int32_t bayer = 0; bayer < 16; ++bayer) {
        // t = round(bayer * 51 / 16); for example bayer 5 gives 15.9375, which rounds to 16.
        const int32_t t = roundEven(bayer * 3.1875);
        for (int32_t c = 0; c < 256; ++c) {
            int32_t q = c / 51;
            // For example, c = 200 gives q = 3 with remainder 47. Against t = 16 the remainder is
            // larger, so the level becomes 4.
            if (c % 51 > t) q = q + 1;
            levels[bayer][c] = static_cast<uint8_t>(std::min(q, 5));
        }
    }
    return levels;
}

}  // namespace

void orderedDither8(EffectFrame& f) {
    // Built on the first call and shared by every later call.
    static const CubeLevels levels = orderedCubeLevels();
    forEveryPixel(f, [&](int32_t x, int32_t y) {
        const auto& level = levels[Bayer4[x % 4][y % 4]];
        const CubeColor c =
            ColorCube216[level[f.S.r(x, y)] + 6 * level[f.S.g(x, y)] + 36 * level[f.S.b(x, y)]];
        f.D.r(x, y) = c.r;
        f.D.g(x, y) = c.g;
        f.D.b(x, y) = c.b;
    });
}

RandomDitherTable makeRandomDitherTable(UniformRandom& rnd) {
    RandomDitherTable table{};
    // A level's 32 x 32 draws come as one block.
    std::array<float, 32 * 32> draws;
    // Each of the 36 levels takes its own fill of 1024 draws, which are consumed row by row. The
    // draw order is therefore level, row, column.
    for (int32_t level = 0; level <= 35; ++level) {
        rnd.fill(draws.data(), draws.size());
        const float* r = draws.data();
        for (auto& row : table[level])
            for (uint8_t& entry : row)
                entry = static_cast<uint8_t>(
                    51 * roundEven(level * 2.82 / 200 + static_cast<double>(*r++) * 0.5));
    }
    return table;
}

namespace {

// A channel byte as the cube level below it (times 51) and the noise level
// 0..35 of its remainder.
struct DitherStep {
    uint8_t base;
    uint8_t level;
};

std::array<DitherStep, 256> randomDitherSteps() {
    std::array<DitherStep, 256> steps{};
    for (int32_t c = 0; c < 256; ++c) {
        // For example, c = 200 gives exact = 3.92, so base = 153 and level = round(0.92 * 35) =
        // 32. The fraction stays below 1, so the level never exceeds 35.
        const double exact = c / 51.0;
        const int32_t q = floorInt(exact);
        steps[c] = {static_cast<uint8_t>(51 * q),
                    static_cast<uint8_t>(roundEven((exact - q) * 35))};
    }
    return steps;
}

}  // namespace

void randomDither8(EffectFrame& f, UniformRandom& rnd) {
    static const std::array<DitherStep, 256> steps = randomDitherSteps();
    const RandomDitherTable table = makeRandomDitherTable(rnd);
    // Rows and columns 31 of the table are never read: the noise repeats every 31 pixels.
    for (int32_t y = 0; y <= f.H; ++y)
        for (int c = 0; c < 3; ++c) {
            const uint8_t* src = f.S.channel(c).row(y);
            uint8_t* dst = f.D.channel(c).row(y);
            // column cycles through 0..30, matching y % 31 on the rows.
            for (int32_t x = 0, column = 0; x <= f.W; ++x, column = column == 30 ? 0 : column + 1) {
                const DitherStep s = steps[src[x]];
                dst[x] =
                    static_cast<uint8_t>(std::min(s.base + table[s.level][y % 31][column], 255));
            }
        }
}

void orderedDither1(EffectFrame& f) {
    forEveryPixel(f, [&](int32_t x, int32_t y) {
        const int32_t v = greyLevel(f.S.r(x, y), f.S.g(x, y), f.S.b(x, y));
        // The threshold runs from 0 to 240 in steps of 16. A pixel is white only when its grey
        // level is strictly above it, so grey 0 is always black.
        setGrey(f, x, y, Bayer4[x % 4][y % 4] * 16 < v ? 255 : 0);
    });
}

void randomDither1(EffectFrame& f, UniformRandom& rnd) {
    // A row's draws come as one block.
    std::vector<float> draws(static_cast<size_t>(f.W) + 1);
    for (int32_t y = 0; y <= f.H; ++y) {
        rnd.fill(draws.data(), draws.size());
        const uint8_t* sr = f.S.r.row(y);
        const uint8_t* sg = f.S.g.row(y);
        const uint8_t* sb = f.S.b.row(y);
        uint8_t* dr = f.D.r.row(y);
        uint8_t* dg = f.D.g.row(y);
        uint8_t* db = f.D.b.row(y);
        for (int32_t x = 0; x <= f.W; ++x) {
            const int32_t v = greyLevel(sr[x], sg[x], sb[x]);
            const double r = draws[x];
            // The draw, moved by 0.5 and scaled by 255, shifts the grey level before the test
            // against 128.
            dr[x] = dg[x] = db[x] = (r - 0.5) * 255 + v > 128 ? 255 : 0;
        }
    }
}

void powerCurve(EffectFrame& f, float p) {
    // For example, p = 0.5 gives bend 0, so k = lum and m = lum * (1 - lum), and a grey keeps its
    // value. With p = 0.25, bend is 2, and lum 0.5 gives k = 0.5 / 2 = 0.25.
    const double bend = 1.0 / p - 2.0;
    const uint8_t *sr = f.S.r.data(), *sg = f.S.g.data(), *sb = f.S.b.data();
    uint8_t *dr = f.D.r.data(), *dg = f.D.g.data(), *db = f.D.b.data();
    const size_t n = f.D.r.size();
    for (size_t i = 0; i < n; ++i) {
        const float r = sr[i] / 255.0f, g = sg[i] / 255.0f, b = sb[i] / 255.0f;
        const double lum = 0.299 * r + 0.587 * g + 0.114 * b;
        const float k = static_cast<float>(lum / (bend * (1 - lum) + 1));
        const float m = static_cast<float>(lum * (1 - k));
        dr[i] = roundClampByte((static_cast<double>(r) * k + m) * 255);
        dg[i] = roundClampByte((m + static_cast<double>(g) * k) * 255);
        db[i] = roundClampByte((m + static_cast<double>(b) * k) * 255);
    }
}

void posterize(EffectFrame& f, float levels) {
    // An exact 0 returns early, leaving D as the copy of the source.
    if (levels == 0.0f) return;
    fl::FastPosterize(f.D.r.data(), f.D.g.data(), f.D.b.data(), f.W, f.H, f.S.r.data(),
                      f.S.g.data(), f.S.b.data(), roundEven(levels));
}

void registerColorEffects(EffectTable& table) {
    table["Map to gradient"] = [](EffectFrame& f, const Slots& v, EffectState& state) {
        // Without a host there is no gradient to read, so the call refuses.
        if (state.host == nullptr) throw std::logic_error("Map to gradient needs the host");
        // The slot is floored and then narrowed to the int16 index that the host expects.
        mapToGradient(f, state.host->gradient(static_cast<int16_t>(floorInt(v[0]))));
    };
    table["Negative"] = [](EffectFrame& f, const Slots&, EffectState&) { negative(f); };
    table["Invert value"] = [](EffectFrame& f, const Slots&, EffectState&) { invertValue(f); };
    table["Swap channels"] = [](EffectFrame& f, const Slots&, EffectState&) { swapChannels(f); };
    table["Roll channels"] = [](EffectFrame& f, const Slots&, EffectState&) { rollChannels(f); };
    table["8 bit ordered dither"] = [](EffectFrame& f, const Slots&, EffectState&) {
        orderedDither8(f);
    };
    table["8 bit random dither"] = [](EffectFrame& f, const Slots&, EffectState& state) {
        randomDither8(f, state.rnd);
    };
    table["1 bit ordered dither"] = [](EffectFrame& f, const Slots&, EffectState&) {
        orderedDither1(f);
    };
    table["1 bit random dither"] = [](EffectFrame& f, const Slots&, EffectState& state) {
        randomDither1(f, state.rnd);
    };
    table["Power curve"] = [](EffectFrame& f, const Slots& v, EffectState&) {
        powerCurve(f, v[0] / 100.0f);
    };
    table["Posterize"] = [](EffectFrame& f, const Slots& v, EffectState&) { posterize(f, v[0]); };
}

}  // namespace wex
