/*
 * Tests renderLight on sample effects and on hand-built layers by reducing the output planes to
 * numbers: where the brightest area lies, what share of pixels is lit, the picture size, the
 * effect of channel gains and noise, and whether off-picture layers draw. brightness sums the
 * three channels at one pixel and the other helpers build on it. still makes a request with only
 * the width and height set, so every other field keeps its default.
 */
#include "halo/render.h"
#include "halo/lfs.h"
#include "sample_files.h"

#include <gtest/gtest.h>

#include <cmath>

namespace wex::halo {
namespace {

using testing::readFile;
using testing::samplesFolder;

LightEffect sample(const std::string& name) {
    // value() throws if loading fails, which ends the test with an exception instead of rendering
    // nothing.
    return loadLfs(samplesFolder() / (name + ".lfs")).effect.value();
}

int brightness(const RgbPlanes& p, int32_t x, int32_t y) {
    return p.r(x, y) + p.g(x, y) + p.b(x, y);
}

struct Spot {
    double x, y;  // pixels
};

// The middle of the brightest square of `side` pixels.
Spot brightestSquare(const RgbPlanes& p, int side) {
    // Windows step by half a side, so they overlap. With side 32 in 256 pixels the origins are 0,
    // 16, …, 224, which is 15 per axis. The strict > keeps the first of equal windows, and if no
    // window fits, the result stays at (0, 0).
    const int32_t w = p.r.xBound(), h = p.r.yBound();
    long best = -1;
    Spot at{};
    for (int32_t y0 = 0; y0 + side <= h; y0 += side / 2) {
        for (int32_t x0 = 0; x0 + side <= w; x0 += side / 2) {
            long sum = 0;
            for (int32_t y = y0; y < y0 + side; ++y)
                for (int32_t x = x0; x < x0 + side; ++x)
                    sum += brightness(p, x, y);
            if (sum > best) best = sum, at = {x0 + side / 2.0, y0 + side / 2.0};
        }
    }
    return at;
}

Spot centroid(const RgbPlanes& p) {
    // Each pixel is weighted at its centre (x + 0.5). An all-black picture gives sum 0, so both
    // coordinates come out NaN.
    double sum = 0, sx = 0, sy = 0;
    for (int32_t y = 0; y < p.r.yBound(); ++y) {
        for (int32_t x = 0; x < p.r.xBound(); ++x) {
            const int v = brightness(p, x, y);
            sum += v, sx += v * (x + 0.5), sy += v * (y + 0.5);
        }
    }
    return {sx / sum, sy / sum};
}

double litShare(const RgbPlanes& p) {
    // A pixel counts as lit when its three channels add up to more than 30.
    int lit = 0;
    for (int32_t y = 0; y < p.r.yBound(); ++y)
        for (int32_t x = 0; x < p.r.xBound(); ++x)
            lit += brightness(p, x, y) > 30;
    return lit / double(p.r.xBound() * p.r.yBound());
}

RenderRequest still(int32_t w, int32_t h) {
    RenderRequest r;
    r.width = w;
    r.height = h;
    return r;
}

// The distance is measured from the picture middle (128, 128) to the centre of the hottest
// 32-pixel square. The ring case expects 0.62 × 128 ≈ 79 pixels out.
TEST(RenderLight, EverySampleLightsUpWhereItsLayersAre) {
    struct Case {
        const char* name;
        double fromMiddle;  // pixels from the middle of a 256 x 256 render to the hottest part
        double tolerance;
        double minLit;  // share of pixels clearly lit
    } cases[] = {
        {"bright_star", 0, 16, 0.01},
        {"soft_glow", 0, 16, 0.3},
        {"spiral_galaxy", 0, 16, 0.1},
        {"lens_flare", 0, 16, 0.02},
        {"twinkling_cluster", 0, 24, 0.03},
        {"nebula", 0, 64, 0.3},  // the clouds thicken toward the middle, with hot spots anywhere
        {"supernova_ring", 0.62 * 128, 16, 0.1},  // the clumpy shell outshines the remnant
    };
    for (const auto& c : cases) {
        const RgbPlanes p = renderLight(sample(c.name), still(256, 256));
        const Spot hot = brightestSquare(p, 32);
        EXPECT_NEAR(std::hypot(hot.x - 128, hot.y - 128), c.fromMiddle, c.tolerance) << c.name;
        EXPECT_GE(litShare(p), c.minLit) << c.name;
    }
}

// Stars are pixels whose channels sum to more than 200. quarter % 2 picks the right half and
// quarter / 2 the bottom half, so each 128 × 128 quarter must hold more than 10 of them.
TEST(RenderLight, TheStarFieldSpreadsOverTheWholePicture) {
    const RgbPlanes p = renderLight(sample("star_field"), still(256, 256));
    const Spot middle = centroid(p);
    EXPECT_NEAR(middle.x, 128, 25);
    EXPECT_NEAR(middle.y, 128, 25);
    for (int quarter = 0; quarter < 4; ++quarter) {
        int stars = 0;
        for (int32_t y = 0; y < 128; ++y)
            for (int32_t x = 0; x < 128; ++x)
                stars += brightness(p, x + 128 * (quarter % 2), y + 128 * (quarter / 2)) > 200;
        EXPECT_GT(stars, 10) << quarter;
    }
}

TEST(RenderLight, EverySampleFileInTheFolderRenders) {
    for (const auto& file : testing::sampleFiles()) {
        const LfsResult loaded = parseLfs(readFile(file));
        ASSERT_TRUE(loaded.effect) << file << ": " << loaded.error;
        // 0.5% of 64 × 64 pixels needs at least 21 lit pixels.
        EXPECT_GT(litShare(renderLight(*loaded.effect, still(64, 64))), 0.005) << file;
    }
}

TEST(RenderLight, PixelsAreWhereTheLayerPutsThemWithABlackSpareColumnAndRow) {
    // A small glow up and to the right of the middle of a wide picture:
    // a unit is 10 pixels, so it sits at pixel (20 + 6, 10 - 4).
    Layer glow = makeLayer(LayerKind::Glow);
    glow.value("centre") = {0.6, -0.4};
    glow.value("radius") = {0.3};
    const RgbPlanes p = renderLight({{glow}}, still(40, 20));
    ASSERT_EQ(p.r.xBound(), 40);
    ASSERT_EQ(p.r.yBound(), 20);
    int best = -1;
    int32_t bx = 0, by = 0;
    // The loops are inclusive, so they also read x = 40 and y = 20, past the picture bounds. Those
    // are the spare column and row, and they must be black.
    for (int32_t y = 0; y <= 20; ++y) {
        for (int32_t x = 0; x <= 40; ++x) {
            if (brightness(p, x, y) > best) best = brightness(p, x, y), bx = x, by = y;
            if (x == 40 || y == 20) {
                EXPECT_EQ(brightness(p, x, y), 0) << x << " " << y;
            }
        }
    }
    // Either neighbouring pixel is accepted, since the peak may fall between pixel centres around
    // (26, 6).
    EXPECT_TRUE(bx == 25 || bx == 26) << bx;
    EXPECT_TRUE(by == 5 || by == 6) << by;
    // Read as a flat run, rows are 41 pixels apart.
    EXPECT_EQ(p.g.data()[by * 41 + bx], p.g(bx, by));
}

// Red gets a gain of 2 and blue a gain of 0. Red is compared only where the base is from 20 to
// 119, so the doubled value stays at or below 238 and cannot clip at 255. The tolerance of 1
// allows for rounding.
TEST(RenderLight, ChannelGainsScaleEachChannel) {
    const LightEffect glow = sample("soft_glow");
    RenderRequest plain = still(64, 64);
    const RgbPlanes base = renderLight(glow, plain);
    RenderRequest doubled = plain;
    doubled.red = 2;
    doubled.blue = 0;
    const RgbPlanes scaled = renderLight(glow, doubled);
    int compared = 0;
    for (int32_t y = 0; y < 64; ++y) {
        for (int32_t x = 0; x < 64; ++x) {
            EXPECT_EQ(scaled.b(x, y), 0);
            EXPECT_EQ(scaled.g(x, y), base.g(x, y));
            if (base.r(x, y) >= 20 && base.r(x, y) < 120) {
                EXPECT_NEAR(scaled.r(x, y), 2 * base.r(x, y), 1);
                ++compared;
            }
        }
    }
    EXPECT_GT(compared, 100);
}

// Every noise kind from index 1 up, at amount 2, must change the picture, yet pixels more than 25
// pixels from the middle, just outside the 24-pixel glow, must stay black.
TEST(RenderLight, NoiseTexturesShapeLightButKeepBlackBlack) {
    Layer glow = makeLayer(LayerKind::Glow);
    glow.value("radius") = {0.5};  // 24 pixels in a 96 x 96 picture
    const LightEffect effect{{glow}};
    const RgbPlanes plain = renderLight(effect, still(96, 96));
    for (int kind = 1; kind < kNoiseKinds; ++kind) {
        RenderRequest r = still(96, 96);
        r.noise = static_cast<NoiseKind>(kind);
        r.noiseAmount = 2;
        const RgbPlanes textured = renderLight(effect, r);
        EXPECT_NE(textured, plain) << kind;
        for (int32_t y = 0; y < 96; ++y) {
            for (int32_t x = 0; x < 96; ++x) {
                if (std::hypot(x + 0.5 - 48, y + 0.5 - 48) > 25) {
                    EXPECT_EQ(brightness(textured, x, y), 0) << kind;
                }
            }
        }
    }
}

// One request keeps the default kind with amount 2, and the other takes Turbulence with the
// default amount. Both must match the plain render exactly.
TEST(RenderLight, NoiseOfKindNoneOrAmountZeroAddsNothing) {
    const LightEffect effect = sample("nebula");
    const RgbPlanes plain = renderLight(effect, still(80, 80));
    RenderRequest none = still(80, 80);
    none.noiseAmount = 2;
    EXPECT_EQ(renderLight(effect, none), plain);
    RenderRequest zero = still(80, 80);
    zero.noise = NoiseKind::Turbulence;
    EXPECT_EQ(renderLight(effect, zero), plain);
}

// A single pixel and extreme aspect ratios, with the width read from one plane and the height from
// another.
TEST(RenderLight, RendersAnySizeFromOnePixelUp) {
    const LightEffect effect = sample("spiral_galaxy");
    for (auto [w, h] : {std::pair{1, 1}, {2, 2}, {1, 300}, {300, 3}, {7, 5}}) {
        const RgbPlanes p = renderLight(effect, still(w, h));
        EXPECT_EQ(p.r.xBound(), w);
        EXPECT_EQ(p.b.yBound(), h);
    }
}

TEST(RenderLight, LayersFarOutsideThePictureDrawNothing) {
    LightEffect effect;
    for (const auto& kind : layerKinds()) {
        Layer layer = makeLayer(kind.kind);
        // (-2, 2) is the corner of the range allowed for centre. Stars get a small radius so the
        // field stays away from the picture, and the result must equal a render of an empty
        // effect.
        layer.value("centre") = {-2, 2};
        if (kind.kind == LayerKind::Stars) layer.value("radius") = {0.2};
        effect.layers.push_back(layer);
    }
    const RgbPlanes p = renderLight(effect, still(50, 50));
    EXPECT_EQ(p, renderLight({}, still(50, 50)));
}

}  // namespace
}  // namespace wex::halo
