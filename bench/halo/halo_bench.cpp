// Render times of the sample light effects, against the budgets the brush
// windows need: a 256 x 256 still in 20 ms, and a 30-frame animated brush of
// 120 x 120 in 0.5 s. Each run reports budget_ratio = budget / time, so any
// value below 1 is a miss. Single-threaded, as the programs render; the
// ratio is taken on CPU time (see threadSeconds).
#include "halo/halocaster.h"

#include <benchmark/benchmark.h>

#include "render_budget.h"

namespace {

using wex::halo::Halocaster;

using wex::bench::kAnimationBudget;
using wex::bench::kStillBudget;
using wex::bench::threadSeconds;

Halocaster casterFor(const std::string& file, int16_t size) {
    Halocaster h;
    h.settingsFolder = HALO_SAMPLES_DIR;
    h.SettingsFile = file;
    h.RenderWidth = h.RenderHeight = size;
    return h;
}

void reportBudget(benchmark::State& state, double budget, const Halocaster& h, double start) {
    wex::bench::reportBudget(state, budget, h.lastError(), start);
}

void stillRender(benchmark::State& state, const std::string& file) {
    Halocaster h = casterFor(file, 256);
    const double start = threadSeconds();
    for (auto _ : state) {
        h.Render();
        benchmark::DoNotOptimize(h.RenderResult().r.data());
    }
    reportBudget(state, kStillBudget, h, start);
}

// As the animation window drives it: noise on (type 1 when the panel has none),
// both speeds at their start value 10.
void animatedBrush(benchmark::State& state, const std::string& file) {
    Halocaster h = casterFor(file, 120);
    h.Animate = true;
    h.NoiseOn = true;
    h.NoiseType = 1;
    h.NoiseAmount = 50;
    h.NoiseSpeed = h.StreakSpeed = 10;
    const double start = threadSeconds();
    for (auto _ : state) {
        for (int16_t f = 0; f < 30; ++f) {
            h.FrameIndex = f;
            h.Render();
            benchmark::DoNotOptimize(h.RenderResult().r.data());
        }
    }
    reportBudget(state, kAnimationBudget, h, start);
}

int registerSamples() {
    wex::bench::forEachSample(
        HALO_SAMPLES_DIR, [](const std::string& file, const std::string& name) {
            benchmark::RegisterBenchmark(("still_256/" + name).c_str(), stillRender, file)
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark(("animated_30x120/" + name).c_str(), animatedBrush, file)
                ->Unit(benchmark::kMillisecond);
        });
    return 0;
}

const int registered = registerSamples();

}  // namespace

BENCHMARK_MAIN();
