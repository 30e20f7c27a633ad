#include "effects/adjust.h"

#include <gtest/gtest.h>

#include <cmath>

#include "group1/as_written.h"
#include "group1/frames.h"

namespace wex::test {
namespace {

// Expected D for a picture-only library operation: op inside the picture, the
// source in the spare column and row.
template <typename Op>
PlaneSet onPicture(const PlaneSet& S, int32_t W, int32_t H, Op op) {
    PlaneSet D = S;
    for (int c = 0; c < 3; ++c)
        for (int32_t y = 0; y < H; ++y)
            for (int32_t x = 0; x < W; ++x)
                D.channel(c)(x, y) = op(c, S.channel(c)(x, y));
    return D;
}

TEST(ColorAdjustment, NeutralSlidersKeepTheColours) {
    TestFrame t = randomFrame(kCheckW, kCheckH, 1);
    EffectFrame f = t.frame();
    colorAdjustment(f, 255, 255, 255);
    EXPECT_TRUE(samePlanes(t.D, t.S));
    colorAdd(f, 0, 0, 0);
    EXPECT_TRUE(samePlanes(t.D, t.S));
}

TEST(ColorAdjustment, EachSliderScalesItsOwnChannel) {
    TestFrame t = randomFrame(kCheckW, kCheckH, 2);
    EffectFrame f = t.frame();
    colorAdjustment(f, 510, 0, 255);  // red doubled and limited, green gone, blue kept
    EXPECT_TRUE(
        samePlanes(t.D, onPicture(t.S, kCheckW, kCheckH, [](int c, uint8_t v) {
                       return c == 0 ? uint8_t(std::min(2 * v, 255)) : c == 1 ? uint8_t(0) : v;
                   })));
}

TEST(ColorAdd, EachSliderAddsItsRoundedAmountToItsOwnChannel) {
    struct Case {
        float red, green, blue;
        int32_t added[3];
    };
    const Case cases[] = {
        {-255, 0, 255, {-255, 0, 255}},
        {10.5f, -10.5f, 11.5f, {10, -10, 12}},  // halves round to even
        {0.4f, -0.6f, 254.5f, {0, -1, 254}},
    };
    for (const Case& c : cases) {
        TestFrame t = randomFrame(kCheckW, kCheckH, 3);
        EffectFrame f = t.frame();
        colorAdd(f, c.red, c.green, c.blue);
        EXPECT_TRUE(samePlanes(
            t.D, onPicture(t.S, kCheckW, kCheckH,
                           [&](int ch, uint8_t v) { return clampByte(v + c.added[ch]); })))
            << c.red << " " << c.green << " " << c.blue;
    }
}

TEST(ValueTable, NeutralSlidersScaleByTwoHundredFiftyFiveOver256) {
    const ValueTable table = valueTable(100, 100, 100, 100);
    for (int32_t i = 0; i <= 255; ++i)
        EXPECT_EQ(table[i], roundEven(i * 255.0 / 256)) << i;
    EXPECT_EQ(table[255], 254);
    EXPECT_EQ(table[128], 128);
    EXPECT_EQ(table[129], 128);
}

TEST(ValueTable, FullContrastSplitsAt128) {
    const ValueTable table = valueTable(100, 100, 200, 100);
    for (int32_t i = 0; i <= 255; ++i)
        EXPECT_EQ(table[i], i <= 128 ? 0 : 255) << i;
}

TEST(ValueTable, NoBrightnessIsBlack) {
    const ValueTable table = valueTable(100, 0, 100, 100);
    for (int32_t i = 0; i <= 255; ++i)
        EXPECT_EQ(table[i], 0) << i;
}

TEST(ValueTable, MatchesTheArithmeticAsWritten) {
    const float settings[][4] = {
        {100, 100, 100, 100}, {0, 100, 100, 100},    {200, 100, 100, 100},  {100, 200, 100, 100},
        {100, 37, 100, 100},  {100, 100, 0, 100},    {100, 100, 163, 100},  {100, 100, 100, 50},
        {100, 100, 100, 150}, {130, 80, 120, 93.5f}, {55.5f, 140, 20, 121}, {100, 100, 199.9f, 101},
    };
    for (const auto& s : settings)
        EXPECT_EQ(valueTable(s[0], s[1], s[2], s[3]), valueTableAsWritten(s[0], s[1], s[2], s[3]))
            << s[0] << " " << s[1] << " " << s[2] << " " << s[3];
}

TEST(ValueAdjustment, MapsEveryPictureByteThroughItsTable) {
    const float settings[][4] = {{100, 100, 100, 100}, {130, 80, 120, 93.5f}, {70, 150, 40, 140}};
    for (const auto& s : settings)
        EXPECT_TRUE(matchesAsWritten(
            4, [&](EffectFrame& f) { valueAdjustment(f, s[0], s[1], s[2], s[3]); },
            [&](const PlaneSet& S, int32_t W, int32_t H) {
                return valueAdjustmentAsWritten(S, W, H, s[0], s[1], s[2], s[3]);
            }))
            << s[0] << " " << s[1] << " " << s[2] << " " << s[3];
}

TEST(Saturation, MatchesTheArithmeticAsWritten) {
    for (float v : {0.0f, 1.0f, 64.0f, 127.5f, 200.0f, 254.0f, 255.0f})
        EXPECT_TRUE(matchesAsWritten(
            5, [&](EffectFrame& f) { saturation(f, v); },
            [&](const PlaneSet& S, int32_t W, int32_t H) {
                return saturationAsWritten(S, W, H, v);
            }))
            << v;
}

TEST(Saturation, FullKeepsTheColoursAndNoneGivesTheRoundedAverage) {
    TestFrame full = randomFrame(kCheckW, kCheckH, 6);
    EffectFrame f = full.frame();
    saturation(f, 255);
    EXPECT_TRUE(samePlanes(full.D, full.S));

    struct Case {
        Rgb colour;
        uint8_t grey;
    };
    const Case cases[] = {
        {{10, 20, 31}, 20},     {{1, 2, 2}, 2},         {{0, 0, 1}, 0},
        {{255, 254, 254}, 254}, {{255, 255, 255}, 255},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(turnsColour(c.colour, {c.grey, c.grey, c.grey},
                                [](EffectFrame& g) { saturation(g, 0); }));
}

TEST(Threshold, ComparesTheSourceLuminanceWithTheLevel) {
    struct Case {
        int32_t level;
        uint8_t out;
    };
    for (const Case& c : {Case{99, 255}, Case{100, 255}, Case{101, 0}}) {
        TestFrame t = uniformFrame(5, 4, 100, 100, 100, 9);
        t.D.r.fill(3);  // the result comes from S, whatever D held
        EffectFrame f = t.frame();
        threshold(f, c.level);
        EXPECT_EQ(t.D.r(4, 3), c.out) << c.level;
        EXPECT_EQ(t.D.g(0, 0), c.out) << c.level;
        EXPECT_EQ(t.D.b(2, 1), c.out) << c.level;
        EXPECT_EQ(t.D.a, t.S.a);
    }
}

TEST(HueSatValue, NeutralSettingsKeepAndNoValueBlackensEveryByte) {
    TestFrame t = randomFrame(kCheckW, kCheckH, 7);
    EffectFrame f = t.frame();
    hueSatValue(f, 0, 100, 255);
    EXPECT_TRUE(samePlanes(t.D, t.S));

    hueSatValue(f, 30, 150, 0);  // the spare column and row are adjusted too
    PlaneSet black = t.S;
    for (int c = 0; c < 3; ++c)
        black.channel(c).fill(0);
    EXPECT_TRUE(samePlanes(t.D, black));
}

TEST(HueSatValue, TurnsHueInDegrees) {
    EXPECT_TRUE(turnsColour({255, 0, 0}, {0, 255, 0},
                            [](EffectFrame& f) { hueSatValue(f, 120, 100, 255); }));
}

TEST(Tint, TintsTheSourceLuminanceWithTheColour) {
    TestFrame t = uniformFrame(4, 3, 200, 100, 50, 12);
    t.D.g.fill(1);
    EffectFrame f = t.frame();
    tint(f, 255, 0, 255);
    // luminance 0.299 * 200 + 0.587 * 100 + 0.114 * 50 = 124.2
    EXPECT_EQ(t.D.r(0, 0), 124);
    EXPECT_EQ(t.D.g(3, 2), 0);
    EXPECT_EQ(t.D.b(1, 1), 124);
    EXPECT_EQ(t.D.a, t.S.a);
}

}  // namespace
}  // namespace wex::test
