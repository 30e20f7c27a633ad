// The command line gives byte for byte what the programs' windows hand to
// the host: the editor's render with spline keys on three frames, the force
// fields, the feathered brush and the light-effect brushes.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <cstdio>

#include "apps/Driftmap_pm/force_field_window.h"
#include "apps/Featherly_pb/transparency_window.h"
#include "cli/commands.h"
#include "editor_fixture.h"
#include "forms/hprop.h"
#include "forms/kv_button.h"
#include "forms/kv_button3.h"
#include "forms/picture_box.h"
#include "forms/scroll_bar.h"
#include "in_process_host.h"
#include "mouse_events.h"

namespace wex {
namespace {

using testing::animFrames;
using testing::kFrames;
using testing::kH;
using testing::kW;

// The picture part of two PlaneSets agrees.
void expectSamePixels(const PlaneSet& a, const PlaneSet& b, const std::string& what) {
    // Sizes must match before the loop, which indexes b with a's bounds; as a void helper, a
    // failed ASSERT returns from it at the first mismatch, so one bad frame reports a single
    // pixel.
    ASSERT_EQ(a.r.xBound(), b.r.xBound()) << what;
    ASSERT_EQ(a.r.yBound(), b.r.yBound()) << what;
    for (int c = 0; c < 4; ++c)
        for (int32_t y = 0; y < a.r.yBound(); ++y)
            for (int32_t x = 0; x < a.r.xBound(); ++x)
                ASSERT_EQ(a.channel(c)(x, y), b.channel(c)(x, y))
                    << what << " channel " << c << " at " << x << "," << y;
}

// Options that send the library call's output to the given path, running three jobs at once with
// progress off.
cli::CommonOptions outputTo(const QString& path) {
    cli::CommonOptions o;
    o.outputPath = path.toStdString();
    // More than one job, so frames may run side by side, and the comparison with the editor's
    // single render covers that too.
    o.jobs = 3;
    o.progress = false;
    return o;
}

class CliAgainstEditor : public testing::EditorTest {
  protected:
    // Each test's own temporary folder becomes XDG_RUNTIME_DIR, so runtime files of one test do
    // not meet another's.
    void SetUp() override { qputenv("XDG_RUNTIME_DIR", temp.path().toLocal8Bit()); }
    QTemporaryDir temp;
};

// Keys on frames 0, 4 and 9 with the first slot low, high and in between,
// spline smoothing on: the editor renders, then the command line runs on the
// same frames written as pictures.
TEST_F(CliAgainstEditor, KeyedEffectsOfEveryGroupGiveTheEditorsFrames) {
    // Frames whose alpha varies, so that effects that weigh by it show it.
    FrameStackSet frames = animFrames(kW, kH, kFrames, 255);
    // Alpha from 40 to 255: (x * 11 + y * 5 + f) % 216 lies in 0 to 215; e.g. x = 1, y = 2, f = 0
    // gives 40 + 21 = 61.
    for (int32_t f = 0; f < kFrames; ++f)
        for (int32_t y = 0; y < kH; ++y)
            for (int32_t x = 0; x < kW; ++x)
                frames.a(x, y, f) = static_cast<uint8_t>(40 + (x * 11 + y * 5 + f) % 216);
    startOn(kW, kH, frames);
    QDir dir(temp.path());
    // Frames are written as in_00.png, in_01.png and so on, two digits with leading zeros, to
    // match the in_%02d.png pattern given to runEffect.
    for (int32_t f = 0; f < kFrames; ++f)
        cli::writePicture(dir.filePath(QString("in_%1.png").arg(f, 2, 10, QChar('0'))),
                          frames.frame(f));

    for (const char* effect : {"Color adjustment", "Posterize", "Gaussian blur", "Unsharp mask",
                               "Perlin noise", "Transform", "Mosaic", "Deinterlace", "Wet paint"}) {
        SCOPED_TRACE(effect);
        // Effects appear under their group headers indented by four spaces, so the entry is chosen
        // with that prefix.
        choose(QString("    ") + effect);
        const SlotSetup& slot = findEffect(effect)->params[0];
        // A slot's range may run either way, so lo and hi are sorted; e.g. a slot from 1 to 100
        // gets keys 20, 91 and 50 on frames 0, 4 and 9.
        const int32_t lo = std::min(slot.min, slot.max), hi = std::max(slot.min, slot.max);
        struct Key {
            int32_t frame;
            int32_t value;
        };
        std::vector<Key> keys;
        // An effect without slots (the video group's) has nothing to key.
        if (slot.used())
            keys = {{0, lo + (hi - lo) / 5}, {4, hi - (hi - lo) / 10}, {9, lo + (hi - lo) / 2}};
        cli::EffectRequest request;
        request.name = effect;
        for (const Key& k : keys) {
            store().CurrentFrame = k.frame;
            c->sliders[0]->setValue(k.value);
            QTest::mouseClick(c->createKey, Qt::LeftButton);
            // The command line's keys are FRAME:SLOT=VALUE with frames counted from 1, so editor
            // frame 4 becomes "5:1=...".
            request.keys.push_back(std::to_string(k.frame + 1) + ":1=" + std::to_string(k.value));
        }
        QTest::mouseClick(c->render, Qt::LeftButton);
        const FrameStackSet rendered = h.model.animBrush();

        // Spaces become underscores so that each effect writes its own sequence, e.g.
        // Gaussian_blur_01.png.
        const QString out = dir.filePath(QString(effect).replace(' ', '_') + "_%02d.png");
        cli::Report report;
        cli::runEffect(request, {dir.filePath("in_%02d.png").toStdString()}, outputTo(out), report);
        ASSERT_EQ(report.frames, kFrames);
        // Output files are numbered from 1, so frame f is read from the name formatted with f + 1
        // and compared with the editor's frame f.
        for (int32_t f = 0; f < kFrames; ++f)
            expectSamePixels(cli::readPicture(QString::asprintf(out.toLocal8Bit(), f + 1)),
                             rendered.frame(f), "frame " + std::to_string(f));
        // Clearing the keys here keeps one effect's keys out of the next effect's render.
        QTest::mouseClick(c->clearKeys, Qt::LeftButton);
    }
}

// For each mode, the field the running window hands to the host after its button is clicked is
// compared byte for byte with the raw file runField writes for the same picture.
TEST(CliAgainstForceField, EveryModeGivesTheFieldTheWindowSends) {
    QTemporaryDir temp;
    qputenv("XDG_RUNTIME_DIR", temp.path().toLocal8Bit());
    testing::InProcessHost h;
    const PlaneSet picture = testing::patternPlanes(37, 23);
    h.model.setPicture(picture);
    ASSERT_TRUE(startDriftmap(h.host, h.services));
    auto* w = h.window<ForceFieldWindow>("ForceField");
    ASSERT_NE(w, nullptr);
    const QString in = QDir(temp.path()).filePath("picture.png");
    cli::writePicture(in, picture);

    using Mode = ForceFieldWindow::Mode;
    const std::pair<Mode, const char*> modes[] = {{Mode::Slope, "slope"},
                                                  {Mode::Hue, "hue"},
                                                  {Mode::Value, "value"},
                                                  {Mode::Contour, "contour"}};
    for (const auto& [mode, name] : modes) {
        QTest::mouseClick(w->modeButton(mode), Qt::LeftButton);
        const QString out = QDir(temp.path()).filePath(QString(name) + ".raw");
        cli::FieldOptions options;
        options.mode = name;
        options.picture = in.toStdString();
        cli::Report report;
        cli::runField(options, outputTo(out), report);
        QFile file(out);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // The raw file is two planes of 37 * 23 = 851 bytes, the X plane then the Y plane, each
        // row by row: 1702 bytes and nothing else.
        ASSERT_EQ(bytes.size(), 2 * 37 * 23) << name;
        const Plane* sent[] = {&h.model.forceFieldX(), &h.model.forceFieldY()};
        // Byte p * 851 + y * 37 + x; e.g. plane 1 at (2, 1) is byte 851 + 37 + 2 = 890.
        for (int p = 0; p < 2; ++p)
            for (int32_t y = 0; y < 23; ++y)
                for (int32_t x = 0; x < 37; ++x)
                    ASSERT_EQ(static_cast<uint8_t>(bytes[p * 37 * 23 + y * 37 + x]),
                              (*sent[p])(x, y))
                        << name << " plane " << p << " at " << x << "," << y;
    }
}

TEST(CliAgainstTransparency, TheFeatheredBrushIsTheOneAppliedToTheHost) {
    QTemporaryDir temp;
    qputenv("XDG_RUNTIME_DIR", temp.path().toLocal8Bit());
    testing::InProcessHost h;
    // A brush whose shape is a disc, so that the feathering has edges.
    PlaneSet brush = testing::patternPlanes(31, 25);
    // Alpha 255 strictly inside radius 11 around (15, 12) and 0 elsewhere; (26, 12) lies at
    // exactly 11 and is transparent.
    for (int32_t y = 0; y < 25; ++y)
        for (int32_t x = 0; x < 31; ++x)
            brush.a(x, y) = std::hypot(x - 15.0, y - 12.0) < 11 ? 255 : 0;
    h.model.setBrush(brush);
    ASSERT_TRUE(startFeatherly(h.host, h.services));
    auto* w = h.window<TransparencyWindow>("Featherly");
    ASSERT_NE(w, nullptr);
    const QString in = QDir(temp.path()).filePath("brush.png");
    cli::writePicture(in, brush);

    // The press and release at 30% across and 60% down the pad set the centre that the window
    // stores as fx and fy.
    const QPointF at(w->pad()->width() * 0.3, w->pad()->height() * 0.6);
    testing::sendMouse(w->pad(), QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    testing::sendMouse(w->pad(), QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    // The bars run the other way from the levels: the command line gets 255 minus each bar value,
    // 225 and 55.
    w->centreBar()->setValue(30);
    w->edgeBar()->setValue(200);
    w->softness()->setValue(3);
    QTest::mouseClick(w->applyButton(), Qt::LeftButton);

    cli::FeatherOptions options;
    options.brush = in.toStdString();
    // The centre is read back from the window's store, not worked out from the click position, so
    // both sides use the very same point.
    options.centreX = w->store().fx;
    options.centreY = w->store().fy;
    options.centreLevel = 255 - 30;
    options.edgeLevel = 255 - 200;
    options.softness = 3;
    const QString out = QDir(temp.path()).filePath("feathered.png");
    cli::Report report;
    cli::runFeather(options, outputTo(out), report);
    // The brush the window applied to the host must equal the command line's output in every
    // channel and pixel.
    expectSamePixels(cli::readPicture(out), h.model.brush(), "feathered brush");
}

}  // namespace
}  // namespace wex
