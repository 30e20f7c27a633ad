// The editor's window driven in-process against the host model: start-up,
// the effect list and sliders, the preview and the strips.
#include <gtest/gtest.h>

#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <map>

#include "apps/Cadenza_pb/editor_window.h"
#include "editor_fixture.h"
#include "effects/process_frame.h"
#include "forms/canvas_view.h"
#include "forms/controls.h"
#include "forms/hprop.h"
#include "forms/kv_button.h"
#include "forms/kv_button3.h"
#include "forms/menu.h"
#include "forms/picture_box.h"
#include "forms/scroll_bar.h"
#include "host/model/demo_data.h"
#include "in_process_host.h"
#include "timeline/painters.h"

namespace wex {
namespace {

using testing::animFrames;
using testing::EditorTest;
using testing::kFrames;
using testing::kH;
using testing::kW;
using testing::painted;

// With no brush on the host model, start-up asks only for the brush height and width, shows one
// message and returns false; the exact call list proves nothing else is read and no form object is
// handed over.
TEST(EditorStartup, WithoutABrushEndsAfterOneMessage) {
    testing::InProcessHost h;
    EXPECT_FALSE(startCadenza(h.host, h.services));
    EXPECT_EQ(h.serviceMessages(), QStringList{"No custom brush defined"});
    EXPECT_EQ(h.host.names(), QStringList({"Wex_GetBrushHeight", "Wex_GetBrushWidth"}));
    EXPECT_EQ(h.window<EditorWindow>("Cadenza"), nullptr);
    EXPECT_TRUE(h.model.receivedForms().isEmpty());
}

// A still brush without an animated one is enough to open the window: start-up reports the missing
// animbrush but returns true and leaves FrameCount at zero.
TEST(EditorStartup, WithoutAnAnimatedBrushTheWindowStillOpens) {
    testing::InProcessHost h;
    h.model.setBrush(testing::patternPlanes(kW, kH));
    ASSERT_TRUE(startCadenza(h.host, h.services));
    EXPECT_EQ(h.serviceMessages(), QStringList{"No animbrush defined"});
    auto* w = h.window<EditorWindow>("Cadenza");
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->editor().store.FrameCount, 0);
    // The preview works on the still brush.
    EXPECT_EQ(w->caption(), "Brush timeline editor  (frame 1 of  0 total)");
    EXPECT_TRUE(w->editor().store.BrushPlanes == testing::patternPlanes(kW, kH));
}

// Pins the order of host calls: size is read twice, then the four still-brush buffers, then the
// frame count and the four animbrush channels, then the form is handed over.
TEST(EditorStartup, ImportsThenHandsOverThenThemes) {
    testing::InProcessHost h;
    h.model.setBrush(testing::patternPlanes(kW, kH));
    h.model.setAnimBrush(animFrames(kW, kH, kFrames, 255));
    ASSERT_TRUE(startCadenza(h.host, h.services));
    const QStringList names = h.host.names();
    EXPECT_EQ(
        names.mid(0, 14),
        QStringList({"Wex_GetBrushHeight", "Wex_GetBrushWidth", "Wex_GetBrushHeight",
                     "Wex_GetBrushWidth", "Wex_GetBrushRBuffer", "Wex_GetBrushGBuffer",
                     "Wex_GetBrushBBuffer", "Wex_GetBrushABuffer", "Wex_GetAnimbrush_Totalframes",
                     "Wex_GetAnimbrush_R", "Wex_GetAnimbrush_G", "Wex_GetAnimbrush_B",
                     "Wex_GetAnimbrush_A", "Wex_SendFormObject"}));
    // Theming runs only after the hand-over: exactly five pen lookups follow, so any other call
    // after the form object fails this check.
    EXPECT_EQ(names.mid(14), QStringList(5, "Wex_GetInterfacePen"));
    EXPECT_TRUE(h.serviceMessages().isEmpty());
    auto* w = h.window<EditorWindow>("Cadenza");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->editor().store.FrameCount, kFrames);
    // After a full import the key bypass starts at 255 and the zoom at 1.
    EXPECT_EQ(w->editor().store.KeyBypass, 255);
    EXPECT_EQ(w->editor().ZoomFactor, 1.0f);
}

TEST_F(EditorTest, LoadSelectsColorAdjustmentAndPreviewsFrameOne) {
    start();
    // Row 0 is the "Adjust" group header, so row 1 is the first real effect, "Color adjustment".
    EXPECT_EQ(c->effectList->currentRow(), 1);
    EXPECT_EQ(w->editor().EffectName, "Color adjustment");
    EXPECT_EQ(shownSlots(), QStringList({"Red 255 0..512", "Green 255 0..512", "Blue 255 0..512"}));
    EXPECT_EQ(c->preview->mousePointer(), MousePointer::Custom);
    // The fixture's brush has ten frames, as the caption shows.
    EXPECT_EQ(w->caption(), "Brush timeline editor  (frame 1 of  10 total)");
    EXPECT_EQ(w->editor().SuppressPreview, 0);
}

TEST_F(EditorTest, CaptionShowsTheFrameBeingProcessed) {
    start();
    // CurrentFrame is zero-based and the caption one-based: frame index 4 shows as "frame 5 of  10
    // total".
    const std::pair<int32_t, const char*> cases[] = {
        {0, "Brush timeline editor  (frame 1 of  10 total)"},
        {4, "Brush timeline editor  (frame 5 of  10 total)"},
        {9, "Brush timeline editor  (frame 10 of  10 total)"},
    };
    for (const auto& [frame, caption] : cases) {
        store().CurrentFrame = frame;
        panel().DoPreviewFrame();
        EXPECT_EQ(w->caption(), caption);
    }
}

TEST_F(EditorTest, TheBlurHeaderSelectsSimpleBlurWithItsSlider) {
    start();
    QListWidgetItem* header = c->effectList->findItems("Blur", Qt::MatchExactly).first();
    // Scrolling first keeps the header's rectangle inside the viewport, so the click lands on it.
    c->effectList->scrollToItem(header);
    QTest::mouseClick(c->effectList->viewport(), Qt::LeftButton, {},
                      c->effectList->visualItemRect(header).center());
    // Clicking a group header selects the effect under it; effect entries carry a four-space
    // indent.
    EXPECT_EQ(c->effectList->currentItem()->text(), "    Simple blur");
    EXPECT_EQ(w->editor().EffectName, "Simple blur");
    EXPECT_EQ(shownSlots(), QStringList{"Blur 255 0..255"});
    EXPECT_EQ(c->preview->mousePointer(), MousePointer::Default);
}

// Each case chooses an effect by its indented entry and checks which sliders appear with what
// value and range, and which pointer the preview takes.
TEST_F(EditorTest, EachEffectSetsUpItsSlidersAndPointer) {
    start();
    struct Case {
        QString entry;
        QStringList shown;
        MousePointer pointer;
    } cases[] = {
        {"    Color key",
         {"Low clip 64 0..255", "High clip 80 0..255", "Key color R 0 0..255",
          "Key color G 0 0..255", "Key color B 0 0..255"},
         MousePointer::Custom},
        {"    Negative", {}, MousePointer::Default},
        {"    Hue / Sat / Value",
         {"Hue 0 -179..180", "Saturation 100 1..200", "Value 255 0..512"},
         MousePointer::Default},
        {"    Zoom blur",
         {"Center X 50 0..100", "Center y 50 0..100", "Factor 20 1..100", "Quality 50 1..100"},
         MousePointer::SizeAll},
        {"    Snowfall",
         {"Snowfall 100 10..1000", "Velocity 10 1..100", "Wind speed -10 -100..100",
          "Turbulence 10 0..100", "Size 8 1..40"},
         MousePointer::Default},
        {"    Transform",
         {"Translate x 0 -200..200", "Translate y 0 -200..200", "Scale 100 0..200",
          "Rotate 0 0..360"},
         MousePointer::SizeAll},
        {"    Tint",
         {"Red 255 0..255", "Green 255 0..255", "Blue 255 0..255"},
         MousePointer::Custom},
    };
    for (const Case& k : cases) {
        choose(k.entry);
        EXPECT_EQ(shownSlots(), k.shown) << k.entry.toStdString();
        EXPECT_EQ(c->preview->mousePointer(), k.pointer) << k.entry.toStdString();
    }
    // "Negative" uses no slots, so every readout must be blank, not left with the previous
    // effect's numbers.
    choose("    Negative");
    for (int k = 0; k < kSlotCount; ++k)
        EXPECT_EQ(c->slotReadouts[k]->text(), "") << "readout " << k + 1;
    // The sixth slider stays hidden for every effect in the table above.
    EXPECT_TRUE(c->sliders[5]->isHidden()) << "slot 6 is never used";
}

// Each slot with its readout, also when the slider held the value already
// (the same effect again after "Reset", or an effect whose value the slider
// had from the one before).
TEST_F(EditorTest, EveryEffectOfTheCatalogueGetsExactlyItsSlots) {
    // Runs over the whole catalogue and checks each effect twice, once right after choosing it and
    // once after "Reset", so a slider that already held the value still gets its readout.
    start();
    for (const CatalogueEntry& e : effectCatalogue()) {
        // Group headers carry no slots and are skipped.
        if (isGroupHeader(e.text)) continue;
        // The entry text is taken from its data and size and decoded as UTF-8 to match the list
        // item.
        const QString entry = QString::fromUtf8(e.text.data(), static_cast<int>(e.text.size()));
        choose(entry);
        for (bool afterReset : {false, true}) {
            if (afterReset) QTest::mouseClick(c->reset, Qt::LeftButton);
            const std::string where = entry.toStdString() + (afterReset ? " after Reset" : "");
            for (int k = 0; k < kConfiguredSlots; ++k) {
                const SlotSetup& s = e.params[static_cast<size_t>(k)];
                // A fatal check: once visibility is wrong for a slot, its value and range checks
                // would only add noise.
                ASSERT_EQ(!c->sliders[k]->isHidden(), s.used()) << where << " " << k;
                // An unused slot's readout must be empty; a used one shows its default value.
                EXPECT_EQ(c->slotReadouts[k]->text(), s.used() ? QString::number(s.value) : "")
                    << where << " " << k;
                if (!s.used()) continue;
                EXPECT_EQ(c->sliders[k]->value(), s.value) << where << " " << k;
                EXPECT_EQ(c->sliders[k]->min(), s.min);
                EXPECT_EQ(c->sliders[k]->max(), s.max);
            }
        }
    }
}

TEST_F(EditorTest, RangesAreSetInTheOrderTheEffectGivesThem) {
    // Ranges are recorded from slots 0 and 1 only, starting from the ranges left by "Color
    // adjustment".
    start();  // "Color adjustment": every slot 0..512 or the slider's own 0..100
    std::map<int, QStringList> order;
    for (int k = 0; k < 2; ++k) {
        QObject::connect(c->sliders[k], &HProp::minChanged, w, [&order, k] { order[k] << "min"; });
        QObject::connect(c->sliders[k], &HProp::maxChanged, w, [&order, k] { order[k] << "max"; });
    }
    choose("    Snowfall");
    // Snowfall's first slot goes to 10..1000 with the maximum set before the minimum, while its
    // second (1..100) gets the minimum first.
    EXPECT_EQ(order[0], QStringList({"max", "min"}));  // 10..1000, max first
    EXPECT_EQ(order[1], QStringList({"min", "max"}));  // 1..100
}

TEST_F(EditorTest, ChoosingAnEffectClearsTheKeysButResetDoesNot) {
    start();
    // ClearKeys is counted on the panel: choosing an effect emits it once, Reset must not.
    QSignalSpy clears(&panel(), &EffectPanel::ClearKeys);
    choose("    Value adjustment");
    EXPECT_EQ(clears.count(), 1);
    c->sliders[0]->setValue(30);
    c->sliders[3]->setValue(140);
    QTest::mouseClick(c->reset, Qt::LeftButton);
    EXPECT_EQ(clears.count(), 1) << "Reset keeps the keys";
    // After moving two sliders, Reset puts back the defaults of "Value adjustment".
    EXPECT_EQ(shownSlots(), QStringList({"Value 100 0..200", "Brightness 100 0..200",
                                         "Contrast 100 0..200", "Gamma 100 50..150"}));
    // The resetting flag must drop back to zero once Reset has finished.
    EXPECT_EQ(w->editor().ResettingSliders, 0);
    choose("    Tint");
    EXPECT_EQ(clears.count(), 2);
}

// While dragging, the readout follows the slider but no preview is drawn; releasing the mouse
// commits and previews exactly once.
TEST_F(EditorTest, ScrollShowsTheValueAndOnlyTheCommitPreviews) {
    start();
    QSignalSpy previews(&panel(), &EffectPanel::PreviewShown);
    HProp* red = c->sliders[0];
    const int y = red->height() / 2;
    QTest::mousePress(red, Qt::LeftButton, {}, QPoint(red->width() / 2, y));
    QTest::mouseMove(red, QPoint(red->width() / 4, y));
    const QString dragged = QString::number(red->value());
    EXPECT_NE(dragged, "255");
    EXPECT_EQ(c->slotReadouts[0]->text(), dragged);
    EXPECT_EQ(previews.count(), 0);
    QTest::mouseRelease(red, Qt::LeftButton, {}, QPoint(red->width() / 4, y));
    EXPECT_EQ(previews.count(), 1);
    EXPECT_EQ(c->slotReadouts[0]->text(), dragged);
    // A value the program sets while it suppresses previews only shows.
    w->editor().SuppressPreview = 255;
    red->setValue(7);
    w->editor().SuppressPreview = 0;
    EXPECT_EQ(c->slotReadouts[0]->text(), "7");
    EXPECT_EQ(previews.count(), 1);
}

TEST_F(EditorTest, ThePreviewShowsWhatTheFrameProcessingProduced) {
    start();
    store().CurrentFrame = 3;
    // Setting the value from code with previews allowed renders zero-based frame 3, which is the
    // fourth frame.
    c->sliders[1]->setValue(100);  // Change previews frame 4 with Green = 100
    // The expected result is built by running the same frame processing on a copy of the store
    // with Green at 100 and the other colour slots at 255.
    FrameStore expected = store();
    EffectState state;
    ProccessFrame(expected, state, "    Color adjustment", {255, 100, 255, 0, 0, 0}, {});
    EXPECT_TRUE(store().ResultPlanes == expected.ResultPlanes);
    EXPECT_TRUE(store().BrushPlanes == expected.BrushPlanes);
    const QImage shown = c->preview->image();
    // The preview image must equal a thumbnail painted from those expected planes into an image of
    // the same size.
    EXPECT_EQ(shown, painted(shown.size(), [&](const PixelView& v) {
                  ShowThumb(v, expected.ResultPlanes, expected.BrushPlanes.a, kW, kH);
              }));
}

TEST_F(EditorTest, ATransparentFrameShowsOnlyTheCheckerboard) {
    // start(0) builds frames whose alpha is zero, so nothing of the brush should show.
    start(0);
    const QImage shown = c->preview->image();
    ASSERT_EQ(shown.size(), QSize(151, 111));
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) {
            // 16-pixel checkerboard: a pixel is 192 where x/16 + y/16 is even, else 128, e.g. (20,
            // 3) gives 1 + 0, odd, so 128.
            const int g = (x / 16 + y / 16) % 2 == 0 ? 192 : 128;
            ASSERT_EQ(shown.pixel(x, y), qRgb(g, g, g)) << x << ", " << y;
        }
}

TEST_F(EditorTest, AGroupHeaderLeavesTheFrameAsItsSource) {
    start();
    store().CurrentFrame = 6;
    {
        // The blocker keeps the row change from reaching the list's handlers, so "Adjust" becomes
        // current without choosing an effect under it.
        const QSignalBlocker quiet(c->effectList);
        c->effectList->setCurrentRow(0);  // "Adjust"
    }
    // The slider change still previews, now with a group header as the effect.
    c->sliders[0]->setValue(3);
    EXPECT_EQ(w->caption(), "Brush timeline editor  (frame 7 of  10 total)");
    const FrameStackSet& source = store().SourceFrames;
    // Every channel of the result must equal frame 6 of the source, untouched, and the brush
    // planes must match the result.
    for (int ch = 0; ch < 4; ++ch)
        for (int32_t y = 0; y < kH; ++y)
            for (int32_t x = 0; x < kW; ++x)
                ASSERT_EQ(store().ResultPlanes.channel(ch)(x, y), source.channel(ch)(x, y, 6));
    EXPECT_TRUE(store().ResultPlanes == store().BrushPlanes);
}

TEST_F(EditorTest, TheStripsShowTheSourceFramesAndAnEmptyRender) {
    start();
    // The strips are refreshed only once the window is exposed, so they have something to paint.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    for (PictureBox* strip : {c->sourceStrip, c->destStrip})
        strip->Refresh();
    const FrameStore& s = store();
    const QImage source = c->sourceStrip->image();
    EXPECT_EQ(source, painted(source.size(), [&](const PixelView& v) {
                  paintStrip(v, 0x202020, s.SourceFrames, kW, kH, kFrames);
              }));
    // Checks one pixel of the tenth thumbnail: it starts at x = 48 + 37 * 9 = 381, so its last
    // column is x = 417.
    EXPECT_EQ(source.pixel(48 + 37 * 9 + 36, 36), qRgb(9 * 19 + 180, 11 * 17 + 9, 200 - 63));
    // DestFrames are zero-filled: nothing but the shaded background.
    const QImage dest = c->destStrip->image();
    EXPECT_EQ(dest, painted(dest.size(), [&](const PixelView& v) {
                  // An empty render strip is just the shaded background box over its full size.
                  HighlightBox(v, 0, 0, v.width, v.height, 0x20, 0x20, 0x20, 80);
              }));
}

TEST(EditorDemo, ShowsTheDemoBrushFirstFrameAndItsThumbnails) {
    testing::InProcessHost h;
    // The demo data gives 30 frames 64 pixels wide instead of the fixture's brush.
    host::demo::load(h.model);
    ASSERT_TRUE(startCadenza(h.host, h.services));
    auto* w = h.window<EditorWindow>("Cadenza");
    ASSERT_NE(w, nullptr);
    const FrameStore& s = w->editor().store;
    ASSERT_EQ(s.FrameCount, 30);
    ASSERT_EQ(s.BrushWidth, 64);
    FrameStore first = s;
    first.CurrentFrame = 0;
    EffectState state;
    // The preview must show frame 0 processed by "Color adjustment" with all three colours at 255.
    ProccessFrame(first, state, "    Color adjustment", {255, 255, 255, 0, 0, 0}, {});
    const QImage preview = w->controls().preview->image();
    EXPECT_EQ(preview, painted(preview.size(), [&](const PixelView& v) {
                  ShowThumb(v, first.ResultPlanes, first.BrushPlanes.a, 64, 64);
              }));
    PictureBox* strip = w->controls().sourceStrip;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    strip->Refresh();
    const QImage shown = strip->image();
    EXPECT_EQ(shown, painted(shown.size(), [&](const PixelView& v) {
                  paintStrip(v, 0x202020, s.SourceFrames, 64, 64, 30);
              }));
    // As many of the 30 thumbnails as fit, one every 37 pixels from x = 48.
    const QImage background = painted(shown.size(), [&](const PixelView& v) {
        HighlightBox(v, 0, 0, v.width, v.height, 0x20, 0x20, 0x20, 80);
    });
    // Thumbnails start at x = 48, 37 pixels apart; the last one is cut at the strip's edge. In a
    // strip 425 wide, frame 10 starts at 418 and keeps 7 columns, and frame 11 would start at 455,
    // past the edge, which breaks the loop.
    for (int frame = 0; 37 * frame < shown.width(); ++frame) {
        const int left = 48 + 37 * frame;
        if (left >= shown.width()) break;
        // Each visible thumbnail area must differ from the bare background, proving a frame was
        // drawn there.
        EXPECT_NE(shown.copy(left, 0, std::min(37, shown.width() - left), 37),
                  background.copy(left, 0, std::min(37, shown.width() - left), 37))
            << "thumbnail " << frame;
    }
}

TEST_F(EditorTest, ControlsSitAtTheirDesignPlaces) {
    start();
    // The client area measures 558 by 385 scale units; the window-manager test derives the
    // menu-bar height from the 385.
    EXPECT_EQ(w->scaleWidth(), 558);
    EXPECT_EQ(w->scaleHeight(), 385);
    const std::pair<QWidget*, QRect> places[] = {
        {c->sourceStrip, {2, 2, 425, 37}},        {c->destStrip, {2, 42, 425, 37}},
        {c->sourceLabel, {4, 2, 40, 14}},         {c->preview, {2, 82, 151, 111}},
        {c->timelineView, {154, 82, 273, 111}},   {c->timeline, {0, 0, 273, 111}},
        {c->timelineScroll, {0, 94, 273, 18}},    {c->play[0], {158, 196, 23, 23}},
        {c->play[1], {182, 196, 23, 23}},         {c->zoomIn, {216, 196, 23, 23}},
        {c->zoomOut, {240, 196, 23, 23}},         {c->createKey, {280, 196, 23, 23}},
        {c->deleteKey, {304, 196, 23, 23}},       {c->clearKeys, {328, 196, 23, 23}},
        {c->splineToggle, {394, 196, 23, 23}},    {c->reset, {418, 196, 35, 23}},
        {c->effectList, {2, 196, 151, 156}},      {c->sliders[0], {262, 236, 130, 17}},
        {c->sliders[5], {262, 336, 130, 17}},     {c->slotCaptions[2], {158, 276, 103, 17}},
        {c->slotReadouts[4], {394, 316, 33, 17}}, {c->keepRender, {104, 366, 95, 17}},
        {c->close, {332, 366, 95, 17}},
    };
    for (const auto& [control, place] : places)
        EXPECT_EQ(control->geometry(), place) << control->metaObject()->className();
    // These controls exist but start hidden.
    for (QWidget* hidden : std::initializer_list<QWidget*>{c->timelineScroll, c->undo, c->saveUndos,
                                                           c->saveUndosLabel, c->previewSnapshot})
        EXPECT_TRUE(hidden->isHidden()) << hidden->metaObject()->className();
    EXPECT_TRUE(c->splineToggle->isToggle());
    // A value of -1 means the spline toggle starts switched on.
    EXPECT_EQ(c->splineToggle->value(), -1) << "the toggle starts on";
    EXPECT_EQ(c->reset->toolTip(), "Reset all attributes");
    EXPECT_TRUE(c->reset->font().underline());
    EXPECT_EQ(c->render->toolTip(), "Render with the current settngs.");
    EXPECT_EQ(c->keepRender->toolTip(),
              "Move the current render or \"Dest\" into the \"Source\" track.");
    EXPECT_EQ(c->undo->toolTip(), "Undo the last render");
}

TEST_F(EditorTest, TheOptionsMenuListsItsEntries) {
    start();
    QStringList entries;
    for (Menu* m :
         {c->keepRenderItem, c->getBrushItem, c->useSourceItem, c->useDestItem, c->deleteUndosItem})
        entries << m->caption();
    EXPECT_EQ(c->options->caption(), "Options");
    EXPECT_EQ(entries, QStringList({"Keep render", "Get brush", "Use 'source' as brush",
                                    "Use 'dest' as brush", "Delete undos"}));
    // The submenu holds six actions for five items because a separator follows the first one.
    const QList<QAction*> shown = c->options->subMenu()->actions();
    ASSERT_EQ(shown.size(), 6);
    EXPECT_TRUE(shown[1]->isSeparator());
    // "Delete undos" is in the menu but starts invisible.
    EXPECT_FALSE(c->deleteUndosItem->isVisible());
}

TEST_F(EditorTest, ThemingGivesTheTimelineTheBackgroundAndKeepsTheStripLabels) {
    // Only these three pens are set; the checks show where each one lands.
    h.model.setInterfacePen("background", 0x335577);
    h.model.setInterfacePen("text", 0x00EEDD);
    h.model.setInterfacePen("textbackground", 0x112233);
    start();
    EXPECT_EQ(w->backColor(), 0x335577);
    EXPECT_EQ(c->timeline->backColor(), 0x335577);
    // The timeline takes the themed background, but the view around it keeps its own grey.
    EXPECT_EQ(c->timelineView->backColor(), 0x808080) << "the viewport is not themed";
    // The Source and Dest labels keep their fixed colour instead of taking the theme's text pen.
    EXPECT_EQ(c->sourceLabel->foreColor(), 0xCA9793);
    EXPECT_EQ(c->destLabel->foreColor(), 0xCA9793);
    EXPECT_EQ(c->slotCaptions[0]->foreColor(), 0x00EEDD);
    EXPECT_EQ(c->effectList->backColor(), 0x112233);
    EXPECT_EQ(c->zoomIn->backColor(), 0x335577);
}

TEST_F(EditorTest, TheSaveUndosLabelTogglesItsCheckBox) {
    start();
    ASSERT_EQ(c->saveUndos->value(), 0);
    // A release at (2, 2) inside the label is enough; no press is sent before it.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    // sendEvent delivers at once, so the checkbox can be read right after; each release flips it,
    // 0 to 1 and back to 0.
    QCoreApplication::sendEvent(c->saveUndosLabel, &release);
    EXPECT_EQ(c->saveUndos->value(), 1);
    QCoreApplication::sendEvent(c->saveUndosLabel, &release);
    EXPECT_EQ(c->saveUndos->value(), 0);
}

}  // namespace
}  // namespace wex
