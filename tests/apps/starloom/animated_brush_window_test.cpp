/*
 * Drives Starloom's animated-brush window, opened from the effect panel. SetUp starts the panel,
 * picks an effect file and clicks the animated button. begin settles pending renders, sets the
 * frame count, clears the logs and presses Begin. Results are checked against handOffCalls, the
 * host calls for a brush of size S whose last frame index is m, and against expectedFrame, which
 * renders a frame from the panel's settings and the window's two speeds and converts it as the
 * host keeps it. AnimatedRefusal makes the host refuse one named call to check that the hand-off
 * stops there with one message.
 */
#include <gtest/gtest.h>

#include <QTest>

#include "apps/Starloom_pb/animated_brush_window.h"
#include "forms/controls.h"
#include "forms/hprop.h"
#include "forms/kv_button.h"
#include "forms/picture_box.h"
#include "window_fixture.h"

namespace wex {
namespace {

using testing::asHostKeepsIt;
using testing::kBackground;
using testing::kText;
using testing::sendMouse;

const QString kNotAvailable = "This feature is not be available in this version of Wexfield";

// The hand-off of an animated brush of size S with frames 0..m.
QStringList handOffCalls(int32_t S, int32_t m) {
    // m is the last frame index, so 30 frames give "frames 120x120x29".
    const QString frames = QString("frames %1x%1x%2").arg(S).arg(m);
    return {QString("Wex_CreateEmptyBrush(%1, %1)").arg(S), "Wex_ActivateCustomBrush()",
            QString("Wex_CreateNewAnBr(%1)").arg(m),        "Wex_SeAnimtBrush_R(" + frames + ")",
            "Wex_SeAnimtBrush_G(" + frames + ")",           "Wex_SeAnimtBrush_B(" + frames + ")",
            "Wex_SeAnimtBrush_A(" + frames + ")",           "Wex_Refresh_BrushDisplays()"};
}

// Frame f of the host's animated brush as a render turned into a brush.
PlaneSet hostFrame(const host::HostModel& model, int32_t f) {
    // Copies frame f of each of the four channels into a still plane set, for comparison with
    // expectedFrame.
    PlaneSet frame;
    for (int c = 0; c < 4; ++c)
        frame.channel(c) = model.animBrush().channel(c).framePlane(f);
    return frame;
}

class AnimatedTest : public testing::StarloomTest {
  protected:
    void SetUp() override {
        StarloomTest::SetUp();
        // This pen becomes the sliders' highlight colour checked below.
        h.model.setInterfacePen("outline", 0x445566);
        ASSERT_NE(start(), nullptr);
        pick("twinkling_cluster.lfs");
        QTest::mouseClick(w->animatedButton(), Qt::LeftButton);
        a = w->animatedWindow();
        ASSERT_NE(a, nullptr);
    }

    void begin(const QString& frameCount) {
        settle();  // what the panel's sliders asked for
        a->frameCount()->setText(frameCount);
        host.clear();
        h.services.clearCalls();
        QTest::mouseClick(a->beginButton(), Qt::LeftButton);
        settle();
    }

    // What frame f of the host's brush must be for the panel as it stands.
    PlaneSet expectedFrame(int16_t f) const {
        // The window's speed sliders give the animation rates, and the panel's size sets the
        // host's plane size.
        const halo::RgbPlanes render =
            testing::renderFrame(w->settings(), static_cast<float>(a->noiseSpeed()->value()),
                                 static_cast<float>(a->streakSpeed()->value()), f);
        return asHostKeepsIt(render, w->brushSize());
    }

    AnimatedBrushWindow* a = nullptr;
};

TEST_F(AnimatedTest, OpensCentredOnThePanelWithItsControlsThemed) {
    EXPECT_EQ(a->caption(), "Create animated brush");
    EXPECT_EQ(a->size(), QSize(324, 118));
    // Centred within 2 pixels, measured as the Manhattan distance between frame centres.
    EXPECT_LE((a->frameGeometry().center() - w->frameGeometry().center()).manhattanLength(), 2);
    EXPECT_EQ(a->preview()->geometry(), QRect(8, 8, 99, 99));
    EXPECT_EQ(a->preview()->backColor(), 0x000000);
    EXPECT_EQ(a->noiseSpeed()->geometry(), QRect(186, 10, 125, 17));
    EXPECT_EQ(a->streakSpeed()->geometry(), QRect(186, 30, 125, 17));
    EXPECT_EQ(a->noiseSpeed()->value(), 10);
    EXPECT_EQ(a->streakSpeed()->value(), 10);
    EXPECT_EQ(a->frameCount()->geometry(), QRect(186, 54, 77, 21));
    EXPECT_EQ(a->frameCount()->text(), "30");
    EXPECT_EQ(a->beginButton()->geometry(), QRect(204, 86, 111, 21));
    EXPECT_EQ(a->beginButton()->caption(), "Begin");
    // Themed through the panel's PrefsCallback.
    EXPECT_EQ(a->backColor(), kBackground);
    EXPECT_EQ(a->noiseSpeed()->foreColor(), 0xEEEEEE);
    EXPECT_EQ(a->noiseSpeed()->highlight(), 0x445566);
    EXPECT_EQ(a->frameCount()->foreColor(), kText);
}

TEST_F(AnimatedTest, BeginWithThirtyFramesHandsOverFramesZeroToTwentyNine) {
    begin("30");
    EXPECT_EQ(host.calls(), handOffCalls(120, 29));
    EXPECT_TRUE(h.serviceMessages().isEmpty());
    ASSERT_EQ(h.model.animBrush().r.frames(), 30);
    for (int16_t f : {0, 1, 14, 29})
        EXPECT_EQ(hostFrame(h.model, f), expectedFrame(f)) << "frame " << f;
    EXPECT_NE(hostFrame(h.model, 0), hostFrame(h.model, 1)) << "the frames move";
    // The preview shows the last frame, centred on (50, 50).
    const FrameStackSet& frames = a->frames();
    // The 99-pixel preview centred on (50, 50) maps to pixel (60, 60) of the 120-pixel frame,
    // packed as red, then green shifted 8 bits, then blue shifted 16.
    EXPECT_EQ(a->preview()->point(50, 50),
              frames.r(60, 60, 29) | frames.g(60, 60, 29) << 8 | frames.b(60, 60, 29) << 16);
    EXPECT_TRUE(a->isLoaded()) << "the window stays open";
}

TEST_F(AnimatedTest, FrameCountsBelowThreeGiveThreeFrames) {
    // Empty, negative, fractional and non-numeric counts all give three frames, with last index 2.
    for (const char* text : {"1", "0", "", "2.5", "3.5", "-4", "frames"}) {
        begin(text);
        EXPECT_EQ(host.calls(), handOffCalls(120, 2)) << '"' << text << '"';
        EXPECT_EQ(h.model.animBrush().r.frames(), 3) << '"' << text << '"';
    }
    // The expectations fit a last index of the count minus one rounded half to even: "3.5" gives
    // round(2.5) = 2, so three frames, and "4.5" gives round(3.5) = 4, so five frames.
    begin("4.5");
    EXPECT_EQ(h.model.animBrush().r.frames(), 5) << "round(3.5) is 4";
}

TEST_F(AnimatedTest, TakesThePanelsSizeAndValuesWhenBeginIsPressed) {
    // A move 20 pixels from the pad's centre sets the brush size to 40.
    sendMouse(w->pad(), QEvent::MouseMove, {65.5, 45.5}, Qt::NoButton, Qt::LeftButton);
    ASSERT_EQ(w->brushSize(), 40);
    w->green()->setValue(50);
    w->noiseType()->setValue(3);
    w->noise()->setValue(120);
    a->noiseSpeed()->setValue(25);
    a->streakSpeed()->setValue(0);
    begin("4");
    EXPECT_EQ(host.calls(), handOffCalls(40, 3));
    for (int16_t f = 0; f < 4; ++f)
        EXPECT_EQ(hostFrame(h.model, f), expectedFrame(f)) << "frame " << f;
    // The window's caster takes the panel's noise type as it stands at Begin.
    EXPECT_EQ(a->caster().NoiseType, 3);
}

TEST_F(AnimatedTest, NoNoiseTypeRendersEveryFrameWithGrainAndNoiseOn) {
    w->noise()->setValue(200);
    ASSERT_EQ(w->noiseType()->value(), 0);
    begin("5");
    fxbrush::EffectSettings withoutNoise = w->settings();
    for (int16_t f = 0; f < 5; ++f) {
        const PlaneSet frame = hostFrame(h.model, f);
        EXPECT_EQ(frame, expectedFrame(f)) << "frame " << f;
        // The same frame with the panel's "no noise" taken literally differs.
        halo::Halocaster plain;
        // The two 10s match the window's default speeds.
        fxbrush::setFrame(plain, withoutNoise, 10, 10, f);
        plain.NoiseType = 0;
        plain.Render();
        EXPECT_NE(frame, asHostKeepsIt(plain.RenderResult(), 120)) << "frame " << f;
    }
    // A panel noise type of 0 is rendered as type 1 with noise on.
    EXPECT_EQ(a->caster().NoiseType, 1);
    EXPECT_TRUE(a->caster().NoiseOn);
    EXPECT_TRUE(a->caster().Animate);
}

class AnimatedRefusal : public AnimatedTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(AnimatedRefusal, AHostWithoutAnimatedBrushesIsToldSo) {
    fussy.refused = {GetParam()};
    begin("3");
    EXPECT_EQ(h.serviceMessages(), QStringList{kNotAvailable});
    const QStringList all = handOffCalls(120, 2);
    QStringList expected;
    // Expected calls run up to and including the refused one; nothing after it is sent.
    for (const QString& call : all) {
        expected << call;
        if (call.startsWith(GetParam())) break;
    }
    EXPECT_EQ(host.calls(), expected);
    EXPECT_TRUE(a->isLoaded());
}

INSTANTIATE_TEST_SUITE_P(Calls, AnimatedRefusal,
                         ::testing::Values("Wex_CreateEmptyBrush", "Wex_ActivateCustomBrush",
                                           "Wex_CreateNewAnBr", "Wex_SeAnimtBrush_R",
                                           "Wex_SeAnimtBrush_A"));

TEST_F(AnimatedTest, ARefusedRefreshIsIgnored) {
    fussy.refused = {"Wex_Refresh_BrushDisplays"};
    begin("3");
    EXPECT_TRUE(h.serviceMessages().isEmpty());
    EXPECT_EQ(host.calls(), handOffCalls(120, 2));
    // A refused refresh is silent and the host keeps the brush.
    EXPECT_EQ(h.model.animBrush().r.frames(), 3);
}

TEST_F(AnimatedTest, AFileThatCannotBeRenderedIsExplainedAndNothingIsSent) {
    folder.write("twinkling_cluster.lfs", "lfs 1\n[stars]\ndensity = -1\n");
    begin("30");
    ASSERT_EQ(h.serviceMessages().size(), 1);
    EXPECT_TRUE(h.serviceMessages()[0].startsWith("twinkling_cluster.lfs: line 3: "))
        << h.serviceMessages()[0].toStdString();
    EXPECT_TRUE(host.calls().isEmpty());
    EXPECT_FALSE(h.model.hasAnimBrush());
}

TEST_F(AnimatedTest, ClosingItLeavesThePanelAndTheNextOpensAfresh) {
    a->frameCount()->setText("12");
    a->close();
    EXPECT_TRUE(w->isLoaded());
    // Flushing deferred deletes destroys the closed window, so the panel's pointer to it becomes
    // null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(w->animatedWindow(), nullptr);
    QTest::mouseClick(w->animatedButton(), Qt::LeftButton);
    ASSERT_NE(w->animatedWindow(), nullptr);
    // The new window starts from the default count, not the 12 typed before closing.
    EXPECT_EQ(w->animatedWindow()->frameCount()->text(), "30");
}

}  // namespace
}  // namespace wex
