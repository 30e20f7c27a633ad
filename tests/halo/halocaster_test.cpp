/*
 * Renders the sample light-effect files through Halocaster and checks the results. The checks
 * cover the DoneDoRender callback, repeatable output, switching colour channels off, switching
 * noise, animation and its loop, bad settings files and refused sizes, the limits request()
 * applies, and the ShowEditor hook. casterFor sets up a square render of one file, rendered runs
 * Render and expects no error, and difference measures how far two renders are apart for the
 * animation checks.
 */
#include "halo/halocaster.h"
#include "sample_files.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

namespace wex::halo {
namespace {

using testing::samplesFolder;

// Width and height both take the size, and every other property keeps its default.
Halocaster casterFor(const std::string& file, int16_t size) {
    Halocaster h;
    h.settingsFolder = samplesFolder();
    h.SettingsFile = file;
    h.RenderWidth = h.RenderHeight = size;
    return h;
}

// Records a failure if Render sets an error, but returns the result either way.
RgbPlanes rendered(Halocaster& h) {
    h.Render();
    EXPECT_EQ(h.lastError(), "");
    return h.RenderResult();
}

bool allBlack(const RgbPlanes& p) {
    auto black = [](const Plane& c) {
        return std::all_of(c.data(), c.data() + c.size(), [](uint8_t v) { return v == 0; });
    };
    return black(p.r) && black(p.g) && black(p.b);
}

// Mean absolute difference per byte.
double difference(const RgbPlanes& a, const RgbPlanes& b) {
    // The planes of b must be at least as large as those of a. The bytes become int before they
    // are subtracted, so abs sees the real gap, and the sum is divided by three times the pixel
    // count of one plane.
    double sum = 0;
    for (const auto& [x, y] : {std::pair{&a.r, &b.r}, {&a.g, &b.g}, {&a.b, &b.b}})
        for (size_t i = 0; i < x->size(); ++i)
            sum += std::abs(x->data()[i] - y->data()[i]);
    return sum / (3.0 * a.r.size());
}

TEST(Halocaster, RaisesDoneDoRenderOnceBeforeRenderReturnsWithTheResultReady) {
    Halocaster h = casterFor("soft_glow.lfs", 33);
    int raised = 0;
    bool readyInside = false;
    // Running inside the callback, this checks that the result already has the render size and a
    // lit centre, so the callback comes after the result is stored.
    h.DoneDoRender = [&] {
        ++raised;
        readyInside = h.RenderResult().r.xBound() == 33 && h.RenderResult().g(16, 16) > 0;
    };
    h.Render();
    EXPECT_EQ(raised, 1);
    EXPECT_TRUE(readyInside);
    // A second Render raises the callback again, once for each call.
    h.Render();
    EXPECT_EQ(raised, 2);
}

TEST(Halocaster, TheSameSettingsAndFrameGiveTheSamePixels) {
    for (const char* file : {"nebula.lfs", "star_field.lfs", "bright_star.lfs"}) {
        // Two casters with the same animated settings must agree, and one caster rendering twice
        // must repeat itself.
        Halocaster a = casterFor(file, 90), b = casterFor(file, 90);
        for (Halocaster* h : {&a, &b}) {
            h->Animate = true;
            h->FrameIndex = 7;
            h->NoiseSpeed = h->StreakSpeed = 13;
            h->NoiseOn = true;
            h->NoiseType = 2;
            h->NoiseAmount = 120;
        }
        const RgbPlanes first = rendered(a);
        EXPECT_EQ(rendered(a), first) << file;
        EXPECT_EQ(rendered(b), first) << file;
    }
}

TEST(Halocaster, AChannelAtZeroIsRemovedAndTheOthersStay) {
    Halocaster h = casterFor("nebula.lfs", 64);
    const RgbPlanes plain = rendered(h);
    struct Case {
        // Member pointers pick which caster channel is set to zero and which result plane must
        // then be all zero; the other two planes must match the plain render exactly.
        int16_t Halocaster::*channel;
        Plane RgbPlanes::*removed;
    } cases[] = {{&Halocaster::Red, &RgbPlanes::r},
                 {&Halocaster::Green, &RgbPlanes::g},
                 {&Halocaster::Blue, &RgbPlanes::b}};
    for (const auto& c : cases) {
        Halocaster off = casterFor("nebula.lfs", 64);
        off.*c.channel = 0;
        const RgbPlanes p = rendered(off);
        EXPECT_EQ(p.*c.removed, Plane(64, 64));
        EXPECT_NE(plain.*c.removed, Plane(64, 64));
        for (Plane RgbPlanes::*kept : {&RgbPlanes::r, &RgbPlanes::g, &RgbPlanes::b})
            if (kept != c.removed) {
                EXPECT_EQ(p.*kept, plain.*kept);
            }
    }
}

TEST(Halocaster, NoiseTypeZeroOrNoiseOffAddsNothing) {
    Halocaster h = casterFor("supernova_ring.lfs", 72);
    const RgbPlanes plain = rendered(h);
    struct Case {
        uint8_t type;
        bool on;
        bool changes;
    } cases[] = {{0, true, false}, {3, false, false}, {0, false, false},
                 {1, true, true},  {4, true, true},   {200, true, true}};
    for (const auto& c : cases) {
        Halocaster n = casterFor("supernova_ring.lfs", 72);
        n.NoiseAmount = 150;
        n.NoiseType = c.type;
        n.NoiseOn = c.on;
        EXPECT_EQ(rendered(n) != plain, c.changes) << int(c.type) << " " << c.on;
    }
}

TEST(Halocaster, WithoutAnimateTheFrameIndexChangesNothing) {
    Halocaster h = casterFor("twinkling_cluster.lfs", 64);
    h.StreakSpeed = h.NoiseSpeed = 10;
    const RgbPlanes first = rendered(h);
    // With Animate off, frame 9 must render the same as the default frame.
    h.FrameIndex = 9;
    EXPECT_EQ(rendered(h), first);
}

TEST(Halocaster, AnimatedFramesChangeSmoothlyAndLoopAfterACycle) {
    // At speed 10, 30 frames make one cycle: frame k + 15 is half a cycle away.
    for (const auto& file : testing::sampleFiles()) {
        Halocaster h = casterFor(file.filename().string(), 96);
        h.Animate = true;
        h.NoiseOn = true;
        h.NoiseType = 1;
        h.NoiseAmount = 40;
        h.NoiseSpeed = h.StreakSpeed = 10;
        std::vector<RgbPlanes> frames;
        // Frames 0 to 30 make one whole cycle plus its first frame again.
        for (int16_t f = 0; f <= 30; ++f) {
            h.FrameIndex = f;
            frames.push_back(rendered(h));
        }
        for (int k : {0, 6, 11, 20}) {
            // Neighbouring frames must differ, but by less than frames half a cycle apart; (k +
            // 15) % 30 keeps the index among the stored frames.
            const double next = difference(frames[k], frames[k + 1]);
            EXPECT_GT(next, 0) << file << " frame " << k;
            EXPECT_LT(next, difference(frames[k], frames[(k + 15) % 30])) << file << " frame " << k;
        }
        // Frame 30 lies one cycle after frame 0 and must match it within a mean of 0.05 per byte.
        EXPECT_LT(difference(frames[30], frames[0]), 0.05) << file;
    }
}

TEST(Halocaster, ASettingsFileThatCannotBeRenderedGivesABlackPictureAndTheReason) {
    const testing::ScratchFolder folder("halocaster_test");
    // A folder named like a settings file, an unsupported version, a value that is not a number
    // and a value out of range each fail with their own reason.
    std::filesystem::create_directories(folder / "a folder.lfs");
    std::ofstream(folder / "future.lfs") << "lfs 7\n[glow]\n";
    std::ofstream(folder / "wrong.lfs") << "lfs 1\n[rays]\ncount = many\n";
    std::ofstream(folder / "huge.lfs") << "lfs 1\n[glow]\nintensity = 1e308\n";
    struct Case {
        const char* file;
        const char* reason;
    } cases[] = {
        {"", "no settings file is selected"},
        {"missing.lfs", "missing.lfs: no such file"},
        {"a folder.lfs", "a folder.lfs: is a folder, not a settings file"},
        {"future.lfs", "future.lfs: line 1: version 7 is not supported"},
        {"wrong.lfs", "wrong.lfs: line 3: count: 'many' is not a number"},
        {"huge.lfs", "huge.lfs: line 3: intensity must lie between 0 and 20"},
    };
    for (const auto& c : cases) {
        Halocaster h;
        h.settingsFolder = folder.path();
        h.SettingsFile = c.file;
        h.RenderWidth = 20;
        h.RenderHeight = 10;
        int raised = 0;
        h.DoneDoRender = [&] { ++raised; };
        h.Render();
        // rfind at position 0 checks only that the error begins with the reason.
        EXPECT_EQ(h.lastError().rfind(c.reason, 0), 0u) << h.lastError();
        EXPECT_EQ(raised, 1);
        // Even when it fails, the render keeps the requested 20 by 10 size and comes out all
        // black.
        EXPECT_EQ(h.RenderResult().r.xBound(), 20);
        EXPECT_EQ(h.RenderResult().b.yBound(), 10);
        EXPECT_TRUE(allBlack(h.RenderResult())) << c.file;
    }
}

TEST(Halocaster, ARefusedSizeGivesAnEmptyResultAndTheReason) {
    for (auto [w, h] :
         {std::pair<int16_t, int16_t>{0, 10}, {10, -3}, {4097, 10}, {-32768, 32767}}) {
        Halocaster c = casterFor("soft_glow.lfs", 1);
        c.RenderWidth = w;
        c.RenderHeight = h;
        int raised = 0;
        c.DoneDoRender = [&] { ++raised; };
        c.Render();
        EXPECT_NE(c.lastError().find("is outside 1 to 4096"), std::string::npos) << c.lastError();
        EXPECT_TRUE(c.RenderResult().r.empty());
        EXPECT_EQ(raised, 1);
    }
}

TEST(Halocaster, AGoodRenderClearsTheLastError) {
    // An error left by one render is cleared by the next render that succeeds.
    Halocaster h = casterFor("missing.lfs", 16);
    h.Render();
    EXPECT_NE(h.lastError(), "");
    h.SettingsFile = "soft_glow.lfs";
    h.Render();
    EXPECT_EQ(h.lastError(), "");
    EXPECT_FALSE(allBlack(h.RenderResult()));
}

TEST(Halocaster, PropertiesOutsideTheirRangesAreLimited) {
    Halocaster h;
    h.Red = -5;
    h.Green = 1000;
    h.NoiseAmount = 999;
    h.NoiseType = 9;
    h.NoiseOn = true;
    h.Animate = true;
    h.FrameIndex = 3;
    h.NoiseSpeed = std::nanf("");
    h.StreakSpeed = 30;
    // request() keeps red at 0 or more, green and noise amount at 2 or less, and turns type 9 into
    // Sparkle; a NaN noise speed gives 0 cycles. Streak speed 30 at frame 3 gives 0.3, which
    // matches 30 frames per cycle at speed 10 (3 × 30 / 300).
    const RenderRequest r = h.request();
    EXPECT_EQ(r.red, 0);
    EXPECT_EQ(r.green, 2);
    EXPECT_EQ(r.noiseAmount, 2);
    EXPECT_EQ(r.noise, NoiseKind::Sparkle);
    EXPECT_EQ(r.noiseCycles, 0);
    EXPECT_DOUBLE_EQ(r.streakCycles, 0.3);
}

TEST(Halocaster, ShowEditorCallsTheInstalledEditor) {
    Halocaster h;
    h.ShowEditor();  // none installed: nothing happens
    Halocaster* opened = nullptr;
    // The installed callback receives the caster that called ShowEditor.
    h.editor = [&](Halocaster& c) { opened = &c; };
    h.ShowEditor();
    EXPECT_EQ(opened, &h);
}

}  // namespace
}  // namespace wex::halo
