// Render times of the sample light effects, against the budgets the brush
// windows need: a 256 x 256 still in 20 ms, and a 30-frame animated brush of
// 120 x 120 in 0.5 s. Each run reports budget_ratio = budget / time, so any
// value below 1 is a miss. Single-threaded, as the programs render; the
// ratio is taken on CPU time (see threadSeconds).
#include "halo/halocaster.h"

#include <benchmark/benchmark.h>

#include <ctime>
#include <filesystem>

namespace {

using wex::halo::Halocaster;

constexpr double kStillBudget = 0.020;
constexpr double kAnimationBudget = 0.5;

Halocaster casterFor(const std::string& file, int16_t size) {
    Halocaster h;
    h.settingsFolder = HALO_SAMPLES_DIR;
    h.SettingsFile = file;
    h.RenderWidth = h.RenderHeight = size;
    return h;
}

// CPU time of this thread: the budgets are for one core, and a shared
// machine stretches wall-clock time with other people's work.
double threadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void reportBudget(benchmark::State& state, double budget, const Halocaster& h, double start) {
    if (!h.lastError().empty()) state.SkipWithError(h.lastError().c_str());
    state.counters["budget_ratio"] =
        budget * static_cast<double>(state.iterations()) / (threadSeconds() - start);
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
    for (const auto& entry : std::filesystem::directory_iterator(HALO_SAMPLES_DIR)) {
        if (entry.path().extension() != ".lfs") continue;
        const std::string file = entry.path().filename().string();
        const std::string name = entry.path().stem().string();
        benchmark::RegisterBenchmark(("still_256/" + name).c_str(), stillRender, file)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("animated_30x120/" + name).c_str(), animatedBrush, file)
            ->Unit(benchmark::kMillisecond);
    }
    return 0;
}

const int registered = registerSamples();

}  // namespace

BENCHMARK_MAIN();
