// The spline fill: Catmull-Rom curves in frame position and value.
#include <gtest/gtest.h>

#include "timeline/keys.h"

namespace wex::timeline {
namespace {

// A spline store holding keys with the given frames and slot-0 values; the
// other slots are 0.
KeyStore splineKeys(std::initializer_list<std::pair<int32_t, float>> keys, int32_t frameCount) {
    KeyStore store;
    for (const auto& [frame, value] : keys)
        store.KeyList.push_back({frame, {value}});
    store.SplineFillArray(SlotSliders{}, frameCount);
    return store;
}

TEST(SplineTest, CatmullRomPointPassesThroughP1AtZeroExactly) {
    const std::array<std::array<float, 4>, 4> cases{{
        {0.0f, 0.1f, 1.0f, 1.0f},
        {-5.0f, 7.0f, 12.0f, 17.0f},
        {0.9f, 1.0f / 3.0f, -0.7f, 0.25f},
        {1e6f, -0.3f, 3e-5f, -1e6f},
    }};
    for (const auto& p : cases)
        EXPECT_EQ(CatmullRomPoint(0.0f, p[0], p[1], p[2], p[3]), p[1]);
}

TEST(SplineTest, CatmullRomPointHandComputed) {
    struct Case {
        float t, p0, p1, p2, p3, expected;
    };
    const Case cases[] = {
        {0.5f, 0, 0, 1, 1, 0.5f},      // 0.5 (-2/8 + 3/4 + 1/2)
        {0.25f, 0, 1, 2, 3, 1.25f},    // evenly spaced points give a straight line
        {1.0f, -5, 0, 10, 15, 10.0f},  // p2 at t = 1
        {0.5f, 0, 1, 1, 0, 1.125f},    // 0.5 (-1/4 + 1/2 + 2)
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(CatmullRomPoint(c.t, c.p0, c.p1, c.p2, c.p3), c.expected)
            << "t " << c.t << " points " << c.p0 << " " << c.p1 << " " << c.p2 << " " << c.p3;
}

// Keys at 0 and 4: virtual neighbours at -5 and 9, the step 0.025 summed in
// single precision. Frame values computed by hand from the curve's samples
// (the last sample of each frame wins; the last one, t = 0.99999964, falls
// just short of 1).
TEST(SplineTest, TwoKeysHandComputed) {
    const KeyStore keys = splineKeys({{0, 0.0f}, {4, 1.0f}}, 5);
    ASSERT_EQ(keys.FrameSlotValues.yBound(), 6);
    const float expected[] = {0.064000003f, 0.31587505f, 0.65429682f, 0.91601539f,
                              0.99999976f,  0.0f,        0.0f};
    for (int32_t f = 0; f <= 6; ++f)
        EXPECT_FLOAT_EQ(keys.FrameSlotValues(0, f), expected[f]) << "frame " << f;
}

// With two keys the neighbours lie five frames out at the end values, so the
// curve between them is the middle segment of four keys placed that way.
TEST(SplineTest, VirtualNeighboursLieFiveFramesOutWithTheEndValues) {
    const KeyStore two = splineKeys({{10, 0.2f}, {20, 0.8f}}, 30);
    const KeyStore four = splineKeys({{5, 0.2f}, {10, 0.2f}, {20, 0.8f}, {25, 0.8f}}, 30);
    for (int32_t f = 10; f < 20; ++f)
        EXPECT_EQ(two.FrameSlotValues(0, f), four.FrameSlotValues(0, f)) << "frame " << f;
    for (int32_t f = 0; f < 10; ++f)
        EXPECT_EQ(two.FrameSlotValues(0, f), two.FrameSlotValues(0, 10));
    for (int32_t f = 21; f < 30; ++f)
        EXPECT_EQ(two.FrameSlotValues(0, f), two.FrameSlotValues(0, 20));
}

// Between 1 and 1 after a rise from -1 the curve overshoots to about 1.15.
TEST(SplineTest, ValuesAreClampedToMinusOneToOne) {
    const KeyStore keys = splineKeys({{0, -1.0f}, {10, 1.0f}, {20, 1.0f}}, 21);
    for (int32_t f = 11; f < 20; ++f)
        EXPECT_EQ(keys.FrameSlotValues(0, f), 1.0f) << "frame " << f;
    for (int32_t f = 0; f < 21; ++f) {
        EXPECT_GE(keys.FrameSlotValues(0, f), -1.0f);
        EXPECT_LE(keys.FrameSlotValues(0, f), 1.0f);
    }
}

// Keys at 2, 3 and 100: the far key pulls the position curve of the first
// segment down to about -4. Those samples are dropped; frames 0 and 1 then
// hold the value at the first key.
TEST(SplineTest, SamplesThatDipBelowFrameZeroAreDropped) {
    KeyStore keys;
    keys.KeyList = {{2, {0.25f}}, {3, {0.75f}}, {100, {-0.5f}}};
    ASSERT_NO_THROW(keys.SplineFillArray(SlotSliders{}, 101));
    EXPECT_FLOAT_EQ(keys.FrameSlotValues(0, 2), 0.28762501f);
    EXPECT_EQ(keys.FrameSlotValues(0, 0), keys.FrameSlotValues(0, 2));
    EXPECT_EQ(keys.FrameSlotValues(0, 1), keys.FrameSlotValues(0, 2));
    EXPECT_NEAR(keys.FrameSlotValues(0, 100), -0.5f, 1e-5f);  // the last sample, t just short of 1
}

// Keys at 0, 97 and 98: the far first key flings the last segment's position
// curve to about 101 at its second sample, past the table's 0..100. The slot
// ends there: frame 97 keeps the segment's first sample, exactly the key's
// value, and frame 98 is never filled.
TEST(SplineTest, ASamplePastTheTableEndsTheSlot) {
    const KeyStore keys = splineKeys({{0, 0.0f}, {97, 0.5f}, {98, 1.0f}}, 99);
    ASSERT_EQ(keys.FrameSlotValues.yBound(), 100);
    EXPECT_FLOAT_EQ(keys.FrameSlotValues(0, 96), 0.49481666f);
    EXPECT_EQ(keys.FrameSlotValues(0, 97), 0.5f);
    EXPECT_EQ(keys.FrameSlotValues(0, 98), 0.0f);
}

// Over 3.5 million frames the step (about 3e-8) is below half the spacing of
// floats near 1, so from t = 0.5 on adding it leaves t where it was.
TEST(SplineTest, ASegmentOfMillionsOfFramesEndsAndReachesEveryFrame) {
    constexpr int32_t frames = 3'500'000;
    KeyStore keys;
    keys.KeyList = {{0, {0.0f}}, {frames - 1, {1.0f}}};
    keys.FrameSlotValues = FloatPlane(kSlotCount - 1, frames + 1);
    keys.SplineChannel(0);
    int32_t unfilled = 0;
    for (int32_t f = 1; f < frames; ++f)
        unfilled += keys.FrameSlotValues(0, f) == 0.0f;
    EXPECT_EQ(unfilled, 0);
    EXPECT_EQ(keys.FrameSlotValues(0, frames - 1), 1.0f);
}

TEST(SplineTest, FewerThanTwoKeysTakeTheSliders) {
    KeyStore keys;
    SlotSliders sliders;
    sliders[2] = {-128, -255, 255};
    keys.SplineFillArray(sliders, 4);
    ASSERT_EQ(keys.FrameSlotValues.yBound(), 5);
    for (int32_t f = 0; f < 4; ++f)
        EXPECT_EQ(keys.FrameSlotValues(2, f), static_cast<float>(-128.0 / 255.0));
    EXPECT_EQ(keys.FrameSlotValues(2, 4), 0.0f);
}

}  // namespace
}  // namespace wex::timeline
