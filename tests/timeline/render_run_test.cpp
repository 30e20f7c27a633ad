// The render run's bookkeeping against the host model: labels, bar
// fractions, the frames kept, the hand-off and its call order, Stop, the
// render flags; the bar painter; the brush exchange on the store.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "automation/recording_host.h"
#include "frames_fixture.h"
#include "host/model/host_model.h"
#include "timeline/editor.h"
#include "timeline/render_run.h"

namespace wex::timeline {
namespace {

// The store's brush size in every run test; only the host brush may be given another size.
constexpr int32_t kW = 16, kH = 8;

using testing::framesOf;

class RenderRunTest : public ::testing::Test {
  protected:
    // Builds a count-frame store and a host brush of hostW x hostH, and points every hook at the
    // fixture's recorders. DestFrames is given count - 1, the last frame index, and a count of 0
    // leaves both frame sets default-built.
    void useFrames(int32_t count, int32_t hostW = kW, int32_t hostH = kH) {
        FrameStore& s = editor.store;
        s.BrushWidth = kW;
        s.BrushHeight = kH;
        s.FrameCount = count;
        s.CurrentFrame = 0;
        s.BrushPlanes = PlaneSet(kW, kH);
        s.ResultPlanes = PlaneSet(kW, kH);
        s.SourceFrames = count > 0 ? framesOf(kW, kH, count, 0) : FrameStackSet();
        s.DestFrames = count > 0 ? FrameStackSet(kW, kH, count - 1) : FrameStackSet();
        model.setBrush(PlaneSet(hostW, hostH));
        hooks.setLabel = [this](const std::string& text) { labels.push_back(text); };
        // The stop test: calls 1 to stopAfterEvents return true and the next one false, so
        // stopAfterEvents = 6 lets six calls through.
        hooks.letEventsRun = [this] { return ++eventRuns <= stopAfterEvents; };
        hooks.setCaption = [this](const std::string& text) { caption = text; };
        // Every processed frame is painted unless a test asks for a pace.
        hooks.paintInterval = std::chrono::milliseconds(0);
        hooks.showThumb = [this] {
            // Records the two render flags ANDed together, so the 255 the tests expect shows both
            // were raised while the frame was painted.
            flagsSeen.push_back(editor.effects.flags.KeyRenderFlag &
                                editor.effects.flags.SnowRenderFlag);
            paintedFrames.push_back(editor.store.CurrentFrame);
        };
        hooks.displayBar = [this](float f) { fractions.push_back(f); };
        hooks.repaintStrips = [this] { ++stripRepaints; };
    }
    RenderEnd run(const std::string& entry = "    Negative") {
        // Clears the recorded calls so each run's calls are checked on their own.
        host.clear();
        RenderSettings settings{entry, {}, false};
        return DoRender(host, editor.store, editor.effects, FloatPlane(), settings, hooks);
    }

    // model has to come before host and editor, which are built from it, so the order of these
    // members matters.
    host::HostModel model;
    RecordingHost host{model};
    Editor editor{host};
    RenderHooks hooks;
    std::vector<std::string> labels;
    std::vector<float> fractions;
    std::vector<int> flagsSeen;
    std::vector<int32_t> paintedFrames;
    std::string caption;
    int eventRuns = 0;
    // Large enough that no run reaches it: by default Stop is never pressed.
    int stopAfterEvents = 1 << 30;
    int stripRepaints = 0;
};

TEST_F(RenderRunTest, ThirtyFramesLabelBarAndHandOffInOrder) {
    useFrames(30);
    EXPECT_EQ(run(), RenderEnd::HandedOver);
    ASSERT_EQ(labels.size(), 30u);
    // Labels count from 0 and name the range 0 through FrameCount - 1.
    EXPECT_EQ(labels.front(), "0 of 0 through 29");
    EXPECT_EQ(labels[4], "4 of 0 through 29");
    EXPECT_EQ(labels.back(), "29 of 0 through 29");
    ASSERT_EQ(fractions.size(), 30u);
    // Fraction f / 29, so the bar is full exactly at the last frame.
    for (int f = 0; f < 30; ++f)
        EXPECT_FLOAT_EQ(fractions[f], static_cast<float>(f) / 29.0f);
    EXPECT_EQ(caption, "Brush timeline editor  (frame 30 of  30 total)");
    // Hand-off order: the two size queries, a new animated brush, its four channels, then one
    // refresh; a host brush of the right size needs no empty brush first.
    EXPECT_EQ(host.names(),
              QStringList({"Wex_GetBrushWidth", "Wex_GetBrushHeight", "Wex_CreateNewAnBr",
                           "Wex_SeAnimtBrush_R", "Wex_SeAnimtBrush_G", "Wex_SeAnimtBrush_B",
                           "Wex_SeAnimtBrush_A", "Wex_Refresh_BrushDisplays"}));
    // The argument is the last frame index, 29, not the frame count.
    EXPECT_TRUE(host.calls().contains("Wex_CreateNewAnBr(29)"))
        << host.calls().join("\n").toStdString();
    // Every frame was negated into DestFrames, and that is what the host holds.
    const FrameStore& s = editor.store;
    EXPECT_EQ(s.DestFrames.r(3, 2, 17), 255 - s.SourceFrames.r(3, 2, 17));
    EXPECT_EQ(s.DestFrames.a(3, 2, 17), s.SourceFrames.a(3, 2, 17));
    EXPECT_TRUE(model.animBrush() == s.DestFrames);
    EXPECT_EQ(s.CurrentFrame, 29);
    // The flags are up for every painted frame and back at 0 once the run ends.
    EXPECT_EQ(flagsSeen, std::vector<int>(30, 255));
    EXPECT_EQ(editor.effects.flags.KeyRenderFlag, 0);
    EXPECT_EQ(editor.effects.flags.SnowRenderFlag, 0);
    EXPECT_EQ(stripRepaints, 1);
}

TEST_F(RenderRunTest, RunsOfTwoFramesOrNoneStayInTheEditor) {
    // Two frames or fewer never reach the host, yet every frame still gets its label and its
    // negative.
    for (const int32_t count : {2, 1, 0}) {
        useFrames(count);
        labels.clear();
        EXPECT_EQ(run(), RenderEnd::Kept) << count;
        EXPECT_EQ(labels.size(), static_cast<size_t>(count));
        EXPECT_TRUE(host.calls().isEmpty()) << host.calls().join("\n").toStdString();
        for (int32_t f = 0; f < count; ++f)
            EXPECT_EQ(editor.store.DestFrames.g(5, 5, f),
                      255 - editor.store.SourceFrames.g(5, 5, f));
        EXPECT_EQ(editor.effects.flags.KeyRenderFlag, 0);
    }
}

TEST_F(RenderRunTest, StopDuringFrameFiveKeepsFramesZeroToFive) {
    useFrames(30);
    stopAfterEvents = 6;  // the stop test of frame 6 finds the window closed
    EXPECT_EQ(run(), RenderEnd::Stopped);
    // Seven labels, for frames 0 to 6: frame 6 is labelled before its stop test and is never
    // written.
    EXPECT_EQ(labels.size(), 7u);
    EXPECT_EQ(labels.back(), "6 of 0 through 29");
    const FrameStore& s = editor.store;
    // Only frames 0 to 5 were negated; later frames stay as DestFrames was built, at 0.
    for (int32_t f = 0; f < 30; ++f)
        EXPECT_EQ(s.DestFrames.b(1, 1, f), f <= 5 ? 255 - s.SourceFrames.b(1, 1, f) : 0) << f;
    // CurrentFrame stays on the last frame written.
    EXPECT_EQ(s.CurrentFrame, 5);
    // A stopped run hands nothing to the host, but the strips are still repainted once.
    EXPECT_TRUE(host.calls().isEmpty());
    EXPECT_EQ(editor.effects.flags.KeyRenderFlag, 0);
    EXPECT_EQ(editor.effects.flags.SnowRenderFlag, 0);
    EXPECT_EQ(stripRepaints, 1);
}

TEST_F(RenderRunTest, AHostBrushOfAnotherSizeIsReplacedByAnEmptyOneFirst) {
    // A host brush one column wider than the store's: right after the two size queries the run
    // asks for an empty kW x kH brush.
    useFrames(3, kW + 1, kH);
    EXPECT_EQ(run(), RenderEnd::HandedOver);
    ASSERT_GE(host.calls().size(), 4);
    EXPECT_EQ(host.calls()[2], QString("Wex_CreateEmptyBrush(%1, %2)").arg(kW).arg(kH));
    EXPECT_EQ(host.names()[3], "Wex_CreateNewAnBr");
    EXPECT_EQ(model.brush().r.xBound(), kW);
}

TEST_F(RenderRunTest, AGroupHeaderCopiesTheSourceFrames) {
    useFrames(4);
    EXPECT_EQ(run("Adjust"), RenderEnd::HandedOver);
    const FrameStore& s = editor.store;
    // A group header renders nothing: DestFrames becomes a straight copy, with the spare column
    // and row at 0.
    for (int c = 0; c < 4; ++c)
        for (int32_t f = 0; f < 4; ++f)
            for (int32_t y = 0; y <= kH; ++y)
                for (int32_t x = 0; x <= kW; ++x)
                    ASSERT_EQ(s.DestFrames.channel(c)(x, y, f),
                              x < kW && y < kH ? s.SourceFrames.channel(c)(x, y, f) : 0);
}

TEST_F(RenderRunTest, PacedPicturesAlwaysShowTheLastFrameProcessed) {
    struct Case {
        int stopAfterEvents;
        std::vector<int32_t> painted;
        std::vector<float> bar;
    } cases[] = {
        {1 << 30, {29}, {1.0f}},   // completed: the last frame, the full bar
        {6, {5}, {5.0f / 29.0f}},  // stopped at frame 6: frame 5, the one in ResultPlanes
        {0, {}, {}},               // stopped before any frame: nothing to show
    };
    for (const Case& c : cases) {
        useFrames(30);
        // With an hour-long pace no paint falls inside the run, so only the closing paint is seen.
        hooks.paintInterval = std::chrono::hours(1);
        stopAfterEvents = c.stopAfterEvents;
        // The fixture lives across the cases, so the event count and the recorders are reset by
        // hand.
        eventRuns = 0;
        paintedFrames.clear();
        fractions.clear();
        flagsSeen.clear();
        labels.clear();
        run();
        EXPECT_EQ(paintedFrames, c.painted) << c.stopAfterEvents;
        EXPECT_EQ(fractions, c.bar) << c.stopAfterEvents;
        // Still painted as part of the run, with the render flags up.
        EXPECT_EQ(flagsSeen, std::vector<int>(c.painted.size(), 255));
        // The label follows every frame all the same.
        EXPECT_EQ(labels.size(), static_cast<size_t>(std::min(c.stopAfterEvents + 1, 30)));
    }
}

TEST_F(RenderRunTest, AFailingFrameStillLowersTheFlags) {
    useFrames(5);
    // A throwing paint aborts the run; the flags are still lowered on the way out, and nothing
    // reaches the host.
    hooks.showThumb = [] { throw std::runtime_error("paint failed"); };
    EXPECT_THROW(run(), std::runtime_error);
    EXPECT_EQ(editor.effects.flags.KeyRenderFlag, 0);
    EXPECT_EQ(editor.effects.flags.SnowRenderFlag, 0);
    EXPECT_TRUE(host.calls().isEmpty());
}

// Each slot is its frame's fraction times the slider maximum, clamped to the slider's range, with
// each SlotSlider read as {value, minimum, maximum}: 2.0 x 200 = 400 gives 200, -1 x 100 = -100
// gives slot 2's minimum 10, and 0.25 x 200 gives 50.
TEST(KeyedSlots, FractionsTimesMaxKeptInRange) {
    FloatPlane table(kSlotCount - 1, 2);
    const float row[kSlotCount] = {0.5f, 2.0f, -1.0f, 0.25f, 0.0f, 1.0f};
    for (int k = 0; k < kSlotCount; ++k)
        table(k, 1) = row[k];
    SlotSliders sliders{};
    for (SlotSlider& s : sliders)
        s = {7, -50, 200};
    sliders[2] = {0, 10, 100};
    EXPECT_EQ(keyedSlots(table, sliders, 1), (Slots{100, 200, 10, 50, 0, 200}));
    // A frame the table lacks takes the sliders as they stand.
    EXPECT_EQ(keyedSlots(table, sliders, 3), (Slots{7, 7, 0, 7, 7, 7}));
}

TEST(KeepRender, SourceBecomesACopyOfDest) {
    FrameStore s;
    s.SourceFrames = framesOf(4, 4, 3, 1);
    s.DestFrames = framesOf(5, 4, 2, 9);
    // SourceFrames takes DestFrames' shape and bytes, even from another size, as an independent
    // copy that later changes to Dest leave alone.
    KeepRender(s);
    EXPECT_TRUE(s.SourceFrames == s.DestFrames);
    s.DestFrames.r(0, 0, 0) ^= 0xFF;
    EXPECT_FALSE(s.SourceFrames == s.DestFrames);
}

// The image is the bar plus 4 spare pixels to the right and below, filled with green so any pixel
// the bar leaves alone can be told apart. Fill, backdrop and a full mask are the same for every
// bar pixel.
class DisplayBarTest : public ::testing::Test {
  protected:
    static constexpr size_t n = static_cast<size_t>(kBarWidth) * kBarHeight;
    DisplayBarTest()
        : image(kBarLeft + kBarWidth + 4, kBarTop + kBarHeight + 4, 0xFF00FF00u),
          tables(makeBarTables(std::vector<uint32_t>(n, 0xFFC81E64u),
                               std::vector<uint32_t>(n, 0xFF0A1428u),
                               std::vector<uint8_t>(n, 255))) {}
    // A view of the whole image whose row stride equals its width.
    PixelView view() {
        const int32_t w = kBarLeft + kBarWidth + 4;
        return {image.data(), w, kBarTop + kBarHeight + 4, w};
    }
    // Reads in bar coordinates: (0, 0) is the bar's top-left corner at (kBarLeft, kBarTop).
    uint32_t at(int32_t x, int32_t y) const {
        return image[static_cast<size_t>(y + kBarTop) * (kBarLeft + kBarWidth + 4) + x + kBarLeft];
    }
    struct Image : std::vector<uint32_t> {
        Image(int32_t w, int32_t h, uint32_t v)
            : std::vector<uint32_t>(static_cast<size_t>(w) * h, v) {}
    } image;
    BarTables tables;
};

TEST_F(DisplayBarTest, FractionsAreClampedInPlace) {
    // The drawn length is fraction x 259 and column x is painted while x <= length: 0.5 gives
    // 129.5, so 129 is the last column, and even 0 or NaN paints column 0.
    const struct {
        float given, kept;
        int32_t lastColumnSet;
    } cases[] = {{1.5f, 1.0f, 259}, {-0.2f, 0.0f, 0}, {NAN, 0.0f, 0}, {0.5f, 0.5f, 129}};
    for (const auto& k : cases) {
        std::fill(image.begin(), image.end(), 0xFF00FF00u);
        float fraction = k.given;
        DisplayBar(fraction, tables, view());
        EXPECT_EQ(fraction, k.kept);
        EXPECT_NE(at(k.lastColumnSet, 5), 0xFF00FF00u) << k.given;
        if (k.lastColumnSet < kBarWidth - 1) {
            EXPECT_EQ(at(k.lastColumnSet + 1, 5), 0xFF00FF00u);
        }
        EXPECT_EQ(at(0, -1), 0xFF00FF00u);  // nothing outside the bar's rows
    }
}

TEST_F(DisplayBarTest, TheFullBarFadesOverItsLastTenPixels) {
    float fraction = 1.0f;
    DisplayBar(fraction, tables, view());
    // Each channel mixes fill and backdrop by d / 10, d being how far the bar's end lies past the
    // column. At column 254 d = 5, so red (200 + 10) / 2 = 105, green (30 + 20) / 2 = 25 and blue
    // (100 + 40) / 2 = 70, which is 0xFF691946.
    EXPECT_EQ(at(0, 3), 0xFFC81E64u);    // d = 10: all fill
    EXPECT_EQ(at(259, 3), 0xFF0A1428u);  // d = 0: all backdrop
    // d = 5: half way, ties to even per channel.
    EXPECT_EQ(at(254, 3), 0xFF691946u);
    float empty = 0.0f;
    // A zero mask makes every mix weight 0, so even the single column a fraction of 0 paints shows
    // the backdrop.
    tables = makeBarTables(tables.BarFill, tables.BarBackdrop, std::vector<uint8_t>(n, 0));
    DisplayBar(empty, tables, view());
    EXPECT_EQ(at(0, 3), 0xFF0A1428u);  // masked out: the backdrop
}

// Every pixel of the bar as the rule gives it, with colours and a mask that
// differ from pixel to pixel, at fractions that end the bar mid-pixel.
TEST_F(DisplayBarTest, EveryPixelFollowsTheRule) {
    std::mt19937 rng(5);
    std::vector<uint32_t> fill(n), backdrop(n);
    std::vector<uint8_t> mask(n);
    for (size_t i = 0; i < n; ++i) {
        fill[i] = 0xFF000000u | (rng() & 0xFFFFFFu);
        backdrop[i] = 0xFF000000u | (rng() & 0xFFFFFFu);
        mask[i] = static_cast<uint8_t>(rng());
    }
    tables = makeBarTables(fill, backdrop, mask);
    for (const float given : {0.0f, 0.013f, 0.5f, 0.9713f, 1.0f}) {
        std::fill(image.begin(), image.end(), 0xFF00FF00u);
        float fraction = given;
        DisplayBar(fraction, tables, view());
        // The rule restated: length L = fraction x 259; inside it d = min(L - x, 10) and weight =
        // d / 10 x mask / 255, with nearbyint rounding ties to even under the default rounding
        // mode.
        const float L = given * 259.0f;
        for (int32_t y = 0; y < kBarHeight; ++y)
            for (int32_t x = 0; x < kBarWidth; ++x) {
                const size_t i = static_cast<size_t>(y) * kBarWidth + x;
                uint32_t expected = 0xFF00FF00u;
                if (static_cast<float>(x) <= L) {
                    const float d = std::min(std::max(L - static_cast<float>(x), 0.0f), 10.0f);
                    const float a = (d / 10.0f) * (static_cast<float>(mask[i]) / 255.0f);
                    expected = 0xFF000000u;
                    for (int shift = 0; shift <= 16; shift += 8) {
                        const float f = static_cast<float>((fill[i] >> shift) & 0xFF);
                        const float b = static_cast<float>((backdrop[i] >> shift) & 0xFF);
                        expected |= static_cast<uint32_t>(std::nearbyint(f * a + (1 - a) * b))
                                    << shift;
                    }
                }
                ASSERT_EQ(at(x, y), expected) << given << " at " << x << ", " << y;
            }
    }
}

TEST(BarTables, RefuseTablesOfAnotherSize) {
    const size_t n = static_cast<size_t>(kBarWidth) * kBarHeight;
    // A mask one entry short is refused when the tables are made.
    EXPECT_THROW(makeBarTables(std::vector<uint32_t>(n), std::vector<uint32_t>(n),
                               std::vector<uint8_t>(n - 1)),
                 std::invalid_argument);
    // Tables made some other way are not drawn at all rather than read past.
    BarTables partial;
    // Only the fill is set here; backdrop and mask stay empty.
    partial.BarFill.assign(n, 0xFFFFFFFFu);
    std::vector<uint32_t> window(static_cast<size_t>(kBarLeft + kBarWidth) *
                                 (kBarTop + kBarHeight));
    float fraction = 1.0f;
    DisplayBar(fraction, partial,
               {window.data(), kBarLeft + kBarWidth, kBarTop + kBarHeight, kBarLeft + kBarWidth});
    // The zero-filled window must still hold only 0 after the draw.
    EXPECT_EQ(std::count(window.begin(), window.end(), 0u), static_cast<ptrdiff_t>(window.size()));
}

}  // namespace
}  // namespace wex::timeline
