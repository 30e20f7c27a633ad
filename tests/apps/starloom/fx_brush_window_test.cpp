/*
 * Drives the Starloom panel through StarloomTest on the in-process host, checking its layout, the
 * exact host calls each render makes, and the brush pixels against reference renders. start()
 * returns once the first sample has rendered at size 120. After that, pick(), a slider change
 * followed by settle(), and drag() then release() on the pad each cause another render. Host calls
 * pass through a RecordingHost wrapped around a FussyHost, so tests can compare the whole call
 * list and make chosen methods fail. Calling host.clear() before an action limits the comparison
 * to the calls that action causes.
 */
#include <gtest/gtest.h>

#include <QTest>
#include <functional>

#include "apps/Starloom_pb/animated_brush_window.h"
#include "forms/controls.h"
#include "forms/file_list_box.h"
#include "forms/hprop.h"
#include "forms/kv_button.h"
#include "forms/picture_box.h"
#include "window_fixture.h"

namespace wex {
namespace {

using testing::asHostKeepsIt;
using testing::kBackground;
using testing::putBrushCalls;
using testing::sendMouse;
using testing::StarloomTest;

// Besides the layout, start() must already have rendered the first sample in name order and made
// it the host's active custom brush, with no service message shown.
TEST_F(StarloomTest, OpensWithItsControlsAndSendsTheFirstSampleAtOnce) {
    ASSERT_NE(start(), nullptr);
    EXPECT_EQ(w->caption(), "Create fx brush");
    EXPECT_EQ(w->size(), QSize(300, 288));
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->pad()->geometry(), QRect(8, 8, 131, 131));
    EXPECT_EQ(w->pad()->toolTip(), "Click and drag here to change size");
    EXPECT_EQ(w->fileList()->geometry(), QRect(140, 8, 153, 128));
    EXPECT_EQ(w->fileList()->pattern(), "*.lfs");
    QStringList listed;
    for (int i = 0; i < w->fileList()->count(); ++i)
        listed << w->fileList()->itemText(i);
    EXPECT_EQ(listed, folder.names());
    EXPECT_EQ(w->editorButton()->caption(), "Editor...");
    EXPECT_EQ(w->editorButton()->geometry(), QRect(10, 260, 111, 21));
    EXPECT_EQ(w->animatedButton()->caption(), "Create animated...");
    EXPECT_EQ(w->animatedButton()->geometry(), QRect(180, 260, 111, 21));
    // The five sliders share x 72, width 219 and height 17, and stand 20 pixels apart from y 150.
    // The colour sliders run 0 to 400 and start at 200, noise runs 0 to 200, and noise type runs 0
    // to 4.
    const struct {
        HProp* slider;
        int y, max, value;
    } sliders[] = {{w->red(), 150, 400, 200},
                   {w->green(), 170, 400, 200},
                   {w->blue(), 190, 400, 200},
                   {w->noise(), 210, 200, 0},
                   {w->noiseType(), 230, 4, 0}};
    for (const auto& s : sliders) {
        EXPECT_EQ(s.slider->geometry(), QRect(72, s.y, 219, 17));
        EXPECT_EQ(s.slider->min(), 0);
        EXPECT_EQ(s.slider->max(), s.max);
        EXPECT_EQ(s.slider->value(), s.value);
        EXPECT_EQ(s.slider->foreColor(), 0xEEEEEE) << "themed";
    }
    EXPECT_EQ(w->backColor(), kBackground);

    // Loading themes the window, then selecting the first sample renders it.
    QStringList expected = {"Wex_SendFormObject(form /Forms/Starloom, 0)"};
    for (const char* pen : {"background", "outline", "text", "textbackground", "trim"})
        expected << QString("Wex_GetInterfacePen(\"%1\")").arg(pen);
    // putBrushCalls(120) appends the eleven calls of one still brush, restoring the mode Airbrush
    // and the steps 7 that SetUp gave the model.
    expected << putBrushCalls(120);
    EXPECT_EQ(host.calls(), expected);
    EXPECT_EQ(w->fileList()->fileName(), folder.names().first());
    EXPECT_EQ(w->brushSize(), 120);
    // The fixture renders the reference with its own Halocaster from the sample's start settings.
    // asHostKeepsIt then zeroes the spare row and column, as the host stores them.
    const halo::RgbPlanes render = testing::renderStill(settingsFor(folder, folder.names()[0]));
    EXPECT_EQ(hostBrush(), asHostKeepsIt(render, 120));
    EXPECT_TRUE(h.model.customBrushActive());
    EXPECT_TRUE(h.serviceMessages().isEmpty());
}

TEST_F(StarloomTest, PickingASampleMakesItTheHostsBrushAndShowsItOnThePad) {
    ASSERT_NE(start(), nullptr);
    for (const QString& name : {QString("nebula.lfs"), QString("star_field.lfs")}) {
        // Clearing once per sample keeps each comparison to the calls of that one pick.
        host.clear();
        pick(name);
        EXPECT_EQ(host.calls(), putBrushCalls(120)) << name.toStdString();
        const halo::RgbPlanes render = testing::renderStill(settingsFor(folder, name));
        EXPECT_EQ(hostBrush(), asHostKeepsIt(render, 120)) << name.toStdString();
        // The window's own copy is compared with brushFromResult as it stands, while the host's
        // copy has its spare row and column zeroed.
        EXPECT_EQ(w->brush(), fxbrush::brushFromResult(render, 120));
        // Brush pixel (x, y) shows at (66 - 60 + x, 66 - 60 + y) on the pad.
        const QImage& pad = w->pad()->image();
        // Brush points (0, 0) and (119, 119) land at pad pixels (6, 6) and (125, 125), so both
        // brush corners fall inside the 131-pixel pad.
        for (const QPoint p : {QPoint(60, 60), QPoint(0, 0), QPoint(119, 119), QPoint(30, 97)})
            EXPECT_EQ(pad.pixel(6 + p.x(), 6 + p.y()),
                      qRgb(render.r(p.x(), p.y()), render.g(p.x(), p.y()), render.b(p.x(), p.y())))
                << name.toStdString() << " " << p.x() << "," << p.y();
    }
}

TEST_F(StarloomTest, EverySliderRendersAgainWithItsValue) {
    ASSERT_NE(start(), nullptr);
    pick("bright_star.lfs");
    const struct {
        const char* name;
        HProp* slider;
        int value;
        std::function<void(fxbrush::EffectSettings&)> expect;
    } cases[] = {
        {"Red", w->red(), 0, [](auto& s) { s.red = 0; }},
        {"Green", w->green(), 400, [](auto& s) { s.green = 400; }},
        {"Blue", w->blue(), 37, [](auto& s) { s.blue = 37; }},
        {"Noise", w->noise(), 150, [](auto& s) { s.noiseAmount = 150; }},
        {"Noise type", w->noiseType(), 2, [](auto& s) { s.noiseType = 2; }},
    };
    // expected is never reset, so each case adds its change on top of the earlier ones. The last
    // render therefore has red 0, green 400, blue 37, noise 150 and noise type 2 all at once.
    fxbrush::EffectSettings expected = settingsFor(folder, "bright_star.lfs");
    for (const auto& c : cases) {
        host.clear();
        c.slider->setValue(c.value);
        // Waits until the render that the slider change started has landed, before the calls are
        // compared.
        settle();
        c.expect(expected);
        EXPECT_EQ(host.calls(), putBrushCalls(120)) << c.name;
        EXPECT_EQ(hostBrush(), asHostKeepsIt(testing::renderStill(expected), 120)) << c.name;
    }
    EXPECT_TRUE(w->caster().NoiseOn);
    EXPECT_EQ(w->caster().NoiseType, 2);
    // Red 0 takes red out of the whole brush.
    for (int32_t y = 0; y < 120; ++y)
        for (int32_t x = 0; x < 120; ++x)
            ASSERT_EQ(hostBrush().r(x, y), 0) << x << "," << y;
    // Noise type 0 turns noise off even though the noise amount is still 150, so NoiseOn follows
    // the type.
    w->noiseType()->setValue(0);
    settle();
    EXPECT_FALSE(w->caster().NoiseOn);
}

// Each expected size is twice the distance from the pad's centre, rounded half to even and never
// below 8. For (106, 65.5) the distance is 40.5, which rounds to 40 and gives 80; for (65, 66) it
// is about 0.7, which gives 2 and is raised to 8.
TEST_F(StarloomTest, DraggingOnThePadSetsTheSizeAndLettingGoRenders) {
    ASSERT_NE(start(), nullptr);
    const struct {
        QPointF to;
        int32_t S;
    } cases[] = {
        {{65.5, 65.5}, 8},   // the pad's centre: the smallest size
        {{106, 65.5}, 80},   // 40.5 pixels: round(40.5) is 40
        {{20, 65.5}, 92},    // 45.5 pixels: round(45.5) is 46
        {{65.5, 24.5}, 82},  // 41 pixels
        {{65, 66}, 8},       // 0.7 pixels: round gives 1
    };
    for (const auto& c : cases) {
        drag(c.to);
        EXPECT_EQ(w->brushSize(), c.S) << c.to.x() << "," << c.to.y();
        // The size shows on the pad while the drag goes on.
        EXPECT_TRUE(w->sizeReadout()->isVisible());
        EXPECT_EQ(w->sizeReadout()->text(), QString("%1 x %1").arg(c.S));
        // The circle of the new size around the centre (65.5, 65.5), which
        // the pad draws at pixel (66, 66), in the pad's drawing colour.
        const int32_t colour = w->pad()->foreColor();
        // For S = 80 the circle passes through pad pixels (106, 66) and (66, 26), while (107, 66),
        // just outside it, stays 0.
        EXPECT_EQ(w->pad()->point(66 + c.S / 2, 66), colour) << c.S;
        EXPECT_EQ(w->pad()->point(66, 66 - c.S / 2), colour) << c.S;
        EXPECT_EQ(w->pad()->point(66 + c.S / 2 + 1, 66), 0) << c.S;
        // Because the log is cleared after the drag, the calls checked next are those of the
        // release alone: one brush of the dragged size.
        host.clear();
        release(c.to);
        EXPECT_FALSE(w->sizeReadout()->isVisible());
        EXPECT_EQ(host.calls(), putBrushCalls(c.S));
        // An xBound equal to S shows the host's brush was created anew at the dragged size, not
        // kept at 120.
        EXPECT_EQ(hostBrush().r.xBound(), c.S);
        EXPECT_EQ(
            hostBrush(),
            asHostKeepsIt(testing::renderStill(settingsFor(folder, w->fileList()->fileName(), c.S)),
                          c.S));
    }
}

// A move with no button held is not a drag, so the size stays 120 and nothing reaches the host.
TEST_F(StarloomTest, MovingOverThePadWithoutAButtonChangesNothing) {
    ASSERT_NE(start(), nullptr);
    host.clear();
    sendMouse(w->pad(), QEvent::MouseMove, {106, 65.5}, Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(w->brushSize(), 120);
    EXPECT_TRUE(host.calls().isEmpty());
}

TEST_F(StarloomTest, AlphaIsTheTruncatedMeanOfTheRenderedColour) {
    // A wide flat glow whose middle renders as (30, 60, 91).
    folder.write("flat.lfs", "lfs 1\n[glow]\nradius = 4\ncolour = 30 60 91\nfalloff = 0.1\n");
    ASSERT_NE(start(), nullptr);
    pick("flat.lfs");
    const PlaneSet brush = hostBrush();
    int exact = 0;
    for (int32_t y = 0; y < 120; ++y)
        for (int32_t x = 0; x < 120; ++x) {
            const int sum = brush.r(x, y) + brush.g(x, y) + brush.b(x, y);
            // Alpha is the integer mean of the three channels. For (30, 60, 91) the sum is 181,
            // and 181 / 3 truncates 60.33 to 60.
            ASSERT_EQ(brush.a(x, y), sum / 3) << x << "," << y;
            if (brush.r(x, y) == 30 && brush.g(x, y) == 60 && brush.b(x, y) == 91) {
                EXPECT_EQ(brush.a(x, y), 60);
                ++exact;
            }
        }
    EXPECT_GT(exact, 0) << "the glow's middle is (30, 60, 91)";
}

// FussyHost resets the mode to Normal and the steps to 1 whenever a brush is created. Getting
// Smear and 3 back therefore shows the window reads both before creating the brush and restores
// them afterwards.
TEST_F(StarloomTest, ModeAndStepsAreThoseTheHostHadBeforeEveryRender) {
    ASSERT_NE(start(), nullptr);
    EXPECT_EQ(h.model.Wex_GetBrushMode(), "Airbrush");
    EXPECT_EQ(h.model.Wex_GetBrushSteps(), 7);
    h.model.Wex_SetBrushMode("Smear");
    h.model.Wex_SetBrushSteps(3);
    pick("soft_glow.lfs");
    EXPECT_EQ(h.model.Wex_GetBrushMode(), "Smear");
    EXPECT_EQ(h.model.Wex_GetBrushSteps(), 3);
}

struct RefusalCase {
    const char* name;
    QStringList refused;
    QStringList calls;     // from Wex_CreateEmptyBrush on, or all when it is refused
    QStringList messages;  // shown by the program
    bool brushSent;
};

// Runs the refusal test once for each RefusalCase in the instantiation below.
class StarloomRefusal : public StarloomTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(StarloomRefusal, OnlyTheBrushItselfMustReachTheHost) {
    ASSERT_NE(start(), nullptr);
    // With the model's brush cleared after start-up, hasBrush tells only whether this pick's brush
    // arrived.
    h.model.clearBrush();
    // Refusals begin only after start(), whose own render has to succeed.
    fussy.refused = GetParam().refused;
    host.clear();
    h.services.clearCalls();
    pick("soft_glow.lfs");
    EXPECT_EQ(h.serviceMessages(), GetParam().messages);
    EXPECT_EQ(callsFrom("Wex_CreateEmptyBrush"), GetParam().calls);
    EXPECT_EQ(h.model.hasBrush(), GetParam().brushSent);
    // However the host fails, the window stays loaded.
    EXPECT_TRUE(w->isLoaded());
}

// Entries 2 to 7 of one brush's calls: creating the empty brush, the four planes, and activating
// it. Every case except NoBrush gets this far.
const QStringList kSend = putBrushCalls(120).mid(2, 6);

// The recorder logs a call even when the host refuses it, so each refused method still appears in
// its case's list. Refusing GetBrushMode leads to restoring mode "" and steps 0, and refusing
// GetBrushSteps keeps Airbrush but restores 0 steps. A refused refresh still lets mode and steps
// be restored, while a refused mode restore ends the sequence before steps. Only a refused brush
// creation shows a message and leaves no brush.
INSTANTIATE_TEST_SUITE_P(
    Cases, StarloomRefusal,
    ::testing::Values(
        RefusalCase{"NoMode",
                    {"Wex_GetBrushMode"},
                    kSend + QStringList{"Wex_Refresh_BrushDisplays()", "Wex_SetBrushMode(\"\")",
                                        "Wex_SetBrushSteps(0)"},
                    {},
                    true},
        RefusalCase{"NoSteps",
                    {"Wex_GetBrushSteps"},
                    kSend + QStringList{"Wex_Refresh_BrushDisplays()",
                                        "Wex_SetBrushMode(\"Airbrush\")", "Wex_SetBrushSteps(0)"},
                    {},
                    true},
        RefusalCase{"NoRefresh",
                    {"Wex_Refresh_BrushDisplays"},
                    kSend + QStringList{"Wex_Refresh_BrushDisplays()",
                                        "Wex_SetBrushMode(\"Airbrush\")", "Wex_SetBrushSteps(7)"},
                    {},
                    true},
        RefusalCase{
            "NoModeRestore",
            {"Wex_SetBrushMode"},
            kSend + QStringList{"Wex_Refresh_BrushDisplays()", "Wex_SetBrushMode(\"Airbrush\")"},
            {},
            true},
        RefusalCase{"NoBrush",
                    {"Wex_CreateEmptyBrush"},
                    {"Wex_CreateEmptyBrush(120, 120)"},
                    {"Wex_CreateEmptyBrush: not in this version of the host"},
                    false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StarloomTest, AFileThatCannotBeRenderedIsExplainedAndSendsNoBrush) {
    // future.lfs declares a version the renderer does not read, and typo.lfs misspells a glow
    // setting. Both have to fail while parsing, before any host call.
    folder.write("future.lfs", "lfs 2\n[glow]\n");
    folder.write("typo.lfs", "lfs 1\n[glow]\nradius = 0.5\nsise = 3\n");
    ASSERT_NE(start(), nullptr);
    // before holds the first sample's brush from start-up, which a failed pick must leave in
    // place.
    const PlaneSet before = hostBrush();
    const struct {
        const char* file;
        QString message;
    } cases[] = {
        {"future.lfs",
         "future.lfs: line 1: version 2 is not supported (this renderer reads "
         "version 1)"},
        {"typo.lfs", "typo.lfs: line 4: [glow] has no setting 'sise'"},
    };
    for (const auto& c : cases) {
        host.clear();
        h.services.clearCalls();
        pick(c.file);
        EXPECT_EQ(h.serviceMessages(), QStringList{c.message});
        EXPECT_TRUE(host.calls().isEmpty()) << host.calls().join("; ").toStdString();
        EXPECT_EQ(hostBrush(), before);
        // The pad is cleared rather than left showing the last brush.
        EXPECT_EQ(w->pad()->point(65, 65), 0);
    }
}

// Every value in range, and still hundreds of thousands of stars each as big
// as the picture: refused at once with a message, the host's brush kept, and
// the window goes on rendering what it can.
TEST_F(StarloomTest, AStarFieldThatWouldTakeMinutesIsRefusedAtOnce) {
    folder.write("crowded.lfs",
                 "lfs 1\n[stars]\nradius = 4\ndensity = 20000\nsize_min = 0.5\n"
                 "size_max = 0.5\nspikes = 1\n");
    ASSERT_NE(start(), nullptr);
    const PlaneSet before = hostBrush();
    host.clear();
    pick("crowded.lfs");
    const QStringList messages = h.serviceMessages();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith("crowded.lfs: the star field's 251327 stars would cover"))
        << messages[0].toStdString();
    EXPECT_TRUE(host.calls().isEmpty()) << host.calls().join("; ").toStdString();
    EXPECT_EQ(hostBrush(), before);

    // Service messages were not cleared since the refusal. So a count still at 1 means this pick
    // added no message, and the brush calls in the log come from this pick alone.
    pick(folder.names().front());
    EXPECT_EQ(h.serviceMessages().size(), 1);
    EXPECT_TRUE(host.calls().join(";").contains("Wex_CreateEmptyBrush"));
}

// With no file selected, neither a slider change nor a release on the pad starts a render or sends
// a brush.
TEST_F(StarloomTest, WithNoSettingsFilesNothingRendersUntilOneIsPicked) {
    folder.clear();
    ASSERT_NE(start(), nullptr);
    EXPECT_EQ(w->fileList()->count(), 0);
    w->red()->setValue(100);
    EXPECT_FALSE(w->rendering());
    release({65.5, 65.5});
    EXPECT_FALSE(host.calls().join(";").contains("Wex_CreateEmptyBrush"));
    EXPECT_TRUE(h.serviceMessages().isEmpty());
    EXPECT_FALSE(h.model.hasBrush());
}

TEST_F(StarloomTest, EditorOpensOnTheSelectedFileAndListsWhatItSaved) {
    ASSERT_NE(start(), nullptr);
    pick("nebula.lfs");
    std::filesystem::path opened;
    // The caster's editor hook is replaced with a lambda. It records which settings file it was
    // opened on and writes a new sample into the folder.
    w->caster().editor = [&](halo::Halocaster& c) {
        opened = c.settingsPath();
        folder.write("my_nebula.lfs", "lfs 1\n[glow]\n");
    };
    host.clear();
    QTest::mouseClick(w->editorButton(), Qt::LeftButton);
    EXPECT_EQ(opened, std::filesystem::path(folder.path().toStdString()) / "nebula.lfs");
    // After the editor returns, the list has been reread and shows the new file, the selection
    // stays on nebula.lfs, and nothing is rendered.
    EXPECT_GE(w->fileList()->findItems("my_nebula.lfs", Qt::MatchExactly).size(), 1);
    EXPECT_EQ(w->fileList()->fileName(), "nebula.lfs");
    EXPECT_TRUE(host.calls().isEmpty()) << "closing the editor renders nothing";
}

// A second click brings back the same window, which is top-level yet parented to the panel.
// Unloading the panel unloads that window too.
TEST_F(StarloomTest, CreateAnimatedOpensOneOwnedWindowThatClosesWithThePanel) {
    ASSERT_NE(start(), nullptr);
    EXPECT_EQ(w->animatedWindow(), nullptr);
    QTest::mouseClick(w->animatedButton(), Qt::LeftButton);
    AnimatedBrushWindow* a = w->animatedWindow();
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(a->isVisible());
    EXPECT_EQ(a->parentWidget(), w);
    EXPECT_TRUE(a->isWindow());
    QTest::mouseClick(w->animatedButton(), Qt::LeftButton);
    EXPECT_EQ(w->animatedWindow(), a) << "a second click brings back the same window";

    w->unload();
    EXPECT_FALSE(a->isLoaded());
    EXPECT_FALSE(w->isLoaded());
}

}  // namespace
}  // namespace wex
