// The editor's window working end to end on the host model: the key controls
// and the timeline, the render run with its progress window and Stop, the
// brush exchange, the undo store behind its hidden option, the preview
// handles and the resize rules.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "apps/Cadenza_pb/progress_window.h"
#include "editor_fixture.h"
#include "forms/kv_button.h"
#include "forms/kv_button3.h"
#include "forms/menu.h"
#include "forms/picture_box.h"
#include "forms/scroll_bar.h"
#include "mouse_events.h"
#include "timeline/timeline_view.h"
#include "timeline/undo_store.h"

namespace wex {
namespace {

using testing::animFrames;
using testing::kFrames;
using testing::kH;
using testing::kW;

// Timeline colours, compared with pixels whose alpha is forced to opaque. The key-range colour and
// the curve colour only appear once there are two keys; the marker colour shows the current frame.
const QRgb kGrid = qRgb(68, 85, 102);
const QRgb kTick = qRgb(238, 34, 17);
const QRgb kKeyRange = qRgb(255, 221, 85);
const QRgb kCurve = qRgb(170, 170, 255);
const QRgb kMarker = qRgb(255, 170, 68);

// The host's temporary folder is a fresh one per test, made before the host.
struct PrivateTemp {
    // dir is built before this body runs, so its path is valid here. PrivateTemp is RunTest's
    // first base, so the variable is set before EditorTest starts the host, and the folder is
    // removed when the test ends.
    PrivateTemp() { qputenv("XDG_RUNTIME_DIR", dir.path().toLocal8Bit()); }
    QTemporaryDir dir;
};

class RunTest : public PrivateTemp, public testing::EditorTest {
  protected:
    // Starts on a brush of w x h with `frames` animated frames; frame 0 all
    // one colour when `colour` is given.
    void startWith(int32_t w, int32_t h, int32_t frames, std::optional<QRgb> colour = {}) {
        FrameStackSet f = animFrames(w, h, frames, 255);
        // Only frame 0 is recoloured, and only its red, green and blue; the other frames and alpha
        // keep what animFrames made.
        if (colour)
            for (int32_t y = 0; y < h; ++y)
                for (int32_t x = 0; x < w; ++x) {
                    f.r(x, y, 0) = static_cast<uint8_t>(qRed(*colour));
                    f.g(x, y, 0) = static_cast<uint8_t>(qGreen(*colour));
                    f.b(x, y, 0) = static_cast<uint8_t>(qBlue(*colour));
                }
        startOn(w, h, f);
    }
    // How many pixels of the timeline show that colour, outside row `skipRow`.
    int timelinePixels(QRgb colour, int skipRow = -1) const {
        // Alpha is forced to FF so only the colour counts. A skipped row runs no inner loop, and
        // the default of -1 skips no row.
        const QImage& image = c->timeline->image();
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width() && y != skipRow; ++x)
                n += (image.pixel(x, y) | 0xFF000000u) == colour;
        return n;
    }
    // A press names its button both as the event's button and as the buttons held; a release holds
    // none, as a real one does.
    void press(QWidget* target, Qt::MouseButton button, QPointF at) {
        testing::sendMouse(target, QEvent::MouseButtonPress, at, button, button);
    }
    void moveTo(QWidget* target, Qt::MouseButton held, QPointF at) {
        // A move reports no button of its own, only `held` as the buttons down, so NoButton means
        // a move with nothing pressed.
        testing::sendMouse(target, QEvent::MouseMove, at, Qt::NoButton, held);
    }
    void release(QWidget* target, Qt::MouseButton button, QPointF at) {
        testing::sendMouse(target, QEvent::MouseButtonRelease, at, button, {});
    }
    void clickAt(QWidget* target, QPointF at, Qt::MouseButton button = Qt::LeftButton) {
        press(target, button, at);
        release(target, button, at);
    }
    void click(QWidget* button) { QTest::mouseClick(button, Qt::LeftButton); }
    void render() { click(c->render); }
    // The undo file lives in the host's temporary folder, which PrivateTemp makes fresh for each
    // test.
    QString undoPath() { return h.model.Wex_GetTempDir() + "/CadenzaUndo.dat"; }
};

// ---- keys and the timeline ----

TEST_F(RunTest, TimelineScaleForFewFrames) {
    // With 0, 1 or 2 frames no grid colour may appear outside the middle row; with 3 frames it
    // must. For 0 frames it must not appear even in that row.
    const struct {
        int32_t frames;
        bool grid;
    } cases[] = {{0, false}, {1, false}, {2, false}, {3, true}};
    start();
    for (const auto& k : cases) {
        store().FrameCount = k.frames;
        store().CurrentFrame = 0;
        // Clearing the keys also redraws the timeline with the frame count just set.
        click(c->clearKeys);
        const int middleRow = (c->timeline->height() - 1) / 2;
        EXPECT_EQ(timelinePixels(kGrid, middleRow) > 0, k.grid) << k.frames;
        EXPECT_EQ(timelinePixels(kTick), 0);
        // Pixel (2, 50) shows the current-frame marker for frame 0 at every frame count, including
        // 0.
        EXPECT_EQ((c->timeline->image().pixel(2, 50) | 0xFF000000u), kMarker) << k.frames;
        if (k.frames == 0) {
            EXPECT_EQ(timelinePixels(kGrid), 0);
        }
        if (k.frames == 1) {
            // With one frame the new key gets index 0 and its tick is drawn at x = 0.
            click(c->createKey);
            EXPECT_EQ(w->editor().keys.LastKeyIndex(), 0);
            EXPECT_EQ((c->timeline->image().pixel(0, 11) | 0xFF000000u), kTick);
        }
    }
}

TEST_F(RunTest, KeysDrawTicksThenRangeAndCurves) {
    start();
    // A single key at frame 2 draws only its tick; range and curves need a second key.
    store().CurrentFrame = 2;
    click(c->createKey);
    EXPECT_EQ(w->editor().keys.KeyList.size(), 1u);
    EXPECT_GT(timelinePixels(kTick), 0);
    EXPECT_EQ(timelinePixels(kKeyRange), 0);
    EXPECT_EQ(timelinePixels(kCurve), 0);

    store().CurrentFrame = 7;
    c->sliders[0]->setValue(0);
    click(c->createKey);
    EXPECT_EQ(w->editor().keys.KeyList.size(), 2u);
    EXPECT_GT(timelinePixels(kKeyRange), 0);
    EXPECT_GT(timelinePixels(kCurve), 0);
    // At frame 9, past the last key at frame 7, slot 0 reads that key's red of 0.
    EXPECT_NEAR(w->editor().keys.FrameSlotValues(0, 9), 0.0f, 1e-6);

    // Deleting one of the two keys leaves a single key, so the curves go.
    click(c->deleteKey);
    EXPECT_EQ(w->editor().keys.KeyList.size(), 1u);
    EXPECT_EQ(timelinePixels(kCurve), 0);
    click(c->clearKeys);
    EXPECT_TRUE(w->editor().keys.KeyList.empty());
    EXPECT_EQ(timelinePixels(kTick), 0);
}

TEST_F(RunTest, TheSplineToggleStartsOnAndSwitchesTheFill) {
    start();
    // The toggle's on value is -1 and its off value is 0.
    EXPECT_EQ(c->splineToggle->value(), -1);
    EXPECT_TRUE(w->editor().keys.SplineSmoothing);
    click(c->splineToggle);
    EXPECT_EQ(c->splineToggle->value(), 0);
    EXPECT_FALSE(w->editor().keys.SplineSmoothing);
    // The linear table has one row per frame (10), and the spline table has one more (11).
    EXPECT_EQ(w->editor().keys.FrameSlotValues.yBound(), kFrames);  // the linear table
    click(c->splineToggle);
    EXPECT_TRUE(w->editor().keys.SplineSmoothing);
    EXPECT_EQ(w->editor().keys.FrameSlotValues.yBound(), kFrames + 1);
}

TEST_F(RunTest, ClickingTheTimelineChoosesAFrameAndPreviewsOnRelease) {
    start();
    QSignalSpy previews(&panel(), &EffectPanel::PreviewShown);
    // The press alone picks the frame but does not preview.
    press(c->timeline, Qt::LeftButton, {136, 50});  // round(10 * 136 / 273) = 5
    EXPECT_EQ(store().CurrentFrame, 5);
    EXPECT_EQ(previews.count(), 0);
    // Dragging with the button held picks again: round(10 * 30 / 273) = round(1.10) = 1.
    moveTo(c->timeline, Qt::LeftButton, {30, 50});
    EXPECT_EQ(store().CurrentFrame, 1);
    // The far right edge rounds to frame 10, which the brush lacks.
    moveTo(c->timeline, Qt::LeftButton, {272, 50});
    EXPECT_EQ(store().CurrentFrame, 1);
    // The preview comes only on release, and the caption counts from 1, so frame 1 shows as "frame
    // 2".
    release(c->timeline, Qt::LeftButton, {272, 50});
    EXPECT_EQ(previews.count(), 1);
    EXPECT_EQ(w->caption(), "Brush timeline editor  (frame 2 of  10 total)");
    // Without a button held nothing happens.
    moveTo(c->timeline, Qt::NoButton, {200, 50});
    EXPECT_EQ(store().CurrentFrame, 1);
}

TEST(TimelinePick, EdgesOfTheCanvas) {
    using timeline::pickFrame;
    // Canvas 273 x 111 with 10 frames. At x = 273, round(10 * 273 / 273) = 10 is past the last
    // frame: no frame is picked, but a redraw is still asked for. x = 274, y = -1 or a first
    // argument of 0 give no redraw. x = 0 picks frame 0 unless the frame count is 0.
    EXPECT_EQ(pickFrame(1, 273, 50, 273, 111, 10).frame, std::nullopt);
    EXPECT_TRUE(pickFrame(1, 273, 50, 273, 111, 10).redraw);
    EXPECT_FALSE(pickFrame(1, 274, 50, 273, 111, 10).redraw);
    EXPECT_FALSE(pickFrame(1, 10, -1, 273, 111, 10).redraw);
    EXPECT_FALSE(pickFrame(0, 10, 10, 273, 111, 10).redraw);
    EXPECT_EQ(pickFrame(1, 0, 0, 273, 111, 10).frame, 0);
    EXPECT_EQ(pickFrame(1, 0, 0, 273, 111, 0).frame, std::nullopt);
}

TEST_F(RunTest, ZoomInTwiceShowsTheScrollBarAndZoomOutStopsAtOne) {
    start();
    // Zooming out at factor 1 stays at 1, and the scroll bar stays hidden.
    click(c->zoomOut);
    EXPECT_EQ(w->editor().ZoomFactor, 1.0f);
    EXPECT_EQ(c->timeline->width(), 273);
    EXPECT_TRUE(c->timelineScroll->isHidden());
    click(c->zoomIn);
    click(c->zoomIn);
    // Two zoom-ins reach factor 1.5.
    EXPECT_EQ(w->editor().ZoomFactor, 1.5f);
    EXPECT_FALSE(c->timelineScroll->isHidden());
    EXPECT_EQ(c->timeline->height(), 94);
    EXPECT_EQ(c->timeline->width(), 410);  // 409.5, ties to even
    // The maximum is the overhang, 410 - 273 = 137; the page step is the whole canvas width, 410.
    EXPECT_EQ(c->timelineScroll->maximum(), 137);
    EXPECT_EQ(c->timelineScroll->pageStep(), 410);
    c->timelineScroll->setValue(100);
    emit c->timelineScroll->Change();
    // The canvas moves left by the scroll value: 100 gives x = -100.
    EXPECT_EQ(c->timeline->x(), -100);
    click(c->zoomOut);
    click(c->zoomOut);
    EXPECT_EQ(w->editor().ZoomFactor, 1.0f);
    EXPECT_TRUE(c->timelineScroll->isHidden());
    EXPECT_EQ(c->timeline->height(), 111);
}

// A 16-bit bar holds at most 32767. With a canvas of 273 * 200 = 54600 and a view of 273, the
// maximum and page step are capped at 32767, yet at the maximum the canvas still reaches its full
// overhang of -(54600 - 273) = -54327. Smaller canvases map one to one, for example 410 gives
// -137.
TEST(TimelineScroll, AWideOverhangKeepsTheBarIn16Bits) {
    const struct {
        int32_t canvas, view, max, large;
        int32_t leftAtMax;
    } cases[] = {
        {410, 273, 137, 410, -137}, {273, 273, 0, 273, 0}, {273 * 200, 273, 32767, 32767, -54327}};
    for (const auto& k : cases) {
        const timeline::ScrollRange r = timeline::AdjustHscroll(k.canvas, k.view);
        EXPECT_EQ(r.max, k.max);
        EXPECT_EQ(r.largeChange, k.large);
        EXPECT_EQ(r.canvasLeft(r.max), k.leftAtMax);
    }
}

// ---- the render run ----

TEST_F(RunTest, RenderHandsTheFramesOverAfterTheRun) {
    start();
    choose("    Negative");
    h.host.clear();
    // The host log is cleared first, so the call list below holds only what the render and its
    // hand-over asked.
    render();
    EXPECT_FALSE(w->progress().isVisible());
    // The label keeps the last frame's text after the window hides: frame 9 of frames 0 through 9.
    EXPECT_EQ(w->progress().label()->text(), "9 of 0 through 9");
    const QStringList calls = h.callsSince("Wex_GetBrushWidth");
    QStringList names;
    for (const QString& call : calls)
        names << call.section('(', 0, 0);
    EXPECT_EQ(names, QStringList({"Wex_GetBrushWidth", "Wex_GetBrushHeight", "Wex_CreateNewAnBr",
                                  "Wex_SeAnimtBrush_R", "Wex_SeAnimtBrush_G", "Wex_SeAnimtBrush_B",
                                  "Wex_SeAnimtBrush_A", "Wex_Refresh_BrushDisplays"}));
    // The new animated brush is asked for with one less than the frame count: 9 for 10 frames.
    EXPECT_EQ(calls.value(2), "Wex_CreateNewAnBr(9)");
    EXPECT_TRUE(h.model.animBrush() == store().DestFrames);
    // Negative at frame 6: each channel becomes 255 minus the source.
    EXPECT_EQ(store().DestFrames.r(3, 3, 6), 255 - store().SourceFrames.r(3, 3, 6));
    EXPECT_EQ(w->editor().effects.flags.KeyRenderFlag, 0);
    EXPECT_EQ(w->caption(), "Brush timeline editor  (frame 10 of  10 total)");
    // The progress window was themed and centred on the editor.
    const QPoint offCentre = w->progress().frameGeometry().center() - w->frameGeometry().center();
    EXPECT_LE(offCentre.manhattanLength(), 1);
    // The bar was drawn from its left end.
    EXPECT_NE(w->progress().canvas()->image().pixel(timeline::kBarLeft + 10, timeline::kBarTop + 8),
              w->progress().bar().BarBackdrop[8 * timeline::kBarWidth + 10]);
}

TEST_F(RunTest, StopDuringFrameFiveKeepsWhatWasDone) {
    start();
    choose("    Negative");
    // Stop is clicked when the label reads 6 of 0 through 9. By then frames 0 to 5 have been
    // rendered and the current frame is 5; frames 6 to 9 stay 0.
    h.services.setDoEventsAction([this] {
        if (w->progress().label()->text() == "6 of 0 through 9") click(w->progress().stop());
    });
    h.host.clear();
    render();
    EXPECT_FALSE(w->progress().isVisible());
    EXPECT_EQ(store().CurrentFrame, 5);
    for (int32_t f = 0; f < kFrames; ++f)
        EXPECT_EQ(store().DestFrames.g(2, 2, f),
                  f <= 5 ? 255 - store().SourceFrames.g(2, 2, f) : 0);
    // A stopped run hands nothing to the host: no new animated brush is made.
    EXPECT_TRUE(h.callsSince("Wex_CreateNewAnBr").isEmpty());
    EXPECT_EQ(w->editor().effects.flags.KeyRenderFlag, 0);
    EXPECT_EQ(w->editor().effects.flags.SnowRenderFlag, 0);
}

TEST_F(RunTest, TwoKeysDriveTheRenderedFrames) {
    start();
    choose("    Color adjustment");
    // The toggle starts on, so one click turns spline smoothing off.
    click(c->splineToggle);  // straight lines between the keys
    store().CurrentFrame = 0;
    c->sliders[0]->setValue(0);
    click(c->createKey);
    store().CurrentFrame = 9;
    c->sliders[0]->setValue(512);
    click(c->createKey);
    c->sliders[0]->setValue(255);  // the sliders' own values no longer count
    render();
    const FrameStackSet rendered = h.model.animBrush();
    // Each frame is what the preview makes of it with the keyed red: 0 at
    // frame 0, 512 at frame 9, and the sliders' green and blue.
    for (const auto& [frame, red] : {std::pair{0, 0}, {9, 512}}) {
        c->sliders[0]->setValue(red);
        store().CurrentFrame = frame;
        // Re-previews the keyed frame with the keyed red on the slider. Every red pixel the run
        // rendered for that frame must match the preview.
        panel().DoPreviewFrame();
        for (int32_t y = 0; y < kH; ++y)
            for (int32_t x = 0; x < kW; ++x)
                ASSERT_EQ(rendered.r(x, y, frame), store().ResultPlanes.r(x, y)) << frame;
    }
    // Red 0 and red 512 give different results at the same pixel, so the keys, not one value,
    // drove the run.
    EXPECT_NE(rendered.r(5, 5, 0), rendered.r(5, 5, 9));
}

// ---- brush exchange ----

TEST_F(RunTest, KeepRenderThenUseSourceSendsWhatUseDestSends) {
    start();
    choose("    Negative");
    render();
    // Sends the rendered frames to the host, and keeps them as the reference.
    emit c->useDestItem->Click();
    const FrameStackSet fromDest = h.model.animBrush();
    // The host's brush is replaced with a 4-frame one, so the check below cannot pass on what was
    // already there.
    h.model.setAnimBrush(animFrames(kW, kH, 4, 1));
    // Keep render copies the destination frames into the source frames, so Use source now sends
    // what Use dest sent.
    click(c->keepRender);
    EXPECT_TRUE(store().SourceFrames == store().DestFrames);
    emit c->useSourceItem->Click();
    EXPECT_TRUE(h.model.animBrush() == fromDest);
}

TEST_F(RunTest, HandOffNeedsThreeFramesAndTheEditorsBrushSize) {
    // With 2 frames Use dest makes no host calls at all. With 3 frames it makes an empty brush,
    // then an animated brush asked for with 3 - 1 = 2. The host's brush is set back to the
    // editor's width kW, although it was changed to kW + 3 just before.
    for (const int32_t frames : {2, 3}) {
        testing::InProcessHost host;
        host.model.setBrush(testing::patternPlanes(kW, kH));
        host.model.setAnimBrush(animFrames(kW, kH, frames, 255));
        ASSERT_TRUE(startCadenza(host.host, host.services));
        auto* win = host.window<EditorWindow>("Cadenza");
        host.model.setBrush(testing::patternPlanes(kW + 3, kH));
        host.host.clear();
        emit win->controls().useDestItem->Click();
        if (frames == 2) {
            EXPECT_TRUE(host.host.calls().isEmpty());
            continue;
        }
        EXPECT_EQ(host.host.names().mid(0, 4),
                  QStringList({"Wex_GetBrushWidth", "Wex_GetBrushHeight", "Wex_CreateEmptyBrush",
                               "Wex_CreateNewAnBr"}));
        EXPECT_TRUE(host.host.calls().contains("Wex_CreateNewAnBr(2)"));
        EXPECT_EQ(host.model.brush().r.xBound(), kW);
    }
}

TEST_F(RunTest, GetBrushReloadsAndKeepsTheKeys) {
    start();
    // A key at frame 4 is made before the reload to show that keys survive it.
    store().CurrentFrame = 4;
    click(c->createKey);
    h.model.setAnimBrush(animFrames(kW, kH, 5, 255));
    emit c->getBrushItem->Click();
    // Reloading a 5-frame brush resets the current frame to 0 and updates the caption's total, but
    // keeps the one key.
    EXPECT_EQ(store().FrameCount, 5);
    EXPECT_EQ(store().CurrentFrame, 0);
    EXPECT_EQ(w->editor().keys.KeyList.size(), 1u);
    EXPECT_EQ(w->caption(), "Brush timeline editor  (frame 1 of  5 total)");
}

TEST_F(RunTest, CloseUnloadsBothWindows) {
    start();
    render();
    ASSERT_TRUE(w->progress().isLoaded());  // hidden, still loaded
    click(c->close);
    EXPECT_FALSE(w->isLoaded());
    EXPECT_FALSE(w->progress().isLoaded());
}

// ---- the undo store through the window ----

TEST_F(RunTest, UndoFileOfAFullAndAStoppedRun) {
    // Both sizes fit 20 bytes plus 6435 per stored frame: 20 + 30 * 6435 = 193070 for the full
    // run, and 20 + 6 * 6435 = 38630 for the run stopped at label 6.
    startWith(64, 32, 30);
    c->saveUndos->setValue(1);
    render();
    EXPECT_EQ(QFileInfo(undoPath()).size(), 193070);

    h.services.setDoEventsAction([this] {
        if (w->progress().label()->text() == "6 of 0 through 29") click(w->progress().stop());
    });
    render();
    h.services.setDoEventsAction({});
    EXPECT_EQ(QFileInfo(undoPath()).size(), 38630);

    h.host.clear();
    click(c->undo);
    // Undo of the stopped run restores only the 6 stored frames.
    EXPECT_EQ(h.host.names().count("Wex_SetAnimBrushRFrame"), 6);
    EXPECT_TRUE(QFileInfo::exists(undoPath()));  // ended early: the file stays
    EXPECT_TRUE(h.serviceMessages().isEmpty());
}

TEST_F(RunTest, UndoOfAnotherBrushSizeSaysSo) {
    start();
    c->saveUndos->setValue(1);
    render();
    // The brush grows to kW + 2 and is reloaded, so the stored frames no longer fit it.
    h.model.setBrush(testing::patternPlanes(kW + 2, kH));
    h.model.setAnimBrush(animFrames(kW + 2, kH, 3, 255));
    emit c->getBrushItem->Click();
    h.host.clear();
    click(c->undo);
    // The undo refuses with "can't undo", sets no frame and leaves the file in place.
    EXPECT_EQ(h.serviceMessages(), QStringList{"can't undo"});
    EXPECT_EQ(h.host.names().count("Wex_SetAnimBrushRFrame"), 0);
    EXPECT_TRUE(QFileInfo::exists(undoPath()));
}

TEST_F(RunTest, WithTheOptionOffNoFileAndUndoDeletesIt) {
    start();
    render();
    // With the option off a render writes no undo file.
    EXPECT_FALSE(QFileInfo::exists(undoPath()));
    c->saveUndos->setValue(1);
    render();
    ASSERT_TRUE(QFileInfo::exists(undoPath()));
    c->saveUndos->setValue(0);
    // Undo with the option off deletes an existing file; the Delete undos menu item deletes it as
    // well.
    click(c->undo);
    EXPECT_FALSE(QFileInfo::exists(undoPath()));
    c->saveUndos->setValue(1);
    render();
    emit c->deleteUndosItem->Click();
    EXPECT_FALSE(QFileInfo::exists(undoPath()));
}

// ---- preview handles ----

TEST_F(RunTest, TintPickOfPureRedPreviewsOnPressAndRelease) {
    // Frame 0 is pure red, so a Tint pick sets the three sliders to 255, 0 and 0. It previews on
    // both press and release (2), then leaves SuppressPreview at 0.
    startWith(kW, kH, kFrames, qRgb(255, 0, 0));
    choose("    Tint");
    QSignalSpy previews(&panel(), &EffectPanel::PreviewShown);
    clickAt(c->preview, {75, 55});
    EXPECT_EQ(c->sliders[0]->value(), 255);
    EXPECT_EQ(c->sliders[1]->value(), 0);
    EXPECT_EQ(c->sliders[2]->value(), 0);
    EXPECT_EQ(previews.count(), 2);
    EXPECT_EQ(w->editor().SuppressPreview, 0);
}

TEST_F(RunTest, ThresholdPickTakesTheMeanOfTheChannels) {
    startWith(kW, kH, kFrames, qRgb(10, 20, 30));
    choose("    Threshold");
    clickAt(c->preview, {75, 55});
    // The mean of 10, 20 and 30 is 20.
    EXPECT_EQ(c->sliders[0]->value(), 20);
}

TEST_F(RunTest, TransformClicksAtTheCentreAndTheRightEdge) {
    start();
    choose("    Transform");
    c->sliders[0]->setValue(30);
    // A left click at the centre of the 151-pixel-wide preview sets sliders 0 and 1 to 0, although
    // slider 0 held 30.
    clickAt(c->preview, {75.5, 55.5});
    EXPECT_EQ(c->sliders[0]->value(), 0);
    EXPECT_EQ(c->sliders[1]->value(), 0);
    // A right click at the right edge, x = 151, sets slider 2 to 200.
    clickAt(c->preview, {151, 55.5}, Qt::RightButton);
    EXPECT_EQ(c->sliders[2]->value(), 200);
}

TEST_F(RunTest, ZoomBlurCrosshairFollowsWithoutTrails) {
    start();
    choose("    Zoom blur");
    // copy() takes a deep copy, so the later drawing cannot change `before`.
    const QImage before = c->preview->image().copy();
    press(c->preview, Qt::LeftButton, {30, 20});
    moveTo(c->preview, Qt::LeftButton, {60, 40});
    const QImage& shown = c->preview->image();
    // The crosshair is drawn by inverting RGB with XOR. The line at y = 20 from the press is gone,
    // and the new lines at y = 40 and x = 60 are inverted.
    EXPECT_EQ(shown.pixel(5, 20), before.pixel(5, 20));  // the old line is gone
    EXPECT_EQ(shown.pixel(5, 40), before.pixel(5, 40) ^ 0x00FFFFFFu);
    EXPECT_EQ(shown.pixel(60, 5), before.pixel(60, 5) ^ 0x00FFFFFFu);
    // Slider 0 follows x on a 0..100 scale across 151 pixels: 100 / 151 * 60 = 39.7, which rounds
    // to 40.
    const double centre = 100.0 / 151 * 60;
    EXPECT_EQ(c->sliders[0]->value(), static_cast<int>(std::nearbyint(centre)));
    QSignalSpy previews(&panel(), &EffectPanel::PreviewShown);
    // The release previews once more.
    release(c->preview, Qt::LeftButton, {60, 40});
    EXPECT_EQ(previews.count(), 1);
}

TEST_F(RunTest, NegativeIgnoresClicksButPreviewsOnRelease) {
    start();
    choose("    Negative");
    // Only two of the six entries are given, so the rest are 0; only entry 0 is compared.
    const std::array<int, 6> before{c->sliders[0]->value(), c->sliders[1]->value()};
    QSignalSpy previews(&panel(), &EffectPanel::PreviewShown);
    // Negative takes nothing from a click, but the release still previews once.
    clickAt(c->preview, {75, 55});
    EXPECT_EQ(c->sliders[0]->value(), before[0]);
    EXPECT_EQ(previews.count(), 1);
}

// ---- resize rules ----

TEST_F(RunTest, AWindowBelowTheThresholdKeepsItsLayout) {
    start();
    const QRect list = c->effectList->geometry(), close = c->close->geometry();
    // 330 x 500 is below the threshold, so no control moves.
    w->resize(330, 500);
    QCoreApplication::processEvents();
    EXPECT_EQ(c->effectList->geometry(), list);
    EXPECT_EQ(c->close->geometry(), close);

    w->resize(700, 560);
    QCoreApplication::processEvents();
    // Growth is measured from a 430 x 305 scale; each control moves or stretches by dx or dy from
    // its base place.
    const int dx = w->scaleWidth() - 430, dy = w->scaleHeight() - 305;
    EXPECT_EQ(c->effectList->height(), dy + 82);
    EXPECT_EQ(c->close->pos(), QPoint(dx + 332, dy + 286));
    EXPECT_EQ(c->timelineView->width(), dx + 273);
    EXPECT_EQ(c->timeline->width(), dx + 273);
    EXPECT_EQ(c->sliders[3]->width(), dx + 130);
    EXPECT_EQ(c->sourceStrip->width(), w->scaleWidth() - 4);
    EXPECT_EQ(c->createKey->x(), dx + 280);
    EXPECT_EQ(c->saveUndos->y(), dy + 288);

    const QRect grown = c->effectList->geometry();
    // Shrinking back below the threshold keeps the grown layout rather than restoring the first
    // one.
    w->resize(330, 300);
    QCoreApplication::processEvents();
    EXPECT_EQ(c->effectList->geometry(), grown);
}

}  // namespace
}  // namespace wex
