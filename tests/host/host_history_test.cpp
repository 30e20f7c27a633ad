// Hand-overs that complete or leave nothing behind, and the undo history,
// driven with the call sequences the programs make.
#include <functional>

#include "model_fixture.h"

namespace wex::host::testing {
namespace {

using Caller = HostModel::Caller;

// Everything the history promises to bring back, byte for byte.
struct Seen {
    // Snapshot of every piece of state that undo and redo must restore, compared as a whole
    // through the defaulted `==`.
    PlaneSet picture;
    PlaneSet brush;
    bool brushActive = false;
    FrameStackSet anim;
    int32_t cursor = 0;
    Plane fieldX, fieldY;
    ForceFieldSettings settings;
    bool operator==(const Seen&) const = default;
};

Seen seen(const HostModel& m) {
    return {m.picture(),    m.brush(),       m.customBrushActive(), m.animBrush(),
            m.animCursor(), m.forceFieldX(), m.forceFieldY(),       m.forceFieldSettings()};
}

// Each caller has an id and a display name; the display name appears in undo step names such as
// "brush from Brush transparency".
const Caller kFeatherly{":1.10", "Brush transparency"};
const Caller kDriftmap{":1.11", "ForceField"};
const Caller kGridreel{":1.12", "Image array to animated brush"};
const Caller kCadenza{":1.13", "Brush timeline editor"};
const Caller kOther{":1.20", "Raw Saver"};

// Frames as the host keeps them: patterned, with their spare column and row 0.
FrameStackSet patternedSet(int32_t w, int32_t h, int32_t f, uint8_t seed) {
    // `f` is the last frame index, so `f + 1` frames are built. Each channel gets a different
    // seed, and each frame's spare column and row are cleared so the set compares equal to the
    // host's copy.
    FrameStackSet set;
    for (int c = 0; c < 4; ++c) {
        FrameStack& stack = set.channel(c) =
            patterned(w, h, f, static_cast<uint8_t>(seed + 40 * c));
        for (int32_t i = 0; i <= f; ++i)
            stack.setFrame(i, spareCleared(stack.framePlane(i)));
    }
    return set;
}

// The programs' own call sequences.
void gridreelOk(HostModel& m, const FrameStackSet& frames) {
    // The frame bound, not the frame count, is passed to `Wex_CreateNewAnBr`.
    m.Wex_CreateEmptyBrush(frames.r.xBound(), frames.r.yBound());
    m.Wex_CreateNewAnBr(frames.r.fBound());
    sendAnimBrushChannels(m, frames);
    m.Wex_ActivateCustomBrush();
    m.Wex_Refresh_BrushDisplays();
}

void featherlyApply(HostModel& m, uint8_t seed, bool newSize) {
    // With `newSize` the brush is recreated at 12 x 10 with new R, G and B; otherwise only alpha
    // changes. Each channel's seed is offset from the others.
    if (newSize) {
        m.Wex_CreateEmptyBrush(12, 10);
        m.Wex_SetBrushRBuffer(patterned(12, 10, seed));
        m.Wex_SetBrushGBuffer(patterned(12, 10, seed + 1));
        m.Wex_SetBrushBBuffer(patterned(12, 10, seed + 2));
    }
    m.Wex_SetBrushABuffer(patterned(12, 10, seed + 3));
}

void driftmapHandOff(HostModel& m, uint8_t seed, float power) {
    m.Wex_CreateFF();
    // The fields are 640 x 480, the size of the default picture.
    m.Wex_SetFF(patterned(640, 480, seed), patterned(640, 480, seed + 1));
    m.Wex_SetFFSettings(power, 0.4f, 0, 0, 0);
}

class HandOverTest : public HostModelTest {
  protected:
    HandOverTest() {
        // Starts from a 9 x 7 brush and an animated brush with frame bound 5. The history is
        // cleared so this setup is not an undo step.
        model_->setBrush(PlaneSet(9, 7));
        model_->setAnimBrush(patternedSet(9, 7, 5, 3));
        model_->clearHistory();
    }
};

TEST_F(HandOverTest, ANewAnimatedBrushIsTheSendersUntilItIsComplete) {
    HostModel& m = *model_;
    const Seen before = seen(m);
    const FrameStackSet frames = patternedSet(16, 8, 3, 9);
    {
        HostModel::CallerScope as(m, kGridreel);
        m.Wex_CreateEmptyBrush(16, 8);
        m.Wex_CreateNewAnBr(3);
        m.Wex_SeAnimtBrush_R(frames.r);
        m.Wex_SeAnimtBrush_G(frames.g);
        // The sender reads what it is making...
        EXPECT_EQ(m.Wex_GetAnimbrush_Totalframes(), 3);
        EXPECT_EQ(m.Wex_GetAnimbrush_G(), frames.g);
    }
    {
        // ...everyone else the host's animated brush, whole and unchanged.
        HostModel::CallerScope as(m, kOther);
        // Other callers still see the old frame bound of 5.
        EXPECT_EQ(m.Wex_GetAnimbrush_Totalframes(), 5);
        EXPECT_EQ(m.Wex_GetAnimbrush_R(), before.anim.r);
        EXPECT_EQ(m.Wex_GetAnimbrush_A(), before.anim.a);
    }
    EXPECT_EQ(m.animBrush(), before.anim);
    // The hand-over stays open until all four channels have arrived.
    EXPECT_TRUE(m.handOverInProgress(kGridreel.id));
    {
        HostModel::CallerScope as(m, kGridreel);
        m.Wex_SeAnimtBrush_B(frames.b);
        m.Wex_SeAnimtBrush_A(frames.a);
    }
    // The alpha channel was the last one missing, so the hand-over completes and the new frames
    // become the host's.
    EXPECT_FALSE(m.handOverInProgress(kGridreel.id));
    EXPECT_EQ(m.animBrush(), frames);
}

// However far a sender got, a hand-over that does not complete leaves the
// host's brushes as they were before it began.
TEST_F(HandOverTest, AnUnfinishedHandOverLeavesBothBrushesAsTheyWere) {
    // `callsMade` is how many entries of `calls` run before stopping. For example, 6 runs every
    // call including blue but never sends alpha.
    const FrameStackSet frames = patternedSet(16, 8, 3, 9);
    struct Case {
        const char* name;
        int callsMade;  // of the render's sequence below
        bool fails;     // stops on a refused call rather than leaving the bus
    } cases[] = {
        {"left after creating", 3, false},
        {"left after red", 4, false},
        {"left after blue", 6, false},
        {"refused green", 4, true},
    };
    // A step undone, which a hand-over that never arrives does not make lost.
    model_->Wex_SetRBuffer(patterned(640, 480, 1));
    model_->undo();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HostModel& m = *model_;
        // Taken inside the loop, so each case is compared with the state the previous case left.
        const Seen before = seen(m);
        const QStringList namesBefore = m.undoNames();
        ASSERT_EQ(m.redoNames().size(), 1);
        QStringList notices;
        const auto listening =
            QObject::connect(&m, &HostModel::notice, [&](const QString& text) { notices << text; });
        {
            HostModel::CallerScope as(m, kCadenza);
            const std::function<void()> calls[] = {
                [&] { m.Wex_CreateEmptyBrush(16, 8); },  [&] { m.Wex_ActivateCustomBrush(); },
                [&] { m.Wex_CreateNewAnBr(3); },         [&] { m.Wex_SeAnimtBrush_R(frames.r); },
                [&] { m.Wex_SeAnimtBrush_G(frames.g); }, [&] { m.Wex_SeAnimtBrush_B(frames.b); },
            };
            for (int i = 0; i < c.callsMade; ++i)
                calls[i]();
            if (c.fails) {
                // Four as the frame bound does not match the 3 the sender created, so the green
                // channel is refused.
                EXPECT_THROW(m.Wex_SeAnimtBrush_G(FrameStack(16, 8, 4)), HostError);
                m.callFailed();  // as the server reports every failed call
            }
        }
        // A sender that stops without a failure is treated as gone only once it leaves.
        if (!c.fails) m.callerLeft(kCadenza.id);
        EXPECT_TRUE(seen(m) == before);
        EXPECT_EQ(m.undoNames(), namesBefore);
        EXPECT_EQ(m.redoNames().size(), 1);
        EXPECT_FALSE(m.handOverInProgress(kCadenza.id));
        // Each abandoned hand-over emits exactly one notice.
        EXPECT_EQ(notices.size(), 1);
        // Disconnecting keeps the next case's notices out of this case's list.
        QObject::disconnect(listening);
    }
}

TEST_F(HandOverTest, FramesSentOneByOneCompleteWithTheLastAndRefreshCompletesWithWhatCame) {
    HostModel& m = *model_;
    {
        // The sequence loader's way: every channel of every frame, one call each.
        HostModel::CallerScope as(m, kOther);
        m.Wex_CreateNewAnBr(1);
        for (int32_t f = 0; f <= 1; ++f) {
            m.Wex_SetAnimBrushRFrame(patterned(9, 7, 1), f);
            m.Wex_SetAnimBrushGFrame(patterned(9, 7, 2), f);
            m.Wex_SetAnimBrushBFrame(patterned(9, 7, 3), f);
            // Until the last frame's alpha arrives, the host still holds the old animated brush
            // with bound 5.
            EXPECT_EQ(m.animBrush().r.fBound(), 5);
            m.Wex_SetAnimBrushAFrame(patterned(9, 7, 4), f);
            if (f == 0) m.Wex_Animbrush_Next();
        }
    }
    EXPECT_EQ(m.animBrush().r.fBound(), 1);
    // The host stores frames with the spare column and row cleared.
    EXPECT_EQ(m.animBrush().a.framePlane(1), spareCleared(patterned(9, 7, 4)));
    EXPECT_EQ(m.animCursor(), 1);
    {
        HostModel::CallerScope as(m, kCadenza);
        // Only red is sent; the refresh completes the hand-over with the channels received, and
        // green stays an empty stack.
        m.Wex_CreateNewAnBr(2);
        m.Wex_SeAnimtBrush_R(patterned(9, 7, 2, 5));
        m.Wex_Refresh_BrushDisplays();
    }
    for (int32_t f = 0; f <= 2; ++f)
        EXPECT_EQ(m.animBrush().r.framePlane(f), spareCleared(patterned(9, 7, 2, 5).framePlane(f)));
    EXPECT_EQ(m.animBrush().g, FrameStack(9, 7, 2));
}

// A round of changes by three programs, taken back step by step and done
// again, each time byte for byte.
TEST_F(HandOverTest, ChangesOfThreeProgramsAreUndoneAndRedoneByteForByte) {
    HostModel& m = *model_;
    // `states[0]` is the start and `states[i]` the state after step i.
    std::vector<Seen> states{seen(m)};
    const std::pair<Caller, std::function<void()>> steps[] = {
        {kFeatherly, [&] { featherlyApply(m, 10, true); }},
        {kFeatherly, [&] { featherlyApply(m, 20, false); }},
        {kDriftmap, [&] { driftmapHandOff(m, 30, 2.5f); }},
        {kDriftmap, [&] { m.Wex_SetFFSettings(1.5f, 0.4f, 0, 0, 0); }},
        {kGridreel, [&] { gridreelOk(m, patternedSet(6, 5, 7, 40)); }},
        {kFeatherly, [&] { featherlyApply(m, 50, true); }},
    };
    for (const auto& [caller, act] : steps) {
        HostModel::CallerScope as(m, caller);
        act();
        states.push_back(seen(m));
    }
    // Undo names are listed newest first; the two force-field calls and the three brush calls are
    // each separate steps.
    const QStringList names = {
        "brush from Brush transparency",
        "brush and animated brush from Image array to animated brush",
        "force field from ForceField",
        "force field from ForceField",
        "brush from Brush transparency",
        "brush from Brush transparency",
    };
    EXPECT_EQ(m.undoNames(), names);
    // Walks back from step 6 to step 1; each undo must give exactly the state before that step.
    for (size_t i = states.size() - 1; i > 0; --i) {
        ASSERT_TRUE(m.undo());
        EXPECT_TRUE(seen(m) == states[i - 1]) << "after undoing step " << i;
    }
    EXPECT_FALSE(m.undo());
    EXPECT_EQ(m.redoNames().size(), names.size());
    // The first redo is the oldest step undone.
    EXPECT_EQ(m.redoNames().first(), names.last());
    for (size_t i = 1; i < states.size(); ++i) {
        ASSERT_TRUE(m.redo());
        EXPECT_TRUE(seen(m) == states[i]) << "after redoing step " << i;
    }
    EXPECT_FALSE(m.redo());
    // A new change after an undo drops what could have been redone.
    m.undo();
    {
        HostModel::CallerScope as(m, kCadenza);
        m.Wex_SetRBuffer(patterned(640, 480, 60));
    }
    EXPECT_TRUE(m.redoNames().isEmpty());
    EXPECT_EQ(m.undoNames().first(), "picture from Brush timeline editor");
}

TEST_F(HandOverTest, StepsEndOnARepeatARefreshOrAnotherCaller) {
    HostModel& m = *model_;
    struct Case {
        const char* name;
        std::function<void()> act;
        int steps;
    } cases[] = {
        {"picture channels once each",
         [&] {
             HostModel::CallerScope as(m, kCadenza);
             // The second red call repeats a channel already sent in the open step, so it starts a
             // new step: two in all.
             for (int i = 0; i < 2; ++i) {  // two undo restores of the editor
                 m.Wex_SetRBuffer(patterned(640, 480, i));
                 m.Wex_SetGBuffer(patterned(640, 480, i));
                 m.Wex_SetBBuffer(patterned(640, 480, i));
             }
         },
         2},
        {"refresh ends a step",
         [&] {
             HostModel::CallerScope as(m, kOther);
             m.Wex_SetBrushRBuffer(patterned(9, 7, 1));
             // The refresh closes the step, so green starts another.
             m.Wex_Refresh_BrushDisplays();
             m.Wex_SetBrushGBuffer(patterned(9, 7, 1));
         },
         2},
        {"another caller ends a step",
         [&] {
             {
                 HostModel::CallerScope as(m, kOther);
                 m.Wex_SetBrushRBuffer(patterned(9, 7, 2));
             }
             {
                 HostModel::CallerScope as(m, kFeatherly);
                 m.Wex_SetBrushGBuffer(patterned(9, 7, 2));
             }
             HostModel::CallerScope as(m, kOther);
             m.Wex_SetBrushBBuffer(patterned(9, 7, 2));
         },
         3},
        {"another kind of thing ends a step",
         [&] {
             HostModel::CallerScope as(m, kCadenza);
             m.Wex_SetBrushRBuffer(patterned(9, 7, 3));
             // A brush change followed by a picture change makes two steps even from one caller.
             m.Wex_SetRBuffer(patterned(640, 480, 3));
         },
         2},
        {"what changes nothing is no step",
         [&] {
             HostModel::CallerScope as(m, kDriftmap);
             // Neither call changes the state, so no step is recorded.
             m.Wex_FreeFF();
             m.Wex_SetFFSettings(1.0f, 0.05f, 0, 0, 0);
         },
         0},
    };
    for (const Case& c : cases) {
        // Each case starts from an empty history.
        m.clearHistory();
        c.act();
        EXPECT_EQ(m.undoNames().size(), c.steps) << c.name;
    }
}

TEST_F(HandOverTest, HoweverSmallTheStepsTheHistoryKeepsABoundedNumber) {
    // A separate model with its own temp folder, so its history starts empty.
    HostModel m(HostModel::Options{.tempFolder = dir_.filePath("temp3")});
    PlaneSet brush(2, 2);
    for (size_t i = 0; i < HostHistory::kMaxSteps + 50; ++i) {
        // Each brush differs in one byte, so every `setBrush` is its own step.
        brush.r(0, 0) = static_cast<uint8_t>(i);
        m.setBrush(brush);
    }
    EXPECT_EQ(static_cast<size_t>(m.undoNames().size()), HostHistory::kMaxSteps);
}

TEST_F(HandOverTest, TheOldestStepsGoWhenTheHistoryOutgrowsItsMemory) {
    // Room for two of the 640 x 480 pictures' four channels, not three.
    const size_t picture = 4 * size_t{641} * 481;
    HostModel m(HostModel::Options{.tempFolder = dir_.filePath("temp2"),
                                   .historyLimit = 2 * picture + picture / 2});
    std::vector<Seen> states{seen(m)};
    for (int i = 0; i < 4; ++i) {
        m.setPicture(PlaneSet(640, 480));
        // Each round makes two steps: the picture replacement, then red plus a refresh.
        m.Wex_SetRBuffer(patterned(640, 480, static_cast<uint8_t>(i)));
        m.Wex_Refresh_BrushDisplays();
        states.push_back(seen(m));
    }
    // Eight steps were made; the two newest fit.
    ASSERT_EQ(m.undoNames().size(), 2);
    // The newest step undone gives back the blank picture set in the last round.
    ASSERT_TRUE(m.undo());
    EXPECT_EQ(m.picture(), PlaneSet(640, 480));
    ASSERT_TRUE(m.undo());
    // The next undo reaches the state after round 2, and the older steps are gone.
    EXPECT_TRUE(seen(m) == states[3]);
    EXPECT_FALSE(m.undo());
}

TEST_F(HandOverTest, APictureOfTheFieldsSizeKeepsTheFieldAnotherClearsItAndSaysSo) {
    HostModel& m = *model_;
    {
        HostModel::CallerScope as(m, kDriftmap);
        driftmapHandOff(m, 1, 2.0f);
    }
    const Plane fieldX = m.forceFieldX();
    QStringList notices;
    QObject::connect(&m, &HostModel::notice, [&](const QString& text) { notices << text; });
    // A picture of the field's 640 x 480 size keeps the field and sends no notice.
    m.setPicture(PlaneSet(640, 480));
    EXPECT_EQ(m.forceFieldX(), fieldX);
    EXPECT_EQ(notices.size(), 0);
    const Seen kept = seen(m);
    // A 320 x 200 picture clears the field, sends one notice giving both sizes, and is recorded as
    // "Replace picture".
    m.setPicture(PlaneSet(320, 200));
    EXPECT_FALSE(m.forceFieldCreated());
    ASSERT_EQ(notices.size(), 1);
    EXPECT_EQ(notices[0], "The force field (640 x 480) was cleared: the new picture is 320 x 200.");
    EXPECT_EQ(m.undoNames().first(), "Replace picture");
    m.undo();
    // Undo brings back the field along with the larger picture.
    EXPECT_TRUE(seen(m) == kept);
}

}  // namespace
}  // namespace wex::host::testing
