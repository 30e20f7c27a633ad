// The Sharpen, Convolve, Noise, Animated, Transform, Video, Artistic and Key
// effects on one 512 x 512 frame, one core: milliseconds per frame against
// each effect's target (10 ms; 25 ms for the heavy ones, "Digital photo
// enhance", "Perlin noise" at 8 octaves and "Snowfall" at 1000 flakes of size
// 40). Each iteration first restores the result to a copy of the source, as
// the frame processing does before every effect.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>

#include "bench_common.h"
#include "effects/process_frame.h"
#include "filterlib/filterlib.h"

namespace wex {
namespace {

constexpr int32_t Size = 512;

class BenchHost : public EffectHost {
  public:
    BenchHost() : bump_(127, 127) {
        std::mt19937 rng(7);
        for (size_t i = 0; i < bump_.size(); ++i)
            bump_.data()[i] = uint8_t(rng());
    }
    Plane gradient(int16_t) override { return Plane(255, 2); }
    int32_t paperWidth() override { return 127; }
    int32_t paperHeight() override { return 127; }
    Plane bump() override { return bump_; }
    int32_t brushWidth() override { return Size; }
    int32_t brushHeight() override { return Size; }

  private:
    Plane bump_;
};

void runEffect(benchmark::State& bench, const std::string& name, Slots slots, double targetMs) {
    filterlib::setThreadCount(1);
    const PlaneSet source = shadedBenchPicture(Size);
    PlaneSet result = source;
    BenchHost host;
    EffectState state;
    state.host = &host;
    state.CurrentFrame = 7;
    const EffectRunner& effect = effectTable().at(name);
    for (auto _ : bench) {
        result = source;
        EffectFrame frame{source, result, Size, Size, 255};
        effect(frame, slots, state);
        benchmark::DoNotOptimize(result.r.data());
    }
    bench.counters["target_ms"] = targetMs;
    filterlib::setThreadCount(0);
}

struct BenchCase {
    const char* name;
    Slots slots;
    double targetMs;
};

const BenchCase Cases[] = {
    {"Sharpen", {255}, 10},
    {"Unsharp mask", {255}, 10},
    {"Digital photo enhance", {255, 255}, 25},
    {"Grey emboss", {255}, 10},
    {"Color emboss", {255}, 10},
    {"Edge detect", {255}, 10},
    {"Sobel edge detect", {}, 10},
    {"Maximize", {}, 10},
    {"Median", {}, 10},
    {"Minimize", {}, 10},
    {"MaxMin", {}, 10},
    {"MinMax", {}, 10},
    {"Value noise", {255}, 10},
    {"Color noise", {255}, 10},
    {"Jitter", {100}, 10},
    {"Film grain", {15, 20, 64, 18}, 10},
    {"Film grain", {255, 255, 255, 10}, 10},
    {"Perlin noise", {4, 2, 10, 0}, 10},
    {"Perlin noise", {8, 2, 10, 0}, 25},
    {"Perlin noise", {8, 2, 10, 2}, 25},
    {"Snowfall", {100, 10, -10, 10, 8}, 10},
    {"Snowfall", {1000, 10, -10, 10, 40}, 25},
    {"Transform", {30, -20, 80, 30}, 10},
    {"Globe", {}, 10},
    {"Mosaic", {8}, 10},
    {"Mirrage", {}, 10},
    {"Slate", {}, 10},
    {"Deinterlace", {}, 10},
    {"Reduce flicker", {}, 10},
    {"Video lines", {}, 10},
    {"Apply current paper", {20}, 10},
    {"Wet paint", {20}, 10},
    {"Wet paint", {-64}, 10},
    {"Greenscreen", {64, 80, 32}, 10},
    {"Bluescreen", {64, 80, 32}, 10},
    {"Color key", {64, 80, 0, 0, 0}, 10},
};

// Registered by hand so that every case is named after its effect and slots.
const bool Registered = [] {
    for (const BenchCase& c : Cases) {
        const std::string label = benchLabel("Effect", c.name, c.slots);
        benchmark::RegisterBenchmark(label.c_str(), [c](benchmark::State& s) {
            runEffect(s, c.name, c.slots, c.targetMs);
        })->Unit(benchmark::kMillisecond);
    }
    return true;
}();

}  // namespace
}  // namespace wex
