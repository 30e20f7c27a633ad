/*
 * Runs each blur-family effect on a TestFrame's EffectFrame and checks the result against one of
 * three things: hand-worked pixels, the filterlib call with hand-computed arguments, or the
 * as_written references through matchesAsWritten. D starts as a copy of S, so planes an effect
 * must not touch are compared with S by equality. Frames made from the same seed are identical,
 * which lets two runs or a run and a twin library call be compared directly.
 */
#include "effects/blur.h"

#include <gtest/gtest.h>

#include <cmath>

#include "effects/rotate_vector.h"
#include "filterlib/filterlib.h"
#include "group1/as_written.h"
#include "group1/frames.h"

namespace wex::test {
namespace {

// A dark frame with one bright pixel at (3, 2).
TestFrame spotFrame() {
    // The spot is 225 in every channel, alpha included, so both the colour blur and the key blur
    // see it.
    TestFrame t = uniformFrame(7, 5, 0, 0, 0, 0);
    t.S.r(3, 2) = t.S.g(3, 2) = t.S.b(3, 2) = t.S.a(3, 2) = 225;
    // D is re-copied after editing S, since the effects start from a D that mirrors S.
    t.D = t.S;
    return t;
}

TEST(SimpleBlur, AveragesTheThreeByThreeNeighbourhoodAndMixes) {
    TestFrame t = spotFrame();
    EffectFrame f = t.frame();
    // At full mix each pixel of the 3 by 3 block holds 225 / 9 = 25, while (1, 2), two columns
    // from the spot, stays 0.
    simpleBlur(f, 255);
    for (int32_t y = 1; y <= 3; ++y)
        for (int32_t x = 2; x <= 4; ++x)
            EXPECT_EQ(t.D.g(x, y), 25) << x << ", " << y;
    EXPECT_EQ(t.D.b(1, 2), 0);
    EXPECT_EQ(t.D.a, t.S.a);

    TestFrame half = spotFrame();
    EffectFrame h = half.frame();
    simpleBlur(h, 127.5f);  // halfway between 225 and 25, and between 0 and 25 (12.5 to even)
    EXPECT_EQ(half.D.r(3, 2), 125);
    EXPECT_EQ(half.D.r(2, 2), 12);
}

TEST(SimpleBlur, NoBlurLeavesTheSource) {
    TestFrame t = randomFrame(kCheckW, kCheckH, 31);
    EffectFrame f = t.frame();
    simpleBlur(f, 0);
    EXPECT_TRUE(samePlanes(t.D, t.S));
}

TEST(BlurKey, BlursTheAlphaAlone) {
    TestFrame t = spotFrame();
    EffectFrame f = t.frame();
    // (4, 3) is a diagonal neighbour and gets 25, while (5, 2) is two columns off and stays 0.
    blurKey(f);
    EXPECT_EQ(t.D.a(3, 2), 25);
    EXPECT_EQ(t.D.a(4, 3), 25);
    EXPECT_EQ(t.D.a(5, 2), 0);
    EXPECT_EQ(t.D.r, t.S.r);
    EXPECT_EQ(t.D.g, t.S.g);
    EXPECT_EQ(t.D.b, t.S.b);
}

TEST(GaussianWeights, FollowTheRaisedCosineWithItsShortDegreeFactor) {
    struct Case {
        int32_t radius;
        int32_t n;  // the radius made even
    };
    // Odd radii drop to the even number below, so 3 and 2 share n = 2 and 9 gives 8.
    for (const Case& c : {Case{2, 2}, Case{3, 2}, Case{4, 4}, Case{9, 8}, Case{64, 64}}) {
        const std::vector<float> w = gaussianWeights(c.radius);
        const int32_t half = c.n / 2;
        ASSERT_EQ(w.size(), static_cast<size_t>(half + 3)) << c.radius;
        for (int32_t i = 0; i <= half; ++i)
            EXPECT_EQ(w[i], static_cast<float>((1 + std::cos(0.0174 * (360.0 * i / c.n))) / 2))
                << c.radius << " " << i;
        // 0.0174 * 180 = 3.132 falls just short of pi, so the last cosine weight is tiny but
        // positive, followed by two zeros.
        EXPECT_GT(w[half], 0.0f);
        EXPECT_LT(w[half], 0.0001f);
        EXPECT_EQ(w[half + 1], 0.0f);
        EXPECT_EQ(w[half + 2], 0.0f);
    }
    EXPECT_TRUE(gaussianWeights(1).empty());
}

TEST(GaussianBlurPlanes, RadiusThreeBlursAsTwoAndBelowTwoNothing) {
    // Both frames come from seed 32, so radius 3 must reproduce radius 2 exactly.
    TestFrame three = randomFrame(kCheckW, kCheckH, 32), two = randomFrame(kCheckW, kCheckH, 32);
    EffectFrame f3 = three.frame(), f2 = two.frame();
    EffectScratch scratch;
    GaussianBlurPlanes(f3, 3, scratch);
    GaussianBlurPlanes(f2, 2, scratch);
    EXPECT_TRUE(samePlanes(three.D, two.D));

    // Radii under 2, zero and negative included, must leave D equal to the source.
    for (int32_t radius : {1, 0, -5}) {
        TestFrame t = randomFrame(kCheckW, kCheckH, 33);
        EffectFrame f = t.frame();
        GaussianBlurPlanes(f, radius, scratch);
        EXPECT_TRUE(samePlanes(t.D, t.S)) << radius;
    }
}

TEST(GaussianBlur, StaysWithinTheRangeOfItsInputsAndKeepsFlatFrames) {
    TestFrame t = randomFrame(kCheckW, kCheckH, 34);
    EffectFrame f = t.frame();
    EffectScratch scratch;
    // Checked on green alone: every output byte must lie within the input's minimum and maximum,
    // yet the plane must change.
    gaussianBlur(f, 12, 255, scratch);
    const auto [lo, hi] = std::minmax_element(t.S.g.data(), t.S.g.data() + t.S.g.size());
    for (size_t i = 0; i < t.D.g.size(); ++i) {
        ASSERT_GE(t.D.g.data()[i], *lo);
        ASSERT_LE(t.D.g.data()[i], *hi);
    }
    EXPECT_NE(t.D.g, t.S.g);

    TestFrame flat = uniformFrame(kCheckW, kCheckH, 10, 120, 250, 3);
    EffectFrame g = flat.frame();
    gaussianBlur(g, 64, 255, scratch);
    EXPECT_TRUE(samePlanes(flat.D, flat.S));
}

TEST(GaussianBlur, DissolveMixesWithTheSource) {
    TestFrame blurred = randomFrame(kCheckW, kCheckH, 35),
              mixed = randomFrame(kCheckW, kCheckH, 35);
    EffectFrame fb = blurred.frame(), fm = mixed.frame();
    EffectScratch scratch;
    // A blur followed by a mix in two calls must equal the single call with dissolve 60.
    GaussianBlurPlanes(fb, 20, scratch);
    MixWithSource(fb, 60);
    gaussianBlur(fm, 20, 60, scratch);
    EXPECT_TRUE(samePlanes(mixed.D, blurred.D));
}

TEST(LightDiffusion, MatchesTheArithmeticAsWritten) {
    const float settings[][2] = {{2, 255}, {3, 100}, {17, 255}, {32, 128}, {64, 1}, {64, 255}};
    EffectScratch scratch;
    for (const auto& s : settings)
        EXPECT_TRUE(matchesAsWritten(
            36, [&](EffectFrame& f) { lightDiffusion(f, roundEven(s[0]), s[1], scratch); },
            [&](const PlaneSet& S, int32_t W, int32_t H) {
                return lightDiffusionAsWritten(S, W, H, s[0], s[1]);
            }))
            << s[0] << " " << s[1];
}

TEST(MotionOffset, TurnsTheLengthByTheAngle) {
    // 0.01745 falls a little short of pi / 180: a three-quarter turn of
    // (10, 0) ends at (-0.0089, -10), which floors to (-1, -10).
    struct Case {
        float angle, length;
        int32_t dx, dy;
    };
    // 45 degrees gives 7.07, floored to 7. 359 degrees with length 64 gives about 63.99 and -1.19,
    // floored to 63 and -2.
    const Case cases[] = {
        {0, 10, 10, 0}, {90, 10, 0, 10}, {180, 10, -10, 0}, {270, 10, -1, -10},
        {45, 10, 7, 7}, {0, 1, 1, 0},    {359, 64, 63, -2},
    };
    for (const Case& c : cases) {
        const MotionOffset o = motionOffset(c.angle, c.length);
        EXPECT_EQ(o.dx, c.dx) << c.angle << " " << c.length;
        EXPECT_EQ(o.dy, c.dy) << c.angle << " " << c.length;
    }
}

TEST(RotateVector, TurnsByDegreesWithTheFactor001745) {
    struct Case {
        float angle, x, y;
    };
    for (const Case& c :
         {Case{0, 3, -2}, Case{90, 1, 0}, Case{33.3f, 5, 7}, Case{-120, -4, 2.5f}}) {
        float x = c.x, y = c.y;
        RotateVector(c.angle, x, y);
        // theta passes through float as in the effect, so the expected values are compared
        // exactly. Only the length check allows 1e-5.
        const double theta = static_cast<float>(c.angle * 0.01745);
        EXPECT_EQ(x, static_cast<float>(std::cos(theta) * c.x - std::sin(theta) * c.y)) << c.angle;
        EXPECT_EQ(y, static_cast<float>(std::sin(theta) * c.x + std::cos(theta) * c.y)) << c.angle;
        EXPECT_NEAR(std::hypot(x, y), std::hypot(c.x, c.y), 1e-5);
    }
}

// The library call each blur must make, with the arguments worked out by hand.
TEST(MotionBlur, BlursAlongItsOffsetFromTheSource) {
    TestFrame t = randomFrame(kCheckW, kCheckH, 37), want = randomFrame(kCheckW, kCheckH, 37);
    EffectFrame f = t.frame();
    motionBlur(f, 0, 10);
    // The twin frame from seed 37 gets the hand-worked call, with the full kCheckW and kCheckH.
    filterlib::FastMotionBlur(want.S.r.data(), want.S.g.data(), want.S.b.data(), want.S.a.data(),
                              want.D.r.data(), want.D.g.data(), want.D.b.data(), 255, kCheckW,
                              kCheckH, 0, 0, 10, 0, 1);
    EXPECT_TRUE(samePlanes(t.D, want.D));
    // Guards against an effect that leaves D untouched.
    EXPECT_NE(t.D, t.S);
}

TEST(ZoomBlur, ConvertsItsSlidersForTheRadialBlur) {
    struct Case {
        float centerX, centerY, factor, quality;
        int32_t cx, cy, steps;
        float libraryFactor;
    };
    const Case cases[] = {
        {50, 50, 20, 50, 18, 12, 17, 0.05f},  // 18.5 rounds to even; 16.7 steps
        {0, 100, 1, 1, 0, 23, 2, 0.0025f},    // at least two steps
        {100, 0, 100, 100, 37, 0, 33, 0.25f},
        {30, 70, 60, 7.5f, 11, 16, 2, 0.15f},  // 2.5 steps round to 2
    };
    for (const Case& c : cases) {
        TestFrame t = randomFrame(kCheckW, kCheckH, 38), want = randomFrame(kCheckW, kCheckH, 38);
        EffectFrame f = t.frame();
        zoomBlur(f, c.centerX, c.centerY, c.factor, c.quality);
        filterlib::FastZoom(want.S.r.data(), want.S.g.data(), want.S.b.data(), want.S.a.data(),
                            want.D.r.data(), want.D.g.data(), want.D.b.data(), 255, kCheckW - 1,
                            kCheckH - 1, c.cx, c.cy, c.steps, c.libraryFactor);
        EXPECT_TRUE(samePlanes(t.D, want.D)) << c.centerX << " " << c.centerY;
    }
}

TEST(MysticVision, MatchesTheArithmeticAsWritten) {
    const float settings[][4] = {
        {50, 50, 20, 50}, {0, 0, 100, 100},    {100, 100, 1, 100}, {33, 81, 0, 40},
        {50, 50, 20, 7},  {12.5f, 99, 75, 64}, {70, 20, 300, 9},
    };
    for (const auto& s : settings)
        EXPECT_TRUE(matchesAsWritten(
            39, [&](EffectFrame& f) { mysticVision(f, s[0], s[1], s[2], s[3]); },
            [&](const PlaneSet& S, int32_t W, int32_t H) {
                return mysticVisionAsWritten(S, W, H, s[0], s[1], s[2], s[3]);
            }))
            << s[0] << " " << s[1] << " " << s[2] << " " << s[3];
}

// Rows of every length around the blocks of 16 pixels the sums are taken in,
// with samples drawn in (the slider's range), pushed out (negative factors)
// and more of them than 16-bit sums hold.
TEST(MysticVision, MatchesTheArithmeticAsWrittenAtEverySize) {
    const float settings[][4] = {
        {50, 50, 20, 100},
        {0, 100, 100, 64},
        {30, 60, -40, 40},
        {50, 50, 10, 1100},
    };
    // v4 = 1100 gives 275 samples, whose sums reach 70125.
    for (int32_t w : {1, 7, 8, 9, 15, 16, 17, 31, 32, 33, 63, 64, 65})
        for (int32_t h : {1, 2, 17})
            for (const auto& s : settings) {
                TestFrame t = randomFrame(w, h, 42);
                EffectFrame f = t.frame();
                mysticVision(f, s[0], s[1], s[2], s[3]);
                ASSERT_TRUE(
                    samePlanes(t.D, mysticVisionAsWritten(t.S, w, h, s[0], s[1], s[2], s[3])))
                    << w << "x" << h << ": " << s[0] << " " << s[1] << " " << s[2] << " " << s[3];
            }
}

TEST(MysticVision, BelowQualityEightTakesOneSampleAndKeepsTheSource) {
    for (float quality : {1.0f, 4.0f, 7.9f}) {
        TestFrame t = randomFrame(kCheckW, kCheckH, 40);
        EffectFrame f = t.frame();
        // floor(quality / 4) is at most 1 here, so the only sample is the pixel itself and the
        // final lighten keeps S.
        mysticVision(f, 20, 70, 100, quality);
        EXPECT_TRUE(samePlanes(t.D, t.S)) << quality;
    }
}

TEST(Lighteners, NeverDarkenTheSource) {
    struct Case {
        const char* name;
        void (*effect)(EffectFrame&);
    };
    const Case cases[] = {
        {"Light diffusion",
         [](EffectFrame& f) {
             EffectScratch scratch;
             lightDiffusion(f, 9, 255, scratch);
         }},
        {"Light diffusion mixed",
         [](EffectFrame& f) {
             EffectScratch scratch;
             lightDiffusion(f, 40, 77, scratch);
         }},
        {"Mystic vision", [](EffectFrame& f) { mysticVision(f, 50, 50, 20, 50); }},
        {"Mystic vision far", [](EffectFrame& f) { mysticVision(f, 0, 100, 100, 100); }},
    };
    for (const Case& c : cases) {
        TestFrame t = randomFrame(kCheckW, kCheckH, 41);
        EffectFrame f = t.frame();
        c.effect(f);
        bool lighter = false;
        for (int ch = 0; ch < 3; ++ch)
            for (size_t i = 0; i < t.D.r.size(); ++i) {
                // Both effects end in a per-channel maximum with the source, so no byte may drop.
                // At least one must rise, and alpha must stay.
                ASSERT_GE(t.D.channel(ch).data()[i], t.S.channel(ch).data()[i]) << c.name;
                lighter |= t.D.channel(ch).data()[i] > t.S.channel(ch).data()[i];
            }
        EXPECT_TRUE(lighter) << c.name;
        EXPECT_EQ(t.D.a, t.S.a) << c.name;
    }
}

}  // namespace
}  // namespace wex::test
