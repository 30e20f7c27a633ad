// The three groups run as the editor runs them: through ProccessFrame, frame by
// frame over a generated animated brush, with keyed slot values.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "effects/adjust.h"
#include "effects/blur.h"
#include "effects/color.h"
#include "effects/process_frame.h"
#include "group1/frames.h"

namespace wex::test {
namespace {

// The brush is 24 x 18 with 30 animation frames, and the planes built from these sizes also carry
// a spare column and row past the last pixel.
constexpr int32_t kW = 24, kH = 18, kFrames = 30;

// Gradient i is entry x -> (x, x * i, 255 - x), with a call log.
class GradientHost : public EffectHost {
  public:
    // Each request is logged in asked before the plane is built, so a test can check which index
    // an effect asked for. x * index wraps in the uint8_t cast: index 2, entry 200 gives 400,
    // stored as 144. The loops run to 255 and 2, so Plane(255, 2) holds 256 entries in each of
    // three rows.
    Plane gradient(int16_t index) override {
        asked.push_back(index);
        Plane g(255, 2);
        for (int32_t x = 0; x <= 255; ++x) {
            g(x, 0) = static_cast<uint8_t>(x);
            g(x, 1) = static_cast<uint8_t>(x * index);
            g(x, 2) = static_cast<uint8_t>(255 - x);
        }
        return g;
    }
    // Paper width and height of 0 and an empty bump plane: this host offers no paper.
    int32_t paperWidth() override { return 0; }
    int32_t paperHeight() override { return 0; }
    Plane bump() override { return Plane(); }
    int32_t brushWidth() override { return kW; }
    int32_t brushHeight() override { return kH; }

    std::vector<int16_t> asked;
};

// A moving colour ramp with a soft round alpha, different on every frame.
FrameStore animatedBrush() {
    // Only pixels with x < kW and y < kH are filled, on every frame f from 0 to kFrames - 1. Each
    // channel shifts with f (red by f * 7, blue by f), so no two frames are equal. Alpha falls by
    // 20 per pixel of distance from the centre (12, 9): the centre gets 255, and a corner such as
    // (0, 0), 15 pixels out, clamps to 0.
    FrameStore s;
    s.BrushWidth = kW;
    s.BrushHeight = kH;
    s.FrameCount = kFrames;
    s.BrushPlanes = PlaneSet(kW, kH);
    s.ResultPlanes = PlaneSet(kW, kH);
    // The fill below writes frame kFrames - 1, so the third argument is used here as the highest
    // frame index.
    s.SourceFrames = FrameStackSet(kW, kH, kFrames - 1);
    s.DestFrames = FrameStackSet(kW, kH, kFrames - 1);
    for (int32_t f = 0; f < kFrames; ++f)
        for (int32_t y = 0; y < kH; ++y)
            for (int32_t x = 0; x < kW; ++x) {
                s.SourceFrames.r(x, y, f) = static_cast<uint8_t>(x * 10 + f * 7);
                s.SourceFrames.g(x, y, f) = static_cast<uint8_t>(y * 14 + (x ^ f) * 3);
                s.SourceFrames.b(x, y, f) = static_cast<uint8_t>(255 - x * y + f);
                const double r = std::hypot(x - kW / 2.0, y - kH / 2.0);
                s.SourceFrames.a(x, y, f) = static_cast<uint8_t>(std::max(0.0, 255 - r * 20));
            }
    return s;
}

// The lowest and highest value a slot takes in keyedSlots.
struct SlotRange {
    float min, max;
};

// Every effect of the three groups with the ranges of the sliders it uses.
struct GroupEffect {
    const char* name;
    std::vector<SlotRange> slots;
};

// Built once and returned by reference. Each name is given to ProccessFrame with four leading
// spaces and is also looked up directly in effectTable(). An empty slot list means the effect is
// run with every slot left at zero.
const std::vector<GroupEffect>& groupEffects() {
    static const std::vector<GroupEffect> effects = {
        {"Color adjustment", {{0, 512}, {0, 512}, {0, 512}}},
        {"Color add", {{-255, 255}, {-255, 255}, {-255, 255}}},
        {"Value adjustment", {{0, 200}, {0, 200}, {0, 200}, {50, 150}}},
        {"Threshold", {{0, 255}}},
        {"Saturation", {{0, 255}}},
        {"Hue / Sat / Value", {{-179, 180}, {1, 200}, {0, 512}}},
        {"Tint", {{0, 255}, {0, 255}, {0, 255}}},
        {"Map to gradient", {{0, 7}}},
        {"Negative", {}},
        {"Invert value", {}},
        {"Swap channels", {}},
        {"Roll channels", {}},
        {"8 bit ordered dither", {}},
        {"8 bit random dither", {}},
        {"1 bit ordered dither", {}},
        {"1 bit random dither", {}},
        {"Power curve", {{1, 99}}},
        {"Posterize", {{0, 255}}},
        {"Simple blur", {{0, 255}}},
        {"Gaussian blur", {{2, 64}, {1, 255}}},
        {"Light diffusion", {{2, 64}, {1, 255}}},
        {"Motion blur", {{0, 359}, {1, 64}}},
        {"Zoom blur", {{0, 100}, {0, 100}, {1, 100}, {1, 100}}},
        {"Mystic vision", {{0, 100}, {0, 100}, {1, 100}, {1, 100}}},
        {"Blur key", {}},
    };
    return effects;
}

// Keys at the first and last frame, from one end of each range to the other
// (odd slots run downwards), interpolated linearly as a render passes them.
Slots keyedSlots(const GroupEffect& e, int32_t frame) {
    // along runs from 0 at frame 0 to 1 at frame kFrames - 1. For example, Threshold on frame 10
    // gets 0 + 255 * 10 / 29, about 87.9. Color add slot 1 runs from 255 down to -255.
    Slots v{};
    const float along = static_cast<float>(frame) / (kFrames - 1);
    for (size_t k = 0; k < e.slots.size(); ++k) {
        const SlotRange r = e.slots[k];
        const float from = k % 2 ? r.max : r.min, to = k % 2 ? r.min : r.max;
        v[k] = from + (to - from) * along;
    }
    // Index 5 gets a value outside every range listed, so an effect that read it would produce a
    // visibly different result.
    v[5] = 12345;  // slot 6 is never read
    return v;
}

// Every effect gets a fresh store, host and state, and is rendered over all 30 frames in order.
// Each result is kept in DestFrames so the first and last frames can be compared afterwards. Blur
// key may change only alpha. Every other effect may change only R, G and B.
TEST(RenderGroup1, EveryEffectRunsOverAThirtyFrameBrush) {
    for (const GroupEffect& e : groupEffects()) {
        FrameStore store = animatedBrush();
        GradientHost host;
        EffectState state;
        state.host = &host;
        std::string caption;
        for (int32_t f = 0; f < kFrames; ++f) {
            // CurrentFrame is set before each call, because ProccessFrame works on that frame.
            store.CurrentFrame = f;
            ProccessFrame(store, state, std::string("    ") + e.name, keyedSlots(e, f),
                          [&](const std::string& c) { caption = c; });
            for (int c = 0; c < 4; ++c)
                store.DestFrames.channel(c).setFrame(f, store.ResultPlanes.channel(c));

            const bool alphaEffect = std::string(e.name) == "Blur key";
            for (int c = alphaEffect ? 0 : 3; c < (alphaEffect ? 3 : 4); ++c)
                ASSERT_EQ(store.ResultPlanes.channel(c), store.BrushPlanes.channel(c))
                    << e.name << " frame " << f << " changed " << channelName(c);
        }
        // The caption is the text from the last callback. That call was for CurrentFrame 29, so it
        // reads frame 30 of 30.
        EXPECT_EQ(caption, "Brush timeline editor  (frame 30 of  30 total)") << e.name;
        // The source red differs between frame 0 and frame 29, so even effects that ignore their
        // slots must produce different first and last results.
        EXPECT_NE(store.DestFrames.r.framePlane(0), store.DestFrames.r.framePlane(kFrames - 1))
            << e.name;
        // The slot runs from 0 up to 7, so the last gradient asked for must be index 7.
        if (std::string(e.name) == "Map to gradient") {
            EXPECT_EQ(host.asked.back(), 7);
        }
    }
}

// Brushes 1 x 1, 3 x 1 and 1 x 4 are each run with the slot values of the first and the last
// keyframe. The effect is called through effectTable() directly, not through ProccessFrame.
TEST(RenderGroup1, EveryEffectRunsOnTheSmallestBrushes) {
    struct Size {
        int32_t w, h;
    };
    for (const Size size : {Size{1, 1}, Size{3, 1}, Size{1, 4}})
        for (const GroupEffect& e : groupEffects())
            for (int32_t keyFrame : {0, kFrames - 1}) {
                TestFrame t = randomFrame(size.w, size.h, 51);
                GradientHost host;
                EffectState state;
                state.host = &host;
                EffectFrame f = t.frame();
                effectTable().at(e.name)(f, keyedSlots(e, keyFrame), state);
                // This picks the channel the effect must leave alone: R for Blur key, which
                // changes only alpha, and alpha for the others.
                const int changed = std::string(e.name) == "Blur key" ? 0 : 3;
                EXPECT_EQ(t.D.channel(changed), t.S.channel(changed))
                    << e.name << " on " << size.w << " x " << size.h << " changed "
                    << channelName(changed);
            }
}

// Each entry dispatches to its effect with the slot values converted as the
// editor's table says; the direct call spells the conversion out by hand.
TEST(RenderGroup1, DispatchConvertsTheSlotValues) {
    // Each case gives raw slot values and a direct call that spells out the converted arguments.
    // Rounding is half to even: 127.5 and 128.5 both become 128, Tint's 10.5 becomes 10 and 99.5
    // becomes 100, Posterize's 3.5 becomes 4, and Light diffusion's 7.5 becomes 8. Map to gradient
    // truncates, so 2.9 gives 2, and Power curve divides by 100, so 30 gives 0.3.
    struct Case {
        const char* name;
        Slots slots;
        void (*direct)(EffectFrame&, EffectState&);
    };
    const Case cases[] = {
        {"Threshold", {127.5f}, [](EffectFrame& f, EffectState&) { threshold(f, 128); }},
        {"Threshold", {128.5f}, [](EffectFrame& f, EffectState&) { threshold(f, 128); }},
        {"Tint",
         {10.5f, 200.6f, 99.5f},
         [](EffectFrame& f, EffectState&) { tint(f, 10, 201, 100); }},
        {"Color adjustment",
         {300, 128.5f, 0},
         [](EffectFrame& f, EffectState&) { colorAdjustment(f, 300, 128.5f, 0); }},
        {"Hue / Sat / Value",
         {-40, 150, 300},
         [](EffectFrame& f, EffectState&) { hueSatValue(f, -40, 150, 300); }},
        {"Map to gradient",
         {2.9f},
         [](EffectFrame& f, EffectState& s) { mapToGradient(f, s.host->gradient(2)); }},
        {"Power curve", {30}, [](EffectFrame& f, EffectState&) { powerCurve(f, 0.3f); }},
        {"Posterize", {3.5f}, [](EffectFrame& f, EffectState&) { posterize(f, 4); }},
        {"Gaussian blur",
         {6.5f, 200},
         [](EffectFrame& f, EffectState& s) { gaussianBlur(f, 6, 200, s.family.scratch); }},
        {"Light diffusion",
         {7.5f, 90},
         [](EffectFrame& f, EffectState& s) { lightDiffusion(f, 8, 90, s.family.scratch); }},
        {"Simple blur", {100}, [](EffectFrame& f, EffectState&) { simpleBlur(f, 100); }},
        {"Motion blur", {45, 12}, [](EffectFrame& f, EffectState&) { motionBlur(f, 45, 12); }},
        {"Mystic vision",
         {40, 60, 30, 80},
         [](EffectFrame& f, EffectState&) { mysticVision(f, 40, 60, 30, 80); }},
        {"8 bit random dither",
         {},
         [](EffectFrame& f, EffectState& s) { randomDither8(f, s.rnd); }},
    };
    // The table path and the direct path each get their own fresh EffectState. That way the 8-bit
    // random dither and the blur scratch both start from the same state on each side.
    for (const Case& c : cases) {
        FrameStore store = animatedBrush();
        store.CurrentFrame = 11;
        GradientHost host;
        EffectState viaTable, direct;
        viaTable.host = direct.host = &host;
        ProccessFrame(store, viaTable, std::string("    ") + c.name, c.slots, nullptr);

        // expected starts as a copy of BrushPlanes, just as an effect's D starts as a copy of its
        // source.
        PlaneSet expected = store.BrushPlanes;
        EffectFrame f{store.BrushPlanes, expected, kW, kH, 255};
        c.direct(f, direct);
        EXPECT_TRUE(samePlanes(store.ResultPlanes, expected)) << c.name << " " << c.slots[0];
    }
}

// One state serves both calls on the same frame. The generator inside the state advances between
// calls, so the second result must differ from the first.
TEST(RenderGroup1, RandomDithersDrawFromTheEditorsSequenceFrameAfterFrame) {
    for (const char* name : {"    8 bit random dither", "    1 bit random dither"}) {
        FrameStore store = animatedBrush();
        EffectState state;
        store.CurrentFrame = 4;
        ProccessFrame(store, state, name, Slots{}, nullptr);
        const PlaneSet first = store.ResultPlanes;
        ProccessFrame(store, state, name, Slots{}, nullptr);
        EXPECT_NE(store.ResultPlanes, first) << name;
    }
}

}  // namespace
}  // namespace wex::test
