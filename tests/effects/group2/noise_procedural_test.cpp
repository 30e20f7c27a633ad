/*
 * Checks the film grain, Perlin noise, snowfall, value noise, colour noise and jitter effects,
 * either against the plain-loop versions declared in as_written.h or against properties of their
 * output. Each test builds a TestFrame whose D starts as a copy of S, runs the effect on its
 * EffectFrame and compares planes pixel by pixel with planesEqual, which names the first
 * difference. Random effects and their plain loops each get a UniformRandom seeded alike, so equal
 * output also needs the same draws in the same order. Film grain keeps one EffectScratch across
 * calls, and snowfall keeps its flakes in a NoiseState that a preview fills and render calls move
 * on.
 */
#include "effects/noise_procedural.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "filterlib/filterlib.h"
#include "fixtures.h"
#include "group2/as_written.h"

namespace wex {
namespace {

using test::filmGrainAsWritten;
using test::flatPlanes;
using test::perlinAsWritten;
using test::planesEqual;
using test::randomPlanes;
using test::snowfallAsWritten;
using test::TestFrame;
using test::TestHost;

// --- The arithmetic as written, plain loops -------------------------------------

bool sameFlakes(const std::vector<SnowFlake>& a, const std::vector<SnowFlake>& b) {
    // Flakes are compared byte for byte, so their floats must match to the bit; empty vectors
    // count as equal without calling memcmp.
    return a.size() == b.size() &&
           (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(SnowFlake)) == 0);
}

// Only the brush size is set; brushWidth also counts how often an effect asks for it.
TestHost brushHost(int32_t W, int32_t H) {
    TestHost host;
    host.brushW = W;
    host.brushH = H;
    return host;
}

// --- Film grain -----------------------------------------------------------------

// Frames from one pixel to widths around the vector lengths.
const int32_t AwkwardSizes[][2] = {{1, 1},  {2, 1},  {7, 3},  {8, 5},  {9, 2},   {15, 4},
                                   {16, 7}, {17, 1}, {31, 6}, {33, 9}, {37, 23}, {64, 3}};

// Every case runs on every size with one scratch and one pair of generators, so any state left
// over from an earlier call, or a drift in the draw count, shows up in a later comparison.
TEST(FilmGrain, AsWritten) {
    struct Case {
        float red, green, blue, scale;
    };
    // One set of working planes and one generator for every call: grids of
    // other sizes and left-over grain must not show in the next call, and the
    // draws go on from call to call as the plain loop's do. The levels above
    // 2^21 take the other rounding.
    EffectScratch scratch;
    // Both generators share seed 77; each effect call and its plain loop must then consume the
    // same sequence.
    UniformRandom rnd(77), rndWritten(77);
    for (const Case& c : {Case{15, 20, 64, 18}, Case{255, 0, 128, 10}, Case{40, 90, 7, 100},
                          Case{200, 200, 200, 33}, Case{15, 20, 64, 18},
                          Case{3e6f, 1e9f, -5e6f, 12}, Case{-255, 255, 2097152, 10}}) {
        for (const auto& size : AwkwardSizes) {
            const int32_t W = size[0], H = size[1];
            // The same seed 20 for every size, so only the size and the levels vary between runs.
            TestFrame t(randomPlanes(W, H, 20));
            EffectFrame f = t.frame();
            TestHost host = brushHost(W, H);
            filmGrain(f, c.red, c.green, c.blue, c.scale, &host, rnd, scratch);
            // want starts as a copy of S, the same way D does, before the plain loop writes it.
            PlaneSet want = t.S;
            filmGrainAsWritten(t.S, want, W, H, c.red, c.green, c.blue, c.scale, rndWritten);
            ASSERT_TRUE(planesEqual(t.D, want))
                << c.red << " " << c.scale << " at " << W << " x " << H;
            ASSERT_EQ(rnd.next(), rndWritten.next());  // the same number of draws
        }
    }
}

// With all three levels at zero the grain must add nothing, even with a scale of 18.
TEST(FilmGrain, ZeroLevelsKeepTheSource) {
    EffectScratch scratch;
    TestFrame t(randomPlanes(37, 23, 21));
    EffectFrame f = t.frame();
    TestHost host = brushHost(37, 23);
    UniformRandom rnd;
    filmGrain(f, 0, 0, 0, 18, &host, rnd, scratch);
    EXPECT_TRUE(planesEqual(t.D, t.S));
}

// A scale of 0 must return before the host is asked for the brush size and before any draw, so rnd
// still matches a fresh generator of the same seed.
TEST(FilmGrain, ZeroScaleStopsBeforeAskingOrDrawing) {
    EffectScratch scratch;
    TestFrame t(randomPlanes(37, 23, 22));
    EffectFrame f = t.frame();
    TestHost host = brushHost(37, 23);
    UniformRandom rnd(5), untouched(5);
    filmGrain(f, 255, 255, 255, 0, &host, rnd, scratch);
    EXPECT_TRUE(planesEqual(t.D, t.S));
    EXPECT_EQ(host.brushSizeQuestions, 0);
    EXPECT_EQ(rnd.next(), untouched.next());
}

TEST(FilmGrain, TakesTheBrushSizeTheHostReportsWithinTheFrame) {
    EffectScratch scratch;
    {
        // A smaller brush: grain only inside it, as though the frame were that size.
        TestFrame t(randomPlanes(37, 23, 23));
        EffectFrame f = t.frame();
        TestHost host = brushHost(20, 10);
        UniformRandom rnd(9), rndWritten(9);
        filmGrain(f, 255, 255, 255, 18, &host, rnd, scratch);
        // The brush size is asked for once per call.
        EXPECT_EQ(host.brushSizeQuestions, 1);
        PlaneSet want = t.S;
        filmGrainAsWritten(t.S, want, 20, 10, 255, 255, 255, 18, rndWritten);
        EXPECT_TRUE(planesEqual(t.D, want));
    }
    {
        // A host brush larger than the frame cannot take the grain outside it.
        TestFrame t(randomPlanes(37, 23, 24));
        EffectFrame f = t.frame();
        TestHost host = brushHost(500, 400);
        UniformRandom rnd(9), rndWritten(9);
        filmGrain(f, 255, 255, 255, 18, &host, rnd, scratch);
        PlaneSet want = t.S;
        // The plain loop gets the frame's own bounds, 37 by 23, so the effect must cap the host's
        // 500 by 400 at the frame.
        filmGrainAsWritten(t.S, want, 37, 23, 255, 255, 255, 18, rndWritten);
        EXPECT_TRUE(planesEqual(t.D, want));
    }
}

// --- Perlin noise -----------------------------------------------------------------

TEST(PerlinNoise, AsWritten) {
    // Perlin noise takes no generator, so the output depends only on these values and the frame
    // number; frame 40 is beyond the demo brush's thirty frames.
    struct Case {
        int32_t n, sc, sp, type, frame;
    };
    for (const Case& c :
         {Case{4, 2, 10, 0, 7}, Case{8, 1, 100, 1, 29}, Case{3, 10, 55, 2, 3}, Case{1, 5, 0, 3, 12},
          Case{2, 3, 20, 4, 1}, Case{8, 1, 35, 2, 40}, Case{5, 1, 80, 3, 17}}) {
        for (const auto& size : AwkwardSizes) {
            const int32_t W = size[0], H = size[1];
            TestFrame t(randomPlanes(W, H, 30));
            EffectFrame f = t.frame();
            perlinNoise(f, c.n, c.sc, c.sp, c.type, c.frame);
            PlaneSet want = t.S;
            perlinAsWritten(want, W, H, c.n, c.sc, c.sp, c.type, c.frame);
            ASSERT_TRUE(planesEqual(t.D, want)) << c.type << " at " << W << " x " << H;
        }
    }
}

// At speed 0 the noise must ignore both the source pixels and the frame number, and fill R, G and
// B alike while alpha stays the source's.
TEST(PerlinNoise, GreyAndStillAtSpeedZeroWhateverTheSource) {
    TestFrame first(randomPlanes(37, 23, 31));
    EffectFrame f0 = first.frame();
    perlinNoise(f0, 4, 2, 0, 0, 0);
    for (int32_t frame : {1, 5, 29}) {
        TestFrame other(randomPlanes(37, 23, 32 + frame));
        EffectFrame f = other.frame();
        perlinNoise(f, 4, 2, 0, 0, frame);
        for (int c = 0; c < 3; ++c)
            EXPECT_TRUE(planesEqual(other.D.channel(c), first.D.r));
        EXPECT_TRUE(planesEqual(other.D.a, other.S.a));
    }
    // The picture is noise, not a flat grey, and it moves once there is speed.
    EXPECT_NE(*std::min_element(first.D.r.data(), first.D.r.data() + first.D.r.size()),
              *std::max_element(first.D.r.data(), first.D.r.data() + first.D.r.size()));
    // The same source at speed 100 and frame 5 must give other noise.
    TestFrame moving(randomPlanes(37, 23, 31));
    EffectFrame fm = moving.frame();
    perlinNoise(fm, 4, 2, 100, 0, 5);
    EXPECT_FALSE(planesEqual(moving.D.r, first.D.r));
}

// --- Snowfall -------------------------------------------------------------------

TEST(Snowfall, PreviewAndRenderAsWritten) {
    // One state and one pair of generators carry through all four calls: the flag-0 calls build
    // the flakes and the 255 calls move them on, each with its own slots.
    TestFrame t(randomPlanes(37, 23, 40));
    NoiseState state;
    std::vector<SnowFlake> writtenFlakes;
    UniformRandom rnd(3), rndWritten(3);
    struct Call {
        float v1, v2, v3, v4, v5;
        uint8_t flag;
    };
    // A preview makes the set; render calls move it on, with the slots of each frame.
    for (const Call& c : {Call{60, 10, -10, 10, 8, 0}, Call{60, 10, -10, 10, 8, 255},
                          Call{999, 50, 80, 100, 3, 255}, Call{35, 100, 100, 0, 40, 0}}) {
        // D is reset to S before each call because the TestFrame is reused.
        t.D = t.S;
        EffectFrame f = t.frame();
        snowfall(f, c.v1, c.v2, c.v3, c.v4, c.v5, c.flag, state, rnd);
        PlaneSet want = t.S;
        snowfallAsWritten(t.S, want, 37, 23, c.v1, c.v2, c.v3, c.v4, c.v5, c.flag, writtenFlakes,
                          rndWritten);
        EXPECT_TRUE(planesEqual(t.D, want)) << c.v1 << " " << int(c.flag);
        EXPECT_TRUE(sameFlakes(state.SnowFlakes, writtenFlakes));
    }
    // The last call, with flag 0 and 35 in the first slot, leaves a set of 35 flakes.
    EXPECT_EQ(state.SnowFlakes.size(), 35u);
}

// A render call on an empty NoiseState must draw no snow and make no flakes.
TEST(Snowfall, RenderWithoutAPreviewLeavesTheSource) {
    TestFrame t(randomPlanes(37, 23, 41));
    EffectFrame f = t.frame();
    NoiseState state;
    UniformRandom rnd;
    snowfall(f, 100, 10, -10, 10, 8, 255, state, rnd);
    EXPECT_TRUE(planesEqual(t.D, t.S));
    EXPECT_TRUE(state.SnowFlakes.empty());
}

TEST(Snowfall, FlakesWrapOneMarginOutside) {
    // No turbulence: each step moves a flake by the wind (1 pixel) and its vy.
    struct Case {
        SnowFlake start;
        float wantX, wantY;
    };
    const float margin = 4;
    const Case cases[] = {
        // Leaves the right edge at the first step (41.5 > 37 + 4), comes back at
        // -4 and drifts nine more steps.
        {{40.5f, 10, 0.5f, 0, 0}, -margin + 9, 10},
        // Falls out at the bottom (27.5 > 23 + 4): back at the top, then 9 more steps.
        {{5, 26.5f, 0.5f, 0, 1}, 5 + 10, -margin + 9},
    };
    for (const Case& c : cases) {
        TestFrame t(flatPlanes(37, 23, 0, 0, 0, 255));
        EffectFrame f = t.frame();
        NoiseState state;
        // The preset flake takes the place of a preview, so the render call with flag 255 moves
        // it.
        state.SnowFlakes = {c.start};
        UniformRandom rnd;
        snowfall(f, 1, 10, 100, 0, margin, 255, state, rnd);
        EXPECT_FLOAT_EQ(state.SnowFlakes[0].x, c.wantX);
        EXPECT_FLOAT_EQ(state.SnowFlakes[0].y, c.wantY);
    }
}

// --- Noise and jitter -------------------------------------------------------------

TEST(NoiseGroup, AmountZeroKeepsTheSource) {
    // All three effects take an amount, and at 0 each must leave the frame as its source.
    for (void (*effect)(EffectFrame&, int32_t) : {valueNoise, colorNoise, jitter}) {
        TestFrame t(randomPlanes(37, 23, 50));
        EffectFrame f = t.frame();
        effect(f, 0);
        EXPECT_TRUE(planesEqual(t.D, t.S));
    }
}

// On a flat grey frame, value noise must keep R, G and B equal to each other while changing them,
// and colour noise must make them differ and leave alpha alone.
TEST(NoiseGroup, ValueNoiseKeepsGreyGreyAndColorNoiseDoesNot) {
    TestFrame value(flatPlanes(37, 23, 128, 128, 128, 255));
    EffectFrame fv = value.frame();
    valueNoise(fv, 255);
    EXPECT_TRUE(planesEqual(value.D.r, value.D.g));
    EXPECT_TRUE(planesEqual(value.D.r, value.D.b));
    EXPECT_FALSE(planesEqual(value.D.r, value.S.r));

    TestFrame color(flatPlanes(37, 23, 128, 128, 128, 255));
    EffectFrame fc = color.frame();
    colorNoise(fc, 255);
    EXPECT_FALSE(planesEqual(color.D.r, color.D.g));
    EXPECT_TRUE(planesEqual(color.D.a, color.S.a));
}

// Every result pixel's R, G and B must be found together at one source pixel no more than 2
// columns and 2 rows away, within columns 0 to 36 and rows 0 to 22.
TEST(NoiseGroup, JitterTakesColoursFromNearbySourcePixels) {
    TestFrame t(randomPlanes(37, 23, 51));
    EffectFrame f = t.frame();
    const int32_t amount = 2;
    jitter(f, amount);
    // The red plane must change somewhere, or the search below would pass trivially.
    EXPECT_FALSE(planesEqual(t.D.r, t.S.r));
    for (int32_t y = 0; y < 23; ++y)
        for (int32_t x = 0; x < 37; ++x) {
            bool found = false;
            for (int32_t sy = std::max(0, y - amount); sy <= std::min(22, y + amount); ++sy)
                for (int32_t sx = std::max(0, x - amount); sx <= std::min(36, x + amount); ++sx)
                    found = found || (t.S.r(sx, sy) == t.D.r(x, y) &&
                                      t.S.g(sx, sy) == t.D.g(x, y) && t.S.b(sx, sy) == t.D.b(x, y));
            ASSERT_TRUE(found) << x << " " << y;
        }
}

}  // namespace
}  // namespace wex
