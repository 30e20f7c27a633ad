/*
 * Checks the frame-processing layer: the caption text, copying the current frame into the brush,
 * dispatch of catalogue entries, and the mix between effect output and source. storeWithFrames
 * builds a FrameStore whose source frames hold seeded random bytes and whose brush planes are
 * filled with 100 + channel. Any brush byte that was not copied is then easy to tell apart.
 */
#include "effects/process_frame.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace wex {
namespace {

FrameStore storeWithFrames(int32_t w, int32_t h, int32_t frames) {
    FrameStore s;
    s.BrushWidth = w;
    s.BrushHeight = h;
    s.BrushPlanes = PlaneSet(w, h);
    s.ResultPlanes = PlaneSet(w, h);
    s.FrameCount = frames;
    // Source frames receive random bytes from seed 11; destination frames are left as constructed.
    s.SourceFrames = FrameStackSet(w, h, frames - 1);
    s.DestFrames = FrameStackSet(w, h, frames - 1);
    std::mt19937 rng(11);
    for (int c = 0; c < 4; ++c) {
        FrameStack& f = s.SourceFrames.channel(c);
        for (size_t i = 0; i < f.size(); ++i)
            f.data()[i] = uint8_t(rng());
        s.BrushPlanes.channel(c).fill(uint8_t(100 + c));
    }
    return s;
}

TEST(ProcessFrame, CaptionTexts) {
    // The index is shown one-based, and each number carries a leading space that a minus sign
    // takes over, so index -2 appears as "frame-1".
    EXPECT_EQ(frameCaption(0, 30), "Brush timeline editor  (frame 1 of  30 total)");
    EXPECT_EQ(frameCaption(29, 30), "Brush timeline editor  (frame 30 of  30 total)");
    EXPECT_EQ(frameCaption(0, 0), "Brush timeline editor  (frame 1 of  0 total)");
    EXPECT_EQ(frameCaption(-2, 0), "Brush timeline editor  (frame-1 of  0 total)");
}

TEST(ProcessFrame, DefineSourceCopiesTheFrameButNotTheSpareColumnAndRow) {
    FrameStore s = storeWithFrames(5, 4, 3);
    // Frame 2 is the last of three, the upper end of the valid range.
    s.CurrentFrame = 2;
    DefineSource(s);
    for (int c = 0; c < 4; ++c)
        for (int32_t y = 0; y <= 4; ++y)
            for (int32_t x = 0; x <= 5; ++x) {
                // Inside the 5 x 4 frame the brush must equal frame 2; the spare column and row
                // keep the 100 + c fill.
                const uint8_t want =
                    (x < 5 && y < 4) ? s.SourceFrames.channel(c)(x, y, 2) : uint8_t(100 + c);
                ASSERT_EQ(s.BrushPlanes.channel(c)(x, y), want) << c << " " << x << " " << y;
            }
}

TEST(ProcessFrame, DefineSourceLeavesTheStillBrushWithoutAFrame) {
    // -1 lies below the first frame and 3 past the last of three; FrameCount 0 below covers the
    // empty store.
    for (int32_t current : {-1, 3}) {
        FrameStore s = storeWithFrames(5, 4, 3);
        s.CurrentFrame = current;
        const PlaneSet before = s.BrushPlanes;
        DefineSource(s);
        EXPECT_EQ(s.BrushPlanes, before) << current;
    }
    FrameStore none = storeWithFrames(5, 4, 1);
    none.FrameCount = 0;
    const PlaneSet before = none.BrushPlanes;
    DefineSource(none);
    EXPECT_EQ(none.BrushPlanes, before);
}

TEST(ProcessFrame, GroupHeaderLeavesTheSourceAndStillSetsTheCaption) {
    FrameStore s = storeWithFrames(6, 3, 2);
    s.CurrentFrame = 1;
    // Red of the result is set to 7 first, so equality with the brush shows the result was
    // overwritten with a copy.
    s.ResultPlanes.r.fill(7);
    EffectState state;
    std::string caption;
    // Group headers, an empty entry and an unknown name all take the same path. The result becomes
    // the brush unchanged, and the caption still reports frame 2 of 2 from CurrentFrame 1.
    for (const char* entry : {"Blur", "Adjust", "", "    No such effect"}) {
        ProccessFrame(s, state, entry, Slots{}, [&](const std::string& c) { caption = c; });
        EXPECT_EQ(s.ResultPlanes, s.BrushPlanes) << entry;
        EXPECT_EQ(caption, "Brush timeline editor  (frame 2 of  2 total)");
    }
}

TEST(ProcessFrame, MixWithSourceEnds) {
    PlaneSet src(3, 2), dst(3, 2);
    std::mt19937 rng(5);
    for (int c = 0; c < 4; ++c)
        for (size_t i = 0; i < src.r.size(); ++i) {
            src.channel(c).data()[i] = uint8_t(rng());
            dst.channel(c).data()[i] = uint8_t(rng());
        }
    const PlaneSet result = dst;
    PlaneSet d = dst;
    // An amount of 255 must keep the effect output, and 0 must restore the source colour.
    EffectFrame keep{src, d, 3, 2, 255};
    MixWithSource(keep, 255);
    EXPECT_EQ(d, result);
    EffectFrame restore{src, d, 3, 2, 255};
    MixWithSource(restore, 0);
    EXPECT_EQ(d.r, src.r);
    EXPECT_EQ(d.g, src.g);
    EXPECT_EQ(d.b, src.b);
    EXPECT_EQ(d.a, result.a);  // alpha untouched
}

TEST(ProcessFrame, MixWithSourceRoundsHalfwayToEven) {
    // A 0 x 0 PlaneSet still holds pixel (0, 0), which the mix must write.
    PlaneSet src(0, 0), dst(0, 0);
    src.r(0, 0) = 1;  // u * 1 + t * 0 with amount 127.5 -> t = 0.5: 0.5 rounds to 0
    src.g(0, 0) = 3;  // 1.5 -> 2
    EffectFrame f{src, dst, 0, 0, 255};
    MixWithSource(f, 127.5f);
    EXPECT_EQ(dst.r(0, 0), 0);
    EXPECT_EQ(dst.g(0, 0), 2);
}

TEST(ProcessFrame, MixWithSourceGivesTheSameBytesOnSmallAndLargeFrames) {
    std::mt19937 rng(9);
    for (int32_t side : {20, 300}) {  // the large frame takes the table path
        PlaneSet src(side, side), dst(side, side);
        for (int c = 0; c < 4; ++c)
            for (size_t i = 0; i < src.r.size(); ++i) {
                src.channel(c).data()[i] = uint8_t(rng());
                dst.channel(c).data()[i] = uint8_t(rng());
            }
        // 37 again: a table kept from an earlier call must be the one of its amount.
        for (float amount : {37.0f, 200.5f, 254.0f, 37.0f}) {
            PlaneSet d = dst;
            EffectFrame f{src, d, side, side, 255};
            MixWithSource(f, amount);
            // The expected byte is u*src + t*dst with t = amount/255, worked in double from the
            // float weights and rounded half to even.
            const float t = amount / 255.0f, u = 1.0f - t;
            for (int c = 0; c < 3; ++c)
                for (size_t i = 0; i < d.r.size(); ++i) {
                    const double v =
                        double(u) * src.channel(c).data()[i] + double(t) * dst.channel(c).data()[i];
                    ASSERT_EQ(d.channel(c).data()[i], uint8_t(std::nearbyint(v)))
                        << side << " " << amount << " " << c << " " << i;
                }
        }
    }
}

TEST(ProcessFrame, EveryEffectOfTheCatalogueIsDispatched) {
    const char* names[] = {"Color adjustment",
                           "Color add",
                           "Value adjustment",
                           "Threshold",
                           "Saturation",
                           "Hue / Sat / Value",
                           "Tint",
                           "Map to gradient",
                           "Negative",
                           "Invert value",
                           "Swap channels",
                           "Roll channels",
                           "8 bit ordered dither",
                           "8 bit random dither",
                           "1 bit ordered dither",
                           "1 bit random dither",
                           "Power curve",
                           "Posterize",
                           "Simple blur",
                           "Gaussian blur",
                           "Light diffusion",
                           "Motion blur",
                           "Zoom blur",
                           "Mystic vision",
                           "Blur key",
                           "Sharpen",
                           "Unsharp mask",
                           "Digital photo enhance",
                           "Grey emboss",
                           "Color emboss",
                           "Edge detect",
                           "Sobel edge detect",
                           "Maximize",
                           "Median",
                           "Minimize",
                           "MaxMin",
                           "MinMax",
                           "Value noise",
                           "Color noise",
                           "Jitter",
                           "Film grain",
                           "Transform",
                           "Globe",
                           "Mosaic",
                           "Mirrage",
                           "Slate",
                           "Deinterlace",
                           "Reduce flicker",
                           "Video lines",
                           "Apply current paper",
                           "Wet paint",
                           "Greenscreen",
                           "Bluescreen",
                           "Color key",
                           "Perlin noise",
                           "Snowfall"};
    // Every name must be present and the table's size must equal the list's length, so the
    // catalogue holds no other entries and each key matches exactly, case and spacing included.
    for (const char* n : names)
        EXPECT_TRUE(effectTable().count(n)) << n;
    EXPECT_EQ(effectTable().size(), std::size(names));
}

}  // namespace
}  // namespace wex
