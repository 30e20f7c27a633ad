/*
 * Checks the colour effects in three ways: byte for byte against the as_written references with
 * fixed seeds, by properties (round trips, cube levels, 0 or 255 only), and through hand-worked
 * colours via turnsColour. The random dithers use two UniformRandom generators seeded alike, one
 * feeding the effect and one the reference. The test therefore passes only if both draw the same
 * values in the same order, call after call. A gradient too short must throw before D is touched.
 */
#include "effects/color.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>

#include "group1/as_written.h"
#include "group1/frames.h"

namespace wex::test {
namespace {

// A gradient whose three channels all differ from entry to entry.
Plane testGradient() {
    // The gradient is written at columns 0..255 and rows 0..2. The uint8_t casts wrap, so i * 7
    // for i = 40 gives 280 - 256 = 24.
    Plane g(255, 2);
    for (int32_t i = 0; i <= 255; ++i) {
        g(i, 0) = static_cast<uint8_t>(255 - i);
        g(i, 1) = static_cast<uint8_t>(i * 7);
        g(i, 2) = static_cast<uint8_t>(i / 2 + 64);
    }
    return g;
}

TEST(ColorEffects, PixelRemapsMatchTheirArithmeticAsWritten) {
    struct Case {
        const char* name;
        void (*effect)(EffectFrame&);
        PlaneSet (*asWritten)(const PlaneSet&, int32_t, int32_t);
    };
    const Case cases[] = {
        {"Negative", negative, negativeAsWritten},
        {"Invert value", invertValue, invertValueAsWritten},
        {"Swap channels", swapChannels, swapChannelsAsWritten},
        {"Roll channels", rollChannels, rollChannelsAsWritten},
        {"8 bit ordered dither", orderedDither8, orderedDither8AsWritten},
        {"1 bit ordered dither", orderedDither1, orderedDither1AsWritten},
    };
    // Each effect runs on the frame from seed 21 and must equal its reference.
    for (const Case& c : cases)
        EXPECT_TRUE(matchesAsWritten(21, c.effect, c.asWritten)) << c.name;
}

// "Invert value" is a function of the colour alone, run in vector blocks: every
// colour once, in a frame whose rows are not a whole number of blocks.
TEST(ColorEffects, InvertValueMatchesItsArithmeticForEveryColour) {
    // At least 4096 * 4096 = 2^24 pixels, so masking the index to 24 bits yields every colour,
    // with red from the low byte and blue from the high.
    TestFrame t(4096, 4096);
    for (size_t i = 0; i < t.S.r.size(); ++i) {
        const auto colour = static_cast<uint32_t>(i) & 0xffffffu;
        t.S.r.data()[i] = static_cast<uint8_t>(colour);
        t.S.g.data()[i] = static_cast<uint8_t>(colour >> 8);
        t.S.b.data()[i] = static_cast<uint8_t>(colour >> 16);
    }
    t.S.a.fill(255);
    t.D = t.S;
    EffectFrame f = t.frame();
    invertValue(f);
    EXPECT_TRUE(samePlanes(t.D, invertValueAsWritten(t.S, t.W, t.H)));
}

TEST(ColorEffects, ChannelShufflesComeBackToTheSource) {
    struct Case {
        const char* name;
        void (*effect)(EffectFrame&);
        int period;
    };
    for (const Case& c : {Case{"Negative", negative, 2}, Case{"Swap channels", swapChannels, 2},
                          Case{"Roll channels", rollChannels, 3}}) {
        TestFrame t = randomFrame(kCheckW, kCheckH, 22);
        const PlaneSet original = t.S;
        // Each round feeds D back as the next S. The frame may equal the original only after
        // exactly period rounds, so an effect that does nothing fails at round 1.
        for (int i = 1; i <= c.period; ++i) {
            EffectFrame f = t.frame();
            c.effect(f);
            EXPECT_EQ(t.D == original, i == c.period) << c.name << " applied " << i << " times";
            t.S = t.D;
        }
    }
}

TEST(MapToGradient, MatchesTheArithmeticAsWritten) {
    const Plane gradient = testGradient();
    EXPECT_TRUE(matchesAsWritten(
        23, [&](EffectFrame& f) { mapToGradient(f, gradient); },
        [&](const PlaneSet& S, int32_t W, int32_t H) {
            return mapToGradientAsWritten(S, W, H, gradient);
        }));
}

TEST(MapToGradient, RefusesAGradientWithTooFewEntries) {
    // Each plane is a column short, rows short or empty compared with the 256 by 3 entries the
    // mapping reads.
    for (const Plane& shortGradient : {Plane(254, 2), Plane(255, 1), Plane()}) {
        TestFrame t = randomFrame(4, 3, 24);
        EffectFrame f = t.frame();
        EXPECT_THROW(mapToGradient(f, shortGradient), std::invalid_argument);
        EXPECT_EQ(t.D, t.S);
    }
}

TEST(InvertValue, TurnsGreysIntoTheirNegatives) {
    // A grey's value lives in the luma alone, so flipping it must give 255 - grey exactly.
    for (uint8_t grey : {0, 1, 50, 127, 128, 200, 254, 255}) {
        const uint8_t inverse = static_cast<uint8_t>(255 - grey);
        EXPECT_TRUE(turnsColour({grey, grey, grey}, {inverse, inverse, inverse}, invertValue));
    }
}

TEST(OrderedDither8, UniformChannelsLandOnTheCube) {
    // Bayer thresholds round(b * 3.1875) below 25 are those of b = 0..7.
    struct Case {
        uint8_t value;
        uint8_t belowEight, fromEight;  // result where Bayer4 < 8, and elsewhere
    };
    // 50 has remainder 50, above every threshold (at most 48), so it rises everywhere. 51 has
    // remainder 0 and never rises. 25 rises only where the threshold is at most 22.
    const Case cases[] = {{0, 0, 0}, {255, 255, 255}, {50, 51, 51}, {25, 51, 0}, {51, 51, 51}};
    for (const Case& c : cases) {
        TestFrame t = uniformFrame(8, 8, c.value, c.value, c.value);
        EffectFrame f = t.frame();
        orderedDither8(f);
        // The bounds include the spare column and row, which the effect also dithers.
        for (int32_t y = 0; y <= 8; ++y)
            for (int32_t x = 0; x <= 8; ++x) {
                const uint8_t want = Bayer4[x % 4][y % 4] < 8 ? c.belowEight : c.fromEight;
                ASSERT_EQ(t.D.r(x, y), want) << int(c.value) << " at " << x << ", " << y;
                ASSERT_EQ(t.D.g(x, y), want);
                ASSERT_EQ(t.D.b(x, y), want);
            }
    }
}

TEST(OrderedDither8, ChannelsAreDitheredEachOnItsOwn) {
    // 50 rises to 51 at every threshold, while 255 and 0 are already on the cube.
    EXPECT_TRUE(turnsColour({255, 50, 0}, {255, 51, 0}, orderedDither8));
}

TEST(ColorCube216, HoldsTheSixLevelsOfEachChannel) {
    for (int b = 0; b < 6; ++b)
        for (int g = 0; g < 6; ++g)
            for (int r = 0; r < 6; ++r) {
                // Red varies fastest: entry 43 = 1 + 6 + 36 is (51, 51, 51).
                const CubeColor c = ColorCube216[r + 6 * g + 36 * b];
                ASSERT_EQ(c.r, 51 * r);
                ASSERT_EQ(c.g, 51 * g);
                ASSERT_EQ(c.b, 51 * b);
            }
}

TEST(OrderedDither1, HalfOfAGrey128TileIsWhite) {
    TestFrame t = uniformFrame(8, 4, 128, 128, 128);
    EffectFrame f = t.frame();
    orderedDither1(f);
    int white = 0;
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 8; ++x) {
            // White where Bayer * 16 is 0..112: half of each 4 by 4 tile, so 16 of the 32 picture
            // pixels.
            const bool expectWhite = Bayer4[x % 4][y % 4] * 16 < 128;
            EXPECT_EQ(t.D.r(x, y), expectWhite ? 255 : 0) << x << ", " << y;
            white += t.D.g(x, y) == 255;
        }
    EXPECT_EQ(white, 16);
}

TEST(RandomDitherTable, HoldsNoiseOf0Or51GrowingWithTheLevel) {
    UniformRandom rnd(99);
    const RandomDitherTable table = makeRandomDitherTable(rnd);
    auto share51 = [&](int level) {
        int n = 0;
        for (const auto& row : table[level])
            for (uint8_t e : row) {
                EXPECT_TRUE(e == 0 || e == 51) << int(e);
                n += e == 51;
            }
        return n;
    };
    EXPECT_EQ(share51(0), 0);  // level 0 adds less than half a step
    int previous = 0;
    for (int level = 1; level <= 35; ++level) {
        const int n = share51(level);
        // A level's count may fall up to 64 below the previous one, allowing for the random draws.
        EXPECT_GE(n + 64, previous) << level;  // rises, give or take the noise
        previous = n;
    }
    EXPECT_GT(previous, 1000);  // level 35: all but about 1.3 % of 1024
}

TEST(RandomDithers, MatchTheirArithmeticAsWrittenCallAfterCall) {
    struct Case {
        const char* name;
        void (*effect)(EffectFrame&, UniformRandom&);
        PlaneSet (*asWritten)(const PlaneSet&, int32_t, int32_t, UniformRandom&);
    };
    for (const Case& c : {Case{"8 bit random dither", randomDither8, randomDither8AsWritten},
                          Case{"1 bit random dither", randomDither1, randomDither1AsWritten}}) {
        // replay starts in rnd's state, so the reference draws exactly what the effect drew. The
        // second call and the sizes below check that the carried-over state also matches.
        UniformRandom rnd(7), replay(7);
        PlaneSet previous;
        for (int call = 0; call < 2; ++call) {
            TestFrame t = randomFrame(kCheckW, kCheckH, 25);
            EffectFrame f = t.frame();
            c.effect(f, rnd);
            EXPECT_TRUE(samePlanes(t.D, c.asWritten(t.S, kCheckW, kCheckH, replay)))
                << c.name << " " << call;
            EXPECT_NE(t.D, previous) << c.name << ": the noise is drawn afresh on every call";
            previous = t.D;
        }
        // Frames from one pixel to widths around the vector lengths and the
        // noise's 31-pixel period, the generator going on from call to call.
        const int32_t sizes[][2] = {{1, 1},  {0, 0},  {7, 3},  {8, 2},  {9, 5},  {15, 4},
                                    {16, 1}, {17, 6}, {30, 2}, {31, 3}, {33, 7}, {64, 33}};
        // The list includes a 0 by 0 frame and widths around the 31-pixel noise period.
        for (const auto& size : sizes) {
            TestFrame t = randomFrame(size[0], size[1], 27);
            EffectFrame f = t.frame();
            c.effect(f, rnd);
            EXPECT_TRUE(samePlanes(t.D, c.asWritten(t.S, size[0], size[1], replay)))
                << c.name << " " << size[0] << " x " << size[1];
        }
    }
}

TEST(RandomDither8, StaysWithinTheCubeLevelsAroundEachValue) {
    TestFrame t = randomFrame(kCheckW, kCheckH, 26);
    UniformRandom rnd(3);
    EffectFrame f = t.frame();
    randomDither8(f, rnd);
    for (int c = 0; c < 3; ++c)
        for (size_t i = 0; i < t.D.r.size(); ++i) {
            const int s = t.S.channel(c).data()[i], d = t.D.channel(c).data()[i];
            // Output is a multiple of 51 on the source's cube level or the next one: s = 100 may
            // give 51 or 102.
            ASSERT_EQ(d % 51, 0) << s;
            ASSERT_LE(d / 51, s / 51 + 1) << s;
            ASSERT_GE(d / 51, s / 51) << s;
        }
}

TEST(PowerCurve, MatchesTheArithmeticAsWritten) {
    for (float v1 : {1.0f, 25.0f, 50.0f, 73.0f, 99.0f})
        EXPECT_TRUE(matchesAsWritten(
            27, [&](EffectFrame& f) { powerCurve(f, v1 / 100.0f); },
            [&](const PlaneSet& S, int32_t W, int32_t H) {
                return powerCurveAsWritten(S, W, H, v1);
            }))
            << v1;
}

TEST(PowerCurve, AtOneHalfWeighsByLuminance) {
    // k = lum: greys stay, pure red (lum 0.299) gives (k + m, m, m) with
    // m = 0.299 * 0.701 = 0.2096: 129.7 and 53.4.
    struct Case {
        Rgb from, to;
    };
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 0}},
        {{90, 90, 90}, {90, 90, 90}},
        {{255, 255, 255}, {255, 255, 255}},
        {{255, 0, 0}, {130, 53, 53}},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(turnsColour(c.from, c.to, [](EffectFrame& f) { powerCurve(f, 0.5f); }));
}

TEST(Posterize, ZeroLeavesTheSourceAndOtherwiseQuantises) {
    TestFrame t = randomFrame(kCheckW, kCheckH, 28);
    EffectFrame f = t.frame();
    // A setting of 0 must leave the frame unchanged.
    posterize(f, 0);
    EXPECT_TRUE(samePlanes(t.D, t.S));

    for (float levels : {2.0f, 0.4f}) {  // any setting above 0 posterises, at least to 2 levels
        TestFrame p = randomFrame(kCheckW, kCheckH, 28);
        EffectFrame g = p.frame();
        posterize(g, levels);
        // Checked over the picture only: every colour byte is 0 or 255, and alpha stays.
        for (int c = 0; c < 3; ++c)
            for (int32_t y = 0; y < kCheckH; ++y)
                for (int32_t x = 0; x < kCheckW; ++x) {
                    const uint8_t v = p.D.channel(c)(x, y);
                    ASSERT_TRUE(v == 0 || v == 255) << levels << ": " << int(v);
                }
        EXPECT_EQ(p.D.a, p.S.a);
    }
}

}  // namespace
}  // namespace wex::test
