/*
 * Checks ImportBrush, which reads a still brush and an animated brush from the host into a
 * FrameStore, against a HostModel whose answers can be bent. The fixture routes host calls through
 * a RecordingHost, so the order of calls can be compared, and message boxes through
 * RecordingServices, so they can be read back. The tests cover a plain import, a second import of
 * another size, a missing brush, a missing animated brush, and hosts whose sizes or frame totals
 * disagree with the arrays they hand over. For those a HostError naming the call is expected, and
 * the store must match what the test worked out beforehand.
 */
#include "timeline/import_brush.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>

#include "automation/recording_host.h"
#include "forms/recording_services.h"
#include "frames_fixture.h"
#include "host/model/host_model.h"

namespace wex {
namespace {

// Each channel gets its own byte pattern from seed, x, y and channel, so a plane that is swapped,
// shifted or taken from another seed fails the == comparison; the channel step of 40 keeps r, g, b
// and a apart at the same position.
PlaneSet brushOf(int32_t w, int32_t h, uint8_t seed) {
    PlaneSet p(w, h);
    for (int c = 0; c < 4; ++c)
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
                p.channel(c)(x, y) = static_cast<uint8_t>(seed + x * 3 + y * 5 + c * 40);
    return p;
}

using testing::framesOf;

// Reads each channel through data() over its whole size(), so every byte the stack holds is
// checked, not only those inside the brush.
bool allZero(const FrameStackSet& f) {
    for (int c = 0; c < 4; ++c)
        for (size_t i = 0; i < f.channel(c).size(); ++i)
            if (f.channel(c).data()[i] != 0) return false;
    return true;
}

// One EXPECT per field, so a failure names the field that differs; planes and frame stacks go
// through their own == operators.
void expectSameStore(const FrameStore& a, const FrameStore& b) {
    EXPECT_EQ(a.BrushWidth, b.BrushWidth);
    EXPECT_EQ(a.BrushHeight, b.BrushHeight);
    EXPECT_EQ(a.FrameCount, b.FrameCount);
    EXPECT_EQ(a.CurrentFrame, b.CurrentFrame);
    EXPECT_TRUE(a.BrushPlanes == b.BrushPlanes);
    EXPECT_TRUE(a.ResultPlanes == b.ResultPlanes);
    EXPECT_TRUE(a.SourceFrames == b.SourceFrames);
    EXPECT_TRUE(a.DestFrames == b.DestFrames);
}

// A host whose answers can be bent: sizes and frame totals off by some
// amount, or arrays of another shape than it reports.
class BentHost : public host::HostModel {
  public:
    // Each lambda wraps the HostModel answer and by default passes it through, so an unbent
    // BentHost answers as HostModel does. A test replaces one lambda to report, for example, width
    // + 1 while the buffers keep the shape HostModel holds.
    std::function<int32_t(int32_t)> width = [](int32_t v) { return v; };
    std::function<int32_t(int32_t)> height = [](int32_t v) { return v; };
    std::function<int32_t(int32_t)> total = [](int32_t v) { return v; };
    // When set, this plane or stack is returned instead of the held one, giving an array whose
    // shape differs from the reported sizes.
    std::optional<Plane> brushG;
    std::optional<FrameStack> animA;

    int32_t Wex_GetBrushWidth() override { return width(HostModel::Wex_GetBrushWidth()); }
    int32_t Wex_GetBrushHeight() override { return height(HostModel::Wex_GetBrushHeight()); }
    int32_t Wex_GetAnimbrush_Totalframes() override {
        return total(HostModel::Wex_GetAnimbrush_Totalframes());
    }
    Plane Wex_GetBrushGBuffer() override {
        return brushG ? *brushG : HostModel::Wex_GetBrushGBuffer();
    }
    FrameStack Wex_GetAnimbrush_A() override {
        return animA ? *animA : HostModel::Wex_GetAnimbrush_A();
    }
};

class ImportBrushTest : public ::testing::Test {
  protected:
    // The first argument of every recorded messageBox call, in order, so a test can check which
    // messages the import showed.
    QStringList messages() const {
        QStringList out;
        for (const ServiceCall& c : services.callsOf("messageBox"))
            out << c.args.value(0);
        return out;
    }
    // Goes through the recorder, so every host call ImportBrush makes lands in recorder.names().
    ImportResult import() { return ImportBrush(recorder, services, store); }

    // Must stay declared before recorder, which is built from it: members are initialised in
    // declaration order, so moving it down would give the recorder a model that is not yet built.
    BentHost model;
    RecordingHost recorder{model};
    RecordingServices services;
    FrameStore store;
};

// framesOf with count 10 builds stacks whose last frame index is 9, and the host reports that
// index as its total. The import turns it into 10 frames and builds DestFrames with the same
// fBound of 9, all zero.
TEST_F(ImportBrushTest, TotalFramesNineGivesTenFramesAndZeroDestFrames) {
    const PlaneSet brush = brushOf(20, 12, 1);
    const FrameStackSet frames = framesOf(20, 12, 10, 2);
    model.setBrush(brush);
    model.setAnimBrush(frames);
    ASSERT_EQ(model.Wex_GetAnimbrush_Totalframes(), 9);

    EXPECT_EQ(import(), ImportResult::Imported);
    // Height is asked before width, then the four brush buffers, the frame total and the four
    // frame channels; any change to this order fails here.
    EXPECT_EQ(recorder.names(),
              QStringList({"Wex_GetBrushHeight", "Wex_GetBrushWidth", "Wex_GetBrushRBuffer",
                           "Wex_GetBrushGBuffer", "Wex_GetBrushBBuffer", "Wex_GetBrushABuffer",
                           "Wex_GetAnimbrush_Totalframes", "Wex_GetAnimbrush_R",
                           "Wex_GetAnimbrush_G", "Wex_GetAnimbrush_B", "Wex_GetAnimbrush_A"}));
    EXPECT_TRUE(messages().isEmpty());
    EXPECT_EQ(store.BrushWidth, 20);
    EXPECT_EQ(store.BrushHeight, 12);
    EXPECT_EQ(store.FrameCount, 10);
    EXPECT_EQ(store.CurrentFrame, 0);
    EXPECT_TRUE(store.BrushPlanes == brush);
    EXPECT_TRUE(store.ResultPlanes == brush);
    EXPECT_TRUE(store.SourceFrames == frames);
    for (int c = 0; c < 4; ++c) {
        const FrameStack& d = store.DestFrames.channel(c);
        EXPECT_EQ(d.xBound(), 20);
        EXPECT_EQ(d.yBound(), 12);
        EXPECT_EQ(d.fBound(), 9);
    }
    EXPECT_TRUE(allZero(store.DestFrames));
    // The copies are independent.
    store.ResultPlanes.r(0, 0) ^= 0xFF;
    EXPECT_FALSE(store.ResultPlanes == store.BrushPlanes);
}

// The first import's state is dirtied (current frame, DestFrames green, ResultPlanes blue), so the
// second import must overwrite each field, not only resize it.
TEST_F(ImportBrushTest, ASecondImportOfAnotherSizeStartsAfresh) {
    model.setBrush(brushOf(20, 12, 1));
    model.setAnimBrush(framesOf(20, 12, 10, 2));
    ASSERT_EQ(import(), ImportResult::Imported);
    store.CurrentFrame = 7;
    store.DestFrames.g.fill(99);
    store.ResultPlanes.b.fill(5);

    const PlaneSet brush = brushOf(9, 31, 3);
    const FrameStackSet frames = framesOf(9, 31, 4, 4);
    model.setBrush(brush);
    model.setAnimBrush(frames);
    EXPECT_EQ(import(), ImportResult::Imported);
    EXPECT_EQ(store.BrushWidth, 9);
    EXPECT_EQ(store.BrushHeight, 31);
    EXPECT_TRUE(store.ResultPlanes == store.BrushPlanes);
    EXPECT_TRUE(store.BrushPlanes == brush);
    EXPECT_EQ(store.CurrentFrame, 0);
    EXPECT_EQ(store.FrameCount, 4);
    EXPECT_TRUE(store.SourceFrames == frames);
    EXPECT_EQ(store.DestFrames.a.xBound(), 9);
    EXPECT_EQ(store.DestFrames.a.fBound(), 3);
    EXPECT_TRUE(allZero(store.DestFrames));
}

// With both brushes cleared the import reports NoBrush and shows one message. Of the whole store
// only BrushWidth and BrushHeight change, to 0; the planes and frames of the first import stay.
TEST_F(ImportBrushTest, WithoutABrushOnlyTheSizesChange) {
    model.setBrush(brushOf(20, 12, 1));
    model.setAnimBrush(framesOf(20, 12, 3, 2));
    ASSERT_EQ(import(), ImportResult::Imported);
    FrameStore before = store;
    model.clearBrush();
    model.clearAnimBrush();

    EXPECT_EQ(import(), ImportResult::NoBrush);
    EXPECT_EQ(messages(), QStringList{"No custom brush defined"});
    before.BrushWidth = 0;
    before.BrushHeight = 0;
    expectSameStore(store, before);
}

// The host reports width 0 and height 500; the store keeps BrushHeight at 12, the height of the
// planes it holds, rather than take 500.
TEST_F(ImportBrushTest, WithoutABrushTheHeightStaysWithinTheHeldPlanes) {
    model.setBrush(brushOf(20, 12, 1));
    model.setAnimBrush(framesOf(20, 12, 3, 2));
    ASSERT_EQ(import(), ImportResult::Imported);
    model.width = [](int32_t) { return 0; };
    model.height = [](int32_t) { return 500; };
    EXPECT_EQ(import(), ImportResult::NoBrush);
    EXPECT_EQ(store.BrushWidth, 0);
    EXPECT_EQ(store.BrushHeight, 12);
}

// A new 8 x 8 brush without an animated brush: the brush step goes through, so both planes become
// the new brush. FrameCount and CurrentFrame drop to 0, while SourceFrames and DestFrames keep the
// old 20 x 12 x 3 stacks.
TEST_F(ImportBrushTest, WithoutAnAnimatedBrushTheFramesStayAsTheyWere) {
    model.setBrush(brushOf(20, 12, 1));
    model.setAnimBrush(framesOf(20, 12, 3, 2));
    ASSERT_EQ(import(), ImportResult::Imported);
    store.CurrentFrame = 2;
    const FrameStackSet source = store.SourceFrames, dest = store.DestFrames;
    model.clearAnimBrush();
    const PlaneSet brush = brushOf(8, 8, 9);
    model.setBrush(brush);

    EXPECT_EQ(import(), ImportResult::NoAnimBrush);
    EXPECT_EQ(messages(), QStringList{"No animbrush defined"});
    EXPECT_EQ(store.FrameCount, 0);
    EXPECT_EQ(store.CurrentFrame, 0);
    EXPECT_TRUE(store.BrushPlanes == brush);
    EXPECT_TRUE(store.ResultPlanes == brush);
    EXPECT_TRUE(store.SourceFrames == source);
    EXPECT_TRUE(store.DestFrames == dest);
}

// Each case bends one host answer after a good 16 x 6 x 6 import. The import must throw a
// HostError whose method() names the call and whose text starts with that name and ": the host ".
// Bends of the brush sizes or buffers leave the store as it was. Bends of the frame total or frame
// arrays come after the brush step, so the expected store takes the new brush and zero counts.
TEST_F(ImportBrushTest, RefusesWhatTheHostCannotBackAndKeepsTheStore) {
    struct Case {
        const char* method;  // the call the message names
        std::function<void(BentHost&)> bend;
        bool brushKept;  // false: the brush step went through, FrameCount is 0
    } cases[] = {
        {"Wex_GetBrushRBuffer", [](BentHost& h) { h.width = [](int32_t v) { return v + 1; }; },
         true},
        {"Wex_GetBrushRBuffer", [](BentHost& h) { h.height = [](int32_t v) { return v + 1; }; },
         true},
        {"Wex_GetBrushGBuffer", [](BentHost& h) { h.brushG = Plane(15, 5); }, true},
        {"Wex_GetBrushWidth", [](BentHost& h) { h.width = [](int32_t) { return -4; }; }, true},
        {"Wex_GetBrushHeight", [](BentHost& h) { h.height = [](int32_t) { return -1; }; }, true},
        {"Wex_GetAnimbrush_R", [](BentHost& h) { h.total = [](int32_t v) { return v + 1; }; },
         false},
        {"Wex_GetAnimbrush_A", [](BentHost& h) { h.animA = FrameStack(5, 4, 5); }, false},
        {"Wex_GetAnimbrush_Totalframes", [](BentHost& h) { h.total = [](int32_t) { return -3; }; },
         false},
        {"Wex_GetAnimbrush_Totalframes",
         [](BentHost& h) { h.total = [](int32_t) { return 0x7FFFFFFF; }; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        // A fresh host for each case, so one case's bend does not carry into the next.
        BentHost host;
        host.setBrush(brushOf(16, 6, 1));
        host.setAnimBrush(framesOf(16, 6, 6, 2));
        FrameStore s;
        ASSERT_EQ(ImportBrush(host, services, s), ImportResult::Imported);
        s.CurrentFrame = 3;
        // A new seed after the first import, so a brush step that went through shows in
        // BrushPlanes, and one that did not leaves the seed-1 planes.
        host.setBrush(brushOf(16, 6, 7));
        c.bend(host);
        FrameStore expected = s;
        if (!c.brushKept) {
            expected.BrushPlanes = expected.ResultPlanes = brushOf(16, 6, 7);
            expected.CurrentFrame = expected.FrameCount = 0;
        }
        // ADD_FAILURE marks a case that returns at all. The store is still compared after the
        // catch, so a throw that left fields changed partway through is caught too.
        try {
            ImportBrush(host, services, s);
            ADD_FAILURE() << "accepted";
        } catch (const HostError& e) {
            EXPECT_EQ(e.method(), c.method);
            EXPECT_TRUE(QString(e.what()).startsWith(QString(c.method) + ": the host "))
                << e.what();
        }
        expectSameStore(s, expected);
    }
}

}  // namespace
}  // namespace wex
