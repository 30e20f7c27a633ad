// DoTransparency on 1024 x 1024 and 4096 x 4096 brushes at softness 0 and 8,
// against the plain computation on the 1024 brush, measured in the same run.
// Prints the speed-up, the cost per pixel at both sizes and their ratio (the
// larger brush should cost no more per pixel than the smaller one does).
#include "transparency/transparency.h"

#include "brush_fixtures.h"
#include "plain_transparency.h"
#include "timing_reporter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace wex::transparency;

TransparencyStore largeBrush(int32_t size, int32_t S) {
    std::mt19937 random(5);
    TransparencyStore store;
    store.brush = fixtures::makeBrush(size, size, fixtures::Shape::Blobs, random);
    store.fx = 0.4f;
    store.fy = 0.55f;
    store.S = S;
    return store;
}

// The store lives across iterations, as the tool's does across slider moves.
template <void (*Compute)(TransparencyStore&)>
void run(benchmark::State& state) {
    TransparencyStore store =
        largeBrush(static_cast<int32_t>(state.range(0)), static_cast<int32_t>(state.range(1)));
    for (auto _ : state) {
        Compute(store);
        benchmark::DoNotOptimize(store.brush.working.a.data());
    }
}

void BM_DoTransparency(benchmark::State& state) {
    run<DoTransparency>(state);
}
void BM_PlainTransparency(benchmark::State& state) {
    run<plain::DoTransparency>(state);
}

BENCHMARK(BM_DoTransparency)->ArgsProduct({{1024, 4096}, {0, 8}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainTransparency)->ArgsProduct({{1024}, {0, 8}})->Unit(benchmark::kMillisecond);

void printRatios(const wex::bench::TimingReporter& t) {
    for (const std::string S : {"0", "8"}) {
        const double small = t.time("BM_DoTransparency/1024/" + S);
        const double large = t.time("BM_DoTransparency/4096/" + S);
        const double plain = t.time("BM_PlainTransparency/1024/" + S);
        if (small > 0 && plain > 0)
            std::printf(
                "softness %s, 1024: DoTransparency %.2f ms (goal: under 15 ms), plain %.2f "
                "ms, %.1fx faster\n",
                S.c_str(), small, plain, plain / small);
        if (small > 0 && large > 0) {
            const double perSmall = small * 1e6 / (1025.0 * 1025.0);
            const double perLarge = large * 1e6 / (4097.0 * 4097.0);
            std::printf(
                "softness %s: %.2f ns a pixel at 1024, %.2f at 4096, ratio %.2f (goal: at "
                "most 1.3)\n",
                S.c_str(), perSmall, perLarge, perLarge / perSmall);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    // The thread's own time: the machine is shared, and waiting for it is not the tool's cost.
    return wex::bench::runWithSummary(argc, argv, wex::bench::TimingReporter::Clock::Cpu,
                                      printRatios);
}
