/*
 * Tests KeyRamp, CheckerShade, greenscreen, bluescreen, colour key, wet paint and apply current
 * paper. Each is compared byte for byte with a plain-loop version of the same arithmetic, followed
 * by case tests with worked values. The flag argument selects between the preview, where the
 * colour is blended with a checkerboard, and a render (flag 255), where only alpha is written. The
 * paper tests use a TestHost that reports a paper size and a bump plane.
 */
#include "effects/artistic_key.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

#include "filterlib/filterlib.h"
#include "fixtures.h"
#include "group2/as_written.h"

namespace wex {
namespace {

using test::flatPlanes;
using test::planesEqual;
using test::randomPlanes;
using test::TestFrame;
using test::TestHost;
using test::wetPaintAsWritten;

// --- The arithmetic as written, plain loops -------------------------------------

KeyTable keyRampAsWritten(int32_t low, int32_t high) {
    // The ramp climbs 255 / range per step from low to high. The first loop clamps the accumulator
    // only before it is stored. The two later loops then force 0 up to low and 255 from high on.
    // The 255 loop runs last, so it wins wherever the two overlap. For (64, 80) the step is
    // 15.9375, so entry 72, eight steps in, is 127.5, which rounds to 128. For low = high = 100,
    // entry 100 ends at 255 and entry 99 at 0.
    KeyTable table{};
    int32_t range = high - low;
    if (range == 0) range = 1;
    float acc = 0;
    for (int32_t i = low; i <= high; ++i) {
        if (acc > 255) acc = 255;
        table[i] = uint8_t(std::nearbyint(acc));
        acc = float(acc + 255.0 / range);
    }
    for (int32_t i = 0; i <= low; ++i)
        table[i] = 0;
    for (int32_t i = high; i <= 255; ++i)
        table[i] = 255;
    return table;
}

// Squares are 16 pixels on a side. Black and white flip every 16 columns, and flip again in the
// upper 16 of every 32 rows. The value is then squeezed into 128 to 192: 0 gives 128, and 255
// gives 191.75, which rounds to 192.
int32_t checkerShadeAsWritten(int32_t x, int32_t y) {
    int32_t c = (x % 32) < 16 ? 0 : 255;
    if ((y % 32) < 16) c = 255 - c;
    return int32_t(std::nearbyint(c / 4.0 + 128));
}

// green: "Greenscreen" when true, "Bluescreen" when false. The alpha written is
// 255 - k: the backdrop the preview shows as checkerboard is what goes clear.
void screenAsWritten(const PlaneSet& S, PlaneSet& D, int32_t W, int32_t H, bool green, int32_t low,
                     int32_t high, uint8_t flag) {
    // The backdrop measure is the share of G (or B) not cancelled by R. Pure green (0, 255, 0)
    // measures 255: with clips 64, 80 that gives k = 255, so alpha is 0 and the colour is the
    // checker shade alone. A skin tone (230, 180, 180) measures 25 * 180 / 255 = 17, which gives k
    // = 0, so alpha is 255 and the pixel keeps its colour. In the preview, the keyed channel is
    // also pulled towards min(G, B) by k.
    const KeyTable ramp = keyRampAsWritten(low, high);
    for (int32_t y = 0; y <= H; ++y)
        for (int32_t x = 0; x <= W; ++x) {
            const int32_t R = S.r(x, y), G = S.g(x, y), B = S.b(x, y);
            const int32_t measure = green ? ((255 - R) * G) / 255 : ((255 - R) * B) / 255;
            const int32_t k = ramp[measure];
            if (flag != 255) {
                const int32_t m = std::min(G, B);
                int32_t g2 = G, b2 = B;
                if (green) g2 = (k * m + (255 - k) * G) / 255;
                if (!green) b2 = ((255 - k) * B + k * m) / 255;
                const int32_t s = checkerShadeAsWritten(x, y);
                D.r(x, y) = uint8_t((s * k + R * (255 - k)) / 255);
                D.g(x, y) = uint8_t((s * k + g2 * (255 - k)) / 255);
                D.b(x, y) = uint8_t((s * k + b2 * (255 - k)) / 255);
            }
            D.a(x, y) = uint8_t(255 - k);
        }
}

// The distance is the sum of the absolute channel differences from the key colour, capped at 255.
// Here k is written straight to alpha, so pixels near the key colour go clear. In the preview, the
// checker shows through in proportion to 255 - k, which is the opposite blend to the screen keys.
// The clips are floored and the key colour is rounded: 10.7 and 250.2 become 10 and 250.
void colorKeyAsWritten(const PlaneSet& S, PlaneSet& D, int32_t W, int32_t H, float v1, float v2,
                       float v3, float v4, float v5, uint8_t flag) {
    const KeyTable ramp = keyRampAsWritten(int32_t(std::floor(v1)), int32_t(std::floor(v2)));
    const int32_t kr = int32_t(std::nearbyint(v3)), kg = int32_t(std::nearbyint(v4)),
                  kb = int32_t(std::nearbyint(v5));
    for (int32_t y = 0; y <= H; ++y)
        for (int32_t x = 0; x <= W; ++x) {
            const int32_t distance =
                std::abs(S.r(x, y) - kr) + std::abs(S.b(x, y) - kb) + std::abs(S.g(x, y) - kg);
            const int32_t k = ramp[std::min(distance, 255)];
            if (flag != 255) {
                const int32_t s = checkerShadeAsWritten(x, y);
                D.r(x, y) = uint8_t((S.r(x, y) * k + s * (255 - k)) / 255);
                D.g(x, y) = uint8_t((S.g(x, y) * k + s * (255 - k)) / 255);
                D.b(x, y) = uint8_t((S.b(x, y) * k + s * (255 - k)) / 255);
            }
            D.a(x, y) = uint8_t(k);
        }
}

// Each bump byte maps to (b - 128) / 128, so 0 gives -1 and 255 gives 0.9921875. The map has the
// size passed as PW x PH, and the amount is rounded to the nearest integer before filterlib
// applies it.
void paperAsWritten(PlaneSet& D, int32_t W, int32_t H, int32_t PW, int32_t PH, const Plane& bump,
                    float v1) {
    FloatPlane map(PW, PH);
    for (int32_t y = 0; y <= PH; ++y)
        for (int32_t x = 0; x <= PW; ++x)
            map(x, y) = (bump(x, y) - 128) / 128.0f;
    filterlib::ApplyPaperTexture(D.r.data(), D.g.data(), D.b.data(), D.a.data(), map.data(), 255, W,
                                 H, PW, PH, int32_t(std::nearbyint(v1)));
}

// The reported paper size and the bump plane are set separately, so a test can make them disagree.
TestHost paperHost(int32_t PW, int32_t PH, Plane bump) {
    TestHost host;
    host.paperW = PW;
    host.paperH = PH;
    host.bumpMap = std::move(bump);
    return host;
}

// --- KeyRamp and CheckerShade -------------------------------------------------------

TEST(KeyRamp, AsWrittenForEveryPairOfClips) {
    // All 65536 clip pairs are checked, including low above high and low equal to high.
    for (int32_t low = 0; low <= 255; ++low)
        for (int32_t high = 0; high <= 255; ++high)
            ASSERT_EQ(KeyRamp(low, high), keyRampAsWritten(low, high)) << low << " " << high;
}

TEST(KeyRamp, Cases) {
    const KeyTable ramp = KeyRamp(64, 80);
    for (int32_t i = 0; i <= 64; ++i)
        EXPECT_EQ(ramp[i], 0) << i;
    for (int32_t i = 80; i <= 255; ++i)
        EXPECT_EQ(ramp[i], 255) << i;
    EXPECT_EQ(ramp[72], 128);
    // Non-decreasing from entry 0 to entry 255.
    EXPECT_TRUE(std::is_sorted(ramp.begin(), ramp.end()));
    EXPECT_EQ(KeyRamp(100, 100)[100], 255);
    EXPECT_EQ(KeyRamp(100, 100)[99], 0);
}

TEST(CheckerShade, SixteenPixelSquares) {
    struct Case {
        int32_t x, y;
        uint8_t want;
    };
    // At (31, 40), column 31 lies in the white half and row 40 (8 within its 32) flips it to
    // black, giving 128.
    for (const Case& c :
         {Case{0, 0, 192}, Case{15, 15, 192}, Case{16, 0, 128}, Case{0, 16, 128}, Case{16, 16, 192},
          Case{31, 40, 128}, Case{32, 0, 192}, Case{47, 63, 128}})
        EXPECT_EQ(CheckerShade(c.x, c.y), c.want) << c.x << " " << c.y;
}

// --- The key effects -----------------------------------------------------------------

TEST(KeyEffects, AsWrittenInThePreviewAndInARender) {
    // The preview (flag 0) and the render (flag 255) run against each other for both screen keys.
    // The clip pairs include equal clips and the full 0 to 255 range.
    for (uint8_t flag : {uint8_t(0), uint8_t(255)}) {
        for (bool green : {true, false}) {
            for (auto [low, high] : {std::pair{64, 80}, {10, 200}, {90, 90}, {0, 255}}) {
                TestFrame t(randomPlanes(37, 23, 80));
                EffectFrame f = t.frame();
                green ? greenscreen(f, low, high, flag) : bluescreen(f, low, high, flag);
                PlaneSet want = t.S;
                screenAsWritten(t.S, want, 37, 23, green, low, high, flag);
                EXPECT_TRUE(planesEqual(t.D, want)) << green << " " << low << " " << int(flag);
            }
        }
        struct Case {
            float v1, v2, v3, v4, v5;
        };
        // The second case checks flooring of the clips and half-to-even rounding of the key
        // colour. The third uses clips 0, 0 against white.
        for (const Case& c : {Case{64, 80, 0, 0, 0}, Case{10.7f, 250.2f, 120.5f, 33.4f, 200.6f},
                              Case{0, 0, 255, 255, 255}}) {
            TestFrame t(randomPlanes(37, 23, 81));
            EffectFrame f = t.frame();
            colorKey(f, c.v1, c.v2, int32_t(std::nearbyint(c.v3)), int32_t(std::nearbyint(c.v4)),
                     int32_t(std::nearbyint(c.v5)), flag);
            PlaneSet want = t.S;
            colorKeyAsWritten(t.S, want, 37, 23, c.v1, c.v2, c.v3, c.v4, c.v5, flag);
            EXPECT_TRUE(planesEqual(t.D, want)) << c.v1 << " " << int(flag);
        }
    }
}

// The distance from a pixel's own colour is 0. Ramp entry 0 stays 0 both for (64, 80) and for (64,
// 1), where the 255 fill starts at 1. With (0, 0), the 255 fill starts at entry 0 and overwrites
// it, so alpha stays opaque.
TEST(KeyEffects, TheKeyColourGoesTransparent) {
    TestFrame t(randomPlanes(37, 23, 82));
    const uint8_t r = t.S.r(5, 6), g = t.S.g(5, 6), b = t.S.b(5, 6);
    for (int32_t high : {80, 1}) {
        EffectFrame f = t.frame();
        colorKey(f, 64, float(high), r, g, b, 0);
        EXPECT_EQ(t.D.a(5, 6), 0) << high;
    }
    EffectFrame f = t.frame();
    colorKey(f, 0, 0, r, g, b, 0);  // a high clip of 0 keys nothing
    EXPECT_EQ(t.D.a(5, 6), 255);
}

TEST(KeyEffects, PureBackdropsGoTransparentAndShowTheCheckerboard) {
    struct Case {
        void (*effect)(EffectFrame&, int32_t, int32_t, uint8_t);
        uint8_t r, g, b;
    };
    for (const Case& c : {Case{greenscreen, 0, 255, 0}, Case{bluescreen, 0, 0, 255}}) {
        TestFrame t(flatPlanes(40, 20, c.r, c.g, c.b, 255));
        t.S.r(3, 3) = 230;  // a light-skinned subject pixel stays opaque
        t.S.g(3, 3) = t.S.b(3, 3) = 180;
        EffectFrame f = t.frame();
        c.effect(f, 64, 80, 0);
        EXPECT_EQ(t.D.a(0, 0), 0);
        EXPECT_EQ(t.D.a(3, 3), 255);
        // With k = 255, the colour is the checker shade alone. (0, 0) falls on the 192 square, and
        // (20, 0) on the 128 square.
        EXPECT_EQ(t.D.r(0, 0), 192);  // the checkerboard's light square
        EXPECT_EQ(t.D.g(20, 0), 128);
        EXPECT_EQ(t.D.r(3, 3), 230);
    }
}

// Flag 255 must leave R, G and B equal to the source, while alpha must change on random input.
TEST(KeyEffects, DuringARenderOnlyAlphaChanges) {
    struct Case {
        const char* name;
        void (*run)(EffectFrame&);
    };
    const Case cases[] = {
        {"Greenscreen", [](EffectFrame& f) { greenscreen(f, 64, 80, 255); }},
        {"Bluescreen", [](EffectFrame& f) { bluescreen(f, 10, 90, 255); }},
        {"Color key", [](EffectFrame& f) { colorKey(f, 64, 255, 128, 128, 128, 255); }},
    };
    for (const Case& c : cases) {
        TestFrame t(randomPlanes(37, 23, 83));
        EffectFrame f = t.frame();
        c.run(f);
        for (int ch = 0; ch < 3; ++ch)
            EXPECT_TRUE(planesEqual(t.D.channel(ch), t.S.channel(ch)));
        EXPECT_FALSE(planesEqual(t.D.a, t.S.a)) << c.name;
    }
}

// --- Wet paint -----------------------------------------------------------------------

TEST(WetPaint, AsWritten) {
    // Frames from one pixel to sides around the 16-byte squares and lanes the
    // columns are turned and painted in, drips longer than some frames are
    // tall, and a result that already differs from the source (the drips
    // blend into it). The working planes go from frame to frame, so that
    // bytes left from a larger frame would show.
    const int32_t sizes[][2] = {{37, 23}, {1, 1},   {0, 0},   {7, 3},   {8, 40},  {9, 2},
                                {15, 70}, {16, 1},  {17, 9},  {31, 4},  {33, 65}, {64, 3},
                                {5, 130}, {47, 47}, {15, 15}, {16, 16}, {32, 31}};
    // One set of working columns serves every size and amount, so bytes left over from a larger
    // frame would show in a smaller one.
    std::array<Plane, 3> columns;
    for (const auto& size : sizes)
        for (float v1 : {20.0f, 64.0f, -64.0f, -5.4f, 1.0f, -30.0f}) {
            // D gets a different seed from S, so the drips are checked as they blend into an
            // existing result. The amount -5.4 rounds to -5.
            TestFrame t(randomPlanes(size[0], size[1], 86));
            t.D = randomPlanes(size[0], size[1], 87);
            PlaneSet want = t.D;
            EffectFrame f = t.frame();
            UniformRandom rnd;
            wetPaint(f, int32_t(std::nearbyint(v1)), rnd, columns);
            wetPaintAsWritten(t.S, want, size[0], size[1], v1);
            ASSERT_TRUE(planesEqual(t.D, want)) << v1 << " at " << size[0] << " x " << size[1];
        }
}

// wetPaint is given the same rnd both times, and rnd is advanced in between. The two results must
// still be equal, so the drips come from the source and a fixed seed, not from rnd.
TEST(WetPaint, EqualFramesDripAlikeAndZeroLeavesTheSource) {
    UniformRandom rnd;
    std::array<Plane, 3> columns;
    TestFrame first(randomPlanes(37, 23, 85));
    EffectFrame f1 = first.frame();
    wetPaint(f1, 40, rnd, columns);
    rnd.next();
    TestFrame second(randomPlanes(37, 23, 85));
    EffectFrame f2 = second.frame();
    wetPaint(f2, 40, rnd, columns);
    EXPECT_TRUE(planesEqual(first.D, second.D));

    TestFrame none(randomPlanes(37, 23, 86));
    EffectFrame f0 = none.frame();
    // With amount 0, a drip never reaches below its own row. Any byte it writes takes the source
    // colour, so D stays equal to S.
    wetPaint(f0, 0, rnd, columns);
    EXPECT_TRUE(planesEqual(none.D, none.S));
}

// --- Apply current paper -----------------------------------------------------------------

TEST(ApplyCurrentPaper, AsWritten) {
    // The bump is the red plane of a random 11 x 7 set, and the amounts include 0 and full
    // strength.
    const Plane bump = randomPlanes(11, 7, 87).r;
    for (int32_t amount : {20, 255, 0}) {
        TestFrame t(randomPlanes(37, 23, 88));
        EffectFrame f = t.frame();
        TestHost host = paperHost(11, 7, bump);
        applyCurrentPaper(f, amount, host);
        PlaneSet want = t.S;
        paperAsWritten(want, 37, 23, 11, 7, bump, float(amount));
        EXPECT_TRUE(planesEqual(t.D, want)) << amount;
        // At full strength the paper must visibly change red.
        if (amount == 255) {
            EXPECT_FALSE(planesEqual(t.D.r, t.S.r));
        }
    }
}

// A 0 x 0 paper leaves the frame untouched. When the host reports 64 x 64 but hands over a 5 x 4
// bump, the expected result uses 5 x 4.
TEST(ApplyCurrentPaper, NoPaperOrTooSmallABumpMap) {
    {
        TestFrame t(randomPlanes(37, 23, 89));
        EffectFrame f = t.frame();
        TestHost host = paperHost(0, 0, Plane());
        applyCurrentPaper(f, 255, host);
        EXPECT_TRUE(planesEqual(t.D, t.S));
    }
    {
        // The host claims a larger paper than the map it hands over: only the map is read.
        const Plane bump = randomPlanes(5, 4, 90).r;
        TestFrame t(randomPlanes(37, 23, 91));
        EffectFrame f = t.frame();
        TestHost host = paperHost(64, 64, bump);
        applyCurrentPaper(f, 255, host);
        PlaneSet want = t.S;
        paperAsWritten(want, 37, 23, 5, 4, bump, 255);
        EXPECT_TRUE(planesEqual(t.D, want));
    }
}

}  // namespace
}  // namespace wex
