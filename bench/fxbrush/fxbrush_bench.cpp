// The effects brush's own work around the renderer, and the whole of it.
//
// walk/S and preview/S time the library's walk from a render to brush Planes
// and its preview painting against the pixel-by-pixel walk in the same run
// (speedup = plain / library). still_256/<sample> is everything one click in
// the panel costs before the host call: render, walk and the pad; budget
// 20 ms. animated_30x120/<sample> is everything "Begin" costs before the
// hand-off at the start settings: 30 frames of render, frame store and
// preview; budget 0.5 s. budget_ratio = budget / time, so below 1 is a miss.
// Single-threaded, as the programs run; ratios are taken on this thread's
// CPU time.
#include <benchmark/benchmark.h>

#include <functional>
#include <vector>

#include "fxbrush/fx_brush.h"
#include "plain_walk.h"
#include "render_budget.h"

namespace {

using namespace wex;
using namespace wex::fxbrush;

using wex::bench::kAnimationBudget;
using wex::bench::kStillBudget;
using wex::bench::threadSeconds;

// A preview surface of its own.
struct Pad {
    explicit Pad(int32_t side) : pixels(static_cast<size_t>(side) * side), side(side) {}
    PreviewSurface surface() { return {pixels.data(), side, side, side}; }
    std::vector<uint32_t> pixels;
    int32_t side;
};

// Runs `library` under the benchmark, then `plain` as many times, and
// reports both (CPU time) and their ratio.
void compare(benchmark::State& state, const std::function<void()>& library,
             const std::function<void()>& plain) {
    const double start = threadSeconds();
    for (auto _ : state)
        library();
    const double middle = threadSeconds();
    for (benchmark::IterationCount i = 0; i < state.iterations(); ++i)
        plain();
    const double libraryTime = middle - start;
    const double plainTime = threadSeconds() - middle;
    const auto n = static_cast<double>(state.iterations());
    state.counters["library_ms"] = 1000 * libraryTime / n;
    state.counters["plain_ms"] = 1000 * plainTime / n;
    state.counters["speedup"] = plainTime / libraryTime;
}

void walk(benchmark::State& state) {
    const auto S = static_cast<int32_t>(state.range(0));
    const halo::RgbPlanes result = testing::patternResult(S);
    compare(
        state, [&] { benchmark::DoNotOptimize(brushFromResult(result, S).a.data()); },
        [&] { benchmark::DoNotOptimize(testing::plainBrush(result, S).a.data()); });
}

void preview(benchmark::State& state) {
    const auto S = static_cast<int32_t>(state.range(0));
    const halo::RgbPlanes result = testing::patternResult(S);
    Pad pad(131);
    compare(
        state,
        [&] {
            paintPreview(result, S, pad.surface());
            benchmark::ClobberMemory();
        },
        [&] {
            testing::plainPreview(result, S, pad.surface());
            benchmark::ClobberMemory();
        });
}

EffectSettings sample(const std::string& file, int32_t S) {
    EffectSettings s;
    s.folder = FXBRUSH_SAMPLES_DIR;
    s.file = file;
    s.size = S;
    return s;
}

void reportBudget(benchmark::State& state, double budget, const halo::Halocaster& caster,
                  double start) {
    wex::bench::reportBudget(state, budget, caster.lastError(), start);
}

void stillBrush(benchmark::State& state, const std::string& file) {
    halo::Halocaster caster;
    setStill(caster, sample(file, 256));
    Pad pad(131);
    const double start = threadSeconds();
    for (auto _ : state) {
        caster.Render();
        const PlaneSet brush = brushFromResult(caster.RenderResult(), 256);
        paintPreview(caster.RenderResult(), 256, pad.surface());
        benchmark::DoNotOptimize(brush.a.data());
    }
    reportBudget(state, kStillBudget, caster, start);
}

void animatedBrush(benchmark::State& state, const std::string& file) {
    halo::Halocaster caster;
    const EffectSettings settings = sample(file, 120);
    Pad pad(99);
    const double start = threadSeconds();
    for (auto _ : state) {
        FrameStackSet frames(120, 120, 29);
        for (int16_t f = 0; f < 30; ++f) {
            setFrame(caster, settings, 10, 10, f);
            caster.Render();
            paintPreview(caster.RenderResult(), 120, pad.surface());
            storeFrame(caster.RenderResult(), 120, caster.FrameIndex, frames);
        }
        benchmark::DoNotOptimize(frames.a.data());
    }
    reportBudget(state, kAnimationBudget, caster, start);
}

int registerAll() {
    benchmark::RegisterBenchmark("walk", walk)
        ->Arg(120)
        ->Arg(256)
        ->Arg(1024)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("preview", preview)
        ->Arg(120)
        ->Arg(256)
        ->Unit(benchmark::kMicrosecond);
    wex::bench::forEachSample(
        FXBRUSH_SAMPLES_DIR, [](const std::string& file, const std::string& name) {
            benchmark::RegisterBenchmark(("still_256/" + name).c_str(), stillBrush, file)
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark(("animated_30x120/" + name).c_str(), animatedBrush, file)
                ->Unit(benchmark::kMillisecond);
        });
    return 0;
}

const int registered = registerAll();

}  // namespace

BENCHMARK_MAIN();
