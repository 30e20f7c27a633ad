/*
 * Exercises HostModel through its Wex_ entry points and its direct setters, and each test takes
 * the fresh model that the HostModelTest fixture builds with a 640 x 480 white picture. Planes and
 * frame stacks carry a spare last column and row at index xBound and yBound. Patterned inputs
 * therefore put bytes there, and the checks compare against spareCleared copies. Refusals go
 * through expectHostError with the entry point's name and a fragment of the expected message, and
 * are usually followed by a check that the earlier state survived. Change announcements are
 * collected from the changed signal and compared in order.
 */
#include <sys/stat.h>

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <cmath>
#include <limits>

#include "automation/recording_host.h"
#include "model_fixture.h"

namespace wex::host::testing {
namespace {

using Part = HostModel::Part;

// A fresh model has every channel at 255 from (0, 0) to (639, 479) with a zero spare edge. Each
// brush or animated-brush call that needs one to exist is refused rather than answered with empty
// data.
TEST_F(HostModelTest, NewHostHasAWhitePictureAndNoBrushes) {
    HostModel& m = *model_;
    EXPECT_EQ(m.Wex_BufferWidth(), 640);
    EXPECT_EQ(m.Wex_BufferHeight(), 480);
    for (const Plane& p :
         {m.Wex_GetRBuffer(), m.Wex_GetGBuffer(), m.Wex_GetBBuffer(), m.Wex_GetABuffer()}) {
        EXPECT_EQ(p.xBound(), 640);
        EXPECT_EQ(p.yBound(), 480);
        EXPECT_EQ(p(0, 0), 255);
        EXPECT_EQ(p(639, 479), 255);
        EXPECT_TRUE(spareIsZero(p));
    }
    EXPECT_EQ(m.Wex_GetAlphabits(), 8);
    EXPECT_EQ(m.Wex_GetBrushWidth(), 0);
    EXPECT_EQ(m.Wex_GetBrushHeight(), 0);
    EXPECT_EQ(m.Wex_GetAnimbrush_Totalframes(), 0);
    expectHostError([&] { m.Wex_GetBrushABuffer(); }, "Wex_GetBrushABuffer", "no custom brush");
    expectHostError([&] { m.Wex_GetAnimbrush_G(); }, "Wex_GetAnimbrush_G", "no animated brush");
    expectHostError([&] { m.Wex_Animbrush_Next(); }, "Wex_Animbrush_Next", "no animated brush");
    expectHostError([&] { m.Wex_ActivateCustomBrush(); }, "Wex_ActivateCustomBrush", "no custom");
    expectHostError([&] { m.Wex_CreateNewAnBr(3); }, "Wex_CreateNewAnBr", "no custom brush");
}

TEST_F(HostModelTest, PictureChannelsAreStoredWithClearSpareEdges) {
    HostModel& m = *model_;
    // Seeds 1, 2 and 3 give three distinct patterns whose spare edges are not all zero. A setter
    // that kept the spare edge would therefore fail the comparisons below.
    const Plane r = patterned(640, 480, 1), g = patterned(640, 480, 2), b = patterned(640, 480, 3);
    m.Wex_SetRBuffer(r);
    m.Wex_SetGBuffer(g);
    m.Wex_SetBBuffer(b);
    EXPECT_EQ(m.Wex_GetRBuffer(), spareCleared(r));
    EXPECT_EQ(m.Wex_GetGBuffer(), spareCleared(g));
    EXPECT_EQ(m.Wex_GetBBuffer(), spareCleared(b));
    EXPECT_EQ(m.Wex_GetABuffer()(5, 5), 255);  // alpha is not touched
}

TEST_F(HostModelTest, PictureChannelsOfAnotherSizeAreRefused) {
    HostModel& m = *model_;
    // The snapshot is taken once. Each refused size, including the empty default Plane, must leave
    // all four channels exactly as they were.
    const PlaneSet before = m.picture();
    for (const Plane& wrong : {Plane(639, 480), Plane(640, 481), Plane(64, 32), Plane()}) {
        expectHostError([&] { m.Wex_SetGBuffer(wrong); }, "Wex_SetGBuffer", "does not fit");
        EXPECT_EQ(m.picture(), before);
    }
}

TEST_F(HostModelTest, NewBrushHasTheSizeAndIsZeroFilled) {
    HostModel& m = *model_;
    // The brush is zero-filled at the requested size in all four channels, spare edge included.
    m.Wex_CreateEmptyBrush(33, 7);
    EXPECT_EQ(m.Wex_GetBrushWidth(), 33);
    EXPECT_EQ(m.Wex_GetBrushHeight(), 7);
    for (const Plane& p : {m.Wex_GetBrushRBuffer(), m.Wex_GetBrushGBuffer(),
                           m.Wex_GetBrushBBuffer(), m.Wex_GetBrushABuffer()})
        EXPECT_EQ(p, Plane(33, 7));
    // A second brush replaces the first, with its own size, zeroed again.
    m.Wex_SetBrushRBuffer(patterned(33, 7, 4));
    m.Wex_CreateEmptyBrush(5, 9);
    EXPECT_EQ(m.Wex_GetBrushRBuffer(), Plane(5, 9));
}

TEST_F(HostModelTest, BrushSizesOutsideTheLimitsAreRefused) {
    HostModel& m = *model_;
    m.Wex_CreateEmptyBrush(4, 4);
    // Valid sides run from 1 to kMaxSide. Zero, negative sides, kMaxSide + 1 and the int32 maximum
    // are all refused the same way.
    const int32_t big = HostModel::kMaxSide + 1;
    const std::pair<int32_t, int32_t> sizes[] = {
        {0, 5}, {5, 0}, {-1, 5}, {big, 1}, {1, big}, {std::numeric_limits<int32_t>::max(), 2}};
    for (auto [w, h] : sizes) {
        expectHostError([&] { m.Wex_CreateEmptyBrush(w, h); }, "Wex_CreateEmptyBrush",
                        "not possible");
        // The 4 x 4 brush made first survives every refusal.
        EXPECT_EQ(m.Wex_GetBrushWidth(), 4);
    }
}

TEST_F(HostModelTest, BrushChannelsMustFitTheBrush) {
    HostModel& m = *model_;
    // Channel setters need a brush to exist first.
    expectHostError([&] { m.Wex_SetBrushRBuffer(Plane(3, 3)); }, "Wex_SetBrushRBuffer",
                    "no custom brush");
    m.Wex_CreateEmptyBrush(3, 3);
    expectHostError([&] { m.Wex_SetBrushBBuffer(Plane(4, 3)); }, "Wex_SetBrushBBuffer",
                    "does not fit the brush of 3 x 3");
    const Plane a = patterned(3, 3, 9);
    m.Wex_SetBrushABuffer(a);
    // The stored alpha has its spare edge zeroed even though patterned wrote into it.
    EXPECT_EQ(m.Wex_GetBrushABuffer(), spareCleared(a));
    EXPECT_TRUE(spareIsZero(m.Wex_GetBrushABuffer()));
    // Setting only alpha leaves red as the zero plane from Wex_CreateEmptyBrush.
    EXPECT_EQ(m.Wex_GetBrushRBuffer(), Plane(3, 3));
}

TEST_F(HostModelTest, BrushModeAndStepsAreKeptThroughNewBrushes) {
    HostModel& m = *model_;
    // These are the defaults before any call: mode "Normal" and one step.
    EXPECT_EQ(m.Wex_GetBrushMode(), "Normal");
    EXPECT_EQ(m.Wex_GetBrushSteps(), 1);
    m.Wex_SetBrushMode("Smear");
    m.Wex_SetBrushSteps(12);
    // Neither a new brush nor activating it resets the mode or the steps.
    m.Wex_CreateEmptyBrush(8, 8);
    m.Wex_ActivateCustomBrush();
    EXPECT_EQ(m.Wex_GetBrushMode(), "Smear");
    EXPECT_EQ(m.Wex_GetBrushSteps(), 12);
    EXPECT_TRUE(m.customBrushActive());
    // A negative step count is refused, and the earlier 12 is kept.
    expectHostError([&] { m.Wex_SetBrushSteps(-1); }, "Wex_SetBrushSteps", "negative");
    EXPECT_EQ(m.Wex_GetBrushSteps(), 12);
}

TEST_F(HostModelTest, NewAnimatedBrushHasBrushSizedZeroFramesAndCursorAtZero) {
    HostModel& m = *model_;
    m.Wex_CreateEmptyBrush(6, 4);
    // A total of 9 gives frames 0 to 9, matching FrameStack(6, 4, 9). All four channels are zero
    // and sized like the current 6 x 4 brush.
    m.Wex_CreateNewAnBr(9);
    EXPECT_EQ(m.Wex_GetAnimbrush_Totalframes(), 9);
    EXPECT_EQ(m.animCursor(), 0);
    for (const FrameStack& s : {m.Wex_GetAnimbrush_R(), m.Wex_GetAnimbrush_G(),
                                m.Wex_GetAnimbrush_B(), m.Wex_GetAnimbrush_A()})
        EXPECT_EQ(s, FrameStack(6, 4, 9));
    // The cursor is moved off 0 so that the next Wex_CreateNewAnBr can be seen to put it back.
    m.Wex_Animbrush_Next();
    m.Wex_CreateNewAnBr(0);  // a single frame: a total of 0, like no animated brush
    EXPECT_EQ(m.Wex_GetAnimbrush_Totalframes(), 0);
    EXPECT_EQ(m.Wex_GetAnimbrush_R().fBound(), 0);
    EXPECT_EQ(m.animCursor(), 0);
}

TEST_F(HostModelTest, AnimatedBrushSizesOutsideTheLimitsAreRefused) {
    HostModel& m = *model_;
    m.Wex_CreateEmptyBrush(4, 4);
    // Two frames on a 4 x 4 brush; the refusals below must leave exactly this.
    m.Wex_CreateNewAnBr(2);
    expectHostError([&] { m.Wex_CreateNewAnBr(-1); }, "Wex_CreateNewAnBr", "negative");
    m.Wex_CreateEmptyBrush(4095, 4095);  // 16 MiB a frame: 32 frames fill 512 MiB
    expectHostError([&] { m.Wex_CreateNewAnBr(32); }, "Wex_CreateNewAnBr", "more than the host");
    // The new 4095 x 4095 brush does not replace the animated brush. After the refusal it keeps
    // its 4 x 4 frames and its total of 2.
    EXPECT_EQ(m.Wex_GetAnimbrush_Totalframes(), 2);
    EXPECT_EQ(m.Wex_GetAnimbrush_R().xBound(), 4);
}

TEST_F(HostModelTest, WholeFrameStacksMustFitTheAnimatedBrush) {
    HostModel& m = *model_;
    // Whole-stack setters need an animated brush first.
    expectHostError([&] { m.Wex_SeAnimtBrush_R(FrameStack(2, 2, 2)); }, "Wex_SeAnimtBrush_R",
                    "no animated brush");
    m.Wex_CreateEmptyBrush(5, 3);
    m.Wex_CreateNewAnBr(2);
    // Each channel gets its own seed, so a mix-up between channels would show. Every stack has
    // bounds (5, 3, 2), that is frames 0 to 2.
    const FrameStack frames[] = {patterned(5, 3, 2, 1), patterned(5, 3, 2, 2),
                                 patterned(5, 3, 2, 3), patterned(5, 3, 2, 4)};
    m.Wex_SeAnimtBrush_R(frames[0]);
    m.Wex_SeAnimtBrush_G(frames[1]);
    m.Wex_SeAnimtBrush_B(frames[2]);
    m.Wex_SeAnimtBrush_A(frames[3]);
    const FrameStack got[] = {m.Wex_GetAnimbrush_R(), m.Wex_GetAnimbrush_G(),
                              m.Wex_GetAnimbrush_B(), m.Wex_GetAnimbrush_A()};
    for (int c = 0; c < 4; ++c) {
        // Each frame keeps its pixels but loses its spare edge.
        EXPECT_TRUE(spareIsZero(got[c]));
        for (int32_t f = 0; f <= 2; ++f)
            EXPECT_EQ(got[c].framePlane(f), spareCleared(frames[c].framePlane(f)));
    }
    // One bound is wrong at a time: first the frame count, then the width, then the height.
    for (const FrameStack& wrong : {FrameStack(5, 3, 3), FrameStack(4, 3, 2), FrameStack(5, 4, 2)})
        expectHostError([&] { m.Wex_SeAnimtBrush_B(wrong); }, "Wex_SeAnimtBrush_B",
                        "do not fit the animated brush of bounds (5, 3, 2)");
    // The refused stacks left blue as it was.
    EXPECT_EQ(m.Wex_GetAnimbrush_B(), got[2]);
}

TEST_F(HostModelTest, SingleFramesGoToTheFrameNamed) {
    HostModel& m = *model_;
    m.Wex_CreateEmptyBrush(4, 2);
    m.Wex_CreateNewAnBr(3);
    const Plane p = patterned(4, 2, 7);
    // This is index 2 of frames 0 to 3, since a total of 3 gives four frames.
    m.Wex_SetAnimBrushGFrame(p, 2);
    const FrameStack g = m.Wex_GetAnimbrush_G();
    for (int32_t f = 0; f <= 3; ++f)
        EXPECT_EQ(g.framePlane(f), f == 2 ? spareCleared(p) : Plane(4, 2)) << f;
    // The other channels are untouched by a green frame.
    EXPECT_EQ(m.Wex_GetAnimbrush_R(), FrameStack(4, 2, 3));
    // Indices outside 0 to the total are refused, as is a plane that does not match the 4 x 2
    // brush.
    expectHostError([&] { m.Wex_SetAnimBrushRFrame(p, 4); }, "Wex_SetAnimBrushRFrame",
                    "no frame 4: the animated brush has frames 0 to 3");
    expectHostError([&] { m.Wex_SetAnimBrushAFrame(p, -1); }, "Wex_SetAnimBrushAFrame",
                    "no frame -1");
    expectHostError([&] { m.Wex_SetAnimBrushBFrame(Plane(3, 2), 0); }, "Wex_SetAnimBrushBFrame",
                    "does not fit");
}

TEST_F(HostModelTest, NextMovesTheCursorRoundTheFrames) {
    HostModel& m = *model_;
    m.Wex_CreateEmptyBrush(2, 2);
    // A total of 2 means frames 0 to 2, so from 0 the cursor visits 1 and 2, then wraps to 0 and
    // goes on to 1.
    m.Wex_CreateNewAnBr(2);
    m.Wex_Refresh_BrushDisplays();
    const int32_t expected[] = {1, 2, 0, 1};
    for (int32_t cursor : expected) {
        m.Wex_Animbrush_Next();
        EXPECT_EQ(m.animCursor(), cursor);
    }
}

TEST_F(HostModelTest, ForceFieldMustMatchThePicture) {
    HostModel& m = *model_;
    EXPECT_FALSE(m.forceFieldCreated());
    // Wex_CreateFF makes the field on its own, before any Wex_SetFF.
    m.Wex_CreateFF();
    ASSERT_TRUE(m.forceFieldCreated());
    EXPECT_EQ(m.forceFieldX()(10, 10), 128);  // neutral until a field arrives
    const Plane x = patterned(640, 480, 1), y = patterned(640, 480, 2);
    m.Wex_SetFF(x, y);
    EXPECT_EQ(m.forceFieldX(), x);
    EXPECT_EQ(m.forceFieldY(), y);
    // Each pair has one plane off by one in one direction. Both pairs must be refused, and the
    // stored x plane kept.
    for (auto [wx, wy] : {std::pair{Plane(639, 480), y}, std::pair{x, Plane(640, 479)}})
        expectHostError([&] { m.Wex_SetFF(wx, wy); }, "Wex_SetFF",
                        "does not fit the picture of 640 x 480");
    EXPECT_EQ(m.forceFieldX(), x);
    m.Wex_SetRBuffer(Plane(640, 480));  // the same buffer, changed: the field stays
    EXPECT_TRUE(m.forceFieldCreated());
    m.Wex_FreeFF();
    EXPECT_FALSE(m.forceFieldCreated());
    m.Wex_FreeFF();  // freeing nothing is fine
}

TEST_F(HostModelTest, NewPictureDropsTheForceField) {
    HostModel& m = *model_;
    // Wex_SetFF is accepted here without an earlier Wex_CreateFF.
    m.Wex_SetFF(Plane(640, 480), Plane(640, 480));
    // Replacing the picture, here with a smaller one, drops the field. Later fields must then
    // match the new 20 x 10 size, which the error text names.
    m.setPicture(PlaneSet(20, 10));
    EXPECT_FALSE(m.forceFieldCreated());
    EXPECT_EQ(m.Wex_BufferWidth(), 20);
    expectHostError([&] { m.Wex_SetFF(Plane(640, 480), Plane(640, 480)); }, "Wex_SetFF", "20 x 10");
}

TEST_F(HostModelTest, ForceFieldSettingsAreKept) {
    HostModel& m = *model_;
    // Two floats and three integers are stored as given, a negative integer included.
    m.Wex_SetFFSettings(2.5f, 0.4f, 0, 0, 0);
    EXPECT_EQ(m.forceFieldSettings(), (ForceFieldSettings{2.5f, 0.4f, 0, 0, 0}));
    m.Wex_SetFFSettings(1.0f, 0.05f, 3, -4, 5);
    EXPECT_EQ(m.forceFieldSettings(), (ForceFieldSettings{1.0f, 0.05f, 3, -4, 5}));
    // NaN and infinity in the first value are both refused, and the settings stored before the
    // refusal remain.
    for (float bad : {std::nanf(""), std::numeric_limits<float>::infinity()})
        expectHostError([&] { m.Wex_SetFFSettings(bad, 1, 0, 0, 0); }, "Wex_SetFFSettings",
                        "must be numbers");
    EXPECT_EQ(m.forceFieldSettings().c, 5);
}

TEST_F(HostModelTest, StatusWindowOpensReportsAndCloses) {
    HostModel& m = *model_;
    m.Wex_StatusOpen("Loading Sequence...");
    EXPECT_TRUE(m.status().open);
    EXPECT_EQ(m.status().caption, "Loading Sequence...");
    // Each pair is a given percent and the percent shown. Values above 100 show as 100, values
    // below 0 show as 0, and 33.25 passes unchanged.
    const std::pair<double, double> values[] = {{0, 0}, {33.25, 33.25}, {140, 100}, {-5, 0}};
    for (auto [given, shown] : values) {
        m.Wex_Status(given);
        EXPECT_EQ(m.status().percent, shown);
    }
    // NaN is refused outright rather than clamped into range.
    expectHostError([&] { m.Wex_Status(std::nan("")); }, "Wex_Status", "not a number");
    m.Wex_StatusClose();
    EXPECT_FALSE(m.status().open);
    m.Wex_StatusOpen("Again");
    EXPECT_EQ(m.status().percent, 0);
}

// Test double for HostDialogs that logs each call as one string and answers with fixed paths. The
// test can then see which calls reach the plugged dialogs, and in what order.
struct RecordingDialogs : HostDialogs {
    QStringList calls;
    void showMessage(const QString& text) override { calls << "message " + text; }
    QString requestSaveFile(const QString& title, const QString& name,
                            const QString& filter) override {
        calls << "save " + title + "|" + name + "|" + filter;
        return "/chosen.raw";
    }
    QString browseFolder(const QString& folder) override {
        calls << "folder " + folder;
        return "/picked";
    }
};

TEST_F(HostModelTest, HeadlessDialogsAnswerFromPreparedAnswersInOrder) {
    HostModel& m = *model_;
    // With no dialogs and no prepared answers, a save request answers empty. A folder browse
    // answers with the folder it was given.
    EXPECT_EQ(m.Wex_RequestFile_save("Save a Raw file", "", "raw(*.raw)|*.raw"), "");
    EXPECT_EQ(m.Wex_DirectoryBrowse("/start/here"), "/start/here");
    // Answers queue per kind and are taken first in, first out. A save answer and a folder answer
    // do not consume each other.
    m.setAnswer("save", "/out/one.raw");
    m.setAnswer("save", "/out/two.raw");
    m.setAnswer("folder", "/frames");
    EXPECT_EQ(m.Wex_RequestFile_save("t", "", "f"), "/out/one.raw");
    EXPECT_EQ(m.Wex_DirectoryBrowse("/x"), "/frames");
    EXPECT_EQ(m.Wex_RequestFile_save("t", "", "f"), "/out/two.raw");
    // Once a kind's queue is used up, that kind falls back to the headless defaults.
    EXPECT_EQ(m.Wex_RequestFile_save("t", "", "f"), "");
    EXPECT_EQ(m.Wex_DirectoryBrowse("/x"), "/x");
    // A kind other than "save" or "folder" is refused, and the error names SetAnswer.
    expectHostError([&] { m.setAnswer("open", "/a"); }, "SetAnswer", "unknown answer kind");
}

TEST_F(HostModelTest, MessagesAreListedAndShownByThePluggedDialogs) {
    HostModel& m = *model_;
    // This message is sent before any dialogs are plugged in: it is listed but not shown.
    m.Wex_MessageBox("No brush");
    RecordingDialogs dialogs;
    m.setDialogs(&dialogs);
    m.Wex_MessageBox("Invalid # of images");
    EXPECT_EQ(m.Wex_RequestFile_save("T", "N", "F"), "/chosen.raw");
    EXPECT_EQ(m.Wex_DirectoryBrowse("/d"), "/picked");
    // messages() lists both messages, while the plugged dialogs saw only the later one.
    EXPECT_EQ(m.messages(), QStringList({"No brush", "Invalid # of images"}));
    EXPECT_EQ(dialogs.calls,
              QStringList({"message Invalid # of images", "save T|N|F", "folder /d"}));
    // Unplugging returns to the headless answers, which are empty when nothing is prepared.
    m.setDialogs(nullptr);
    EXPECT_EQ(m.Wex_RequestFile_save("T", "N", "F"), "");
}

// A host that runs for days keeps the latest messages and calls, not all.
TEST_F(HostModelTest, MessagesAndTheCallLogKeepTheLatestOnly) {
    HostModel& m = *model_;
    RecordingHost recorder(m);
    // Three past the larger limit, so each log drops at least three of its oldest entries.
    const qsizetype total = std::max(HostModel::kKeptMessages, RecordingHost::kKeptCalls) + 3;
    for (qsizetype i = 0; i < total; ++i)
        recorder.Wex_MessageBox(QString::number(i));
    // The recorder logs each call as its name with the argument passed through summarizeArgument.
    const auto call = [](qsizetype i) {
        return QStringLiteral("Wex_MessageBox(%1)").arg(summarizeArgument(QString::number(i)));
    };
    ASSERT_EQ(m.messages().size(), HostModel::kKeptMessages);
    // Were the limit 100 and the total 103, the first kept message would be "3" and the last
    // "102".
    EXPECT_EQ(m.messages().first(), QString::number(total - HostModel::kKeptMessages));
    EXPECT_EQ(m.messages().last(), QString::number(total - 1));
    ASSERT_EQ(recorder.calls().size(), RecordingHost::kKeptCalls);
    EXPECT_EQ(recorder.calls().first(), call(total - RecordingHost::kKeptCalls));
    EXPECT_EQ(recorder.calls().last(), call(total - 1));
}

TEST_F(HostModelTest, HandedOverWindowsAreRecordedAndPassedOn) {
    HostModel& m = *model_;
    QList<std::pair<FormRef, int16_t>> shown;
    // The handler receives each accepted form together with its flags.
    m.setFormHandler([&](const FormRef& form, int16_t flags) { shown.append({form, flags}); });
    const FormRef form{":1.42", "/forms/main"};
    m.Wex_SendFormObject(form, 0);
    EXPECT_EQ(m.receivedForms(), QList<FormRef>{form});
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].first, form);
    // A form with an empty second field is refused and is not added to receivedForms.
    expectHostError(
        [&] {
            m.Wex_SendFormObject(FormRef{":1.42", ""}, 0);
        },
        "Wex_SendFormObject", "no window");
    EXPECT_EQ(m.receivedForms().size(), 1);
}

TEST_F(HostModelTest, EightGradientsAndNoOthers) {
    HostModel& m = *model_;
    QList<Plane> seen;
    // Indices 0 to 7 give eight pairwise distinct planes with bounds 255 x 2.
    for (int16_t i = 0; i < 8; ++i) {
        const Plane g = m.Wex_GetGradient(i);
        EXPECT_EQ(g.xBound(), 255);
        EXPECT_EQ(g.yBound(), 2);
        EXPECT_FALSE(seen.contains(g)) << i;
        seen << g;
    }
    // 300 fits in int16_t, so it reaches the range check just like -1 and 8.
    for (int16_t i : {-1, 8, 300})
        expectHostError([&] { m.Wex_GetGradient(i); }, "Wex_GetGradient", "gradients 0 to 7");
}

TEST_F(HostModelTest, PaperBumpHasThePaperSize) {
    HostModel& m = *model_;
    const Plane bump = m.Wex_GetBump();
    // The bump's bounds equal the paper width and height, 128 wide here, with a zero spare edge.
    EXPECT_EQ(bump.xBound(), m.Wex_GetPaperWidth());
    EXPECT_EQ(bump.yBound(), m.Wex_GetPaperHeight());
    EXPECT_EQ(m.Wex_GetPaperWidth(), 128);
    EXPECT_TRUE(spareIsZero(bump));
}

TEST_F(HostModelTest, InterfacePensHaveDarkDefaultsAndCanBeSet) {
    HostModel& m = *model_;
    // Default colour for each role. The later "Background" lookup shows that role names are
    // matched without regard to case.
    const std::pair<const char*, int32_t> pens[] = {{"background", 0x00302D2B},
                                                    {"outline", 0x00605A56},
                                                    {"text", 0x00E6E2DE},
                                                    {"textbackground", 0x001E1C1B},
                                                    {"trim", 0x00A0703C}};
    for (auto [role, colour] : pens)
        EXPECT_EQ(m.Wex_GetInterfacePen(role), colour) << role;
    EXPECT_EQ(m.Wex_GetInterfacePen("Background"), 0x00302D2B);
    m.setInterfacePen("trim", 0x00123456);
    EXPECT_EQ(m.Wex_GetInterfacePen("trim"), 0x00123456);
    expectHostError([&] { m.Wex_GetInterfacePen("shine"); }, "Wex_GetInterfacePen",
                    "no interface pen");
    // The setter also refuses an unknown role, and names the role in its error.
    expectHostError([&] { m.setInterfacePen("shine", 0); }, "setInterfacePen", "shine");
}

TEST_F(HostModelTest, TempFolderIsPrivateAndHasNoTrailingSeparator) {
    // The temp folder sits at "temp" inside the fixture's directory and is created by the model.
    const QString folder = model_->Wex_GetTempDir();
    EXPECT_EQ(folder, dir_.filePath("temp"));
    EXPECT_FALSE(folder.endsWith('/'));
    struct stat st {};
    // stat on the folder must show a directory with mode 0700 owned by the effective user.
    ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(st.st_uid, ::geteuid());
}

TEST_F(HostModelTest, WallpaperIsAPictureInTheTempFolder) {
    const QString path = model_->Wex_WallpaperFilename();
    // The default wallpaper is a loadable image placed directly in the temp folder.
    EXPECT_EQ(QFileInfo(path).absolutePath(), model_->Wex_GetTempDir());
    EXPECT_FALSE(QImage(path).isNull());
    // An explicit filename replaces the default and is returned as given.
    model_->setWallpaperFilename("/elsewhere/paper.png");
    EXPECT_EQ(model_->Wex_WallpaperFilename(), "/elsewhere/paper.png");
}

TEST_F(HostModelTest, ChangesAreAnnouncedOnce) {
    HostModel& m = *model_;
    std::vector<Part> parts;
    // Each announced Part is appended in order, so a doubled or missing announcement fails the
    // comparison.
    QObject::connect(&m, &HostModel::changed, [&](Part p) { parts.push_back(p); });
    // The cases run in order on one model and build on each other. The 3 x 3 brush comes before
    // its channel, the one-frame total before frame 1, and the completed hand-over before Next.
    struct Case {
        const char* name;
        std::function<void()> act;
        std::vector<Part> expected;
    } cases[] = {
        {"picture", [&] { m.Wex_SetBBuffer(Plane(640, 480)); }, {Part::Picture}},
        {"brush", [&] { m.Wex_CreateEmptyBrush(3, 3); }, {Part::Brush}},
        {"brush channel", [&] { m.Wex_SetBrushABuffer(Plane(3, 3)); }, {Part::Brush}},
        // A hand-over shows nothing until it is complete.
        {"animated brush", [&] { m.Wex_CreateNewAnBr(1); }, {}},
        {"frame", [&] { m.Wex_SetAnimBrushRFrame(Plane(3, 3), 1); }, {}},
        {"hand-over done", [&] { m.Wex_Refresh_BrushDisplays(); }, {Part::AnimBrush, Part::Brush}},
        {"next", [&] { m.Wex_Animbrush_Next(); }, {Part::AnimBrush}},
        {"field", [&] { m.Wex_SetFF(Plane(640, 480), Plane(640, 480)); }, {Part::ForceField}},
        {"new picture", [&] { m.setPicture(PlaneSet(8, 8)); }, {Part::Picture, Part::ForceField}},
        {"status", [&] { m.Wex_Status(50); }, {Part::Status}},
        {"refresh", [&] { m.Wex_Refresh_BrushDisplays(); }, {Part::Brush, Part::AnimBrush}},
        {"refused", [&] { EXPECT_ANY_THROW(m.Wex_SetRBuffer(Plane(1, 1))); }, {}},
        {"settings only", [&] { m.Wex_SetBrushSteps(3); }, {}},
    };
    // Collected parts are cleared before each action, so every case sees only its own
    // announcements.
    for (const Case& c : cases) {
        parts.clear();
        c.act();
        // Parts are compared as ordered lists. The hand-over's AnimBrush-then-Brush and the later
        // refresh's Brush-then-AnimBrush are each checked exactly.
        EXPECT_EQ(parts, c.expected) << c.name;
    }
}

TEST_F(HostModelTest, WholeThingsMustBeConsistent) {
    HostModel& m = *model_;
    // One channel wider than the others is enough to refuse a whole picture or brush.
    PlaneSet mixed(4, 4);
    mixed.a = Plane(5, 4);
    expectHostError([&] { m.setPicture(mixed); }, "setPicture", "differ in size");
    expectHostError([&] { m.setBrush(mixed); }, "setBrush", "differ in size");
    // Stacks that differ only in frame count also count as differing in size.
    FrameStackSet frames(4, 4, 2);
    frames.b = FrameStack(4, 4, 3);
    expectHostError([&] { m.setAnimBrush(frames); }, "setAnimBrush", "differ in size");
    // An empty set is refused as an impossible size, not as a mismatch.
    expectHostError([&] { m.setPicture(PlaneSet()); }, "setPicture", "not possible");
    // None of the refusals changed the picture or created a brush or animated brush.
    EXPECT_EQ(m.Wex_BufferWidth(), 640);
    EXPECT_FALSE(m.hasBrush());
    EXPECT_FALSE(m.hasAnimBrush());
}

}  // namespace
}  // namespace wex::host::testing
