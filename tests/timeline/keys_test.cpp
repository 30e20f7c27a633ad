// The key controls and the linear fill.
#include <gtest/gtest.h>

#include <random>

#include "timeline/keys.h"

namespace wex::timeline {
namespace {

// Sliders on 0..100 whose slot 0 stands at `slot0` and the others at 10 * slot.
KeyInputs at(int32_t frame, int32_t slot0, int32_t frameCount = 20) {
    // Each call builds fresh sliders. CurrentFrame is the frame createKeyClick keys, and
    // FrameCount is 20 unless the test passes another.
    KeyInputs in;
    for (int k = 0; k < kSlotCount; ++k)
        in.sliders[k] = {k == 0 ? slot0 : 10 * k, 0, 100};
    in.FrameCount = frameCount;
    in.CurrentFrame = frame;
    return in;
}

// The key frames in list order, so a whole list can be compared at once.
std::vector<int32_t> framesOf(const KeyStore& keys) {
    std::vector<int32_t> frames;
    for (const TimelineKey& key : keys.KeyList)
        frames.push_back(key.frame);
    return frames;
}

// A new KeyStore starts with spline smoothing on, so the linear tests switch it off before adding
// keys.
KeyStore linearStore() {
    KeyStore keys;
    keys.SplineSmoothing = false;
    return keys;
}

TEST(KeysTest, TheSplineToggleStartsOn) {
    KeyStore keys;
    EXPECT_TRUE(keys.SplineSmoothing);
    EXPECT_EQ(keys.LastKeyIndex(), -1);
}

// Key 0 at frame 0 and 1.0 at frame 10: frame f gets exactly f / 10 as a float, and frames past
// the last key hold 1.0. The linear table has one row per frame of FrameCount 20.
TEST(KeysTest, LinearRampBetweenTwoKeysHoldsTheLastValue) {
    KeyStore keys = linearStore();
    EXPECT_EQ(keys.createKeyClick(at(0, 0)), Redraw::Timeline);
    EXPECT_EQ(keys.createKeyClick(at(10, 100)), Redraw::Timeline);

    ASSERT_EQ(keys.FrameSlotValues.xBound(), 5);
    ASSERT_EQ(keys.FrameSlotValues.yBound(), 20);
    for (int32_t f = 0; f <= 10; ++f)
        EXPECT_EQ(keys.FrameSlotValues(0, f), static_cast<float>(f / 10.0)) << "frame " << f;
    for (int32_t f = 11; f < 20; ++f)
        EXPECT_EQ(keys.FrameSlotValues(0, f), 1.0f) << "frame " << f;
    for (int k = 1; k < kSlotCount; ++k)
        for (int32_t f = 0; f < 20; ++f)
            EXPECT_EQ(keys.FrameSlotValues(k, f), static_cast<float>(k / 10.0));
}

// Keys 0.2 at frame 5 and 0.6 at frame 9: frames 0..5 hold 0.2, frame 7, halfway, gets 0.4, and
// frames 9 on hold 0.6.
TEST(KeysTest, FramesBeforeTheFirstKeyHoldItsValue) {
    KeyStore keys = linearStore();
    (void)keys.createKeyClick(at(5, 20));
    (void)keys.createKeyClick(at(9, 60));
    for (int32_t f = 0; f <= 5; ++f)
        EXPECT_EQ(keys.FrameSlotValues(0, f), 0.2f);
    EXPECT_EQ(keys.FrameSlotValues(0, 7), 0.4f);
    for (int32_t f = 9; f < 20; ++f)
        EXPECT_EQ(keys.FrameSlotValues(0, f), 0.6f);
}

// One key is no curve: the sliders' current values fill every frame.
TEST(KeysTest, ASingleKeyIsIgnoredInBothModes) {
    for (const bool spline : {false, true}) {
        KeyStore keys;
        keys.SplineSmoothing = spline;
        (void)keys.createKeyClick(at(3, 30));
        keys.FillArray(at(3, 70).sliders, 20);
        ASSERT_EQ(keys.LastKeyIndex(), 0);
        // The spline table has one row more than FrameCount (21 for 20); the linear table has
        // exactly FrameCount rows.
        EXPECT_EQ(keys.FrameSlotValues.yBound(), spline ? 21 : 20);
        for (int32_t f = 0; f < 20; ++f)
            EXPECT_EQ(keys.FrameSlotValues(0, f), 0.7f) << "spline " << spline << " frame " << f;
    }
}

// Sliders at 30, then 80, at frame 4 leave one key with 0.8 in slot 0; slot 5 stands at 50 on
// 0..100, giving 0.5.
TEST(KeysTest, CreatingAKeyTwiceAtOneFrameKeepsTheNewerValues) {
    KeyStore keys;
    (void)keys.createKeyClick(at(4, 30));
    (void)keys.createKeyClick(at(4, 80));
    ASSERT_EQ(keys.LastKeyIndex(), 0);
    EXPECT_EQ(keys.KeyList[0].frame, 4);
    EXPECT_EQ(keys.KeyList[0].values[0], 0.8f);
    EXPECT_EQ(keys.KeyList[0].values[5], 0.5f);
}

TEST(KeysTest, DeletingTheOnlyKeyLeavesNoneAndANewKeyIsTheOnlyOne) {
    KeyStore keys;
    (void)keys.createKeyClick(at(6, 30));
    EXPECT_EQ(keys.deleteKeyClick(at(6, 30)), Redraw::Timeline);
    EXPECT_EQ(keys.LastKeyIndex(), -1);
    (void)keys.createKeyClick(at(2, 40));
    EXPECT_EQ(framesOf(keys), std::vector<int32_t>{2});
}

// A delete at frame 5, where there is no key, still asks for a redraw. DeleteKey takes a frame, so
// DeleteKey(1) removes the key at frame 1, not the second entry.
TEST(KeysTest, DeletingWhereThereIsNoKeyChangesNoKey) {
    KeyStore keys;
    (void)keys.createKeyClick(at(1, 30));
    (void)keys.createKeyClick(at(8, 30));
    EXPECT_EQ(keys.deleteKeyClick(at(5, 30)), Redraw::Timeline);
    EXPECT_EQ(framesOf(keys), (std::vector<int32_t>{1, 8}));
    keys.DeleteKey(1);
    EXPECT_EQ(framesOf(keys), std::vector<int32_t>{8});
}

TEST(KeysTest, KeysCreatedAt7Then2Then4EndSorted) {
    KeyStore keys;
    for (const int32_t frame : {7, 2, 4})
        (void)keys.createKeyClick(at(frame, frame * 10));
    EXPECT_EQ(framesOf(keys), (std::vector<int32_t>{2, 4, 7}));
    EXPECT_EQ(keys.KeyList[2].values[0], 0.7f);
}

// Whole TimelineKey records are reordered, so each frame keeps its own values.
TEST(KeysTest, SortListOrdersTheWholeRecords) {
    KeyStore keys;
    keys.KeyList = {{7, {0.7f}}, {2, {0.2f}}, {4, {0.4f}}};
    keys.SortList();
    EXPECT_EQ(keys.KeyList, (std::vector<TimelineKey>{{2, {0.2f}}, {4, {0.4f}}, {7, {0.7f}}}));
}

// No key is made when FrameCount is 0 or when CurrentFrame lies outside 0..FrameCount - 1 (5 of 5,
// or -1). The click asks for no redraw and the table stays empty.
TEST(KeysTest, CreateAKeyNeedsAFrameOfTheBrush) {
    struct Case {
        int32_t frameCount;
        int32_t currentFrame;
    };
    for (const Case c : {Case{0, 0}, Case{5, 5}, Case{5, -1}}) {
        KeyStore keys;
        EXPECT_EQ(keys.createKeyClick(at(c.currentFrame, 50, c.frameCount)), Redraw::Nothing);
        EXPECT_EQ(keys.LastKeyIndex(), -1);
        EXPECT_TRUE(keys.FrameSlotValues.empty());
    }
}

TEST(KeysTest, ClearKeysEmptiesTheListAndFillsFromTheSliders) {
    KeyStore keys = linearStore();
    (void)keys.createKeyClick(at(0, 0));
    (void)keys.createKeyClick(at(10, 100));
    // Clearing with slot 0 at 25 fills every frame with the current sliders, 0.25, not with the
    // values of the cleared keys.
    EXPECT_EQ(keys.clearKeysClick(at(3, 25)), Redraw::Timeline);
    EXPECT_EQ(keys.LastKeyIndex(), -1);
    for (int32_t f = 0; f < 20; ++f)
        EXPECT_EQ(keys.FrameSlotValues(0, f), 0.25f);
}

// Each toggle flips the mode and refills from the current sliders. The table's height shows the
// mode: 20 rows linear, 21 spline.
TEST(KeysTest, TheToggleFlipsTheModeAndRefills) {
    KeyStore keys;
    EXPECT_EQ(keys.splineToggleClick(at(0, 50)), Redraw::Timeline);
    EXPECT_FALSE(keys.SplineSmoothing);
    EXPECT_EQ(keys.FrameSlotValues.yBound(), 20);
    EXPECT_EQ(keys.splineToggleClick(at(0, 50)), Redraw::Timeline);
    EXPECT_TRUE(keys.SplineSmoothing);
    EXPECT_EQ(keys.FrameSlotValues.yBound(), 21);
}

// The fraction is value divided by max, with min not used: -10 on -100..100 gives -0.1, not the
// 0.45 its place in the range would give.
TEST(KeysTest, FractionsOfTheSliders) {
    struct Case {
        SlotSlider slider;
        float fraction;
    };
    const Case cases[] = {
        {{128, 0, 255}, static_cast<float>(128.0 / 255.0)},
        {{-10, -100, 100}, -0.1f},
        {{512, 0, 512}, 1.0f},
        {{7, 0, 0}, 0.0f},  // a max of 0 would divide by 0
        {SlotSlider{}, 0.0f},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sliderFraction(c.slider), c.fraction) << c.slider.value << " / " << c.slider.max;
    // The default slider has a non-zero max, so its 0.0 above comes from a value of 0 and not from
    // the zero-max guard.
    EXPECT_NE(SlotSlider{}.max, 0);
}

// Straight lines between keys never leave the range of their two keys.
TEST(KeysTest, LinearValuesStayBetweenTheirKeys) {
    // Seeded, so every run draws the same rounds: five keys at frames 0..39 with slot 0 in
    // -100..100. Keys drawn at the same frame merge into one, so a list may hold fewer.
    std::mt19937 random(6);
    std::uniform_int_distribution<int32_t> value(-100, 100);
    std::uniform_int_distribution<int32_t> frame(0, 39);
    for (int round = 0; round < 50; ++round) {
        KeyStore keys = linearStore();
        for (int n = 0; n < 5; ++n)
            (void)keys.createKeyClick(at(frame(random), value(random), 40));
        const auto& list = keys.KeyList;
        for (size_t s = 0; s + 1 < list.size(); ++s) {
            const float lo = std::min(list[s].values[0], list[s + 1].values[0]);
            const float hi = std::max(list[s].values[0], list[s + 1].values[0]);
            // Every frame between two adjacent keys, both ends included, lies within their slot-0
            // values, and each key's own frame holds exactly its value.
            for (int32_t f = list[s].frame; f <= list[s + 1].frame; ++f) {
                EXPECT_GE(keys.FrameSlotValues(0, f), lo);
                EXPECT_LE(keys.FrameSlotValues(0, f), hi);
            }
        }
        for (const TimelineKey& key : list)
            EXPECT_EQ(keys.FrameSlotValues(0, key.frame), key.values[0]);
    }
}

// "Get brush" brought 10 frames after keys were made on 30: the keys stay,
// and the fills keep to the shorter table.
TEST(KeysTest, KeysBeyondAShortenedBrushStayInsideTheTable) {
    // Keys at 5, 20 and 25 are made on 30 frames, then refilled for 10. The table shrinks to 10 or
    // 11 rows, and its first 10 frames equal those of the 30-frame fill in both modes.
    for (const bool spline : {false, true}) {
        KeyStore full;
        full.SplineSmoothing = spline;
        for (const auto& [frame, value] : {std::pair{5, 20}, {20, 90}, {25, 40}})
            (void)full.createKeyClick(at(frame, value, 30));
        KeyStore shortened = full;
        EXPECT_NO_THROW(shortened.FillArray(at(0, 0).sliders, 10));
        ASSERT_EQ(shortened.FrameSlotValues.yBound(), spline ? 11 : 10);
        for (int32_t f = 0; f < 10; ++f)
            for (int k = 0; k < kSlotCount; ++k)
                EXPECT_EQ(shortened.FrameSlotValues(k, f), full.FrameSlotValues(k, f))
                    << "spline " << spline << " frame " << f << " slot " << k;
    }
}

// Keys at 12 and 20 both lie past a 10-frame brush: every frame holds the first key's 0.3 in both
// modes, and the fill does not throw.
TEST(KeysTest, KeysAllBeyondTheBrushHoldTheFirstKey) {
    for (const bool spline : {false, true}) {
        KeyStore keys;
        keys.SplineSmoothing = spline;
        (void)keys.createKeyClick(at(12, 30, 30));
        (void)keys.createKeyClick(at(20, 90, 30));
        EXPECT_NO_THROW(keys.FillArray(at(0, 0).sliders, 10));
        for (int32_t f = 0; f < 10; ++f)
            EXPECT_EQ(keys.FrameSlotValues(0, f), 0.3f) << "spline " << spline << " frame " << f;
    }
}

}  // namespace
}  // namespace wex::timeline
