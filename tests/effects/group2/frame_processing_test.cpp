// The effects of the later groups as the editor runs them: through
// ProccessFrame, on a generated animated brush, in a preview and in a render
// run with both render flags raised.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "effects/process_frame.h"
#include "fixtures.h"

namespace wex {
namespace {

using test::planesEqual;
using test::TestHost;

// Sizes of the demo brush; DemoFrames also sets how many entries render returns, and the key test
// expects every one of them to get new alpha.
constexpr int32_t DemoW = 48, DemoH = 36, DemoFrames = 30;

// A warm disc with a dark rim crossing a green (left) and blue (right)
// backdrop, with some texture; the top rows fade to transparent.
FrameStore demoBrush() {
    FrameStore s;
    s.BrushWidth = DemoW;
    s.BrushHeight = DemoH;
    s.FrameCount = DemoFrames;
    // Sizes here are inclusive bounds, as with Plane(9, 6) in demoHost, whose loops run to 9 and
    // 6; the frame bound DemoFrames - 1 thus holds frames 0 to 29.
    s.SourceFrames = FrameStackSet(DemoW, DemoH, DemoFrames - 1);
    s.DestFrames = FrameStackSet(DemoW, DemoH, DemoFrames - 1);
    for (int32_t f = 0; f < DemoFrames; ++f)
        for (int32_t y = 0; y < DemoH; ++y)
            for (int32_t x = 0; x < DemoW; ++x) {
                // A fixed hash of x, y and f taken modulo 41, minus 20, gives texture from -20 to
                // 20 that differs between frames; for x = 1, y = 0, f = 0: 7919 % 41 = 6, so -14.
                const int32_t texture = int32_t((x * 7919u + y * 104729u + f * 31u) % 41u) - 20;
                int32_t rgb[3] = {20, 200, 40};
                // Columns from 24 on become blue (G 40, B 210), and the left half keeps the green
                // 200.
                if (x >= DemoW / 2) rgb[1] = 40, rgb[2] = 210;
                // The disc centre starts at (6, 20) and moves 1.2 pixels right per frame, reaching
                // x = 40.8 at frame 29, so every frame differs; d < 9 is the warm disc and 9 to 11
                // is the dark rim.
                const double d = std::hypot(x - (6 + f * 1.2), y - 20.0);
                if (d < 9) rgb[0] = 220, rgb[1] = 150, rgb[2] = 120;
                if (d >= 9 && d < 11) rgb[0] = rgb[1] = rgb[2] = 8;
                // The clamp keeps the textured value a byte: rim 8 plus texture -14 gives 0, not a
                // wrapped 250.
                for (int c = 0; c < 3; ++c)
                    s.SourceFrames.channel(c)(x, y, f) =
                        uint8_t(std::clamp(rgb[c] + texture, 0, 255));
                // Rows 0 to 2 are transparent, rows 3 to 5 half transparent and the rest opaque,
                // so effects that keep or write alpha meet more than one alpha value.
                s.SourceFrames.a(x, y, f) = y < 3 ? 0 : (y < 6 ? 128 : 255);
            }
    // The working planes only get their size here; the tests read both back after each
    // ProccessFrame call.
    s.BrushPlanes = PlaneSet(DemoW, DemoH);
    s.ResultPlanes = s.BrushPlanes;
    return s;
}

// The host reports the demo brush size, and a 9 by 6 paper whose bump map follows a fixed formula:
// (1, 1) gives (37 + 91) % 256 = 128.
TestHost demoHost() {
    TestHost host;
    host.brushW = DemoW;
    host.brushH = DemoH;
    host.paperW = 9;
    host.paperH = 6;
    host.bumpMap = Plane(9, 6);
    for (int32_t y = 0; y <= 6; ++y)
        for (int32_t x = 0; x <= 9; ++x)
            host.bumpMap(x, y) = uint8_t((x * 37 + y * 91) % 256);
    return host;
}

// The brush planes and the result planes as the store holds them once a call returns; the render
// tests compare entries of different frames with each other.
struct Processed {
    PlaneSet source;
    PlaneSet result;
};

Processed process(FrameStore& store, EffectState& state, const std::string& name,
                  const Slots& slots, int32_t frame) {
    // CurrentFrame chooses which source frame the call works on.
    store.CurrentFrame = frame;
    // Every test reaches its effect by name through this call, with four spaces before the name.
    ProccessFrame(store, state, "    " + name, slots, nullptr);
    return {store.BrushPlanes, store.ResultPlanes};
}

// Every frame with both render flags raised, as a render run calls it.
std::vector<Processed> render(FrameStore& store, EffectState& state, const std::string& name,
                              const Slots& slots) {
    std::vector<Processed> frames;
    // Both flags stay raised for the whole run and are lowered afterwards, so a later call on the
    // same state is a preview again; the snowfall and Perlin tests rely on this when they preview
    // and render on one state, or render twice.
    state.flags = {255, 255};
    for (int32_t f = 0; f < store.FrameCount; ++f)
        frames.push_back(process(store, state, name, slots, f));
    state.flags = {0, 0};
    return frames;
}

// Only R, G and B are compared; the tests check alpha on its own.
bool colorsEqual(const PlaneSet& a, const PlaneSet& b) {
    return a.r == b.r && a.g == b.g && a.b == b.b;
}

// Each effect at the defaults its sliders start with.
struct EffectCase {
    const char* name;
    Slots defaults;
    // Whether at least one render frame ends with colours different from its source.
    bool changesColorsInARender;
    // Whether the effect may change alpha; for every other effect alpha must stay the source's.
    bool writesAlpha;
};

// The slot values each effect starts with; Transform at these values must leave the picture as it
// is.
const EffectCase LaterGroups[] = {
    {"Sharpen", {255}, true, false},
    {"Unsharp mask", {255}, true, false},
    {"Digital photo enhance", {255, 255}, true, false},
    {"Grey emboss", {255}, true, false},
    {"Color emboss", {255}, true, false},
    {"Edge detect", {255}, true, false},
    {"Sobel edge detect", {}, true, false},
    {"Maximize", {}, true, false},
    {"Median", {}, true, false},
    {"Minimize", {}, true, false},
    {"MaxMin", {}, true, false},
    {"MinMax", {}, true, false},
    {"Value noise", {255}, true, false},
    {"Color noise", {255}, true, false},
    {"Jitter", {100}, true, false},
    {"Film grain", {15, 20, 64, 18}, true, false},
    {"Transform", {0, 0, 100, 0}, false, true},  // the identity at its defaults
    {"Globe", {}, true, true},
    {"Mosaic", {8}, true, false},
    {"Mirrage", {}, true, false},
    {"Slate", {}, true, false},
    {"Deinterlace", {}, true, false},
    {"Reduce flicker", {}, true, false},
    {"Video lines", {}, true, false},
    {"Apply current paper", {20}, true, false},
    {"Wet paint", {20}, true, false},
    {"Greenscreen", {64, 80, 32}, false, true},
    {"Bluescreen", {64, 80, 32}, false, true},
    {"Color key", {64, 80, 0, 0, 0}, false, true},
    {"Perlin noise", {4, 2, 10, 0}, true, false},
    {"Snowfall", {100, 10, -10, 10, 8}, true, false},
};

// A preview of frame 0 must change the colours of every effect except Transform, and a render must
// change colours and alpha exactly as the case's flags say.
TEST(FrameProcessing, EveryEffectOfTheLaterGroupsPreviewsAndRendersTheDemoBrush) {
    for (const EffectCase& e : LaterGroups) {
        FrameStore store = demoBrush();
        TestHost host = demoHost();
        EffectState state;
        state.host = &host;
        const Processed preview = process(store, state, e.name, e.defaults, 0);
        // Transform is the only case whose preview colours must match the source, and the alpha
        // check exempts it too.
        const bool identity = std::string(e.name) == "Transform";
        EXPECT_EQ(colorsEqual(preview.result, preview.source), identity) << e.name;

        bool colorsChanged = false, alphaChanged = false;
        for (const Processed& p : render(store, state, e.name, e.defaults)) {
            // The flags are ORed over all frames, so one differing frame is enough to count.
            colorsChanged = colorsChanged || !colorsEqual(p.result, p.source);
            alphaChanged = alphaChanged || !(p.result.a == p.source.a);
        }
        EXPECT_EQ(colorsChanged, e.changesColorsInARender) << e.name;
        EXPECT_EQ(alphaChanged, e.writesAlpha && !identity) << e.name;
    }
}

// Every effect runs on brushes with bounds down to 0 by 0, with the host reporting the same size.
TEST(FrameProcessing, TheSmallestBrushesStayInsideTheirPlanes) {
    // Bounds are checked in debug builds; alpha stays the source's unless the
    // effect keys or moves pixels.
    for (auto [W, H] : {std::pair{0, 0}, {1, 1}, {1, 4}, {3, 1}, {2, 2}}) {
        for (const EffectCase& e : LaterGroups) {
            FrameStore store;
            store.BrushWidth = W;
            store.BrushHeight = H;
            store.BrushPlanes = test::randomPlanes(W, H, 99);
            TestHost host = demoHost();
            host.brushW = W;
            host.brushH = H;
            EffectState state;
            state.host = &host;
            const Processed p = process(store, state, e.name, e.defaults, 0);
            // Only effects that neither key nor move pixels have their alpha checked.
            if (!e.writesAlpha) {
                EXPECT_TRUE(planesEqual(p.result.a, p.source.a)) << e.name;
            }
            // The result keeps the bounds of the brush it was given.
            EXPECT_EQ(p.result.r.xBound(), W);
        }
    }
}

// Each key effect over a whole render must leave R, G and B as the source has them and give every
// one of the 30 frames new alpha.
TEST(FrameProcessing, KeyEffectsInARenderChangeOnlyAlpha) {
    for (const char* name : {"Greenscreen", "Bluescreen", "Color key"}) {
        FrameStore store = demoBrush();
        EffectState state;
        const Slots slots{64, 80, 32, 0, 0};
        int32_t framesWithNewAlpha = 0;
        for (const Processed& p : render(store, state, name, slots)) {
            EXPECT_TRUE(colorsEqual(p.result, p.source)) << name;
            // The bool adds 0 or 1, counting frames whose alpha changed.
            framesWithNewAlpha += !(p.result.a == p.source.a);
        }
        EXPECT_EQ(framesWithNewAlpha, DemoFrames) << name;
    }
}

// The pixels a snowfall frame brightened.
std::vector<bool> snowOn(const Processed& p) {
    // One entry per value in the red plane's data, the spare column and row included.
    std::vector<bool> on(p.result.r.size());
    for (size_t i = 0; i < on.size(); ++i)
        on[i] = p.result.r.data()[i] != p.source.r.data()[i];
    return on;
}

// A preview makes the flake set, and the render must move those same flakes on rather than make
// new ones.
TEST(FrameProcessing, SnowfallRenderCarriesThePreviewsFlakesOnFrameByFrame) {
    FrameStore store = demoBrush();
    EffectState state;
    const Slots slots{100, 10, -10, 10, 8};
    process(store, state, "Snowfall", slots, 0);
    // A copy taken before the render moves the flakes, to compare them with afterwards.
    const std::vector<SnowFlake> previewed = state.family.noise.SnowFlakes;
    ASSERT_EQ(previewed.size(), 100u);

    const std::vector<Processed> frames = render(store, state, "Snowfall", slots);
    // Each frame's snow pattern must differ from the next one's, so the flakes move from frame to
    // frame.
    for (int32_t f = 0; f + 1 < DemoFrames; ++f)
        EXPECT_NE(snowOn(frames[f]), snowOn(frames[f + 1])) << f;
    // The same flakes, moved on: none was made anew by the render.
    ASSERT_EQ(state.family.noise.SnowFlakes.size(), previewed.size());
    for (size_t i = 0; i < previewed.size(); ++i) {
        EXPECT_EQ(state.family.noise.SnowFlakes[i].depth, previewed[i].depth);
        EXPECT_EQ(state.family.noise.SnowFlakes[i].vy, previewed[i].vy);
    }
    // The first flake's y has changed, so the render moved the flakes and did not just keep them.
    EXPECT_NE(state.family.noise.SnowFlakes[0].y, previewed[0].y);
}

// A render on a state that no preview has filled must leave every frame as its source.
TEST(FrameProcessing, SnowfallRenderWithoutAPreviewLeavesTheSource) {
    FrameStore store = demoBrush();
    EffectState state;
    for (const Processed& p : render(store, state, "Snowfall", Slots{100, 10, -10, 10, 8}))
        EXPECT_TRUE(planesEqual(p.result, p.source));
}

// Both renders share one state; render lowers the flags again between them.
TEST(FrameProcessing, PerlinNoiseMovesWithTheFrameOnlyWhenItHasSpeed) {
    FrameStore store = demoBrush();
    EffectState state;
    // With the third slot at 0 every frame's result must equal frame 0's, and with 10 the red
    // plane must differ from each frame to the next.
    const std::vector<Processed> still = render(store, state, "Perlin noise", Slots{4, 2, 0, 0});
    const std::vector<Processed> moving = render(store, state, "Perlin noise", Slots{4, 2, 10, 0});
    for (int32_t f = 1; f < DemoFrames; ++f) {
        EXPECT_TRUE(planesEqual(still[f].result, still[0].result)) << f;
        EXPECT_FALSE(moving[f].result.r == moving[f - 1].result.r) << f;
    }
}

// The source frames are made identical, so a result that differed between frames would have to
// come from the frame number or from state carried between calls.
TEST(FrameProcessing, WetPaintDripsEqualFramesAlike) {
    FrameStore store = demoBrush();
    for (int c = 0; c < 4; ++c)  // every frame a copy of frame 0
        for (int32_t f = 1; f < DemoFrames; ++f)
            store.SourceFrames.channel(c).setFrame(f, store.SourceFrames.channel(c).framePlane(0));
    EffectState state;
    const std::vector<Processed> frames = render(store, state, "Wet paint", Slots{40});
    // A slot of 40 must visibly change the colours, or the equality below would prove nothing.
    EXPECT_FALSE(colorsEqual(frames[0].result, frames[0].source));
    for (int32_t f = 1; f < DemoFrames; ++f)
        EXPECT_TRUE(planesEqual(frames[f].result, frames[0].result)) << f;
}

// The slot values each effect of the catalogue is tried with: the slider
// defaults, except where those leave the picture as it is.
struct CatalogueEntry {
    const char* name;
    Slots slots;
};

// Its length must equal the size of effectTable; where the slider defaults leave the picture as it
// is, other values are used (Transform takes 20, 10, 80, 30 here).
const CatalogueEntry Catalogue[] = {
    {"Color adjustment", {300, 200, 100}},
    {"Color add", {40, -30, 10}},
    {"Value adjustment", {120, 90, 130, 110}},
    {"Threshold", {128}},
    {"Saturation", {100}},
    {"Hue / Sat / Value", {60, 150, 300}},
    {"Tint", {255, 128, 64}},
    {"Map to gradient", {0}},
    {"Negative", {}},
    {"Invert value", {}},
    {"Swap channels", {}},
    {"Roll channels", {}},
    {"8 bit ordered dither", {}},
    {"8 bit random dither", {}},
    {"1 bit ordered dither", {}},
    {"1 bit random dither", {}},
    {"Power curve", {30}},
    {"Posterize", {4}},
    {"Simple blur", {255}},
    {"Gaussian blur", {8, 255}},
    {"Light diffusion", {8, 255}},
    {"Motion blur", {30, 10}},
    {"Zoom blur", {50, 50, 20, 50}},
    {"Mystic vision", {50, 50, 20, 50}},
    {"Blur key", {}},
    {"Sharpen", {255}},
    {"Unsharp mask", {255}},
    {"Digital photo enhance", {255, 255}},
    {"Grey emboss", {255}},
    {"Color emboss", {255}},
    {"Edge detect", {255}},
    {"Sobel edge detect", {}},
    {"Maximize", {}},
    {"Median", {}},
    {"Minimize", {}},
    {"MaxMin", {}},
    {"MinMax", {}},
    {"Value noise", {255}},
    {"Color noise", {255}},
    {"Jitter", {100}},
    {"Film grain", {15, 20, 64, 18}},
    {"Transform", {20, 10, 80, 30}},
    {"Globe", {}},
    {"Mosaic", {8}},
    {"Mirrage", {}},
    {"Slate", {}},
    {"Deinterlace", {}},
    {"Reduce flicker", {}},
    {"Video lines", {}},
    {"Apply current paper", {128}},
    {"Wet paint", {20}},
    {"Greenscreen", {64, 80, 32}},
    {"Bluescreen", {64, 80, 32}},
    {"Color key", {64, 80, 0, 0, 0}},
    {"Perlin noise", {4, 2, 10, 0}},
    {"Snowfall", {100, 10, -10, 10, 8}},
};

// Every entry, run at frame 5, must change the frame and give a result unlike every earlier
// entry's, so no two names end up running the same code with these slots.
TEST(FrameProcessing, EveryEffectOfTheCatalogueReachesItsOwnCode) {
    // Guards against the catalogue falling out of step with the effect table's size.
    ASSERT_EQ(std::size(Catalogue), effectTable().size());
    std::vector<PlaneSet> results;
    for (const CatalogueEntry& e : Catalogue) {
        FrameStore store = demoBrush();
        TestHost host = demoHost();
        EffectState state;
        state.host = &host;
        // Frame 5 rather than 0, so effects that use the frame number see a value other than zero.
        const Processed p = process(store, state, e.name, e.slots, 5);
        EXPECT_FALSE(planesEqual(p.result, p.source)) << e.name << " leaves the frame unchanged";
        for (size_t i = 0; i < results.size(); ++i)
            EXPECT_FALSE(planesEqual(p.result, results[i]))
                << e.name << " gives the result of " << Catalogue[i].name;
        results.push_back(p.result);
    }
}

}  // namespace
}  // namespace wex
