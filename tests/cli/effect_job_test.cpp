// The command line's effect job: every effect that may run on frames side by
// side gives the same frames that way as one after another, slots and keys
// are read as the editor's panel reads them, and bad requests say what is
// wrong.
#include "cli/effect_job.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <fstream>
#include <random>

#include "cli/cli_error.h"
#include "effects/process_frame.h"
#include "timeline/catalogue.h"

namespace wex::cli {
namespace {

constexpr int32_t kW = 23, kH = 17, kFrames = 6;

PlaneSet noisyFrame(int frame) {
    PlaneSet p(kW, kH);
    std::mt19937 rng(100 + frame);
    for (int c = 0; c < 4; ++c)
        for (int32_t y = 0; y < kH; ++y)
            for (int32_t x = 0; x < kW; ++x)
                p.channel(c)(x, y) = static_cast<uint8_t>(c == 3 ? 128 + rng() % 128 : rng());
    return p;
}

EffectRequest requestFor(std::string_view name) {
    EffectRequest r;
    r.name = std::string(name);
    return r;
}

// The frames of a run on one worker, in order, against one fresh worker per
// frame taking the frames last first: what a parallel run may do.
TEST(EffectJob, EffectsThatMayRunSideBySideGiveTheSameFramesInAnyOrder) {
    for (const CatalogueEntry& entry : effectCatalogue()) {
        if (isGroupHeader(entry.text)) continue;
        const std::string name(entry.text.substr(4));
        if (dependsOnEarlierFrames(name)) continue;
        Report report;
        const EffectJob job(requestFor(name), kFrames, report);
        EffectWorker inOrder(kW, kH, kFrames);
        std::vector<PlaneSet> expected;
        for (int f = 0; f < kFrames; ++f)
            expected.push_back(inOrder.render(job, f, noisyFrame(f)));
        for (int f = kFrames - 1; f >= 0; --f) {
            EffectWorker alone(kW, kH, kFrames);
            EXPECT_EQ(alone.render(job, f, noisyFrame(f)), expected[f]) << name << " frame " << f;
        }
    }
}

// The sequential ones really do depend on what ran before: were one of them
// run side by side, its frames would change.
TEST(EffectJob, EffectsMarkedSequentialDependOnEarlierFrames) {
    for (const char* name : {"Film grain", "Jitter", "8 bit random dither", "Snowfall"}) {
        ASSERT_TRUE(dependsOnEarlierFrames(name));
        Report report;
        const EffectJob job(requestFor(name), kFrames, report);
        EffectWorker first(kW, kH, kFrames);
        first.preview(job, noisyFrame(0));
        const PlaneSet a = first.render(job, 0, noisyFrame(0));
        const PlaneSet b = first.render(job, 0, noisyFrame(0));
        EXPECT_NE(a, b) << name;
    }
}

TEST(EffectJob, SlotsByCaptionOrNumberInAnyCaseWithinTheirRanges) {
    const struct {
        std::vector<std::string> sets;
        int32_t radius, dissolve;
        size_t warnings;
    } cases[] = {
        {{}, 32, 255, 0},
        {{"Gaussian blur=12"}, 12, 255, 0},
        {{"gaussian BLUR=12", "2=40"}, 12, 40, 0},
        {{"1=1000"}, 64, 255, 1},     // limited to the slider's top
        {{"dissolve=-5"}, 32, 1, 1},  // and to its bottom
    };
    for (const auto& c : cases) {
        EffectRequest r = requestFor("gaussian blur");
        r.sets = c.sets;
        Report report;
        const EffectJob job(r, kFrames, report);
        EXPECT_EQ(job.name(), "Gaussian blur");
        EXPECT_EQ(job.sliders()[0].value, c.radius);
        EXPECT_EQ(job.sliders()[1].value, c.dissolve);
        EXPECT_EQ(report.warnings.size(), c.warnings);
    }
}

TEST(EffectJob, BadRequestsAreUsageErrorsThatSayWhatIsWrong) {
    const struct {
        const char* name;
        std::vector<std::string> sets, keys;
        const char* says;
    } cases[] = {
        {"gausian blur", {}, {}, "did you mean \"Gaussian blur\""},
        {"Adjust", {}, {}, "unknown effect"},  // a group, not an effect
        {"Gaussian blur", {"radius=3"}, {}, "its slots are 1 Gaussian blur, 2 Dissolve"},
        {"Gaussian blur", {"3=1"}, {}, "has no slot \"3\""},
        {"Gaussian blur", {"1=2.5"}, {}, "must be a whole number"},
        {"Gaussian blur", {"1"}, {}, "must be SLOT=VALUE"},
        {"Gaussian blur", {}, {"0:1=3"}, "outside the frames 1 to 6"},
        {"Gaussian blur", {}, {"7:1=3"}, "outside the frames 1 to 6"},
        {"Gaussian blur", {}, {"2=3"}, "a key is FRAME:SLOT=VALUE"},
        {"Negative", {"1=3"}, {}, "it has no slots"},
    };
    for (const auto& c : cases) {
        EffectRequest r = requestFor(c.name);
        r.sets = c.sets;
        r.keys = c.keys;
        Report report;
        try {
            EffectJob job(r, kFrames, report);
            ADD_FAILURE() << "accepted: " << c.name << " " << c.says;
        } catch (const CliError& e) {
            EXPECT_EQ(e.code(), ExitCode::BadUsage);
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
        }
    }
}

// Keys hold every slider at their frame; the table between them is the
// editor's, in either mode, and a JSON file says the same as the options.
TEST(EffectJob, KeysFromOptionsAndFromAFileGiveTheSameValues) {
    EffectRequest options = requestFor("Color adjustment");
    options.sets = {"Blue=100"};
    options.keys = {"1:Red=0", "6:red=512,green=0"};
    options.spline = false;

    QTemporaryDir dir;
    const std::string file = dir.filePath("keys.json").toStdString();
    std::ofstream(file) << R"({"spline": false, "set": {"Blue": 100},
        "keys": [{"frame": 1, "Red": 0}, {"frame": 6, "Red": 512, "Green": 0}]})";
    EffectRequest fromFile = requestFor("Color adjustment");
    fromFile.keysFile = file;

    Report report;
    const EffectJob a(options, kFrames, report), b(fromFile, kFrames, report);
    for (int f = 0; f < kFrames; ++f) {
        const Slots s = a.slotsFor(f);
        EXPECT_EQ(s, b.slotsFor(f)) << f;
        // Straight lines from the first key to the last; blue as set.
        EXPECT_FLOAT_EQ(s[0], 512.0f * f / 5) << f;
        EXPECT_NEAR(s[1], 255.0f * (5 - f) / 5, 1e-3) << f;
        EXPECT_EQ(s[2], 100.0f);
    }
    EXPECT_TRUE(report.warnings.empty());
}

}  // namespace
}  // namespace wex::cli
