// Stopping a render: the painters look at the stop between rows, so a stop
// requested while one layer is being drawn ends the render within that
// layer, not after it.
#include "halo/lfs.h"
#include "halo/render.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace wex::halo {
namespace {

using Clock = std::chrono::steady_clock;

struct OneLayer {
    const char* name;
    const char* text;  // one heavy layer, every value in range
    int32_t size;
    NoiseKind noise = NoiseKind::None;
};

const OneLayer kLayers[] = {
    {"glow", "[glow]\nradius = 4\nfalloff = 0.7\n", 2400},
    {"ring", "[ring]\nradius = 1\nwidth = 2\nclumps = 1\n", 2000},
    {"rays", "[rays]\ncount = 12\nlength = 4\nwidth = 0.2\n", 1600},
    {"streaks", "[streaks]\ncount = 6\nlength = 4\nwidth = 0.2\n", 1600},
    {"stars", "[stars]\nradius = 1\ndensity = 3\nsize_min = 0.5\nsize_max = 0.5\nspikes = 1\n",
     1600},
    {"nebula", "[nebula]\nradius = 4\noctaves = 8\nwarp = 3\nscale = 0.05\n", 2000},
    {"spiral", "[spiral]\nradius = 4\nscale = 0.01\n", 1800},
    {"texture", "[glow]\nradius = 0.01\n", 2400, NoiseKind::Clouds},
};

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

class StoppedMidLayer : public ::testing::TestWithParam<OneLayer> {};

TEST_P(StoppedMidLayer, EndsWithinTheLayer) {
    const OneLayer& c = GetParam();
    const LfsResult parsed = parseLfs(std::string("lfs 1\n") + c.text);
    ASSERT_TRUE(parsed.effect) << parsed.error;
    RenderRequest request;
    request.width = request.height = c.size;
    request.noise = c.noise;
    request.noiseAmount = 1;

    // The whole render, without a stop, is the measure of the layer's work.
    Clock::time_point start = Clock::now();
    const RgbPlanes whole = renderLight(*parsed.effect, request);
    const double full = secondsSince(start);
    ASSERT_EQ(whole.r.xBound(), c.size);

    std::stop_source stop;
    std::jthread stopper([&, after = full / 10] {
        std::this_thread::sleep_for(std::chrono::duration<double>(after));
        stop.request_stop();
    });
    start = Clock::now();
    EXPECT_THROW(renderLight(*parsed.effect, request, stop.get_token()), RenderCancelled);
    const double stopped = secondsSince(start);
    // Stopped a tenth of the way in; a layer that only looked at the stop
    // when done would run to the end.
    EXPECT_LT(stopped, full / 2) << "the whole render took " << full << " s";
}

INSTANTIATE_TEST_SUITE_P(Kinds, StoppedMidLayer, ::testing::ValuesIn(kLayers),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RenderStop, AStopRequestedBeforehandDrawsNothing) {
    const LightEffect effect = parseLfs("lfs 1\n[glow]\n").effect.value();
    std::stop_source stop;
    stop.request_stop();
    RenderRequest request;
    request.width = request.height = 16;
    EXPECT_THROW(renderLight(effect, request, stop.get_token()), RenderCancelled);
}

}  // namespace
}  // namespace wex::halo
