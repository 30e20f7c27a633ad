/*
 * Checks the effect-brush helpers against fixed numbers and against the plain reference walk. It
 * covers the drag distance and the brush size it gives, and how panel settings land on a
 * Halocaster for a still or an animated frame. It also covers how a render result becomes an RGBA
 * brush or one frame of a frame stack, how the preview is painted, and how a frame-count text
 * becomes a last frame index. The brush and preview tests compare pixel for pixel with plainBrush
 * and plainPreview, so the library walk and the reference must stay in step.
 */
#include "fxbrush/fx_brush.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "plain_walk.h"

namespace wex::fxbrush {
namespace {

using testing::patternResult;
using testing::plainBrush;
using testing::plainPreview;

// Used as drag distances: infinity must reach the largest size and NaN must fall to the smallest.
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// A render of size S whose every pixel, the spare ones too, is one colour.
halo::RgbPlanes uniformResult(int32_t S, uint8_t r, uint8_t g, uint8_t b) {
    // Plane(S, S) is indexed 0 to S on each axis, so fill also sets the spare column and row that
    // the walk reads.
    halo::RgbPlanes result{Plane(S, S), Plane(S, S), Plane(S, S)};
    result.r.fill(r);
    result.g.fill(g);
    result.b.fill(b);
    return result;
}

// ---- The size drag

struct DistanceCase {
    float x1, y1, x2, y2, expected;
};

// Each expected value is the hypotenuse of the two offsets, for example (-10, 2) to (14, -5) has
// offsets 24 and 7, and sqrt(576 + 49) = 25; the order of the points must not matter.
TEST(Distance, IsTheStraightLineBetweenTwoPoints) {
    const DistanceCase cases[] = {
        {0, 0, 3, 4, 5},
        {3, 4, 0, 0, 5},
        {65.5f, 65.5f, 65.5f, 65.5f, 0},
        {106, 65.5f, 65.5f, 65.5f, 40.5f},
        {-10, 2, 14, -5, 25},
        {1, 1, 2, 2, std::sqrt(2.0f)},
    };
    for (const DistanceCase& c : cases)
        EXPECT_FLOAT_EQ(Distance(c.x1, c.y1, c.x2, c.y2), c.expected)
            << c.x1 << "," << c.y1 << " to " << c.x2 << "," << c.y2;
}

// The size is 2 * round(distance) with ties to even, then limited to the size range: 40.51 rounds
// to 41 and gives 82, 5.5 rounds to 6 and gives 12, and everything that rounds to 4 or less gives
// 8.
TEST(SizeForDrag, IsTwiceTheRoundedDistanceAtLeastEightAtMostTheLargestRender) {
    const std::pair<float, int32_t> cases[] = {
        {0, 8},  // a drag ending at the centre
        {0.4f, 8},
        {1.5f, 8},
        {3.5f, 8},
        {4.5f, 8},  // round(4.5) is 4: ties go to even
        {5.5f, 12},
        {40.5f, 80},
        {41.5f, 84},
        {40.49f, 80},
        {40.51f, 82},
        {2047.4f, 4094},
        {2048, kLargestSize},
        {2048.6f, kLargestSize},
        {1e9f, kLargestSize},
        {kInf, kLargestSize},
        {kNaN, kSmallestSize},
        {-3, kSmallestSize},
    };
    for (const auto& [distance, size] : cases)
        EXPECT_EQ(sizeForDrag(distance), size) << distance;
}

// ---- Renderer settings

EffectSettings someSettings(uint8_t noiseType) {
    // Each panel field has its own value, and green at 390 does not fit a byte, so
    // expectPanelValues would catch two fields swapped or one cut to eight bits.
    EffectSettings s;
    s.folder = "/data/fx";
    s.file = "nebula.lfs";
    s.size = 80;
    s.red = 10;
    s.green = 390;
    s.blue = 0;
    s.noiseAmount = 150;
    s.noiseType = noiseType;
    return s;
}

void expectPanelValues(const halo::Halocaster& c) {
    // Folder and file are joined into one path, and the single size sets both width and height.
    EXPECT_EQ(c.settingsPath(), std::filesystem::path("/data/fx/nebula.lfs"));
    EXPECT_EQ(c.RenderWidth, 80);
    EXPECT_EQ(c.RenderHeight, 80);
    EXPECT_EQ(c.Red, 10);
    EXPECT_EQ(c.Green, 390);
    EXPECT_EQ(c.Blue, 0);
    EXPECT_EQ(c.NoiseAmount, 150);
}

// For types 0 to 4, noise is on exactly when the type is non-zero, and a still never animates.
TEST(SetStill, PassesThePanelAndTurnsNoiseOnOnlyWithANoiseType) {
    for (uint8_t type = 0; type <= 4; ++type) {
        halo::Halocaster c;
        setStill(c, someSettings(type));
        expectPanelValues(c);
        EXPECT_EQ(c.NoiseType, type);
        EXPECT_EQ(c.NoiseOn, type > 0) << int{type};
        EXPECT_FALSE(c.Animate);
    }
}

// An animated frame always turns noise on; panel type 0 renders as type 1 and other types pass
// through. The three numbers after the settings arrive as noise speed, streak speed and frame
// index.
TEST(SetFrame, AnimatesWithNoiseAlwaysOnAndGrainForNoType) {
    const std::pair<uint8_t, uint8_t> cases[] = {{0, 1}, {1, 1}, {2, 2}, {4, 4}};
    for (const auto& [panel, rendered] : cases) {
        halo::Halocaster c;
        setFrame(c, someSettings(panel), 12.5f, 3, 17);
        expectPanelValues(c);
        EXPECT_EQ(c.NoiseType, rendered) << int{panel};
        EXPECT_TRUE(c.NoiseOn);
        EXPECT_TRUE(c.Animate);
        EXPECT_EQ(c.FrameIndex, 17);
        EXPECT_EQ(c.NoiseSpeed, 12.5f);
        EXPECT_EQ(c.StreakSpeed, 3.0f);
    }
}

// Width is an int16_t, so an oversized size is held at 32767, which Render refuses: the error is
// set and the result stays empty.
TEST(SetStill, ASizeBeyondSixteenBitsIsRefusedNotWrapped) {
    halo::Halocaster c;
    EffectSettings s = someSettings(0);
    s.size = 70000;  // 70000 - 65536 = 4464 if it wrapped
    setStill(c, s);
    EXPECT_EQ(c.RenderWidth, 32767);
    c.Render();
    EXPECT_FALSE(c.lastError().empty());
    EXPECT_TRUE(c.RenderResult().r.empty());
}

// setFrame left NoiseOn true and NoiseType at 1 for panel type 0, so setStill must reset both
// itself.
TEST(SetStill, AfterAnAnimatedFrameTurnsNoiseOffAgainForNoType) {
    halo::Halocaster c;
    setFrame(c, someSettings(0), 10, 10, 5);
    setStill(c, someSettings(0));
    EXPECT_FALSE(c.NoiseOn);
    EXPECT_EQ(c.NoiseType, 0);
}

// ---- The walk

struct AlphaCase {
    uint8_t r, g, b, alpha;
};

// Alpha is (r + g + b) / 3 in integer arithmetic, so it rounds down: 255, 0, 0 gives 85, and 0, 0,
// 2 gives 0.
TEST(BrushFromResult, AlphaIsTheTruncatedMeanOfTheThreeChannels) {
    const AlphaCase cases[] = {
        {30, 60, 91, 60},  // 181 / 3 = 60.33
        {0, 0, 2, 0},         {1, 1, 2, 1},    {0, 0, 0, 0},         {255, 255, 255, 255},
        {255, 255, 254, 254}, {255, 0, 0, 85}, {100, 101, 101, 100},
    };
    for (const AlphaCase& c : cases) {
        // A uniform result makes every reached pixel alike, so the middle pixel (1, 1) stands for
        // all of them.
        const PlaneSet brush = brushFromResult(uniformResult(2, c.r, c.g, c.b), 2);
        EXPECT_EQ(brush.r(1, 1), c.r);
        EXPECT_EQ(brush.g(1, 1), c.g);
        EXPECT_EQ(brush.b(1, 1), c.b);
        EXPECT_EQ(brush.a(1, 1), c.alpha) << int{c.r} << " " << int{c.g} << " " << int{c.b};
    }
}

// For S = 3 the walk reads rows of S + 1 pixels, so rows 0 to 2 are filled across columns 0 to 3,
// while row 3 is never reached and stays zero.
TEST(BrushFromResult, TakesEveryRowOfThePictureAndLeavesTheSpareRow) {
    const PlaneSet brush = brushFromResult(uniformResult(3, 30, 60, 91), 3);
    ASSERT_EQ(brush.r.xBound(), 3);
    ASSERT_EQ(brush.r.yBound(), 3);
    for (int32_t y = 0; y <= 3; ++y)
        for (int32_t x = 0; x <= 3; ++x) {
            const bool reached = y < 3;
            EXPECT_EQ(brush.a(x, y), reached ? 60 : 0) << x << "," << y;
            EXPECT_EQ(brush.r(x, y), reached ? 30 : 0) << x << "," << y;
        }
}

TEST(BrushFromResult, MatchesTheWalkPixelByPixel) {
    // Sizes from 0 upward, odd and even, small and large, all have to agree with the reference
    // exactly.
    for (int32_t S : {0, 1, 2, 3, 7, 16, 120, 257}) {
        const halo::RgbPlanes result = patternResult(S);
        EXPECT_EQ(brushFromResult(result, S), plainBrush(result, S)) << S;
    }
}

TEST(BrushFromResult, AShortResultLeavesWhatItLacksAtZero) {
    // A refused render size leaves an empty result; a smaller one lacks the end.
    const halo::RgbPlanes empty;
    // An empty result gives an all-zero brush of the requested size.
    EXPECT_EQ(brushFromResult(empty, 6), PlaneSet(6, 6));
    const halo::RgbPlanes small = patternResult(3);
    // With S = 6 the walk reads rows of 7, so flat index 14 lands at (0, 2) and index 15 at (1,
    // 2).
    const PlaneSet brush = brushFromResult(small, 6);
    EXPECT_EQ(brush, plainBrush(small, 6));
    // The small result's 16 pixels fill the first two rows of 7 and two more.
    EXPECT_EQ(brush.r(1, 2), small.r.data()[15]);
    EXPECT_EQ(brush.r(2, 2), 0);
}

// A stack made with count 3 has frames 0 to 3; only frame 2 is written, and in each of the four
// channels it must equal the reference brush.
TEST(StoreFrame, FillsOneFrameAndLeavesTheOthers) {
    const int32_t S = 5;
    FrameStackSet frames(S, S, 3);
    const halo::RgbPlanes result = patternResult(S);
    storeFrame(result, S, 2, frames);
    const PlaneSet expected = plainBrush(result, S);
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(frames.channel(c).framePlane(2), expected.channel(c)) << c;
        for (int32_t f : {0, 1, 3})
            EXPECT_EQ(frames.channel(c).framePlane(f), Plane(S, S)) << c << " frame " << f;
    }
}

// Frame 3 in a stack of count 2, frame -1, and a size-5 result for a size-4 stack all throw, and
// the comparison with the copy shows that nothing was written first.
TEST(StoreFrame, RefusesAFrameOrSizeTheStacksDoNotHave) {
    FrameStackSet frames(4, 4, 2);
    const FrameStackSet before = frames;
    const halo::RgbPlanes result = patternResult(4);
    EXPECT_THROW(storeFrame(result, 4, 3, frames), std::out_of_range);
    EXPECT_THROW(storeFrame(result, 4, -1, frames), std::out_of_range);
    EXPECT_THROW(storeFrame(patternResult(5), 5, 0, frames), std::out_of_range);
    EXPECT_EQ(frames, before);
}

// ---- The preview

struct PreviewCase {
    int32_t S, width, height;
};

// The cases take the brush smaller than, equal to and larger than the surface, plus a non-square
// surface and S = 0. The stride is width + 3, so a stray write into the padding at the end of a
// row would show.
TEST(PaintPreview, PaintsWhatTheWalkPaintsAndKeepsTheRest) {
    const PreviewCase cases[] = {
        {120, 131, 131}, {120, 99, 99},   {2, 131, 131}, {3, 131, 131},  // odd S: floor
        {200, 131, 131}, {131, 131, 131}, {9, 10, 7},    {0, 5, 5},
    };
    // Every pixel the walk does not reach must keep this value in both buffers.
    constexpr uint32_t kUntouched = 0xFF123456;
    for (const PreviewCase& c : cases) {
        const halo::RgbPlanes result = patternResult(c.S);
        const auto stride = static_cast<ptrdiff_t>(c.width + 3);
        std::vector<uint32_t> painted(static_cast<size_t>(stride * c.height), kUntouched);
        std::vector<uint32_t> expected = painted;
        paintPreview(result, c.S, {painted.data(), c.width, c.height, stride});
        plainPreview(result, c.S, {expected.data(), c.width, c.height, stride});
        EXPECT_EQ(painted, expected) << c.S << " on " << c.width << "x" << c.height;
    }
}

TEST(PaintPreview, CentresTheBrushOnTheRoundedMiddle) {
    // 131 / 2 = 65.5 rounds to 66 (ties to even): a brush of 2 covers 65..67
    // across (its spare column included) and rows 65 and 66.
    const halo::RgbPlanes result = uniformResult(2, 255, 255, 255);
    // Here the stride equals the width, so pixel (x, y) sits at y * 131 + x.
    std::vector<uint32_t> pixels(131 * 131, 0);
    paintPreview(result, 2, {pixels.data(), 131, 131, 131});
    std::vector<std::pair<int, int>> lit;
    for (int y = 0; y < 131; ++y)
        for (int x = 0; x < 131; ++x)
            if (pixels[static_cast<size_t>(y * 131 + x)] != 0) lit.emplace_back(x, y);
    const std::vector<std::pair<int, int>> expected = {{65, 65}, {66, 65}, {67, 65},
                                                       {65, 66}, {66, 66}, {67, 66}};
    EXPECT_EQ(lit, expected);
    // A lit pixel has its top byte at 0xFF and r, g and b at 255 in the three bytes below.
    EXPECT_EQ(pixels[65 * 131 + 65], 0xFFFFFFFFu);
}

// ---- The frame count

TEST(LeadingNumber, ReadsTheNumberATextStartsWith) {
    // Leading blanks are skipped and the longest decimal prefix is read. An exponent with no
    // digits is dropped ("1e" gives 1); hex, inf and nan read as 0; an exponent too small for a
    // double gives 0.
    const std::pair<const char*, double> cases[] = {
        {"30", 30},     {"", 0},       {"abc", 0},    {" 2.5", 2.5},   {"\t7", 7},
        {"-3", -3},     {"+4", 4},     {".5x", 0.5},  {"3.", 3},       {"12abc", 12},
        {"1.5.3", 1.5}, {"1e3", 1000}, {"1E+2", 100}, {"25e-1", 2.5},  {"1e", 1},
        {"2e-", 2},     {"-", 0},      {".", 0},      {"-.25", -0.25}, {"inf", 0},
        {"nan", 0},     {"0x10", 0},   {"1 2", 1},    {"1,5", 1},      {"1e-400", 0},
    };
    for (const auto& [text, value] : cases)
        EXPECT_DOUBLE_EQ(leadingNumber(text), value) << '"' << text << '"';
    EXPECT_EQ(leadingNumber("1e400"), std::numeric_limits<double>::infinity());
    EXPECT_EQ(leadingNumber("-1e400"), -std::numeric_limits<double>::infinity());
}

// The index is round(count - 1) with ties to even, kept within 2 to 32767: "4.5" gives round(3.5)
// = 4, "1" gives 0, which is raised to 2, and "32769" is lowered to 32767.
TEST(LastFrameIndex, IsTheRoundedCountLessOneWithinTheFrameLimits) {
    const std::pair<const char*, int32_t> cases[] = {
        {"30", 29},         {"1", 2},         {"0", 2},         {"", 2},
        {"2.5", 2},  // round(1.5)
        {"3.5", 2},  // round(2.5)
        {"4", 3},           {"4.5", 4},       {"-5", 2},        {"abc", 2},
        {"100 frames", 99}, {"32768", 32767}, {"32769", 32767}, {"1e9", 32767},
        {"1e400", 32767},   {"-1e400", 2},
    };
    for (const auto& [text, m] : cases)
        EXPECT_EQ(lastFrameIndex(text), m) << '"' << text << '"';
}

}  // namespace
}  // namespace wex::fxbrush
