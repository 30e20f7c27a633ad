// The preview canvas's handles: colour picks, centre placing, offset and
// scale, and the effects that ignore the canvas.
#include <gtest/gtest.h>

#include "timeline/preview_handles.h"

namespace wex::timeline {
namespace {

using Values = std::vector<std::pair<int, double>>;

// A 20 x 10 brush on a 100 x 50 canvas: five canvas pixels per brush pixel.
FrameStore brush() {
    FrameStore s;
    s.BrushWidth = 20;
    s.BrushHeight = 10;
    s.BrushPlanes = PlaneSet(20, 10);
    s.BrushPlanes.r(4, 2) = 255;  // pure red at canvas (20, 10)
    // Brush pixel (x, y) sits at canvas (5x, 5y), so (6, 2) is the pick at canvas (30, 10).
    s.BrushPlanes.r(6, 2) = 10;
    s.BrushPlanes.g(6, 2) = 20;
    s.BrushPlanes.b(6, 2) = 30;
    s.BrushPlanes.r(20, 10) = 99;  // the spare corner
    return s;
}

// The store is built once and shared by every call, and every pick runs on a 100 x 50 canvas.
HandleAction at(const std::string& effect, int buttons, double x, double y) {
    static const FrameStore s = brush();
    return previewHandle(effect, buttons, x, y, 100, 50, s);
}

// Each effect puts its pick in its own slots: Color key fills slots 2 to 4, Threshold only slot 0,
// and Threshold alone leaves the preview running.
TEST(PreviewHandles, ColourPicks) {
    const struct {
        const char* effect;
        double x, y;
        Values values;
        bool suppress;
    } cases[] = {
        {"Tint", 20, 10, {{0, 255}, {1, 0}, {2, 0}}, true},
        {"Color adjustment", 30, 10, {{0, 10}, {1, 20}, {2, 30}}, true},
        {"Color add", 30, 10, {{0, 10}, {1, 20}, {2, 30}}, true},
        {"Color key", 30, 10, {{2, 10}, {3, 20}, {4, 30}}, true},
        {"Threshold", 30, 10, {{0, 20}}, false},
        // The far corner rounds to the spare column and row, inside the Planes.
        {"Tint", 100, 50, {{0, 99}, {1, 0}, {2, 0}}, true},
    };
    for (const auto& k : cases) {
        const HandleAction act = at(k.effect, kLeftButton, k.x, k.y);
        EXPECT_EQ(act.sliderValues, k.values) << k.effect;
        EXPECT_EQ(act.suppressPreview, k.suppress) << k.effect;
        EXPECT_EQ(act.preview, k.suppress) << k.effect;
        EXPECT_FALSE(act.crosshair);
    }
}

TEST(PreviewHandles, PicksOffTheBrushAndWithoutAButtonDoNothing) {
    // Left of the brush, below it, right of it, and a press with no button: none of these sets a
    // value or asks for a preview.
    for (const auto& [x, y, buttons] :
         {std::tuple{-1.0, 10.0, 1}, {20.0, 51.0, 1}, {101.0, 0.0, 1}, {20.0, 10.0, 0}}) {
        const HandleAction act = at("Tint", buttons, x, y);
        EXPECT_TRUE(act.sliderValues.empty()) << x << "," << y;
        EXPECT_FALSE(act.preview);
    }
    FrameStore empty;  // a store without Planes is never read
    empty.BrushWidth = 20;
    empty.BrushHeight = 10;
    EXPECT_TRUE(previewHandle("Tint", 1, 5, 5, 100, 50, empty).sliderValues.empty());
}

TEST(PreviewHandles, CentrePlacingDrawsACrosshairWithoutPreview) {
    for (const char* effect : {"Zoom blur", "Mystic vision"}) {
        // The right button places the centre and draws a crosshair at the raw canvas point instead
        // of a preview.
        const HandleAction act = at(effect, kRightButton, 50, 25);
        EXPECT_EQ(act.sliderValues, (Values{{0, 50}, {1, 50}})) << effect;
        EXPECT_TRUE(act.suppressPreview);
        EXPECT_FALSE(act.preview);
        ASSERT_TRUE(act.crosshair);
        EXPECT_EQ(*act.crosshair, (std::pair{50.0, 25.0}));
    }
    // Centre values are canvas percentages and are not clamped: x = 150 on 100 gives 150, y = -5
    // on 50 gives -10.
    EXPECT_EQ(at("Zoom blur", kLeftButton, 150, -5).sliderValues, (Values{{0, 150}, {1, -10}}));
}

TEST(PreviewHandles, TransformOffsetsWithLeftAndScalesWithRight) {
    // Left-button offsets count from the canvas centre: (50, 25) gives 0, 0, while the right edge
    // and the top edge give 100 and -100.
    EXPECT_EQ(at("Transform", kLeftButton, 50, 25).sliderValues, (Values{{0, 0}, {1, 0}}));
    EXPECT_EQ(at("Transform", kLeftButton, 100, 0).sliderValues, (Values{{0, 100}, {1, -100}}));
    EXPECT_EQ(at("Transform", kRightButton, 100, 25).sliderValues, (Values{{2, 200}}));
    // Button value 4 is neither handle: no values are set, yet the preview still runs.
    const HandleAction middle = at("Transform", 4, 100, 25);
    EXPECT_TRUE(middle.sliderValues.empty());
    EXPECT_TRUE(middle.preview);
}

TEST(PreviewHandles, OtherEffectsIgnoreTheCanvas) {
    // An empty effect name is treated like any effect without a handle.
    for (const char* effect : {"Negative", "Simple blur", ""}) {
        const HandleAction act = at(effect, kLeftButton, 20, 10);
        EXPECT_TRUE(act.sliderValues.empty());
        EXPECT_FALSE(act.preview);
        EXPECT_FALSE(act.crosshair);
    }
}

}  // namespace
}  // namespace wex::timeline
