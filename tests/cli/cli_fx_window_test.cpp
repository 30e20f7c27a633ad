// The command line's light-effect brushes are the ones the fx brush window
// and its animation window hand to the host.
#include <gtest/gtest.h>

#include <QTest>

#include "apps/Starloom_pb/animated_brush_window.h"
#include "cli/commands.h"
#include "forms/controls.h"
#include "forms/hprop.h"
#include "forms/kv_button.h"
#include "forms/picture_box.h"
#include "window_fixture.h"

namespace wex {
namespace {

// Runs the command-line effect renderer with the settings shown in the fx brush window and
// compares its pictures with what the window handed to the host.
class CliAgainstFxBrush : public testing::StarloomTest {
  protected:
    // Copies the panel's current effect settings into command-line options and resolves the
    // settings file inside the fixture's folder.
    cli::FxOptions optionsOfThePanel(const QString& file) const {
        const fxbrush::EffectSettings s = w->settings();
        cli::FxOptions o;
        o.settingsFile = QDir(folder.path()).filePath(file).toStdString();
        o.size = s.size;
        o.red = s.red;
        o.green = s.green;
        o.blue = s.blue;
        o.noiseAmount = s.noiseAmount;
        o.noiseType = s.noiseType;
        return o;
    }
    // Renders with three jobs and no progress output, checks the reported frame count, and reads
    // back the last output file, which is the final frame of an animation.
    PlaneSet run(const cli::FxOptions& options, const QString& output, int frames) {
        cli::CommonOptions common;
        common.outputPath = QDir(folder.path()).filePath(output).toStdString();
        common.jobs = 3;
        common.progress = false;
        cli::Report report;
        cli::runFx(options, common, report);
        EXPECT_EQ(report.frames, frames);
        return cli::readPicture(QString::fromStdString(report.outputs.back()));
    }
};

// The picture part of two PlaneSets agrees.
void expectSamePixels(const PlaneSet& a, const PlaneSet& b, const std::string& what) {
    // Only the red x bounds are compared first; the loops stop below each bound, so spare columns
    // and rows are ignored.
    ASSERT_EQ(a.r.xBound(), b.r.xBound()) << what;
    for (int c = 0; c < 4; ++c)
        for (int32_t y = 0; y < a.r.yBound(); ++y)
            for (int32_t x = 0; x < a.r.xBound(); ++x)
                ASSERT_EQ(a.channel(c)(x, y), b.channel(c)(x, y))
                    << what << " channel " << c << " at " << x << "," << y;
}

TEST_F(CliAgainstFxBrush, StillAndAnimatedBrushesAreTheWindowsOnes) {
    ASSERT_NE(start(), nullptr);
    pick("twinkling_cluster.lfs");
    // Dragging away from the pad's centre resizes the brush, so the still test uses a size other
    // than the start size.
    drag({w->pad()->width() / 2.0 + 20, w->pad()->height() / 2.0 + 9});
    release({w->pad()->width() / 2.0 + 20, w->pad()->height() / 2.0 + 9});
    const cli::FxOptions still = optionsOfThePanel("twinkling_cluster.lfs");
    ASSERT_NE(still.size, fxbrush::kStartSize) << "the drag sized the brush";
    expectSamePixels(run(still, "still.png", 1), hostBrush(), "still brush");

    QTest::mouseClick(w->animatedButton(), Qt::LeftButton);
    AnimatedBrushWindow* a = w->animatedWindow();
    ASSERT_NE(a, nullptr);
    a->frameCount()->setText("4");
    a->noiseSpeed()->setValue(25);
    QTest::mouseClick(a->beginButton(), Qt::LeftButton);
    settle();
    // The animated options repeat the panel settings plus the values typed or read from the
    // animation window. frame(3) is the fourth frame, which should match the last file written.
    cli::FxOptions animated = optionsOfThePanel("twinkling_cluster.lfs");
    animated.frames = 4;
    animated.noiseSpeed = 25;
    animated.streakSpeed = a->streakSpeed()->value();
    const PlaneSet last = run(animated, "anim_%d.png", 4);
    expectSamePixels(last, h.model.animBrush().frame(3), "frame 4");
}

}  // namespace
}  // namespace wex
